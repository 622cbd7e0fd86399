'use strict';
// toKotlinCode through Node: one large module (2 MB) compiled alone on one worker, then 200
// small modules with every call in flight. Prints the megabytes of source per second of each
// (goal for the large module on one worker: at least 10 MB/s; the in-flight rate should rise
// with the pool)
// and, when bench_kotlin_stages and bench_kotlin_passes have been built, the time of each stage
// of one call on the large module (options, parse, the chain, the emit...) and the ten passes
// that take the largest share of the pass time.
// The in-flight rate is measured once per pool size (UV_THREADPOOL_SIZE 1, 2, 4 and 8), each in
// a process of its own since the pool's size is read when it starts, next to the CPUs the
// process kept busy meanwhile (CPU time over wall time): a machine that gives the process fewer
// cores than it has workers caps the rate there, whatever the pool.
// The large module runs in three rounds; when bench_kotlin_stages has been built, each round
// also times the same call in process in one piece, right after, and prints what Node adds to
// it. Where the system tells (Linux's /proc), each round's median call is also taken apart by
// thread: the worker's CPU time and its wait for a CPU, its page faults, the JavaScript
// thread's CPU time and the other threads' (the pool thread freeing the tree). The machine's load average is printed first and
// last: wall-clock figures mean little on a busy machine.
// Usage: node bench/kotlin_calls.js
const fs = require('fs');
const os = require('os');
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

// The 200 small modules in flight, five rounds: MB/s of the median round and the CPUs busy.
async function smallModules() {
  const small = Array.from({ length: 200 }, (_, i) => options(kotlinModule(2000).replaceAll('Counter', `C${i}_`)));
  const smallMB = small.reduce((n, b) => n + Buffer.byteLength(JSON.parse(b).input.fileContent), 0) / 1e6;
  await Promise.all(small.map((o) => zek.toKotlinCode(o)));  // warm-up
  const cpu = process.cpuUsage();
  const wall = process.hrtime.bigint();
  const smallTime = await median(() => Promise.all(small.map((o) => zek.toKotlinCode(o))), 5);
  const used = process.cpuUsage(cpu);
  const cpus = (used.user + used.system) / 1e3 / (Number(process.hrtime.bigint() - wall) / 1e6);
  return { mbps: smallMB / smallTime, cpus };
}

// Each thread of this process (by id) with its CPU time and its time waiting for a CPU (ms), and
// the minor page faults it took; null where the system does not tell (no /proc).
function threadTimes() {
  const dir = '/proc/self/task';
  if (!fs.existsSync(dir)) return null;
  const out = new Map();
  for (const tid of fs.readdirSync(dir)) {
    try {
      const [cpu, wait] = fs.readFileSync(`${dir}/${tid}/schedstat`, 'utf8').split(' ').map(Number);
      const stat = fs.readFileSync(`${dir}/${tid}/stat`, 'utf8');
      const faults = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[7]);
      out.set(tid, { cpu: cpu / 1e6, wait: wait / 1e6, faults });
    } catch {
      // The thread ended meanwhile.
    }
  }
  return out;
}

// Where a call's time went, from the threads' figures before and after it: the JavaScript
// thread's CPU time, the worker's (the other thread that ran the most) CPU time, its wait for a
// CPU and its page faults, and the CPU time of the rest (the pool thread freeing the tree).
function callThreads(before, after) {
  if (!before || !after) return null;
  const js = String(process.pid);
  const delta = [...after].map(([tid, b]) => {
    const a = before.get(tid) || { cpu: 0, wait: 0, faults: 0 };
    return { tid, cpu: b.cpu - a.cpu, wait: b.wait - a.wait, faults: b.faults - a.faults };
  });
  const others = delta.filter((d) => d.tid !== js).sort((x, y) => y.cpu - x.cpu);
  const worker = others[0] || { cpu: 0, wait: 0, faults: 0 };
  return {
    jsCpu: (delta.find((d) => d.tid === js) || { cpu: 0 }).cpu,
    workerCpu: worker.cpu, workerWait: worker.wait, workerFaults: worker.faults,
    restCpu: others.slice(1).reduce((n, d) => n + d.cpu, 0),
  };
}

// The large module, five calls after a warm-up: the median call's time and MB/s, and the
// threads' figures of that call.
async function largeModule() {
  const large = kotlinModule(2e6);
  const largeOptions = options(large);
  await zek.toKotlinCode(largeOptions);  // warm-up
  const calls = [];
  for (let r = 0; r < 5; r++) {
    const before = threadTimes();
    const time = await timed(() => zek.toKotlinCode(largeOptions));
    calls.push({ time, threads: callThreads(before, threadTimes()) });
  }
  const { time, threads } = calls.sort((a, b) => a.time - b.time)[calls.length >> 1];
  const mb = Buffer.byteLength(large) / 1e6;
  return { mb, time, mbps: mb / time, threads };
}

