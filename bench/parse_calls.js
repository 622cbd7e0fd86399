'use strict';
// The cost of one parse() call through Node, made one at a time, beside the floor it stands on:
// the host's thread-pool round trip (an fs.stat callback) and, when bench_parse_json has been
// built, the same work done in process. Prints each figure with its ratio to its goal's base:
//   empty source   against the round trip                       (goal: within 1.3x)
//   7 KB source    against in-process time + the round trip     (goal: within 1.5x)
//   2 MB sources   in-process rate against the rate through Node (goal: within 1.5x)
// With --memory it also runs 20,000 calls of each kind after 1,000 warm-up calls in a child
// process and prints how much its resident memory grew.
// With --mix it does only this: parse() on a build's inputs, one call at a time and all in flight:
// the corpus, the typical module and one module of TypeScript's own typescript.js (its
// sourcemap.ts, 21 KB), then its modules of 2 to 120 KB each once, a build's mix of sizes, then
// typescript.js whole (about 9 MB, from the typescript devDependency). Those are plain JavaScript,
// whose untyped parameters the dialect's early errors refuse: parsed with noEarlyErrors. Each
// figure is printed with what all in flight gains over one at a time (the worker pool's share).
// Usage: node bench/parse_calls.js [--memory] [--mix]
const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');
const zek = require('..');

const root = path.join(__dirname, '..');
const corpus = fs.readFileSync(path.join(root, 'tests', 'fixtures', 'parser', 'valid_corpus.ts'), 'utf8');
// The large source of BM_SourceToJson/1: the corpus repeated to 2 MB.
let large = '';
while (Buffer.byteLength(large) < (2 << 20)) large += corpus;
// The same with non-ASCII text in it, as real files have: names, strings and comments; once
// with characters beyond Latin-1 (the result is handed over in two bytes a character), once
// with accented Latin letters only (one byte a character).
const accents = 'export const greeting = "grüße, 世界 😀, naïve café";\n';
const largeWide = large.split(corpus).join(accents + corpus);
const largeLatin = large.split(corpus).join('export const greeting = "grüße, naïve café";\n' + corpus);
const opts = Buffer.from('{}');

// Several kinds of call, made in turn round after round, so that a figure and the round trip it
// is compared with are taken in the same stretch of time: the microseconds of each call are
// added to `times`, one list per kind.
const median = (list) => [...list].sort((a, b) => a - b)[list.length >> 1];
async function timeRounds(calls, rounds, times) {
  for (let r = 0; r < rounds; r++) {
    for (const [i, call] of calls.entries()) {
      const t = process.hrtime.bigint();
      await call();
      times[i].push(Number(process.hrtime.bigint() - t) / 1e3);
    }
  }
}
// The process's CPU time (every thread's) per call over `n` calls of one kind made one after
// another, which a busy machine disturbs less than the clock. Taken over the whole run rather
// than call by call: the system counts a thread's time only at its clock ticks.
// Also the page faults per call: memory a call touches afresh instead of reusing.
async function cpuPerCall(call, n) {
  const f = process.resourceUsage().minorPageFault;
  const c = process.cpuUsage();
  for (let i = 0; i < n; i++) await call();
  const used = process.cpuUsage(c);
  return { us: (used.user + used.system) / n, faults: (process.resourceUsage().minorPageFault - f) / n };
}
// Figures taken on a busy machine vary with its load: printed beside them.
const loadLine = () => `load average: ${os.loadavg().map((l) => l.toFixed(1)).join(', ')}`;
const cpuText = ({ us, faults }) => `CPU ${(us / 1e3).toFixed(us < 1e4 ? 3 : 1)} ms, ${Math.round(faults)} page faults`;

