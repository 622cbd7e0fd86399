'use strict';
// The ArkTS road through the module: toArkTSCode turns small programs into exact ArkTS text
// (the pass chain, dead-code elimination and the ArkTS printer together), every output
// re-parses without syntax errors in TypeScript's own parser, what the module wrapper cannot
// hold fails with its place, and toArkTS writes the code, map and manifest below its output
// directory.
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const ts = require('typescript');
const zek = require('../..');
const { arktsTypeErrors } = require('./arkts_reader');

const codeOptions = (source, output = {}) => Buffer.from(JSON.stringify({
  input: { filename: '/p/a.zek', root: '/p', fileContent: source },
  output: { noColor: true, ...output },
}));
// Every ArkTS text the tests get is read back by TypeScript's parser.
const arkts = async (source, output) => {
  const code = JSON.parse(await zek.toArkTSCode(codeOptions(source, output))).code;
  assert.deepStrictEqual(syntaxErrors(code), [], code);
  return code;
};

// The syntax errors TypeScript's parser finds in `code`, as "line:col message".
const syntaxErrors = (code) => {
  const file = ts.createSourceFile('out.ets.ts', code, ts.ScriptTarget.Latest, true, ts.ScriptKind.TS);
  return file.parseDiagnostics.map((d) => {
    const { line, character } = file.getLineAndCharacterOfPosition(d.start);
    return `${line + 1}:${character + 1} ${ts.flattenDiagnosticMessageText(d.messageText, '\n')}`;
  });
};

const wrapper = (name, args) => ({ wrapperFunctionName: name, wrapperFunctionArgs: args });

test('toArkTSCode: small programs to ArkTS text that TypeScript parses', async () => {
  const cases = [
    ['the module wrapped in the exported function; the unused import goes',
      "import a from 'x'; const b = 1; export { C as C }; class C {}; foo(b)", wrapper('main', [['ctx', 'Context']]),
      'export class C {\n}\nexport function main(ctx: Context) {\n    const b = 1;\n    foo(b);\n}\n'],
    ['an empty argument list gives a wrapper without parameters', 'f()', wrapper('run', []),
      'export function run() {\n    f();\n}\n'],
    ['only one wrapper option leaves the module unwrapped', 'f()', { wrapperFunctionName: 'main' }, 'f();\n'],
    ['numeric type names are number; other names stay',
      'export let n: Int = 1\nexport const xs: Array<Double> = []\nexport let m: Integer = 2', {},
      'export let n: number = 1;\nexport const xs: Array<number> = [];\nexport let m: Integer = 2;\n'],
    ['a numeric type name written with escapes is number too',
      'export let n: I\\u006et = 1\nexport let d: \\u{44}ouble = 2', {},
      'export let n: number = 1;\nexport let d: number = 2;\n'],
    ["a wrapper parameter's numeric type is number where the module names none", 'f()', wrapper('main', [['n', 'Long']]),
      'export function main(n: number) {\n    f();\n}\n'],
    ['unused top-level declarations go, however many rounds that takes',
      'function unused() { return helper() }\nfunction helper() { return 1 }\nconst kept = 1\nuse(kept)', {},
      'const kept = 1;\nuse(kept);\n'],
    ['import extensions are cut', "import { a } from './m.ets'\nimport { b } from './n.ts'\nuse(a, b)", {},
      'import { a } from "./m";\nimport { b } from "./n";\nuse(a, b);\n'],
    ['static blocks merge; a function expression becomes an arrow with a nullable parameter',
      'export class A { static { a() } static { b() } }\nexport const f = function (x?: number) { return x }', {},
      'export class A {\n    static{\n        a();\n        b();\n    }\n}\n' +
      'export const f = (x: number | null = null)=>{\n    return x;\n};\n'],
    ['a declaration file compiles like any other', 'export interface A { a: number }\nexport declare const v: A', {},
      'export interface A {\n    a: number;\n}\nexport declare const v: A;\n'],
    // What the passes build or leave behind reads as it did: a function expression turned arrow
    // as an operand, the value of a removed assignment where a statement or an arrow's body
    // begins.
    ['a function expression turned arrow keeps parentheses as an operand',
      'export const f = g ?? function (): number { return 1 }\nexport const t = typeof function (): void {}', {},
      'export const f = g ?? ((): number =>{\n    return 1;\n});\nexport const t = typeof ((): void =>{});\n'],
    ["a removed assignment's value keeps parentheses where a statement or an arrow's body begins",
      'let o: any = null\nexport const f = (): any => o = { a: 1 }\nlet k: any = null\nk = class { }\n' +
      'export function g(): void { let p: any = null\np = { b: 2 } }', {},
      'export const f = (): Object =>({\n        a: 1\n    });\n(class {\n});\n' +
      'export function g(): void {\n    ({\n        b: 2\n    });\n}\n'],
    ['a name the overload cut would leave empty keeps its text; an overload is the name it overloads',
      'export const __overload__x = 1\nexport function add__overload__1(): void {}', {},
      'export const __overload__x = 1;\nexport function add(): void {}\n'],
    ['a function expression turned arrow keeps parentheses after await, as a statement and an operand',
      'export async function g() { await async function h(): Promise<number> { return 1 } }\n' +
        'export const p = f(await async function (): Promise<number> { return 1 })', {},
      'export async function g() {\n    await (async (): Promise<number> =>{\n        return 1;\n    });\n}\n' +
        'export const p = f(await (async (): Promise<number> =>{\n    return 1;\n}));\n'],
    // The function named like the binding is an arrow by the time the class expression is
    // rewritten: it declares no name there, and the class becomes a declaration.
    ['a class value whose own name is read becomes a declaration once a function inside loses its name',
      'const A = class Own { static make(): Own { return new Own() } m(): () => number { return function A(): number { return 1 } } }\n' +
        'export function use(): object { return A.make() }', {},
      'class A {\n    static make(): A {\n        return new A();\n    }\n    m(): () => number {\n' +
        '        return (): number =>{\n            return 1;\n        };\n    }\n}\n' +
        'export function use(): object {\n    return A.make();\n}\n'],
    // A catch may type its parameter only `any` or `unknown`, which ArkTS writes `Object`; ArkTS
    // types no catch parameter.
    ['a catch parameter written with a type prints without it',
      'export function f(): string {\n  try { g() } catch (e: unknown) { return String(e) }\n  try { g() } catch (e: any) {}\n' +
        '  try { g() } catch (e) {}\n  return ""\n}\ndeclare function g(): void', {},
      'export function f(): string {\n    try {\n        g();\n    } catch (e) {\n        return String(e);\n    }\n' +
        '    try {\n        g();\n    } catch (e) {}\n    try {\n        g();\n    } catch (e) {}\n    return "";\n}\n' +
        'declare function g(): void;\n'],
  ];
  for (const [name, source, output, expected] of cases) {
    const code = await arkts(source, output);
    assert.strictEqual(code, expected, name);
  }
});