(async () => {
  if (process.env.ZEK_BENCH_SMALL_ONLY) {
    console.log(JSON.stringify(await smallModules()));
    return;
  }
  if (process.env.ZEK_BENCH_LARGE_ONLY) {
    console.log(JSON.stringify(await largeModule()));
    return;
  }
  const load = () => os.loadavg().map((l) => l.toFixed(1)).join(' ');
  console.log(`load average: ${load()}`);
  const benchDir = path.join(__dirname, '..', process.env.ZEK_BUILD_DIR || 'build', 'bench');
  const stagesExe = path.join(benchDir, 'bench_kotlin_stages');
  const haveStages = fs.existsSync(stagesExe);
  // The goal is a rate on one worker, so the large module runs in a process whose pool has one:
  // each call then finds the memory the worker kept from the call before, as a worker does
  // that compiles one module after another. Three rounds, each followed by the same call in
  // process (when bench_kotlin_stages has been built): a machine's load and phase change
  // within a minute, so what Node adds is taken within each round, from figures measured
  // side by side.
  const rounds = [];
  for (let r = 0; r < 3; r++) {
    const env = { ...process.env, UV_THREADPOOL_SIZE: '1', ZEK_BENCH_LARGE_ONLY: '1' };
    const node = JSON.parse(execFileSync(process.execPath, [__filename], { env, encoding: 'utf8' }));
    let inProcess = null;
    if (haveStages) {
      // The median of five repetitions: the first call of a process touches all its memory
      // afresh and takes several times as long as a later one, and when it alone lasts past the
      // minimum time (a busy machine), the first repetition is that call alone; the later ones
      // keep its count of calls, like the warmed-up calls measured through Node.
      const call = JSON.parse(execFileSync(stagesExe,
        ['--benchmark_filter=BM_KotlinCall', '--benchmark_min_time=1', '--benchmark_repetitions=5', '--benchmark_format=json'],
        { encoding: 'utf8' }));
      const median = call.benchmarks.find((b) => b.aggregate_name === 'median');
      inProcess = { time: median.real_time, cpu: median.cpu_time };  // ms
    }
    rounds.push({ node, inProcess });
    const t = node.threads;
    console.log(`large module, round ${r + 1}: ${(node.time * 1e3).toFixed(1)} ms through Node` +
      (t ? ` (the worker ${t.workerCpu.toFixed(1)} ms CPU and ${t.workerWait.toFixed(1)} ms waiting for a CPU, ` +
        `${t.workerFaults} page faults; the JavaScript thread ${t.jsCpu.toFixed(1)} ms CPU; ` +
        `the other threads ${t.restCpu.toFixed(1)} ms CPU)` : '') +
      (inProcess ? `; in process ${inProcess.time.toFixed(1)} ms (${inProcess.cpu.toFixed(1)} ms CPU): ` +
        `Node adds ${(node.time * 1e3 - inProcess.time).toFixed(1)} ms` : ''));
  }
  const middle = (values) => values.sort((a, b) => a - b)[values.length >> 1];
  const { mb } = rounds[0].node;
  const largeTime = middle(rounds.map((r) => r.node.time));
  console.log(`large module, 1 worker: ${mb.toFixed(2)} MB in ${(largeTime * 1e3).toFixed(1)} ms (median round): ` +
    `${(mb / largeTime).toFixed(1)} MB/s (goal: 10 MB/s)`);
  if (haveStages) {
    // The call in one piece, as the worker runs it: the rest of the time through Node is what
    // Node adds (reading the options on its thread, the hand-overs, the result string).
    console.log(`Node adds ${middle(rounds.map((r) => r.node.time * 1e3 - r.inProcess.time)).toFixed(1)} ms ` +
      `to the same call in process (median of the rounds)`);
  }

  for (const pool of [1, 2, 4, 8]) {
    const env = { ...process.env, UV_THREADPOOL_SIZE: String(pool), ZEK_BENCH_SMALL_ONLY: '1' };
    const { mbps, cpus } = JSON.parse(execFileSync(process.execPath, [__filename], { env, encoding: 'utf8' }));
    console.log(`200 small modules in flight, ${pool} worker${pool > 1 ? 's' : ''}: ${mbps.toFixed(1)} MB/s ` +
      `(${cpus.toFixed(2)} CPUs busy)`);
  }

  if (haveStages) {
    const out = JSON.parse(execFileSync(stagesExe,
      ['--benchmark_filter=BM_KotlinStages', '--benchmark_min_time=3', '--benchmark_format=json'], { encoding: 'utf8' }));
    // In the order the call runs them (the report lists its counters by name).
    const order = ['options', 'register', 'parse', 'before_chain', 'chain', 'after_chain', 'emit', 'result_json', 'free'];
    const stages = Object.entries(out.benchmarks[0]).filter(([k]) => k.startsWith('ms_')).map(([k, v]) => [k.slice(3), v])
      .sort((a, b) => order.indexOf(a[0]) - order.indexOf(b[0]));
    const total = stages.reduce((n, [, v]) => n + v, 0);
    console.log(`the stages of one call on the large module, in process (${total.toFixed(1)} ms in all):`);
    for (const [name, ms] of stages) {
      console.log(`  ${ms.toFixed(1).padStart(7)} ms ${(ms / total * 100).toFixed(1).padStart(5)}%  ${name}`);
    }
  }

  const exe = path.join(benchDir, 'bench_kotlin_passes');
  if (!fs.existsSync(exe)) {
    console.log(`load average: ${load()}`);
    return;
  }
  const out = JSON.parse(execFileSync(exe, ['--benchmark_filter=BM_KotlinPassShares', '--benchmark_format=json'],
    { encoding: 'utf8' }));
  const shares = Object.entries(out.benchmarks[0]).filter(([k]) => k.startsWith('share_'))
    .map(([k, v]) => [k.slice(6), v]).sort((a, b) => b[1] - a[1]).slice(0, 10);
  console.log('the ten costliest passes (share of the pass time on the large module):');
  for (const [name, share] of shares) console.log(`  ${(share * 100).toFixed(1).padStart(5)}%  ${name}`);
  console.log(`load average: ${load()}`);
})();
