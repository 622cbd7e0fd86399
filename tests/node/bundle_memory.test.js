'use strict';
// Bundling again and again, as a build tool's watch mode does, leaves the resident memory of the
// process where it was: what a bundle registers or makes (its files, its marks and contexts, its
// trees, the tables of its passes) goes when it ends. Each run is a process of its own
// (bundle_calls_child.js), after warm-up bundles that fill what the module keeps between calls.
// bench/bundle_calls.js runs the same for 10,000 and 20,000 bundles.
const test = require('node:test');
const assert = require('node:assert');
const path = require('path');
const { execFileSync } = require('node:child_process');

const child = path.join(__dirname, 'bundle_calls_child.js');

const grownOnce = (calls, warmup, inFlight) => {
  const r = JSON.parse(execFileSync(process.execPath, ['--expose-gc', '--max-semi-space-size=1', child,
    String(calls), String(warmup), String(inFlight), String(calls)], { encoding: 'utf8' }));
  return r.readings[r.readings.length - 1] - r.readings[0];
};
// A busy machine can leave one run's reading high; memory the bundles really keep shows in every
// run, so a run over the bound is tried once more and the lesser growth counts.
const grownBy = (calls, warmup, inFlight, bound) => {
  const first = grownOnce(calls, warmup, inFlight);
  return first <= bound ? first : Math.min(first, grownOnce(calls, warmup, inFlight));
};

// Kept per bundle, the marks and contexts of a bundle of this app alone grew the process by about
// 1.5 MB every 1,000 bundles one at a time, and 2.5 MB with many in flight. The process takes
// some 4 MB more once, at about the 1,500th bundle, none of it the module's (the C library's heap
// and the module's own blocks hold what they held before): the bound after the shorter warm-up
// leaves room for it.
for (const [calls, warmup, inFlight, bound] of [[1500, 500, 1, 8e6], [3000, 2000, 16, 4e6]]) {
  test(`${calls} bundles after ${warmup}, ${inFlight} in flight, grow resident memory by at most ${bound / 1e6} MB`,
    () => {
      const grew = grownBy(calls, warmup, inFlight, bound);
      assert.ok(grew <= bound, `memory grew by ${(grew / 1e6).toFixed(1)} MB`);
    });
}