test('toArkTSCode: programs print the same in Node before and after, types stripped', async () => {
  const run = (code) => {
    const js = ts.transpileModule(code, { compilerOptions: { target: ts.ScriptTarget.ES2020 } }).outputText;
    const lines = [];
    new Function('log', js)((...xs) => lines.push(xs.map(String).join(' ')));
    return lines;
  };
  const programs = [
    'function outer(n: number): number { const r = inner(n) + 1\nfunction inner(k: number): number { return k * 2 }\n' +
      'return r }\nconst f = function (x?: number) { return x ?? 0 }\nlog(outer(3), f(), f(4))',
    'class Box { static made = 0\nstatic { Box.made += 1 }\nstatic { Box.made *= 10 } }\n' +
      'const g = function named(n: number): number { return n <= 1 ? 1 : n * named(n - 1) }\nlog(Box.made, g(5))',
    'function unused() { return 1 }\nconst xs: Array<Double> = [1, 2, 3]\nlet total: Int = 0\n' +
      'for (const x of xs) total += x\nlog(total)',
    'let o: any = null\nconst f = (): any => o = { a: 1 }\nconst n0: (() => number) | null = null\n' +
      'const g = n0 ?? function (): number { return 2 }\nlog(JSON.stringify(f()), g(), typeof function (): void {})',
    "class S { static r: string = ''\nstatic { let t = 1; S.r += t }\nstatic { let t = 2; S.r += t } }\nlog(S.r)",
    // A static field's value computed between two blocks: after the first, before the second.
    "let s = ''\nclass D { static x = 1\nstatic { D.x += 1; s += 'a' }\nstatic readonly y: number = D.x * 10\n" +
      "static z = (s += 'b')\nstatic { D.x = 100; s += 'c' + D.y } }\n" +
      "const E = class { static n = 2\nstatic { this.n++ }\nstatic m = this.n * 3\nstatic { this.n *= this.m } }\n" +
      "log(s, D.x, D.y, E.n, E.m)",
  ];
  for (const source of programs) {
    const out = await arkts(source);
    const before = run(source);
    assert.strictEqual(before.length, 1);
    assert.deepStrictEqual(run(out), before, out);
  }
});

// The errors TypeScript's checker finds in the class shapes of `code`: a bodiless member outside
// an abstract class, an abstract member of a class not marked abstract, an inherited abstract
// member left unimplemented, a parameter's default value in a signature without a body. (The
// checker runs without the standard library, so only these codes are looked at.)
const CLASS_SHAPE_CODES = new Set([2391, 1244, 1253, 2515, 2653, 2654, 2371]);
const classShapeErrors = (code) => {
  const name = 'out.ets.ts';
  const file = ts.createSourceFile(name, code, ts.ScriptTarget.Latest, true, ts.ScriptKind.TS);
  const host = ts.createCompilerHost({});
  const read = host.getSourceFile;
  host.getSourceFile = (n, ...rest) => (n === name ? file : read.call(host, n, ...rest));
  const program = ts.createProgram([name], { noLib: true, noEmit: true, strict: false }, host);
  return program.getSemanticDiagnostics(file).filter((d) => CLASS_SHAPE_CODES.has(d.code))
    .map((d) => `${d.code} ${ts.flattenDiagnosticMessageText(d.messageText, '\n')}`);
};

test('toArkTSCode: abstract classes, members and signatures keep a shape TypeScript accepts', async () => {
  const cases = [
    ['an abstract class with an abstract method and property, and a subclass that implements them',
      'export abstract class S { abstract area(): number; protected abstract name: string; ' +
        'describe(): string { return "s" } }\nexport class Q extends S { area(): number { return 1 } protected name = "q" }',
      'export abstract class S {\n    abstract area(): number;\n    protected abstract name: string;\n' +
        '    describe(): string {\n        return "s";\n    }\n}\nexport class Q extends S {\n    area(): number {\n' +
        '        return 1;\n    }\n    protected name = "q";\n}\n'],
    ['a default-exported abstract class and an abstract accessor',
      'export default abstract class T { abstract get size(): number; public abstract run(): void }',
      'export default abstract class T {\n    abstract get size(): number;\n    public abstract run(): void;\n}\n'],
    ['optional parameters of an abstract method and of overloads: a default value only where there is a body',
      'export abstract class S { abstract at(i?: number): number }\n' +
        'export class Q extends S { at(i?: number): number { return i ?? 0 } }\n' +
        'export function f(a?: string): string\nexport function f(a?: string): string { return a ?? "" }',
      'export abstract class S {\n    abstract at(i?: number | null): number;\n}\nexport class Q extends S {\n' +
        '    at(i: number | null = null): number {\n        return i ?? 0;\n    }\n}\n' +
        'export function f(a?: string | null): string;\nexport function f(a: string | null = null): string {\n' +
        '    return a ?? "";\n}\n'],
  ];
  for (const [name, source, expected] of cases) {
    const code = await arkts(source);
    assert.strictEqual(code, expected, name);
    assert.deepStrictEqual(classShapeErrors(code), [], name);
  }
  // The check itself sees the fault the word mends.
  assert.notDeepStrictEqual(classShapeErrors('export class S {\n    area(): number;\n}\n'), []);
  assert.notDeepStrictEqual(classShapeErrors('export abstract class S {\n    abstract at(i: number | null = null): number;\n}\n'), []);
});

