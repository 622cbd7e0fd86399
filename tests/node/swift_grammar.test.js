'use strict';
// Everyday programs through the Swift road, read back by an independent Swift grammar: every
// single-file output (toSwiftCode) and every bundle (bundleSwift) must parse without an error,
// and the forms Swift has no text for must be refused naming the construct and its place. The
// grammar's known false alarms stay listed (swift_reader.js) only while they still are some.
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const zek = require('./swift_reader').readingSwift(require('../..'));
const { FALSE_ALARMS, swiftSyntaxErrors, assertSwift } = require('./swift_reader');

const tempDir = require('./temp_dirs')('zek-swift-grammar-');

const codeOptions = (source, input = {}) => Buffer.from(JSON.stringify({
  input: { filename: '/p/a.zek', root: '/p', fileContent: source, ...input },
  output: { noColor: true },
}));
const swift = async (source, input) => JSON.parse(await zek.toSwiftCode(codeOptions(source, input))).code;

const PROGRAMS = [
  ['a class with a constructor, fields and methods',
    'export class Counter {\n  private count: number = 0\n  constructor(public step: number) {}\n' +
    '  inc(): number { this.count += this.step; return this.count }\n  get value(): number { return this.count }\n}\n'],
  ['inheritance and super calls',
    'class Animal { constructor(public name: string) {} speak(): string { return this.name } }\n' +
    'class Dog extends Animal { constructor(name: string) { super(name) } override speak(): string { return "woof " + super.speak() } }\n'],
  ['an abstract class and its implementation',
    'abstract class Shape { abstract area(): number; describe(): string { return `area ${this.area()}` } }\n' +
    'class Square extends Shape { constructor(private side: number) { super() } area(): number { return this.side * this.side } }\n'],
  ['static members', 'class Ids { static next: number = 0; static take(): number { Ids.next += 1; return Ids.next } }\n'],
  ['an interface a class implements',
    'interface Greeter { greet(name: string): string }\nclass Hello implements Greeter { greet(name: string): string { return "hi " + name } }\n'],
  ['an object literal typed by an interface', 'interface Point { x: number; y: number }\nconst origin: Point = { x: 0, y: 0 }\n'],
  ['an interface object returned with shorthand properties',
    'interface User { id: number; name: string; nick?: string }\n' +
    'function makeUser(id: number, name: string): User { return { id, name } }\n'],
  ['an interface object with a method reading this',
    'interface Named { name: string; label(): string }\nconst n: Named = { name: "a", label() { return "<" + this.name + ">" } }\n'],
  ['an interface object holding a closure and a nested object',
    'interface Size { w: number; h: number }\ninterface Box { size: Size; onTap: () => void }\n' +
    'function box(w: number, tap: () => void): Box { return { size: { w, h: w }, onTap: tap } }\n'],
  ['an interface that extends another', 'interface A { a: number }\ninterface B extends A { b: string }\nconst v: B = { a: 1, b: "x" }\n'],
  ['a type alias of an object type', 'type Pair = { left: number; right: number }\nconst p: Pair = { left: 1, right: 2 }\n'],
  ['a numeric enum and a switch over it',
    'enum Color { Red, Green, Blue }\nfunction name(c: Color): string {\n  switch (c) {\n    case Color.Red: return "red"\n' +
    '    case Color.Green: return "green"\n    default: return "blue"\n  }\n}\n'],
  ['a string enum', 'enum Dir { Up = "up", Down = "down" }\nlet d: Dir = Dir.Up\n'],
  ['a switch with fall-through and a default in the middle',
    'function f(x: number): number { let r = 0\n  switch (x) { case 1: r = 1; case 2: r += 2; break; default: r = -1 }\n  return r }\n'],
  ['generic functions and classes',
    'function first<T>(xs: T[]): T | null { return xs.length > 0 ? xs[0] : null }\n' +
    'class Stack<T> { private items: T[] = []; push(x: T): void { this.items.push(x) } size(): number { return this.items.length } }\n'],
  ['optional chaining and nullish coalescing',
    'interface Cfg { name?: string }\nfunction title(c: Cfg | null): string { return c?.name ?? "untitled" }\n'],
  ['optional parameters and defaults', 'function greet(name: string, greeting: string = "hello", mark?: string): string { return greeting + name }\ngreet("a")\n'],
  ['closures passed to functions',
    'const xs: number[] = [1, 2, 3]\nconst doubled = xs.map((x: number) => x * 2)\nconst big = xs.filter((x) => x > 1)\n' +
    'xs.forEach(function (x: number) { console.log(x) })\n'],
  ['rest parameters of a closure and of a function type',
    'const count = (...xs: number[]) => xs.length\nlet log: (a: number, ...r: string[]) => void\ncount(1, 2)\n'],
  ['a closure stored and called', 'const add = (a: number, b: number): number => a + b\nconst s = add(1, 2)\n'],
  ['a closure that captures a local', 'function counter(): () => number { let n = 0; return () => { n += 1; return n } }\n'],
  ['a named function expression that calls itself',
    'const xs = [3]\nxs.forEach(function countdown(n: number) { if (n > 0) countdown(n - 1) })\n'],
  ['a constant bound to a function of its name', 'const fact = function fact(n: number): number { return n < 2 ? 1 : n * fact(n - 1) }\n'],
  ['async functions and await',
    'async function load(id: number): Promise<string> { return "item " + id }\n' +
    'async function both(): Promise<string> { const a = await load(1); const b = await load(2); return a + b }\n'],
  ['a promise made by hand', 'function delay(ms: number): Promise<number> { return new Promise<number>((resolve, reject) => { resolve(ms) }) }\n'],
  ['try, catch and finally',
    'function safe(f: () => number): number {\n  try { return f() } catch (e) { console.log(e); return -1 } finally { console.log("done") }\n}\n'],
  ['throwing errors', 'function check(n: number): number { if (n < 0) { throw new Error("negative") } return n }\n'],
  ['for loops of every kind',
    'let total = 0\nfor (let i = 0; i < 10; i++) { total += i }\nfor (const x of [1, 2]) { total += x }\n' +
    'const o: any = {}\nfor (const k in o) { console.log(k) }\nlet j = 0\nwhile (j < 3) { j++ }\ndo { j-- } while (j > 0)\n'],
  ['labelled loops and a labelled block',
    'outer: for (const a of [1, 2]) { for (const b of [3, 4]) { if (a === b) continue outer; if (b > 3) break outer } }\n' +
    'check: { if (Math.random() > 0.5) break check; console.log("lucky") }\n'],
  ['a comma sequence in a loop update and a statement', 'let a = 0, b = 10\nfor (; a < b; a++, b--) { }\na++, b++\n'],
  ['a returned sequence', 'function next(a: number): number { return (a++, a + 1) }\n'],
  ['void calls', 'function log(): number { return 1 }\nvoid log()\nconst f = () => void log()\nconst g = () => void 0\n'],
  ['template literals and string methods', 'const name = "world"\nconst s = `hello ${name}, ${name.length} letters`\nconst up = s.toUpperCase()\n'],
  ['arrays and maps', 'const m = new Map<string, number>()\nm.set("a", 1)\nconst xs: Array<number> = [1, 2]\nconst has = m.has("a")\nconst s = new Set<string>()\n'],
  ['JSON objects', 'const o = { a: 1, b: "two", c: [1, 2], d: { e: true } }\nconst t = JSON.stringify(o)\n'],
  ['typed JSON parsing', 'type Person = { name: string; age?: number }\nconst p = JSON.parse<Person>("{}")\n'],
  ['booleans, null and optional booleans', 'let flag: boolean = false\nlet maybe: boolean | null = null\nlet n: number | null = null\nflag = !flag\n'],
  ['instanceof, typeof and casts', 'class A {}\nfunction test(x: any): boolean { return x instanceof A || typeof x === "string" }\nconst a = (1 as any) as number\n'],
  ['a getter and setter pair', 'class T { private _v: number = 0; get v(): number { return this._v } set v(x: number) { this._v = x } }\n'],
  ['an accessor field', 'class Cell { accessor value: number = 1 }\n'],
  ['satisfies and type assertions', 'interface Q { a: number }\nconst c = { a: 1 } satisfies Q\nconst n = <number>(c as any).a\n'],
  ['imports of Swift modules', 'import { Foo } from "UIKit"\nimport "Foundation"\nconst f = new Foo()\n'],
  ['a class expression bound to a name', 'const Local = class { n: number = 1 }\nconst l = new Local()\n'],
  ['a class declared in a function', 'function make(): number { class Inner { v: number = 2 } return new Inner().v }\n'],
  ['nested functions', 'function outer(n: number): number { function inner(m: number): number { return m * 2 } return inner(n) }\n'],
  ['default export of a function and of a value', 'export default function main(): void { console.log("main") }\n'],
  ['exported declarations', 'export const PI = 3.14\nexport function area(r: number): number { return PI * r * r }\nexport class Circle { r: number = 1 }\n'],
  ['a type alias of a function type', 'type Handler = (ev: string) => void\nfunction on(h: Handler): void { h("x") }\n'],
  ['math and numbers', 'const x = Math.max(1, 2) + Math.floor(2.5) % 2\nconst y = Number.MAX_VALUE / 3\nconst z = 2 ** 8\n'],
  ['loops with a single statement for a body', 'let i = 3\nwhile (i > 0) i--\ndo i++; while (i < 3)\nfor (const x of [1]) if (x) break\n'],
  ['parameters without types and a typed catch', 'function id(a) { return a }\ntry { id(1) } catch (e: any) { console.log(e) }\n'],
  ['a tuple type', 'function pair(): [number, string] { return [1, "a"] }\n'],
  ['decorated function declarations', '@throws function h(): void {}\n@keyword("final") function f(): void {}\n'],
  ['spreads in array literals',
    'const a: number[] = [1, 2]\nconst b = [...a, 3]\nconst c = [0, ...a, ...b]\nconst s = "h\u00e9"\nconst chars = [...s, ..."x"]\n' +
    'const n = [...a].length\nfunction copy(xs: string[]): string[] { return [...xs] }\n'],
  ['negations and signs of negations', 'let x = 1\nconst y = !!x\nconst z = -(-x)\nconst w = - -x\nconst v = !-x\n'],
  ['a statement under two labels',
    'outer: inner: for (const a of [1, 2]) { if (a > 1) continue outer; break inner }\nfirst: second: { break first }\n'],
  ['functions that return values without a declared type',
    'function count(...xs: number[]) { return xs.length }\nfunction pick(a: number) { if (a > 1) { return a } }\n' +
    'class P { name() { return "p" } }\nexport default function main() { return 2 }\n'],
  ['enum values computed from constants', 'enum Flags { None = 0, A = 1 << 0, B = 1 << 1, AB = A | B, C = Flags.AB + 1 }\n'],
  ['declared names and the absent value',
    'declare const __DEV__: boolean\ndeclare class Native { m(): void }\nlet a = null\nlet b = undefined\nif (__DEV__) { a = 1 }\n'],
  ['logical assignments', 'let f = false\nf ||= true\nf &&= false\nconst o: any = {}\no.a.b ??= 1\n'],
  ['the types of this, symbols and the absent value',
    'class R { me(): this { return this } }\nfunction on(this: R, n: number): void {}\nlet s: symbol = Symbol("k")\nlet u: undefined\n'],
  ['number literals Swift writes otherwise', 'const a = .5\nconst b = 5.\nconst c = 0XFF\nconst d = 0xffffffffffffffffff\n'],
  ['if, else if and ternaries', 'function sign(n: number): number { if (n > 0) { return 1 } else if (n < 0) { return -1 } return n === 0 ? 0 : NaN }\n'],
];

