'use strict';
// Times parse() over a set of sources with every call in flight at once, against the same
// calls made one after another, to show that calls spread over the host's worker pool.
// Usage: node bench/parse_many.js [copies] [repeat]   (UV_THREADPOOL_SIZE sets the pool size;
// `repeat` makes each source that many fixtures long, for large results)
const fs = require('fs');
const path = require('path');
const zek = require('..');

const fixtures = path.join(__dirname, '..', 'tests', 'fixtures', 'parser');
const sources = fs.readdirSync(fixtures).filter((f) => f.endsWith('.ts'))
  .map((f) => fs.readFileSync(path.join(fixtures, f), 'utf8'));
const copies = Number(process.argv[2] || 200);
const repeat = Number(process.argv[3] || 1);
const inputs = Array.from({ length: copies }, (_, i) => sources[i % sources.length].repeat(repeat));
const bytes = inputs.reduce((n, s) => n + Buffer.byteLength(s), 0);
const opts = Buffer.from('{}');

(async () => {
  await Promise.all(inputs.slice(0, 8).map((s) => zek.parse(s, opts)));  // warm up
  let t = process.hrtime.bigint();
  for (const s of inputs) await zek.parse(s, opts);
  const serial = Number(process.hrtime.bigint() - t) / 1e9;
  t = process.hrtime.bigint();
  await Promise.all(inputs.map((s) => zek.parse(s, opts)));
  const parallel = Number(process.hrtime.bigint() - t) / 1e9;
  const mb = bytes / 1e6;
  console.log(`${copies} calls of ${(bytes / copies / 1e3).toFixed(1)} KB, ${mb.toFixed(2)} MB of source, pool ${process.env.UV_THREADPOOL_SIZE || 4}`);
  console.log(`one at a time: ${serial.toFixed(3)} s (${(mb / serial).toFixed(2)} MB/s)`);
  console.log(`all in flight: ${parallel.toFixed(3)} s (${(mb / parallel).toFixed(2)} MB/s), speed-up ${(serial / parallel).toFixed(2)}x`);
})();
