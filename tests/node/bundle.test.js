'use strict';
// The bundle functions through the module: small module graphs on disk bundled into one Kotlin,
// ArkTS or Swift file (exact text), the errors of graphs that cannot be bundled, the source map
// that leads each point back to its own module, the same bytes on repeat, and ArkTS bundles that
// run in Node as the unbundled program does.
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { SourceMapConsumer } = require('source-map');
const ts = require('typescript');
const execFile = require('node:util').promisify(require('node:child_process').execFile);
// Every Swift text a call here produces is read by an independent Swift grammar.
const zek = require('./swift_reader').readingSwift(require('../..'));

// The syntax errors TypeScript's parser finds in an ArkTS text, each with its line.
function syntaxErrors(code) {
  const file = ts.createSourceFile('bundle.ts', code, ts.ScriptTarget.Latest, true, ts.ScriptKind.TS);
  return file.parseDiagnostics.map((d) =>
    `${file.getLineAndCharacterOfPosition(d.start).line + 1}: ${ts.flattenDiagnosticMessageText(d.messageText, ' ')}`);
}

// A fresh directory for each graph, removed when the file's tests are done.
const tempDir = require('./temp_dirs')('zek-bundle-');

// Writes the files into a fresh directory and bundles `main.zek` there: the result record, the
// printed code and the directory (a rejection's error carries it as `dir`). Every ArkTS bundle
// must parse as TypeScript, unless `parses` says the graph is one whose text is known not to.
async function bundle(files, output = {}, top = {}, fn = 'bundleKotlin', extname = 'kt', parses = true) {
  const dir = tempDir();
  for (const [name, text] of Object.entries(files)) {
    fs.mkdirSync(path.dirname(path.join(dir, name)), { recursive: true });
    fs.writeFileSync(path.join(dir, name), text);
  }
  const options = {
    input: { filename: path.join(dir, 'main.zek'), root: dir },
    output: { outDir: path.join(dir, 'out'), extname, noColor: true, ...output },
    ...top,
  };
  // A map directory is named below the graph's own.
  if (output.sourceMap) options.output.sourceMap = path.join(dir, output.sourceMap);
  const result = JSON.parse(await zek[fn](Buffer.from(JSON.stringify(options))).catch((e) => {
    e.dir = dir;
    throw e;
  }));
  const code = fs.readFileSync(path.join(dir, 'out', result.filename), 'utf8');
  if (fn === 'bundleArkTS' && parses) assert.deepStrictEqual(syntaxErrors(code), [], code);
  return { result, code, dir };
}

// The ArkTS text of a namespace object: `entries` are [name, value] pairs in the object's order,
// `indent` the indent of the constant.
function namespaceObject(name, entries, indent) {
  const getters = entries.map(([key, value]) => `${indent}        get ${key} () {\n${indent}            return ${value};\n` +
    `${indent}        },\n`).join('');
  return `${indent}const ${name} = Object.freeze((()=>{\n${indent}    return {\n${indent}        __proto__: null,\n${getters}` +
    `${indent}        [Symbol.toStringTag]: "Module"\n${indent}    };\n${indent}})());\n`;
}

const KOTLIN_HEADER = '@file:Suppress("UNCHECKED_CAST", "USELESS_CAST", "INAPPLICABLE_JVM_NAME", ' +
  '"UNUSED_ANONYMOUS_PARAMETER", "SENSELESS_COMPARISON", "NAME_SHADOWING", "UNNECESSARY_NOT_NULL_ASSERTION")';

const GRAPH = {
  'main.zek': "import { add, PI as pi } from './math'\nimport greet from './greet'\nimport * as util from './util'\n" +
    "import './side'\nconst value = 1\nexport function run(): number {\n  console.log(greet('x'), util.twice(value))\n" +
    '  return add(pi, value)\n}\n',
  'math.zek': 'const value = 2\nexport const PI = 3\nexport function add(a: number, b: number): number {\n' +
    '  return a + b + value\n}\n',
  'greet.zek': "export default function greet(name: string): string {\n  return 'hi ' + name\n}\n",
  'util.zek': 'export function twice(n: number): number {\n  return n * 2\n}\n',
  'side.zek': "console.log('side')\n",
};

test('bundleKotlin: module graphs to one Kotlin file', async () => {
  const cases = [
    ['named, renamed, default and namespace imports, a side-effect import, a name in two modules', GRAPH,
      'val value: Number = 2\nval PI: Number = 3\nfun add(a: Number, b: Number): Number {\n    return a + b + value\n}\n' +
      'fun greet(name: String): String {\n    return "hi " + name\n}\nfun twice(n: Number): Number {\n    return n * 2\n}\n' +
      'val runBlock1 = run {\n    console.log("side")\n}\nval value__1: Number = 1\nfun run(): Number {\n' +
      '    console.log(greet("x"), twice(value__1))\n    return add(PI, value__1)\n}\n'],
    // One group; the entry's items first, each after what it needs.
    ['two modules importing each other', {
      'main.zek': "import { b } from './b'\nexport function a(): number { return 1 }\nexport function m(): number { return b() }\n",
      'b.zek': "import { a } from './main'\nexport function b(): number { return a() + 1 }\n",
    }, 'fun a(): Number {\n    return 1\n}\nfun b(): Number {\n    return a() + 1\n}\nfun m(): Number {\n    return b()\n}\n'],
    ['a binding named like a Kotlin keyword', {
      'main.zek': "import { object } from './o'\nexport function f(): number { return object }\n",
      'o.zek': 'export const object = 1\n',
    }, 'val kObject: Number = 1\nfun f(): Number {\n    return kObject\n}\n'],
    // A class, enum or interface so named is one name in its declaration, its uses and the
    // types that refer to it.
    ['types named like Kotlin keywords', {
      'main.zek': "import { is, when, typealias } from './t'\n" +
        'export function f(k: is, t: typealias): when { return k.v > t.p ? when.B : when.A }\n',
      't.zek': 'export class is { v: number = 1 }\nexport enum when { A, B }\nexport interface typealias { p: number }\n',
    }, 'open class kIs {\n    open var v: Number = 1\n}\nenum class kWhen(override val value: Int) : ZEKEnumInt {\n' +
      '    A(0),\n    B(1)\n}\ninterface kTypealias {\n    var p: Number\n}\nfun f(k: kIs, t: kTypealias): kWhen {\n' +
      '    return if (k.v > t.p) {\n        kWhen.B\n    } else {\n        kWhen.A\n    }\n}\n', { mode: 'production' }],
    ['export * and a named re-export', {
      'main.zek': "import { x, y, z } from './mid'\nexport function f(): number { return x + y + z }\n",
      'mid.zek': "export * from './leaf'\nexport { x as z } from './leaf'\nexport const y = 2\n",
      'leaf.zek': 'export const x = 1\n',
    }, 'val x: Number = 1\nval y: Number = 2\nfun f(): Number {\n    return x + y + x\n}\n'],
    // Exports under their own names have no text; those under others are declared by them.
    ['the entry exports its own names under others and under their own', {
      'main.zek': 'const a = 1\nfunction g(): number { return a }\nclass C { x: number = 1 }\n' +
        'export { a as b, g, g as h, a, C as D }\nexport { C }\nexport type { C as T }\n',
    }, 'val a: Number = 1\nfun g(): Number {\n    return a\n}\nopen class C : IZEKSourceMap {\n' +
      '    override fun `__$getOriginalPosition`(): ZEKSourceMapPosition? {\n' +
      '        return ZEKSourceMapPosition("C", "main.zek", 3, 7)\n    }\n    open var x: Number = 1\n}\n' +
      'val b = a\nval h = ::g\nval D = C::class\nval T = C::class\n'],
    ['a namespace used whole wraps its module', {
      'main.zek': "import * as ns from './leaf'\nexport function f(): any { return ns }\n",
      'leaf.zek': 'export const x = 1\nexport function g(): number { return x }\n',
    }, 'val x: Number = 1\nfun g(): Number {\n    return x\n}\nval mod = _zO("x" to x, "g" to ::g)\nfun f(): Any {\n    return mod\n}\n'],
    // A namespace is never null: an optional read of a name on it is the binding, as a plain
    // read is (a namespace kept whole would be an object whose members Kotlin cannot read).
    ['an optional read of a name on a namespace is its binding', {
      'main.zek': "import * as ns from './leaf'\nexport function f(): any { return ns?.x + ns.y }\n",
      'leaf.zek': 'export const x = 1\nexport const y = 2\n',
    }, 'val x: Number = 1\nval y: Number = 2\nfun f(): Any {\n    return x + y\n}\n'],
    // Its result, which the optional read may leave undefined, takes null.
    ['an optional computed read keeps the namespace whole', {
      'main.zek': "import * as ns from './leaf'\nexport function f(k: string): any { return ns?.[k] }\n",
      'leaf.zek': 'export const x = 1\n',
    }, 'val x: Number = 1\nval mod = _zO("x" to x)\nfun f(k: String): Any? {\n    return mod?.get(k)\n}\n'],
    // A re-exported namespace is the module's namespace object: read by name, by name on a
    // namespace import or through a local alias, optionally or not, a member is the module's
    // binding, read live.
    ['a namespace re-exported by `export * as`, its members read', {
      'main.zek': "import { ns } from './re'\nimport * as all from './re'\nconst alias = ns\n" +
        'export function f(): any { return [ns.a, all.ns.b(), alias.a, ns?.a, JSON.stringify(all.ns)] }\n',
      're.zek': "export * as ns from './m'\n",
      'm.zek': 'export let a = 1\nexport function b(): number { return 2 }\n',
    }, 'var a: Number = 1\nfun b(): Number {\n    return 2\n}\nval mod = _zO("a" to a, "b" to ::b)\nfun f(): Any {\n' +
      '    return _zA(a, b(), a, a, JSON.stringify(mod))\n}\n'],
    ['a default import beside a namespace read by member', {
      'main.zek': "import d, * as ns from './leaf'\nexport function f(): number { return d + ns.x }\n",
      'leaf.zek': 'export const x = 1\nexport default 3\n',
    }, 'val x: Number = 1\nval _default: Number = 3\nfun f(): Number {\n    return _default + x\n}\n'],
    ['a local binding that would capture an imported one is renamed', {
      'main.zek': "import { a as b } from './leaf'\nexport function f(): number { const a = 2\n return a + b }\n",
      'leaf.zek': 'export const a = 1\n',
    }, 'val a: Number = 1\nfun f(): Number {\n    val a__1: Number = 2\n    return a__1 + a\n}\n'],
    ['a static asset is its resource path, a file name with a quote included', {
      'main.zek': "import logo from \"./static/it's.png\"\nexport function f(): string { return logo }\n",
      "static/it's.png": 'x',
    }, 'val _default = ZEKAndroid.getResourcePath("static/it\'s.png")\nfun f(): String {\n    return _default\n}\n'],
    ['two classes of one name in two modules', {
      'main.zek': "import { K as K2 } from './k'\nclass K { a: number = 1 }\nexport function f(): any { return [new K(), new K2()] }\n",
      'k.zek': 'export class K { b: number = 2 }\n',
    }, 'open class K {\n    open var b: Number = 2\n}\nopen class K__1 {\n    open var a: Number = 1\n}\n' +
      'fun f(): Any {\n    return _zA(K__1(), K())\n}\n', { mode: 'production' }],
    // Interfaces of one name in two modules are two bindings, as classes are: the second is
    // renamed with its uses, and each class overrides the members of its own.
    ['two interfaces of one name in two modules', {
      'main.zek': "import { f } from './m1'\ninterface I { q: number }\nclass D implements I { q: number = 2 }\n" +
        'export function g(): number { const o: I = new D(); return o.q + f() }\n',
      'm1.zek': 'interface I { p: number }\nclass C implements I { p: number = 1 }\n' +
        'export function f(): number { const o: I = new C(); return o.p }\n',
    }, 'interface I {\n    var p: Number\n}\nopen class C : I {\n    override var p: Number = 1\n}\nfun f(): Number {\n' +
      '    val o: I = C()\n    return o.p\n}\ninterface I__1 {\n    var q: Number\n}\nopen class D : I__1 {\n' +
      '    override var q: Number = 2\n}\nfun g(): Number {\n    val o: I__1 = D()\n    return o.q + f()\n}\n', { mode: 'production' }],
    // A name the entry exports under another name is a declaration of the Kotlin bundle: a
    // binding of another module that holds it is renamed.
    ['an export under another name and a binding of that name in another module', {
      'main.zek': "import { g } from './m1'\nfunction f(a: number): number { return a + g() }\nexport { f as x }\n",
      'm1.zek': 'let x: number = 2\nexport function g(): number { x = x + 1; return x }\n',
    }, 'var x__1: Number = 2\nfun g(): Number {\n    x__1 = x__1 + 1\n    return x__1\n}\nfun f(a: Number): Number {\n' +
      '    return a + g()\n}\nval x = ::f\n', { mode: 'production' }],
    // A class the entry exports keeps its name, and another module's class of that name yields.
    ['an exported class and a class of its name in another module', {
      'main.zek': "import { g } from './m1'\nexport class K { v: number = 2 }\nexport function h(): number { return new K().v + g() }\n",
      'm1.zek': 'class K { v: number = 1 }\nexport function g(): number { return new K().v }\n',
    }, 'open class K__1 {\n    open var v: Number = 1\n}\nfun g(): Number {\n    return K__1().v\n}\nopen class K {\n' +
      '    open var v: Number = 2\n}\nfun h(): Number {\n    return K().v + g()\n}\n', { mode: 'production' }],
    // Every name of an export list the entry exports under another name is declared; a type
    // or an enum becomes a type alias, as a value cannot name one.
    ['an export list under other names, types and enums among them', {
      'main.zek': 'interface I<T> { x: T }\nenum E { A, B }\ntype N = number\nexport function f(): number { return 1 }\n' +
        'const v: number = 2\nexport { f as g, v as w, I as J }\nexport { E as F, N as U }\n',
    }, 'interface I<T> {\n    var x: T\n}\nenum class E(override val value: Int) : ZEKEnumInt {\n    A(0),\n    B(1)\n}\n' +
      'typealias N = Number\nfun f(): Number {\n    return 1\n}\nval v: Number = 2\nval g = ::f\nval w = v\n' +
      'typealias J<T> = I<T>\ntypealias F = E\ntypealias U = N\n', { mode: 'production' }],
    // Kept whole, a namespace is an object Kotlin cannot call into; read by name, its members
    // are the module's own bindings.
    ['a namespace kept whole, its members called and extended', {
      'main.zek': "import * as ns from './m'\nclass D extends ns.K { w: number = 2 }\n" +
        'export function f(): any { return [ns.g(1), new D().w, ns] }\n',
      'm.zek': 'export function g(a: number): number { return a }\nexport class K { v: number = 3 }\n',
    }, 'fun g(a: Number): Number {\n    return a\n}\nopen class K {\n    open var v: Number = 3\n}\n' +
      'val mod = _zO("g" to ::g, "K" to K::class)\nopen class D : K() {\n    open var w: Number = 2\n}\nfun f(): Any {\n' +
      '    return _zA(g(1), D().w, mod)\n}\n', { mode: 'production' }],
    ['a package gets the suppression header and the package line', {
      'main.zek': 'export const r = 1\n',
    }, `${KOTLIN_HEADER}\npackage com.example_1.\u00e9t\u00e9\nval r: Number = 1\n`, {}, { package: 'com.example_1.\u00e9t\u00e9' }],
    // Merged, an imported base is a class of the bundle: called (or its parameters handed on)
    // without constructorInvocation too.
    ['subclasses of imported bases', {
      'main.zek': "import { Base, Plain } from './base'\nimport Shape from './shape'\nclass Sub extends Base {}\n" +
        'class Other extends Plain {}\nclass Sq extends Shape { area(): number { return 4 } }\n' +
        'export function make(): number { return new Sub(1).x + new Other().n + new Sq().area() }\n',
      'base.zek': 'export class Base { x: number; constructor(x: number) { this.x = x } }\nexport class Plain { n: number = 1 }\n',
      'shape.zek': 'export default abstract class Shape { abstract area(): number }\n',
    }, 'open class Base {\n    open var x: Number\n    constructor(x: Number){\n        this.x = x\n    }\n}\n' +
      'open class Plain {\n    open var n: Number = 1\n}\nabstract class Shape {\n    abstract fun area(): Number\n}\n' +
      'open class Sub : Base {\n    constructor(x: Number) : super(x)\n}\nopen class Other : Plain() {\n}\n' +
      'open class Sq : Shape() {\n    override fun area(): Number {\n        return 4\n    }\n}\nfun make(): Number {\n' +
      '    return Sub(1).x + Other().n + Sq().area()\n}\n', { mode: 'production' }],
    ['a package import stays outside the bundle', {
      'main.zek': "import { ref } from 'vue'\nexport const r = ref(1)\n",
    }, 'val r = ref(1)\n'],
  ];
  for (const [name, files, want, top, output] of cases)
    assert.strictEqual((await bundle(files, output, top)).code, want, name);
});