// In-process figures from the Google Benchmark executable, when it is there: microseconds per
// call for the 7 KB corpus and the 2 MB source, one figure per repetition, added to `into`.
// Taken in a few short runs between the rounds through Node rather than in one run after them:
// the load of a busy machine changes within minutes, and a figure and the one it is compared
// with must share it. The first repetition of each run is left out: the first call of a process
// takes several times as long as a later one (all its memory fresh), and a large call that
// outlasts the minimum time on a busy machine is that repetition's only one.
const exe = path.join(root, process.env.ZEK_BUILD_DIR || 'build', 'bench', 'bench_parse_json');
const slices = 3;
function inProcess(into) {
  if (!into) return;
  const out = JSON.parse(execFileSync(exe, ['--benchmark_filter=BM_SourceToJson/[01]$',
    '--benchmark_repetitions=3', '--benchmark_format=json'], { encoding: 'utf8' }));
  for (const b of out.benchmarks) {
    if (b.run_type !== 'iteration' || b.repetition_index === 0) continue;
    const us = b.real_time * { ns: 1e-3, us: 1, ms: 1e3, s: 1e6 }[b.time_unit];
    if (b.run_name === 'BM_SourceToJson/0') into.small.push(us);
    if (b.run_name === 'BM_SourceToJson/1') into.large.push(us);
  }
}

function memory() {
  const child = path.join(root, 'tests', 'node', 'parse_calls_child.js');
  for (const kind of ['plain', 'comments', 'syntax error', 'nesting limit', 'aborted']) {
    const grew = Number(execFileSync(process.execPath,
      ['--expose-gc', '--max-semi-space-size=1', child, kind, '20000', '1000'], { encoding: 'utf8' }));
    console.log(`memory: 20000 calls (${kind}) after 1000: resident memory ${(grew / 1e6).toFixed(1)} MB`);
  }
}

(async () => {
  if (process.argv.includes('--mix')) return buildMix();
  const stat = () => new Promise((resolve) => fs.stat(__filename, resolve));
  for (let i = 0; i < 300; i++) {
    await stat();
    await zek.parse(corpus, opts);
  }
  const smallCalls = [
    stat, () => zek.parse('', opts), () => zek.parse('let a = 1;', opts), () => zek.parse(corpus, opts),
  ];
  const largeCalls = [() => zek.parse(large, opts), () => zek.parse(largeWide, opts), () => zek.parse(largeLatin, opts)];
  for (let i = 0; i < 3; i++) await zek.parse(largeWide, opts);
  // The rounds through Node in slices, each followed by a run in process.
  const base = fs.existsSync(exe) ? { small: [], large: [] } : null;
  const smallTimes = smallCalls.map(() => []);
  const largeTimes = largeCalls.map(() => []);
  for (let s = 0; s < slices; s++) {
    await timeRounds(smallCalls, Math.ceil(2000 / slices), smallTimes);
    await timeRounds(largeCalls, 5, largeTimes);
    inProcess(base);
    // Starting the run in process marked this process's memory to be copied on its next write
    // (the results still lent to the engine among it), which costs a fault per page written:
    // a round outside the figures takes those.
    if (base) for (const call of largeCalls) await call();
  }
  const [roundTrip, empty, tiny, small] = smallTimes.map(median);
  const [largeAscii, largeNonAscii, largeOneByte] = largeTimes.map(median);
  const smallCpu = await cpuPerCall(() => zek.parse(corpus, opts), 2000);
  // The kinds in turn, as above: each call may find the texts the others left.
  const largeCpu = largeCalls.map(() => ({ us: 0, faults: 0 }));
  for (let r = 0; r < 5; r++) {
    for (const [i, call] of largeCalls.entries()) {
      const one = await cpuPerCall(call, 1);
      largeCpu[i].us += one.us / 5;
      largeCpu[i].faults += one.faults / 5;
    }
  }
  const rate = (text, us) => Buffer.byteLength(text) / us;  // MB/s

  // The median of all repetitions, as the figures through Node are medians too.
  if (base) {
    base.small = median(base.small);
    base.large = median(base.large);
  }
  console.log(loadLine());
  console.log(`round trip (fs.stat callback): ${roundTrip.toFixed(1)} us`);
  console.log(`parse(''): ${empty.toFixed(1)} us, ${(empty / roundTrip).toFixed(2)}x the round trip`);
  console.log(`parse('let a = 1;'): ${tiny.toFixed(1)} us, ${(tiny / roundTrip).toFixed(2)}x the round trip`);
  const smallLine = `parse(${(Buffer.byteLength(corpus) / 1e3).toFixed(1)} KB): ${small.toFixed(1)} us (${cpuText(smallCpu)})`;
  if (base) {
    console.log(`${smallLine}; in process ${base.small.toFixed(1)} us + round trip = ${(base.small + roundTrip).toFixed(1)} us: ${(small / (base.small + roundTrip)).toFixed(2)}x`);
  } else {
    console.log(`${smallLine} (build bench_parse_json for the in-process figures)`);
  }
  for (const [name, text, us, cpu] of [['ASCII', large, largeAscii, largeCpu[0]],
    ['non-ASCII', largeWide, largeNonAscii, largeCpu[1]], ['non-ASCII, Latin-1 only', largeLatin, largeOneByte, largeCpu[2]]]) {
    const line = `parse(${(Buffer.byteLength(text) / 1e6).toFixed(2)} MB, ${name}): ${(us / 1e3).toFixed(1)} ms (${cpuText(cpu)}), ${rate(text, us).toFixed(1)} MB/s`;
    if (base) {
      const inRate = rate(large, base.large);
      console.log(`${line}; in process ${inRate.toFixed(1)} MB/s: ${(inRate / rate(text, us)).toFixed(2)}x`);
    } else {
      console.log(line);
    }
  }
  if (process.argv.includes('--memory')) memory();
})();

