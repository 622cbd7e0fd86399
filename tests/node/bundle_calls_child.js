'use strict';
// Bundles a small app of seven modules over and over and prints, as JSON, the resident memory
// after the warm-up calls and after every `every` calls from then on, with the process's CPU
// time over the wall time of those calls (how many CPUs it kept busy).
// Run as a child process by bundle_memory.test.js and by bench/bundle_calls.js:
//   node --expose-gc --max-semi-space-size=1 bundle_calls_child.js <calls> <warm-up> <in flight> <every> [fn]
// The engine's young generation is kept small so that its own growth does not hide ours.
const fs = require('fs');
const os = require('os');
const path = require('path');
const zek = require(path.join(__dirname, '..', '..'));

// The app: an entry and six modules that import one another by name, by default, by namespace
// and for side effects, with classes, enums, loops, strings and an object literal.
const APP = {
  'main.zek': "import { add, PI as pi, Shape } from './math'\nimport greet from './greet'\n" +
    "import * as util from './util'\nimport { Store } from './store'\nimport { Colour, describe } from './colours'\n" +
    "import './setup'\nconst value = 1\nexport function run(): number {\n" +
    "  const s = new Store()\n  s.put('a', util.twice(value))\n  console.log(greet('x'), describe(Colour.Red))\n" +
    '  return add(pi, value) + new Shape(2).area() + s.size()\n}\n',
  'math.zek': 'const value = 2\nexport const PI = 3\nexport function add(a: number, b: number): number {\n' +
    '  return a + b + value\n}\nexport class Shape {\n  side: number\n  constructor(side: number) {\n' +
    '    this.side = side\n  }\n  area(): number {\n    return this.side * this.side\n  }\n}\n',
  'greet.zek': "import { pad } from './util'\nexport default function greet(name: string): string {\n" +
    "  return 'hi ' + pad(name, 8)\n}\n",
  'util.zek': 'export function twice(n: number): number {\n  return n * 2\n}\n' +
    'export function pad(s: string, n: number): string {\n  let out = s\n  while (out.length < n) {\n' +
    "    out = out + ' '\n  }\n  return out\n}\ninterface Limits {\n  low: number\n  high: number\n  name: string\n}\n" +
    "export const limits: Limits = { low: 1, high: 10, name: 'limits' }\n",
  'store.zek': "import { limits } from './util'\nexport class Store {\n  items: Map<string, number> = new Map()\n" +
    '  put(key: string, v: number): void {\n    if (v > limits.high) {\n      return\n    }\n' +
    '    this.items.set(key, v)\n  }\n  size(): number {\n    let n = 0\n' +
    '    this.items.forEach((v: number, k: string) => {\n      n += v\n    })\n    return n\n  }\n}\n',
  'colours.zek': 'export enum Colour { Red, Green, Blue }\nexport function describe(c: Colour): string {\n' +
    "  switch (c) {\n    case Colour.Red:\n      return 'red'\n    case Colour.Green:\n      return 'green'\n" +
    "    default:\n      return 'blue'\n  }\n}\n",
  'setup.zek': "import { twice } from './util'\nconst ready: boolean = twice(1) > 1\nconsole.log('setup', ready)\n",
};

function writeApp(dir) {
  for (const [name, text] of Object.entries(APP)) fs.writeFileSync(path.join(dir, name), text);
}

module.exports = { APP, writeApp };

const settled = require('./settled_rss');

async function main() {
  const [calls, warmup, inFlight, every] = process.argv.slice(2, 6).map(Number);
  const fn = process.argv[6] || 'bundleKotlin';
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zek-bundle-calls-'));
  try {
    writeApp(dir);
    const options = Buffer.from(JSON.stringify({
      input: { filename: path.join(dir, 'main.zek'), root: dir },
      output: { outDir: path.join(dir, 'out'), extname: 'kt', noColor: true, package: 'com.example' },
    }));
    // `n` bundles, `inFlight` at a time: each lane starts its next call when its last settles.
    const run = async (n) => {
      let left = n;
      const lane = async () => {
        while (left > 0) {
          --left;
          await zek[fn](options);
        }
      };
      await Promise.all(Array.from({ length: Math.min(inFlight, n) }, lane));
    };
    await run(warmup);
    const readings = [await settled()];
    let cpu = 0;
    let wall = 0;
    for (let done = 0; done < calls; done += every) {
      const c = process.cpuUsage();
      const t = process.hrtime.bigint();
      await run(Math.min(every, calls - done));
      wall += Number(process.hrtime.bigint() - t) / 1e3;
      const used = process.cpuUsage(c);
      cpu += used.user + used.system;
      readings.push(await settled());
    }
    process.stdout.write(JSON.stringify({ readings, cpu, wall }));
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

if (require.main === module) main();
