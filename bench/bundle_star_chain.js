'use strict';
// bundleKotlin through Node on long `export *` chains: modules m0 .. mN, each exporting one
// constant and re-exporting the next, the entry reading m0's namespace whole (the object lists
// every name of the chain), or only by member; the same chain with a second `export *` two levels
// down (diamonds); and N wrapped modules that each re-export a leaf of their own. Each bundle runs
// in its own Node process, so that its peak memory is its own; with a second module path the two
// builds take turns, and each figure is the median of its rounds.
// Usage: node bench/bundle_star_chain.js [sizes, e.g. 500,1000,2000] [path of another zek.node]
const { spawnSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

const ROUNDS = 3;
const SHAPES = ['whole', 'member', 'diamond', 'wrapped'];

function writeGraph(dir, shape, n) {
  const write = (name, text) => fs.writeFileSync(path.join(dir, name), text);
  if (shape === 'wrapped') {
    for (let k = 0; k <= n; k++) {
      write(`w${k}.zek`, `export const own${k} = ${k}\nexport * from './l${k}'\n`);
      write(`l${k}.zek`, `export const v${k} = ${k}\nexport const u${k} = ${k}\n`);
    }
    const names = Array.from({ length: n + 1 }, (_, k) => `n${k}`);
    write('main.zek', `${names.map((ns, k) => `import * as ${ns} from './w${k}'`).join('\n')}\nconsole.log(${names.join(', ')})\n`);
    return;
  }
  for (let k = 0; k <= n; k++) {
    let text = `export const v${k} = ${k}\n`;
    if (k < n) text += `export * from './m${k + 1}'\n`;
    if (shape === 'diamond' && k + 2 <= n) text += `export * from './m${k + 2}'\n`;
    write(`m${k}.zek`, text);
  }
  const read = shape === 'member' ? Array.from({ length: n + 1 }, (_, k) => `ns.v${k}`).join(' + ') : 'Object.keys(ns).length';
  write('main.zek', `import * as ns from './m0'\nconsole.log(${read})\n`);
}

// The child: one bundle; prints its time and the process's peak memory.
async function child(addon, dir) {
  const zek = require(addon);
  const options = Buffer.from(JSON.stringify({
    input: { filename: path.join(dir, 'main.zek'), root: dir },
    output: { outDir: path.join(dir, 'out'), extname: 'kt', noColor: true },
  }));
  const t = process.hrtime.bigint();
  await zek.bundleKotlin(options);
  const s = Number(process.hrtime.bigint() - t) / 1e9;
  process.stdout.write(JSON.stringify({ s, mb: process.resourceUsage().maxRSS / 1024 }));
}

function run(addon, dir) {
  const r = spawnSync(process.execPath, [__filename, '--child', addon, dir], { encoding: 'utf8' });
  if (r.status !== 0) throw new Error(`bundle in ${dir} failed: ${r.stderr || r.error}`);
  return JSON.parse(r.stdout);
}

function main() {
  const sizes = (process.argv[2] || '500,1000,2000').split(',').map(Number);
  const addons = [path.join(__dirname, '..', 'build', 'zek.node')];
  if (process.argv[3]) addons.push(path.resolve(process.argv[3]));
  const median = (xs) => [...xs].sort((a, b) => a - b)[xs.length >> 1];
  console.log(`load average ${os.loadavg().map((x) => x.toFixed(1)).join(' ')}`);
  for (const shape of SHAPES) {
    for (const n of sizes) {
      const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zek-bench-star-'));
      writeGraph(dir, shape, n);
      const figures = addons.map(() => []);
      for (let r = 0; r < ROUNDS; r++) addons.forEach((a, i) => figures[i].push(run(a, dir)));
      const text = figures.map((f, i) =>
        `${i === 0 ? 'this build' : 'other'} ${(median(f.map((x) => x.s)) * 1000).toFixed(0)} ms, ` +
        `peak ${median(f.map((x) => x.mb)).toFixed(0)} MB`);
      console.log(`${shape}, ${n + 1} modules: ${text.join('; ')}`);
      fs.rmSync(dir, { recursive: true, force: true });
    }
  }
  console.log(`load average ${os.loadavg().map((x) => x.toFixed(1)).join(' ')}`);
}

if (process.argv[2] === '--child') child(process.argv[3], process.argv[4]).catch((e) => {
  process.stderr.write(String(e && e.message || e));
  process.exit(1);
});
else main();