async function buildMix() {
  const typical = fs.readFileSync(path.join(root, 'tests', 'fixtures', 'parser', 'typical_module.ts'), 'utf8');
  const big = fs.readFileSync(require.resolve('typescript/lib/typescript.js'), 'utf8');
  // The modules of TypeScript's own sources, as the bundle holds them (each from its "// src/..."
  // line to the next). One of them: real code, with its comments and indentation, whose tree's
  // JSON is some 15 times its size where the corpus's is over 20.
  const sections = big.split(/\n(?=\/\/ src\/)/);
  const sourcemap = sections.find((m) => m.startsWith('// src/compiler/sourcemap.ts'));
  const plainJs = Buffer.from('{"noEarlyErrors": true}');
  const modules = [];
  for (const m of sections) {
    if (m.length < 2000 || m.length > 120000) continue;
    try {
      await zek.parse(m, plainJs);
      modules.push(m);
    } catch {}
  }
  const isJs = new Set([big, sourcemap, ...modules]);
  const call = (text) => zek.parse(text, isJs.has(text) ? plainJs : opts);
  // The median of `rounds` timings of `run`, in milliseconds.
  const time = async (run, rounds) => {
    const t = [];
    for (let r = 0; r < rounds; r++) {
      const start = process.hrtime.bigint();
      await run();
      t.push(Number(process.hrtime.bigint() - start) / 1e6);
    }
    return median(t);
  };
  const pair = async (what, texts, rounds) => {
    const kb = texts.reduce((sum, m) => sum + Buffer.byteLength(m), 0) / 1e3;
    const one = await time(async () => { for (const m of texts) await call(m); }, rounds);
    const all = await time(() => Promise.all(texts.map(call)), rounds);
    const rate = (ms) => `${(texts.length * 1e3 / ms).toFixed(0)} calls/s, ${(kb / ms).toFixed(1)} MB/s`;
    console.log(`${what}: one at a time ${one.toFixed(1)} ms (${rate(one)}); all in flight ${all.toFixed(1)} ms (${rate(all)}): ${(one / all).toFixed(2)}x`);
  };
  for (let i = 0; i < 50; i++) await call(corpus);
  console.log(loadLine());
  const n = 200;
  for (const [name, text] of [['7 KB corpus', corpus], ['typical module', typical], ['sourcemap.ts module', sourcemap]]) {
    await pair(`${n} calls of the ${name} (${(Buffer.byteLength(text) / 1e3).toFixed(1)} KB)`, Array(n).fill(text), 5);
  }
  await pair(`the ${modules.length} modules of typescript.js, each once`, modules, 9);
  const whole = await time(() => call(big), 3);
  console.log(`typescript.js (${(Buffer.byteLength(big) / 1e6).toFixed(1)} MB): ${whole.toFixed(0)} ms, ${(Buffer.byteLength(big) / 1e3 / whole).toFixed(1)} MB/s`);
  console.log(loadLine());
}