// Forms with no Swift text: each is refused naming the construct, the file, line and column.
const REFUSED = [
  ['a class static block', 'class K {\n  static n = 1\n  static { K.n = 2 }\n}\n', 'a class static block cannot be written as Swift', '3:3'],
  ['the in operator', 'const o: any = {}\nconst has = "k" in o\n', 'the `in` operator cannot be written as Swift', '2:13'],
  ['a BigInt literal', 'const big = 10n\n', 'a BigInt literal cannot be written as Swift', '1:13'],
  ['a private name', 'class A {\n  #x = 1\n}\n', 'the private name `#x` cannot be written as Swift', '2:3'],
  ['a spread in an object literal', 'const b = { a: 1 }\nconst c = { ...b, d: 2 }\n', 'a spread in an object literal cannot be written as Swift', '2:13'],
  ['a closure parameter default', 'const c = (n: number = 1) => n\n', 'a default value of a closure parameter cannot be written as Swift', '1:12'],
  ['an assignment as a labelled value', 'f(a = b = 2)\n', 'an assignment used as the value of a labelled argument cannot be written as Swift', '1:3'],
  ['a sequence used as a value', 'const x = (f(), g())\n', 'a comma sequence used as a value cannot be written as Swift', '1:12'],
  ['a voided call used as a value', 'const x = void f()\n', '`void` used as a value cannot be written as Swift', '1:11'],
  ['an existential type without any or some', 'let x: SwiftExistentialType<Foo, P>\n',
    'a SwiftExistentialType without a type, or whose first type is no `any` or `some` cannot be written as Swift', '1:8'],
  ['a relative import', 'import { a } from "./def"\nconst b = a\n',
    'the import of "./def", a file of the program, cannot be written as Swift: a single Swift file imports modules alone', '1:19'],
  ['a package name that is no Swift module', 'import { s } from "@local/strings"\nconst b = s\n',
    'import source "@local/strings" cannot be written as a Swift module name', '1:19'],
  ['a method of an interface object reading a local',
    'interface Q { n: number; get(): number }\nfunction make(k: number): Q {\n  return { n: 1, get() { return k } }\n}\n',
    'a method of an object typed by the interface `Q` that reads `k` of the code around it cannot be written as Swift', '3:33'],
  ['an optional method signature', 'interface L {\n  on?(): void\n}\n', 'an optional method signature cannot be written as Swift', '2:3'],
  ['a call signature', 'interface F {\n  (a: number): string\n}\n', 'a call signature cannot be written as Swift', '2:3'],
  ['an indexed access type', 'type A = { a: number }\ntype B = A["a"]\n', 'an indexed access type cannot be written as Swift', '2:10'],
  ['a default-exported class without a name', 'export default class {\n}\n',
    'a default-exported class without a name cannot be written as Swift', '1:1'],
  ['a constructor type', 'class C {}\nlet make: new () => C\n', 'a constructor type cannot be written as Swift', '2:11'],
  ['a generic function type', 'type Id = <T>(t: T) => T\n', 'a generic function type cannot be written as Swift', '1:11'],
  ['a default-exported function without a name', 'export default function () {\n}\n',
    'a default-exported function without a name cannot be written as Swift', '1:1'],
  ['a class expression used as a value', 'function f(): any { return class { } }\n',
    'a class expression used as a value cannot be written as Swift; declare the class', '1:28'],
  ['a spread argument', 'function f(...xs: number[]): number { return xs.length }\nconst a = [1]\nf(...a)\n',
    'a spread argument cannot be written as Swift', '3:3'],
  ['a spread argument of a construction', 'class K { constructor(...xs: number[]) {} }\nconst k = new K(...[1])\n',
    'a spread argument cannot be written as Swift', '2:17'],
  ['import.meta', 'const u = import.meta\n', '`import.meta` cannot be written as Swift', '1:11'],
  ['an assignment used as a value', 'let a = 1\nlet b = 2\na = b = 3\n', 'an assignment used as a value cannot be written as Swift', '3:5'],
  ['a variable with neither a type nor a value that its next statement does not assign',
    'function f(c: boolean): number {\n  let u\n  if (c) { u = 1 }\n  return 0\n}\n',
    'the variable `u`, declared with neither a type nor a value, cannot be written as Swift; give it a type', '2:7'],
  ['an assignment in a condition', 'let x = 0\nwhile ((x = x + 1) < 3) {}\n', 'an assignment used as a value cannot be written as Swift', '2:9'],
  ['a compound assignment to a member of a computed object, used as a value', 'const o: any = {}\nconst y = (o.a.b ??= 1)\n',
    'a compound assignment whose target\'s object is computed cannot be written as Swift', '2:12'],
  ['a compound assignment to an element whose key has effects', 'let xs: number[] = [1]\nlet i = 0\nxs[i++] ||= 2\n',
    'a compound assignment to an element whose key has effects cannot be written as Swift', '3:1'],
  ['an enum value computed at run time', 'enum E {\n  A = "a".length\n}\n',
    'the enum member A, whose value is neither a literal nor a constant number, cannot be written as Swift', '2:7'],
  ['two enum members of one value, from two declarations merged', 'enum E { a, b }\nenum E {\n  c = 1\n}\n',
    'the enum members b and c of E have one value, which cannot be written as Swift: a Swift raw value names one case', '3:3'],
  ['a named function expression whose name is used outside it',
    'const walk = 1\ng(function walk(n: number) { walk(n) })\n',
    'the function expression `walk`, whose name the code around it also uses, cannot be written as Swift', '2:12'],
];