test('bundleKotlin: a module bundle writes the object types it exports as its declaration file', async () => {
  const files = {
    'main.zek': "import { Point } from './types'\ntype Box = { at: Point, label: string }\ntype Hidden = { x: number }\n" +
      'export { Box }\nexport function f(b: Box, h: Hidden): number { return b.at.x + h.x }\n',
    'types.zek': 'export type Point = { x: number, y: number }\n',
  };
  // What Box refers to comes along; what the bundle does not export stays out.
  const want = 'type Point = {\n    x: number;\n    y: number;\n};\ntype Box = {\n    at: Point;\n    label: string;\n};\n';
  const cases = [
    ['a module bundle', files, { isModule: true }, want],
    ['no module bundle', files, {}, null],
    ['a module bundle exporting no object type', PAIR, { isModule: true }, null],
  ];
  for (const [name, graph, output, declaration] of cases) {
    const { dir } = await bundle(graph, output);
    const file = path.join(dir, 'out', 'main.d.zek');
    assert.strictEqual(fs.existsSync(file) ? fs.readFileSync(file, 'utf8') : null, declaration, name);
  }
});

// Outside production an object type alias carries its source position; the class made of it
// gives the position as any class does (IZEKSourceMap and __$getOriginalPosition()), so the
// construction of the class from a literal passes only the fields. In production there is none.
test('bundleKotlin and bundleSwift: the position of an object type alias is in the class form', async () => {
  const files = {
    'main.zek': "import { P } from './types'\nexport function f(x: number): P { const p: P = { x: x }\n return p }\n",
    'types.zek': 'export type P = { x: number; label?: string }\n',
  };
  const position = 'ZEKSourceMapPosition("P", "types.zek", 1, 13)';
  const kotlinClass = (withPosition) => 'open class P (\n    open var x: Number,\n    open var label: String? = null,\n)' +
    (withPosition ? ` : IZEKSourceMap {\n    override fun \`__$getOriginalPosition\`(): ZEKSourceMapPosition? {\n        return ${position}\n    }\n}\n` : '\n');
  const kotlinF = 'fun f(reassignedX: Number): P {\n    var x = reassignedX\n    val p = P(x = x)\n    return p\n}\n';
  const swiftClass = (withPosition) => `class P${withPosition ? ' : IZEKSourceMap' : ''} {\n` +
    (withPosition ? `    func __$getOriginalPosition() -> ZEKSourceMapPosition? {\n        return ${position}\n    }\n` : '') +
    '    var x: NSNumber\n    var label: String?\n    init(_ obj: ZEKJSONObject) {\n        self.x = obj["x"] as! NSNumber\n' +
    '        self.label = obj["label"] as! String?\n    }\n}\n';
  const swiftF = 'func f(_ x: NSNumber) -> P {\n    var p = P(ZEKJSONObject([\n        "x": x\n    ]))\n    return p\n}\n';
  for (const production of [false, true]) {
    const top = production ? { mode: 'production' } : {};
    assert.strictEqual((await bundle(files, {}, top)).code, kotlinClass(!production) + kotlinF, `Kotlin, production ${production}`);
    assert.strictEqual((await bundle(files, {}, top, 'bundleSwift', 'swift')).code, swiftClass(!production) + swiftF,
      `Swift, production ${production}`);
  }
});

