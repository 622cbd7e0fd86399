'use strict';
// The module as the host sees it: exports, argument and option errors, abort signals and
// many calls in flight at once.
const test = require('node:test');
const assert = require('node:assert');
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const zek = require('../..');
const { assertSwift } = require('./swift_reader');

const FUNCTIONS = [
  'bundleArkTS', 'bundleKotlin', 'bundleSwift', 'parse', 'toArkTS', 'toArkTSCode', 'toCpp',
  'toCppCode', 'toKotlin', 'toKotlinCode', 'toSwift', 'toSwiftCode', 'getTargetTriple',
];
const CLASSES = [
  'BundleArkTsTask', 'BundleKotlinTask', 'BundleSwiftTask', 'ParseTask', 'ArkTsTask',
  'ArkTsCodeTask', 'CppTask', 'CppCodeTask', 'KotlinTask', 'KotlinCodeTask', 'SwiftTask',
  'SwiftCodeTask',
];
// The options-first functions with the record name their reader reports.
const OPTION_FUNCTIONS = {
  bundleArkTS: 'ArkTSOptions', bundleKotlin: 'KotlinOptions', bundleSwift: 'SwiftOptions',
  toArkTS: 'ArkTSOptions', toArkTSCode: 'ArkTSOptions', toCpp: 'CppOptions',
  toCppCode: 'CppCodeOptions', toKotlin: 'KotlinOptions', toKotlinCode: 'KotlinOptions',
  toSwift: 'SwiftOptions', toSwiftCode: 'SwiftOptions',
};
const buf = (text) => Buffer.from(text);
// Options every options-first function accepts and whose task gets as far as its pipeline: the
// compile tasks take the source from "fileContent"; the other records skip the unknown key.
const READY = '{"input": {"fileContent": ""}}';
const notAvailable = (name) => (e) =>
  e instanceof Error && e.code === 'GenericFailure' &&
  e.message.startsWith(`${name} is not available in this build`);
const aborted = (e) => e instanceof Error && e.code === 'Cancelled' && e.message === 'AbortError' &&
  e.name === 'AbortError';

test('exports the functions in order, then the classes', () => {
  assert.deepStrictEqual(Object.keys(zek), [...FUNCTIONS, ...CLASSES]);
  for (const name of FUNCTIONS) assert.strictEqual(typeof zek[name], 'function', name);
  for (const name of ['BundleArkTSTask', 'ArkTSTask', 'ArkTSCodeTask']) {
    assert.ok(!(name in zek), name);
  }
});

test('task classes cannot be constructed', () => {
  for (const name of CLASSES) {
    assert.strictEqual(zek[name].name, name);
    assert.throws(() => new zek[name](), (e) =>
      e.message === 'Class contains no `constructor`, can not new it!' && e.code === undefined, name);
  }
});

test('getTargetTriple ignores its arguments', () => {
  assert.strictEqual(zek.getTargetTriple(), 'x86_64-unknown-linux-musl');
  assert.strictEqual(zek.getTargetTriple(1, 'a', {}, null), 'x86_64-unknown-linux-musl');
  assert.strictEqual(zek.getTargetTriple.call(null), 'x86_64-unknown-linux-musl');
});

test('argument errors are thrown synchronously with their code', () => {
  const cases = [
    [() => zek.toKotlin(), 'InvalidArg', 'Failed to create reference from Buffer'],
    [() => zek.toSwift(undefined), 'InvalidArg', 'Failed to create reference from Buffer'],
    [() => zek.toArkTS({}), 'InvalidArg', 'Failed to get Buffer pointer and length'],
    [() => zek.bundleKotlin([1, 2]), 'InvalidArg', 'Failed to get Buffer pointer and length'],
    [() => zek.toKotlin(buf('{}'), 5), 'InvalidArg', 'Failed to attach the abort signal to the call'],
    [() => zek.toKotlin(buf('{}'), 'signal'), 'InvalidArg', 'Failed to attach the abort signal to the call'],
    // A fault of the signal is reported before one of the options.
    [() => zek.toKotlinCode(buf('x'), 5), 'InvalidArg', 'Failed to attach the abort signal to the call'],
    [() => zek.parse(5, buf('{}')), 'StringExpected', 'Failed to read the source text: the value is not a string'],
    [() => zek.parse('x'), 'InvalidArg', 'Failed to create reference from Buffer'],
  ];
  for (const [call, code, message] of cases) {
    let result;
    assert.throws(() => { result = call(); }, (e) => e.code === code && e.message === message,
      `${call} -> ${code} ${message}`);
    assert.strictEqual(result, undefined);
  }
});