test('toSwiftCode: everyday programs are Swift an independent grammar reads', async () => {
  for (const [what, source] of PROGRAMS) {
    assertSwift(await swift(source), what);
    // With the comments kept: one ahead of the program and one at the end of every line.
    const commented = `/* head */\n${source.replace(/\n/g, ' // note\n')}`;
    assertSwift(await swift(commented, { comments: true }), `${what}, with comments`);
  }
});

test('toSwiftCode: forms with no Swift text are refused at their place', async () => {
  for (const [what, source, message, place] of REFUSED) {
    await assert.rejects(zek.toSwiftCode(codeOptions(source)),
      (e) => e.code === 'GenericFailure' && e.message.includes(message) && e.message.includes(`(at /p/a.zek:${place})`),
      what);
  }
  const tsx = Buffer.from(JSON.stringify({
    input: { filename: '/p/a.tsx', root: '/p', fileContent: 'const j = <div>hi</div>\n', parseOptions: { tsx: true } },
    output: { noColor: true },
  }));
  await assert.rejects(zek.toSwiftCode(tsx), (e) => e.message.includes('JSX cannot be written as Swift (at /p/a.tsx:1:11)'));
  // The runtime's arrays have no form that joins them.
  const zekArrays = Buffer.from(JSON.stringify({
    input: { filename: '/p/a.zek', root: '/p', fileContent: 'const a = [1]\nconst b = [0, ...a]\n' },
    output: { noColor: true, transform: { enableSwiftZekArray: true } },
  }));
  await assert.rejects(zek.toSwiftCode(zekArrays), (e) => e.message.includes(
    "a spread in an array literal of the runtime's ZEKArray arrays cannot be written as Swift (at /p/a.zek:2:15)"));
});

