'use strict';
// toKotlinCode through Node: one large module (2 MB) compiled alone, then 200 small modules
// with every call in flight. Prints the megabytes of source per second of each (goal for the
// large module on one worker: at least 10 MB/s; the in-flight rate should rise with the pool,
// UV_THREADPOOL_SIZE) and, when bench_kotlin_passes has been built, the ten passes that take
// the largest share of the pass time on the large module.
// Usage: node bench/kotlin_calls.js
const fs = require('fs');
const path = require('path');
const { execFileSync } = require('child_process');
const zek = require('..');
const { kotlinModule } = require('./kotlin_source');

const options = (source) => Buffer.from(JSON.stringify({
  input: { filename: '/bench/module.zek', root: '/bench', fileContent: source },
  output: { isModule: true, noColor: true },
}));

async function timed(run) {
  const t = process.hrtime.bigint();
  await run();
  return Number(process.hrtime.bigint() - t) / 1e9;
}

async function median(run, rounds) {
  const times = [];
  for (let r = 0; r < rounds; r++) times.push(await timed(run));
  return times.sort((a, b) => a - b)[times.length >> 1];
}

(async () => {
  const large = kotlinModule(2e6);
  const largeOptions = options(large);
  await zek.toKotlinCode(largeOptions);  // warm-up
  const largeTime = await median(() => zek.toKotlinCode(largeOptions), 5);
  const largeMB = Buffer.byteLength(large) / 1e6;
  console.log(`large module: ${largeMB.toFixed(2)} MB in ${(largeTime * 1e3).toFixed(1)} ms: ` +
    `${(largeMB / largeTime).toFixed(1)} MB/s (goal: 10 MB/s)`);

  const small = Array.from({ length: 200 }, (_, i) => options(kotlinModule(2000).replaceAll('Counter', `C${i}_`)));
  const smallMB = small.reduce((n, b) => n + Buffer.byteLength(JSON.parse(b).input.fileContent), 0) / 1e6;
  await Promise.all(small.map((o) => zek.toKotlinCode(o)));  // warm-up
  const smallTime = await median(() => Promise.all(small.map((o) => zek.toKotlinCode(o))), 5);
  const pool = process.env.UV_THREADPOOL_SIZE || 4;
  console.log(`200 small modules in flight (${pool} workers): ${smallMB.toFixed(2)} MB in ` +
    `${(smallTime * 1e3).toFixed(1)} ms: ${(smallMB / smallTime).toFixed(1)} MB/s`);

  const exe = path.join(__dirname, '..', process.env.ZEK_BUILD_DIR || 'build', 'bench', 'bench_kotlin_passes');
  if (!fs.existsSync(exe)) return;
  const out = JSON.parse(execFileSync(exe, ['--benchmark_filter=BM_KotlinPassShares', '--benchmark_format=json'],
    { encoding: 'utf8' }));
  const shares = Object.entries(out.benchmarks[0]).filter(([k]) => k.startsWith('share_'))
    .map(([k, v]) => [k.slice(6), v]).sort((a, b) => b[1] - a[1]).slice(0, 10);
  console.log('the ten costliest passes (share of the pass time on the large module):');
  for (const [name, share] of shares) console.log(`  ${(share * 100).toFixed(1).padStart(5)}%  ${name}`);
})();