test('toArkTSCode: comments are kept when asked for, the leading ones first', async () => {
  const source = '// lead\nexport const a: Int = 1 // tail\n';
  const withComments = JSON.parse(await zek.toArkTSCode(Buffer.from(JSON.stringify({
    input: { filename: '/p/a.zek', root: '/p', fileContent: source, comments: true }, output: { noColor: true },
  })))).code;
  assert.ok(withComments.startsWith('// lead\nexport const a: number = 1 // tail\n'), withComments);
  assert.deepStrictEqual(syntaxErrors(withComments), []);
  // A comment is all an empty block holds, on the line of its "{" or on a line of its own.
  const blocks = JSON.parse(await zek.toArkTSCode(Buffer.from(JSON.stringify({
    input: { filename: '/p/a.zek', root: '/p', comments: true,
      fileContent: 'export function f() { /* c */ }\nexport function g(a: number) { if (a) {\n  // d\n} else { /* e */ } }' },
    output: { noColor: true },
  })))).code;
  assert.strictEqual(blocks,
    'export function f() {\n/* c */ }\nexport function g(a: number) {\n    if (a) {\n    // d\n    } else {\n    /* e */ }\n}\n');
  assert.deepStrictEqual(syntaxErrors(blocks), []);
  assert.strictEqual(await arkts(source), 'export const a: number = 1;\n');
});

test('toArkTSCode: what the wrapper cannot hold, and bad wrapper options, fail naming them', async () => {
  const cases = [
    ['export default function f() {}\nf()', wrapper('main', []),
      '`export default function` cannot be kept in a module wrapped in the function main (at /p/a.zek:1:1)'],
    ["f()\nexport * from 'm'", wrapper('main', []), '(at /p/a.zek:2:1)'],
    ['const a = 1\nexport { a as b }', wrapper('main', []),
      'Exported name must be the same as the original name, orig(a) : exported(b)'],
    ['f()', wrapper('not a name', []), 'the option wrapperFunctionName must be an identifier'],
    ['f()', wrapper('main', [['ctx']]), 'the entry 0 of the option wrapperFunctionArgs must hold'],
  ];
  for (const [source, output, message] of cases) {
    await assert.rejects(arkts(source, output), (e) => {
      assert.strictEqual(e.code, 'GenericFailure');
      assert.ok(e.message.includes(message), e.message);
      return true;
    }, source);
  }
  await assert.rejects(arkts('let = '), /Syntax Error/);
});

// ArkTS binds one name at a time: a destructuring pattern fails at its place, wherever it binds.
test('toArkTSCode: destructuring fails at its place', async () => {
  const cases = [
    ['export function f(p: P): number {\n  const { x, y } = p\n  return x + y\n}', 'an object destructuring pattern', 'members', '2:9'],
    ['export function f([a, b]: number[]): number {\n  return a + b\n}', 'an array destructuring pattern', 'elements', '1:19'],
    ['export function f(m: Map<string, number[]>): number {\n  let t = 0\n  for (const [k, ...vs] of m) t += vs.length\n  return t\n}',
      'an array destructuring pattern', 'elements', '3:14'],
    ['export function f(): number {\n  let a = 1, b = 2\n  ;[a, b] = [b, a]\n  return a\n}', 'an array destructuring pattern', 'elements', '3:4'],
  ];
  for (const [source, what, parts, place] of cases) {
    await assert.rejects(arkts(source), (e) => e.code === 'GenericFailure' &&
      e.message.includes(`${what} cannot be written as ArkTS; bind its ${parts} one by one`) &&
      e.message.includes(`--> /p/a.zek:${place}\n`), source);
  }
});

// ArkTS has no loop over an object's keys, and one over `Object.keys` would miss the inherited
// ones: a `for...in` loop fails at its place.
test('toArkTSCode: a loop over keys fails at its place', async () => {
  const FOR_IN = "a `for...in` loop cannot be written as ArkTS, which has no loop over an object's keys; loop with " +
    '`for...of` over `Object.keys` of it where its inherited keys do not matter';
  const refused = [
    ['export function keys(o: object): string[] {\n  const r: string[] = []\n  for (const k in o) r.push(k)\n  return r\n}', '3:3'],
    ['export function count(o: object): number {\n  let n = 0\n  let k = ""\n  for (k in o) {\n    n++\n  }\n  return n\n}', '4:3'],
  ];
  for (const [source, place] of refused) {
    await assert.rejects(arkts(source), (e) => e.code === 'GenericFailure' && e.message.includes(FOR_IN) &&
      e.message.includes(`--> /p/a.zek:${place}\n`), source);
  }
});

// ArkTS has no object type literal: an alias of one becomes a class, every other one fails at its
// place, wherever the type stands (a literal inside an alias's literal too).
test('toArkTSCode: an object type literal fails at its place unless an alias names it', async () => {
  const cases = [
    ['export function f(p: { x: number }): number {\n  return p.x\n}', '1:22'],
    ['export function f(): { x: number } | null {\n  return null\n}', '1:22'],
    ['export let a: Array<{ x: number }> = []', '1:21'],
    ['export interface I {\n  m(): { a: number }\n}', '2:8'],
    ['export type P = { x: number, q: { y: string } }', '1:33'],
    ['export type U = { x: number } | null', '1:17'],
    ['export const o = {} as { a: number }', '1:24'],
    ['export declare const v: { a: number }', '1:25'],
  ];
  for (const [source, place] of cases) {
    await assert.rejects(arkts(source), (e) => e.code === 'GenericFailure' &&
      e.message.includes('an object type literal cannot be written as ArkTS; name the type with an interface or a type alias') &&
      e.message.includes(`--> /p/a.zek:${place}\n`), source);
  }
  assert.strictEqual(await arkts('export type P<T> = { x: T }\nexport function f(p: P<number>): number {\n  return p.x\n}'),
    'export class P<T> extends ZEKObject {\n    x!: T;\n}\nexport function f(p: P<number>): number {\n    return p.x;\n}\n');
});