// Small graphs of modules, bundled into one Swift file.
const GRAPHS = [
  ['named, default and namespace imports', {
    'main.zek': "import { add, PI } from './math'\nimport greet from './greet'\nimport * as util from './util'\n" +
      'export function run(): number {\n  console.log(greet("x"), util.twice(PI))\n  return add(PI, 1)\n}\n',
    'math.zek': 'export const PI = 3\nexport function add(a: number, b: number): number { return a + b }\n',
    'greet.zek': "export default function greet(name: string): string { return 'hi ' + name }\n",
    'util.zek': 'export function twice(n: number): number { return n * 2 }\n',
  }],
  ['a class imported and extended', {
    'main.zek': "import { Base } from './base'\nexport class Child extends Base { override name(): string { return 'child' } }\n",
    'base.zek': "export class Base { name(): string { return 'base' } }\n",
  }],
  ['an interface from another module typing a literal', {
    'main.zek': "import { Point } from './types'\nexport const origin: Point = { x: 0, y: 0 }\n",
    'types.zek': 'export interface Point { x: number; y: number }\n',
  }],
  ['an enum shared between modules', {
    'main.zek': "import { Mode } from './mode'\nexport function isOn(m: Mode): boolean { return m === Mode.On }\n",
    'mode.zek': 'export enum Mode { On, Off }\n',
  }],
  ['async code across modules', {
    'main.zek': "import { fetchName } from './api'\nexport async function show(): Promise<void> { const n = await fetchName(); console.log(n) }\n",
    'api.zek': 'export async function fetchName(): Promise<string> { return "n" }\n',
  }],
  ['a module imported for its effects and a name in two modules', {
    'main.zek': "import './side'\nimport { value as other } from './other'\nconst value = 1\nexport const sum = value + other\n",
    'side.zek': "console.log('side')\n",
    'other.zek': 'export const value = 2\n',
  }],
  ['modules importing each other', {
    'main.zek': "import { b } from './b'\nexport function a(): number { return 1 }\nexport function m(): number { return b() }\n",
    'b.zek': "import { a } from './main'\nexport function b(): number { return a() + 1 }\n",
  }],
  ['an external Swift module beside the bundled ones', {
    'main.zek': "import { Label } from 'UIKit'\nimport { title } from './t'\nexport const l = new Label(title)\n",
    't.zek': "export const title = 'hello'\n",
  }],
  ['generic helpers across modules', {
    'main.zek': "import { Box } from './box'\nexport const b = new Box<number>(1)\n",
    'box.zek': 'export class Box<T> { constructor(public value: T) {} get(): T { return this.value } }\n',
  }],
  ['closures and optional chaining across modules', {
    'main.zek': "import { find } from './find'\nexport const n = find([1, 2], (x: number) => x > 1) ?? 0\n",
    'find.zek': 'export function find(xs: number[], p: (x: number) => boolean): number | null {\n' +
      '  for (const x of xs) { if (p(x)) return x }\n  return null\n}\n',
  }],
  ['errors thrown and caught across modules', {
    'main.zek': "import { parse } from './parse'\nexport function safe(s: string): number { try { return parse(s) } catch (e) { return 0 } }\n",
    'parse.zek': 'export function parse(s: string): number { if (s.length === 0) { throw new Error("empty") } return s.length }\n',
  }],
  ['an interface object returned from an imported function', {
    'main.zek': "import { make } from './make'\nexport const u = make(1)\n",
    'make.zek': 'export interface U { id: number }\nexport function make(id: number): U { return { id } }\n',
  }],
  ['spreads of an imported array and of a string', {
    'main.zek': "import { xs } from './xs'\nexport const b = [...xs, 3]\nconst s = 'ab'\nexport const d = [...s]\n",
    'xs.zek': 'export const xs: number[] = [1, 2]\n',
  }],
  ['a switch and labelled loops in a bundled module', {
    'main.zek': "import { kind } from './kind'\nexport const k = kind(2)\n",
    'kind.zek': 'export function kind(n: number): string {\n  scan: for (const x of [1, 2]) { if (x === n) break scan }\n' +
      '  switch (n) { case 1: return "one"; default: return "many" }\n}\n',
  }],
  // Swift's conditions and logical operators take a Bool alone: numbers and strings are tested.
  ['tests of numbers and strings in a bundled module', {
    'main.zek': "import { pick } from './pick'\nexport const p = pick(0, '')\n",
    'pick.zek': 'export function pick(n: number, s?: string): number {\n  if (!n || s) return 1\n  let k = n || 2\n' +
      '  k &&= 3\n  while (k) k--\n  return s ? k : n\n}\n',
  }],
];

