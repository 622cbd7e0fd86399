'use strict';
// Hostile input to toKotlinCode: shapes whose lowering or printing once grew faster than the
// input are measured at n and 4n (CPU time of the process, least of several runs, as in
// hostile.test.js), with the output's growth; operator chains far longer than any program
// holds go through the whole road on the module's worker threads, and chains of every kind, and
// nesting as deep as the parser takes, through every road; and what would grow without bound,
// or has no Kotlin form, is refused with an error naming it and its place.
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const zek = require('../..');
const tempDir = require('./temp_dirs')('zek-hostile-');

const codeOptions = (source) => Buffer.from(JSON.stringify({
  input: { filename: '/p/a.zek', root: '/p', fileContent: source },
  output: { noColor: true },
}));
const rep = (s, n) => s.repeat(n);
const list = (n, f) => Array.from({ length: n }, (_, i) => f(i)).join('');

// [name, source of size n, n]
const SHAPES = [
  // Each case falls into the next one only: what it copies stays the same for any count.
  ['cases with one fall-through each', (n) => `function t(x: number) { switch (x) {${
    list(n, (i) => ` case ${2 * i}: a(); case ${2 * i + 1}: b(); break;`)} } }`, 2000],
  ['a run of empty case labels', (n) => `function t(x: number) { switch (x) {${list(n, (i) => ` case ${i}:`)} default: f() } }`, 20000],
  ['a long array literal', (n) => `const a = [${list(n, (i) => `${i % 10},`)}]`, 100000],
  ['a long object literal', (n) => `const o = {${list(n, (i) => `k${i}: ${i % 10},`)}}`, 20000],
  ['a chain of conditionals', (n) => `let v = ${rep('x ? 1 : ', n)}0`, 400],
  ['a chain of divisions', (n) => `let v = 1${rep(' / 2', n)}`, 50000],
];

// Every shape is an ordinary program: it must give Kotlin text, so a refusal cannot pass as
// fast.
async function timeOnce(src) {
  const c0 = process.cpuUsage();
  const size = JSON.parse(await zek.toKotlinCode(codeOptions(src))).code.length;
  const c = process.cpuUsage(c0);
  return { ms: (c.user + c.system) / 1e3, size };
}

async function ratio(make, n) {
  const small = make(n), large = make(4 * n);
  let best = [Infinity, Infinity], sizes = [0, 0];
  for (let i = 0; i < 5; i++) {
    const a = await timeOnce(small), b = await timeOnce(large);
    best = [Math.min(best[0], a.ms), Math.min(best[1], b.ms)];
    sizes = [a.size, b.size];
  }
  // A floor of a millisecond keeps a near-zero small time from inflating the ratio. Linear
  // growth gives about 4 (5 to 7 on megabytes of output, which the memory costs more for),
  // square growth 16: the bound of 10 sits between them.
  return {
    time: Math.max(best[1], 1) / Math.max(best[0], 1),
    size: sizes[1] / Math.max(sizes[0], 1),
    outPerIn: sizes[1] / large.length,
    best,
  };
}

for (const [name, make, n] of SHAPES) {
  test(`toKotlinCode time and output grow about linearly: ${name}`, async () => {
    let r = await ratio(make, n);
    for (let again = 0; again < 2 && r.time > 10; again++) r = await ratio(make, n);
    assert.ok(r.time <= 10, `${name}: ${r.best[0].toFixed(2)} ms at n, ${r.best[1].toFixed(2)} ms at 4n`);
    assert.ok(r.size <= 5, `${name}: output grew ${r.size.toFixed(1)} times for 4 times the input`);
    assert.ok(r.outPerIn <= 12, `${name}: ${r.outPerIn.toFixed(1)} bytes of Kotlin per byte of input`);
  });
}

test('operator chains of a million operands go through the whole road', async () => {
  const N = 1000000;
  // Every binary operator, the assignment chain (which nests on its right) and the sequence.
  const ops = ['+', '-', '*', '/', '%', '**', '<<', '>>', '>>>', '&', '|', '^', '&&', '||', '??',
    '==', '!=', '===', '!==', '<', '>', '<=', '>=', 'instanceof', 'in', '=', ','];
  // Chains the parser reads as nesting: those on the right, and `a < a < ...`, which it tries as
  // type arguments first.
  const NESTING = new Set(['**', '=', '<']);
  const check = async (op) => {
    const source = `function t(a: any) { return (${rep(`a ${op} `, N - 1)}a) }`;
    const outcome = await zek.toKotlinCode(codeOptions(source)).then((t) => JSON.parse(t).code, (e) => e);
    // Kotlin text; a chain the parser reads as nesting may instead meet its nesting limit.
    const refusedDeep = NESTING.has(op) && outcome instanceof Error && outcome.message.includes('nesting limit');
    assert.ok(typeof outcome === 'string' ? outcome.length > N : refusedDeep, `${op}: ${String(outcome).slice(0, 200)}`);
  };
  // Two compiles at a time, each on a core for about half a second (the process peaks at about
  // 1.4 GB either way).
  for (let i = 0; i < ops.length; i += 2) await Promise.all(ops.slice(i, i + 2).map(check));
});