// A loop over pairs binds its names one by one from the pair, which keeps its meaning.
test('toArkTSCode: a loop over pairs binds each name from its element', async () => {
  const code = await arkts('export function f(m: Map<string, number>): number {\n  let t = 0\n' +
    '  for (const [k, v] of m) t += v + k.length\n  return t\n}');
  assert.strictEqual(code, 'export function f(m: Map<string, number>): number {\n    let t = 0;\n    for (const _k_v of m){\n' +
    '        const k = _k_v[0], v = _k_v[1];\n        t += v + k.length;\n    }\n    return t;\n}\n');
});

// ArkTS writes `var` as `let`, which lives in its block: a `var` used after its block fails at
// its place (the text would name nothing there); one read where `let` reaches it keeps its text.
test('toArkTSCode: a var used outside the block that declares it fails at its place', async () => {
  const refused = [
    ['export function f(c: boolean): number {\n  if (c) {\n    var v = 1\n  }\n  return v\n}', 'v', '3:9'],
    ['export function f(xs: number[]): number {\n  for (var i = 0; i < xs.length; i++) {}\n  return i\n}', 'i', '2:12'],
    ['export function f(): number {\n  try {\n    var r = 1\n  } finally {\n    r = 2\n  }\n  return r\n}', 'r', '3:9'],
  ];
  for (const [source, name, place] of refused) {
    await assert.rejects(arkts(source), (e) => e.code === 'GenericFailure' &&
      e.message.includes(`the \`var\` \`${name}\` is used outside the block that declares it; in ArkTS a variable ` +
        'lives in its block only: declare it with `let` before that block') && e.message.includes(`--> /p/a.zek:${place}\n`), source);
  }
  assert.strictEqual(await arkts('export function f(c: boolean): number {\n  var t = 0\n  if (c) {\n    var v = 1\n' +
    '    t += v\n  }\n  return t\n}'),
  'export function f(c: boolean): number {\n    let t = 0;\n    if (c) {\n        let v = 1;\n        t += v;\n    }\n' +
    '    return t;\n}\n');
});

// ArkTS reads `this` in a class's own members only, and a module's namespace is read-only (a
// write of its member throws in the source): each such use fails at its place where it stays,
// and one in code that dead-code elimination drops goes with it.
test('toArkTSCode: `this` of a function and a write of a namespace member fail at their place', async () => {
  const THIS = '`this` in a function that is not a method cannot be written as ArkTS, which reads `this` in the members ' +
    'of a class only; make the function a method of a class, or pass the object it reads as a';
  const written = (what) => `a write of ${what}, a member of a module's namespace (read-only: in the source the write ` +
    'throws), cannot be written as ArkTS; let the module that declares it write it';
  const refused = [
    ['export const h = function (): number { return this.n }', THIS, '1:47'],
    ['export function k(): object {\n  return [1].map(() => this)\n}', THIS, '2:24'],
    ['export class A {\n  x = 1\n  m(): number[] { return [1].map(function (v: number): number { return v + this.x }) }\n}',
      THIS, '3:76'],
    ["import * as ns from './m'\nexport function f(): void { ns.a = 2 }", written('`ns.a`'), '2:29'],
    ["import * as ns from './m'\nexport function f(): void {\n  ns.n++\n}", written('`ns.n`'), '3:3'],
    ["import * as ns from './m'\nexport function f(): void { delete ns.a }", written('`ns.a`'), '2:36'],
    ["export function f(): void { ns.a = 2 }\nimport * as ns from './m'", written('`ns.a`'), '1:29'],
    ['export class A {\n  m(): object {\n    function f(): object { return this }\n    return f\n  }\n}', THIS, '3:35'],
  ];
  for (const [source, message, place] of refused) {
    await assert.rejects(arkts(source), (e) => e.code === 'GenericFailure' && e.message.includes(message) &&
      e.message.includes(`--> /p/a.zek:${place}\n`), source);
  }
  const kept = [
    ['a function nothing reads goes with its `this`', 'function unused(): object { return this }\nexport const k = 1',
      'export const k = 1;\n'],
    ["a namespace's members read, and a parameter of its name written",
      "import * as ns from './m'\nexport function f(): number { return ns.a }\nexport function g(ns: P): void { ns.a = 2 }",
      "import * as ns from './m';\nexport function f(): number {\n    return ns.a;\n}\nexport function g(ns: P): void {\n" +
        '    ns.a = 2;\n}\n'],
  ];
  for (const [name, source, expected] of kept) assert.strictEqual(await arkts(source), expected, name);
});

// ArkTS has no function expressions: one that reads `arguments` and nothing else of its own
// call, and declares no parameters, becomes an arrow whose rest parameter holds them; one no
// arrow can stand for fails at its place, unless dead-code elimination drops it.
test('toArkTSCode: function expressions an arrow cannot stand for fail at their place', async () => {
  const noArrow = (does, lacks) => `a function expression that ${does} cannot be written as ArkTS, which has no ` +
    `function expressions, and an arrow function ${lacks}`;
  const refused = [
    ['export const g = function* (): Generator<number> { yield 1 }', noArrow('is a generator', 'cannot be one'), '1:18'],
    ['export class A {\n  m(): object { return [1].map(function (): object { return new.target }) }\n}',
      noArrow('reads `new.target`', 'has no `new.target` of its own'), '2:32'],
    ['export const s = function (a: number): number { return arguments.length + a }',
      noArrow('reads `arguments` and declares parameters', 'has no `arguments` of its own'), '1:18'],
    ['export const f = [1].map(function go(n: number): number { return n <= 1 ? 1 : go(n - 1) })',
      noArrow('reads its own name `go`', 'has no name of its own'), '1:26'],
    ['export let fact = function fac(n: number): number { return n <= 1 ? 1 : n * fac(n - 1) }',
      noArrow('reads its own name `fac`', 'has no name of its own'), '1:19'],
    ['export const g = function me(): number {\n  const g = 1\n  return me() + g\n}',
      noArrow('reads its own name `me`', 'has no name of its own'), '1:18'],
  ];
  for (const [source, message, place] of refused) {
    await assert.rejects(arkts(source), (e) => e.code === 'GenericFailure' && e.message.includes(message) &&
      e.message.includes(`--> /p/a.zek:${place}\n`), source);
  }
  const kept = [
    ['arguments of a function without parameters, read in its arrow too',
      'export const sum = function (): number {\n  let t = 0\n  const at = (i: number): number => arguments[i] as number\n' +
        '  for (let i = 0; i < arguments.length; i++) t += at(i)\n  return t\n}',
      'export const sum = (...args: Object[]): number =>{\n    let t = 0;\n' +
        '    const at = (i: number): number =>args[i] as number;\n    for(let i = 0; i < args.length; i++)t += at(i);\n' +
        '    return t;\n};\n'],
    ['a generator nothing reads goes', 'const unused = function* (): Generator<number> { yield 1 }\nexport const k = 1',
      'export const k = 1;\n'],
    ["a constant's value that reads its own name reads the constant",
      'export const fact = function fac(n: number): number { return n <= 1 ? 1 : n * fac(n - 1) }',
      'export const fact = (n: number): number =>{\n    return n <= 1 ? 1 : n * fact(n - 1);\n};\n'],
    ["a function whose class reads the class's own `this` in a property's value",
      'export const make = function (): object { class Counter { static self: object = this } return new Counter() }',
      'export const make = (): object =>{\n    class Counter {\n        static self: object = this;\n    }\n' +
        '    return new Counter();\n};\n'],
  ];
  const texts = {};
  for (const [name, source, expected] of kept) {
    const code = await arkts(source);
    assert.strictEqual(code, expected, name);
    texts[name] = code;
  }
  assert.deepStrictEqual(arktsTypeErrors(texts), []);
});

