'use strict';
// Worker threads that end (terminated, by process.exit, or at the end of their code) while the
// module still has work of theirs: large calls running, the trees of calls already settled
// waiting to be freed on the host's pool, and aborted calls whose signals are only collected as
// the thread's environment goes. Each ending must leave the process well: no crash, no wait that
// never ends, the module still giving the same bytes to the threads that remain. Run in a process
// of its own, so that a crash shows as its failure.
const test = require('node:test');
const assert = require('node:assert');
const path = require('path');
const { spawnSync } = require('node:child_process');

const root = path.join(__dirname, '..', '..');

const child = `
const { Worker } = require('node:worker_threads');
const zek = require(${JSON.stringify(root)});
// About 300 KB: large enough for each call's tree to be freed after its result has gone back.
const source = Array.from({ length: 3000 }, (_, i) =>
  'export function f' + i + '(x: number): number { let s = 0; for (let k = 0; k < x; k++) { s += k * ' + i + ' } return s }')
  .join('\\n');
const options = JSON.stringify({ input: { filename: '/p/a.zek', root: '/p', fileContent: source },
  output: { isModule: true, noColor: true } });
const script = \`
  const { parentPort, workerData } = require('node:worker_threads');
  const zek = require(\${JSON.stringify(${JSON.stringify(root)})});
  const options = Buffer.from(workerData.options);
  // More calls than trees may wait to be freed at once, so that some free their own.
  const calls = Array.from({ length: 6 }, () => zek.toKotlinCode(options));
  // Aborted calls on signals kept alive: their signals are collected as the thread ends, well
  // over the number of aborted calls after which the module asks for a trim.
  globalThis.kept = Array.from({ length: 300 }, () => {
    const c = new AbortController();
    zek.parse('let a = 1', Buffer.from('{}'), c.signal).catch(() => {});
    c.abort();
    return c;
  });
  calls[0].then((t) => {
    parentPort.postMessage(JSON.parse(t).code.length);
    if (workerData.ending === 'exit') process.exit(0);
  });
  Promise.all(calls).then(() => parentPort.postMessage('all'));
\`;
(async () => {
  const expected = await zek.toKotlinCode(Buffer.from(options));
  for (let round = 0; round < 2; round++) {
    for (const ending of ['terminate', 'exit', 'end']) {
      const worker = new Worker(script, { eval: true, workerData: { options, ending } });
      const exited = new Promise((resolve) => worker.once('exit', resolve));
      const first = await new Promise((resolve) => worker.once('message', resolve));
      if (first !== JSON.parse(expected).code.length) throw new Error(ending + ': ' + first);
      if (ending === 'terminate') await worker.terminate();
      const code = await exited;
      if (ending !== 'terminate' && code !== 0) throw new Error(ending + ' exited with ' + code);
      const again = await Promise.all([zek.toKotlinCode(Buffer.from(options)), zek.toKotlinCode(Buffer.from(options))]);
      if (again.some((t) => t !== expected)) throw new Error(ending + ': other bytes after the thread ended');
    }
  }
  process.stdout.write('ok');
})();
`;

test('worker threads ended with large calls running, trees left to free and aborted calls on live signals', () => {
  const run = spawnSync(process.execPath, ['-e', child], { encoding: 'utf8', timeout: 120000 });
  assert.deepStrictEqual({ status: run.status, signal: run.signal, out: run.stdout }, { status: 0, signal: null, out: 'ok' },
    run.stderr);
});