async function bundleSwift(files) {
  const dir = tempDir();
  for (const [name, text] of Object.entries(files)) fs.writeFileSync(path.join(dir, name), text);
  const options = {
    input: { filename: path.join(dir, 'main.zek'), root: dir },
    output: { outDir: path.join(dir, 'out'), extname: 'swift', noColor: true },
  };
  const result = JSON.parse(await zek.bundleSwift(Buffer.from(JSON.stringify(options))));
  return { code: fs.readFileSync(path.join(dir, 'out', result.filename), 'utf8'), dir };
}

test('bundleSwift: everyday module graphs bundle into Swift an independent grammar reads', async () => {
  for (const [what, files] of GRAPHS) assertSwift((await bundleSwift(files)).code, what);
});

test('bundleSwift: a form with no Swift text is refused naming its module and place', async () => {
  const files = {
    'main.zek': "import { f } from './f'\nexport const x = f()\n",
    'f.zek': 'export function f(): number {\n  const big = 10n\n  console.log(big)\n  return 1\n}\n',
  };
  await assert.rejects(bundleSwift(files), (e) => e.code === 'GenericFailure' &&
    /a BigInt literal cannot be written as Swift \(at \S*f\.zek:2:15\)/.test(e.message));
});

// Each listed false alarm is one still: the grammar rejects its sample, and reads it rewritten.
test('the Swift grammar\'s false alarms are still false alarms', () => {
  for (const alarm of FALSE_ALARMS) {
    assert.ok(alarm.rule.length > 0, alarm.what);
    const raw = alarm.sample;
    assert.strictEqual(raw.length, alarm.rewrite(raw).length, alarm.what);
    assert.notDeepStrictEqual(swiftSyntaxErrors(raw, { asIs: true }), [], `${alarm.what} is still rejected as it stands`);
    assert.deepStrictEqual(swiftSyntaxErrors(raw), [], `${alarm.what} is read once rewritten`);
  }
  // And the reader still finds what is not Swift.
  assert.notDeepStrictEqual(swiftSyntaxErrors('var x = class : P {\n    override var x = 1\n}\n'), []);
});