// ArkTS has no generators: one of a declaration or a method fails at its place, unless dead-code
// elimination drops it.
test('toArkTSCode: generators fail at their place', async () => {
  const GENERATOR = 'a generator cannot be written as ArkTS, which has no generators; return the values it yields ' +
    'in an array, or an object of a class that hands them out one by one';
  const refused = [
    ['export function* gen(): Generator<number> { yield 1 }', '1:8'],
    ['export async function* gen(): AsyncGenerator<number> { yield 1 }', '1:8'],
    ['export class A {\n  *m(): Generator<number> { yield 1 }\n}', '2:3'],
    ['export function f(): number {\n  function* g(): Generator<number> { yield 1 }\n  let t = 0\n' +
      '  for (const x of g()) t += x\n  return t\n}', '2:3'],
    ['export default function* (): Generator<number> {}', '1:16'],
  ];
  for (const [source, place] of refused) {
    await assert.rejects(arkts(source), (e) => e.code === 'GenericFailure' && e.message.includes(GENERATOR) &&
      e.message.includes(`--> /p/a.zek:${place}\n`), source);
  }
  assert.strictEqual(await arkts('function* unused(): Generator<number> { yield 1 }\nexport const k = 1'),
    'export const k = 1;\n');
});

// What TypeScript's checker says of the calls: an object literal passed to a method a class
// inherits is typed by the parameter as one passed to the class's own method is (an instance of
// the runtime's class is no value of the module's interface), and a parameter written `any` that
// a call gives null takes null, as one given null by its default does.
test('toArkTSCode: inherited methods and parameters given null at a call keep what TypeScript checks', async () => {
  const cases = [
    ['literal arguments of inherited methods, a base two classes up, `super` calls',
      'export interface P { x: number }\nexport class B { constructor(p: P) {} m(p: P): number { return p.x } }\n' +
        'export class C extends B { constructor() { super({ x: 1 }) } n(): number { return super.m({ x: 2 }) + this.m({ x: 3 }) } }\n' +
        'export class D extends C { }\nexport function f(d: D): number { return d.m({ x: 4 }) + new D().m({ x: 5 }) }',
      'export interface P {\n    x: number;\n}\nexport class B {\n    constructor(p: P){}\n    m(p: P): number {\n' +
        '        return p.x;\n    }\n}\nexport class C extends B {\n    constructor(){\n        super({\n            x: 1\n' +
        '        });\n    }\n    n(): number {\n        return super.m({\n            x: 2\n        }) + this.m({\n' +
        '            x: 3\n        });\n    }\n}\nexport class D extends C {\n}\nexport function f(d: D): number {\n' +
        '    return d.m({\n        x: 4\n    }) + new D().m({\n        x: 5\n    });\n}\n'],
    ['`any` parameters given null or undefined by calls, and a result that returns one',
      'export function f(x: any): any { return x }\nexport const a = f(null)\nexport class K { constructor(z: unknown) {} }\n' +
        'export const k = new K(undefined)\nexport const g = (y: any): boolean => y === null\nexport const b = g(null)',
      'export function f(x: Object | null): Object | null {\n    return x;\n}\nexport const a = f(null);\nexport class K {\n' +
        '    constructor(z: Object | undefined){}\n}\nexport const k = new K(undefined);\n' +
        'export const g = (y: Object | null): boolean =>y === null;\nexport const b = g(null);\n'],
  ];
  const texts = {};
  for (const [name, source, expected] of cases) {
    texts[name] = await arkts(source);
    assert.strictEqual(texts[name], expected, name);
  }
  assert.deepStrictEqual(arktsTypeErrors(texts), []);
  // The checker itself refuses the forms written before: the runtime's object for the module's
  // interface, null for `Object`.
  const before = {
    literal: 'interface P { x: number }\nclass B { m(p: P): number { return p.x } }\nclass C extends B {}\n' +
      'new C().m(new ZEKJSONObject({ x: 1 }));',
    null: 'function f(x: Object): Object { return x }\nf(null);',
  };
  assert.deepStrictEqual(arktsTypeErrors(before).map((e) => e.split(' ').slice(0, 3).join(' ')),
    ['literal 4:11 TS2345', 'null 2:3 TS2345']);
});

