'use strict';
// parse() calls made one after another (each awaited before the next) or while one is running
// all go to the host's pool: either way each call settles as it should, an abort works where
// the call runs, the process exits once its calls are done and stays alive while one is
// running, and an environment torn down under a running call takes nothing else down.
const test = require('node:test');
const assert = require('node:assert');
const path = require('path');
const { execFileSync } = require('node:child_process');
const { Worker } = require('node:worker_threads');
const zek = require('../..');

const root = path.join(__dirname, '..', '..');
const opts = (o = {}) => Buffer.from(JSON.stringify(o));
const bigSource = (tag, n) =>
  Array.from({ length: n }, (_, i) => `export function ${tag}${i}(a: number, b: string): string { return b + a * ${i}; }`)
    .join('\n');
const isAbort = (e) => e.code === 'Cancelled' && e.message === 'AbortError';

test('calls one after another settle in turn, with aborts before and while running between them', async () => {
  const big = bigSource('f', 3000);
  // [what the call does, how it must settle]
  const steps = [
    ['plain', 1], ['plain', 1], ['abort while running', 'abort'], ['plain', 1],
    ['abort before the call', 'abort'], ['syntax error', 'error'], ['plain', 1],
    ['abort while running', 'abort'], ['abort while running', 'abort'], ['large', 3000], ['plain', 1],
  ];
  for (const [i, [step, expected]] of steps.entries()) {
    const c = new AbortController();
    if (step === 'abort before the call') c.abort();
    const src = step === 'syntax error' ? 'let = ;' : step === 'plain' ? `let x${i} = ${i};` : big;
    const call = zek.parse(src, opts({ noColor: true }), c.signal);
    // Aborted in the same turn, once the worker has had time to begin: an abort left to a later
    // turn could come after the result, on a machine busy enough to hold this thread back
    // for as long as the parse takes (then the call rightly resolves).
    if (step === 'abort while running') {
      for (const until = Date.now() + 2; Date.now() < until;);
      c.abort();
    }
    if (expected === 'abort') {
      await assert.rejects(call, isAbort, `${i}: ${step}`);
    } else if (expected === 'error') {
      await assert.rejects(call, (e) => e.code === 'GenericFailure', `${i}: ${step}`);
    } else {
      assert.strictEqual(JSON.parse(await call).body.length, expected, `${i}: ${step}`);
    }
  }
});

test('calls made while one runs run beside it and all settle with their own results', async () => {
  for (const inFlight of [2, 5, 16]) {
    const calls = Array.from({ length: inFlight }, (_, i) => zek.parse(bigSource(`g${i}_`, 50 + i), opts()));
    const results = await Promise.all(calls);
    results.forEach((text, i) => {
      const m = JSON.parse(text);
      assert.strictEqual(m.body.length, 50 + i);
      assert.strictEqual(m.body[0].declaration.identifier.value, `g${i}_0`);
    });
  }
});

test('small calls settle in a later turn, as any other: an abort made before then still rejects', async () => {
  // Sources of up to 256 bytes are parsed where the call is made; larger ones elsewhere, and up
  // to 16 KB the calling thread may wait for the worker to finish before it returns: the call
  // is then done before the abort, which must still reject it.
  const padded = (n) => `let a = 1;${' '.repeat(Math.max(0, n - 10))}`;
  const items = (n) => Array.from({ length: n }, (_, i) => `let v${i} = [${i}, "${i}"];`).join('\n');
  // [source, abort right after the call, what it settles with]
  const cases = [
    ['', false, 0], ['', true, 'abort'], ['let a = 1;', false, 1], ['let a = 1;', true, 'abort'],
    [padded(255), false, 1], [padded(256), true, 'abort'], [padded(257), false, 1], [padded(257), true, 'abort'],
    ['let = ;', false, 'error'], ['let = ;', true, 'abort'], ['"é 世界 😀"', false, 1],
    [items(300), false, 300], [items(300), true, 'abort'], [`${items(300)}\nlet = ;`, false, 'error'],
    [padded(16 << 10), true, 'abort'], [padded((16 << 10) + 1), false, 1], [padded((16 << 10) + 1), true, 'abort'],
  ];
  for (const [src, abort, expected] of cases) {
    const name = `${JSON.stringify(src.slice(0, 12))} (${src.length}), abort: ${abort}`;
    const c = new AbortController();
    const call = zek.parse(src, opts({ noColor: true }), c.signal);
    if (abort) c.abort();
    if (expected === 'abort') await assert.rejects(call, isAbort, name);
    else if (expected === 'error') await assert.rejects(call, (e) => e.code === 'GenericFailure' && /Syntax Error/.test(e.message), name);
    else assert.strictEqual(JSON.parse(await call).body.length, expected, name);
  }
  // Text of every width arrives whole.
  const m = JSON.parse(await zek.parse('"é 世界 😀"', opts()));
  assert.strictEqual(m.body[0].expression.value, 'é 世界 😀');
});