test('option errors: a table of bad JSON and the reader message', () => {
  const cases = [
    ['', 'EOF while parsing a value at line 1 column 0'],
    ['x', 'expected value at line 1 column 1'],
    ['{} x', 'trailing characters at line 1 column 4'],
    ['{"mode": null}', 'invalid type: null, expected a string at line 1 column 13'],
    ['{"vapor": true, "vapor": true}', 'duplicate field `vapor` at line 1 column 23'],
    ['{"output": {"isX": 1}}', 'invalid type: integer `1`, expected a boolean at line 1 column 20'],
    ['{"output": {"transform": null}}', 'invalid type: null, expected struct TransformOptions at line 1 column 29'],
    ['{"input": {"globals": {"x": 1}}}', 'unknown field `x`, expected one of `vars`, `envs`, `typeofs` at line 1 column 26'],
    ['{"input": {"globals": {"envs": 1}}}', 'data did not match any variant of untagged enum GlobalInliningPassEnvs at line 1 column 33'],
    ['{"output": {"transform": {"kivCloudObjectInfo": [{}]}}}', 'missing field `name` at line 1 column 51'],
    ['{"mode": "a', 'EOF while parsing a string at line 1 column 11'],
    ['["m", "q", true, {}, {}, 6]', 'trailing characters at line 1 column 26'],
  ];
  for (const [json, message] of cases) {
    assert.throws(() => zek.toKotlin(buf(json)), (e) => e.code === 'InvalidArg' && e.message === message,
      `${json} -> ${message}`);
  }
  for (const [fn, record] of Object.entries(OPTION_FUNCTIONS)) {
    assert.throws(() => zek[fn](buf('"s"')), (e) => e.code === 'InvalidArg' &&
      e.message === `invalid type: string "s", expected struct ${record} at line 1 column 3`, fn);
  }
  assert.throws(() => zek.toCppCode(buf('{"treeshake": null}')), (e) =>
    e.message === 'invalid type: null, expected a boolean at line 1 column 18');
});

test('accepted options reach the task, which reports its missing pipeline', async () => {
  const built = new Set(['toKotlin', 'toKotlinCode', 'toCpp', 'toCppCode', 'toSwift', 'toSwiftCode', 'toArkTS',
    'toArkTSCode', 'bundleKotlin', 'bundleSwift', 'bundleArkTS']);
  const calls = Object.keys(OPTION_FUNCTIONS).filter((fn) => !built.has(fn)).map((fn) =>
    assert.rejects(zek[fn](buf(READY)), notAvailable(fn), fn));
  calls.push(zek.toCppCode(buf('{}')).then((t) => assert.strictEqual(t, '')));
  // The Kotlin road is built: the code task compiles the empty source, and the file task refuses
  // an input that is not inside its root before anything is written.
  calls.push(zek.toKotlinCode(buf(READY)).then((t) => assert.strictEqual(JSON.parse(t).code, '')));
  const outsideRoot = (file, root) => (e) => e.code === 'GenericFailure' &&
    e.message.startsWith(`input file \`${file}\` is not inside root \`${root}\``);
  calls.push(assert.rejects(zek.toKotlin(buf(READY)), outsideRoot('', '')));
  calls.push(assert.rejects(zek.toCpp(buf(READY)), outsideRoot('', '')));
  calls.push(assert.rejects(zek.toSwift(buf(READY)), outsideRoot('', '')));
  calls.push(zek.toSwiftCode(buf(READY)).then((t) => assert.strictEqual(JSON.parse(t).code, '')));
  for (const fn of ['bundleKotlin', 'bundleSwift', 'bundleArkTS'])
    calls.push(assert.rejects(zek[fn](buf('[]')), outsideRoot('', ''), fn));
  calls.push(assert.rejects(zek.toArkTS(buf(READY)), outsideRoot('', '')));
  calls.push(zek.toArkTSCode(buf(READY)).then((t) => assert.strictEqual(JSON.parse(t).code, '')));
  calls.push(assert.rejects(zek.toKotlin(buf('["", "", false, [false, "/p", "/q/f.zek", "x"]]')), outsideRoot('/q/f.zek', '/p')));
  calls.push(assert.rejects(zek.toKotlin(buf(' {"unknown": [1, {"a": null}], "input": {"fileContent": "x"}} \n')),
    outsideRoot('', '')));
  // Invalid UTF-8 inside a string value is read with U+FFFD; outside a string it is a JSON error.
  calls.push(assert.rejects(zek.toSwift(Buffer.concat([buf('{"mode": "'), Buffer.from([0xff]), buf('", "input": {"fileContent": ""}}')])),
    outsideRoot('', '')));
  assert.throws(() => zek.toSwift(Buffer.from([0xff, 0x7b, 0x7d])), (e) => e.message === 'expected value at line 1 column 1');
  calls.push(zek.parse('let a = 1', buf('{"tsx": true}')).then((t) => assert.strictEqual(JSON.parse(t).type, 'Module')));
  await Promise.all(calls);
});

