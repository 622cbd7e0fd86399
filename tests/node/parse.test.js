'use strict';
// parse(): the syntax tree as JSON, or the rendered diagnostics.
const test = require('node:test');
const assert = require('node:assert');
const zek = require('../..');

const opts = (o = {}) => Buffer.from(JSON.stringify(o));
// Runs `body` in a Node process of its own, with `zek` loaded; resolves to what it prints.
const inOwnProcess = (body) => require('node:child_process').execFileSync(process.execPath,
  ['-e', `const zek = require(${JSON.stringify(require.resolve('../..'))});\n${body}`], { encoding: 'utf8' });

test('valid input resolves with compact Module JSON', async () => {
  const src = "import d, { a as b } from 'm';\nexport default class {}\nconst s = 'x\\ty';\n";
  const text = await zek.parse(src, opts());
  assert.ok(!/\s/.test(text.replace(/"(?:[^"\\]|\\.)*"/g, '')), 'no whitespace outside strings');
  const m = JSON.parse(text);
  assert.strictEqual(m.type, 'Module');
  assert.strictEqual(m.package, null);
  assert.deepStrictEqual(Object.keys(m), ['type', 'span', 'body', 'package']);
  assert.strictEqual(m.body.length, 3);
  const [imp, exp] = m.body;
  assert.strictEqual(imp.type, 'ImportDeclaration');
  assert.deepStrictEqual(imp.specifiers.map((s) => s.type), ['ImportDefaultSpecifier', 'ImportSpecifier']);
  assert.strictEqual(imp.specifiers[1].imported.value, 'a');
  assert.strictEqual(imp.specifiers[1].local.value, 'b');
  assert.strictEqual(exp.type, 'ExportDefaultDeclaration');
});

test('empty source gives an empty body', async () => {
  const m = JSON.parse(await zek.parse('', opts()));
  assert.deepStrictEqual(m.body, []);
  assert.strictEqual(m.package, null);
});

test('the same text parsed twice gets new positions, everything else equal', async () => {
  const a = JSON.parse(await zek.parse('let x = 1;', opts()));
  const b = JSON.parse(await zek.parse('let x = 1;', opts()));
  assert.notStrictEqual(a.span.start, b.span.start);
  const strip = (v) => JSON.stringify(v, (k, x) => (k === 'span' ? undefined : x));
  assert.strictEqual(strip(a), strip(b));
});

test('invalid input rejects with the graphical diagnostics and their cause', async () => {
  await assert.rejects(zek.parse('let x = ;', opts({ filename: 'src/a.ts', noColor: true })), (e) => {
    assert.strictEqual(e.code, 'GenericFailure');
    assert.match(e.message, /Expression expected/);
    assert.match(e.message, /src\/a\.ts:1:9/);
    assert.match(e.message, /\n\nCaused by:\n    Syntax Error$/);
    assert.ok(!e.message.includes('\x1b['), 'no colour once noColor was asked for');
    return true;
  });
});

test('errorFormat json rejects with the first JsonError record', async () => {
  await assert.rejects(zek.parse('let x = ;\nlet y = ;', opts({ errorFormat: 'json' })), (e) => {
    const rec = JSON.parse(e.message);
    assert.deepStrictEqual(Object.keys(rec), ['message', 'code', 'level', 'filename', 'line', 'column', 'frame']);
    assert.strictEqual(rec.level, 'error');
    assert.strictEqual(rec.line, 1);
    assert.strictEqual(rec.column, 8);
    assert.strictEqual(rec.filename, null);
    return true;
  });
});

test('errorFormat other than exactly "json" selects graphical text', async () => {
  await assert.rejects(zek.parse('let x = ;', opts({ errorFormat: 'JSON' })), (e) => {
    assert.throws(() => JSON.parse(e.message));
    return true;
  });
});

test('bad options reject with InvalidArg', async () => {
  await assert.rejects(zek.parse('1', Buffer.from('{"tsx": 1}')), (e) => e.code === 'InvalidArg');
});

test('many parses in flight all settle', async () => {
  const srcs = Array.from({ length: 100 }, (_, i) => `export const v${i}: number = ${i};`);
  const out = await Promise.all(srcs.map((s) => zek.parse(s, opts())));
  out.forEach((t, i) => assert.strictEqual(JSON.parse(t).body[0].declaration.declarations[0].id.value, `v${i}`));
});

// Large ASCII results are handed to their strings without a copy, and their texts go back to
// a pool once the strings are collected; a string must keep its text while it lives.
const v8 = require('node:v8');
const vm = require('node:vm');
v8.setFlagsFromString('--expose-gc');
const collect = vm.runInNewContext('gc');

const bigSource = (tag, n) =>
  Array.from({ length: n }, (_, i) => `export function ${tag}${i}(a: number, b: string): string { return b + a * ${i}; }`)
    .join('\n');
const noSpans = (text) => JSON.stringify(JSON.parse(text), (k, x) => (k === 'span' || k === 'opSpan' ? undefined : x));

test('large results keep their text while later calls run, and after collections', async () => {
  const kept = [];
  for (const n of [60, 400, 10, 200]) {
    const text = await zek.parse(bigSource('k', n), opts());
    kept.push({ text, bytes: Buffer.from(text, 'latin1'), shape: noSpans(text) });
  }
  for (let round = 0; round < 4; round++) {
    // Calls of other sizes, some of whose strings die at once and are collected.
    const sizes = [400, 30, 250, 80, 500];
    const results = await Promise.all(sizes.map((n, i) => zek.parse(bigSource(`r${round}_${i}_`, n), opts())));
    results.forEach((t, i) => assert.strictEqual(JSON.parse(t).body.length, sizes[i]));
    collect();
    for (const k of kept) {
      assert.ok(Buffer.from(k.text, 'latin1').equals(k.bytes), 'a kept result changed');
    }
  }
  // The same sources parsed again have the same trees as before.
  for (const [i, n] of [60, 400, 10, 200].entries()) {
    assert.strictEqual(noSpans(await zek.parse(bigSource('k', n), opts())), kept[i].shape);
  }
});

test('large results with one non-ASCII character anywhere read back as written', async () => {
  // The character lands at the start, inside and near the end of the result text, and at
  // every offset within the blocks the ASCII check reads at once.
  for (const at of [0, 1, 150, 298]) {
    for (let pad = 0; pad < 64; pad += 7) {
      const lines = bigSource('p', 300).split('\n');
      lines.splice(at, 0, `export const w${'x'.repeat(pad)} = "\u00e9";`);
      const m = JSON.parse(await zek.parse(lines.join('\n'), opts()));
      assert.strictEqual(m.body[at].declaration.declarations[0].init.value, '\u00e9', `at ${at} pad ${pad}`);
    }
  }
});

test('large results with non-ASCII text read back as written', async () => {
  const src = `${bigSource('u', 300)}\nexport const word = "grüße, 世界 😀";\n`;
  for (let i = 0; i < 3; i++) {
    const m = JSON.parse(await zek.parse(src, opts()));
    assert.strictEqual(m.body.length, 301);
    assert.strictEqual(m.body[300].declaration.declarations[0].init.value, 'grüße, 世界 😀');
    collect();
  }
});

test('a large module that is one item reads back as written, whatever characters it holds where', async () => {
  // One function of a few MB of JSON: its text is put in the string's form part by part, so
  // characters of each form land before, across and after the change from one form to the next.
  const words = (at) => Array.from({ length: 6000 }, (_, i) => at[i] ?? `w${i}`);
  const cases = [{}, { 4: 'grüße' }, { 5900: 'naïve' }, { 2: '世界' }, { 3000: '😀 ok' }, { 5999: 'ẞ' },
    { 100: 'é', 2500: '世', 2501: 'ä', 4000: '😀', 5998: 'ÿ' }];
  for (const at of cases) {
    const list = words(at);
    const src = `export function wrap() {\n${list.map((w, i) => `  const v${i} = { a: ${JSON.stringify(w)}, b: [1, "x"] };\n`).join('')}}\n`;
    const m = JSON.parse(await zek.parse(src, opts()));
    const body = m.body[0].declaration.body.stmts;
    assert.strictEqual(body.length, list.length);
    body.forEach((s, i) => assert.strictEqual(s.declarations[0].init.properties[0].value.value, list[i], JSON.stringify(at)));
  }
});

test('large results dropped at once do not pile up: the engine counts the lent memory', () => {
  // Each result is lent to its string and only a collection gives it back; unless the engine
  // knows of the lent bytes, it sees no reason to collect, and 3,000 results of ~170 KB each
  // would hold about 500 MB. Run in a process of its own: the test runner's own work makes the
  // engine collect now and then, which would hide the fault.
  const script = `
    const src = Array.from({ length: 60 }, (_, i) =>
      'export function m' + i + '(a: number, b: string): string { return b + a * ' + i + '; }').join('\\n');
    const options = Buffer.from('{}');
    (async () => {
      for (let i = 0; i < 20; i++) await zek.parse(src, options);
      const before = process.memoryUsage().rss;
      let peak = before;
      for (let i = 0; i < 3000; i++) {
        const text = await zek.parse(src, options);
        if (text.length < 64 * 1024) throw new Error('result too small to be lent');
        if (i % 100 === 0) peak = Math.max(peak, process.memoryUsage().rss);
      }
      console.log(peak - before);
    })();`;
  const grew = Number(inOwnProcess(script));
  assert.ok(grew < 250e6, `memory grew by ${(grew / 1e6).toFixed(0)} MB`);
});

test('large results of real code are lent to their strings, not copied into the engine', () => {
  // Code with its comments and indentation writes a tree's JSON of 8 to 20 times its size, far
  // less than the block it is written in is sized for (32 times); it must still be lent (a copy
  // costs a fresh block of the engine's heap at every call). A lent string counts in the
  // process's external memory, a copy in the engine's heap. Sources whose JSON is small for
  // their size: commented lines, deeply indented blocks, long strings. Each is parsed in a
  // process of its own, right after a call of four times its size that is refused at its first
  // line: the block that call took for its result is back in the pool, far too large to lend a
  // result from, and must be left there.
  const sources = {
    commented: () => Array.from({ length: 1500 }, (_, i) => `// note ${i}\nlet v${i} = ${i}; /* c${i} */`).join('\n'),
    indented: () => Array.from({ length: 400 }, (_, i) =>
      `function f${i}(a: number): number {\n${' '.repeat(12)}if (a > ${i}) {\n${' '.repeat(24)}return a;\n` +
      `${' '.repeat(12)}}\n${' '.repeat(12)}return ${i};\n}`).join('\n'),
    strings: () => Array.from({ length: 600 }, (_, i) => `const s${i} = "${'text of a message '.repeat(2)}${i}";`).join('\n'),
  };
  for (const [kind, make] of Object.entries(sources)) {
    const [size, length, grew] = JSON.parse(inOwnProcess(`
      const src = (${make})();
      (async () => {
        await zek.parse('let = ;\\n' + src.repeat(4), Buffer.from('{}')).catch(() => {});
        const before = process.memoryUsage().external;
        const text = await zek.parse(src, Buffer.from('{}'));
        console.log(JSON.stringify([src.length, text.length, process.memoryUsage().external - before]));
      })();`));
    assert.ok(length >= 64 * 1024 && length < 16 * size, `${kind}: ${length} for ${size}`);
    assert.ok(grew >= length, `${kind}: external memory grew by ${grew} for a text of ${length}`);
  }
});

test('comments: true gives the tree and the errors of the same call without it', async () => {
  const cases = [
    '// lead\nlet a = 1; /* trail */\n/** doc */ export function f() {}\n',
    'let x = ; // a comment after an error\n',
    '/* only a comment */',
  ];
  const settle = (p) => p.then((text) => noSpans(text), (e) => `rejected: ${e.message.replace(/\d+/g, 'N')}`);
  for (const src of cases) {
    const on = await settle(zek.parse(src, opts({ comments: true, noColor: true })));
    const off = await settle(zek.parse(src, opts({ noColor: true })));
    assert.strictEqual(on, off, src);
  }
});

test('aborted calls reject with AbortError, whether cancelled before they began or while running', async () => {
  const src = bigSource('a', 300);
  for (const inFlight of [1, 8, 32]) {
    const controllers = Array.from({ length: inFlight }, () => new AbortController());
    const calls = controllers.map((c) => zek.parse(src, opts({ comments: true }), c.signal));
    controllers.forEach((c) => c.abort());
    for (const call of calls) await assert.rejects(call, (e) => e.code === 'Cancelled' && e.message === 'AbortError');
  }
  // Calls after them run as usual.
  assert.strictEqual(JSON.parse(await zek.parse(src, opts())).body.length, 300);
});

test('large non-ASCII results keep their text while later calls run, and after collections', async () => {
  // Such results are handed over in their two-byte form; one string of each kind of
  // character width, kept while others come and go.
  const words = ['é', 'grüße', '世界', '😀', 'a\u0000b', '\uFFFD'];
  const src = (w, n) => `${bigSource('w', n)}\nexport const word = ${JSON.stringify(w)};\n`;
  const kept = [];
  for (const [i, w] of words.entries()) {
    const text = await zek.parse(src(w, 200 + i), opts());
    kept.push({ w, text, copy: Buffer.from(text, 'utf16le') });
  }
  for (let round = 0; round < 3; round++) {
    await Promise.all(words.map((w, i) => zek.parse(src(w, 300 + i * round), opts())));
    collect();
  }
  for (const k of kept) {
    assert.ok(Buffer.from(k.text, 'utf16le').equals(k.copy), 'a kept result changed');
    const m = JSON.parse(k.text);
    assert.strictEqual(m.body[m.body.length - 1].declaration.declarations[0].init.value, k.w);
  }
});

test('source texts of every character width arrive whole', async () => {
  // The source is read into a block of three bytes per UTF-16 unit: texts made only of the
  // widest characters for their length fill it.
  // Past four million units the text is measured first instead.
  const cases = [['世', '世'], ['😀', '😀'], ['\uD800', '\uFFFD'], ['é', 'é'], ['a', 'a']];
  for (const [ch, read] of cases) {
    for (const n of [1, 2, 1000, ch === 'é' ? (4 << 20) + 1 : 0].filter(Boolean)) {
      const m = JSON.parse(await zek.parse(`"${ch.repeat(n)}"`, opts()));
      assert.strictEqual(m.body[0].expression.value, read.repeat(n), `${JSON.stringify(ch)} x ${n}`);
    }
  }
});

test('results with text past ASCII from any source of it arrive whole', async () => {
  // The text is handed over in the form its writer found it needs: characters past ASCII
  // that come from escapes and entities in an ASCII source count as much as literal ones.
  // Each source comes alone (parsed on the calling thread), after a module that makes a small
  // result, and after one that makes a large result (lent to the string).
  // [source line, tsx, the value it gives, where to find it in the last item]
  const value = (m) => m.body[m.body.length - 1].declarations[0];
  const cases = [
    ['let s = "\\u00e9t\\u00e9";', false, 'été', (m) => value(m).init.value],
    ['let s = "\\u{1F600}";', false, '😀', (m) => value(m).init.value],
    ['let \\u4e16 = 1;', false, '世', (m) => value(m).id.value],
    ['let t = `\\u00e9${1}`;', false, 'é', (m) => value(m).init.quasis[0].cooked],
    ['let x = <a>caf&eacute;</a>;', true, 'café', (m) => value(m).init.children[0].value],
    ['let x = <a>&#x4e16;</a>;', true, '世', (m) => value(m).init.children[0].value],
    ['let s = "gr\u00fc\u00dfe";', false, 'grüße', (m) => value(m).init.value],
    ['let s = ["\u00e9", "\u4e16"];', false, 'é世', (m) => value(m).init.elements.map((e) => e.expression.value).join('')],
    ['let s = "\uD800";', false, '\uFFFD', (m) => value(m).init.value],
    ['let s = "plain";', false, 'plain', (m) => value(m).init.value],
  ];
  for (const [line, tsx, expected, pick] of cases) {
    for (const before of ['', `${bigSource('u', 3)}\n`, `${bigSource('u', 300)}\n`]) {
      const text = await zek.parse(`${before}${line}\n`, opts({ tsx }));
      if (before.length > 10000) assert.ok(text.length > 64 << 10, line);
      assert.strictEqual(pick(JSON.parse(text)), expected, `${line} after ${before.length} bytes`);
    }
  }
});
