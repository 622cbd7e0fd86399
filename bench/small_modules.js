'use strict';
// The compile functions as a build tool calls them, through Node: the small-module mix (300
// modules of 2 to 12 KB, source maps on; smallMix in bench/kotlin_source.js) one call at a time
// and with every call in flight on the default pool, and one module of 1 MB, for each of
// toKotlinCode, toSwiftCode and toArkTSCode. Prints per-module milliseconds and MB/s of source
// (goals: one at a time at least 14 MB/s for Kotlin and Swift and 22 for ArkTS; all in flight at
// least 45; the 1 MB module at least 15 on every road). When bench_call_stages has been built,
// it then prints where a small call's time goes, stage by stage, in process (options, source
// registration, parse, chain set-up, passes, print, source map, result record), and the hop to
// and from the pool: a call through Node less the same call in process.
//
// Every figure is the fastest of its rounds, each round in a child process of its own: this
// machine's speed drifts, and the fastest round is the one least disturbed by other work.
// Given two module files, the rounds of the two take turns and both are printed side by side,
// with the change in per cent:
//   node bench/small_modules.js                      (the build's module, build/zek.node)
//   node bench/small_modules.js old.node new.node    (interleaved)
//   ZEK_BENCH_ROUNDS=5 node bench/small_modules.js   (child processes per figure; default 3)
//   ZEK_BENCH_ROADS=toKotlinCode ZEK_BENCH_WAYS=0,2   (some roads and ways only: 0 one at a
//                                                      time, 1 all in flight, 2 the 1 MB module)
const { execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

const ALL_ROADS = ['toKotlinCode', 'toSwiftCode', 'toArkTSCode'];
const ROADS = process.env.ZEK_BENCH_ROADS ? process.env.ZEK_BENCH_ROADS.split(',') : ALL_ROADS;
const WAYS = ['one at a time', 'all in flight', '1 MB module'];
const MEASURED = process.env.ZEK_BENCH_WAYS ? process.env.ZEK_BENCH_WAYS.split(',').map(Number) : [0, 1, 2];
const GOALS = {
  toKotlinCode: [14, 45, 15],
  toSwiftCode: [14, 45, 15],
  toArkTSCode: [22, 45, 15],
};

const options = (source, i) => Buffer.from(JSON.stringify({
  input: { filename: `/bench/m${i}.zek`, root: '/bench', fileContent: source },
  output: { isModule: true, noColor: true, sourceMap: 'map' },
}));

async function timed(run) {
  const t = process.hrtime.bigint();
  await run();
  return Number(process.hrtime.bigint() - t) / 1e9;
}

// In a child: one road, one way, with the module named by ZEK_ADDON_PATH; a warm-up, then the
// fastest of a few runs, as JSON { seconds, modules, mb }.
async function child(road, way) {
  const zek = require('..');
  const { kotlinModule, smallMix } = require('./kotlin_source');
  const sources = way === 2 ? [kotlinModule(1e6)] : smallMix();
  const calls = sources.map(options);
  const mb = sources.reduce((n, s) => n + Buffer.byteLength(s), 0) / 1e6;
  const run = way === 1
    ? () => Promise.all(calls.map((o) => zek[road](o)))
    : async () => {
      for (const o of calls) await zek[road](o);
    };
  await run();
  let best = Infinity;
  for (let r = 0; r < (way === 2 ? 7 : 4); r++) best = Math.min(best, await timed(run));
  process.stdout.write(JSON.stringify({ seconds: best, modules: sources.length, mb }));
}

function measure(addon, road, way) {
  const env = { ...process.env, ZEK_BENCH_CHILD: `${road}:${way}` };
  if (addon) env.ZEK_ADDON_PATH = addon;
  return JSON.parse(execFileSync(process.execPath, [__filename], { env, encoding: 'utf8' }));
}

// The stages of bench_call_stages, per road: { stage: ms per call }, and the whole call's ms;
// of each benchmark's repetitions, the fastest.
function stagesInProcess(exe) {
  const out = JSON.parse(execFileSync(exe, ['--benchmark_min_time=0.5', `--benchmark_repetitions=${3}`,
    '--benchmark_format=json'], { encoding: 'utf8' }));
  const byRoad = {};
  for (const b of out.benchmarks.filter((x) => x.run_type === 'iteration')) {
    const [name, arg] = b.name.split('/');
    const road = ALL_ROADS[Number(arg)];
    const entry = byRoad[road] = byRoad[road] || {};
    if (name === 'BM_SmallCallStages') {
      if (entry.stagesTime !== undefined && entry.stagesTime <= b.real_time) continue;
      entry.stagesTime = b.real_time;
      entry.stages = Object.fromEntries(Object.entries(b).filter(([k]) => k.startsWith('ms_'))
        .map(([k, v]) => [k.slice(3), v]));
    } else if (name === 'BM_SmallCall') {
      entry.call = Math.min(entry.call === undefined ? Infinity : entry.call, b.real_time);  // ms
    }
  }
  return byRoad;
}

async function main() {
  const addons = process.argv.slice(2).map((p) => path.resolve(p));
  const rounds = Number(process.env.ZEK_BENCH_ROUNDS || 3);
  console.log(`load average ${os.loadavg().map((x) => x.toFixed(1)).join(' ')}`);
  const keys = addons.length ? addons : [null];
  // best[addon][road][way] = { seconds, modules, mb }
  const best = keys.map(() => Object.fromEntries(ROADS.map((r) => [r, []])));
  for (let r = 0; r < rounds; r++)
    for (const road of ROADS)
      for (const way of MEASURED)
        keys.forEach((addon, k) => {
          const m = measure(addon, road, way);
          const prev = best[k][road][way];
          if (!prev || m.seconds < prev.seconds) best[k][road][way] = m;
        });
  const describe = (m) => `${(m.seconds / m.modules * 1e3).toFixed(3)} ms per module, ${(m.mb / m.seconds).toFixed(1)} MB/s`;
  for (const road of ROADS) {
    for (const way of MEASURED) {
      const figures = best.map((b) => b[road][way]);
      let line = `${road}, ${WAYS[way]}: ${figures.map(describe).join('  ->  ')}`;
      if (figures.length === 2) line += `  (${((figures[0].seconds / figures[1].seconds - 1) * 100).toFixed(1)}% faster)`;
      console.log(`${line}  (goal: ${GOALS[road][way]} MB/s)`);
    }
  }

  const exe = path.join(__dirname, '..', process.env.ZEK_BUILD_DIR || 'build', 'bench', 'bench_call_stages');
  if (fs.existsSync(exe) && MEASURED.includes(0) && !process.env.ZEK_BENCH_NO_STAGES) {
    const inProcess = stagesInProcess(exe);
    const order = ['options', 'register', 'parse', 'setup', 'passes', 'print', 'source_map', 'result_json', 'free'];
    const label = { register: 'source registration', setup: 'chain set-up', source_map: 'source map', result_json: 'result record' };
    const last = best[best.length - 1];
    for (const road of ROADS) {
      const { stages, call } = inProcess[road];
      const node = last[road][0].seconds / last[road][0].modules * 1e3;
      const rows = order.filter((s) => s in stages).map((s) => [label[s] || s, stages[s]]);
      rows.push(['the hop to and from the pool', node - call]);
      const total = rows.reduce((n, [, ms]) => n + ms, 0);
      console.log(`${road}, where a small call's time goes (${node.toFixed(3)} ms through Node, ${call.toFixed(3)} ms in process):`);
      for (const [name, ms] of rows)
        console.log(`  ${ms.toFixed(3).padStart(7)} ms ${(ms / total * 100).toFixed(1).padStart(5)}%  ${name}`);
    }
  }
  console.log(`load average ${os.loadavg().map((x) => x.toFixed(1)).join(' ')}`);
}

const task = process.env.ZEK_BENCH_CHILD;
(task ? child(task.split(':')[0], Number(task.split(':')[1])) : main()).catch((e) => {
  console.error(e.message);
  process.exitCode = 1;
});
