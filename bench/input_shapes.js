'use strict';
// Input shapes whose cost once grew far faster than the input, each at n and 4n on every entry
// that takes it: the time of the call and the peak memory of the process, and their ratios
// (about 4 where the cost grows linearly, 16 where it grows as the square). Each call runs in a
// Node process of its own, so that its peak memory is its own; each figure is the median of
// the rounds. The shapes: a barrel of `export *` that main imports every name of; a chain of
// `export { v } from './next'`; many functions with a parameter of one name, in one module
// and over many; `this.f` reads in a class of many methods; nested functions and nested
// classes; and chains of a million links of every kind (one size: they show what each road
// compiles, and what it costs).
// Usage: node bench/input_shapes.js [shape names, comma-separated] [rounds] [path of another zek.node]
const { spawnSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

const rep = (s, n) => s.repeat(n);
const list = (n, f) => Array.from({ length: n }, (_, i) => f(i)).join('');

const BUNDLES = ['bundleKotlin', 'bundleSwift', 'bundleArkTS'];
const CODES = ['toKotlinCode', 'toSwiftCode', 'toArkTSCode', 'toCppCode'];
const ALL = [...CODES, ...BUNDLES];

// [name, entries, n, files of size n (name -> text; main.zek is the entry)]
const SHAPES = [
  ['export * barrel', BUNDLES, 2000, (n) => ({
    'index.zek': list(n, (i) => `export * from './m${i}'\n`),
    ...Object.fromEntries(Array.from({ length: n }, (_, i) => [`m${i}.zek`, `export const v${i} = ${i}\n`])),
    'main.zek': `import { ${list(n, (i) => `${i ? ', ' : ''}v${i}`)} } from './index'\nconsole.log(${list(n, (i) => `${i ? ' + ' : ''}v${i}`)})\n`,
  })],
  ['re-export chain', BUNDLES, 1000, (n) => ({
    ...Object.fromEntries(Array.from({ length: n }, (_, i) => [`m${i}.zek`, `export { v } from './m${i + 1}'\n`])),
    [`m${n}.zek`]: 'export const v = 1\n',
    'main.zek': "import { v } from './m0'\nconsole.log(v)\n",
  })],
  ['functions with a parameter of one name', ALL, 5000, (n) => ({
    'main.zek': list(n, (i) => `export function f${i}(a: number): number { return a + ${i} }\n`),
  })],
  ['functions with a parameter of one name, over modules', BUNDLES, 1000, (n) => ({
    ...Object.fromEntries(Array.from({ length: n }, (_, i) => [`m${i}.zek`, list(5, (j) => `export function f${i}_${j}(a: number): number { return a + ${j} }\n`)])),
    'main.zek': `${list(n, (i) => `import { ${list(5, (j) => `${j ? ', ' : ''}f${i}_${j}`)} } from './m${i}'\n`)}console.log(${list(n, (i) => `${i ? ' + ' : ''}f${i}_0(1)`)})\n`,
  })],
  // The property is declared after the methods that read it.
  ['this.f reads in a class of many methods', ALL, 5000, (n) => ({
    'main.zek': `export class C {\n${list(n, (i) => `  m${i}(): number { return this.f + ${i} }\n`)}  f: number = 1\n}\n`,
  })],
  ['nested functions', ALL, 200, (n) => ({
    'main.zek': `${list(n, (i) => `function f${i}() {\n`)}${rep('}\n', n)}`,
  })],
  ['nested classes in functions', ALL, 200, (n) => ({
    'main.zek': `${list(n, (i) => `function f${i}() {\nclass C${i} {}\n`)}${rep('}\n', n)}`,
  })],
];

// Chains of a million links: [name, source]. One size: what each road compiles and its cost.
// The bundles keep the function by the use of it that follows (C++ takes no statement outside
// a function).
const CHAIN = 1000000;
const CHAINS = [
  ['+ chain', `function t(a: any) { return (${rep('a + ', CHAIN - 1)}a) }`],
  ['&& chain', `function t(a: any) { return (${rep('a && ', CHAIN - 1)}a) }`],
  ['?? chain', `function t(a: any) { return (${rep('a ?? ', CHAIN - 1)}a) }`],
  ['. chain', `function t(a: any) { return a${rep('.b', CHAIN)} }`],
  ['.m() chain', `function t(a: any) { return a${rep('.m()', CHAIN)} }`],
  ['?. chain', `function t(a: any) { return a${rep('?.b', CHAIN)} }`],
  ['call chain', `function t(a: any) { return a${rep('()', CHAIN)} }`],
  ['?.() chain', `function t(a: any) { return a${rep('?.()', CHAIN)} }`],
  ['! chain', `function t(a: any) { return a${rep('.b!', CHAIN)} }`],
  ['instanceof chain', `function t(a: any) { return (${rep('a instanceof ', CHAIN - 1)}a) }`],
  // Type tests and comparisons in turn, which Swift writes as runtime calls and comparisons
  // nested one in another.
  ['instanceof < chain', `class A {}\nfunction t(a: any, b: any) { return (a${rep(' instanceof A < b', CHAIN / 2)}) }`],
  ['as chain', `function t(a: any) { return a${rep(' as any', CHAIN)} }`],
  ['[] chain', `function t(a: any) { return a${rep('[0]', CHAIN)} }`],
  ['= chain', `function t(a: any) { ${rep('a = ', CHAIN)}1 }`],
  ['member = chain', `function t(a: any) { a${rep('.b', CHAIN)} = 1 }`],
  ['+= chain', `function t(a: any) { ${rep('a += ', CHAIN)}1 }`],
  [', chain', `function t(a: any) { return (${rep('a, ', CHAIN - 1)}a) }`],
  ['else-if chain', `function t(a: any) { ${rep('if (a) { f() } else ', CHAIN)}{ g() } }`],
];

function writeFiles(dir, files) {
  for (const [name, text] of Object.entries(files)) fs.writeFileSync(path.join(dir, name), text);
}

const EXT = { bundleKotlin: 'kt', bundleSwift: 'swift', bundleArkTS: 'ets' };

// The child: one call; prints its time, the process's peak memory and the output's size (or
// the error).
async function child(addon, fn, dir) {
  const zek = require(addon);
  const main = path.join(dir, 'main.zek');
  const options = fn === 'toCppCode'
    ? { code: fs.readFileSync(main, 'utf8'), treeshake: false }
    : {
      input: { filename: main, root: dir, ...(BUNDLES.includes(fn) ? {} : { fileContent: fs.readFileSync(main, 'utf8') }) },
      output: { outDir: path.join(dir, 'out'), extname: EXT[fn] || '', noColor: true },
    };
  const opts = Buffer.from(JSON.stringify(options));
  const t = process.hrtime.bigint();
  let size = 0, error = null;
  try {
    const r = await zek[fn](opts);
    size = r.length;
  } catch (e) {
    error = String(e && e.message || e).slice(0, 160);
  }
  const s = Number(process.hrtime.bigint() - t) / 1e9;
  process.stdout.write(JSON.stringify({ s, mb: process.resourceUsage().maxRSS / 1024, size, error }));
}

function run(addon, fn, dir) {
  const r = spawnSync(process.execPath, ['--stack-size=900', __filename, '--child', addon, fn, dir],
    { encoding: 'utf8', maxBuffer: 1 << 26 });
  if (r.status !== 0) return { s: NaN, mb: NaN, size: 0, error: `exit ${r.status} ${r.signal || ''} ${(r.stderr || '').slice(0, 160)}` };
  return JSON.parse(r.stdout);
}

const median = (xs) => [...xs].sort((a, b) => a - b)[xs.length >> 1];

function measure(addons, fn, files, rounds) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zek-bench-shape-'));
  writeFiles(dir, files);
  const figures = addons.map(() => []);
  for (let r = 0; r < rounds; r++) addons.forEach((a, i) => figures[i].push(run(a, fn, dir)));
  fs.rmSync(dir, { recursive: true, force: true });
  return figures.map((f) => ({
    s: median(f.map((x) => x.s)), mb: median(f.map((x) => x.mb)), error: f[0].error,
  }));
}

function main() {
  const only = process.argv[2] && process.argv[2] !== 'all' ? process.argv[2].split(',') : null;
  const rounds = Number(process.argv[3] || 3);
  const addons = [path.join(__dirname, '..', 'build', 'zek.node')];
  if (process.argv[4]) addons.push(path.resolve(process.argv[4]));
  const wanted = (name) => !only || only.some((w) => name.includes(w));
  console.log(`load average ${os.loadavg().map((x) => x.toFixed(1)).join(' ')}`);
  for (const [name, entries, n, make] of SHAPES) {
    if (!wanted(name)) continue;
    for (const fn of entries) {
      const small = measure(addons, fn, make(n), rounds);
      const large = measure(addons, fn, make(4 * n), rounds);
      const text = addons.map((_, i) => {
        const a = small[i], b = large[i];
        if (a.error || b.error) return `error: ${a.error || b.error}`;
        return `${(a.s * 1000).toFixed(0)} / ${(b.s * 1000).toFixed(0)} ms (x${(b.s / a.s).toFixed(1)}), ` +
          `${a.mb.toFixed(0)} / ${b.mb.toFixed(0)} MB (x${(b.mb / a.mb).toFixed(1)})`;
      });
      console.log(`${name}, ${fn}, n = ${n} / ${4 * n}: ${text.join('; other ')}`);
    }
  }
  for (const [name, source] of CHAINS) {
    if (!wanted(name)) continue;
    for (const fn of ALL) {
      const r = measure(addons, fn, { 'main.zek': fn === 'toCppCode' ? source : `${source}\nconsole.log(t)\n` }, 1);
      const text = r.map((x) => x.error ? `error: ${x.error}` : `${(x.s * 1000).toFixed(0)} ms, ${x.mb.toFixed(0)} MB`);
      console.log(`${name} of ${CHAIN} links, ${fn}: ${text.join('; other ')}`);
    }
  }
  console.log(`load average ${os.loadavg().map((x) => x.toFixed(1)).join(' ')}`);
}

module.exports = { SHAPES, CHAINS };
if (require.main !== module) {
  // Read by another script for its shapes.
} else if (process.argv[2] === '--child') {
  child(process.argv[3], process.argv[4], process.argv[5]).catch((e) => {
    process.stderr.write(String(e && e.message || e));
    process.exit(1);
  });
} else {
  main();
}
