'use strict';
// A build tool's watch mode: one Node process bundling a small app of seven modules again and
// again (tests/node/bundle_calls_child.js, with bundleKotlin). Two runs, each in a Node process of
// its own:
//   one at a time   10,000 bundles after 2,000 warm-up ones, the resident memory every 1,000;
//   16 in flight    20,000 bundles after 2,000 warm-up ones, the resident memory every 2,000.
// For each: the growth over the run (goal: at most 16 MB), the CPU time of the process (every
// thread's) over the wall time of the bundles, i.e. the CPUs kept busy (goal one at a time: about
// 1.5 at most), and the CPU and wall time per bundle.
// Usage: node bench/bundle_calls.js [calls] [fn]   (calls defaults to 10000; fn to bundleKotlin)
const { execFileSync } = require('child_process');
const os = require('os');
const path = require('path');

const child = path.join(__dirname, '..', 'tests', 'node', 'bundle_calls_child.js');

function run(calls, warmup, inFlight, every, fn) {
  return JSON.parse(execFileSync(process.execPath, ['--expose-gc', '--max-semi-space-size=1', child, String(calls),
    String(warmup), String(inFlight), String(every), fn], { encoding: 'utf8' }));
}

function report(label, calls, r) {
  const mb = (b) => (b / 1e6).toFixed(1);
  console.log(`${label}: resident ${r.readings.map(mb).join(' ')} MB`);
  console.log(`${label}: grew ${mb(r.readings[r.readings.length - 1] - r.readings[0])} MB over ${calls} bundles; ` +
    `${(r.cpu / r.wall).toFixed(2)} CPUs busy; ${(r.cpu / calls / 1e3).toFixed(2)} ms CPU and ` +
    `${(r.wall / calls / 1e3).toFixed(2)} ms wall a bundle`);
}

const calls = Number(process.argv[2]) || 10000;
const fn = process.argv[3] || 'bundleKotlin';
console.log(`load average ${os.loadavg().map((x) => x.toFixed(1)).join(' ')}`);
report('one at a time', calls, run(calls, 2000, 1, calls / 10, fn));
report('16 in flight', 2 * calls, run(2 * calls, 2000, 16, calls / 5, fn));
console.log(`load average ${os.loadavg().map((x) => x.toFixed(1)).join(' ')}`);