test('a process exits once its calls are done, and waits for a call still running', () => {
  const script = (body) => `const zek = require(${JSON.stringify(root)}); ${body}`;
  const cases = [
    // Nothing else keeps the loop alive: the result must still arrive.
    ['a call left running', script(`const src = Array.from({ length: 2000 }, (_, i) => 'let h' + i + ' = ' + i + ';').join('\\n');
      zek.parse(src, Buffer.from('{}')).then((t) => process.stdout.write(String(JSON.parse(t).body.length)));`), '2000'],
    ['a small call left running', script(`zek.parse('let a = 1;', Buffer.from('{}'))
      .then((t) => process.stdout.write(String(JSON.parse(t).body.length)));`), '1'],
    // The first calls of a process are each thread's first work in the module (its values
    // per thread are made then): on the calling thread, then on a worker.
    ['first calls of a process, past ASCII', script(`(async () => {
      const here = JSON.parse(await zek.parse('let s = "\u00e9\u4e16";', Buffer.from('{}')));
      const away = JSON.parse(await zek.parse('let s = "\u00e9\u4e16";' + ' '.repeat(300), Buffer.from('{}')));
      process.stdout.write(here.body[0].declarations[0].init.value + away.body[0].declarations[0].init.value); })();`),
    '\u00e9\u4e16\u00e9\u4e16'],
    // Done with its calls, the process must end on its own (the timeout below fails the test).
    ['calls one after another', script(`(async () => { let n = 0;
      for (let i = 0; i < 50; i++) n += JSON.parse(await zek.parse('let a = ' + i + ';', Buffer.from('{}'))).body.length;
      process.stdout.write(String(n)); })();`), '50'],
  ];
  for (const [name, code, expected] of cases) {
    const out = execFileSync(process.execPath, ['-e', code], { encoding: 'utf8', timeout: 60000 });
    assert.strictEqual(out, expected, name);
  }
});

test('a worker thread ended while its call runs leaves the module working for others', async () => {
  const big = bigSource('w', 3000);
  for (const ending of ['terminate', 'exit']) {
    const worker = new Worker(`
      const { parentPort } = require('node:worker_threads');
      const zek = require(${JSON.stringify(root)});
      zek.parse(${JSON.stringify(big)}, Buffer.from('{}'));
      parentPort.postMessage('started');
      if (${JSON.stringify(ending)} === 'exit') process.exit(0);
    `, { eval: true });
    // Listened for from the start: a thread that exits right after posting can deliver its
    // message and its exit in one turn, before code awaiting the message could start listening.
    const exited = new Promise((resolve) => worker.once('exit', resolve));
    await new Promise((resolve) => worker.once('message', resolve));
    if (ending === 'terminate') await worker.terminate();
    await exited;
    // The module still serves this thread, one call after another and beside each other.
    for (let i = 0; i < 3; i++) assert.strictEqual(JSON.parse(await zek.parse(big, opts())).body.length, 3000, ending);
    const both = await Promise.all([zek.parse('let a;', opts()), zek.parse('let b;', opts())]);
    assert.deepStrictEqual(both.map((t) => JSON.parse(t).body.length), [1, 1]);
  }
});
