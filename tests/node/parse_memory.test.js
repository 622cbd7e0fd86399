'use strict';
// What a parse() or compile call registers (its text, its comments) goes when the call ends:
// many calls leave the resident memory of the process where it was. Each kind runs in a process of its
// own (parse_calls_child.js), after warm-up calls that fill the pools kept between calls.
const test = require('node:test');
const assert = require('node:assert');
const path = require('path');
const { execFileSync } = require('node:child_process');

const child = path.join(__dirname, 'parse_calls_child.js');
// Kept once per call, the texts alone (26 KB a call) would grow the process by over 50 MB.
const calls = 2000;
const warmup = 400;
const bound = 20e6;

const grownOnce = (kind, n, warm) => Number(execFileSync(process.execPath,
  ['--expose-gc', '--max-semi-space-size=1', child, kind, String(n), String(warm)],
  { encoding: 'utf8' }));
// A busy machine (other test processes beside this one) can leave one run's reading high; memory
// the calls really keep shows in every run, so a run over the bound is tried once more and the
// lesser growth counts.
const grownBy = (kind, n = calls, warm = warmup, limit = bound) => {
  const first = grownOnce(kind, n, warm);
  return first < limit ? first : Math.min(first, grownOnce(kind, n, warm));
};

for (const kind of ['plain', 'comments', 'syntax error', 'nesting limit', 'aborted']) {
  test(`${calls} calls (${kind}) grow resident memory by under ${bound / 1e6} MB`, () => {
    const grew = grownBy(kind);
    assert.ok(grew < bound, `memory grew by ${(grew / 1e6).toFixed(1)} MB`);
  });
}

// Many more calls of the two roads, a parse and a compile of a module of a few kilobytes: after
// the first thousand, which fill what the module keeps between calls, the process stays put.
for (const kind of ['plain', 'compile']) {
  test(`20000 calls (${kind}) after 1000 grow resident memory by at most 24 MB`, () => {
    const grew = grownBy(kind, 20000, 1000, 24e6);
    assert.ok(grew <= 24e6, `memory grew by ${(grew / 1e6).toFixed(1)} MB`);
  });
}

// The aborted calls are all made within one turn of the loop (each batch is settled by its
// aborts, which need no turn), so what each call leaves until the loop turns piles up, and is
// freed all at once afterwards: that memory must come back too, whatever the number of calls.
test(`a flood of aborted calls grows resident memory by under ${bound / 1e6} MB`, () => {
  const grew = grownBy('aborted', 30000);
  assert.ok(grew < bound, `memory grew by ${(grew / 1e6).toFixed(1)} MB`);
});
