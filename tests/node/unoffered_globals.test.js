'use strict';
// Globals of the source language that Kotlin and Swift and the runtime of the generated code
// offer no form of: each road refuses their reads at their places, naming what they read,
// keeps the globals the runtime offers or the road renames, and keeps a name the module binds
// itself. Every Swift text made here is read by the Swift grammar.
const test = require('node:test');
const assert = require('node:assert');
const zek = require('./swift_reader').readingSwift(require('../..'));

const codeOptions = (source) => Buffer.from(JSON.stringify({
  input: { filename: '/p/a.zek', root: '/p', fileContent: source },
  output: { noColor: true },
}));

// A case's outcome: the text, or `refused <what> at <line>:<column>`.
const outcome = async (fn, target, source) => {
  try {
    return JSON.parse(await zek[fn](codeOptions(source))).code;
  } catch (e) {
    const what = new RegExp(`^  x \`([^\`]+)\` cannot be written as ${target}: neither ${target} nor the runtime`).exec(e.message);
    const at = /--> \/p\/a\.zek:(\d+:\d+)\n/.exec(e.message);
    return what && at ? `refused ${what[1]} at ${at[1]}` : e.message;
  }
};

const check = async (fn, target, cases) => {
  for (const [what, source, want] of cases) assert.strictEqual(await outcome(fn, target, source), want, what);
};

// The reads both roads refuse at the same places.
const refusedOnBoth = [
  ['a member of Object', 'function f(o: any): any { return Object.keys(o) }', 'refused Object.keys at 1:34'],
  ['a computed member of Object', "function f(): any { return Object['keys'] }", 'refused Object[...] at 1:28'],
  ['an error class besides Error, constructed', "function f(): void { throw new TypeError('bad') }",
    'refused TypeError at 1:32'],
  ['the global object', 'function f(): any { return globalThis.x }', 'refused globalThis.x at 1:28'],
  ['a global function', 'function f(s: string): string { return encodeURIComponent(s) }',
    'refused encodeURIComponent at 1:40'],
  ['a global function as a shorthand property', 'function f(): any { return { isFinite } }', 'refused isFinite at 1:30'],
  ['a static of String made of character codes', 'function f(): string { return String.fromCharCode(65) }',
    'refused String.fromCharCode at 1:31'],
];

// A type names the global as a read does, at the same places on both roads.
const typesRefusedOnBoth = [
  ['an error class as a parameter type', 'function h(e: TypeError): number { return 1 }', 'refused TypeError at 1:15'],
  ['a weak collection in a nullable variable type', 'let m: WeakMap<string, number> | null = null',
    'refused WeakMap at 1:8'],
  ['an error class as a type argument', 'function q(x: Array<RangeError>): void {}', 'refused RangeError at 1:21'],
];

test('toKotlinCode: the globals Kotlin and its runtime lack are refused where they are read', async () => {
  await check('toKotlinCode', 'Kotlin', [
    ...refusedOnBoth,
    ['an error class in a type test', 'function f(e: any): boolean { return e instanceof RangeError }',
      'refused RangeError at 1:51'],
    ['Date, read', 'function f(): number { return Date.now() }', 'refused Date.now at 1:31'],
    ['Date, constructed', 'function f(): any { return new Date() }', 'refused Date at 1:32'],
    ['the globals the runtime offers or the road renames',
      'function f(a: number, s: string): string { console.log(JSON.stringify(a)); ' +
        'return String(Math.max(a, parseInt(s))) + Number.MAX_VALUE }',
      'fun f(a: Number, s: String): String {\n    console.log(JSON.stringify(a))\n' +
        '    return Math.max(a, parseInt(s)).toString() + ZEKNumber.MAX_VALUE\n}\n'],
    ['Error is the runtime\'s', "function f(): any { return new Error('x') }", 'fun f(): Any {\n    return ZEKError("x")\n}\n'],
    ['a class of the module named Object',
      'class Object { static keys(o: any): number { return 1 } }\nfunction f(): number { return Object.keys(1) }',
      'open class Object {\n    companion object {\n        fun keys(o: Any): Number {\n            return 1\n        }\n' +
        '    }\n}\nfun f(): Number {\n    return Object.keys(1)\n}\n'],
    ['a class of the module named TypeError', 'class TypeError { }\nfunction f(): any { return new TypeError() }',
      'open class TypeError {\n}\nfun f(): Any {\n    return TypeError()\n}\n'],
    ['a function of the module named encodeURIComponent',
      "function encodeURIComponent(s: string): string { return s }\nfunction f(): string { return encodeURIComponent('a') }",
      'fun encodeURIComponent(s: String): String {\n    return s\n}\nfun f(): String {\n    return encodeURIComponent("a")\n}\n'],
    ['a parameter named globalThis', 'function f(globalThis: any): any { return globalThis }',
      'fun f(globalThis: Any): Any {\n    return globalThis\n}\n'],
    ['an imported Date', "import { Date } from 'dates'\nfunction f(): any { return Date.now() }",
      'import dates.Date\nfun f(): Any {\n    return Date.now()\n}\n'],
    ...typesRefusedOnBoth,
    ['Date in a result type', 'function f(): Date | null { return null }', 'refused Date at 1:15'],
    ['types the module declares: an import, an interface, a type parameter',
      "import { WeakMap } from 'w'\ninterface TypeError { m: string }\n" +
        'function h(e: TypeError, m: WeakMap<string, number>): number { return 1 }\nfunction k<Date>(d: Date): Date { return d }',
      'import w.WeakMap\ninterface TypeError {\n    var m: String\n}\nfun h(e: TypeError, m: WeakMap<String, Number>): Number {\n' +
        '    return 1\n}\nfun <Date> k(d: Date): Date {\n    return d\n}\n'],
  ]);
});