// A default-exported class without a name is a class of the bundle, as a function without one
// is a function: Kotlin and Swift construct and extend only declared classes.
test('bundleKotlin and bundleSwift: an anonymous default class is declared as a class', async () => {
  const files = {
    'main.zek': "import K from './k'\nclass S extends K { w: number = 2 }\nexport function f(): number { return new K().v + new S().w }\n",
    'k.zek': 'export default class { v: number = 1 }\n',
  };
  const top = { mode: 'production' };
  assert.strictEqual((await bundle(files, {}, top)).code, 'open class _default {\n    open var v: Number = 1\n}\n' +
    'open class S : _default() {\n    open var w: Number = 2\n}\nfun f(): Number {\n    return _default().v + S().w\n}\n');
  assert.strictEqual((await bundle(files, {}, top, 'bundleSwift', 'swift')).code,
    'class _default {\n    var v: NSNumber = 1\n}\nclass S : _default {\n    var w: NSNumber = 2\n}\n' +
    'func f() -> NSNumber {\n    return _default().v + S().w\n}\n');
  assert.match((await bundle(files, {}, top, 'bundleArkTS', 'ets')).code, /^class _default \{/);
});

// A Swift file, like a Kotlin one, exports what it declares: the names the entry exports are
// the bundle's declarations, and another module's binding of such a name yields.
test('bundleSwift: the entry\'s exports keep their names; temporaries and enums Swift reads', async () => {
  const top = { mode: 'production' };
  const cases = [
    ['a name exported under another name', {
      'main.zek': "import { g } from './m1'\nfunction f(a: number): number { return a + g() }\nexport { f as x }\n",
      'm1.zek': 'let x: number = 2\nexport function g(): number { x = x + 1; return x }\n',
    }, 'var x__1: NSNumber = 2\nfunc g() -> NSNumber {\n    x__1 = x__1 + 1\n    return x__1\n}\n' +
      'func f(_ a: NSNumber) -> NSNumber {\n    return a + g()\n}\nvar x = f\n'],
    ['a class exported under its own name', {
      'main.zek': "import { g } from './m1'\nexport class K { v: number = 2 }\nexport function h(): number { return new K().v + g() }\n",
      'm1.zek': 'class K { v: number = 1 }\nexport function g(): number { return new K().v }\n',
    }, 'class K__1 {\n    var v: NSNumber = 1\n}\nfunc g() -> NSNumber {\n    return K__1().v\n}\nclass K {\n' +
      '    var v: NSNumber = 2\n}\nfunc h() -> NSNumber {\n    return K().v + g()\n}\n'],
    // Swift takes no declaration without a type or a value: a swap's temporary is declared with
    // the value it is first given.
    ['a swap at the top and in a function', {
      'main.zek': 'let x = 1, y = 2;\n[x, y] = [y, x]\nfunction sw(): number { let p = 1; let q = 2; [p, q] = [q, p]; return p }\n' +
        'console.log(x, y, sw())\n',
    }, 'var x: NSNumber = 1\nvar y: NSNumber = 2\nvar _ref = [\n    y,\n    x\n]\nx = _ref[0]\ny = _ref[1]\n_ref\n' +
      'func sw() -> NSNumber {\n    var p: NSNumber = 1\n    var q: NSNumber = 2\n    var _ref1 = [\n        q,\n        p\n    ]\n' +
      '    p = _ref1[0]\n    q = _ref1[1]\n    _ref1\n    return p\n}\nconsole.log(x, y, sw())\n'],
    // A nested pattern in a loop head is read through temporaries declared with their values.
    ['a nested pattern in a loop head', {
      'main.zek': 'const xs: number[][][] = []\nlet a = 0, b = 0, c = 0\nfor ([[a, b], c] of xs) { console.log(a, b, c) }\n' +
        'for (const [[d, e], f] of xs) { console.log(d, e, f) }\n',
    }, 'var xs: [[[NSNumber]]] = []\nvar a: NSNumber = 0\nvar b: NSNumber = 0\nvar c: NSNumber = 0\n' +
      'for _ref in resolveZEKValueIterator(xs){\n    var _ref1 = _ref[0]\n    a = _ref1[0]\n    b = _ref1[1]\n    c = _ref[1]\n' +
      '    console.log(a, b, c)\n}\nfor ref in resolveZEKValueIterator(xs){\n    var _ref_ = ref[0]\n    var d = _ref_[0]\n' +
      '    var e = _ref_[1]\n    var f = ref[1]\n    console.log(d, e, f)\n}\n'],
    // Two declarations of one enum are one Swift enum, each counting from its own start; a case
    // read as a number is its raw value.
    ['an enum declared twice and read as a number', {
      'main.zek': 'enum E { a, b }\nenum E { c = 5, d }\nenum F { x, y }\nconst n: number = E.a + 1\n' +
        'function g(): number { return E.b }\nconsole.log(n, g(), E.d, F.y * 2)\n',
    }, 'enum E : ZEKEnumInt {\n    case a = 0\n    case b = 1\n    case c = 5\n    case d = 6\n}\n' +
      'enum F : ZEKEnumInt {\n    case x\n    case y\n}\nvar n: NSNumber = E.a.rawValue + 1\nfunc g() -> NSNumber {\n' +
      '    return E.b.rawValue\n}\nconsole.log(n, g(), E.d, F.y.rawValue * 2)\n'],
  ];
  for (const [name, files, want] of cases)
    assert.strictEqual((await bundle(files, {}, top, 'bundleSwift', 'swift')).code, want, name);
  await assert.rejects(bundle({ 'main.zek': 'function f(): number { return 1 }\nexport { f as console }\nconsole.log(f())\n' },
    {}, top, 'bundleSwift', 'swift'), (e) => e.code === 'GenericFailure' &&
    e.message.includes('the entry exports `console`, a name the bundle reads as a global; a Swift file cannot declare it'));
});

// As in an ES module's namespace, a name a module exports itself hides the one its `export *`
// brings, a name two `export *` bring from different bindings (here or further along) is not
// there at all, and one binding two of them bring is there once. A name an `export *` cycle
// brings back as the module's own namespace cannot be held by the object being made: left out.
test('bundleArkTS: a namespace object holds each exported name once', async () => {
  const read = "import * as ns from './m'\nexport function f(): any { return ns }\n";
  const object = (props) => `${namespaceObject('mod', props, '')}function f(): Object {\n    return mod;\n}\nexport { f as f };\n`;
  const cases = [
    ['own names hide, two bindings of a name are none', {
      'main.zek': "import * as ns from './b'\nexport function f(): any { return ns }\n",
      'b.zek': "export * from './a'\nexport * from './a2'\nexport function helper(): number { return 2 }\n",
      'a.zek': 'export function helper(): number { return 1 }\nexport const x: number = 1\n',
      'a2.zek': 'export const x: number = 2\n',
    }, `function helper(): number {\n    return 2;\n}\n${object([['helper', 'helper']])}`],
    ['a diamond: one binding along two paths', {
      'main.zek': read, 'm.zek': "export * from './a'\nexport * from './b'\n",
      'a.zek': "export * from './d'\n", 'b.zek': "export * from './d'\n", 'd.zek': 'export const k: number = 1\n',
    }, object([['k', '1']])],
    ['two bindings of a name one `export *` further along', {
      'main.zek': read, 'm.zek': "export * from './a'\nexport const y: number = 3\n",
      'a.zek': "export * from './d1'\nexport * from './d2'\n",
      'd1.zek': 'export const k: number = 1\n', 'd2.zek': 'export const k: number = 2\n',
    }, object([['y', '3']])],
    ['a diamond inside an `export *` cycle', {
      'main.zek': read, 'm.zek': "export * from './a'\nexport * from './b'\nexport const y: number = 3\n",
      'a.zek': "export * from './d'\n", 'b.zek': "export * from './d'\n",
      'd.zek': "export * from './m'\nexport const k: number = 1\n",
    }, object([['k', '1'], ['y', '3']])],
    ['the module\'s own namespace brought back by a cycle, along two paths', {
      'main.zek': read, 'm.zek': "export * from './a'\nexport * from './b'\nexport const y: number = 3\n",
      'a.zek': "export * from './d'\n", 'b.zek': "export * from './d'\n",
      'd.zek': "export * as q from './m'\nexport const k: number = 1\n",
    }, object([['k', '1'], ['y', '3']])],
    ['the module\'s own namespace brought back by a cycle, along one path', {
      'main.zek': read, 'm.zek': "export * from './d'\nexport const y: number = 3\n",
      'd.zek': "export * as q from './m'\n",
    }, object([['y', '3']])],
  ];
  for (const [name, files, want] of cases)
    assert.strictEqual((await bundle(files, {}, { mode: 'production' }, 'bundleArkTS', 'ets')).code, want, name);
});

// A namespace kept whole as an object still names its module's types in type positions: an
// object holds no types.
test('bundleArkTS: types named through a namespace kept whole name the types themselves', async () => {
  const files = {
    'main.zek': "import * as ns from './a'\nclass C implements ns.I { p: number = 1 }\n" +
      'export function f(k: ns.E): any { return k === ns.E.B ? new C() : ns }\n',
    'a.zek': 'export enum E { A, B }\nexport interface I { p: number }\n',
  };
  assert.strictEqual((await bundle(files, {}, { mode: 'production' }, 'bundleArkTS', 'ets')).code,
    `enum E {\n    A,\n    B\n}\ninterface I {\n    p: number;\n}\n${namespaceObject('mod', [['E', 'E']], '')}` +
    'class C implements I {\n    p: number = 1;\n}\nfunction f(k: E): Object {\n    return k === E.B ? new C() : mod;\n}\n' +
    'export { f as f };\n');
});

test('bundle functions: declarations that merge are one binding under their exported name', async () => {
  const files = {
    'main.zek': "import { E } from './m1'\nimport B from './m1'\nconst x: B = { n: E.b }\nconsole.log(B(), x)\n",
    'm1.zek': 'export enum E { a = 1 }\nexport enum E { b = 2 }\nexport default interface A { n: number }\n' +
      'export default function A(): number { return 1 }\n',
  };
  const want = {
    // Kotlin has one enum class of the merged members, a supertype is no function reference and a
    // member read as a number is its value.
    bundleKotlin: 'enum class E(override val value: Int) : ZEKEnumInt {\n    a(1),\n    b(2)\n}\n' +
      'interface A {\n    var n: Number\n}\nfun A(): Number {\n    return 1\n}\n' +
      'val x = object : A {\n    override var n: Number = E.b.value\n}\nval runBlock1 = run {\n    console.log(A(), x)\n}\n',
    // Swift too has one enum of the merged members, whose case read as a number is its raw value.
    bundleSwift: 'enum E : ZEKEnumInt {\n    case a = 1\n    case b = 2\n}\nprotocol A {\n' +
      '    var n: NSNumber { get set }\n}\nfunc A() -> NSNumber {\n    return 1\n}\nclass AObject : A {\n' +
      '    var n: NSNumber\n    init(_ n: NSNumber){\n        self.n = n\n    }\n}\nvar x: A = AObject(E.b.rawValue)\n' +
      'console.log(A(), x)\n',
    bundleArkTS: 'enum E {\n    a = 1\n}\nenum E {\n    b = 2\n}\ninterface A {\n    n: number;\n}\nfunction A(): number {\n' +
      '    return 1;\n}\nconst x: A = {\n    n: E.b\n};\nconsole.log(A(), x);\n',
  };
  for (const [fn, extname] of [['bundleKotlin', 'kt'], ['bundleSwift', 'swift'], ['bundleArkTS', 'ets']]) {
    const { code } = await bundle(files, {}, {}, fn, extname);
    assert.strictEqual(code.replace(/^@file:Suppress.*\n/, ''), want[fn], fn);
  }
});

test('bundleKotlin: the result record lists the merged modules', async () => {
  const { result, dir } = await bundle(GRAPH);
  assert.deepStrictEqual(result.deps, ['math.zek', 'greet.zek', 'util.zek', 'side.zek'].map((f) => path.join(dir, f)));
  assert.strictEqual(result.filename, 'main.kt');
});

test('bundleKotlin: graphs that cannot be bundled reject with the chain of causes', async () => {
  await assert.rejects(bundle({ 'main.zek': "import { x } from './nope'\nexport const y = x\n" }), (e) =>
    e.code === 'GenericFailure' && new RegExp('^  x failed to resolve \\./nope from [^\\n]*main\\.zek\\n[^]*\\n\\nCaused by:\\n' +
      ' {4}0: load_transformed failed\\n {4}1: failed to analyze module\\n' +
      ' {4}2: failed to resolve \\./nope from .*main\\.zek \\(at .*main\\.zek:1:19\\)\\n {4}3: index not found$').test(e.message));
  // An import that reaches no binding: a name its module lacks, a default import of a module
  // without one, re-exports that go round a ring of modules, `export *` of two packages. A module
  // that exports one name twice, or a type beside another binding of its name. Each bundle
  // function refuses it, shown at its place in the module's text, then with the chain of causes.
  const refused = [
    [{ 'main.zek': "import { nope } from './m1'\nconsole.log(nope)\n", 'm1.zek': 'export const a = 1\n' }, 'main.zek:1:22',
      'failed to resolve the import of `nope` from \\./m1 in .*main\\.zek', '.*m1\\.zek does not export `nope`'],
    [{ 'main.zek': "import d from './m1'\nconsole.log(d)\n", 'm1.zek': 'export const a = 1\n' }, 'main.zek:1:15',
      'failed to resolve the import of `default` from \\./m1 in .*main\\.zek', '.*m1\\.zek has no default export'],
    [{ 'main.zek': "import { x } from './m1'\nconsole.log(x)\n", 'm1.zek': "export { x } from './m2'\n", 'm2.zek': "export { x } from './m1'\n" },
      'main.zek:1:19', 'failed to resolve the import of `x` from \\./m1 in .*main\\.zek',
      'the re-exports of `x` lead around a cycle of modules, none of which declares it'],
    [{ 'main.zek': "import { x } from './m1'\nconsole.log(x)\n", 'm1.zek': "export * from 'pa'\nexport * from 'pb'\n" },
      'main.zek:1:19', 'failed to resolve the import of `x` from \\./m1 in .*main\\.zek',
      '.*m1\\.zek exports `x` through `export \\*` of more than one module outside the bundle: which of them has it is ' +
      'not known while bundling'],
    [{ 'main.zek': "import * as m1 from './m1'\nconsole.log(m1)\n", 'm1.zek': "export * as a from './m2'\nexport * as a from './m3'\n",
      'm2.zek': 'export const x = 1\n', 'm3.zek': 'export const x = 2\n' }, 'm1.zek:2:1',
      'failed to resolve the export of `a` in .*m1\\.zek', '.*m1\\.zek exports `a` twice'],
    [{ 'main.zek': 'const x = 2\nexport default 1\nexport { x as default }\n' }, 'main.zek:3:1',
      'failed to resolve the export of `default` in .*main\\.zek', '.*main\\.zek has two default exports'],
    [{ 'main.zek': "import { a } from './m1'\nconst x: a = {}\nconsole.log(a, x)\n",
      'm1.zek': "export interface a {}\nexport { a } from './m2'\n", 'm2.zek': 'export const a = 1\n' }, 'm1.zek:2:1',
      'failed to resolve the export of `a` in .*m1\\.zek', '.*m1\\.zek exports `a` both as a type it declares and as another binding'],
  ];
  for (const [files, place, outer, reason] of refused) {
    const want = new RegExp(`^  x [^]*?\\n  --> .*/${place}\\n[^]*\\n\\nCaused by:\\n {4}0: ${outer}\\n {4}1: ${reason}$`);
    for (const [fn, extname] of [['bundleKotlin', 'kt'], ['bundleSwift', 'swift'], ['bundleArkTS', 'ets']])
      await assert.rejects(bundle(files, {}, {}, fn, extname), (e) => e.code === 'GenericFailure' && want.test(e.message),
        `${fn}: ${place}`);
  }
  // An export named like a global the bundle reads would hide it, under another name or its own:
  // refused, naming it. Read by no one, the name is the export's.
  await assert.rejects(bundle({ 'main.zek': 'function f(): number { return 1 }\nexport { f as console }\nconsole.log(f())\n' }),
    (e) => e.code === 'GenericFailure' && e.message.includes('the entry exports `console`, a name the bundle reads as a global'));
  await assert.rejects(bundle({ 'main.zek': "import './m1'\nexport class console { a: number = 1 }\n", 'm1.zek': 'console.log(2)\n' }),
    (e) => e.code === 'GenericFailure' && e.message.includes('the entry exports `console`, a name the bundle reads as a global'));
  assert.strictEqual((await bundle({ 'main.zek': 'function f(): number { return 1 }\nexport { f as console }\n' })).code,
    'fun f(): Number {\n    return 1\n}\nval console = ::f\n');
  // Chunk files are not made: a bundle that asks for them is refused, not written without them.
  await assert.rejects(bundle(GRAPH, { split: true }), (e) =>
    e.code === 'GenericFailure' && e.message.startsWith('bundleKotlin with split is not available in this build'));
  // A package Kotlin cannot read is refused before anything is written.
  for (const pkg of ['com..x', 'com.class', '1a', 'a\nb', 'a b'])
    await assert.rejects(bundle(GRAPH, { package: pkg }), (e) => e.code === 'GenericFailure' &&
      e.message.startsWith(`package \`${pkg}\` is not a Kotlin package name (`), pkg);
  // A module that does not parse rejects with its diagnostics.
  await assert.rejects(bundle({ 'main.zek': "import './bad'\n", 'bad.zek': 'let = 1\n' }, { errorFormat: 'json' }), (e) =>
    e.code === 'GenericFailure' && e.message.includes('bad.zek'));
});

test('bundleKotlin: the source map leads each point back to its own module and line', async () => {
  const { dir } = await bundle(GRAPH, { sourceMap: 'maps' });
  const map = JSON.parse(fs.readFileSync(path.join(dir, 'maps', 'main.kt.map'), 'utf8'));
  assert.deepStrictEqual(map.sources, ['math.zek', 'greet.zek', 'util.zek', 'side.zek', 'main.zek']);
  const code = fs.readFileSync(path.join(dir, 'out', 'main.kt'), 'utf8').split('\n');
  const consumer = await new SourceMapConsumer(map);
  const at = (needle) => {
    const line = code.findIndex((l) => l.includes(needle));
    return consumer.originalPositionFor({ line: line + 1, column: code[line].indexOf(needle) });
  };
  assert.deepStrictEqual([at('fun add').source, at('fun add').line], ['math.zek', 3]);
  assert.deepStrictEqual([at('fun twice').source, at('fun twice').line], ['util.zek', 1]);
  assert.deepStrictEqual([at('fun run').source, at('fun run').line], ['main.zek', 6]);
  consumer.destroy();
});

const TARGETS = [['bundleKotlin', 'kt'], ['bundleArkTS', 'ets'], ['bundleSwift', 'swift']];

test('bundle functions: the same graph gives the same bytes, also bundled at once', async () => {
  for (const [fn, extname] of TARGETS) {
    const runs = await Promise.all([1, 2, 3, 4].map(() => bundle(GRAPH, { sourceMap: 'maps' }, {}, fn, extname)));
    const map = (r) => fs.readFileSync(path.join(r.dir, 'maps', `main.${extname}.map`), 'utf8').replaceAll(r.dir, '');
    for (const r of runs.slice(1)) {
      assert.strictEqual(r.code, runs[0].code, fn);
      assert.strictEqual(map(r), map(runs[0]), fn);
    }
  }
});

// The two-module graph each of the other targets bundles: an import renamed on the way, a name
// in both modules, a Kotlin keyword that only Kotlin bundles rename.
const PAIR = {
  'main.zek': "import { add as plus, object } from './lib'\nconst value = 10\n" +
    'export function run(): number {\n  return plus(value, object)\n}\nconsole.log(run())\n',
  'lib.zek': 'const value = 1\nexport const object = 2\nexport function add(a: number, b: number): number {\n' +
    '  return a + b + value\n}\n',
};

// ArkTS bundles propagate constants when they are finalized: the module constants are gone.
const PAIR_ARKTS = 'function add(a: number, b: number): number {\n    return a + b + 1;\n}\n' +
  'function run(): number {\n    return add(10, 2);\n}\nconsole.log(run());\nexport { run as run };\n';
const PAIR_SWIFT = (pub) => `${pub}var value: NSNumber = 1\n${pub}var object: NSNumber = 2\n` +
  `${pub}func add(_ a: NSNumber, _ b: NSNumber) -> NSNumber {\n    return a + b + value\n}\n` +
  `${pub}var value__1: NSNumber = 10\n${pub}func run() -> NSNumber {\n    return add(value__1, object)\n}\nconsole.log(run())\n`;

test('bundleArkTS and bundleSwift: a two-module graph to one file', async () => {
  const cases = [
    // The entry's export names are reported only when asked for.
    ['bundleArkTS', 'ets', {}, PAIR_ARKTS, []],
    ['bundleArkTS', 'ets', { returnExportIdent: true }, PAIR_ARKTS, ['run']],
    // The entry's exports need no export syntax in a one-file Swift bundle; a public bundle
    // prints its declarations as a plug-in's.
    ['bundleSwift', 'swift', {}, PAIR_SWIFT(''), []],
    ['bundleSwift', 'swift', { public: true }, PAIR_SWIFT('public '), []],
  ];
  for (const [fn, extname, output, want, exports] of cases) {
    const name = `${fn} ${JSON.stringify(output)}`;
    const { result, code, dir } = await bundle(PAIR, output, {}, fn, extname);
    assert.strictEqual(code, want, name);
    assert.strictEqual(result.filename, `main.${extname}`, name);
    assert.deepStrictEqual(result.deps, [path.join(dir, 'lib.zek')], name);
    assert.deepStrictEqual(result.exports, exports, name);
  }
});

// The platform and cloud APIs a bundle reads: Kotlin and Swift call the imported API functions,
// filled up to the API's default parameters, ArkTS keeps the calls; the result record lists
// each API once, the platform's before the cloud's.
test('bundle functions: the platform and cloud APIs the modules read', async () => {
  const files = { 'main.zek': "import { go } from './b'\nkivCloud.callFunction('f')\ngo()\n",
    'b.zek': "export function go() { kiv.request({ url: 'u' }, 1) }\n" };
  const transform = { kivExtApiDefaultNamespace: 'io.kiv.default', kivExtApiNamespaces: { request: ['io.kiv.net', 'request'] },
    kivExtApiDefaultParameters: { request: ['options', 'a', 'b'] }, kivCloudDefaultNamespace: 'io.kiv.cloud' };
  const cases = [
    ['bundleKotlin', 'kt', 'import io.tarvex.kivcloud.*\nimport io.kiv.net.request as kiv_request\nfun go() {\n' +
      '    kiv_request<Any>(_zO("url" to "u"), 1, null)\n}\nval runBlock1 = run {\n    kivCloud.callFunction("f")\n' +
      '    go()\n}\n'],
    ['bundleSwift', 'swift', 'import io.kiv.net\nfunc go() {\n    io.kiv.net.request(ZEKJSONObject([\n' +
      '        "url": "u"\n    ]), 1, nil)\n}\nkivCloud.callFunction("f")\ngo()\n'],
    ['bundleArkTS', 'ets', "function go() {\n    kiv.request(new ZEKJSONObject({\n        url: 'u'\n    }), 1, null);\n}\n" +
      "kivCloud.callFunction('f');\ngo();\n"],
  ];
  for (const [fn, extname, want] of cases) {
    const { code, result } = await bundle(files, { transform }, {}, fn, extname);
    assert.strictEqual(code, want, fn);
    assert.deepStrictEqual(result.inject_apis, ['kiv.request', 'kivCloud.callFunction'], fn);
  }
  // Options that cannot be used are refused with what is wrong in them: a wrong type by the
  // option reader, an API without an exported name by the bundle run.
  const refused = [
    [{ kivExtApiNamespaces: { request: ['io.kiv.net'] } }, 'GenericFailure',
      'transform option kivExtApiNamespaces: API table entry "request" must list an import source and an exported name'],
    [{ kivExtApiNamespaces: 3 }, 'InvalidArg', 'invalid type: integer `3`, expected a map'],
    [{ kivExtApiDefaultParameters: { request: 'a' } }, 'InvalidArg', 'invalid type: string "a", expected a sequence'],
    [{ kivCloudDefaultNamespace: null }, 'InvalidArg', 'invalid type: null, expected a string'],
  ];
  for (const [options, code, want] of refused)
    await assert.rejects(bundle(files, { transform: options }), (e) => e.code === code &&
      e.message.startsWith(want), JSON.stringify(options));
});

// A top-level function that a method of the same name would capture in Kotlin or Swift is
// reached through the package; ArkTS has no such capture.
test('bundle functions: a package reaches the top-level names that class members shadow', async () => {
  const files = { 'main.zek': 'function f(): number { return 1 }\nexport class C { f(): number { return f() } }\n' };
  const cases = [['bundleKotlin', 'kt', 'io.app.f()'], ['bundleSwift', 'swift', 'io.app.f()'], ['bundleArkTS', 'ets', 'f();']];
  for (const [fn, extname, call] of cases) {
    const { code } = await bundle(files, { package: 'io.app' }, {}, fn, extname);
    assert.ok(code.includes(`return ${call}\n`), `${fn}: ${code}`);
  }
  const { code } = await bundle(files, {}, {}, 'bundleKotlin', 'kt');
  assert.ok(code.includes('return f()\n'), code);
});

// `default` names no binding in any target: a default export is bound under a name each takes,
// apart from a binding of the module's own that the name would meet.
test('bundle functions: a default-exported value is bound to a name every target takes', async () => {
  const files = { 'main.zek': "import v from './v'\nconst _default = 1\nexport default v + _default\n", 'v.zek': 'export default 2\n' };
  const cases = [
    ['bundleArkTS', 'ets', {}, 'const _default = 2 + 1;\nexport { _default as default };\n', ['default']],
    // The wrapper function returns the entry's default-exported value.
    ['bundleArkTS', 'ets', { wrapperFunctionName: 'wrap', wrapperFunctionArgs: [['ctx', 'Context']] },
      'export function wrap(ctx: Context) {\n    return 2 + 1;\n}\n', []],
    ['bundleSwift', 'swift', {},
      'var _default: NSNumber = 2\nvar _default__1: NSNumber = 1\nvar _default__2 = _default + _default__1\n', []],
    ['bundleKotlin', 'kt', {}, 'val _default: Number = 2\nval _default__1: Number = 1\nval _default__2 = _default + _default__1\n', []],
  ];
  for (const [fn, extname, output, want, exports] of cases) {
    const { code, result } = await bundle(files, { returnExportIdent: true, ...output }, {}, fn, extname);
    assert.strictEqual(code, want, `${fn} ${JSON.stringify(output)}`);
    assert.deepStrictEqual(result.exports, exports, `${fn} ${JSON.stringify(output)}`);
  }
  // An anonymous default-exported function is declared under that name too, its own name set
  // to "default" after it.
  const named = 'Object.defineProperty(_default, "name", {\n    value: "default"\n} as PropertyDescriptor);\n';
  const anonymous = [
    [{ 'main.zek': 'export default function () { return 1 }\n' },
      `function _default() {\n    return 1;\n}\n${named}export { _default as default };\n`],
    [{ 'main.zek': "import f from './f'\nconsole.log(f())\n", 'f.zek': 'export default function () { return 1 }\n' },
      `function _default() {\n    return 1;\n}\n${named}console.log(_default());\n`],
  ];
  for (const [graph, want] of anonymous)
    assert.strictEqual((await bundle(graph, {}, {}, 'bundleArkTS', 'ets')).code, want);
});

// The names the entry's export lists export under, renamed ones included.
test('bundleArkTS: returnExportIdent lists the names the bundle exports under', async () => {
  const files = { 'main.zek': "import { w } from './w'\nconst x = 1\nexport { x as y, w }\nexport const z = 2\n",
    'w.zek': 'export const w = 3\n' };
  const cases = [[{ returnExportIdent: true }, ['y', 'w', 'z']], [{}, []]];
  for (const [output, want] of cases)
    assert.deepStrictEqual((await bundle(files, output, {}, 'bundleArkTS', 'ets')).result.exports, want, JSON.stringify(output));
});

// An entry that a module it imports reads whole keeps its exports, and its namespace object,
// a called arrow in ArkTS, keeps its parentheses.
test('bundleArkTS: an entry read whole as a namespace', async () => {
  const files = { 'main.zek': "import { f } from './b'\nconst y = 2\nexport const x = 1\nexport { f, y as z }\n",
    'b.zek': "import * as m from './main'\nexport function f(): any { return m }\n" };
  const { code, result } = await bundle(files, { returnExportIdent: true }, {}, 'bundleArkTS', 'ets');
  assert.strictEqual(code, 'const y = 2;\nfunction f(): Object {\n    return mod;\n}\nconst x = 1;\nexport { f as f, y as z };\n' +
    `export { x as x };\n${namespaceObject('mod', [['f', 'f'], ['x', '1'], ['z', '2']], '')}`);
  assert.deepStrictEqual(result.exports, ['f', 'z', 'x']);
});

test('bundle functions: an asset is one string literal, whatever its name holds', async () => {
  const files = { 'main.zek': "import logo from \"./static/it's \\\\ \\\"q\\\".png\"\nconsole.log(logo)\n",
    'static/it\'s \\ "q".png': 'x' };
  const cases = [
    ['bundleArkTS', 'ets', "getResourcePath('static/it\\'s \\\\ \"q\".png')"],
    ['bundleSwift', 'swift', 'getResourcePath("static/it\'s \\\\ \\"q\\".png")'],
    ['bundleKotlin', 'kt', 'getResourcePath("static/it\'s \\\\ \\"q\\".png")'],
  ];
  for (const [fn, extname, want] of cases) {
    const { code } = await bundle(files, {}, {}, fn, extname);
    assert.ok(code.includes(want), `${fn}:\n${code}`);
  }
});

// A JSON file is its value as the module's default export (the bundles take no CommonJS modules):
// the importer's name reads that value. On Kotlin the value is the runtime's JSON object, which
// holds its members by key: a read by key is that, one by name has no Kotlin form.
test('bundleKotlin: a JSON import reads the file\'s value', async () => {
  const files = { 'main.zek': "import cfg from './cfg.json'\nconsole.log(cfg['theme'])\n", 'cfg.json': '{"theme": "dark", "n": 2}\n' };
  const { code, result, dir } = await bundle(files);
  assert.strictEqual(code, 'val _default = _zO("theme" to "dark", "n" to 2)\n' +
    'val runBlock1 = run {\n    console.log(_default["theme"])\n}\n');
  assert.deepStrictEqual(result.deps, [path.join(dir, 'cfg.json')]);
  await assert.rejects(bundle({ ...files, 'main.zek': "import cfg from './cfg.json'\nconsole.log(cfg.theme)\n" }),
    (e) => e.message.includes('the member `theme` of an object of no declared class or interface') &&
      e.message.includes(`--> ${path.join(e.dir, 'main.zek')}:2:13\n`));
});

test('bundleArkTS: a bundle needing no runtime library prints in Node what the modules print', async () => {
  // The unbundled program: each module a CommonJS module after type stripping.
  const strip = (code) => ts.transpileModule(code, {
    compilerOptions: { target: ts.ScriptTarget.ES2020, module: ts.ModuleKind.CommonJS },
  }).outputText;
  const run = (js, files = {}) => {
    const lines = [];
    const console = { log: (...xs) => lines.push(xs.map(String).join(' ')) };
    // Each module runs once; a module required again while it runs gives what it has exported
    // so far, as Node's own loader does in a cycle.
    const loaded = new Map();
    const load = (name, text) => {
      if (loaded.has(name)) return loaded.get(name).exports;
      const module = { exports: {} };
      loaded.set(name, module);
      const require = (specifier) => load(`${specifier.slice(2)}.zek`, files[`${specifier.slice(2)}.zek`]);
      new Function('require', 'module', 'exports', 'console', strip(text))(require, module, module.exports, console);
      return module.exports;
    };
    const exports = load('main.zek', js);
    // A wrapped bundle runs when its function is called.
    if (exports.wrap) exports.wrap({});
    return lines;
  };
  const graphs = [
    PAIR,
    {
      'main.zek': "import twice, { Counter } from './counter'\nimport * as m from './math'\n" +
        'const c = new Counter()\nc.bump(); c.bump()\nconsole.log(twice(c.n), m.square(3), m.ONE)\n',
      'counter.zek': 'export class Counter {\n  n: number = 0\n  bump(): void { this.n += 1 }\n}\n' +
        'export default function twice(x: number): number { return x * 2 }\n',
      'math.zek': 'export const ONE = 1\nexport function square(x: number): number { return x * x }\n',
    },
    // Re-exports, side effects in import order, one name in every module, a namespace read by
    // member beside a default import, and two modules that call each other.
    {
      'main.zek': "import './first'\nimport { x, z, y } from './mid'\nimport d, * as ns from './leaf'\n" +
        "import { even } from './even'\nimport './second'\nconst n = 'main'\n" +
        'console.log(n, x, y, z, d, ns.x, even(10), even(7))\n',
      'first.zek': "const n = 'first'\nconsole.log(n)\n",
      'second.zek': "const n = 'second'\nconsole.log(n)\n",
      'mid.zek': "export * from './leaf'\nexport { x as z } from './leaf'\nconst n = 2\nexport const y = n\n",
      'leaf.zek': "const n = 'leaf'\nexport const x = n + 1\nexport default n\n",
      'even.zek': "import { odd } from './odd'\nexport function even(k: number): boolean { return k == 0 ? true : odd(k - 1) }\n",
      'odd.zek': "import { even } from './even'\nexport function odd(k: number): boolean { return k == 0 ? false : even(k - 1) }\n",
    },
    // A default-exported abstract class extended beside it, an enum, and a binding another
    // module changes, read through a namespace before and after.
    {
      'main.zek': "import Shape, { Circle } from './shapes'\nimport { Color } from './color'\nimport * as m from './m'\n" +
        'function area(s: Shape): number { return s.area() }\nconsole.log(area(new Circle(2)), Color.Green, m.a, m.f(), m.a)\n',
      'shapes.zek': 'export default abstract class Shape { abstract area(): number }\nexport class Circle extends Shape {\n' +
        '  constructor(public r: number) { super() }\n  area(): number { return 3 * this.r * this.r }\n}\n',
      'color.zek': 'export enum Color { Red, Green }\n',
      'm.zek': 'export let a = 1\nexport function f(): number { a = a + 1\n return a }\n',
    },
    // A namespace read whole stays an object, yet its members read by name are the module's
    // bindings, live: the object holds their values as they were when it was made.
    {
      'main.zek': "import * as m from './m'\nconst k = 'b'\nconsole.log(m.a, m.f(), m.a, m[k])\n",
      'm.zek': 'export let a = 1\nexport const b = 2\nexport function f(): number { a = a + 1\n return a }\n',
    },
    // `export default` of a variable exports the value it holds then, whatever the module
    // changes later.
    {
      'main.zek': "import e, { set, s } from './m'\nset(3)\nconsole.log(e, s)\n",
      'm.zek': 'export let s: number = 1\nexport function set(v: number): void { s = v }\nset(9)\nexport default s\n',
    },
    // A namespace read by a computed key stays whole: the module becomes a function called at
    // once, which must stay callable when it is printed as an arrow.
    {
      'main.zek': "import * as m from './m'\nconst k = 'a'\nconsole.log(m[k], m?.b, m.b)\n",
      'm.zek': 'export const a = 1\nexport const b = 2\n',
    },
    // The entry read whole by a module it imports: its namespace object holds its exports
    // under their exported names.
    {
      'main.zek': "import { f } from './b'\nconst y = 2\nexport const x = 1\nexport { y }\nconsole.log(f().x, f().y)\n",
      'b.zek': "import * as m from './main'\nexport function f(): any { return m }\n",
    },
    // Names a chain of `export *` brings, imported, read by member and by a computed key of a
    // namespace kept whole, and re-exported by name.
    {
      'main.zek': "import { a, c } from './top'\nimport * as ns from './top'\nimport { r } from './re'\nconst k = 'b'\n" +
        'console.log(a, c, ns.b, ns[k], r)\n',
      'top.zek': "export * from './mid'\nexport const c = 3\n",
      'mid.zek': "export * from './leaf'\nexport const b = 2\n",
      'leaf.zek': "export const a = 1\nexport const d = 4\nexport default 5\n",
      're.zek': "export { d as r } from './top'\n",
    },
    // A function expression with a type operator (an arrow on ArkTS) stored into a binding
    // another module reads, then called.
    {
      'main.zek': "import { set, call } from './h'\nconsole.log(call())\nset()\nconsole.log(call())\n",
      'h.zek': 'let handler: any = null\nexport function set(): void {\n  handler = function (): number { return 2 } as any\n}\n' +
        'export function call(): any { return handler === null ? 1 : handler() }\n',
    },
    // Default-exported values beside bindings of the modules' own named like the bundle's
    // name for them; a dependency's value with statements after it.
    {
      'main.zek': "import e from './e'\nimport k from './k'\nconst _default = 'main'\nconsole.log(e, k, _default)\n",
      'e.zek': "function make(): number { return 5 }\nexport default make()\nconsole.log('e after')\n",
      'k.zek': "const _default = 'k'\nexport default _default + '!'\n",
    },
  ];
  const wrapped = { wrapperFunctionName: 'wrap', wrapperFunctionArgs: [['ctx', 'Context']] };
  for (const files of graphs) {
    const want = run(files['main.zek'], files);
    assert.ok(want.length > 0);
    for (const output of [{}, wrapped]) {
      const { code } = await bundle(files, output, {}, 'bundleArkTS', 'ets');
      assert.deepStrictEqual(run(code), want, code);
    }
  }
});

// The graphs of tests/fixtures/bundle_graphs, one shape each: a folder holds a program (main.ts,
// the modules it imports, the ES module packages it imports in node_modules) and expected.txt,
// what the program prints run as it is. Its ArkTS bundle, types stripped, prints the same in
// Node, whether its packages are named in `externals` or left to the resolver; its Kotlin and
// Swift bundles are made, or, where refused.txt names the function (`bundleKotlin re.ts:2:28`),
// refused at that place of the graph: a name their imports cannot bind.
test('bundle functions: graphs of each shape bundle to programs that print what their sources print', async () => {
  const root = path.join(__dirname, '..', 'fixtures', 'bundle_graphs');
  const run = async (entry, packages) => {
    const args = ['--no-warnings', '--experimental-vm-modules', path.join(__dirname, 'run_modules.js'), entry];
    const { stdout } = await execFile(process.execPath, packages ? [...args, packages] : args);
    return JSON.parse(stdout);
  };
  for (const name of fs.readdirSync(root)) {
    const dir = path.join(root, name);
    const want = fs.readFileSync(path.join(dir, 'expected.txt'), 'utf8').split('\n').slice(0, -1);
    assert.deepStrictEqual(await run(path.join(dir, 'main.ts')), want, `${name}: the sources`);
    const packages = fs.existsSync(path.join(dir, 'node_modules')) ? fs.readdirSync(path.join(dir, 'node_modules')) : [];
    const refusedFile = path.join(dir, 'refused.txt');
    const refused = new Map(fs.existsSync(refusedFile)
      ? fs.readFileSync(refusedFile, 'utf8').split('\n').filter(Boolean).map((l) => l.split(' ')) : []);
    for (const externals of packages.length ? [packages, []] : [[]]) {
      for (const [fn, extname] of [['bundleArkTS', 'ets'], ['bundleKotlin', 'kt'], ['bundleSwift', 'swift']]) {
        const out = tempDir();
        const options = { input: { filename: path.join(dir, 'main.ts'), root: dir, externals },
          output: { outDir: out, extname, noColor: true } };
        if (refused.has(fn)) {
          const place = path.join(dir, refused.get(fn));
          await assert.rejects(zek[fn](Buffer.from(JSON.stringify(options))), (e) => e.code === 'GenericFailure' &&
            (e.message.includes(`--> ${place}\n`) || e.message.includes(`(at ${place})`)), `${name}: ${fn}`);
          continue;
        }
        const result = JSON.parse(await zek[fn](Buffer.from(JSON.stringify(options))));
        if (fn !== 'bundleArkTS') continue;
        const file = path.join(out, result.filename);
        assert.deepStrictEqual(syntaxErrors(fs.readFileSync(file, 'utf8')), [], `${name}: ${fn}`);
        assert.deepStrictEqual(await run(file, dir), want, `${name}: ${fn}, externals ${JSON.stringify(externals)}\n` +
          fs.readFileSync(file, 'utf8'));
      }
    }
  }
});

// Shapes a build meets, each a small graph run in Node as its sources and as its ArkTS bundle, as
// it is and wrapped in a function, printing the same; its Kotlin and Swift bundles are made (the
// Swift text read by the grammar). Where a row names places, the functions it names refuse the
// graph there (`all` for every function, `wrapped` for the wrapped ArkTS bundle alone).
test('bundle functions: small graphs of the shapes a build meets run as their sources do', async () => {
  const graphs = [
    // Modules that import each other run, each once, after the modules they import: of a cycle,
    // the module the walk enters first runs last, its hoisted functions read before.
    ['a cycle whose modules both run code', {
      'main.zek': "import { fromA } from './a'\nexport function hello(): string { return 'hello' }\nconsole.log('main', fromA)\n",
      'a.zek': "import { hello } from './main'\nexport const fromA = hello() + '!'\nconsole.log('a', fromA)\n",
    }],
    ['a cycle of three modules', {
      'main.zek': "import { a } from './a'\nexport const m = 'm'\nconsole.log('main', a())\n",
      'a.zek': "import { b } from './b'\nexport function a(): string { return 'a' + b() }\nconsole.log('a')\n",
      'b.zek': "import { m } from './main'\nexport function b(): string { return 'b' + m }\nconsole.log('b')\n",
    }],
    ['a cycle the entry imports both modules of', {
      'main.zek': "import './x'\nimport './y'\nconsole.log('main')\n",
      'x.zek': "import './y'\nconsole.log('x')\n",
      'y.zek': "import './x'\nconsole.log('y')\n",
    }],
    ['classes of two modules that import each other, used in methods', {
      'main.zek': "import { B } from './b'\nexport class A { name(): string { return 'A' } }\nconsole.log(new B().both())\n",
      'b.zek': "import { A } from './main'\nexport class B { both(): string { return new A().name() + 'B' } }\n",
    }],
    // Variables of a module still loading read while the cycle runs: the sources reach them
    // before they are set, and so does the bundle.
    ['a cycle reading a `let` and a `const` before they are set', {
      'main.zek': "import { fromA } from './a'\nexport let v = 1\nexport const w = 2\nconsole.log('main', fromA, v, w)\n",
      'a.zek': "import { v, w } from './main'\nlet r = 'none'\ntry { r = String(v) } catch (e) { r = (e as Error).name }\n" +
        "try { r += String(w) } catch (e) { r += (e as Error).name }\nexport const fromA = r\n",
    }],
    ['a cycle reading through a namespace before it is set', {
      'main.zek': "import * as a from './a'\nexport const m = 1\nconsole.log('main', a.get(), a.seen)\n",
      'a.zek': "import * as main from './main'\nexport function get(): number { return main.m }\nlet s = 'x'\n" +
        'try { s = String(main.m) } catch (e) { s = (e as Error).name }\nexport const seen = s\n',
    }],
    // An exported binding is read live through a named import, a namespace, a re-export and
    // `export *`.
    ['live bindings', {
      'main.zek': "import { count, bump } from './m'\nimport * as ns from './m'\nimport { count as c2 } from './re'\n" +
        "import { count as c3 } from './star'\nconsole.log(count, ns.count, c2, c3)\nbump()\nconsole.log(count, ns.count, c2, c3)\n",
      'm.zek': 'export let count = 0\nexport function bump(): void { count++ }\n',
      're.zek': "export { count } from './m'\n",
      'star.zek': "export * from './m'\n",
    }],
    ['an imported binding exported again, under its name and another', {
      'main.zek': "import { x, y, bump } from './re'\nconsole.log(x, y)\nbump()\nconsole.log(x, y)\n",
      're.zek': "import { x, bump } from './m'\nexport { x, bump }\nexport { x as y }\n",
      'm.zek': 'export let x = 0\nexport function bump(): void { x++ }\n',
    }],
    ['a static field and a static method reading a binding another module changes', {
      'main.zek': "import { K } from './k'\nimport { set } from './v'\nset(5)\nconsole.log(K.read(), K.snap)\n",
      'k.zek': "import { v } from './v'\nexport class K {\n  static snap = v\n  static read(): number { return v }\n}\n",
      'v.zek': 'export let v = 1\nexport function set(n: number): void { v = n }\n',
    }],
    ['a `let` set after the module ran', {
      'main.zek': "import { v, init } from './m'\nconsole.log(v)\ninit()\nconsole.log(v)\n",
      'm.zek': "export let v: string\nexport function init(): void { v = 'set' }\n",
    }, { bundleKotlin: 'm.zek:1:12' }],
    // Imports run depth first, each module once, in source order, re-exports and `export *` too.
    ['the order of side effects', {
      'main.zek': "import './a'\nimport { y } from './b'\nimport './c'\nconsole.log('main', y)\n",
      'a.zek': "import './c'\nconsole.log('a')\n",
      'b.zek': "export { x as y } from './d'\nexport * from './e'\nconsole.log('b')\n",
      'c.zek': "console.log('c')\n",
      'd.zek': "console.log('d')\nexport const x = 'dx'\n",
      'e.zek': "console.log('e')\nexport const z = 1\n",
    }],
    ['a module imported for its effects by several, and twice by one', {
      'main.zek': "import './a'\nimport './b'\nimport './a'\nconsole.log('main')\n",
      'a.zek': "console.log('a')\n",
      'b.zek': "import './a'\nconsole.log('b')\n",
    }],
    ['a module read only through `export *`', {
      'main.zek': "import { q } from './b'\nconsole.log('main', q)\n",
      'b.zek': "console.log('b')\nexport * from './e'\nexport * from './f'\n",
      'e.zek': "console.log('e')\nexport const z = 1\n",
      'f.zek': "console.log('f')\nexport const q = 2\n",
    }],
    ['a function called above its declaration', {
      'main.zek': "import { f } from './m'\nconsole.log(f())\n",
      'm.zek': "console.log('m', g())\nexport function f(): number { return g() }\nfunction g(): number { return 7 }\n",
    }],
    ['default exports of functions, classes and values', {
      'main.zek': "import f from './f'\nimport C from './c'\nimport v from './v'\nimport g from './g'\nimport a from './arrow'\n" +
        "import N from './named'\nimport { d, e } from './re'\nimport r from './re2'\n" +
        'console.log(f(), new C().k, v, g(), a(), new N().k, typeof f, typeof C, d, e(), r())\n',
      'f.zek': "export default function () { return 'anon fn' }\n",
      'c.zek': "export default class { k = 'anon class' }\n",
      'v.zek': 'export default 1 + 2\n',
      'g.zek': "export default function named(): string { return 'named fn' }\n",
      'arrow.zek': "export default () => 'arrow'\n",
      'named.zek': "export default class Named { k = 'named class' }\n",
      're.zek': "export { default as d } from './v'\nexport { default as e } from './f'\n",
      're2.zek': "export { default } from './g'\n",
    }, { bundleKotlin: 'main.zek:9:70' }],
    // An anonymous default-exported function or class is named "default", however it is reached.
    ['the names of anonymous default-exported functions and classes', {
      'main.zek': "import f from './f'\nimport C from './c'\nimport { e } from './re'\nimport * as ns from './c'\n" +
        "console.log(f.name, C.name, e.name, f(), new C().k)\nconsole.log(ns.default.name)\n",
      'f.zek': "export default function () { return 'anon fn' }\n",
      'c.zek': "export default class { k = 'anon class' }\n",
      're.zek': "export { default as e } from './f'\n",
    }, { bundleKotlin: 'main.zek:5:21' }],
    // The default export of a function declaration is the function's binding, live; Kotlin's
    // functions are no variables, and refuse the assignment.
    ['a default-exported function the module assigns another value', {
      'main.zek': "import f, { reset } from './f'\nconsole.log(f())\nreset()\nconsole.log(f())\n",
      'f.zek': 'export default function f() { return 1 }\nexport function reset(): void { f = function () { return 2 } as any }\n',
    }, { bundleKotlin: 'f.zek:2:33' }],
    // `export default v` exports the value v holds then; `export { v as default }` the binding.
    ['a default export of a variable the module changes later', {
      'main.zek': "import d, { set } from './m'\nimport { default as e } from './n'\nset()\nconsole.log(d, e)\n",
      'm.zek': 'let v = 1\nexport function set(): void { v = 2; w = 2 }\nexport default v\nexport let w = 1\n',
      'n.zek': "import { w } from './m'\nexport { w as default }\n",
    }],
    ['`export { x as default }` and `import { default as d }`', {
      'main.zek': "import { default as d, x } from './m'\nimport dd from './m'\nimport * as ns from './m'\n" +
        'console.log(d, dd, x, ns.default, Object.keys(ns).sort().join())\n',
      'm.zek': "const x = 1\nconst y = 'yy'\nexport { y as default, x }\n",
    }, { bundleKotlin: 'main.zek:4:35', bundleSwift: 'main.zek:4:35' }],
    // One name in several modules: a module's own beside one imported under another name, a
    // parameter and a local that shadow an import, names the runtime reads as globals.
    // Kotlin refuses where a module reads a member by name of an object literal it declares in
    // place of a global: its value is the runtime's JSON object there, which holds it by key.
    ['one name in several modules', {
      'main.zek': "import { x as y, f } from './a'\nimport { JSON as J, Object as O } from './g'\nimport { run } from './r1'\n" +
        "import { run as run2 } from './r2'\nconst x = 'main x'\nfunction g(x: string): string { return x + '!' }\n" +
        "const h = (n: number) => { const y = n + 1; return y }\n" +
        "console.log(x, y, f('p'), g('q'), h(1), J, O, JSON.stringify({ a: 1 }), Object.keys({ b: 2 }), run(), run2())\n",
      'a.zek': "export const x = 'a x'\nexport function f(x: string): string { return x + x }\n",
      'g.zek': "const console = { log: (s: string) => s }\nexport const JSON = console.log('json')\nexport const Object = 'obj'\n",
      'r1.zek': "const v = 'r1'\nexport function run(): string { return v }\n",
      'r2.zek': "const v = 'r2'\nexport function run(): string { return v }\n",
    }, { bundleKotlin: 'g.zek:2:21', bundleSwift: 'main.zek:8:73' }],
    ['a dependency declaring names of globals', {
      'main.zek': "import { n } from './dep'\nconsole.log(Math.max(1, 2), n, String(3))\n",
      'dep.zek': 'const Math = { max: (a: number, b: number) => a - b }\n' +
        "function String(v: any): string { return 'S' + v }\nexport const n = Math.max(1, 2) + String(1)\n",
    }, { bundleKotlin: 'dep.zek:3:18' }],
    ['a namespace as a value: its keys, `in` and `typeof`', {
      'main.zek': "import * as ns from './m'\nfunction show(o: any): string { return Object.keys(o).sort().join() + ':' + o.b }\n" +
        "console.log(typeof ns, show(ns), 'a' in ns, 'zz' in ns, typeof ns.c, typeof ns.K, typeof Reflect.get(ns, 'missing'))\n",
      'm.zek': 'export const b = 2\nexport const a = 1\nexport function c(): number { return 3 }\nexport class K {}\n',
    }, { bundleSwift: 'main.zek:3:34', bundleKotlin: 'main.zek:2:77' }],
    // A namespace kept whole is the module's namespace: read live, its names sorted, no prototype,
    // and a write to it throws.
    ['a namespace as a value: live, sorted, without a prototype, frozen', {
      'main.zek': "import * as ns from './m'\nfunction keys(o: any): string { return Object.keys(o).join() }\n" +
        'const o = ns as Object as Counted\n' +
        'console.log(keys(ns), o.count, Object.getPrototypeOf(ns), Object.prototype.toString.call(ns))\n' +
        "ns.bump()\nconsole.log(o.count, o['count'], JSON.stringify(ns))\n" +
        "try { o.count = 5; console.log('written') } catch (e) { console.log((e as Error).name, ns.count) }\n" +
        "try { o.extra = 1; console.log('added') } catch (e) { console.log((e as Error).name) }\n" +
        'interface Counted { count: number; extra: number }\n',
      'm.zek': "export let count = 0\nexport function bump(): void { count++ }\nexport const b = 'b'\n" +
        'export class A {}\n',
    }, { bundleKotlin: 'm.zek:2:32', bundleSwift: 'm.zek:2:32' }],
    // Kotlin and Swift objects hold values: an export assigned before the object is made reads
    // right through it.
    ['a namespace kept whole of a module that assigns its export before the object is made', {
      'main.zek': "import * as ns from './m'\nconsole.log(Object.keys(ns).join(), ns.v, ns.f())\n",
      'm.zek': 'export let v = 0\nv = 5\nexport function f(): number { return v }\n',
    }, { bundleKotlin: 'main.zek:2:13', bundleSwift: 'main.zek:2:13' }],
    ['a namespace read whole by a module of a cycle before its own module ran', {
      'main.zek': "import * as a from './a'\nexport function f(): number { return 1 }\n" +
        "console.log('main', Object.keys(a).join())\n",
      'a.zek': "import * as main from './main'\nlet r = ''\n" +
        'try { r = Object.keys(main).join() + main.f() } catch (e) { r = (e as Error).name }\n' +
        "console.log('a', r)\nexport function g(): number { return 2 }\n",
    }, { bundleKotlin: 'a.zek:3:11', bundleSwift: 'a.zek:3:11' }],
    // Before its module ran, a namespace names its bindings, yet describing one not set yet
    // throws, as reading it does: listing the names throws, asking for one does not.
    ['a namespace listed by a module of a cycle before its own module set its bindings', {
      'main.zek': "import { seen, later } from './a'\nexport const m = 1\nexport class K {}\n" +
        "export function f(): number { return 1 }\nconsole.log('main', seen, later())\n",
      'a.zek': "import * as main from './main'\n" +
        'function probe(f: () => any): string { try { return String(f()) } catch (e) { return (e as Error).name } }\n' +
        "export function later(): string { return probe(() => Object.keys(main).join()) }\n" +
        "export const seen = [later(), probe(() => 'm' in main), probe(() => main.f())].join(' ')\nconsole.log('a', seen)\n",
    }, { bundleKotlin: 'a.zek:3:54', bundleSwift: 'a.zek:4:43' }],
    ['a module listing its own namespace before and after its bindings are set', {
      'main.zek': "import * as self from './main'\n" +
        'function keys(): string { try { return Object.keys(self).join() } catch (e) { return (e as Error).name } }\n' +
        "console.log('before', keys())\nexport const n = 1\nconsole.log('after', keys(), self.n)\n",
    }, { bundleKotlin: 'main.zek:2:40', bundleSwift: 'main.zek:2:40' }],
    ['`export * as ns` read by name and whole', {
      'main.zek': "import { ns } from './re'\nimport * as all from './re'\nconsole.log(ns.a, all.ns.a, Object.keys(all.ns).sort().join())\n",
      're.zek': "export * as ns from './m'\n",
      'm.zek': 'export const a = 1\nexport const b = 2\n',
    }, { bundleKotlin: 'main.zek:3:29', bundleSwift: 'main.zek:3:29' }],
    // A namespace's members are read-only: a write of one throws, and Kotlin has no form for it.
    ['a write of a member of a re-exported namespace', {
      'main.zek': "import { ns } from './re'\ntry { ns.a = 3; console.log('written') } catch (e) { console.log((e as Error).name, ns.a) }\n",
      're.zek': "export * as ns from './m'\n",
      'm.zek': 'export let a = 1\n',
    }, { bundleKotlin: 'main.zek:2:7' }],
    // Read by name, a namespace import's members are the module's own names: a write of one,
    // which throws in the source, would assign the module's variable on every target.
    ['a write of a member of a namespace import', {
      'main.zek': "import * as m from './m'\ntry { m.a = 3; console.log('written') } catch (e) { console.log((e as Error).name, m.a) }\n",
      'm.zek': 'export let a = 1\n',
    }, { all: 'main.zek:2:7' }],
    // A ".." folds into the name before it, as Node reads the specifier, whatever that name is
    // on disk.
    ['specifiers climbing out of a folder that does not exist, or of a file', {
      'main.zek': "import { n } from './sub/../m'\nimport { n as n2 } from './m.zek/../m'\nimport './sub/deeper/../../m'\n" +
        'console.log(n, n2)\n',
      'm.zek': "console.log('m once')\nexport const n = 1\n",
    }],
    ['a module imported under two specifiers', {
      'main.zek': "import { n } from './m'\nimport { n as n2 } from './m.zek'\nimport * as a from './m'\nimport * as b from './m.zek'\n" +
        'console.log(n, n2, a.n === b.n)\n',
      'm.zek': "console.log('m once')\nexport const n = 1\n",
    }],
    ['static blocks and fields reading other modules', {
      'main.zek': "import { K } from './k'\nimport { base } from './v'\nconsole.log(K.total, K.label, K.b, base)\n",
      'k.zek': "import { base, name } from './v'\nconst base2 = base + 1\nexport class K {\n  static total = base * 2\n" +
        '  static label: string\n  static b = this.total + base2\n  static { K.label = name + K.total }\n}\n',
      'v.zek': "export const base = 21\nexport const name = 'n'\n",
    }, { bundleSwift: 'k.zek:7:3' }],
    ['enums across modules, one name in two', {
      'main.zek': "import { Color, Dir } from './e'\nimport { E as E2 } from './e2'\nenum E { A = 10 }\n" +
        'console.log(Color.Red, Color[1], Dir.Up, E.A, E2.A)\n',
      'e.zek': "export enum Color { Red, Green }\nexport enum Dir { Up = 'UP', Down = 'DOWN' }\n",
      'e2.zek': 'export enum E { A, B }\n',
    }, { bundleKotlin: 'main.zek:4:24' }],
    // While a module waits at its top level, the sources run the code of the modules after it
    // that do not import it; a bundle runs its modules one after another.
    ['a module that waits beside one that does not import it', {
      'main.zek': "import './a'\nimport './b'\nconsole.log('main')\n",
      'a.zek': "console.log('a start')\nawait 0\nconsole.log('a end')\n",
      'b.zek': "console.log('b')\n",
    }, { all: 'a.zek:2:1' }],
    ['a module that waits beside one that only declares', {
      'main.zek': "import './a'\nimport { g } from './b'\nconsole.log('main', g())\n",
      'a.zek': "console.log('a start')\nawait 0\nconsole.log('a end')\n",
      'b.zek': "export function g(): string { return 'g' }\n",
    }, { wrapped: 'a.zek:2:1', bundleKotlin: 'a.zek:2:1' }],
    // The wrapper function is not async.
    ['a top-level `await` a module reads', {
      'main.zek': "import { v } from './a'\nconsole.log('main', v)\n",
      'a.zek': "export const v = await Promise.resolve(5)\nconsole.log('a', v)\n",
    }, { wrapped: 'a.zek:1:18', bundleKotlin: 'a.zek:1:18' }],
  ];
  const wrapper = { wrapperFunctionName: 'wrap', wrapperFunctionArgs: [['ctx', 'Context']] };
  const runs = [];
  const programs = [];
  for (const [name, files, refused = {}] of graphs) {
    const dir = tempDir();
    for (const [file, text] of Object.entries(files)) fs.writeFileSync(path.join(dir, file), text);
    const sources = programs.push([path.join(dir, 'main.zek'), null]) - 1;
    for (const [fn, extname, output, key] of [['bundleArkTS', 'ets', {}, 'bundleArkTS'], ['bundleArkTS', 'ets', wrapper, 'wrapped'],
      ['bundleKotlin', 'kt', {}, 'bundleKotlin'], ['bundleSwift', 'swift', {}, 'bundleSwift']]) {
      const out = path.join(dir, key);
      const options = { input: { filename: path.join(dir, 'main.zek'), root: dir },
        output: { outDir: out, extname, noColor: true, ...output } };
      const place = refused.all || refused[key];
      if (place) {
        await assert.rejects(zek[fn](Buffer.from(JSON.stringify(options))), (e) => e.code === 'GenericFailure' &&
          e.message.startsWith('  x ') && e.message.includes(`--> ${path.join(dir, place)}\n`), `${name}: ${key}`);
        continue;
      }
      const result = JSON.parse(await zek[fn](Buffer.from(JSON.stringify(options))));
      if (fn !== 'bundleArkTS') continue;
      const file = path.join(out, result.filename);
      assert.deepStrictEqual(syntaxErrors(fs.readFileSync(file, 'utf8')), [], `${name}: ${key}`);
      let entry = file;
      if (output.wrapperFunctionName) {
        entry = path.join(out, 'drive.mjs');
        fs.writeFileSync(entry, `import { wrap } from './${result.filename}'\nwrap({})\n`);
      }
      runs.push([name, key, sources, programs.push([entry, dir]) - 1, file]);
    }
  }
  const args = ['--no-warnings', '--experimental-vm-modules', path.join(__dirname, 'run_modules.js'), '--many', JSON.stringify(programs)];
  const printed = JSON.parse((await execFile(process.execPath, args)).stdout);
  for (const [name, key, sources, bundled, file] of runs) {
    assert.ok(printed[sources].length > 0, name);
    assert.deepStrictEqual(printed[bundled], printed[sources], `${name}: ${key}\n${fs.readFileSync(file, 'utf8')}`);
  }
});

// An external package imported for its effects alone: Swift imports the module, Kotlin has no
// import of a package (its imports name declarations and run nothing) and refuses it at its place.
test('bundle functions: a package imported for its effects', async () => {
  const files = {
    'main.zek': "import './side'\nconsole.log('main')\n",
    'side.zek': "import 'm2'\nconsole.log('side')\n",
    'node_modules/m2/package.json': '{ "name": "m2", "type": "module", "main": "index.js" }\n',
    'node_modules/m2/index.js': "console.log('m2')\n",
  };
  const top = (dir) => ({ input: { filename: path.join(dir, 'main.zek'), root: dir, externals: ['m2'] } });
  const dir = tempDir();
  for (const [name, text] of Object.entries(files)) {
    fs.mkdirSync(path.dirname(path.join(dir, name)), { recursive: true });
    fs.writeFileSync(path.join(dir, name), text);
  }
  const options = (extname) => Buffer.from(JSON.stringify({ ...top(dir), output: { outDir: path.join(dir, 'out'), extname, noColor: true } }));
  const swift = JSON.parse(await zek.bundleSwift(options('swift')));
  assert.ok(fs.readFileSync(path.join(dir, 'out', swift.filename), 'utf8').startsWith('import m2\n'));
  await assert.rejects(zek.bundleKotlin(options('kt')), (e) => e.code === 'GenericFailure' &&
    e.message.includes("the import of 'm2' for its effects cannot be written as Kotlin") &&
    e.message.includes(`(at ${path.join(dir, 'side.zek')}:1:8)`));
});

// Object rest, spread and empty patterns are lowered once every module is in: the copies and the
// check call functions the Kotlin and Swift runtimes provide, which an ArkTS bundle declares.
test('bundle functions: object rest and spread and empty patterns in a dependency', async () => {
  const files = {
    'dep.zek': 'export function rest(o: any): any {\n  const { k, ...others } = o\n  return { ...others, k }\n}\n',
    'main.zek': "import { rest } from './dep'\nconst {} = rest(null)\nconsole.log(rest({ k: 1, j: 2 }))\n",
  };
  // Kotlin reads no member of an Any: the read the pattern makes of a value of type any is
  // refused at its key.
  await assert.rejects(bundle(files), (e) => e.message.includes('the member `k` of a value of type `any`') &&
    /dep\.zek:2:11\n/.test(e.message));
  // Of a value of an interface, as the same graph typed reads it.
  const typed = { 'dep.zek': `interface KJ { k: number; j: number }\n${files['dep.zek'].replace('o: any', 'o: KJ')}`,
    'main.zek': files['main.zek'].replace('rest(null)', 'rest({ k: 0, j: 0 })') };
  assert.strictEqual((await bundle(typed)).code,
    'interface KJ {\n    var k: Number\n    var j: Number\n}\nfun rest(o: KJ): Any {\n    val k = o.k\n' +
    '    val others = _object_without_properties_loose(o, _zA("k"))\n' +
    '    return ZEKJSONObject.assign(_zO(), others, _zO("k" to k))\n}\nval runBlock1 = run {\n' +
    '    _object_destructuring_empty(rest(object : KJ {\n        override var k: Number = 0\n' +
    '        override var j: Number = 0\n    }))\n    console.log(rest(object : KJ {\n' +
    '        override var k: Number = 1\n        override var j: Number = 2\n    }))\n}\n');
  assert.strictEqual((await bundle(files, {}, {}, 'bundleSwift', 'swift')).code,
    'func rest(_ o: Any) -> Any {\n    var k = o.k\n    var others = _object_without_properties_loose(o, [\n        "k"\n    ])\n' +
    '    return ZEKJSONObject.assign(ZEKJSONObject([:]), others, ZEKJSONObject([\n        "k": k\n    ]))\n}\n' +
    '_object_destructuring_empty(rest(nil))\nconsole.log(rest(ZEKJSONObject([\n    "k": 1 as NSNumber,\n' +
    '    "j": 2 as NSNumber\n])))\n');
  const { code } = await bundle(files, {}, {}, 'bundleArkTS', 'ets');
  for (const helper of ['_object_destructuring_empty', '_object_without_properties_loose'])
    assert.strictEqual(code.split(`function ${helper}(`).length, 2, code);
  assert.ok(code.includes('\n_object_destructuring_empty(rest(null));\n'), code);
});

// What no bundle takes, or its target cannot write, is refused at its place in the module that
// holds it, shown with the module's text as a single-file compile shows it.
const TOP_LEVEL_AWAIT = {
  'main.zek': "import { own } from './dep'\nconsole.log(own)\n",
  'dep.zek': 'async function load(): Promise<number> { return 1 }\nexport const own = await load()\n',
};

test('bundle functions: a refusal inside a bundle names the module, line and column', async () => {
  const ALL = [['bundleKotlin', 'kt'], ['bundleSwift', 'swift'], ['bundleArkTS', 'ets']];
  const cases = [
    [ALL, { 'main.zek': "import './side'\nconsole.log(1)\n", 'side.zek': "const v = require('./inner')\nconsole.log(v)\n",
      'inner.zek': 'exports.v = 1\n' }, 'side.zek:1:11', /`require\('\.\/inner'\)` loads .*inner\.zek as a CommonJS module, which the bundle functions do not take/],
    [ALL, { 'main.zek': "import { v } from './cjs'\nconsole.log(v)\n", 'cjs.zek': 'module.exports.v = 1\nexport const w = 2\n' },
      'cjs.zek:1:1', /.*cjs\.zek is a CommonJS module \(it uses `module`\), which the bundle functions do not take/],
    [ALL.slice(0, 2), { 'main.zek': "import { gen } from './dep'\nconsole.log(gen)\n", 'dep.zek': 'export function* gen() {\n  yield 1\n}\n' },
      'dep.zek:1:8', /a generator function cannot be written as (Kotlin|Swift)/],
    [ALL.slice(0, 2), { 'main.zek': 'function f(): number { return 1 }\nexport { f as console }\nconsole.log(f())\n' },
      'main.zek:2:1', /the entry exports `console`, a name the bundle reads as a global/],
    // A generic function of another module read as a value of no function type.
    [ALL.slice(0, 2), { 'main.zek': "import { pick } from './dep'\nconst p = pick\nconsole.log(p)\n",
      'dep.zek': 'export function pick<T>(v: T): T { return v }\n' },
      'main.zek:2:11', /the generic function `pick` read as a value of no function type cannot be written as (Kotlin|Swift), which cannot infer its type parameters there/],
    [ALL, { 'main.zek': "import { f } from './m'\nconsole.log(f)\n", 'm.zek': "const x = 1\nexport { x as f, x as 'a-b' }\n" },
      'm.zek:2:23', /not implemented: module string names unimplemented/],
    [ALL, { 'main.zek': "import * as re from './re'\nconsole.log(re)\n", 're.zek': "export const a = 1\nexport * from 'vue'\n" },
      're.zek:2:1', /`export \* from 'vue'` brings names from outside the bundle into the namespace object of .*re\.zek, which is used whole/],
    // An ArkTS bundle keeps an import of a .ets, .js or .ts file as an import: of a module it
    // holds as well, that module would run twice.
    [ALL.slice(2), { 'main.zek': "import { n } from './m'\nimport { n as k } from './m.ts'\nconsole.log(n, k)\n",
      'm.ts': "console.log('m')\nexport const n = 1\n" },
    'main.zek:2:24', /the import of '\.\/m\.ts' stays an import of the output \(a relative import of a \.ets, \.js or \.ts file does\), yet .*m\.ts is a module of the bundle too: it would run twice/],
    // Kotlin suspends only in a coroutine, which a module's own code does not run in.
    [ALL.slice(0, 1), TOP_LEVEL_AWAIT, 'dep.zek:2:20', /^ {2}x a top-level `await` cannot be written as Kotlin\n[^]*\n\nCaused by:\n {4}a top-level `await` cannot be written as Kotlin$/],
  ];
  for (const [fns, files, place, message] of cases)
    for (const [fn, extname] of fns)
      await assert.rejects(bundle(files, {}, {}, fn, extname), (e) => e.code === 'GenericFailure' &&
        e.message.startsWith('  x ') && new RegExp(`\\n  --> .*/${place}\\n`).test(e.message) && message.test(e.message) &&
        e.message.includes('\n\nCaused by:\n'), `${fn}: ${place}`);
  // Of a module the bundle does not hold, the import stays, re-expressed from the output.
  assert.strictEqual((await bundle({ 'main.zek': "import { n } from './m.ts'\nconsole.log(n)\n", 'm.ts': 'export const n = 1\n' },
    {}, {}, 'bundleArkTS', 'ets')).code, 'import { n } from "../m";\nconsole.log(n);\n');
  // Swift's awaitPromise blocks until the promise settles: a top-level call of it is Swift.
  assert.match((await bundle(TOP_LEVEL_AWAIT, {}, {}, 'bundleSwift', 'swift')).code, /\nvar own = try! awaitPromise\(load\(\)\)\n/);
});

test('bundleArkTS: what the wrapper function cannot hold is refused with its module and place', async () => {
  const wrapped = { wrapperFunctionName: 'wrap', wrapperFunctionArgs: [['ctx', 'Context']] };
  const AFTER = 'followed by statements cannot be kept in a bundle wrapped in the function wrap: the function would return ' +
    'before them';
  const AWAIT = 'a top-level `await` cannot be kept in a module wrapped in the function wrap, which is not async';
  const cases = [
    // The entry's `export *` of a package is what the bundle exports (a dependency's is not).
    [{ 'main.zek': "import { f } from './lib'\nexport * from 'vue'\nf()\n", 'lib.zek': 'export function f(): void {}\n' },
      '`export * from` cannot be kept in a module wrapped in the function wrap', 'main.zek:2:1'],
    // The function returns the entry's default-exported value where it stands: what comes
    // after it would never run.
    [{ 'main.zek': "export default 3\nconsole.log('after')\n" }, `\`export default\` of a value ${AFTER}`, 'main.zek:1:16'],
    // A default-exported declaration would be neither exported nor returned.
    [{ 'main.zek': 'export default class App { run(): number { return 1 } }\n' },
      '`export default` cannot be kept in a bundle wrapped in the function wrap', 'main.zek:1:1'],
    [{ 'main.zek': 'class App { run(): number { return 1 } }\nexport default App\n' },
      '`export default` cannot be kept in a bundle wrapped in the function wrap', 'main.zek:2:1'],
    [{ 'main.zek': 'export default function app(): number { return 1 }\n' },
      '`export default` cannot be kept in a bundle wrapped in the function wrap', 'main.zek:1:1'],
    // The function is not async: a dependency's top-level `await`, or the entry's `for await`,
    // could not stand in it.
    [{ 'main.zek': "import { v } from './dep'\nconsole.log(v)\n", 'dep.zek': 'export const v = await Promise.resolve(1)\n' },
      `${AWAIT}`, 'dep.zek:1:18'],
    [{ 'main.zek': 'for await (const x of [1]) console.log(x)\n' }, `${AWAIT}`, 'main.zek:1:1'],
  ];
  // Each is shown at its place with the module's text, then named with it.
  for (const [files, message, place] of cases)
    await assert.rejects(bundle(files, wrapped, {}, 'bundleArkTS', 'ets'), (e) => e.code === 'GenericFailure' &&
      e.message.startsWith(`  x ${message}\n  --> `) && e.message.includes(`/${place}\n`) &&
      e.message.endsWith(`\n\nCaused by:\n    ${message} (at ${e.message.split('--> ')[1].split('\n')[0]})`),
    `${message}: ${place}`);
  // The entry's default-exported value is what the function returns, after all else has run.
  const { code } = await bundle({ 'main.zek': "console.log('before')\nexport default 3\n" }, wrapped, {}, 'bundleArkTS', 'ets');
  assert.strictEqual(code, "export function wrap(ctx: Context) {\n    console.log('before');\n    return 3;\n}\n");
});

test('bundleArkTS and bundleSwift: the source map leads each point back to its own module and line', async () => {
  const points = [['add', 'math.zek', 3], ['twice', 'util.zek', 1], ['run', 'main.zek', 6], ['greet', 'greet.zek', 1]];
  for (const [fn, extname, keyword] of [['bundleArkTS', 'ets', 'function'], ['bundleSwift', 'swift', 'func']]) {
    const { dir } = await bundle(GRAPH, { sourceMap: 'maps' }, {}, fn, extname);
    const map = JSON.parse(fs.readFileSync(path.join(dir, 'maps', `main.${extname}.map`), 'utf8'));
    assert.deepStrictEqual(map.sources, ['math.zek', 'greet.zek', 'util.zek', 'side.zek', 'main.zek'], fn);
    const code = fs.readFileSync(path.join(dir, 'out', `main.${extname}`), 'utf8').split('\n');
    const consumer = await new SourceMapConsumer(map);
    for (const [name, source, line] of points) {
      const needle = `${keyword} ${name}(`;
      const at = code.findIndex((l) => l.includes(needle));
      assert.ok(at >= 0, `${fn}: ${needle}`);
      const pos = consumer.originalPositionFor({ line: at + 1, column: code[at].indexOf(needle) });
      assert.deepStrictEqual([pos.source, pos.line], [source, line], `${fn}: ${needle}`);
    }
    consumer.destroy();
  }
});

test('bundle functions: a module that cannot be read rejects the bundle naming the file and why', async () => {
  const cases = [
    ['a missing file imported with its extension', { 'main.zek': "import './gone.zek'\n" }, /gone\.zek/],
    ['a module that is not UTF-8', { 'main.zek': "import './bin'\n", 'bin.zek': Buffer.from([0x61, 0xff, 0xfe, 0x0a]) },
      /failed to load file `[^`]*bin\.zek`\n {4}\d: failed to read [^\n]*bin\.zek: stream did not contain valid UTF-8/],
    ['a conditional block closed with an argument', {
      'main.zek': "import './cond'\n", 'cond.zek': 'export const a = 1\n// #ifdef APP\nexport const b = 2\n// #endif // app\n',
    }, /failed to load file `[^`]*cond\.zek`[^]*cond\.zek:4: `endif` takes no argument/],
    // An app build reads its modules without preprocessing, through the plain loader.
    ['a module that is not UTF-8, in an app build',
      { 'main.zek': "import './bin'\n", 'bin.zek': Buffer.from([0x61, 0xff, 0x0a]) },
      /failed to load file `[^`]*bin\.zek`\n {4}\d: failed to read [^\n]*bin\.zek: stream did not contain valid UTF-8/,
      { isApp: true }],
    // The system would see the name only up to the NUL byte, which names the file `ok`.
    ['a specifier holding a NUL byte',
      { 'main.zek': "import { v } from './ok\\0x'\nconsole.log(v)\n", 'ok': 'export const v = 1\n' },
      /failed to resolve \.\/ok\0x from [^\n]*main\.zek \(at [^\n]*main\.zek:1:19\)\n {4}\d: index not found/],
  ];
  for (const [fn, extname] of TARGETS)
    for (const [name, files, want, output = {}] of cases)
      await assert.rejects(bundle(files, output, {}, fn, extname),
        (e) => e.code === 'GenericFailure' && want.test(e.message), `${fn}: ${name}`);
});

// A module that cannot be loaded is shown at the specifier that reached it, in the importing
// module's text, then named with the chain of causes (its own place among them where it has one).
test('bundle functions: a module that fails to load is shown at the import that reached it', async () => {
  const NOPE = '  x failed to resolve ./nope from <D>/';
  const cases = [
    ['an import that resolves nowhere', { 'main.zek': "import { x } from './nope'\nexport const y = x\n" },
      `${NOPE}main.zek\n  --> <D>/main.zek:1:19\n 1 | import { x } from './nope'\n   |                   ^^^^^^^^\n` +
      ' 2 | export const y = x\n', ['failed to resolve ./nope from <D>/main.zek (at <D>/main.zek:1:19)', 'index not found']],
    ['a re-export that resolves nowhere, in a dependency', {
      'main.zek': "import { y } from './a'\nconsole.log(y)\n", 'a.zek': "export const z = 1\nexport { x as y } from './nope'\n",
    }, `${NOPE}a.zek\n  --> <D>/a.zek:2:24\n 1 | export const z = 1\n 2 | export { x as y } from './nope'\n` +
      '   |                        ^^^^^^^^\n', ['index not found']],
    ['an `export *` that resolves nowhere', {
      'main.zek': "import * as a from './a'\nconsole.log(a)\n", 'a.zek': "export * from './nope'\n",
    }, `${NOPE}a.zek\n  --> <D>/a.zek:1:15\n 1 | export * from './nope'\n   |               ^^^^^^^^\n`, ['index not found']],
    ['a package.json that does not parse', { 'main.zek': "import './pkg'\n", 'pkg/package.json': '{ "main": ' },
      '  x failed to resolve ./pkg from <D>/main.zek\n  --> <D>/main.zek:1:8\n 1 | import \'./pkg\'\n   |        ^^^^^^^\n',
      ['failed to deserialize <D>/./pkg/package.json', '[json.exception.parse_error.101] parse error at line 1, column 11']],
    ['a syntax error in a dependency, shown at its own place too', {
      'main.zek': "import { v } from './bad'\nconsole.log(v)\n", 'bad.zek': 'export const v = 1\nlet = 1\n',
    }, '  x failed to load ./bad from <D>/main.zek\n  --> <D>/main.zek:1:19\n 1 | import { v } from \'./bad\'\n' +
      '   |                   ^^^^^^^\n 2 | console.log(v)\n',
    ['failed to load ./bad from <D>/main.zek (at <D>/main.zek:1:19)', 'Bundler.loader.load(<D>/bad.zek) failed',
      '  x `let` cannot be used as an identifier in strict mode\n         --> <D>/bad.zek:2:1\n']],
    ['a preprocessor error two imports deep', {
      'main.zek': "import './a'\n", 'a.zek': "console.log(1)\nimport './cond'\n",
      'cond.zek': 'export const a = 1\n// #ifdef APP\nexport const b = 2\n// #endif // app\n',
    }, '  x failed to load ./cond from <D>/a.zek\n  --> <D>/a.zek:2:8\n 1 | console.log(1)\n 2 | import \'./cond\'\n' +
      '   |        ^^^^^^^^\n', ['failed to read <D>/cond.zek: <D>/cond.zek:4: `endif` takes no argument']],
    ['a dependency that cannot be read', {
      'main.zek': "import './bin'\n", 'bin.zek': Buffer.from([0x61, 0xff, 0xfe, 0x0a]),
    }, '  x failed to load ./bin from <D>/main.zek\n  --> <D>/main.zek:1:8\n 1 | import \'./bin\'\n   |        ^^^^^^^\n',
    ['failed to read <D>/bin.zek: stream did not contain valid UTF-8']],
    ['JSON data that does not parse', { 'main.zek': "import d from './d.json'\nconsole.log(d)\n", 'd.json': '{ "a": ' },
      '  x failed to load ./d.json from <D>/main.zek\n  --> <D>/main.zek:1:15\n 1 | import d from \'./d.json\'\n' +
      '   |               ^^^^^^^^^^\n 2 | console.log(d)\n',
      ['failed to load json file at <D>/d.json', 'failed parse json as javascript object: Unexpected eof (at <D>/d.json:1:7)']],
  ];
  // Of two failing modules of a graph wide enough to load on the pool, the first the walk from
  // the entry meets is reported, however the loads finish.
  const wide = { 'main.zek': '' };
  for (let k = 0; k < 12; k++) {
    wide['main.zek'] += `import './m${k}'\n`;
    wide[`m${k}.zek`] = k === 3 || k === 7 ? 'let = 1\n' : `console.log(${k})\n`;
  }
  cases.push(['the first of two failing modules', wide,
    '  x failed to load ./m3 from <D>/main.zek\n  --> <D>/main.zek:4:8\n', ['Bundler.loader.load(<D>/m3.zek) failed']]);
  for (const [fn, extname] of TARGETS)
    for (const [name, files, head, causes] of cases) {
      await assert.rejects(bundle(files, {}, {}, fn, extname), (e) => {
        const message = e.message.split(e.dir).join('<D>');
        assert.ok(message.startsWith(head), `${fn}: ${name}\n${message}`);
        const [, chain] = message.split('\n\nCaused by:\n');
        for (const cause of causes) assert.ok(chain.includes(cause), `${fn}: ${name}: ${cause}\n${message}`);
        assert.ok(!fs.existsSync(path.join(e.dir, 'out')), `${fn}: ${name}: nothing is written`);
        return e.code === 'GenericFailure';
      });
    }
});

// A FIFO would hold the worker for good waiting for a writer, and a device such as /dev/zero
// would be read without end: an entry that is not a regular file is refused before it is read.
test('bundle functions: an entry that is not a regular file is refused', { timeout: 60000 }, async () => {
  const dir = tempDir();
  const fifo = path.join(dir, 'fifo.zek');
  require('node:child_process').execFileSync('mkfifo', [fifo]);
  const folder = path.join(dir, 'folder.zek');
  fs.mkdirSync(folder);
  const cases = [['a FIFO', fifo, dir], ['a device', '/dev/zero', '/dev'], ['a directory', folder, dir]];
  for (const [fn, extname] of TARGETS)
    for (const [name, filename, root] of cases) {
      const options = { input: { filename, root }, output: { outDir: path.join(dir, 'out'), extname, noColor: true } };
      await assert.rejects(zek[fn](Buffer.from(JSON.stringify(options))),
        (e) => e.code === 'GenericFailure' && e.message.includes(`failed to read ${filename}: not a regular file`),
        `${fn}: ${name}`);
    }
  assert.ok(!fs.existsSync(path.join(dir, 'out')), 'nothing is written');
});

// Each module's dependencies are loaded after it, not inside its load: a chain of imports far
// deeper than a worker's stack would hold as nested loads bundles like a short one.
test('bundle functions: a chain of 3,000 imports', async () => {
  const links = 3000;
  const files = { 'main.zek': "import { v0 } from './m0'\nconsole.log(v0)\n" };
  for (let k = 0; k < links; k++)
    files[`m${k}.zek`] = k + 1 < links
      ? `import { v${k + 1} } from './m${k + 1}'\nexport const v${k} = v${k + 1} + 1\n` : `export const v${k} = 0\n`;
  for (const [fn, extname] of TARGETS) {
    const { code, dir } = await bundle(files, {}, {}, fn, extname);
    // Every link is kept, the deepest first (ArkTS folds the last constant into its user).
    const first = code.search(/\bv2998\b/), last = code.search(/\bv0\b.* = v1 \+ 1;?\n/);
    assert.ok(first >= 0 && last > first, `${fn}: ${code.slice(0, 200)}`);
    for (const k of [1, 1500, 2997]) assert.match(code, new RegExp(`\\bv${k}\\b.* = v${k + 1} \\+ 1;?\\n`), fn);
    fs.rmSync(dir, { recursive: true });
  }
});

test('bundle functions: a package whose entry points outside it is refused', async () => {
  const cases = [
    ['main', '../secret.zek', 'main'],
    ['module', '/etc/hostname', 'module'],
  ];
  for (const [fn, extname] of TARGETS) {
    for (const [member, entry, named] of cases) {
      const files = {
        'main.zek': "import { s } from './pkg'\nconsole.log(s)\n",
        'pkg/package.json': JSON.stringify({ [member]: entry }),
        'secret.zek': 'export const s = 1\n',
      };
      await assert.rejects(bundle(files, {}, {}, fn, extname), (e) => e.code === 'GenericFailure' &&
        e.message.includes(`the "${named}" entry ${JSON.stringify(entry)} of `) &&
        e.message.includes('package.json points outside its package'), `${fn} ${member}`);
    }
  }
});

// A bare specifier's ".." folds into the name before it, as Node reads the specifier: `pkg/../x`
// names the package x, wherever pkg leads on disk (here a link to a folder elsewhere, beside a
// module x of its own); a re-export's source is bundled from the package folders. One that
// climbs past them names no package of theirs and no file is looked at there (modules stand
// there too): its re-export stays one, for the host to resolve, which Kotlin and Swift cannot
// write.
test('bundle functions: a bare specifier with ".." names the package Node names', async () => {
  const tree = (re) => {
    const dir = tempDir();
    const files = {
      'vendor/pkg/index.zek': "export const p = 'pkg'\n",
      'vendor/x.zek': "export const v = 'vendor x'\n",
      'secret.zek': "export const v = 'outside'\n",
      'app/secret.zek': "export const v = 'app secret'\n",
      'app/node_modules/x/index.zek': "export const v = 'x'\n",
      'app/node_modules/x/sub.zek': "export const s = 'x sub'\n",
      'app/node_modules/@s/pkg/index.zek': "export const v = 's pkg'\n",
      'app/main.zek': "import * as re from './re'\nconsole.log(JSON.stringify(re))\n",
      'app/re.zek': re,
    };
    for (const [name, text] of Object.entries(files)) {
      fs.mkdirSync(path.dirname(path.join(dir, name)), { recursive: true });
      fs.writeFileSync(path.join(dir, name), text);
    }
    fs.symlinkSync(path.join(dir, 'vendor', 'pkg'), path.join(dir, 'app', 'node_modules', 'pkg'));
    return path.join(dir, 'app');
  };
  const BUNDLED = ['re.zek'];
  const cases = [
    ['into another package', "export { v } from 'pkg/../x'\n", [...BUNDLED, 'node_modules/x/index.zek']],
    ['into a module of another package, through a `.`', "export * from 'pkg/./../x/sub'\n",
      [...BUNDLED, 'node_modules/x/sub.zek']],
    ['out of a scoped package, and back into it', "export { v } from '@s/pkg/../../x'\nexport { v as w } from '@s/pkg/../pkg'\n",
      [...BUNDLED, 'node_modules/x/index.zek', 'node_modules/@s/pkg/index.zek']],
    ['past the node_modules folder', "export { v } from 'pkg/../../secret'\n", BUNDLED, 'climbs'],
    ['past it from a scoped package', "export { v } from '@s/pkg/../../../secret'\n", BUNDLED, 'climbs'],
  ];
  const options = (app, extname) =>
    ({ input: { filename: path.join(app, 'main.zek'), root: app }, output: { outDir: path.join(app, extname), extname, noColor: true } });
  const programs = [];
  const compared = [];
  for (const [name, re, bundled, climbs] of cases) {
    const app = tree(re);
    const sources = programs.push([path.join(app, 'main.zek'), null]) - 1;
    for (const [fn, extname] of TARGETS) {
      const call = zek[fn](Buffer.from(JSON.stringify(options(app, extname))));
      if (climbs && fn !== 'bundleArkTS') {
        await assert.rejects(call, (e) => e.code === 'GenericFailure' && e.message.includes(`import source "${re.split("'")[1]}"`),
          `${name}: ${fn}`);
        continue;
      }
      const result = JSON.parse(await call);
      assert.deepStrictEqual(result.deps.map((d) => path.relative(app, d)).sort(), [...bundled].sort(), `${name}: ${fn}`);
      if (fn === 'bundleArkTS') compared.push([name, sources, programs.push([path.join(app, extname, result.filename), app]) - 1]);
    }
  }
  const printed = JSON.parse((await execFile(process.execPath, ['--no-warnings', '--experimental-vm-modules',
    path.join(__dirname, 'run_modules.js'), '--many', JSON.stringify(programs)])).stdout);
  for (const [name, sources, bundled] of compared) {
    assert.ok(printed[sources].length > 0 && !/vendor|uncaught/.test(printed[sources].join()), name);
    assert.deepStrictEqual(printed[bundled], printed[sources], name);
  }
});

