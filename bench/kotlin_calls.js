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
// When bench_kotlin_stages has been built, the same call in process in one piece is timed
// too, and what Node adds to it is printed beside it. Where the system tells (Linux's /proc),
// the median large call is also taken apart by thread: the worker's CPU time and its wait for
// a CPU, its page faults, the JavaScript thread's CPU time and the freeing thread's. The
// machine's load average is printed first and last: wall-clock figures mean little on a busy
// machine.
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
// CPU and its page faults, and the CPU time of the rest (the thread freeing the tree).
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
  let largeTime = null;
  let largeThreads = null;
  // The goal is a rate on one worker, so the large module runs in a process whose pool has one:
  // each call then finds the memory the worker kept from the call before, as a worker does
  // that compiles one module after another.
  {
    const env = { ...process.env, UV_THREADPOOL_SIZE: '1', ZEK_BENCH_LARGE_ONLY: '1' };
    const { mb, time, mbps, threads } = JSON.parse(execFileSync(process.execPath, [__filename], { env, encoding: 'utf8' }));
    largeTime = time;
    largeThreads = threads;
    console.log(`large module, 1 worker: ${mb.toFixed(2)} MB in ${(time * 1e3).toFixed(1)} ms: ` +
      `${mbps.toFixed(1)} MB/s (goal: 10 MB/s)`);
    if (threads) {
      console.log(`  that call's threads: worker ${threads.workerCpu.toFixed(1)} ms CPU, ` +
        `${threads.workerWait.toFixed(1)} ms waiting for a CPU, ${threads.workerFaults} page faults; ` +
        `JavaScript thread ${threads.jsCpu.toFixed(1)} ms CPU; the others (freeing the tree) ${threads.restCpu.toFixed(1)} ms CPU`);
    }
  }

  for (const pool of [1, 2, 4, 8]) {
    const env = { ...process.env, UV_THREADPOOL_SIZE: String(pool), ZEK_BENCH_SMALL_ONLY: '1' };
    const { mbps, cpus } = JSON.parse(execFileSync(process.execPath, [__filename], { env, encoding: 'utf8' }));
    console.log(`200 small modules in flight, ${pool} worker${pool > 1 ? 's' : ''}: ${mbps.toFixed(1)} MB/s ` +
      `(${cpus.toFixed(2)} CPUs busy)`);
  }

  const benchDir = path.join(__dirname, '..', process.env.ZEK_BUILD_DIR || 'build', 'bench');
  const stagesExe = path.join(benchDir, 'bench_kotlin_stages');
  if (fs.existsSync(stagesExe)) {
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
    // The call in one piece, as the worker runs it: the rest of the time through Node is what
    // Node adds (reading the options on its thread, the hand-overs, the result string).
    const call = JSON.parse(execFileSync(stagesExe,
      ['--benchmark_filter=BM_KotlinCall', '--benchmark_min_time=3', '--benchmark_format=json'], { encoding: 'utf8' }));
    const inProcess = call.benchmarks[0].real_time;  // ms, as the benchmark reports it
    const inProcessCpu = call.benchmarks[0].cpu_time;
    console.log(`the same call in process, in one piece: ${inProcess.toFixed(1)} ms (${inProcessCpu.toFixed(1)} ms CPU); ` +
      `through Node it took ${(largeTime * 1e3).toFixed(1)} ms (Node adds ${(largeTime * 1e3 - inProcess).toFixed(1)} ms)`);
    // Wall-clock figures taken a minute apart differ with the machine's load and phase; CPU
    // times do much less. Through Node the tree is freed after the result has gone back, so
    // the worker's CPU time leaves the in-process call's free stage out.
    if (largeThreads) {
      console.log(`  in CPU time: the worker ${largeThreads.workerCpu.toFixed(1)} ms and the JavaScript thread ` +
        `${largeThreads.jsCpu.toFixed(1)} ms against ${inProcessCpu.toFixed(1)} ms in process; ` +
        `the worker waited ${largeThreads.workerWait.toFixed(1)} ms for a CPU`);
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