test('toSwiftCode: the globals Swift and its runtime lack are refused where they are read', async () => {
  await check('toSwiftCode', 'Swift', [
    ...refusedOnBoth,
    ['a member of Object in a loop head',
      'function f(r: Record<string, number>): number { let t = 0\n  for (const [k, v] of Object.entries(r)) t += v\n  return t }',
      'refused Object.entries at 2:24'],
    // The type test is the runtime's call with `RangeError.self`, a member the road made.
    ['an error class in a type test', 'function f(e: any): boolean { return e instanceof RangeError }',
      'refused RangeError at 1:51'],
    ['Date is Foundation\'s', 'function f(): any { return new Date() }', 'func f() -> Any {\n    return Date.init()\n}\n'],
    ['the globals the runtime offers or the road renames',
      'function f(a: number, s: string): string { console.log(JSON.stringify(a)); ' +
        'return String(Math.max(a, parseInt(s))) + Number.MAX_VALUE }',
      'func f(_ a: NSNumber, _ s: String) -> String {\n    console.log(JSON.stringify(a))\n' +
        '    return String(Math.max(a, parseInt(s))) + NSNumber.MAX_VALUE\n}\n'],
    ['Error is the runtime\'s', "function f(): any { return new Error('x') }", 'func f() -> Any {\n    return ZEKError("x")\n}\n'],
    ['a class of the module named Object',
      'class Object { static keys(o: any): number { return 1 } }\nfunction f(): number { return Object.keys(1) }',
      'class Object {\n    static func keys(_ o: Any) -> NSNumber {\n        return 1\n    }\n}\n' +
        'func f() -> NSNumber {\n    return Object.keys(1)\n}\n'],
    ['a class of the module named TypeError', 'class TypeError { }\nfunction f(): any { return new TypeError() }',
      'class TypeError {\n}\nfunc f() -> Any {\n    return TypeError()\n}\n'],
    ['a function of the module named encodeURIComponent',
      "function encodeURIComponent(s: string): string { return s }\nfunction f(): string { return encodeURIComponent('a') }",
      'func encodeURIComponent(_ s: String) -> String {\n    return s\n}\nfunc f() -> String {\n    return encodeURIComponent("a")\n}\n'],
    ['a parameter named globalThis', 'function f(globalThis: any): any { return globalThis }',
      'func f(_ globalThis: Any) -> Any {\n    return globalThis\n}\n'],
    ...typesRefusedOnBoth,
    // Date is Foundation's type too.
    ['a typed array as a class property type', 'class K { b: Uint8Array | null = null }', 'refused Uint8Array at 1:14'],
    ['Date in a result type', 'function f(): Date | null { return null }', 'func f() -> Date? {\n    return nil\n}\n'],
    ['types the module declares: an interface, an alias, a type parameter',
      'interface TypeError { m: string }\ntype WeakMap = number\n' +
        'function h(e: TypeError, m: WeakMap): number { return 1 }\nfunction k<RangeError>(d: RangeError): RangeError { return d }',
      'protocol TypeError {\n    var m: String { get set }\n}\ntypealias WeakMap = NSNumber\n' +
        'func h(_ e: TypeError, _ m: WeakMap) -> NSNumber {\n    return 1\n}\n' +
        'func k<RangeError>(_ d: RangeError) -> RangeError {\n    return d\n}\n'],
  ]);
});
