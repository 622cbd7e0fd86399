'use strict';
// toCppCode through Node on a large module the C++ road writes (2 MB of bench/cpp_source.js),
// next to toKotlinCode on the same source in the same run: the calls alternate, five rounds
// each, and the median round of each gives its megabytes of source per second (goal: the C++
// road at least at the Kotlin road's rate). With and without dead-code elimination
// (`treeshake`). The machine's load average is printed first and last: wall-clock figures mean
// little on a busy machine.
// Usage: node bench/cpp_calls.js
const os = require('os');
const zek = require('..');
const { cppModule } = require('./cpp_source');

const source = cppModule(2_000_000);
const mb = Buffer.byteLength(source) / 1e6;
const calls = {
  'toKotlinCode': Buffer.from(JSON.stringify({
    input: { filename: '/bench/module.zek', root: '/bench', fileContent: source },
    output: { isModule: true, noColor: true } })),
  'toCppCode': Buffer.from(JSON.stringify({ code: source, treeshake: false })),
  'toCppCode treeshake': Buffer.from(JSON.stringify({ code: source, treeshake: true })),
};
const fn = (name) => (name.startsWith('toCpp') ? zek.toCppCode : zek.toKotlinCode);

async function main() {
  console.log(`load average ${os.loadavg().map((x) => x.toFixed(1)).join(' ')}`);
  const times = Object.fromEntries(Object.keys(calls).map((k) => [k, []]));
  for (const [name, options] of Object.entries(calls)) await fn(name)(options);  // warm-up
  for (let round = 0; round < 5; round++) {
    for (const [name, options] of Object.entries(calls)) {
      const t = process.hrtime.bigint();
      await fn(name)(options);
      times[name].push(Number(process.hrtime.bigint() - t) / 1e9);
    }
  }
  for (const [name, list] of Object.entries(times)) {
    const median = list.sort((a, b) => a - b)[list.length >> 1];
    console.log(`${name.padEnd(20)} ${(mb / median).toFixed(1)} MB/s (${mb.toFixed(2)} MB in ${(median * 1e3).toFixed(0)} ms)`);
  }
  console.log(`load average ${os.loadavg().map((x) => x.toFixed(1)).join(' ')}`);
}

main().catch((e) => {
  console.error(e.message);
  process.exitCode = 1;
});