test('bundle functions: every file is written inside outDir', async () => {
  for (const [fn, extname] of TARGETS) {
    for (const outFilename of ['../x', 'a/../../x', '/tmp/x'])
      await assert.rejects(bundle(PAIR, { outFilename }, {}, fn, extname), (e) => e.code === 'GenericFailure' &&
        e.message.startsWith(`outFilename \`${outFilename}\``) && e.message.endsWith('outputs are written inside the output directory'),
        `${fn} ${outFilename}`);
    // An empty name names the output after the entry, as an absent one does.
    for (const [outFilename, name] of [['sub/app', 'sub/app'], ['', 'main']]) {
      const { result, dir } = await bundle(PAIR, { outFilename, sourceMap: 'maps' }, {}, fn, extname);
      assert.strictEqual(result.filename, `${name}.${extname}`, fn);
      assert.ok(fs.existsSync(path.join(dir, 'out', `${name}.${extname}`)), fn);
      assert.ok(fs.existsSync(path.join(dir, 'maps', `${name}.${extname}.map`)), fn);
    }
  }
});

test('bundle functions: an input source map is followed only inside its source folder', async () => {
  // sub/lib.zek says it was made from lib.src; a map above its folder claims secret.src.
  const libMap = (source) => JSON.stringify({ version: 3, sources: [source], names: [], mappings: 'AAAA;AACA;AACA;AACA;AACA;AACA' });
  const cases = [['lib.zek.map', 'lib.src'], ['../secret.map', 'sub/lib.zek'], ['/tmp/secret.map', 'sub/lib.zek']];
  for (const [fn, extname] of TARGETS) {
    for (const [url, want] of cases) {
      const files = {
        'main.zek': PAIR['main.zek'].replace("'./lib'", "'./sub/lib'"),
        'sub/lib.zek': `${PAIR['lib.zek']}//# sourceMappingURL=${url}\n`,
        'sub/lib.zek.map': libMap('lib.src'),
        'secret.map': libMap('secret.src'),
      };
      const { dir } = await bundle(files, { sourceMap: 'maps' }, {}, fn, extname);
      const map = JSON.parse(fs.readFileSync(path.join(dir, 'maps', `main.${extname}.map`), 'utf8'));
      assert.ok(map.sources.includes(want), `${fn} ${url}: ${map.sources}`);
      assert.ok(!map.sources.some((s) => s.includes('secret')), `${fn} ${url}: ${map.sources}`);
    }
  }
});
