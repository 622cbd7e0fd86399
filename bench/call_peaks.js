'use strict';
// The memory of large calls through Node, road by road. Each figure comes from a Node process of
// its own, after one small call of the same road (the module and its tables loaded):
//   peak       the process's peak resident memory during one large call, over what it held just
//              before the call, per byte of source (goal: at most 25);
//   burst      with UV_THREADPOOL_SIZE=8, eight large calls one after another: what the process
//              holds once they are done (and the engine has collected), over what it held before
//              the first, next to one call's peak (goal: at most twice that peak).
// Sources: everyday module code (bench/kotlin_source.js; for toCppCode, functions of numbers and
// loops, which the C++ road writes) and one exported object literal (not for toCppCode: C++ has
// no such value); the bundles read the same text from a file as their only module.
// Usage: node bench/call_peaks.js [MB] [--burst] [--map] [--roads=parse,toKotlinCode,...] [--kind=module|object]
//   (MB of source, default 4; --burst adds the eight-call runs; --map has the bundles write their
//   source maps too, as a build that keeps maps asks for them)
const { execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { kotlinModule } = require('./kotlin_source');

const ROADS = ['parse', 'toKotlinCode', 'toSwiftCode', 'toArkTSCode', 'toCppCode', 'bundleKotlin', 'bundleSwift',
  'bundleArkTS'];
const EXT = { bundleKotlin: 'kt', bundleSwift: 'swift', bundleArkTS: 'ets' };

function objectLiteral(bytes) {
  const rows = ['export const table = {'];
  for (let i = 0, length = 0; length < bytes; i++) {
    const row = `  key${i}: { id: ${i}, name: "row ${i}", tags: ["a${i % 7}", "b${i % 11}"], on: ${i % 2 === 0} },`;
    rows.push(row);
    length += row.length + 1;
  }
  rows.push('}');
  return `${rows.join('\n')}\n`;
}

// Functions of numbers, loops and branches: what the C++ road writes.
function cppModule(bytes) {
  const units = [];
  for (let i = 0, length = 0; length < bytes; i++) {
    const unit = `export function total${i}(n: number, step: number): number {
  let sum = 0;
  for (let k = 0; k < n; k++) {
    if (k % 3 == 0) {
      sum += k * step;
    } else {
      sum -= ${i};
    }
  }
  while (sum > 1000) {
    sum = sum / 2;
  }
  return sum > 10 ? sum - 1 : sum + ${i};
}
export const limit${i}: number = ${i} * 2;
`;
    units.push(unit);
    length += unit.length;
  }
  return units.join('');
}

function source(kind, bytes, road) {
  if (kind === 'object') return objectLiteral(bytes);
  return road === 'toCppCode' ? cppModule(bytes) : kotlinModule(bytes);
}

// The call of `road` on `text`, as a function returning its promise; bundles read `dir/main.zek`
// (and with `map` write their maps under `dir/maps`).
function caller(zek, road, text, dir, map) {
  if (road === 'parse') {
    const opts = Buffer.from('{}');
    return () => zek.parse(text, opts);
  }
  if (road === 'toCppCode') {
    const opts = Buffer.from(JSON.stringify({ code: text, treeshake: false }));
    return () => zek.toCppCode(opts);
  }
  if (road.startsWith('bundle')) {
    fs.writeFileSync(path.join(dir, 'main.zek'), text);
    const opts = Buffer.from(JSON.stringify({
      input: { filename: path.join(dir, 'main.zek'), root: dir },
      output: { outDir: path.join(dir, 'out'), extname: EXT[road], noColor: true, package: 'com.example',
        ...(map ? { sourceMap: path.join(dir, 'maps') } : {}) },
    }));
    return () => zek[road](opts);
  }
  const opts = Buffer.from(JSON.stringify({
    input: { filename: '/bench/main.zek', root: '/bench', fileContent: text },
    output: { package: 'com.example', noColor: true },
  }));
  return () => zek[road](opts);
}

const status = (key) => Number(/(\d+) kB/.exec(fs.readFileSync('/proc/self/status', 'utf8')
  .split('\n').find((l) => l.startsWith(key)))[1]) * 1024;

const settledRss = require('../tests/node/settled_rss');

async function child(road, kind, bytes, calls, map) {
  const zek = require('..');
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zek-bench-peaks-'));
  try {
    const small = caller(zek, road, source(kind, 4096, road), dir, map);
    await small();
    const text = source(kind, bytes, road);
    const call = caller(zek, road, text, dir, map);
    const before = await settledRss();
    // The peak from here on: the system keeps it from the reset.
    fs.writeFileSync('/proc/self/clear_refs', '5');
    const rssAtReset = status('VmRSS:');
    const after = [];
    let peak = 0;
    for (let i = 0; i < calls; i++) {
      await call();
      if (i === 0) peak = status('VmHWM:') - rssAtReset;
      after.push((await settledRss()) - before);
    }
    process.stdout.write(JSON.stringify({ source: Buffer.byteLength(text), peak, after }));
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

function run(road, kind, bytes, calls, env, map) {
  const out = execFileSync(process.execPath, ['--expose-gc', '--max-semi-space-size=1', __filename, '--child', road,
    kind, String(bytes), String(calls), map ? 'map' : 'nomap'], { encoding: 'utf8', env: { ...process.env, ...env },
    maxBuffer: 1 << 20, stdio: ['ignore', 'pipe', 'pipe'] });
  return JSON.parse(out);
}

function main() {
  const args = process.argv.slice(2);
  const mb = Number(args.find((a) => /^\d+(\.\d+)?$/.test(a)) || 4);
  const roadsArg = args.find((a) => a.startsWith('--roads='));
  const roads = roadsArg ? roadsArg.slice(8).split(',') : ROADS;
  const kindArg = args.find((a) => a.startsWith('--kind='));
  const kinds = kindArg ? [kindArg.slice(7)] : ['module', 'object'];
  const map = args.includes('--map');
  if (map) console.log('the bundles write their source maps');
  const bytes = Math.round(mb * 1e6);
  console.log(`load average ${os.loadavg().map((x) => x.toFixed(1)).join(' ')}`);
  for (const kind of kinds) {
    for (const road of roads) {
      if (road === 'toCppCode' && kind === 'object') continue;
      let line;
      try {
        const one = run(road, kind, bytes, 1, {}, map);
        line = `${kind.padEnd(6)} ${road.padEnd(12)} peak ${(one.peak / 1e6).toFixed(0).padStart(5)} MB ` +
          `${(one.peak / one.source).toFixed(1).padStart(5)} B/B`;
        if (args.includes('--burst')) {
          const eight = run(road, kind, bytes, 8, { UV_THREADPOOL_SIZE: '8' }, map);
          const held = eight.after.map((b) => (b / 1e6).toFixed(0)).join(' ');
          const last = eight.after[eight.after.length - 1];
          line += `   burst of 8 on a pool of 8: held ${held} MB; ${(last / eight.peak).toFixed(2)}x one peak`;
        }
      } catch (e) {
        line = `${kind.padEnd(6)} ${road.padEnd(12)} failed: ${String(e.stderr || e.message).split('\n').slice(0, 3).join(' ')}`;
      }
      console.log(line);
    }
  }
  console.log(`load average ${os.loadavg().map((x) => x.toFixed(1)).join(' ')}`);
}

if (process.argv[2] === '--child') {
  child(process.argv[3], process.argv[4], Number(process.argv[5]), Number(process.argv[6]), process.argv[7] === 'map');
} else {
  main();
}
