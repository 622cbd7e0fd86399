'use strict';
// toSwiftCode through Node against toKotlinCode on the same input in the same run: the large
// benchmark module (2 MB of the Kotlin benchmarks' source) compiled alone, then 200 small
// modules with every call in flight. The two roads take turns (Swift, Kotlin, Swift, ...) so
// that a change of the machine's load falls on both; each figure is the median of five rounds.
// Prints MB/s of source for each road and the ratio Swift / Kotlin (goal: at least 1). Then the
// Swift in-flight rate once per worker-pool size (UV_THREADPOOL_SIZE 1, 2, 4, 8), each in a
// process of its own since the pool's size is read when it starts (goal: the rate rises with
// the pool, as far as the machine gives the process cores). The load average is printed first
// and last: wall-clock figures mean little on a busy machine.
// Usage: node bench/swift_calls.js
const os = require('os');
const { execFileSync } = require('child_process');
const zek = require('..');
const { kotlinModule } = require('./kotlin_source');

const ROUNDS = 5;
const options = (source) => Buffer.from(JSON.stringify({
  input: { filename: '/bench/module.zek', root: '/bench', fileContent: source },
  output: { isModule: true, noColor: true },
}));
const roads = { swift: (o) => zek.toSwiftCode(o), kotlin: (o) => zek.toKotlinCode(o) };
const megabytes = (sources) => sources.reduce((n, s) => n + Buffer.byteLength(s), 0) / 1e6;
const smallSources = () => Array.from({ length: 200 }, (_, i) => kotlinModule(2000).replaceAll('Counter', `C${i}_`));
const inFlight = (road, calls) => () => Promise.all(calls.map(road));
const loadAverage = () => `load average ${os.loadavg().map((x) => x.toFixed(1)).join(' ')}`;

async function timed(run) {
  const t = process.hrtime.bigint();
  await run();
  return Number(process.hrtime.bigint() - t) / 1e9;
}

const median = (xs) => [...xs].sort((a, b) => a - b)[xs.length >> 1];

// Each run once to warm up, then ROUNDS rounds of all in turn; the median time of each.
async function alternate(runs) {
  const times = Object.fromEntries(Object.keys(runs).map((name) => [name, []]));
  for (const run of Object.values(runs)) await run();
  for (let r = 0; r < ROUNDS; r++)
    for (const [name, run] of Object.entries(runs)) times[name].push(await timed(run));
  return Object.fromEntries(Object.entries(times).map(([name, list]) => [name, median(list)]));
}

function report(label, mb, times) {
  const swift = mb / times.swift;
  const kotlin = mb / times.kotlin;
  console.log(`${label}: toSwiftCode ${swift.toFixed(1)} MB/s, toKotlinCode ${kotlin.toFixed(1)} MB/s, ` +
    `ratio ${(swift / kotlin).toFixed(2)}`);
}

// In a child process with its own pool size: the Swift in-flight rate and the CPUs it kept busy
// (CPU time over wall time), as JSON on stdout.
async function poolChild() {
  const sources = smallSources();
  const calls = sources.map(options);
  const run = inFlight(roads.swift, calls);
  await run();
  const cpu = process.cpuUsage();
  const wall = process.hrtime.bigint();
  const times = [];
  for (let r = 0; r < ROUNDS; r++) times.push(await timed(run));
  const used = process.cpuUsage(cpu);
  const cpus = (used.user + used.system) / 1e3 / (Number(process.hrtime.bigint() - wall) / 1e6);
  process.stdout.write(JSON.stringify({ mbps: megabytes(sources) / median(times), cpus }));
}

async function main() {
  console.log(loadAverage());
  const large = kotlinModule(2e6);
  const largeOptions = options(large);
  const largeMB = megabytes([large]);
  report(`large module (${largeMB.toFixed(2)} MB)`, largeMB, await alternate({
    swift: () => roads.swift(largeOptions),
    kotlin: () => roads.kotlin(largeOptions),
  }));

  const sources = smallSources();
  const calls = sources.map(options);
  const smallMB = megabytes(sources);
  report(`200 small modules in flight (${smallMB.toFixed(2)} MB)`, smallMB, await alternate({
    swift: inFlight(roads.swift, calls),
    kotlin: inFlight(roads.kotlin, calls),
  }));

  for (const pool of [1, 2, 4, 8]) {
    const env = { ...process.env, UV_THREADPOOL_SIZE: String(pool), ZEK_BENCH_POOL_CHILD: '1' };
    const { mbps, cpus } = JSON.parse(execFileSync(process.execPath, [__filename], { env, encoding: 'utf8' }));
    console.log(`toSwiftCode in flight, pool of ${pool}: ${mbps.toFixed(1)} MB/s (${cpus.toFixed(1)} CPUs busy)`);
  }
  console.log(loadAverage());
}

(process.env.ZEK_BENCH_POOL_CHILD ? poolChild() : main()).catch((e) => {
  console.error(e.message);
  process.exitCode = 1;
});
