'use strict';
// Runs many calls of one kind (parse(), or toKotlinCode() for "compile") and prints how much the
// resident memory grew, in bytes.
// Run as a child process by parse_memory.test.js and by bench/parse_calls.js:
//   node --expose-gc --max-semi-space-size=1 parse_calls_child.js <kind> <calls> <warm-up calls>
// The engine's young generation is kept small so that its own growth does not hide ours, and a
// collection before each reading gives the lent result texts back first.
const fs = require('fs');
const path = require('path');
const zek = require(path.join(__dirname, '..', '..'));

const typical = fs.readFileSync(path.join(__dirname, '..', 'fixtures', 'parser', 'typical_module.ts'), 'utf8');
const source = typical.repeat(3);
const plain = Buffer.from('{}');
const withComments = Buffer.from('{"comments":true}');
const commented = Array.from({ length: 1500 }, (_, i) => `// note ${i}\nlet v${i} = ${i}; /* c${i} */`).join('\n');
const deep = `${source}\nlet x = ${'['.repeat(3000)}${']'.repeat(3000)};`;
// A module of a few kilobytes that the Kotlin road compiles.
const compiled = Buffer.from(JSON.stringify({
  input: { filename: '/p/a.zek', root: '/p', fileContent: Array.from({ length: 40 }, (_, i) =>
    `export function f${i}(a: number, b: string): string {\n  const xs: number[] = [a, ${i}]\n` +
    `  for (const x of xs) { if (x > ${i}) { return b + x } }\n  return b\n}\n`).join('') },
  output: { package: 'com.example' },
}));
const ignore = () => {};

// Each kind starts a batch of calls and returns the promise that settles when all have.
const kinds = {
  plain: (n) => Promise.all(Array.from({ length: n }, () => zek.parse(source, plain))),
  comments: (n) => Promise.all(Array.from({ length: n }, () => zek.parse(commented, withComments))),
  'syntax error': (n) => Promise.all(Array.from({ length: n }, () => zek.parse(`${source}\nlet = ;`, plain).catch(ignore))),
  'nesting limit': (n) => Promise.all(Array.from({ length: n }, () => zek.parse(deep, plain).catch(ignore))),
  compile: (n) => Promise.all(Array.from({ length: n }, () => zek.toKotlinCode(compiled))),
  aborted: (n) => {
    const controllers = Array.from({ length: n }, () => new AbortController());
    const calls = controllers.map((c) => zek.parse(source, withComments, c.signal).catch(ignore));
    controllers.forEach((c) => c.abort());
    return Promise.all(calls);
  },
};

const [kind, calls, warmup] = [process.argv[2], Number(process.argv[3]), Number(process.argv[4])];
const run = kinds[kind];
if (!run) throw new Error(`unknown kind ${kind}`);
const batch = 8;
const settled = require('./settled_rss');

(async () => {
  for (let i = 0; i < warmup; i += batch) await run(batch);
  const before = await settled();
  for (let i = 0; i < calls; i += batch) await run(batch);
  process.stdout.write(String(await settled() - before));
})();