test('the options are read before the signal runs any code of its own', async () => {
  // The signal's code overwrites the Buffer (which the call reads where it lies) and is not seen.
  // Valid UTF-8, read where it lies, and a text with an invalid byte, read from a decoded copy.
  const invalid = Buffer.concat([buf('{"input": {"fileContent": "let a = 1 // '), Buffer.from([0xff]), buf('"}}')]);
  for (const options of [buf('{"input": {"fileContent": "let a = 1"}}'), invalid]) {
    const copy = Buffer.from(options);
    const signal = { get aborted() { options.fill(0x78); return false; }, addEventListener() { options.fill(0x78); } };
    const out = JSON.parse(await zek.toKotlinCode(options, signal));
    assert.strictEqual(out.code, JSON.parse(await zek.toKotlinCode(copy)).code);
    assert.ok(out.code.startsWith('var a: Number = 1'), out.code);
  }
});

test('compile tasks load their input first', async () => {
  const missing = '/nonexistent/zek/input.zek';
  const opts = (extra) => buf(JSON.stringify({ input: { filename: missing, ...extra }, output: { isApp: true } }));
  // Without fileContent the file is read, and a failed read is the rejection, without diagnostics.
  for (const fn of ['toKotlin', 'toKotlinCode', 'toSwift', 'toArkTSCode', 'toCpp']) {
    await assert.rejects(zek[fn](opts({})), (e) => e.code === 'GenericFailure' &&
      e.message === `failed to read ${missing}: No such file or directory`, fn);
  }
  // With fileContent the named file need not exist.
  assert.strictEqual(JSON.parse(await zek.toKotlinCode(opts({ fileContent: 'let a = 1' }))).code, 'var a: Number = 1\n');
  // An app compile gets the application object even from an empty file.
  assert.match(assertSwift(JSON.parse(await zek.toSwiftCode(opts({ fileContent: '' }))).code), /^class KivApp : KivAppImpl \{\n/);
  // Files of a preprocessing environment go through the preprocessor: a readable file reaches
  // the compile, a directive the preprocessor refuses fails the read.
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zek-pre-'));
  const good = path.join(dir, 'good.zek');
  fs.writeFileSync(good, 'let a = 1\n');
  const code = async (options) => JSON.parse(await zek.toKotlinCode(buf(JSON.stringify(options)))).code;
  assert.strictEqual(await code({ input: { filename: good } }), 'var a: Number = 1\n');
  const bad = path.join(dir, 'bad.zek');
  fs.writeFileSync(bad, 'let a = 1\n// #endif // done\n');
  await assert.rejects(zek.toKotlin(buf(JSON.stringify({ input: { filename: bad } }))), (e) =>
    e.code === 'GenericFailure' && e.message === `failed to read ${bad}: ${bad}:2: \`endif\` takes no argument`);
  // The plain environment of an app compile reads the file as it is.
  assert.strictEqual(await code({ input: { filename: good }, output: { isApp: true } }), 'var a: Number = 1\n');
  fs.rmSync(dir, { recursive: true });
});

test('functions ignore their this value', async () => {
  assert.strictEqual(await zek.toCppCode.call({ not: 'the module' }, buf('{"code": "const a = 1"}')), 'const auto a = 1;\n');
  assert.strictEqual(JSON.parse(await zek.parse.call(null, 'x', buf('{}'))).type, 'Module');
});

test('parse reports malformed options by rejecting', async () => {
  await assert.rejects(zek.parse('x', buf('{')), (e) =>
    e.code === 'InvalidArg' && e.message === 'EOF while parsing an object at line 1 column 1');
  await assert.rejects(zek.parse('x', buf('{"tsx": "true"}')), (e) =>
    e.code === 'InvalidArg' && e.message === 'invalid type: string "true", expected a boolean at line 1 column 14');
});

test('abort right after the call rejects at once with AbortError', async () => {
  const ac = new AbortController();
  const p = zek.toKotlinCode(buf(READY), ac.signal);
  // The module listens to the signal; its "onabort" is left to the caller.
  assert.strictEqual(ac.signal.onabort, null);
  ac.abort();
  await assert.rejects(p, aborted);
  // Aborting again after settling changes nothing.
  ac.abort();
});

test('a signal that fired before the call rejects it at once with AbortError', async () => {
  for (const call of [
    (s) => zek.toCpp(buf(READY), s),
    (s) => zek.parse('x', buf('{}'), s),
    (s) => zek.bundleKotlin(buf('{}'), s),
  ]) {
    const ac = new AbortController();
    ac.abort();
    await assert.rejects(call(ac.signal), aborted);
    // And every later call with it.
    await assert.rejects(call(ac.signal), aborted);
  }
});

test("the caller's own abort handlers keep working", async () => {
  const ac = new AbortController();
  const seen = [];
  ac.signal.onabort = () => seen.push('onabort');
  ac.signal.addEventListener('abort', () => seen.push('listener'));
  const p = zek.parse('let x = 1;', buf('{}'), ac.signal);
  assert.strictEqual(typeof ac.signal.onabort, 'function');
  ac.abort();
  await assert.rejects(p, aborted);
  assert.deepStrictEqual(seen, ['onabort', 'listener']);
});

test('abort after the promise settled changes nothing', async () => {
  const ac = new AbortController();
  assert.strictEqual(JSON.parse(await zek.parse('x', buf('{}'), ac.signal)).type, 'Module');
  ac.abort();
  await new Promise((resolve) => setImmediate(resolve));
});

test('null signal is no signal; an object that takes no listeners gets its onabort replaced', async () => {
  assert.strictEqual(JSON.parse(await zek.toSwiftCode(buf(READY), null)).code, '');
  const fake = { onabort: 'old' };
  const p = zek.toArkTSCode(buf(READY), fake);
  assert.strictEqual(typeof fake.onabort, 'function');
  fake.onabort.call(fake);
  await assert.rejects(p, aborted);
});

test('one signal serves any number of calls, one after another and at once', async () => {
  const ac = new AbortController();
  const seen = [];
  ac.signal.addEventListener('abort', () => seen.push('listener'));
  // In turn: each call settles as it would without the signal.
  for (let i = 0; i < 3; i++) {
    await assert.rejects(zek.bundleSwift(buf('{}'), ac.signal), (e) =>
      e.code === 'GenericFailure' && e.message.startsWith('input file `` is not inside root ``'));
    assert.strictEqual(JSON.parse(await zek.parse(`let v${i} = 1`, buf('{}'), ac.signal)).type, 'Module');
  }
  // A call that fails before queueing leaves the signal to the next one.
  assert.throws(() => zek.toKotlin(buf('x'), ac.signal), (e) => e.code === 'InvalidArg');
  // At once: one abort rejects every call still in flight on it, of every function.
  const calls = [];
  for (let i = 0; i < 50; i++) {
    calls.push(zek.parse(`let w${i} = ${i}`, buf('{}'), ac.signal));
    calls.push(zek.toKotlinCode(buf(READY), ac.signal));
  }
  ac.abort();
  for (const p of calls) await assert.rejects(p, aborted);
  // The caller's listener ran once, and a call made now rejects at once.
  assert.deepStrictEqual(seen, ['listener']);
  await assert.rejects(zek.parse('x', buf('{}'), ac.signal), aborted);
  // Calls on two signals at once: aborting one leaves the other's calls alone.
  const one = new AbortController();
  const other = new AbortController();
  const kept = zek.parse('let k = 1', buf('{}'), other.signal);
  const dropped = zek.parse('let d = 1', buf('{}'), one.signal);
  one.abort();
  await assert.rejects(dropped, aborted);
  assert.strictEqual(JSON.parse(await kept).type, 'Module');
});

test('200 concurrent calls all settle, each exactly as its call asks', async () => {
  const fns = Object.keys(OPTION_FUNCTIONS);
  const pending = [];
  const controllers = [];
  for (let i = 0; i < 200; i++) {
    const fn = fns[i % fns.length];
    const ac = new AbortController();
    const isParse = i % 10 === 9;
    const p = isParse
      ? zek.parse(`let v${i} = ${i}`, buf('{}'), ac.signal)
      : zek[fn](buf(JSON.stringify({ mode: `m${i}`, input: { fileContent: `let v = ${i}` }, output: { isApp: i % 2 === 0, isX: i % 3 === 0 } })), ac.signal);
    const abortIt = i % 4 === 0;
    if (abortIt) controllers.push(ac);
    const good = (text) => (isParse ? JSON.parse(text).type === 'Module'
      : fn === 'toCppCode' ? text === ''
      // The ArkTS road ends with dead-code elimination: the unused top-level `v` goes.
      : fn === 'toArkTSCode' ? JSON.parse(text).code === ''
      // An app's Swift code goes on with the application object.
      : fn === 'toSwiftCode' ? JSON.parse(text).code.startsWith(`var v: NSNumber = ${i}\n`) &&
        JSON.parse(text).code.includes('class KivApp') === (i % 2 === 0)
      : JSON.parse(text).code === `var v: Number = ${i}\n`);
    pending.push(p.then(
      (text) => ({ i, outcome: good(text) ? 'resolved' : 'bad result' }),
      (e) => ({ i, outcome: aborted(e) ? 'aborted' : (e.code === 'GenericFailure' ? 'failed' : `other:${e.code}`) })));
  }
  for (const ac of controllers) ac.abort();
  const results = await Promise.all(pending);
  for (const { i, outcome } of results) {
    const fn = fns[i % fns.length];
    // toKotlinCode compiles unless isX turns on a pass that is not built, toSwiftCode always;
    // toKotlin, toSwift and toCpp have no filename inside their root, so they write nothing and
    // fail; toCppCode reads no such keys and compiles the empty code; toArkTSCode turns on no
    // unbuilt pass for isX.
    const resolves = i % 10 === 9 || (fn === 'toKotlinCode' && i % 3 !== 0) || fn === 'toSwiftCode' ||
      fn === 'toCppCode' || fn === 'toArkTSCode';
    const expected = i % 4 === 0 ? ['aborted'] : resolves ? ['resolved'] : ['failed'];
    // An abort that arrives after a call has already finished leaves its result standing.
    if (i % 4 === 0 && resolves) expected.push('resolved');
    assert.ok(expected.includes(outcome), `call ${i}: ${outcome}`);
  }
});

test('noColor is decided per call and leaves the environment alone', () => {
  // Two calls in flight at once, one with colour and one without, in a process whose standard
  // streams are no terminals (so reports have colour unless a call asks for none).
  const script = `
    const zek = require(${JSON.stringify(path.join(__dirname, '..', '..'))});
    const opts = (noColor) => Buffer.from(JSON.stringify({ input: { filename: '/p/a.zek', root: '/p', fileContent: 'let = ;' }, output: { noColor } }));
    const message = (p) => p.then(() => 'resolved', (e) => e.message);
    // A bundle's module that does not parse is reported through the bundle call's choice too.
    const bundleOpts = (noColor) => Buffer.from(JSON.stringify({ input: { filename: '/p/a.zek', root: '/p', fileContent: 'let = ;' },
      output: { outDir: '/p/out', extname: 'ets', noColor } }));
    const calls = [message(zek.toKotlinCode(opts(false))), message(zek.toKotlinCode(opts(true))),
      message(zek.parse('let = ;', Buffer.from('{"noColor": true}'))), message(zek.parse('let = ;', Buffer.from('{}'))),
      message(zek.bundleArkTS(bundleOpts(false))), message(zek.bundleArkTS(bundleOpts(true)))];
    const env = process.env.NO_COLOR;
    Promise.all(calls).then((texts) => console.log(JSON.stringify({ texts, env: env ?? null, after: process.env.NO_COLOR ?? null })));`;
  const env = { ...process.env };
  delete env.NO_COLOR;
  const out = spawnSync(process.execPath, ['-e', script], { env, encoding: 'utf8' });
  assert.strictEqual(out.status, 0, out.stderr);
  const { texts, env: during, after } = JSON.parse(out.stdout);
  const coloured = (t) => t.includes('\u001b[');
  assert.deepStrictEqual(texts.map(coloured), [true, false, false, true, true, false], texts.join('\n---\n'));
  for (const t of texts) assert.ok(t.includes('let = ;'), t);
  assert.strictEqual(during, null);
  assert.strictEqual(after, null);
  // NO_COLOR=1 in the environment takes the colour away from every call.
  const plain = spawnSync(process.execPath, ['-e', script], { env: { ...env, NO_COLOR: '1' }, encoding: 'utf8' });
  assert.strictEqual(plain.status, 0, plain.stderr);
  assert.deepStrictEqual(JSON.parse(plain.stdout).texts.map(coloured), [false, false, false, false, false, false]);
});

test("a call's work waits for the host's worker pool, even a small parse", () => {
  // Both pool threads busy with the host's own work: a small parse() queued behind them is
  // settled only after one of them is done; no part of it runs on the calling thread.
  const script = `
    const crypto = require('node:crypto');
    const zek = require(${JSON.stringify(path.join(__dirname, '..', '..'))});
    const seen = [];
    const note = (what) => { seen.push(what); if (seen.length === 4) console.log(JSON.stringify(seen)); };
    for (let i = 0; i < 2; i++) crypto.pbkdf2('p', 's', 300000, 32, 'sha256', () => note('pool'));
    zek.parse('let a = 1;', Buffer.from('{}')).then(() => note('parse'));
    zek.toKotlinCode(Buffer.from('{"input": {"fileContent": "let a = 1"}}')).then(() => note('compile'));`;
  const out = spawnSync(process.execPath, ['-e', script],
    { env: { ...process.env, UV_THREADPOOL_SIZE: '2' }, encoding: 'utf8' });
  assert.strictEqual(out.status, 0, out.stderr);
  const seen = JSON.parse(out.stdout);
  assert.strictEqual(seen[0], 'pool', out.stdout);
  assert.deepStrictEqual([...seen].sort(), ['compile', 'parse', 'pool', 'pool'], out.stdout);
});

test('large compile results of every character width arrive whole, also after collections', async () => {
  // A result past 64 KB is handed over without a copy: as it is when ASCII, in Latin-1 when
  // every character has a one-byte form, in UTF-16 otherwise; one string of each is kept
  // while others come and go and the engine collects.
  require('node:v8').setFlagsFromString('--expose-gc');
  const collect = require('node:vm').runInNewContext('gc');
  const words = ['plain', 'grüße, café', '世界 😀', 'a\u00ffb'];
  const source = (w, n) => Array.from({ length: n }, (_, i) => `const w${i} = ${JSON.stringify(w)}`).join('\n');
  const expected = (w, n) => Array.from({ length: n }, (_, i) => `val w${i} = ${JSON.stringify(w)}\n`).join('');
  const compile = async (w, n) => JSON.parse(await zek.toKotlinCode(buf(JSON.stringify({
    input: { filename: '/p/a.zek', root: '/p', fileContent: source(w, n) }, output: { noColor: true } })))).code;
  const kept = [];
  for (const w of words) {
    const code = await compile(w, 5000);
    assert.ok(code.length > 64 * 1024);
    assert.strictEqual(code, expected(w, 5000), w);
    kept.push({ w, code });
  }
  for (let round = 0; round < 3; round++) {
    const codes = await Promise.all(words.map((w) => compile(w, 5000 + round)));
    codes.forEach((code, i) => assert.strictEqual(code, expected(words[i], 5000 + round), words[i]));
    collect();
  }
  for (const k of kept) assert.strictEqual(k.code, expected(k.w, 5000), k.w);
});
