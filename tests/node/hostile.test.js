'use strict';
// Hostile input to parse(): each input shape that once took time growing faster than the
// input is measured at n and 4n, and the ratio must stay near that of linear growth.
// What is measured is the CPU time the process spends on the call, not the time on the clock:
// a busy machine delays a call without adding to its CPU time. Each figure is the least of
// several interleaved runs, and a shape that still fails is measured twice more.
const test = require('node:test');
const assert = require('node:assert');
const zek = require('../..');

const opts = (o = {}) => Buffer.from(JSON.stringify({ noColor: true, ...o }));
const rep = (s, n) => s.repeat(n);

// [name, source of size n, options, n]: n is chosen so that the 4n input takes some
// milliseconds, well above the fixed cost of a call.
const SHAPES = [
  ['conditional tags (tsx)', (n) => 'x = ' + rep('s<0?<p>N<', n), { tsx: true }, 100],
  ['comparison chain', (n) => rep('a < ', n) + 'b', {}, 2000],
  ['comparison chain (tsx)', (n) => rep('a < ', n) + 'b', { tsx: true }, 2000],
  ['unclosed type arguments', (n) => 'a' + rep('<b', n) + '>(c)', {}, 2000],
  ['type arguments past the nesting limit', (n) => 'f' + rep('<A', n) + rep('>', n) + '()', {}, 6000],
  ['else-if chain', (n) => rep('if(a){}else ', n) + '{}', {}, 5000],
  ['nested elements (tsx)', (n) => 'x = ' + rep('<a>', n) + rep('</a>', n), { tsx: true }, 1000],
  ['type assertions', (n) => rep('<T>', n) + 'x', {}, 1000],
  ['repeated labels', (n) => rep('a: ', n) + ';', {}, 2000],
  ['unclosed calls with type arguments', (n) => 'c(c)<b>(<b>' + rep('(c(c)<b>', n), {}, 400],
  ['calls with type arguments in calls', (n) => rep('f<T>(', n) + 'x' + rep(')', n), {}, 200],
  // Every error of the chain is reported on one very long line.
  ['keyof chain', (n) => 'type X = ' + rep('keyof ', n) + 'A;', {}, 25000],
];

async function timeOnce(src, o) {
  const c0 = process.cpuUsage();
  let size;
  try {
    size = (await zek.parse(src, o)).length;
  } catch (e) {
    assert.ok(e instanceof Error && typeof e.message === 'string' && e.message.length > 0, 'a proper error');
    size = e.message.length;
  }
  const c = process.cpuUsage(c0);
  return { ms: (c.user + c.system) / 1e3, size };
}

async function ratio(make, o, n) {
  const small = make(n), large = make(4 * n);
  let best = [Infinity, Infinity], sizes = [0, 0];
  for (let i = 0; i < 5; i++) {
    const a = await timeOnce(small, o), b = await timeOnce(large, o);
    best = [Math.min(best[0], a.ms), Math.min(best[1], b.ms)];
    sizes = [a.size, b.size];
  }
  // A floor of a millisecond keeps a near-zero small time from inflating the ratio.
  return { time: Math.max(best[1], 1) / Math.max(best[0], 1), size: sizes[1] / Math.max(sizes[0], 1), best };
}

for (const [name, make, o, n] of SHAPES) {
  test(`parse time and output grow about linearly: ${name}`, async () => {
    let r = await ratio(make, opts(o), n);
    for (let again = 0; again < 2 && r.time > 8; again++) r = await ratio(make, opts(o), n);
    // Linear growth gives 4; growth with the square of the input gives 16.
    assert.ok(r.time <= 8, `${name}: ${r.best[0].toFixed(2)} ms at n, ${r.best[1].toFixed(2)} ms at 4n`);
    assert.ok(r.size <= 5, `${name}: output grew ${r.size.toFixed(1)} times for 4 times the input`);
  });
}
