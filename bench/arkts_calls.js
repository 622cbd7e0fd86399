'use strict';
// toArkTSCode through Node against toKotlinCode on the same input in the same run: one large
// module (2 MB) compiled alone, then 200 small modules with every call in flight. The ArkTS
// road ends with dead-code elimination until nothing changes; the Kotlin road has none. The
// two roads take turns (ArkTS, Kotlin, ArkTS, ...) so that a change of the machine's load
// falls on both; each figure is the median of its rounds. Prints MB/s of source for each road
// and the ratio ArkTS / Kotlin (goal: at least 1), with the load average first and last.
// Usage: node bench/arkts_calls.js
const os = require('os');
const zek = require('..');
const { kotlinModule } = require('./kotlin_source');

const options = (source) => Buffer.from(JSON.stringify({
  input: { filename: '/bench/module.zek', root: '/bench', fileContent: source },
  output: { isModule: true, noColor: true },
}));
const roads = { arkts: (o) => zek.toArkTSCode(o), kotlin: (o) => zek.toKotlinCode(o) };

async function timed(run) {
  const t = process.hrtime.bigint();
  await run();
  return Number(process.hrtime.bigint() - t) / 1e9;
}

// Rounds of each road in turn; the median time of each.
async function alternate(runs, rounds) {
  const times = { arkts: [], kotlin: [] };
  for (const name of Object.keys(runs)) await runs[name]();  // warm-up
  for (let r = 0; r < rounds; r++)
    for (const name of Object.keys(runs)) times[name].push(await timed(runs[name]));
  const median = (xs) => xs.sort((a, b) => a - b)[xs.length >> 1];
  return { arkts: median(times.arkts), kotlin: median(times.kotlin) };
}

function report(label, mb, times) {
  const arkts = mb / times.arkts;
  const kotlin = mb / times.kotlin;
  console.log(`${label}: toArkTSCode ${arkts.toFixed(1)} MB/s, toKotlinCode ${kotlin.toFixed(1)} MB/s, ` +
    `ratio ${(arkts / kotlin).toFixed(2)}`);
}

(async () => {
  console.log(`load average ${os.loadavg().map((x) => x.toFixed(1)).join(' ')}`);
  const large = kotlinModule(2e6);
  const largeOptions = options(large);
  const largeTimes = await alternate({
    arkts: () => roads.arkts(largeOptions),
    kotlin: () => roads.kotlin(largeOptions),
  }, 5);
  report(`large module (${(Buffer.byteLength(large) / 1e6).toFixed(2)} MB)`, Buffer.byteLength(large) / 1e6, largeTimes);

  const small = Array.from({ length: 200 }, (_, i) => options(kotlinModule(2000).replaceAll('Counter', `C${i}_`)));
  const smallMB = small.reduce((n, b) => n + Buffer.byteLength(JSON.parse(b).input.fileContent), 0) / 1e6;
  const smallTimes = await alternate({
    arkts: () => Promise.all(small.map(roads.arkts)),
    kotlin: () => Promise.all(small.map(roads.kotlin)),
  }, 5);
  report(`200 small modules in flight (${smallMB.toFixed(2)} MB)`, smallMB, smallTimes);
  console.log(`load average ${os.loadavg().map((x) => x.toFixed(1)).join(' ')}`);
})();
