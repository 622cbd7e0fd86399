'use strict';
// toKotlinCode through Node on long chains of bases, each at 2,048 and 8,192 links: the best
// of three calls and the ratio of the two, about 4 where the time grows linearly with the
// chain (16 where it grows as its square). The shapes: classes without constructors declared
// subclass first, the constructor at the top; classes each extending the one before and
// implementing an interface that extends the one before, each with an optional property;
// classes each extending the one before and implementing an interface of its own, each with
// an optional property; interfaces each extending the next, declared subclass first, the last
// declaring a method another interface declares with other parameters, implemented by a class
// at the bottom; a cycle of interfaces, each declaring a member. The machine's load average is printed first:
// wall-clock figures mean little on a busy machine.
// Usage: node bench/kotlin_chains.js
const os = require('os');
const zek = require('..');

const shapes = {
  'constructor at the top, subclasses first': (n) => {
    const items = [];
    for (let k = n - 1; k > 0; --k) items.push(`class C${k} extends C${k - 1} {}`);
    items.push('class C0 { constructor(a: number) {} }');
    return items.join('\n');
  },
  'class chain over an interface chain': (n) => {
    const items = ['interface I0 { p0?: number }'];
    for (let k = 1; k < n; ++k) items.push(`interface I${k} extends I${k - 1} { p${k}?: number }`);
    items.push('class C0 implements I0 {}');
    for (let k = 1; k < n; ++k) items.push(`class C${k} extends C${k - 1} implements I${k} {}`);
    return items.join('\n');
  },
  'class chain over unrelated interfaces': (n) => {
    const items = [];
    for (let k = 0; k < n; ++k) items.push(`interface I${k} { p${k}?: number }`);
    items.push('class C0 implements I0 {}');
    for (let k = 1; k < n; ++k) items.push(`class C${k} extends C${k - 1} implements I${k} {}`);
    return items.join('\n');
  },
  'interfaces subinterface first over parameters that differ': (n) => {
    const items = [];
    for (let k = n - 1; k > 0; --k) items.push(`interface J${k} extends J${k - 1} {}`);
    items.push('interface J0 { on(a: ZEKUnionTypeObject): void }');
    items.push('interface K { on(a: string, b: ZEKUnionTypeObject): void }');
    items.push(`class X implements J${n - 1} { on(a: any) {} }`);
    return items.join('\n');
  },
  'a cycle of interfaces': (n) => {
    const items = [];
    for (let k = 0; k < n; ++k) items.push(`interface I${k} extends I${(k + 1) % n} { m${k}(): void }`);
    return items.join('\n');
  },
};

const options = (source) => Buffer.from(JSON.stringify({
  input: { filename: '/bench/chains.zek', root: '/bench', fileContent: source },
  output: { noColor: true },
}));

async function best(source) {
  const opts = options(source);
  let ms = Infinity;
  for (let round = 0; round < 3; ++round) {
    const start = process.hrtime.bigint();
    await zek.toKotlinCode(opts);
    ms = Math.min(ms, Number(process.hrtime.bigint() - start) / 1e6);
  }
  return ms;
}

(async () => {
  console.log(`load average ${os.loadavg().map((l) => l.toFixed(2)).join(' ')}`);
  for (const [name, make] of Object.entries(shapes)) {
    const small = await best(make(2048));
    const large = await best(make(8192));
    console.log(`${name}: 2,048 ${small.toFixed(1)} ms, 8,192 ${large.toFixed(1)} ms, ratio ${(large / small).toFixed(1)}`);
  }
})();
