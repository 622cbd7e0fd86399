'use strict';
// bundleArkTS through Node on a generated graph of 250 modules (imports by name, by namespace
// and by default, a name declared in every module, classes, loops, strings), with the loading
// pool at 1 thread and at N threads. Each pool size runs in its own Node process pinned to that
// many CPUs (the pool takes its size from the CPUs the process may use); the two take turns
// so that a change of the machine's load falls on both, and each figure is the median of its
// rounds. Prints MB/s of source and modules/s for each size and the scaling (N / 1), with the
// load average first and last.
// Usage: node bench/bundle_arkts.js [N]   (N defaults to the number of CPUs)
const { spawnSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

const MODULES = 250;
const ROUNDS = 7;

// Module i imports from modules below it, so the graph has no cycle and every module is
// reached from the entry.
function moduleSource(i) {
  const lines = [];
  const named = [i - 1, i - 7].filter((j) => j >= 0);
  for (const j of named) lines.push(`import { f${j}, C${j} } from './m${j}'`);
  if (i >= 3) lines.push(`import * as ns${i - 3} from './m${i - 3}'`);
  if (i >= 5) lines.push(`import d${i - 5} from './m${i - 5}'`);
  lines.push(`const local = ${i}`);
  lines.push(`const label: string = 'module ${i}'`);
  const calls = named.map((j) => `f${j}(n - 1)`).join(' + ') || '0';
  const ns = i >= 3 ? ` + ns${i - 3}.value${i - 3}` : '';
  lines.push(`export const value${i}: number = local * 2${ns}`);
  lines.push(`export function f${i}(n: number): number {`);
  lines.push('  let sum = 0');
  lines.push('  for (let k = 0; k < n; k++) {');
  lines.push('    sum += k * local');
  lines.push('  }');
  lines.push(`  return n > 0 ? sum + ${calls} : sum`);
  lines.push('}');
  lines.push(`export class C${i} {`);
  lines.push(`  count: number = ${i}`);
  lines.push('  items: Array<number> = []');
  lines.push('  add(x: number): void {');
  lines.push('    this.items.push(x)');
  lines.push('    this.count += x');
  lines.push('  }');
  lines.push('  describe(): string {');
  lines.push(`    return label + ': ' + this.count + ' over ' + this.items.length`);
  lines.push('  }');
  lines.push('}');
  for (let k = 0; k < 6; k++) {
    lines.push(`function helper${k}(values: Array<number>, scale: number): Array<number> {`);
    lines.push('  const out: Array<number> = []');
    lines.push('  for (const v of values) {');
    lines.push(`    if (v % ${k + 2} == 0) {`);
    lines.push(`      out.push(v * scale + ${k})`);
    lines.push('    } else {');
    lines.push(`      out.push(v - local + ${k})`);
    lines.push('    }');
    lines.push('  }');
    lines.push('  return out');
    lines.push('}');
  }
  const uses = named.map((j) => `new C${j}().describe()`).concat(i >= 5 ? [`d${i - 5}()`] : []);
  lines.push(`export default function d${i}(): string {`);
  lines.push(`  const c = new C${i}()`);
  lines.push('  c.add(helper0([1, 2, 3], 2).length + helper5([4], 3).length)');
  lines.push(`  return c.describe()${uses.map((u) => ` + ${u}`).join('')}`);
  lines.push('}');
  return `${lines.join('\n')}\n`;
}

function writeGraph(dir) {
  let bytes = 0;
  for (let i = 0; i < MODULES; i++) {
    const text = moduleSource(i);
    bytes += Buffer.byteLength(text);
    fs.writeFileSync(path.join(dir, `m${i}.zek`), text);
  }
  const top = Array.from({ length: 8 }, (_, k) => MODULES - 1 - k);
  const main = top.map((j) => `import { f${j} } from './m${j}'`).join('\n') +
    `\nexport function main(): number {\n  return ${top.map((j) => `f${j}(3)`).join(' + ')}\n}\n`;
  fs.writeFileSync(path.join(dir, 'main.zek'), main);
  return bytes + Buffer.byteLength(main);
}

// The child: bundles the graph `rounds` times after one warm-up and prints the times.
async function child(dir, rounds) {
  const zek = require('..');
  const options = Buffer.from(JSON.stringify({
    input: { filename: path.join(dir, 'main.zek'), root: dir },
    output: { outDir: path.join(dir, 'out'), extname: 'ets', noColor: true },
  }));
  const times = [];
  for (let r = 0; r <= rounds; r++) {
    const t = process.hrtime.bigint();
    const result = JSON.parse(await zek.bundleArkTS(options));
    const s = Number(process.hrtime.bigint() - t) / 1e9;
    if (result.deps.length !== MODULES) throw new Error(`the bundle holds ${result.deps.length} modules`);
    if (r > 0) times.push(s);
  }
  process.stdout.write(JSON.stringify(times));
}

function runPinned(cpus, dir) {
  const r = spawnSync('taskset', ['-c', cpus, process.execPath, __filename, '--child', dir, '1'], {
    encoding: 'utf8', env: process.env,
  });
  if (r.status !== 0) throw new Error(`child on CPUs ${cpus} failed: ${r.stderr || r.error}`);
  return JSON.parse(r.stdout)[0];
}

function main() {
  const n = Number(process.argv[2]) || os.availableParallelism();
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zek-bench-bundle-'));
  const mb = writeGraph(dir) / 1e6;
  console.log(`load average ${os.loadavg().map((x) => x.toFixed(1)).join(' ')}`);
  const sizes = { 1: '0', [n]: `0-${n - 1}` };
  const times = { 1: [], [n]: [] };
  for (let r = 0; r < ROUNDS; r++)
    for (const [size, cpus] of Object.entries(sizes)) times[size].push(runPinned(cpus, dir));
  const median = (xs) => [...xs].sort((a, b) => a - b)[xs.length >> 1];
  const figures = {};
  for (const size of Object.keys(sizes)) {
    const s = median(times[size]);
    figures[size] = s;
    console.log(`bundleArkTS, ${MODULES + 1} modules (${mb.toFixed(2)} MB), pool of ${size}: ` +
      `${(s * 1000).toFixed(1)} ms, ${(mb / s).toFixed(1)} MB/s, ${((MODULES + 1) / s).toFixed(0)} modules/s`);
  }
  console.log(`scaling ${n} / 1 threads: ${(figures[1] / figures[n]).toFixed(2)}`);
  console.log(`load average ${os.loadavg().map((x) => x.toFixed(1)).join(' ')}`);
  fs.rmSync(dir, { recursive: true, force: true });
}

if (process.argv[2] === '--child') child(process.argv[3], Number(process.argv[4])).catch((e) => {
  process.stderr.write(String(e && e.message || e));
  process.exit(1);
});
else main();