// Every road, the three bundles included: the text of `source` in main.zek, or the error.
const ROADS = ['toKotlinCode', 'toSwiftCode', 'toArkTSCode', 'toCppCode', 'bundleKotlin', 'bundleSwift', 'bundleArkTS'];
// With `modules`, main.zek also imports a constant from each of that many more modules (after
// the source, whose places stay as they are), and its last console.log logs them first: a graph
// large enough to be loaded and merged on the pool. The first of them imports main.zek back: in
// that cycle the items of main.zek are ordered among another module's.
async function throughRoad(fn, source, modules = 0) {
  const dir = tempDir();
  const main = path.join(dir, 'main.zek');
  for (let i = 0; i < modules; i++)
    fs.writeFileSync(path.join(dir, `m${i}.zek`), `${i ? '' : "import './main'\n"}export const v${i} = ${i}\n`);
  const imports = list(modules, (i) => `import { v${i} } from './m${i}'\n`);
  const logged = list(modules, (i) => `v${i}, `);
  fs.writeFileSync(main, modules ? source.replace(/console\.log\((?![^]*console\.log\()/, `console.log(${logged}`) + imports : source);
  const bundle = fn.startsWith('bundle');
  const options = fn === 'toCppCode' ? { code: source, treeshake: false } : {
    input: { filename: main, root: dir, ...(bundle ? {} : { fileContent: source }) },
    output: { outDir: path.join(dir, 'out'), extname: 'out', noColor: true },
  };
  try {
    const text = await zek[fn](Buffer.from(JSON.stringify(options)));
    if (fn === 'toCppCode') return String(text);
    if (!bundle) return JSON.parse(text).code;
    return fs.readdirSync(path.join(dir, 'out')).filter((f) => f.endsWith('.out'))
      .map((f) => fs.readFileSync(path.join(dir, 'out', f), 'utf8')).join('');
  } catch (e) {
    return e;
  } finally {
    // The chains' sources and outputs take megabytes: each call's folder goes when it is read.
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

// A bundle's text without the lines that name the constants of throughRoad's other modules
// (their declarations) or log (the call that logs them too).
const withoutGraph = (text) => text.split('\n').filter((l) => !/\bv\d+\b|console\.log/.test(l)).join('\n');

test('chains of every kind go through every road', async () => {
  // More links than a walk may nest even on the large stack of deep work: a road that took a
  // level per link would stop.
  const N = 140000;
  const chains = [
    `function t1(a: any) { return (${rep('a + ', N - 1)}a) }`,
    `function t3(a: any) { return a${rep('.b', N)} }`,
    `function t4(a: any) { return a${rep('.m()', N)} }`,
    `function t5(a: any) { return a${rep('[0]', N)}${rep('()', N)} }`,
    `function t6(a: any) { return a${rep('.b!', N)} }`,
    `function t7(a: any) { a${rep('.b', N)} = 1; (${rep('a, ', N - 1)}a) }`,
    `function t8(a: boolean) { ${rep('if (a) { f() } else ', N)}{ g() } }`,
  ].join('\n');
  // The tests of the else-if chain are of a Bool: Swift tests no truth of an `Any`.
  // C++ has no `as` and no `instanceof`, and runs statements only in functions; the bundles
  // keep what the program uses. Swift tests a type with a runtime call, each link's call inside
  // the arguments of the next one's; with comparisons between the tests, calls and operators
  // nest in turn (the call in the comparison's left operand, the comparison in the next call's
  // first argument).
  const asserted = `function t9(a: any) { return a${rep(' as any', N)} }`;
  const tested = `class A {}\nfunction t10(a: any) { return (a${rep(' instanceof A', N)}) }`;
  const turning = `function t11(a: any, b: any) { return (a${rep(' instanceof A < b', N)}) }`;
  // C++ has no operators, members, calls or conditions on a std::any either: its sum is one of
  // numbers, its other chains run over a value of a class.
  // ArkTS writes `any` as `Object`, which has no members of its own: its chains of members run
  // over a value of a class too.
  const sourceOf = (fn) => fn === 'toCppCode'
    ? chains.replace('function t1(a: any)', 'function t1(a: number)').replaceAll('(a: any)', '(a: P)')
    : `${fn.endsWith('ArkTS') || fn.endsWith('ArkTSCode') ? chains.replace(/(function t[3-7])\(a: any\)/g, '$1(a: P)') : chains}\n` +
      `${asserted}\n${tested}\n${turning}\nconsole.log(t1, t3, t4, t5, t6, t7, t8, t9, t10, t11)\n`;
  const check = async (fn) => {
    const out = await throughRoad(fn, sourceOf(fn));
    assert.ok(typeof out === 'string' && out.length > 7 * N, `${fn}: ${String(out).slice(0, 300)}`);
    if (!fn.startsWith('bundle')) return;
    // In a graph of twenty modules the chains bundle as they do alone: the same text but for
    // the other modules' constants and their use.
    const wide = await throughRoad(fn, sourceOf(fn), 19);
    assert.ok(typeof wide === 'string', `${fn} in a graph of 20 modules: ${String(wide).slice(0, 300)}`);
    assert.ok(withoutGraph(wide) === withoutGraph(out), `${fn} in a graph of 20 modules: another text`);
  };
  for (let i = 0; i < ROADS.length; i += 2) await Promise.all(ROADS.slice(i, i + 2).map(check));
});

// Dead-code elimination weighs whether an unused value may have effects before it drops it: an
// operator chain there, which nests on its left as far as the source runs, is weighed without a
// level of the stack per link.
test('chains that dead-code elimination weighs for effects go through every road', async () => {
  const N = 300000;
  const source = `const a = 1${rep(' / 2', N)}\nconst b = 1${rep(' - 2 + 3', N)}\nconst c = (${rep('1, ', N)}1)\n` +
    `console.log(1)\n`;
  for (const fn of ROADS) {
    const out = await throughRoad(fn, source);
    assert.ok(typeof out === 'string' || /cannot be written as/.test(out.message), `${fn}: ${String(out).slice(0, 300)}`);
  }
});

test('nesting as deep as the parser takes goes through every road, and deeper is refused by it', async () => {
  const nested = (n) => `${list(n, (i) => `function f${i}() {\nclass C${i} { m() {\n`)}${rep('} } }\n', n)}console.log(f0)\n`;
  // Deeper than a worker thread's stack holds through the walks and prints of a road.
  const deep = nested(1300);
  for (const fn of ROADS) {
    const out = await throughRoad(fn, deep);
    if (fn === 'toCppCode') {
      assert.ok(out instanceof Error && out.message.includes('a class cannot be written as C++'), String(out));
    } else {
      assert.ok(typeof out === 'string' && out.includes('f0'), `${fn}: ${String(out).slice(0, 300)}`);
    }
    if (!fn.startsWith('bundle')) continue;
    // Loaded and merged on the pool, whose threads have stacks of their own.
    const wide = await throughRoad(fn, deep, 19);
    assert.ok(typeof wide === 'string' && withoutGraph(wide) === withoutGraph(out),
      `${fn} in a graph of 20 modules: ${String(wide).slice(0, 300)}`);
  }
  // Past the parser's nesting limit: the same refusal on every road, at its place.
  const deeper = nested(2200);
  for (const fn of ROADS) {
    const out = await throughRoad(fn, deeper);
    assert.ok(out instanceof Error && out.message.includes("the parser's nesting limit was reached"), `${fn}: ${String(out).slice(0, 300)}`);
    assert.match(out.message, fn === 'toCppCode' ? /<anon>:\d+:\d+/ : /main\.zek:\d+:\d+/, out.message);
  }
});

test('what the Kotlin text has no form for, or would grow without bound, is refused where it stands', async () => {
  const cases = [
    ['function* gen() { yield 1 }', 'a generator function cannot be written as Kotlin'],
    ['function t() { const g = function* () {} }', 'a generator function cannot be written as Kotlin'],
    ['class A { *items() {} }', 'a generator function cannot be written as Kotlin'],
    ['async function t(xs: any) { for await (const x of xs) { f(x) } }', '`for await` cannot be written as Kotlin'],
    ['function t(o: any) { delete o.a }', '`delete` cannot be written as Kotlin'],
    ['const k = "a"\nclass A { [k]: number = 1 }', 'a class member with a computed name cannot be written as Kotlin'],
    ['const k = "a"\nclass A { [k]() {} }', 'a class member with a computed name cannot be written as Kotlin'],
    // 900 cases that each fall through every case after them copy 404,550 bodies of three
    // expressions and statements each.
    [`function t(x: number) { switch (x) {${list(900, (i) => ` case ${i}: a();`)} } }`,
      'the switch statement\'s fall-through would copy 1213650 expressions and statements'],
  ];
  for (const [source, message] of cases) {
    await assert.rejects(zek.toKotlinCode(codeOptions(source)), (e) => {
      assert.ok(e.message.includes(message), `${source.slice(0, 80)}: ${e.message}`);
      // The place: the file, line and column of the construct.
      assert.match(e.message, /a\.zek:\d+:\d+/, e.message);
      return true;
    });
  }
});