test('toArkTSCode: the same bytes and map on repeat and in flight', async () => {
  const source = 'export function f(a?: string): number { return g(a) }\nconst unused = 2\nexport let n: Int = f()\n';
  const output = { sourceMap: '/maps' };
  const first = await zek.toArkTSCode(codeOptions(source, output));
  const parsed = JSON.parse(first);
  assert.strictEqual(JSON.parse(parsed.map).version, 3);
  assert.match(parsed.hash, /^[0-9a-f]+$/);
  const all = await Promise.all(Array.from({ length: 8 }, () => zek.toArkTSCode(codeOptions(source, output))));
  for (const out of all) assert.strictEqual(out, first);
  assert.deepStrictEqual(syntaxErrors(parsed.code), []);
});

test('toArkTS: code and map below outDir, unsafe paths refused', async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zek-arkts-'));
  try {
    const root = path.join(dir, 'src');
    fs.mkdirSync(path.join(root, 'pages'), { recursive: true });
    const filename = path.join(root, 'pages', 'index.zek');
    fs.writeFileSync(filename, 'function unused() {}\nexport const kept: Int = 1\n');
    const outDir = path.join(dir, 'out');
    const options = (output) => Buffer.from(JSON.stringify({
      input: { filename, root },
      output: { outDir, extname: 'ets', noColor: true, ...output },
    }));
    const result = JSON.parse(await zek.toArkTS(options({ sourceMap: path.join(dir, 'maps') })));
    assert.strictEqual(result.filename, 'pages/index.ets');
    assert.strictEqual(fs.readFileSync(path.join(outDir, 'pages', 'index.ets'), 'utf8'), 'export const kept: number = 1;\n');
    const map = JSON.parse(fs.readFileSync(path.join(dir, 'maps', 'pages', 'index.ets.map'), 'utf8'));
    assert.strictEqual(map.version, 3);

    const refused = [
      [{ extname: 'ets/../../escaped' }, /extname `ets\/..\/..\/escaped` holds a path separator/],
      [{ outFilename: '' }, /outFilename `` is empty/],
      [{ outDir: outDir + '\0x' }, /option `outDir` holds a NUL byte/],
    ];
    for (const [output, message] of refused) await assert.rejects(zek.toArkTS(options(output)), message);
    assert.ok(!fs.existsSync(path.join(dir, 'escaped.ets')));
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

// A static field whose value runs between two static blocks becomes an assignment in the merged
// block; the field keeps the type its value has whatever its operands hold, as ArkTS needs a
// type on every property.
test('toArkTSCode: static fields valued between static blocks keep a type', async () => {
  const cases = [
    ['text added to a string, a template, an assignment that adds text',
      "let s = ''\nexport class D { static x = 1\nstatic { s += 'a' }\nstatic z = (s += 'b')\nstatic t = `${s}!`\n" +
        "static u = 'n' + D.x\nstatic { s += 'c' } }",
      "let s = '';\nexport class D {\n    static x = 1;\n    static z: string;\n    static t: string;\n    static u: string;\n" +
        "    static{\n        s += 'a';\n        D.z = (s += 'b');\n        D.t = `${s}!`;\n        D.u = 'n' + D.x;\n" +
        "        s += 'c';\n    }\n}\n"],
    ['arithmetic and shifts with a number, an assignment that subtracts one',
      'export class E { static n = 2\nstatic { E.n++ }\nstatic m = E.n * 3\nstatic k = (E.n -= 1)\nstatic h = 1 << E.n\n' +
        'static { E.n *= E.m } }',
      'export class E {\n    static n = 2;\n    static m: number;\n    static k: number;\n    static h: number;\n' +
        '    static{\n        E.n++;\n        E.m = E.n * 3;\n        E.k = (E.n -= 1);\n        E.h = 1 << E.n;\n' +
        '        E.n *= E.m;\n    }\n}\n'],
    ['an array of numbers, a private field',
      'export class F { static { F.x = 1 }\nstatic #z = [1, 2]\nstatic x: number\nstatic { F.x += F.#z.length } }',
      'export class F {\n    static #z: number[];\n    static x: number;\n    static{\n        F.x = 1;\n' +
        '        F.#z = [\n            1,\n            2\n        ];\n        F.x += F.#z.length;\n    }\n}\n'],
    ['an object literal and an array of them: the JSON object, as where the field keeps its value',
      'export class G { static { G.n = 1 }\nstatic o = { k: 1 }\nstatic list = [{ a: 1 }, { b: 2 }]\nstatic n: number\n' +
        'static { G.n += G.list.length } }',
      'export class G {\n    static o: ZEKJSONObject;\n    static list: ZEKJSONObject[];\n    static n: number;\n' +
        '    static{\n        G.n = 1;\n        G.o = {\n            k: 1\n        };\n        G.list = [\n            {\n' +
        '                a: 1\n            },\n            {\n                b: 2\n            }\n        ];\n' +
        '        G.n += G.list.length;\n    }\n}\n'],
  ];
  const texts = {};
  for (const [name, source, expected] of cases) {
    texts[name] = await arkts(source);
    assert.strictEqual(texts[name], expected, name);
  }
  assert.deepStrictEqual(arktsTypeErrors(texts), []);
  // A value whose type it does not show leaves the field without one: it fails at the field.
  const UNTYPED = 'a static field whose value is computed between two static blocks cannot be written as ArkTS ' +
    'without a type';
  const refused = [
    ['function f(): number { return 1 }\nexport class D { static { f() }\n  static z = f()\nstatic { f() } }', '3:3'],
    ["export class D { static { D.s = 'a' }\n  static s: string\n  static #t = D.s\nstatic { D.s += D.#t } }", '3:3'],
    ['export class C { static { f() }\n  static made = new C()\n  static self = this\nstatic { f() } }', '2:3'],
  ];
  for (const [source, place] of refused) {
    await assert.rejects(arkts(source), (e) => e.code === 'GenericFailure' && e.message.includes(UNTYPED) &&
      e.message.includes(`--> /p/a.zek:${place}\n`), source);
  }
});

// ArkTS writes `any` and `unknown` as `Object`, which declares only the members every object
// has: a member of a value so typed, or cast to such a type, fails at its place where it stays,
// unless the code narrows the name where it could be read as a type of more members.
test('toArkTSCode: a member of a value typed `any` fails at its place', async () => {
  const member = (value, name, keyword = 'any', how = 'typed') => `a member of a value ${how} \`${keyword}\` (\`${value}.${name}\`) ` +
    `cannot be written as ArkTS, which writes that type \`Object\`, a type without the member \`${name}\`; give the value a ` +
    `type that declares \`${name}\`, or cast it to one where the member is used`;
  const BY_KEY = 'a member of a value typed `any` (`o[...]`) cannot be written as ArkTS, which writes that type `Object`, a ' +
    'type without members read by key; give the value a type that declares them, or cast it to one where the member is used';
  const refused = [
    ['export function f(o: any): number {\n  return o.k\n}', member('o', 'k'), '2:10'],
    ['export function f(o: any, k: string): Object {\n  return o[k]\n}', BY_KEY, '2:10'],
    ['export function run(o: any): void {\n  o.start()\n}', member('o', 'start'), '2:3'],
    ['export function set(o: unknown): void {\n  o.v = 1\n}', member('o', 'v', 'unknown'), '2:3'],
    ['export function f(): number {\n  let o: any = null\n  return o!.k\n}', member('o', 'k'), '3:10'],
    ['export const f = (o?: any): number => o?.k ?? 0', member('o', 'k'), '1:39'],
    ['export class A {\n  m(o: any): string {\n    return o.name\n  }\n}', member('o', 'name'), '3:12'],
    ['export class K {\n  constructor(o: any) {\n    console.log(o.k)\n  }\n}', member('o', 'k'), '3:17'],
    ['export class Store {\n  data: any = null\n  count(): number {\n    return this.data.count\n  }\n}',
      member('this.data', 'count'), '4:12'],
    ['export function total(items: any[]): number {\n  let t = 0\n  for (const it of items) t += it.price\n  return t\n}',
      member('it', 'price'), '3:32'],
    ['export function first(...args: Array<any>): number {\n  return args[0].n\n}', member('args[...]', 'n'), '2:10'],
    ['export function f(p: P): number {\n  return (p as any).k\n}\nexport class P { k = 1 }', member('', 'k', 'any', 'cast to'), '2:10'],
  ];
  for (const [source, message, place] of refused) {
    await assert.rejects(arkts(source), (e) => e.code === 'GenericFailure' && e.message.includes(message) &&
      e.message.includes(`--> /p/a.zek:${place}\n`), source);
  }
  const kept = [
    ["the members every object has", 'export function f(o: any): string { return o.toString() + o.hasOwnProperty("a") }',
      'export function f(o: Object): string {\n    return o.toString() + o.hasOwnProperty("a");\n}\n'],
    ['a name narrowed by `instanceof` and `typeof`',
      'export class P { k: number = 1 }\nexport function f(o: any): number { if (o instanceof P) return o.k; ' +
        'return typeof o === "string" ? o.length : 0 }',
      'export class P {\n    k: number = 1;\n}\nexport function f(o: Object): number {\n    if (o instanceof P) return o.k;\n' +
        '    return typeof o === "string" ? o.length : 0;\n}\n'],
    ['a parameter of another type binding the name inside',
      'export class P { k: number = 1 }\nexport function f(o: any): number { const g = (o: P): number => o.k; return g(new P()) }',
      'export class P {\n    k: number = 1;\n}\nexport function f(o: Object): number {\n    const g = (o: P): number =>o.k;\n' +
        '    return g(new P());\n}\n'],
    ['an array of such values cast where it is read, and its own members',
      'export class P { price: number = 1 }\nexport function total(items: any[]): number { let t = items.length; ' +
        'for (const it of items as P[]) t += it.price; return t }',
      'export class P {\n    price: number = 1;\n}\nexport function total(items: Object[]): number {\n    let t = items.length;\n' +
        '    for (const it of items as P[])t += it.price;\n    return t;\n}\n'],
    ['a function nothing reads goes with its member', 'function unused(o: any): number { return o.k }\nexport const k = 1',
      'export const k = 1;\n'],
  ];
  const texts = {};
  for (const [name, source, expected] of kept) {
    texts[name] = await arkts(source);
    assert.strictEqual(texts[name], expected, name);
  }
  assert.deepStrictEqual(arktsTypeErrors(texts), []);
});

// The copies that object rest and empty patterns call in a bundle, and the key a computed key
// of a rest pattern excludes, are declared in it with a type on every parameter and on the
// result, and call no function left untyped; the bundle prints what its source prints.
test('bundleArkTS: the copy functions of rest and empty patterns are typed', async () => {
  const EMPTY = 'function _object_destructuring_empty(o: null | undefined | Object): Object {\n' +
    '    if (o === null || o === undefined) throw new TypeError("Cannot destructure " + o);\n    return o;\n}\n';
  const LOOSE = 'function _object_without_properties_loose(source: null | undefined | Object, excluded: string[]): ZEKJSONObject {\n' +
    '    if (source == null) return {};\n    let target = new ZEKJSONObject({});\n    let keys = Object.keys(source);\n' +
    '    for(let i = 0; i < keys.length; i++){\n        let key = keys[i];\n        if (excluded.indexOf(key) >= 0) continue;\n' +
    '        target[key] = Reflect.get(source, key);\n    }\n    return target;\n}\n';
  const KEY = 'function _to_property_key(arg: null | undefined | Object): string {\n    return String(arg);\n}\n';
  const cases = [
    ['a rest pattern and an empty one',
      'interface P { k: number; j: number }\n' +
        'function others(p: P): Object {\n  const { k, ...rest } = p\n  console.log(k)\n  return rest\n}\n' +
        'function all(p: P): Object {\n  const { ...copy } = p\n  return copy\n}\n' +
        'console.log(JSON.stringify(others({ k: 1, j: 2 })), JSON.stringify(all({ k: 3, j: 4 })))\n',
      EMPTY + LOOSE, ['1', '{"j":2} {"k":3,"j":4}']],
    ['a rest pattern beside a computed key: the key excluded is the text of its value',
      'interface P { k: number; j: number; 1: string }\nconst K = "k"\nconst N = 1\n' +
        'function others(p: P): Object {\n  const { [K]: picked, [N]: one, ...rest } = p\n  console.log(picked, one)\n  return rest\n}\n' +
        'console.log(JSON.stringify(others({ k: 1, j: 2, 1: "a" })))\n',
      LOOSE + KEY, ['1 a', '{"j":2}']],
  ];
  const dir = require('./temp_dirs')('zek-arkts-')();
  const texts = {};
  for (const [name, source, helpers, printed] of cases) {
    fs.writeFileSync(path.join(dir, 'main.zek'), source);
    const out = path.join(dir, 'out');
    const options = { input: { filename: path.join(dir, 'main.zek'), root: dir },
      output: { outDir: out, extname: 'ets', noColor: true } };
    const result = JSON.parse(await zek.bundleArkTS(Buffer.from(JSON.stringify(options))));
    const code = fs.readFileSync(path.join(out, result.filename), 'utf8');
    assert.ok(code.startsWith(helpers) && !code.slice(helpers.length).includes('function _'), `${name}\n${code}`);
    texts[name] = code;
    const lines = [];
    const js = ts.transpileModule(code, { compilerOptions: { target: ts.ScriptTarget.ES2020 } }).outputText;
    // The runtime's JSON object keeps the entries it is given; assign copies as Object's does.
    const json = class { constructor(entries) { Object.assign(this, entries); } static assign(...xs) { return Object.assign(...xs); } };
    new Function('ZEKJSONObject', 'console', js)(json, { log: (...xs) => lines.push(xs.map(String).join(' ')) });
    assert.deepStrictEqual(lines, printed, name);
  }
  assert.deepStrictEqual(arktsTypeErrors(texts), []);
});

// ArkTS reads the dialect's numeric type names (Int, Long, Double, ...) as `number` wherever
// they stand: a type the module declares or imports so named, a value it exports so, and a
// local value so named beside a `number` of its own, or a value of another such name, fail at
// the name; local values of one such name read `number` in every use, and a member or enum member keeps its name.
test('toArkTSCode: declarations named like a numeric type fail at their name', async () => {
  const named = (construct, name, also = '') => `${construct} named \`${name}\` cannot be written as ArkTS, which reads ` +
    `\`${name}\`, a numeric type name of the dialect, as \`number\` wherever it stands${also}; give it another name`;
  const refused = [
    ['export class Int { v = 1 }\nexport const a: Int = new Int()', named('a class', 'Int'), '1:14'],
    ['export function f(): number {\n  class Byte { v = 2 }\n  return new Byte().v\n}', named('a class', 'Byte'), '2:9'],
    ['const Long = class { v = 1 }\nexport const b = new Long()', named('a class', 'Long'), '1:7'],
    ['export default class UInt {}', named('a class', 'UInt'), '1:22'],
    ['export interface Double { x: number }\nexport const d: Double = { x: 1 }', named('an interface', 'Double'), '1:18'],
    ['export type Float = string\nexport const f: Float = "a"', named('a type alias', 'Float'), '1:13'],
    ['export enum Short { A, B }\nexport const s = Short.A', named('an enum', 'Short'), '1:13'],
    ['export function f<Int>(x: Int): Int { return x }', named('a type parameter', 'Int'), '1:19'],
    ["import { Int } from './m'\nexport const i: Int = new Int()", named('an import', 'Int'), '1:10'],
    ["import type { Double } from './m'\nexport let d: Double | null = null", named('an import', 'Double'), '1:15'],
    ["import Long from './m'\nexport const l: Long = new Long()", named('an import', 'Long'), '1:8'],
    ["import * as ULong from './m'\nexport const l = ULong.x", named('an import', 'ULong'), '1:13'],
    ['export const Int = 5', named('an exported variable', 'Int'), '1:14'],
    ['export function Float(): number { return 1 }', named('an exported function', 'Float'), '1:17'],
    ['const Int = 1\nexport { Int }', named('an export', 'Int'), '2:10'],
    ['export class \\u0049nt {}', named('a class', 'Int'), '1:14'],
    ['const number = 5\nexport function f(Int: number): number { return number + Int }',
      named('a value', 'Int', ', as it does a value `number` of the module'), '2:19'],
    ['export function f(Long: number): number {\n  const number = 1\n  return Long + number\n}',
      named('a value', 'Long', ', as it does a value `number` of the module'), '1:19'],
    ['function Float(): number { return 1 }\nexport function g(): number {\n  let Int = 1\n  return Int + Float()\n}',
      named('a value', 'Int', ', as it does a value `Float` of the module'), '3:7'],
  ];
  for (const [source, message, place] of refused) {
    await assert.rejects(arkts(source), (e) => e.code === 'GenericFailure' && e.message.includes(message) &&
      e.message.includes(`--> /p/a.zek:${place}\n`), source);
  }
  const kept = [
    ['a parameter named like one, typed by another', 'export function f(Int: string): string {\n  let n: Long = 1\n  return Int + n\n}',
      'export function f(number: string): string {\n    let n: number = 1;\n    return number + n;\n}\n'],
    ['a local function and variable of one name, shadowed', 'function Float(): number { return 1 }\nexport function g(): number {\n' +
      '  let Float = 1\n  Float = 2\n  return Float\n}\nexport const h = Float()',
      'function number(): number {\n    return 1;\n}\nexport function g(): number {\n    let number = 1;\n    number = 2;\n' +
        '    return number;\n}\nexport const h = number();\n'],
    ['members and enum members keep their names',
      'export class A { Int: number = 1; Long(): Double { return 1 } }\nexport enum E { Int, Long }\nexport const o = new A().Int + E.Long',
      'export class A {\n    Int: number = 1;\n    Long(): number {\n        return 1;\n    }\n}\nexport enum E {\n    Int,\n    Long\n}\n' +
        'export const o = new A().Int + E.Long;\n'],
    ['an export renamed', 'const Int = 1\nexport { Int as Whole }', 'const number = 1;\nexport { number as Whole };\n'],
  ];
  const texts = {};
  for (const [name, source, expected] of kept) {
    texts[name] = await arkts(source);
    assert.strictEqual(texts[name], expected, name);
  }
  assert.deepStrictEqual(arktsTypeErrors(texts), []);
});
