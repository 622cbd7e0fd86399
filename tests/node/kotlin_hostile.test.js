'use strict';
// Hostile input to toKotlinCode: shapes whose lowering or printing once grew faster than the
// input are measured at n and 4n (CPU time of the process, least of several runs, as in
// hostile.test.js), with the output's growth; operator chains far longer than any program
// holds go through the whole road on the module's worker threads; and what would grow without
// bound, or has no Kotlin form, is refused with an error naming it and its place.
const test = require('node:test');
const assert = require('node:assert');
const zek = require('../..');

const codeOptions = (source) => Buffer.from(JSON.stringify({
  input: { filename: '/p/a.zek', root: '/p', fileContent: source },
  output: { noColor: true },
}));
const rep = (s, n) => s.repeat(n);
const list = (n, f) => Array.from({ length: n }, (_, i) => f(i)).join('');

// [name, source of size n, n]
const SHAPES = [
  // Each case falls into the next one only: what it copies stays the same for any count.
  ['cases with one fall-through each', (n) => `function t(x: number) { switch (x) {${
    list(n, (i) => ` case ${2 * i}: a(); case ${2 * i + 1}: b(); break;`)} } }`, 2000],
  ['a run of empty case labels', (n) => `function t(x: number) { switch (x) {${list(n, (i) => ` case ${i}:`)} default: f() } }`, 20000],
  ['a long array literal', (n) => `const a = [${list(n, (i) => `${i % 10},`)}]`, 100000],
  ['a long object literal', (n) => `const o = {${list(n, (i) => `k${i}: ${i % 10},`)}}`, 20000],
  ['a chain of conditionals', (n) => `let v = ${rep('x ? 1 : ', n)}0`, 400],
  ['a chain of divisions', (n) => `let v = 1${rep(' / 2', n)}`, 50000],
];

// Every shape is an ordinary program: it must give Kotlin text, so a refusal cannot pass as
// fast.
async function timeOnce(src) {
  const c0 = process.cpuUsage();
  const size = JSON.parse(await zek.toKotlinCode(codeOptions(src))).code.length;
  const c = process.cpuUsage(c0);
  return { ms: (c.user + c.system) / 1e3, size };
}

async function ratio(make, n) {
  const small = make(n), large = make(4 * n);
  let best = [Infinity, Infinity], sizes = [0, 0];
  for (let i = 0; i < 5; i++) {
    const a = await timeOnce(small), b = await timeOnce(large);
    best = [Math.min(best[0], a.ms), Math.min(best[1], b.ms)];
    sizes = [a.size, b.size];
  }
  // A floor of a millisecond keeps a near-zero small time from inflating the ratio. Linear
  // growth gives about 4 (5 to 7 on megabytes of output, which the memory costs more for),
  // square growth 16: the bound of 10 sits between them.
  return {
    time: Math.max(best[1], 1) / Math.max(best[0], 1),
    size: sizes[1] / Math.max(sizes[0], 1),
    outPerIn: sizes[1] / large.length,
    best,
  };
}

for (const [name, make, n] of SHAPES) {
  test(`toKotlinCode time and output grow about linearly: ${name}`, async () => {
    let r = await ratio(make, n);
    for (let again = 0; again < 2 && r.time > 10; again++) r = await ratio(make, n);
    assert.ok(r.time <= 10, `${name}: ${r.best[0].toFixed(2)} ms at n, ${r.best[1].toFixed(2)} ms at 4n`);
    assert.ok(r.size <= 5, `${name}: output grew ${r.size.toFixed(1)} times for 4 times the input`);
    assert.ok(r.outPerIn <= 12, `${name}: ${r.outPerIn.toFixed(1)} bytes of Kotlin per byte of input`);
  });
}

test('operator chains of a million operands go through the whole road', async () => {
  const N = 1000000;
  // Every binary operator, the assignment chain (which nests on its right) and the sequence.
  const ops = ['+', '-', '*', '/', '%', '**', '<<', '>>', '>>>', '&', '|', '^', '&&', '||', '??',
    '==', '!=', '===', '!==', '<', '>', '<=', '>=', 'instanceof', 'in', '=', ','];
  // Chains the parser reads as nesting: those on the right, and `a < a < ...`, which it tries as
  // type arguments first.
  const NESTING = new Set(['**', '=', '<']);
  const check = async (op) => {
    const source = `function t(a: any) { return (${rep(`a ${op} `, N - 1)}a) }`;
    const outcome = await zek.toKotlinCode(codeOptions(source)).then((t) => JSON.parse(t).code, (e) => e);
    // Kotlin text; a chain the parser reads as nesting may instead meet its nesting limit.
    const refusedDeep = NESTING.has(op) && outcome instanceof Error && outcome.message.includes('nesting limit');
    assert.ok(typeof outcome === 'string' ? outcome.length > N : refusedDeep, `${op}: ${String(outcome).slice(0, 200)}`);
  };
  // Two compiles at a time, each on a core for about half a second (the process peaks at about
  // 1.4 GB either way).
  for (let i = 0; i < ops.length; i += 2) await Promise.all(ops.slice(i, i + 2).map(check));
});

test('what the Kotlin text has no form for, or would grow without bound, is refused where it stands', async () => {
  const cases = [
    ['function* gen() { yield 1 }', 'a generator function cannot be written as Kotlin'],
    ['function t() { const g = function* () {} }', 'a generator function cannot be written as Kotlin'],
    ['class A { *items() {} }', 'a generator function cannot be written as Kotlin'],
    ['async function t(xs: any) { for await (const x of xs) { f(x) } }', '`for await` cannot be written as Kotlin'],
    ['function t(o: any) { delete o.a }', '`delete` cannot be written as Kotlin'],
    ['const k = "a"\nclass A { [k]: number = 1 }', 'a class member with a computed name cannot be written as Kotlin'],
    ['const k = "a"\nclass A { [k]() {} }', 'a class member with a computed name cannot be written as Kotlin'],
    // 900 cases that each fall through every case after them copy 404,550 bodies of three
    // expressions and statements each.
    [`function t(x: number) { switch (x) {${list(900, (i) => ` case ${i}: a();`)} } }`,
      'the switch statement\'s fall-through would copy 1213650 expressions and statements'],
  ];
  for (const [source, message] of cases) {
    await assert.rejects(zek.toKotlinCode(codeOptions(source)), (e) => {
      assert.ok(e.message.includes(message), `${source.slice(0, 80)}: ${e.message}`);
      // The place: the file, line and column of the construct.
      assert.match(e.message, /a\.zek:\d+:\d+/, e.message);
      return true;
    });
  }
});
