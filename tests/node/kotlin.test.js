'use strict';
// The Kotlin road through the module: toKotlinCode turns small programs into exact Kotlin text
// (the pass chain and the printer together), toKotlin writes the code, map and manifest below
// its output directory, and the same call gives the same bytes on repeat and in flight.
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const zek = require('../..');

const HEADER = '@file:Suppress("UNCHECKED_CAST", "USELESS_CAST", "INAPPLICABLE_JVM_NAME", ' +
  '"UNUSED_ANONYMOUS_PARAMETER", "SENSELESS_COMPARISON", "NAME_SHADOWING", "UNNECESSARY_NOT_NULL_ASSERTION")';

const codeOptions = (source, output = {}) => Buffer.from(JSON.stringify({
  input: { filename: '/p/a.zek', root: '/p', fileContent: source },
  output: { noColor: true, ...output },
}));
const kotlin = async (source, output) => JSON.parse(await zek.toKotlinCode(codeOptions(source, output))).code;

test('toKotlinCode: small programs to Kotlin text', async () => {
  const cases = [
    ['a package gets the suppression header and the package line', 'let a = 1', { package: 'com.example' },
      `${HEADER}\npackage com.example\nvar a: Number = 1\n`],
    ['no package, no header', 'let a = 1', {}, 'var a: Number = 1\n'],
    // The JVM tests a generic class only with star projections; calls and constructions keep
    // their type arguments, and a generic function declared inside another stays one.
    ['type tests of generic classes, calls with type arguments', 'class Box<T> { v: number = 1 }\n' +
      'function pick<T>(v: T): T { function inner<U>(u: U): U { return u }\nreturn inner(v) }\n' +
      'function t(x: any): boolean { return x instanceof Box<number> || x instanceof Map<string, number> }\n' +
      'const n = pick<number>(1)\nconst b = new Box<string>()', {},
      'open class Box<T> {\n    open var v: Number = 1\n}\nfun <T> pick(v: T): T {\n    fun <U> inner(u: U): U {\n' +
      '        return u\n    }\n    return inner(v)\n}\nfun t(x: Any): Boolean {\n    return x is Box<*> || x is Map<*, *>\n}\n' +
      'val n = pick<Number>(1)\nval b = Box<String>()\n'],
    ['top-level statements grouped into numbered run blocks', 'f()\nfunction g() {}\nh()', {},
      'val runBlock1 = run {\n    f()\n}\nfun g() {}\nval runBlock2 = run {\n    h()\n}\n'],
    ['a run block takes a number no top-level binding of its name holds',
      'const runBlock1 = 1\nf(runBlock1)\nfunction runBlock3() {}\nh()', {},
      'val runBlock1: Number = 1\nval runBlock2 = run {\n    f(runBlock1)\n}\nfun runBlock3() {}\nval runBlock4 = run {\n    h()\n}\n'],
    ['a case gets every body it falls into, in order',
      'function t(x: number) { switch (x) { case 1: a(); case 2: b(); case 3: c(); break; default: d() } }', {},
      'fun t(x: Number) {\n    when (x) {\n        1 -> \n            {\n                a()\n                b()\n' +
      '                c()\n            }\n        2 -> \n            {\n                b()\n                c()\n' +
      '            }\n        3 -> \n            c()\n        else -> \n            d()\n    }\n}\n'],
    ['async functions return a wrapped promise with labelled returns',
      'async function f(): Promise<number> { return 1 }', {},
      'fun f(): ZEKPromise<Number> {\n    return wrapZEKPromise(suspend w@{\n        return@w 1\n    })\n}\n'],
    ['catch parameters are Throwable', 'function t() { try { f() } catch (e) { g(e) } }', {},
      'fun t() {\n    try {\n        f()\n    }\n     catch (e: Throwable) {\n        g(e)\n    }\n}\n'],
    ['class and Java class references', 'const k = ZEKAndroid.getKotlinClass(Foo)\nconst j = ZEKAndroid.getJavaClass(Foo)', {},
      'val k = Foo::class\nval j = Foo::class.java\n'],
    ['Number statics live on ZEKNumber', 'const m = Number.MAX_VALUE', {}, 'val m = ZEKNumber.MAX_VALUE\n'],
    // A name declared any or unknown is Any: Kotlin's `is` narrows it where an instanceof holds,
    // and it is cast to what a typeof test names.
    ['any and unknown names read where a test narrows them',
      'class Bar { v: number = 2 }\nfunction f(x: any, u: unknown): number {\n  if (x instanceof Bar) return x.v\n' +
      '  if (typeof u === "number") return -u\n  return typeof x === "string" ? x.length : 0\n}', {},
      'open class Bar {\n    open var v: Number = 2\n}\nfun f(x: Any, u: Any?): Number {\n    if (x is Bar) {\n        return x.v\n    }\n' +
      '    if (ZEKAndroid.`typeof`(u) == "number") {\n        return -(u as Number)\n    }\n' +
      '    return if (ZEKAndroid.`typeof`(x) == "string") {\n        (x as String).length\n    } else {\n        0\n    }\n}\n'],
    ['String(x) and Number(x) convert as Kotlin and the runtime do',
      'function c(n: number, s: string): string { return String(n) + Number(s) + new Number(1) }', {},
      'fun c(n: Number, s: String): String {\n    return n.toString() + ZEKNumber(s) + ZEKNumber(1)\n}\n'],
    ['a number literal seeding reduce is a number', 'function t(xs: number[]): number { return xs.reduce((acc, x) => acc + x, 0) }', {},
      'fun t(xs: ZEKArray<Number>): Number {\n    return xs.reduce(fun(acc, x) = acc + x, 0 as Number)\n}\n'],
    ['string methods Kotlin has with another meaning', 'function t(s: string): string { return s.replace("a", "b") + s.padStart(3, "0") }', {},
      'fun t(s: String): String {\n    return s.replaceFirst("a", "b") + s.padStart(3, "0"[0])\n}\n'],
    ['JSON text cast to a type is parsed as that type', 'interface P { x: number }\nfunction p(text: string): P { return JSON.parse(text) as P }', {},
      'interface P {\n    var x: Number\n}\nfun p(text: String): P {\n    return JSON.parse<P>(text)\n}\n'],
    ['Array and Error get their runtime names, Set keeps its own',
      'const a: Array<number> = new Array<number>()\nconst e = new Error("x")\nconst s = new Set<number>()', {},
      'val a: ZEKArray<Number> = ZEKArray<Number>()\nval e = ZEKError("x")\nval s = Set<Number>()\n'],
    ['map calls of a module take key-value pairs', 'const m = _zM({a: 1, b: "x"})', { isModule: true },
      'val m = _zM("a" to 1, "b" to "x")\n'],
    ['an array literal cast to an array type', 'const a = [1, 2] as Array<number>', {}, 'val a = _zA<Number>(1, 2)\n'],
    ['regular-expression literals', 'const r = /a+b/g', {}, 'val r = ZEKRegExp("a+b", "g")\n'],
    ['for-of iterates over the value iterator', 'function t(xs: number[]) { for (const x of xs) { f(x) } }', {},
      'fun t(xs: ZEKArray<Number>) {\n    for(x in resolveZEKValueIterator(xs)){\n        f(x)\n    }\n}\n'],
    ['a for-of head naming an outer binding assigns it each element',
      'function t(xs: number[]): number { let x = 0\nfor (x of xs) { f(x) }\nreturn x }', {},
      'fun t(xs: ZEKArray<Number>): Number {\n    var x: Number = 0\n    for(_x in resolveZEKValueIterator(xs)){\n' +
      '        x = _x\n        f(x)\n    }\n    return x\n}\n'],
    ['a for-in var head used after the loop is declared before it',
      'function t(o: any) { for (var k in o) { f(k) }\ng(k) }', {},
      'fun t(o: Any) {\n    var k: String? = null\n    for(_k in resolveZEKKeyIterator(o)){\n        k = _k\n' +
      '        f(k)\n    }\n    g(k)\n}\n'],
    ['a three-clause var head used after the loop is declared in front of it',
      'function t(a: number[]): number { for (var i = 0; i < a.length; i++) { if (a[i] > 2) break }\nreturn i }', {},
      'fun t(a: ZEKArray<Number>): Number {\n    var i: Number = 0\n    while(i < a.length){\n        if (a[i] > 2) {\n' +
      '            break\n        }\n        i++\n    }\n    return i\n}\n'],
    ['a three-clause let loop keeps its head to itself in a run block',
      'function t(n: number) { for (let i = 0; i < n; i++) { if (i == 1) { continue } f(i) } }', {},
      'fun t(n: Number) {\n    run {\n        var i: Number = 0\n        while(i < n){\n            if (i == 1) {\n' +
      '                i++\n                continue\n            }\n            f(i)\n            i++\n        }\n    }\n}\n'],
    ['a loop scope that a labelled jump leaves runs once instead of in a run block',
      'function t(g: number[][]) { o: for (let i = 0; i < 2; i++) { for (let j = 0; j < 2; j++) { if (j > i) continue o } } }', {},
      'fun t(g: ZEKArray<ZEKArray<Number>>) {\n    run {\n        var i: Number = 0\n        o@ while(i < 2){\n' +
      '            do {\n                var j: Number = 0\n                while(j < 2){\n                    if (j > i) {\n' +
      '                        i++\n                        continue@o\n                    }\n                    j++\n' +
      '                }\n            }\n            while (false)\n            i++\n        }\n    }\n}\n'],
    ['static members move to the companion', 'class A { static n: number = 1\n static f(): number { return 1 } }', {},
      'open class A {\n    companion object {\n        var n: Number = 1\n        fun f(): Number {\n' +
      '            return 1\n        }\n    }\n}\n'],
    // Functions named ...ByJs that return a promise hand the script a Deferred; the rename of
    // Promise runs in the chain, the Deferred rewrite once before printing.
    ['...ByJs functions return Deferred', 'async function fetchByJs(): Promise<number> { return 1 }', {},
      'suspend fun fetchByJs(): Deferred<Number> {\n    return wrapZEKPromise(suspend w@{\n        return@w 1\n    })\n}\n'],
    ['optional parameters default to null', 'function f(a?: number) {}', {}, 'fun f(a: Number? = null) {}\n'],
    ['extension-API requests without a type argument get Any', 'function f() { kiv.request({ url: "u" }); kiv_request<R>(o) }', {},
      'fun f() {\n    kiv.request<Any>(_zO("url" to "u"))\n    kiv_request<R>(o)\n}\n'],
    ['a function returning an object literal gets the JSON-object type', 'function f() { return { a: 1 } }', {},
      'fun f(): ZEKJSONObject {\n    return _zO("a" to 1)\n}\n'],
    ['an async one gets it as a promise', 'async function f() { return { a: 1 } }', {},
      'fun f(): ZEKPromise<ZEKJSONObject> {\n    return wrapZEKPromise(suspend w@{\n        return@w _zO("a" to 1)\n    })\n}\n'],
    ['a cast object literal names the return type', 'class A { m() { return { a: 1 } as P } }', {},
      'open class A {\n    open fun m(): P {\n        return P(a = 1)\n    }\n}\n'],
    ['a literal returned as, or passed for, a type alias class is constructed',
      'type P = { a: number }\nfunction f(): P { return { a: 1 } }\nfunction g(p: P) {}\ng({ a: 2 })', {},
      'open class P (\n    open var a: Number,\n)\nfun f(): P {\n    return P(a = 1)\n}\nfun g(p: P) {}\n' +
      'val runBlock1 = run {\n    g(P(a = 2))\n}\n'],
    ['a literal pushed onto an array property of an interface type implements it',
      'interface L { n: number }\nclass O { ls: L[] = []\nadd() { this.ls.push({ n: 1 }) } }', {},
      'interface L {\n    var n: Number\n}\nopen class O {\n    open var ls: ZEKArray<L> = _zA()\n    open fun add() {\n' +
      '        this.ls.push(object : L {\n            override var n: Number = 1\n        })\n    }\n}\n'],
    ['a literal pushed onto a typed local array is constructed as its element type',
      'type P = { a: number }\nfunction f(): P[] { const out: P[] = []\nout.push({ a: 1 })\nreturn out }', {},
      'open class P (\n    open var a: Number,\n)\nfun f(): ZEKArray<P> {\n    val out: ZEKArray<P> = _zA()\n' +
      '    out.push(P(a = 1))\n    return out\n}\n'],
    ['a literal of a class made without arguments makes it, then sets the properties',
      'class P { x: number = 0 }\nfunction f(): P { return { x: 1 } }', {},
      'open class P {\n    open var x: Number = 0\n}\nfun f(): P {\n    return P().also(fun(_zekMade){\n' +
      '        _zekMade.x = 1\n    }\n    )\n}\n'],
    ['an overriding method takes the defaults of the one it overrides',
      'class S { label(p?: string): string { return "" } }\nclass T extends S { constructor() { super() }\nlabel(p?: string): string { return "x" } }', {},
      'open class S {\n    open fun label(p: String? = null): String {\n        return ""\n    }\n}\nopen class T : S {\n' +
      '    constructor() : super() {}\n    override fun label(p: String?): String {\n        return "x"\n    }\n}\n'],
    ['a closure returned as a function type returns what that type returns',
      'function f(): () => number { let n = 0\nreturn () => { n += 1\nreturn n } }', {},
      'fun f(): () -> Number {\n    var n: Number = 0\n    return fun(): Number {\n        n += 1\n        return n\n    }\n}\n'],
    ['a `this` type is the type of the class or interface it is written in, with its type parameters',
      'class B { add(): this { return this } }\nclass P<T, U> { same(o: this): this { return o } }\n' +
      'interface F { next(): this }', {},
      'open class B {\n    open fun add(): B {\n        return this\n    }\n}\nopen class P<T, U> {\n' +
      '    open fun same(o: P<T, U>): P<T, U> {\n        return o\n    }\n}\ninterface F {\n    fun next(): F\n}\n'],
    ['an arrow returning a value of no plain type keeps it as its expression body',
      'interface U { name: string }\nfunction f(us: U[]): string[] { return us.map((u) => u.name) }', {},
      'interface U {\n    var name: String\n}\nfun f(us: ZEKArray<U>): ZEKArray<String> {\n    return us.map(fun(u) = u.name)\n}\n'],
    ['an optional call of an optional method calls it', 'interface L { on?(x: number): void }\nfunction f(l: L) { l.on?.(1) }', {},
      'interface L {\n    fun on(x: Number) {}\n}\nfun f(l: L) {\n    l.on(1)\n}\n'],
    ['hashCode(): number overrides Any.hashCode with an Int', 'class K { id: number = 1; hashCode(): number { return this.id } }', {},
      'open class K {\n    open var id: Number = 1\n    override fun hashCode(): Int {\n        return (this.id).toInt()\n    }\n}\n'],
    ['this["a-b"] reads the member', 'class K { "a-b": number = 1; m(): number { return this["a-b"] } }', {},
      'open class K {\n    open var `a-b`: Number = 1\n    open fun m(): Number {\n        return this.`a-b`\n    }\n}\n'],
    ['an anonymous class held by a property takes its name', 'class A { h = class { run() {} } }', {},
      'open class A {\n    open inner class h {\n        open fun run() {}\n    }\n}\n'],
    // A when branch has no break of its own: a break left inside the case (here in a try)
    // leaves a labelled one-pass loop around it.
    ['a break inside a try of a case', 'function t(x: number, c: boolean) { switch (x) { case 1: try { if (c) { break } a() } ' +
      'catch (e) {} b(); break; default: d() } }', {},
      'fun t(x: Number, c: Boolean) {\n    when (x) {\n        1 -> \n            switch1@ do {\n                try {\n' +
      '                    if (c) {\n                        break@switch1\n                    }\n                    a()\n' +
      '                }\n                 catch (e: Throwable) {}\n                b()\n            }\n            while (false)\n' +
      '        else -> \n            d()\n    }\n}\n'],
    ['a continue in such a case names its loop', 'function t(x: number) { while (x > 0) { switch (x) { case 1: ' +
      'try { if (x) { break } continue } finally {} } } }', {},
      'fun t(x: Number) {\n    loop2@ while(x > 0){\n        when (x) {\n            1 -> \n                switch1@ do {\n' +
      '                    try {\n                        if (x.toDouble() != 0.0 && !x.toDouble().isNaN()) {\n' +
      '                            break@switch1\n                        }\n' +
      '                        continue@loop2\n                    }\n                     finally {}\n                }\n' +
      '                while (false)\n        }\n    }\n}\n'],
    // Blocks inside a run block run at once (bare braces would be a lambda): in place, or as a
    // run block when they declare names; labels carry "@".
    ['nested blocks and a labelled loop in a run block', 'let n = 0\n{ n = 1 }\n{ const m = 2; n = m }\nL: while (true) { break L }', {},
      'var n: Number = 0\nval runBlock1 = run {\n    n = 1\n    run {\n        val m: Number = 2\n        n = m\n    }\n' +
      '    L@ while(true){\n        break@L\n    }\n}\n'],
    // Kotlin labels only loops and lambdas: a labelled block runs as a labelled one-pass loop.
    ['a labelled block', 'function f(xs: number[]) { for (const x of xs) { L: { if (x > 1) { break L } if (x > 2) { continue } g(x) } } }', {},
      'fun f(xs: ZEKArray<Number>) {\n    loop1@ for(x in resolveZEKValueIterator(xs)){\n        L@ do {\n            if (x > 1) {\n' +
      '                break@L\n            }\n            if (x > 2) {\n                continue@loop1\n            }\n            g(x)\n' +
      '        }\n        while (false)\n    }\n}\n'],
    // A secondary constructor takes no val parameters: the parameter property becomes a property.
    ['a readonly constructor parameter keeps its property', 'class P { constructor(readonly name: string) {} }', {},
      'open class P {\n    open var name: String\n    constructor(name: String){\n        this.name = name\n    }\n}\n'],
    ['enum entries carry their values', 'enum Mode { Idle, Counting, Done = 5, After }', {},
      'enum class Mode(override val value: Int) : ZEKEnumInt {\n    Idle(0),\n    Counting(1),\n    Done(5),\n    After(6)\n}\n'],
    ['compound bitwise assignments are expanded', 'function t(x: number) { let y = x; y |= 1; return y }', {},
      'fun t(x: Number): Number {\n    var y = x\n    y = y or 1\n    return y\n}\n'],
    // Kotlin reads a block body without a declared result as Unit: a function that returns a
    // value gets the type its values plainly have, else Any?; an async one a promise of it.
    ['a function returning a value gets its result type', 'function f(x: number) { if (x > 1) { return x * 2 } return 0 }', {},
      'fun f(x: Number): Number {\n    if (x > 1) {\n        return x * 2\n    }\n    return 0\n}\n'],
    ['a method returning what is not plain gets Any?', 'class C { m() { return this } }', {},
      'open class C {\n    open fun m(): Any? {\n        return this\n    }\n}\n'],
    ['an async function returning a value returns a promise of it', 'async function f() { return "x" }', {},
      'fun f(): ZEKPromise<String> {\n    return wrapZEKPromise(suspend w@{\n        return@w "x"\n    })\n}\n'],
    ['an object-type alias is a class constructed with named arguments',
      'type Point = { x: number; y?: string }\nconst p: Point = { x: 1 }', {},
      'open class Point (\n    open var x: Number,\n    open var y: String? = null,\n)\nval p = Point(x = 1)\n'],
    ['enum members get their values', 'enum E { A, B = 10, C }', {},
      'enum class E(override val value: Int) : ZEKEnumInt {\n    A(0),\n    B(10),\n    C(11)\n}\n'],
    ['an exported object-type alias is the same class', 'export type P = { x: number }\nconst p: P = { x: 1 }', {},
      'open class P (\n    open var x: Number,\n)\nval p = P(x = 1)\n'],
    ['literals of an object-type alias that stays an alias stay JSON objects',
      'type K = { "a-b": number }\ntype O = { inner: K; n: number }\nconst o: O = { inner: { "a-b": 1 }, n: 2 }\n' +
      'const k: K = { "a-b": 3 }', {},
      'typealias K = ZEKJSONObject\nopen class O (\n    open var inner: K,\n    open var n: Number,\n)\n' +
      'val o = O(inner = _zO("a-b" to 1), n = 2)\nval k: K = _zO("a-b" to 3)\n'],
    ['a negative first member makes a numeric enum that counts on', 'enum E { A = -1, B }', {},
      'enum class E(override val value: Int) : ZEKEnumInt {\n    A(-1),\n    B(0)\n}\n'],
    ['capture-list statements leave closure bodies', 'const f = () => { "[weak self]"; g() }', {},
      'val f = fun(){\n    g()\n}\n'],
    ['typeof tests narrow when asked for', 'function t(x: any) { if (typeof x === "string") { g(x) } }',
      { transform: { enableNarrowType: true } }, 'fun t(x: Any) {\n    if (x is String) {\n        g(x)\n    }\n}\n'],
    // The runtime's `typeof` gives a string, compared by value (Kotlin's `!==` is identity).
    ['typeof comparisons keep their runtime form otherwise', 'function t(x: any) { if (typeof x !== "boolean") { g(x) } }', {},
      'fun t(x: Any) {\n    if (ZEKAndroid.`typeof`(x) != "boolean") {\n        g(x)\n    }\n}\n'],
    ['literal and union types take a Kotlin type', 'let s: "a" | "b" = "a"\nlet o: { a: number } | null = null', {},
      'var s: String = "a"\nvar o: ZEKJSONObject? = null\n'],
    // Kotlin needs `override` on every member that overrides or implements another.
    ['members of a base class, abstract ones and toString() are overridden',
      'abstract class S { abstract area(): number; name(): string { return "s" } }\n' +
      'class Q extends S { area(): number { return 1 } name(): string { return "q" } toString(): string { return "Q" } }',
      { transform: { constructorInvocation: true } },
      'abstract class S {\n    abstract fun area(): Number\n    open fun name(): String {\n        return "s"\n    }\n}\n' +
      'open class Q : S() {\n    override fun area(): Number {\n        return 1\n    }\n    override fun name(): String {\n' +
      '        return "q"\n    }\n    override fun toString(): String {\n        return "Q"\n    }\n}\n'],
    ['members of an extended interface are overridden', 'interface I1 { a(): void }\ninterface I2 extends I1 { b(): void }\n' +
      'class C implements I2 { a() {} b() {} }', {},
      'interface I1 {\n    fun a()\n}\ninterface I2 : I1 {\n    fun b()\n}\nopen class C : I2 {\n    override fun a() {}\n' +
      '    override fun b() {}\n}\n'],
    // An interface cannot be constructed: its literal is an object implementing it.
    ['a literal typed by an interface is an object implementing it', 'interface P { x: number; y?: string }\nconst p: P = { x: 1 }', {},
      'interface P {\n    var x: Number\n    var y: String?\n}\nval p = object : P {\n    override var x: Number = 1\n' +
      '    override var y: String? = null\n}\n'],
    ['optional interface methods have a default body', 'interface L { start?(): void; name?(n: number): string; stop(): void }\n' +
      'class A implements L { stop() {} }', {},
      'interface L {\n    fun start() {}\n    fun name(n: Number): String? = null\n    fun stop()\n}\nopen class A : L {\n' +
      '    override fun stop() {}\n}\n'],
    ['a class implements the optional properties it leaves out', 'interface P { t?: string; n: number }\n' +
      'class A implements P { n: number = 1 }', {},
      'interface P {\n    var t: String?\n    var n: Number\n}\nopen class A : P {\n    override var n: Number = 1\n' +
      '    override var t: String? = null\n}\n'],
    ['string keys name class members', 'class A { "a-b": number = 1; "ok": string = "x"; ["c d"](): number { return 1 } }', {},
      'open class A {\n    open var `a-b`: Number = 1\n    open var ok: String = "x"\n    open fun `c d`(): Number {\n' +
      '        return 1\n    }\n}\n'],
    ['made labels do not take the names of labels in the source',
      'function t(x: number, c: boolean) { switch1: while (c) { switch (x) { case 1: try { if (c) { break } ' +
      'if (x > 1) { break switch1 } } finally {} a() } } }', {},
      'fun t(x: Number, c: Boolean) {\n    switch1@ while(c){\n        when (x) {\n            1 -> \n' +
      '                switch2@ do {\n                    try {\n                        if (c) {\n' +
      '                            break@switch2\n                        }\n                        if (x > 1) {\n' +
      '                            break@switch1\n                        }\n                    }\n                     finally {}\n' +
      '                    a()\n                }\n                while (false)\n        }\n    }\n}\n'],
    ['an Int enum holds every 32-bit value', 'enum E { A = -2147483648, B = 2147483647 }', {},
      'enum class E(override val value: Int) : ZEKEnumInt {\n    A(-2147483648),\n    B(2147483647)\n}\n'],
  ];
  for (const [what, source, output, expected] of cases) {
    assert.strictEqual(await kotlin(source, output), expected, what);
  }
});

// Forms TypeScript writes that Kotlin has no such form for: each becomes one Kotlin reads.
test('toKotlinCode: powers, tuples, functions as values and nullable declarations without a value', async () => {
  const cases = [
    // The parentheses of an operand stay; the result of a call of the runtime is not plain, so the
    // function returns Any?.
    ['a power is a call of Math.pow, its operands kept apart', 'function f(a: number, b: number) { return (a + 1) ** b * 2 }', {},
      'fun f(a: Number, b: Number): Any? {\n    return Math.pow((a + 1), b) * 2\n}\n'],
    ['powers nest on the right', 'let p = 2 ** 3 ** 2', {}, 'var p: Number = Math.pow(2, Math.pow(3, 2))\n'],
    // A static property without a value is assigned before it is read: lateinit, which takes no val.
    ['a static property without a value, readonly or not', 'class C { static n: number; static readonly s: string; static o?: C }', {},
      'open class C {\n    companion object {\n        lateinit var n: Number\n        lateinit var s: String\n        var o: C? = null\n    }\n}\n'],
    ['a power assignment assigns the power', 'function f(a: number) { let x = a; x **= 2; return x }', {},
      'fun f(a: Number): Number {\n    var x = a\n    x = Math.pow(x, 2)\n    return x\n}\n'],
    ['a tuple of one element type is an array of it', 'let p: [number, number] = [1, 2]', {},
      'var p: ZEKArray<Number> = _zA(1, 2)\n'],
    ['a tuple of mixed, optional or labelled elements is an array of Any?',
      'function f(p: [a: string, number], q: [string, string?]) {}', {},
      'fun f(p: ZEKArray<Any?>, q: ZEKArray<Any?>) {}\n'],
    ['a function declaration passed as a value is a function reference',
      'function byLength(a: string, b: string): number { return a.length - b.length }\n' +
      'function s(xs: string[]) { xs.sort(byLength); emit(byLength) }', {},
      'fun byLength(a: String, b: String): Number {\n    return a.length - b.length\n}\nfun s(xs: ZEKArray<String>) {\n' +
      '    xs.sort(::byLength)\n    emit(::byLength)\n}\n'],
    ['a called function stays a call, a shadowing binding stays a name',
      'function h() {}\nfunction k() {}\nfunction t(k: number) { h(); g(k) }', {},
      'fun h() {}\nfun k() {}\nfun t(k: Number) {\n    h()\n    g(k)\n}\n'],
    ['a method read as a value is a reference on its receiver',
      'class C { m() {} n: number = 1; run() { emit(this.m); emit(this.n); this.m() } }', {},
      'open class C {\n    open fun m() {}\n    open var n: Number = 1\n    open fun run() {\n        emit(this::m)\n' +
      '        emit(this.n)\n        this.m()\n    }\n}\n'],
    ['an assignment tested as a condition tests the name it assigns; a reassigned parameter keeps its type',
      'function u(s: string, p: string | null) { let m: string | null = null; if ((m = s)) { emit(m) } p = s; if (p) { emit(p) } }', {},
      'fun u(s: String, reassignedP: String?) {\n    var p = reassignedP\n    var m: String? = null\n' +
      '    if ((run { m = s; m != null && m != "" })) {\n        emit(m)\n    }\n    p = s\n' +
      '    if (p != null && p != "") {\n        emit(p)\n    }\n}\n'],
    ['a function or a class tested as a condition is there: its reference is not null',
      'function h() {}\nclass A {}\nfunction t(x: boolean) { if (h && !A) { emit(x) } }', {},
      'fun h() {}\nopen class A {\n}\nfun t(x: Boolean) {\n    if (::h != null && !(A::class != null)) {\n' +
      '        emit(x)\n    }\n}\n'],
    ['a nullable declaration without a value starts as null',
      'let cache: string | null\nfunction f(): string { let found: string | undefined\nif (cache != null) { found = cache }\n' +
      'return found ?? "" }', {},
      'var cache: String? = null\nfun f(): String {\n    var found: String? = null\n    if (cache != null) {\n' +
      '        found = cache\n    }\n    return found ?: ""\n}\n'],
  ];
  for (const [what, source, output, expected] of cases) {
    assert.strictEqual(await kotlin(source, output), expected, what);
  }
});

// Forms Kotlin reads otherwise or not at all, each written in a form it reads as meant.
const EVERYDAY_FORMS = [
  // [what, source, expected Kotlin]
  ['the message of an error that may be absent, read once a test has found it, is a string all the same',
    'export function h(p?: Error): string {\n  if (p) { const m: string = p.message; return m }\n  return p?.message ?? ""\n}',
    'fun h(p: ZEKError? = null): String {\n    if (p != null) {\n        val m: String = (p.message ?: "")\n' +
    '        return m\n    }\n    return p?.message ?: ""\n}\n'],
  ['`||` and `&&` of numbers, strings and objects choose the operand their test picks, reading it once',
    'class P { name?: string }\nexport function f(n: number, p?: P, q: P): string {\n' +
    '  const k = (p || q).name\n  return p?.name || `${n && 2}`\n}',
    'open class P {\n    open var name: String? = null\n}\nfun f(n: Number, p: P? = null, q: P): String {\n' +
    '    val k = (p ?: q).name\n' +
    '    return p?.name.takeIf(fun(it) = it != null && it != "") ?: """${if (n.toDouble() != 0.0 && ' +
    '!n.toDouble().isNaN()) {\n        2\n    } else {\n        n\n    }\n    }"""\n}\n'],
  ['an ambient variable is declared elsewhere: nothing is written for it',
    'declare const __DEV__: boolean\ndeclare let v: string\nexport function f(): boolean { return __DEV__ }',
    'fun f(): Boolean {\n    return __DEV__\n}\n'],
  ['an ambient class with members is declared elsewhere: nothing is written for it; an empty one stays as it stands',
    'declare class Ext { m(): void; n: number }\ndeclare class Empty {}\nexport function f(e: Ext): number { e.m()\nreturn e.n }',
    'open class Empty {\n}\nfun f(e: Ext): Number {\n    e.m()\n    return e.n\n}\n'],
  ['new without arguments makes an instance',
    'class Foo { v: number = 1 }\nexport function mk(): Foo { return new Foo }',
    'open class Foo {\n    open var v: Number = 1\n}\nfun mk(): Foo {\n    return Foo()\n}\n'],
  ['unknown is anything, and the star projection only as a type argument',
    'export function u(x: unknown, y: unknown | null, z: unknown[], m: Map<string, unknown>): unknown { return x }',
    'fun u(x: Any?, y: Any?, z: ZEKArray<*>, m: Map<String, *>): Any? {\n    return x\n}\n'],
  ['a comma sequence is its steps, one statement each; read as a value, a run block',
    'export function f(): number { let a = 1\na++, a++\nreturn a, a + 1 }\nexport function g(): number { let b = 0\nconst c: number = (b++, b) + 1\nreturn c }',
    'fun f(): Number {\n    var a: Number = 1\n    a++\n    a++\n    a\n    return a + 1\n}\n' +
    'fun g(): Number {\n    var b: Number = 0\n    val c: Number = (run { b++; b }) + 1\n    return c\n}\n'],
  ['in an object typed by an interface, the this of a value is the enclosing class, a method implements the method',
    'export class Outer {\n  nextId: number = 0\n  make(): Todo {\n    const t: Todo = { id: this.nextId, done: () => { this.nextId++ }, ' +
    'm(): number { return this.id } }\n    return t\n  }\n}\ninterface Todo { id: number; done: () => void; m(): number }',
    'open class Outer {\n    open var nextId: Number = 0\n    open fun make(): Todo {\n        val t = object : Todo {\n' +
    '            override var id: Number = this@Outer.nextId\n            override var done: () -> Unit = fun(){\n' +
    '                this@Outer.nextId++\n            }\n            override fun m(): Number {\n                return this.id\n' +
    '            }\n        }\n        return t\n    }\n}\ninterface Todo {\n    var id: Number\n    var done: () -> Unit\n' +
    '    fun m(): Number\n}\n'],
  ['a function or class default-exported without a name is declared under the name a bundle gives it',
    'export default function (a: number): number { return a }', 'fun _default(a: Number): Number {\n    return a\n}\n'],
  ['', 'export default class { x: number = 1 }', 'open class _default {\n    open var x: Number = 1\n}\n'],
  ['an object type of one call signature is its function type',
    'type Fn = { (a: number, b: string): boolean }\nlet h: { (a: number): number } | null = null\nexport function use(k: Fn): boolean { return k(1, "x") }',
    'typealias Fn = ((a: Number, b: String) -> Boolean)\nvar h: ((a: Number) -> Number)? = null\nfun use(k: Fn): Boolean {\n    return k(1, "x")\n}\n'],
  ['each literal a conditional gives takes the type its place wants',
    'type P = { a: number }\nfunction take(p: P): number { return p.a }\nexport function mk(c: boolean): P { return c ? { a: 1 } : { a: 2 } }\n' +
    'export function use(c: boolean): number { return take(c ? { a: 1 } : ({ a: 2 })) }',
    'open class P (\n    open var a: Number,\n)\nfun take(p: P): Number {\n    return p.a\n}\nfun mk(c: Boolean): P {\n    return if (c) {\n' +
    '        P(a = 1)\n    } else {\n        P(a = 2)\n    }\n}\nfun use(c: Boolean): Number {\n    return take(if (c) {\n        P(a = 1)\n' +
    '    } else {\n        (P(a = 2))\n    }\n    )\n}\n'],
  ['the temporaries of a compound assignment are declared with their values; && and || assign',
    'export function f(x: number[], i: number, q: boolean): boolean { let j = i\nx[j++] &= 1\nq &&= x[0] > 0\nq ||= i > 1\nreturn q }',
    'fun f(x: ZEKArray<Number>, i: Number, reassignedQ: Boolean): Boolean {\n    var q = reassignedQ\n    var j = i\n    val _ref = x\n    val _ref1 = j++\n' +
    '    _ref[_ref1] = _ref[_ref1] and 1\n    q = q && (x[0] > 0)\n    q = q || (i > 1)\n    return q\n}\n'],
  ['&&= and ||= are expanded in a module holding no other compound assignment',
    'export function f(a: boolean, b: boolean): boolean {\n  let q = a\n  q &&= b\n  q ||= a\n  return q\n}',
    'fun f(a: Boolean, b: Boolean): Boolean {\n    var q = a\n    q = q && b\n    q = q || a\n    return q\n}\n'],
  ['an assignment read as a value is done first, then its value read; inside an expression, a run block; its temporaries are named apart from those of a compound statement',
    'export class Box {\n  n: number = 0\n  set(v: number): number { return this.n = v }\n}\n' +
    'export function f(x: number[], i: number): number {\n  let k = i\n  let y: number = 0\n  y = (x[k++] |= 1)\n  x[k++] &= 2\n' +
    '  let m: number = 0\n  while ((m = x[k]) > 1) { k++ }\n  return y + m\n}',
    'open class Box {\n    open var n: Number = 0\n    open fun set(v: Number): Number {\n        this.n = v\n        return v\n    }\n}\n' +
    'fun f(x: ZEKArray<Number>, i: Number): Number {\n    var k = i\n    var y: Number = 0\n    val _target = k++\n' +
    '    val _assigned = x[_target] or 1\n    x[_target] = _assigned\n    y = _assigned\n    val _ref = x\n    val _ref1 = k++\n' +
    '    _ref[_ref1] = _ref[_ref1] and 2\n    var m: Number = 0\n' +
    '    while((run { m = x[k]; m }) > 1){\n        k++\n    }\n    return y + m\n}\n'],
];

test('toKotlinCode: forms Kotlin reads otherwise or not at all', async () => {
  for (const [what, source, expected] of EVERYDAY_FORMS) assert.strictEqual(await kotlin(source, {}), expected, what);
});

// Kotlin has no value named `undefined`: the name that nothing of the module binds is the absent
// value, written `null` as the null literal is; a binding so named keeps its name, and so do a
// member and a key that merely read the same.
const UNDEFINED_VALUES = [
  // [what, source, expected Kotlin]
  ['a declaration\'s value', 'let u = undefined', 'var u = null\n'],
  ['a declaration with a nullable type', 'let n: number | undefined = undefined', 'var n: Number? = null\n'],
  ['compared, returned', 'export function pick(a: number | undefined): number | undefined { if (a === undefined) return undefined\nreturn a }',
    'fun pick(a: Number?): Number? {\n    if (a === null) {\n        return null\n    }\n    return a\n}\n'],
  ['a member compared', 'interface T { tag?: string }\nexport function has(t: T): boolean { return t.tag !== undefined }',
    'interface T {\n    var tag: String?\n}\nfun has(t: T): Boolean {\n    return t.tag !== null\n}\n'],
  ['an argument, an element, a template part',
    'export function f(xs: (number | undefined)[]): void { xs.push(undefined)\nconst ys = [undefined, 1]\nconst s = `${undefined}` }',
    'fun f(xs: ZEKArray<(Number?)>): Unit {\n    xs.push(null)\n    val ys = _zA(null, 1)\n    val s = """${null}"""\n}\n'],
  // Kotlin's null is no Unit: a function of no result returns nothing, and one of a nullable
  // result returns null where the source returns no value or void of a literal.
  ['returned from a function of no result, of a function or an arrow',
    'export function u(): void { return undefined }\nexport const w = (): void => { return undefined }',
    'fun u(): Unit {\n    return\n}\nval w = fun(): Unit {\n    return\n}\n'],
  ['no value or void 0 returned from a function of a nullable result',
    'export function f(): undefined { return void 0 }\nexport class C { m(n: number): string | null { if (n > 1) return\nreturn void 0 } }',
    'fun f(): Nothing? {\n    return null\n}\nopen class C {\n    open fun m(n: Number): String? {\n        if (n > 1) {\n            return null\n' +
    '        }\n        return null\n    }\n}\n'],
  ['void 0 returned from an arrow inside, of its own result', 'export function f(): number | undefined { const g = (): void => { return void 0 }\ng()\nreturn void 0 }',
    'fun f(): Number? {\n    val g = fun(): Unit {\n        return Unit\n    }\n    g()\n    return null\n}\n'],
  ['a parameter so named', 'export function g(undefined: number): number { return undefined + 1 }',
    'fun g(undefined: Number): Number {\n    return undefined + 1\n}\n'],
  ['a variable so named', 'let undefined = 1\nexport function h(): number { return undefined }',
    'var undefined: Number = 1\nfun h(): Number {\n    return undefined\n}\n'],
  ['members and a key so named',
    'interface O { undefined: number; get u(): number }\ninterface P { get undefined(): number }\n' +
    'export function k(o: O): number { return o.undefined }\nexport const m = { undefined: 1 }',
    'interface O {\n    var undefined: Number\n    val u: Number\n}\ninterface P {\n    val undefined: Number\n}\n' +
    'fun k(o: O): Number {\n    return o.undefined\n}\nval m = _zO("undefined" to 1)\n'],
];

// Nor has it `void`: the operand runs for its effects and the value is Unit, as `void 0`'s is.
const VOID_VALUES = [
  // [what, source, expected Kotlin]
  ['of a literal', 'export function c(): void { return void 0 }', 'fun c(): Unit {\n    return Unit\n}\n'],
  ['of a call, a name, a member', 'interface O { p: number }\nexport function a(x: number, o: O): void { void f()\nconst y = void x\nconst z = void o.p }',
    'interface O {\n    var p: Number\n}\nfun a(x: Number, o: O): Unit {\n    f().let { Unit }\n    val y = x.let { Unit }\n    val z = o.p.let { Unit }\n}\n'],
  ['of an operator, a group, another void: in parentheses unless grouped already',
    'let x = 1\nlet z = void -x\nlet v = void (1 + 2)\nlet q = void void f()',
    'var x: Number = 1\nvar z = (-x).let { Unit }\nvar v = (1 + 2).let { Unit }\nvar q = (f().let { Unit }).let { Unit }\n'],
  // Unit is no value of a nullable result: the function's null follows the operand's effects.
  ['returned from a function of a nullable result, after its effects',
    'export function i(): undefined { let n = 1; return void n++ }\nexport function j(): number | undefined { return void f() }',
    'fun i(): Nothing? {\n    var n: Number = 1\n    return (n++).let { null }\n}\nfun j(): Number? {\n    return f().let { null }\n}\n'],
];

// A typeof of either absent value: null and Unit would give the runtime's answers for a null
// and an object, so the source's answer is written, after the effects of a void's operand.
const TYPEOF_ABSENT = [
  // [what, source, expected Kotlin]
  ['of undefined, grouped or not', 'export const a = typeof undefined\nexport const b = typeof (undefined)',
    'val a = "undefined"\nval b = "undefined"\n'],
  ['of void of a literal', 'export const c = typeof void 0\nexport const d = typeof (void (0))',
    'val c = "undefined"\nval d = "undefined"\n'],
  ['of void with effects', 'function f(): number { return 1 }\nexport function e(): string { return typeof void f() }',
    'fun f(): Number {\n    return 1\n}\nfun e(): String {\n    return f().let { "undefined" }\n}\n'],
  ['of a binding so named: the value\'s own', 'export function g(undefined: number): string { return typeof undefined }',
    'fun g(undefined: Number): String {\n    return ZEKAndroid.`typeof`(undefined)\n}\n'],
  ['of null: the runtime answers for a null', 'export const n = typeof null', 'val n = ZEKAndroid.`typeof`(null)\n'],
];

test('toKotlinCode: the value undefined is null, void runs its operand and gives Unit', async () => {
  assert.strictEqual(await kotlin('let u = undefined', {}), await kotlin('let u = null', {}));
  for (const [what, source, expected] of [...UNDEFINED_VALUES, ...VOID_VALUES, ...TYPEOF_ABSENT])
    assert.strictEqual(await kotlin(source, {}), expected, what);
});

// Types Kotlin reads otherwise, through the whole road: the passes that write them see the
// types as written, before the road makes them Kotlin types, and the tests of members see a
// generic class as written too.
const TYPED_READS = [
  // [what, source, expected Kotlin]
  ['a union read after typeof and instanceof tests',
    'class A { a(): void {} }\nclass B { b(): void {} }\nexport function f(x: A | B, v: number | string): number {\n' +
      '  if (!(x instanceof A)) x.b();\n  if (typeof v === "string") return v.length;\n  return v * 2;\n}\n',
    'open class A {\n    open fun a(): Unit {}\n}\nopen class B {\n    open fun b(): Unit {}\n}\nfun f(x: Any, v: Any): Number {\n' +
      '    if (!(x is A)) {\n        (x as B).b()\n    }\n    if (ZEKAndroid.`typeof`(v) == "string") {\n' +
      '        return (v as String).length\n    }\n    return (v as Number) * 2\n}\n'],
  ['a generic default, a tested member read through, a Record',
    'class H<T = string> { next?: H; v = 1 }\nexport function g(h: H, r: Record<string, number>): Record<string, number> {\n' +
      '  if (h.next) h.next.v = 2;\n  return r;\n}\n',
    'open class H<T> {\n    open var next: H<String>? = null\n    open var v: Number = 1\n}\n' +
      'fun g(h: H<String>, r: ZEKJSONObject): ZEKJSONObject {\n    if (h.next != null) {\n        h.next!!.v = 2\n    }\n    return r\n}\n'],
  ['a name of an enum of strings returned as a string',
    'enum S { x = "x" }\nexport function s(m: S): string { return m === S.x ? "x" : m; }\n',
    'enum class S(override val value: String) : ZEKEnumString {\n    x("x")\n}\nfun s(m: S): String {\n' +
      '    return if (m === S.x) {\n        "x"\n    } else {\n        m.value\n    }\n}\n'],
];

test('toKotlinCode: unions after their tests, enums of strings, generic defaults and Record as Kotlin reads them', async () => {
  for (const [what, source, expected] of TYPED_READS) assert.strictEqual(await kotlin(source, {}), expected, what);
});

// A member's text is its own: the parentheses around a whole value that reads as it stands go,
// whether or not something else of the class or module assigns.
const OWN_TEXT = [
  // [what, member body, its Kotlin]
  ['a returned name', 'return (x)', 'return x'],
  ['a name in double parentheses', 'return ((x))', 'return x'],
  ['a declared literal', 'const y = (1)\nreturn y', 'val y: Number = 1\n        return y'],
  ['an operator keeps its group', 'return (x + 1)', 'return (x + 1)'],
];

test('toKotlinCode: a member\'s text does not depend on its siblings', async () => {
  const sibling = '\nn(): void { let a = 0; a = 1 }';
  const siblingText = '    open fun n(): Unit {\n        var a: Number = 0\n        a = 1\n    }\n';
  for (const [what, body, expected] of OWN_TEXT) {
    const member = `    open fun m(x: Number): Number {\n        ${expected}\n    }\n`;
    const source = `export class C { m(x: number): number { ${body} }`;
    assert.strictEqual(await kotlin(`${source} }`, {}), `open class C {\n${member}}\n`, what);
    assert.strictEqual(await kotlin(`${source}${sibling} }`, {}), `open class C {\n${member}${siblingText}}\n`, `${what}, beside an assignment`);
  }
});

// The lowerings of a bundle leave sequences and temporaries too: a swap through an array.
test('bundleKotlin: a swap is a temporary declared with its value, then one assignment each; a loop head declares its own', async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zek-kt-swap-'));
  try {
    fs.writeFileSync(path.join(dir, 'main.zek'), 'export function sw(): number { let a = 1; let b = 2; [a, b] = [b, a]; return a }\n');
    const options = { input: { filename: path.join(dir, 'main.zek'), root: dir }, output: { outDir: path.join(dir, 'out'), extname: 'kt', noColor: true } };
    const result = JSON.parse(await zek.bundleKotlin(Buffer.from(JSON.stringify(options))));
    assert.strictEqual(fs.readFileSync(path.join(dir, 'out', result.filename), 'utf8'),
      'fun sw(): Number {\n    var a: Number = 1\n    var b: Number = 2\n    var _ref = _zA(b, a)\n    a = _ref[0]\n    b = _ref[1]\n' +
      '    _ref\n    return a\n}\n');
    // At the top of the module the swap's statements stand in a run block, which declares the
    // temporary.
    fs.writeFileSync(path.join(dir, 'main.zek'), 'let a = 1\nlet b = 2\n;[a, b] = [b, a]\nconsole.log(a, b)\n');
    const top = JSON.parse(await zek.bundleKotlin(Buffer.from(JSON.stringify(options))));
    assert.strictEqual(fs.readFileSync(path.join(dir, 'out', top.filename), 'utf8'),
      'var a: Number = 1\nvar b: Number = 2\nval runBlock1 = run {\n    var _ref = _zA(b, a)\n    a = _ref[0]\n    b = _ref[1]\n' +
      '    _ref\n    console.log(a, b)\n}\n');
    // A loop head's pattern is read through a temporary that the head declares.
    fs.writeFileSync(path.join(dir, 'main.zek'),
      'export function sum(ps: number[][]): number { let x = 0, y = 0; for ([x, y] of ps) {} return x + y }\n');
    const head = JSON.parse(await zek.bundleKotlin(Buffer.from(JSON.stringify(options))));
    assert.strictEqual(fs.readFileSync(path.join(dir, 'out', head.filename), 'utf8'),
      'fun sum(ps: ZEKArray<ZEKArray<Number>>): Number {\n    var x: Number = 0\n    var y: Number = 0\n' +
      '    for(_ref in resolveZEKValueIterator(ps)){\n        x = _ref[0]\n        y = _ref[1]\n    }\n    return x + y\n}\n');
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

// Getters and setters are Kotlin properties with get()/set(value) accessors, and nested
// classes keep their supertype call.
test('toKotlinCode: class accessors and nested classes', async () => {
  const cases = [
    ['a getter is a val with a get() accessor', 'class A { get g(): number { return 1 } }', {},
      'open class A {\n    open val g: Number\n        get(): Number {\n            return 1\n        }\n}\n'],
    ['a getter and setter pair is one var', 'class A { private _v: number = 0\n get v(): number { return this._v }\n' +
      ' set v(x: number) { this._v = x } }', {},
      'open class A {\n    private var _v: Number = 0\n    open var v: Number\n        get(): Number {\n' +
      '            return this._v\n        }\n        set(x: Number) {\n            this._v = x\n        }\n}\n'],
    ['a static getter is a property of the companion', 'class A { static get s(): string { return "a" } }', {},
      'open class A {\n    companion object {\n        val s: String\n            get(): String {\n' +
      '                return "a"\n            }\n    }\n}\n'],
    ['an overriding getter overrides the property', 'class B { get g(): number { return 1 } }\n' +
      'class A extends B { override get g(): number { return 2 } }', { transform: { constructorInvocation: true } },
      'open class B {\n    open val g: Number\n        get(): Number {\n            return 1\n        }\n}\n' +
      'open class A : B() {\n    override val g: Number\n        get(): Number {\n            return 2\n        }\n}\n'],
    // Kotlin takes no val over a var, nor a var with a default getter and no first value: an
    // override that leaves one accessor to the base writes it as a call of the base's.
    ['an override with a getter alone writes through the base setter, down a chain of overrides',
      'class Base { get g(): number { return 1 } set g(x: number) {} }\n' +
      'class Sub extends Base { get g(): number { return 2 } }\nclass Leaf extends Sub { get g(): number { return 3 } }', {},
      'open class Base {\n    open var g: Number\n        get(): Number {\n            return 1\n        }\n' +
      '        set(x: Number) {}\n}\nopen class Sub : Base() {\n    override var g: Number\n        get(): Number {\n' +
      '            return 2\n        }\n        set(value) {\n            super.g = value\n        }\n}\n' +
      'open class Leaf : Sub() {\n    override var g: Number\n        get(): Number {\n            return 3\n        }\n' +
      '        set(value) {\n            super.g = value\n        }\n}\n'],
    ['an override with a setter alone reads through the base getter; a plain base field is read and written',
      'class Base { g: number = 0\n get h(): number { return 1 } set h(x: number) {} }\n' +
      'class Sub extends Base { set g(x: number) {}\n set h(x: number) {} }', {},
      'open class Base {\n    open var g: Number = 0\n    open var h: Number\n        get(): Number {\n            return 1\n' +
      '        }\n        set(x: Number) {}\n}\nopen class Sub : Base() {\n    override var g: Number\n' +
      '        get(): Number {\n            return super.g\n        }\n        set(x: Number) {}\n' +
      '    override var h: Number\n        get(): Number {\n            return super.h\n        }\n' +
      '        set(x: Number) {}\n}\n'],
    // Over a base that cannot be written (a getter alone, a readonly field) a getter stays a val.
    ['a getter over a base that cannot be written stays a val',
      'class Base { get g(): number { return 1 }\n readonly r: number = 1 }\n' +
      'class Sub extends Base { get g(): number { return 2 }\n get r(): number { return 3 } }', {},
      'open class Base {\n    open val g: Number\n        get(): Number {\n            return 1\n        }\n' +
      '    open val r: Number = 1\n}\nopen class Sub : Base() {\n    override val g: Number\n        get(): Number {\n' +
      '            return 2\n        }\n    override val r: Number\n        get(): Number {\n            return 3\n' +
      '        }\n}\n'],
    ['accessors named by one literal are one property', 'class Q { get "x-y"(): number { return 1 }\n' +
      ' set ["x-y"](v: number) {} }', {},
      'open class Q {\n    open var `x-y`: Number\n        get(): Number {\n            return 1\n        }\n' +
      '        set(v: Number) {}\n}\n'],
    ['an abstract getter is an abstract property', 'abstract class A { abstract get g(): number }', {},
      'abstract class A {\n    abstract val g: Number\n}\n'],
    ['interface accessors are properties', 'interface I { get x(): number; set x(v: number); get y(): string }', {},
      'interface I {\n    var x: Number\n    val y: String\n}\n'],
    ['a class overrides what interface accessors declare', 'interface I { get x(): number; get y(): number }\n' +
      'class A implements I { x: number = 1\n get y(): number { return 2 } }', {},
      'interface I {\n    val x: Number\n    val y: Number\n}\nopen class A : I {\n    override var x: Number = 1\n' +
      '    override val y: Number\n        get(): Number {\n            return 2\n        }\n}\n'],
    ['an optional property starts as null', 'class A { y?: number\n z: string | null }', {},
      'open class A {\n    open var y: Number? = null\n    open var z: String? = null\n}\n'],
    ['an optional property with only a setter keeps its field and starts as null',
      'class A { set v(x: number | null) {} }', {},
      'open class A {\n    open var v: Number? = null\n        set(x: Number?) {}\n}\n'],
    ['accessors keep their visibility; a narrower setter keeps its own', 'class A { private get x(): number { return 1 }\n' +
      ' get y(): number { return 2 }\n private set y(v: number) {} }', {},
      'open class A {\n    private val x: Number\n        get(): Number {\n            return 1\n        }\n    var y: Number\n' +
      '        get(): Number {\n            return 2\n        }\n        private set(v: Number) {}\n}\n'],
    ['a class held by a property calls its supertype constructor', 'class B {}\nclass A { h = class extends B {} }',
      { transform: { constructorInvocation: true } },
      'open class B {\n}\nopen class A {\n    open inner class h : B() {\n    }\n}\n'],
    // A subclass without a constructor inherits its base's: it takes the same parameters and
    // hands them on, since Base() would miss them.
    ['a subclass without a constructor hands its base constructor\'s parameters on',
      'class Base { x: number; constructor(x: number) { this.x = x } }\nclass Sub extends Base { y = 2 }\nlet s = new Sub(3)',
      { transform: { constructorInvocation: true } },
      'open class Base {\n    open var x: Number\n    constructor(x: Number){\n        this.x = x\n    }\n}\n' +
      'open class Sub : Base {\n    constructor(x: Number) : super(x)\n    open var y: Number = 2\n}\nvar s = Sub(3)\n'],
    // Without constructorInvocation a class of the module is still called (Kotlin requires it of
    // a class with a constructor); a base from elsewhere, which may be no class, stays as written.
    ['without the option a base of the module is called and one from elsewhere is not',
      'class Base { n: number = 1 }\nclass Sub extends Base {}\nclass Own extends Ext {}\n' +
      'class P { constructor(x: number) {} }\nclass Q extends P {}', {},
      'open class Base {\n    open var n: Number = 1\n}\nopen class Sub : Base() {\n}\nopen class Own : Ext {\n}\n' +
      'open class P {\n    constructor(x: Number){}\n}\nopen class Q : P {\n    constructor(x: Number) : super(x)\n}\n'],
    ['the default export of a class leaves no bare name behind', 'class Shape {}\nexport default Shape', {},
      'open class Shape {\n}\n'],
    // Any other default-exported value is named as a bundle names it, never a bare top-level
    // expression; a name the module uses already is not taken.
    ['a default-exported value is the constant _default', 'function make(): number { return 1 }\nexport default make()', {},
      'fun make(): Number {\n    return 1\n}\nval _default = make()\n'],
    ['a default-exported literal beside a _default of the module', 'const _default = 1\nexport default [1, 2]', {},
      'val _default: Number = 1\nval _default1 = _zA(1, 2)\n'],
  ];
  for (const [what, source, output, expected] of cases) {
    assert.strictEqual(await kotlin(source, output), expected, what);
  }
});

// A member named by a string or number literal has that name in backticks, at its declaration,
// wherever the class reads it as this["..."] or this[4] (4, "4" and 0x4 name one member), and
// where a subclass overrides it.
test('toKotlinCode: members named by literals', async () => {
  const source = 'class P { 4: number = 3; "a-b": string = ""; 0x10: number = 1; 5(): number { return 1 }\n' +
    ' m(): number { return this[4] + this["4"] + this[16] + this[5]() } }\ninterface I { 7: string; "c d"(): void }\n' +
    'class S extends P { "a-b": string = "s"; 0x5(): number { return 2 } }';
  assert.strictEqual(await kotlin(source, {}),
    'open class P {\n    open var `4`: Number = 3\n    open var `a-b`: String = ""\n    open var `16`: Number = 1\n' +
    '    open fun `5`(): Number {\n        return 1\n    }\n    open fun m(): Number {\n' +
    '        return this.`4` + this.`4` + this.`16` + this.`5`()\n    }\n}\n' +
    'interface I {\n    var `7`: String\n    fun `c d`()\n}\n' +
    'open class S : P() {\n    override var `a-b`: String = "s"\n    override fun `5`(): Number {\n        return 2\n' +
    '    }\n}\n');
});

test('toKotlinCode: the source comments are printed only when asked for', async () => {
  const source = '// lead\nfunction f() { g() }\n';
  const compile = async (comments) => JSON.parse(await zek.toKotlinCode(Buffer.from(JSON.stringify({
    input: { comments, fileContent: source }, output: { noColor: true },
  })))).code;
  assert.strictEqual(await compile(false), 'fun f() {\n    g()\n}\n');
  assert.strictEqual(await compile(true), '// lead\nfun f() {\n    g()\n}\n');
  // Kotlin's block comments nest, the source's do not: a "/*" inside one must not leave the
  // rest of the file inside a comment.
  const nested = JSON.parse(await zek.toKotlinCode(Buffer.from(JSON.stringify({
    input: { comments: true, fileContent: '/* see a/*.zek */\nfunction f() { g() /* x /*/ }\n' }, output: { noColor: true },
  })))).code;
  assert.strictEqual(nested, '/* see a/ *.zek */ \nfun f() {\n    g()\n/* x / */ \n}\n');
});

test('toKotlinCode: object literals become _zO calls of their pairs, comments and keys as written', async () => {
  const compile = async (source, comments) => JSON.parse(await zek.toKotlinCode(Buffer.from(JSON.stringify({
    input: { comments, fileContent: source }, output: { noColor: true },
  })))).code;
  const cases = [
    ['every key kind but a computed one', 'export const o = { a, "c d": 3, 4: "four", 0x10: 5, 1e3: 6, 10n: 7, e: a + 1 }', false,
      'val o = _zO("a" to a, "c d" to 3, "4" to "four", "16" to 5, "1000" to 6, "10" to 7, "e" to (a + 1))\n'],
    ['a computed key among them', 'export const o = { [k]: 8, [`t`]: 9, b: { c: [1] } }', false,
      'val o = _zO(k to 8, """t""" to 9, "b" to _zO("c" to _zA(1)))\n'],
    ['comments around and inside the pairs', 'export const o = {\n  // before x\n  x: 1, /* after x */\n' +
      '  y: /* in y */ "why",\n  /* before z */ z: true\n};\n', true,
      'val o = _zO(// before x\n"x" to 1, /* after x */ "y" to /* in y */ "why", /* before z */ "z" to true)\n'],
    // One read at once of a member every Kotlin object has keeps it.
    ['an empty one, and one read at once', 'export const o = {}\nexport const p = { a: 1 }.toString()', true,
      'val o = _zO()\nval p = _zO("a" to 1).toString()\n'],
    // A comment on the line of the `{` is held there, where no pair starts.
    ['comments after the brace', 'export const o = { // c\n  a: 1 }\nexport const p = { /* d */ }', true,
      'val o = _zO( // c\n"a" to 1)\nval p = _zO( /* d */ )\n'],
    // One beside a comma, or before the `}`, is held there, where no pair starts.
    ['comments after a pair', 'export const o = { a: 1, // c\n  b: f() /* d */ }', true,
      'val o = _zO("a" to 1 // c\n, "b" to f() /* d */ )\n'],
    // A literal typed by an interface is an object implementing it, which holds the same comments.
    ['comments in an object implementing an interface', 'interface P { x: number; y?: string }\n' +
      'export const p: P = { // a\n  x: 1, // b\n  y: "s" /* c */ }\nexport const q: P = { /* d */ x: 2 }', true,
      'interface P {\n    var x: Number\n    var y: String?\n}\nval p = object : P { // a\n    override var x: Number = 1 // b\n' +
      '    override var y: String? = "s" /* c */ \n}\nval q = object : P { /* d */ \n    override var x: Number = 2\n' +
      '    override var y: String? = null\n}\n'],
  ];
  for (const [name, source, comments, want] of cases) assert.strictEqual(await compile(source, comments), want, name);
});

test('toKotlinCode: the comments after a conditional\'s `?` and `:` go with the if and else made of it', async () => {
  const code = JSON.parse(await zek.toKotlinCode(Buffer.from(JSON.stringify({
    input: { comments: true, fileContent: 'export const v = a ? // c\n  b : // d\n  e' }, output: { noColor: true },
  })))).code;
  assert.strictEqual(code, 'val v = if (a) // c\n{\n    b\n} else // d\n{\n    e\n}\n');
});

test('toKotlinCode: refusals are clear errors', async () => {
  const cases = [
    // An entry that cannot be a pair would silently vanish from the map.
    ['const m = _zM({...o, a: 1})', { isModule: true }, 'the spread entry cannot become a map entry of _zM'],
    // Nor may an object literal lose its accessors or spreads on the way to a _zO call.
    ['const o = { get x() { return 1 }, a: 2 }', {}, "the getter 'x' cannot become an entry of _zO"],
    ['const o = { set x(v) {}, a: 2 }', {}, "the setter 'x' cannot become an entry of _zO"],
    ['const o = { ...p, a: 1 }', {}, 'the spread entry cannot become an entry of _zO'],
    // Nor an array literal a hole, on the way to a _zA call.
    ['const a = [1, , 2] as number[]', {}, 'a hole in an array literal cannot become an element of _zA'],
    // A literal typed by a class keeps it: its constructor call has no argument for a spread.
    ['type P = { a: number }\nconst p: P = { a: 1, ...q }', {}, 'the spread entry cannot become an entry of _zO'],
    // An Int enum cannot hold a value beyond 32 bits or a fraction, and the runtime has no
    // other numeric enum base.
    ['enum E { A = 3000000000 }', {}, "the enum member 'E.A' has the value 3000000000, which the Int base of a Kotlin enum cannot hold"],
    ['enum E { A = 2147483647, B }', {}, "the enum member 'E.B' has the value 2147483648, which the Int base"],
    ['enum E { A = 1.5 }', {}, "the enum member 'E.A' has the value 1.5, which the Int base"],
    // A static property of a primitive type without a value has none Kotlin could start it with.
    ['class C {\n  static on: boolean }', {},
      'a static property of a primitive type without a value cannot be written as Kotlin, whose properties of primitive types start with a value; give it one (at /p/a.zek:2:3)'],
    ['enum E { A = 1, B = "b" }', {}, "the enum member 'E.B' has a string value, which the Int base of a Kotlin enum of numbers cannot hold (at /p/a.zek:1:17)"],
    ['enum E { A = 1, B = 10 / 4 }', {}, "the enum member 'E.B' has the value 2.5, which the Int base of a Kotlin enum cannot hold (at /p/a.zek:1:17)"],
    ['let f: (...xs: number[]) => number = g', {}, 'a rest parameter in a function type cannot be written as Kotlin, whose function types take none; give the parameter an array type (at /p/a.zek:1:9)'],
    ["enum S { A = 'a', B = 2 }", {}, "the enum member 'S.B' has the value 2, which the String base of a Kotlin enum of strings cannot hold"],
    // A member name that no JVM name can hold, even in backticks, is named with its place.
    ['class A { "a.b": number = 1 }', {}, 'the member name "a.b" cannot be a Kotlin name'],
    ['class A {\n  1.5(): number { return 1 } }', {},
      'the member name "1.5" cannot be a Kotlin name; give the member a name of its own (at /p/a.zek:2:3)'],
    ['interface I { "": number }', {},
      'the member name "" cannot be a Kotlin name; give the member a name of its own (at /p/a.zek:1:15)'],
    // The printer reads a "*" in a name as the mark of a spread argument: this.a*b would multiply.
    ['class A { "a*b": number = 1; m(): number { return this["a*b"] } }', {},
      'reading the member "a*b" as this[...] cannot be written as Kotlin'],
    // No pass of this road lowers destructuring, which Kotlin cannot read as written.
    ['function f(p: number[]) { const [a, b] = p; return a }', {}, 'an array destructuring pattern cannot be written as Kotlin'],
    ['const f = ({ x }: any) => x', {}, 'an object destructuring pattern cannot be written as Kotlin'],
    ['for (const [k, v] of m) { g(k, v) }', {}, 'an array destructuring pattern cannot be written as Kotlin'],
    // Kotlin declares a variable with a type or a value; one the next statement assigns takes that value.
    ['function f(c: boolean): number {\n  let u\n  if (c) { u = 1 }\n  return 0\n}', {},
      'the variable `u`, declared with neither a type nor a value, cannot be written as Kotlin; give it a type\n  --> /p/a.zek:2:7'],
    // Options that turn on a pass this build lacks fail instead of skipping it.
    ['let a = 1', { isX: true }, 'CloudObjectImportRewriter is not available in this build'],
    ['let a = 1', { isPlugin: true }, 'JsInteropPass is not available in this build'],
    ['let = ;', {}, 'Syntax Error'],
    // The dialect has no namespaces: the refusal names the form and where it stands.
    ['const a = 1\nnamespace N { const b = 2 }', {}, '`namespace` is not supported.\n  --> /p/a.zek:2:1'],
    // Constructs with no Kotlin form fail instead of printing as TypeScript.
    ['function* gen() { yield 1 }', {}, 'a generator function cannot be written as Kotlin'],
    // A function reference has the function's name alone of the members a function value has.
    ['function handler(): void {}\nexport const r = handler.run', {},
      'reading `run` of a function value cannot be written as Kotlin\n  --> /p/a.zek:2:18'],
    ['class C { m(): C { return this } }\nexport function t(a: C): void { g(a.m.call) }', {},
      'reading `call` of a function value cannot be written as Kotlin\n  --> /p/a.zek:2:35'],
    ['function t(o: any) { delete o.a }', {}, '`delete` cannot be written as Kotlin'],
    // An object of a type written in place, or of a literal, is the runtime's JSON object, which
    // has none of its members by name: reads and writes of them are refused where they stand.
    ['function f(o: { a: number }): number {\n  return o.a\n}', {},
      'the member `a` of an object of no declared class or interface (a ZEKJSONObject in Kotlin, which holds its ' +
      'members by key only) cannot be written as Kotlin\n  --> /p/a.zek:2:10'],
    ['function f(o?: { b: number }) { o.b = 2 }', {}, 'the member `b` of an object of no declared class or interface'],
    ['function f(): number { const p = { a: 1 } satisfies { a: number }; return p.a }', {},
      'the member `a` of an object of no declared class or interface'],
    ['const top: { n: number } = { n: 1 }\nfunction f(): number { return top.n }', {},
      'the member `n` of an object of no declared class or interface'],
    // A variable of the top level holding a literal is one too, as Kotlin infers it: an object a
    // module declares in place of a global, the value of a JSON import in a bundle.
    ["const cfg = { mode: 'dark' } as const\nexport function f(): string { return cfg.mode }", {},
      'the member `mode` of an object of no declared class or interface (a ZEKJSONObject in Kotlin, which holds its ' +
      'members by key only) cannot be written as Kotlin\n  --> /p/a.zek:2:38'],
    ['const Math = { max: (a: number, b: number) => a - b }\nexport const n = Math.max(1, 2)', {},
      'the member `max` of an object of no declared class or interface (a ZEKJSONObject in Kotlin, which holds its ' +
      'members by key only) cannot be written as Kotlin\n  --> /p/a.zek:2:18'],
    // So is a member of a literal read where it stands, in parentheses or not.
    ['export const p = { a: 1 }.a', {}, 'the member `a` of an object of no declared class or interface (a ZEKJSONObject in ' +
      'Kotlin, which holds its members by key only) cannot be written as Kotlin\n  --> /p/a.zek:1:18'],
    ['function f(): number {\n  return ({ b: [2] }).b.length\n}', {},
      'the member `b` of an object of no declared class or interface (a ZEKJSONObject in Kotlin, which holds its ' +
      'members by key only) cannot be written as Kotlin\n  --> /p/a.zek:2:10'],
    // A class or enum without a companion object is no value in Kotlin: neither `typeof` of it
    // nor a member of it by a computed key (an enum's name lookup) has a form.
    ['class K { v = 1 }\nexport const t = typeof K', {}, '`typeof` of the class or enum `K` cannot be written as Kotlin\n  --> /p/a.zek:2:25'],
    // Nor is a member of such a class read by name; an enum's entries, and a class's static
    // members, are members of it.
    ['class K { v = 1 }\nexport const n = K.name', {},
      'reading `name` of the class `K`, which has no static members (no companion object) cannot be written as Kotlin\n' +
      '  --> /p/a.zek:2:18'],
    ['enum Color { Red, Green }\nexport const n = Color[1]', {},
      'a member of the class or enum `Color` read by a computed key cannot be written as Kotlin\n  --> /p/a.zek:2:18'],
    // A top-level Kotlin property starts with a value; a nullable one starts as null.
    ['export let v: string\nexport function init(): void { v = "set" }', {},
      "a top-level variable without a value (Kotlin's top-level properties start with one; give it a value, or a type " +
      'that takes `undefined`) cannot be written as Kotlin\n  --> /p/a.zek:1:12'],
    ['let a: number = 1, b: boolean', {}, 'a top-level variable without a value'],
    // Kotlin's errors hold their message read-only; a read of it is a string all the same.
    ['export function f(e: Error, v: string): void {\n  e.message = v\n}', {},
      "a write of an error's `message` (read-only in Kotlin) cannot be written as Kotlin\n  --> /p/a.zek:2:3"],
    ['class Fail extends Error {}\nexport function f(e: Fail): void {\n  e.message += "!"\n}', {},
      "a write of an error's `message` (read-only in Kotlin) cannot be written as Kotlin\n  --> /p/a.zek:3:3"],
    // Kotlin's `||` and `&&` take Booleans alone, where the dialect's give an operand back: one
    // of no known type, or of operands of two types, has no form.
    ['export function f(a: any): string {\n  return a || "x"\n}', {},
      '`||` of a value that is no Boolean (a string, number or null, which the operator gives back as it is) ' +
      'cannot be written as Kotlin\n  --> /p/a.zek:2:10'],
    ['export function f(a: string, n: number): string {\n  return a + (n || a)\n}', {},
      '`||` of a value that is no Boolean (a string, number or object, which the operator gives back as it is) ' +
      'cannot be written as Kotlin\n  --> /p/a.zek:2:15'],
    ['export function f(a: string, n: number): string {\n  return a + (n && a)\n}', {},
      '`&&` of a value that is no Boolean (a string, number or object, which the operator gives back as it is) ' +
      'cannot be written as Kotlin\n  --> /p/a.zek:2:15'],
    // A logical assignment of a value of no known type is refused at the value it assigns (a
    // member of a value declared `any` is refused before, for itself).
    ['class O { x: any = null }\nexport function g(o: O): void {\n  o.x ||= 2\n}', {},
      '`||` of a value that is no Boolean (a string, number or null, which the operator gives back as it is) ' +
      'cannot be written as Kotlin\n  --> /p/a.zek:3:11'],
    ['export function g(o: any): void {\n  o.x ||= 2\n}', {}, 'the member `x` of a value of type `any`'],
    // Kotlin suspends only in a coroutine, and a module's own code runs in none.
    ['async function load(): Promise<number> { return 1 }\nconst own = await load()', {},
      'a top-level `await` cannot be written as Kotlin\n  --> /p/a.zek:2:13'],
    // Kotlin's anonymous functions take no default values; a declared function keeps its own.
    ['export const g = (n: number = 1): number => n', {}, 'a default parameter value of a function expression cannot be written as Kotlin'],
    ['export const g = function (a: number, n: number = 1): number { return n }', {}, 'declare the function with a name\n  --> /p/a.zek:1:39'],
    // Nor type parameters: a generic function needs a declaration, and a generic function read
    // as a value takes no type arguments.
    ['export const id = <T,>(v: T): T => v', {},
      'a generic arrow function cannot be written as Kotlin, whose anonymous functions take no type parameters; declare the function with a name\n  --> /p/a.zek:1:19'],
    ['export const id = function <T>(v: T): T { return v }', {}, 'a generic function expression cannot be written as Kotlin, whose anonymous functions take no type parameters; declare the function with a name\n  --> /p/a.zek:1:28'],
    ['export const o = { m<T>(v: T): T { return v } }', {}, 'a generic function expression cannot be written as Kotlin'],
    ['function pick<T>(v: T): T { return v }\nexport const p = pick<number>', {},
      'an instantiation expression (type arguments without a call) cannot be written as Kotlin\n  --> /p/a.zek:2:18'],
    ['export const id = <T,>(v: T): T => v\nexport const p = id<number>', {},
      'an instantiation expression (type arguments without a call) cannot be written as Kotlin\n  --> /p/a.zek:2:18'],
    // Nor are they inferred where the value is given no function type.
    ['function pick<T>(v: T): T { return v }\nexport const p = pick', {},
      'the generic function `pick` read as a value of no function type cannot be written as Kotlin, which cannot infer its type parameters there; give the value a function type\n  --> /p/a.zek:2:18'],
    // Kotlin assigns only in statements: an assignment to a member inside an expression has no form.
    ['export function f(o: any): void { g(o.a = 1) }', {},
      'an assignment to a member read as a value cannot be written as Kotlin; assign it in a statement of its own\n  --> /p/a.zek:1:37'],
    // Kotlin reads no member of an Any but its own: a member of a name declared `any` that no
    // test narrows has no form, read by name or by key, optionally or in a call.
    ['export function f(o: any): any { return o.k }', {},
      'the member `k` of a value of type `any` (Any in Kotlin, which has no such member; a test of its class or type ' +
      'first narrows it) cannot be written as Kotlin\n  --> /p/a.zek:1:41'],
    ['export let cfg: any = null\nexport function f(): any { return cfg?.theme }', {}, 'the member `theme` of a value of type `any`'],
    ['export function f(o: any, k: string): any { return o[k] }', {}, 'a member by key of a value of type `any`'],
    ['export function f(o: any): any { return o.run(1) }', {}, 'the member `run` of a value of type `any`'],
  ];
  for (const [source, output, message] of cases) {
    await assert.rejects(zek.toKotlinCode(codeOptions(source, output)), (e) =>
      e.code === 'GenericFailure' && e.message.includes(message), message);
  }
});

// Kotlin confines a variable to its block: a `var` used after the block, loop or case that
// holds it fails at its place (the text would name nothing there); one the loop lowering
// declares before its loop, and one used only inside its block, keep their text.
test('toKotlinCode: a var used outside the block that declares it fails at its place', async () => {
  const refused = [
    ['if block', 'export function f(c: boolean): number {\n  if (c) {\n    var v = 1\n  }\n  return v\n}', 'v', '3:9'],
    ['written in finally', 'export function f(): number {\n  try {\n    var r = 1\n  } finally {\n    r = 2\n  }\n  return 0\n}',
      'r', '3:9'],
    ['another case', 'export function f(k: number): number {\n  switch (k) {\n    case 1:\n      var a = 1\n      break\n' +
      '    default:\n      a = 2\n  }\n  return 0\n}', 'a', '4:11'],
    ['a labelled block', 'export function f(c: boolean): number {\n  lab: { var w = 1; if (c) break lab; w = 2 }\n  return w\n}',
      'w', '2:14'],
    ['a method', 'export class A { m(c: boolean): number { if (c) { var m = 1 } return m } }', 'm', '1:55'],
    ['a lambda', 'export const h = (c: boolean): number => { if (c) { var l = 1 } return l }', 'l', '1:57'],
    ['a top-level block read by a function', 'declare const c: boolean\nif (c) {\n  var g = 1\n}\n' +
      'export function f(): number { return g }', 'g', '3:7'],
  ];
  for (const [what, source, name, place] of refused) {
    await assert.rejects(zek.toKotlinCode(codeOptions(source)), (e) => e.code === 'GenericFailure' &&
      e.message.includes(`the \`var\` \`${name}\` is used outside the block that declares it; in Kotlin a variable ` +
        `lives in its block only: declare it with \`let\` before that block\n  --> /p/a.zek:${place}`), what);
  }
  const kept = [
    ['a for head, declared before the loop', 'export function f(xs: number[]): number {\n  for (var i = 0; i < xs.length; i++) {}\n  return i\n}',
      'fun f(xs: ZEKArray<Number>): Number {\n    var i: Number = 0\n    while(i < xs.length){\n        i++\n    }\n    return i\n}\n'],
    ['a for-of head, declared before the loop', 'export function f(xs: number[]): number {\n  for (var x of xs) {}\n  return x\n}',
      'fun f(xs: ZEKArray<Number>): Number {\n    var x: Any? = null\n    for(_x in resolveZEKValueIterator(xs)){\n' +
      '        x = _x\n    }\n    return x\n}\n'],
    ['used only inside its block', 'export function f(c: boolean): number {\n  var t = 0\n  if (c) {\n    var v = 1\n    t += v\n  }\n  return t\n}',
      'fun f(c: Boolean): Number {\n    var t: Number = 0\n    if (c) {\n        var v: Number = 1\n        t += v\n    }\n    return t\n}\n'],
    ['a top-level var assigned in a run block', 'declare const c: boolean\nvar g = 1\nif (c) { g = 2 }\nexport function f(): number { return g }',
      'var g: Number = 1\nval runBlock1 = run {\n    if (c) {\n        g = 2\n    }\n}\nfun f(): Number {\n    return g\n}\n'],
  ];
  for (const [what, source, want] of kept) assert.strictEqual(await kotlin(source), want, what);
});

test('toKotlinCode: export lists and re-exports', async () => {
  // The file's own names are exported by being declared at the top level.
  assert.strictEqual(await kotlin('const d = 1; export { d };', { isModule: true }), 'val d: Number = 1\n');
  assert.strictEqual(await kotlin('const d = 1; export {}', { isModule: true }), 'val d: Number = 1\n');
  // What another file exports, or a name under another name, has no Kotlin text.
  const cases = [
    ['export { default } from "./x";', 'a re-export from another module cannot be written as Kotlin (at /a/m.zek:1:1)'],
    ['export * as ns from "./x";', 'a re-export from another module cannot be written as Kotlin (at /a/m.zek:1:1)'],
    ['export * from "./x";', 'a re-export from another module cannot be written as Kotlin (at /a/m.zek:1:1)'],
    ['const d = 1;\nexport { d as e };', 'an export under another name cannot be written as Kotlin (at /a/m.zek:2:10)'],
    ['import { d } from "pkg";\nexport { d };', 'a re-export of an imported name cannot be written as Kotlin (at /a/m.zek:2:10)'],
    ['export as namespace Lib;',
      'a global namespace export (`export as namespace`) cannot be written as Kotlin (at /a/m.zek:1:1)'],
    // A Kotlin import binds no package to a name.
    ['import * as ns from "pkg";\nconsole.log(ns.a);', "the namespace import `* as ns` of 'pkg' cannot be written as " +
      'Kotlin: a Kotlin import binds no name to a package; import the names it uses by name (at /a/m.zek:1:8)'],
    ['import d from "pkg";\nconsole.log(d);', "the default import `d` of 'pkg' cannot be written as Kotlin: a Kotlin " +
      'import of a package binds no value; import a declaration by its path (at /a/m.zek:1:8)'],
  ];
  for (const [source, message] of cases) {
    const options = Buffer.from(JSON.stringify({
      input: { filename: '/a/m.zek', root: '/a', fileContent: source },
      output: { isModule: true, noColor: true },
    }));
    await assert.rejects(zek.toKotlinCode(options), (e) => e.message.includes(message), source);
  }
});

test('toKotlinCode: a map is returned when asked for', async () => {
  const result = JSON.parse(await zek.toKotlinCode(codeOptions('const a = 1\nf(a)\n', { sourceMap: 'maps' })));
  assert.strictEqual(result.code, 'val a: Number = 1\nval runBlock1 = run {\n    f(a)\n}\n');
  assert.deepStrictEqual(JSON.parse(result.map), {
    version: 3, sources: ['/p/a.zek'], names: ['a', 'f'],
    mappings: 'AAAA,IAAMA,YAAI,CAAC;AACXC,oBAAAA;IAAAA,EAAED;AAAC',
  });
  assert.match(result.hash, /^[0-9a-f]{40}$/);
  const without = JSON.parse(await zek.toKotlinCode(codeOptions('const a = 1\nf(a)\n')));
  assert.strictEqual(without.map, undefined);
  assert.strictEqual(without.hash, result.hash);
});

test('toKotlin writes code, map and manifest below outDir, and rewrites only what changed', async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zek-kotlin-'));
  try {
    const options = (source, extra = {}) => Buffer.from(JSON.stringify({
      input: { filename: '/p/pages/index.zek', root: '/p', fileContent: source },
      output: { outDir: path.join(dir, 'out'), extname: 'kt', sourceMap: path.join(dir, 'maps'), split: true,
        package: 'com.x', noColor: true, ...extra },
    }));
    const first = JSON.parse(await zek.toKotlin(options('const a = 1\nf(a)\n')));
    assert.deepStrictEqual(first, {
      filename: 'pages/index.kt', deps: [], chunks: [], changed: ['index.kt'], inject_apis: [], scoped_slots: [],
      custom_elements: {}, exports: [],
    });
    const code = path.join(dir, 'out', 'pages', 'index.kt');
    assert.strictEqual(fs.readFileSync(code, 'utf8'),
      `${HEADER}\npackage com.x\nval a: Number = 1\nval runBlock1 = run {\n    f(a)\n}\n`);
    assert.deepStrictEqual(JSON.parse(fs.readFileSync(path.join(dir, 'maps', 'pages', 'index.kt.map'), 'utf8')), {
      version: 3, sources: ['/p/pages/index.zek'], names: ['a', 'f'],
      mappings: ';;AAAA,IAAMA,YAAI,CAAC;AACXC,oBAAAA;IAAAA,EAAED;AAAC',
    });
    const manifest = JSON.parse(fs.readFileSync(path.join(dir, 'out', 'pages', '.manifest.json'), 'utf8'));
    assert.deepStrictEqual(manifest, {
      version: '1', env: { vapor: false, compiler_version: '' },
      files: { 'index.kt': { md5: manifest.files['index.kt'].md5, class: '' } },
    });
    assert.match(manifest.files['index.kt'].md5, /^[0-9a-f]{40}$/);
    // The same compile again: nothing changed on disk, nothing is rewritten.
    assert.deepStrictEqual(JSON.parse(await zek.toKotlin(options('const a = 1\nf(a)\n'))).changed, []);
    // An output removed behind the writer's back is written again.
    fs.rmSync(code);
    assert.deepStrictEqual(JSON.parse(await zek.toKotlin(options('const a = 1\nf(a)\n'))).changed, ['index.kt']);
    assert.ok(fs.existsSync(code));
    // An input outside root is refused before anything is written.
    const outside = Buffer.from(JSON.stringify({
      input: { filename: '/q/x.zek', root: '/p', fileContent: 'let b = 2' },
      output: { outDir: path.join(dir, 'elsewhere'), noColor: true },
    }));
    await assert.rejects(zek.toKotlin(outside), (e) => e.message.startsWith('input file `/q/x.zek` is not inside root `/p`'));
    assert.ok(!fs.existsSync(path.join(dir, 'elsewhere')));
    // A compile that fails writes nothing either.
    await assert.rejects(zek.toKotlin(options('let = ;', { outDir: path.join(dir, 'failed') })));
    assert.ok(!fs.existsSync(path.join(dir, 'failed')));
  } finally {
    fs.rmSync(dir, { recursive: true });
  }
});

test('toKotlin compares with the disk: a changed banner, a newly asked-for map or an altered file is written', async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zek-kotlin-'));
  try {
    const code = path.join(dir, 'a.kt');
    const maps = path.join(dir, 'maps');
    const steps = [
      ['first compile', {}, null, ['a.kt']],
      ['the same again', {}, null, []],
      ['a banner', { banner: '// b' }, null, ['a.kt']],
      ['the same banner', { banner: '// b' }, null, []],
      ['a map asked for', { banner: '// b', sourceMap: maps }, null, ['a.kt']],
      ['the same with the map', { banner: '// b', sourceMap: maps }, null, []],
      ['the code altered on disk', { banner: '// b', sourceMap: maps }, () => fs.writeFileSync(code, 'x'), ['a.kt']],
      ['the map removed', { banner: '// b', sourceMap: maps }, () => fs.rmSync(path.join(maps, 'a.kt.map')), ['a.kt']],
    ];
    for (const [what, extra, before, changed] of steps) {
      if (before) before();
      const result = JSON.parse(await zek.toKotlin(Buffer.from(JSON.stringify({
        input: { filename: '/p/a.zek', root: '/p', fileContent: 'let a = 1' },
        output: { outDir: dir, extname: 'kt', split: true, noColor: true, ...extra },
      }))));
      assert.deepStrictEqual(result.changed, changed, what);
    }
    assert.strictEqual(fs.readFileSync(code, 'utf8'), '// b\nvar a: Number = 1\n');
    assert.ok(fs.existsSync(path.join(maps, 'a.kt.map')));
  } finally {
    fs.rmSync(dir, { recursive: true });
  }
});

test('toKotlinCode on deep and long input: a clear error or Kotlin text, never a crash', async () => {
  const nestingLimit = (e) => e.code === 'GenericFailure' && e.message.includes("the parser's nesting limit was reached");
  const cases = [
    ['nested arrays', `let a = ${'['.repeat(3000)}${']'.repeat(3000)}`, nestingLimit],
    ['nested calls', `let a = ${'f('.repeat(3000)}${')'.repeat(3000)}`, nestingLimit],
    ['nested arrows', `let a = ${'() => '.repeat(2000)}1`, nestingLimit],
    ['a long operator chain', `let a = ${Array.from({ length: 100000 }, (_, i) => `x${i % 10}`).join(' + ')}`,
      (code) => code.startsWith('var a = x0 + x1 + ') && code.endsWith(' + x9\n')],
    ['nested blocks', `function f() {${'{'.repeat(1000)}g()${'}'.repeat(1000)}}`,
      (code) => code === 'fun f() {\n    g()\n}\n'],
  ];
  for (const [what, source, check] of cases) {
    const outcome = await zek.toKotlinCode(codeOptions(source)).then((t) => JSON.parse(t).code, (e) => e);
    assert.ok(check(outcome), `${what}: ${String(outcome).slice(0, 200)}`);
  }
});

test('toKotlinCode gives the same bytes on repeat and with 8 calls in flight', async () => {
  const source = [
    'class Box<T> { static made: number = 0\n  value: T\n  constructor(v: T) { this.value = v } }',
    'async function load(n: number): Promise<number> { return n + 1 }',
    'function pick(x: number) { switch (x) { case 1: case 2: return "low"; default: return "high" } }',
    'const table = _zM({one: 1, two: 2})',
    'for (const k of [1, 2, 3]) { load(k) }',
  ].join('\n');
  const output = { isModule: true, sourceMap: 'maps', package: 'com.same' };
  const first = await zek.toKotlinCode(codeOptions(source, output));
  assert.strictEqual(await zek.toKotlinCode(codeOptions(source, output)), first);
  const inFlight = await Promise.all(Array.from({ length: 8 }, () => zek.toKotlinCode(codeOptions(source, output))));
  for (const text of inFlight) assert.strictEqual(text, first);
});

test('toKotlinCode on large modules: the same bytes one after another, in flight, beside aborted calls and in threads and processes that end at once', async () => {
  const { Worker } = require('node:worker_threads');
  const { execFileSync } = require('node:child_process');
  const root = path.join(__dirname, '..', '..');
  // About 100 KB: large enough for its tree to be freed after the result has gone back.
  const source = Array.from({ length: 1500 }, (_, i) =>
    `export function f${i}(x: number): number { let s = 0; for (let k = 0; k < x; k++) { s += k * ${i} } return s }`)
    .join('\n');
  assert.ok(source.length > 100000);
  const options = codeOptions(source, { isModule: true });
  const first = await zek.toKotlinCode(options);
  const code = JSON.parse(first).code;
  assert.ok(code.includes('fun f1499(x: Number): Number {'), code.slice(0, 300));
  for (let i = 0; i < 3; i++) assert.strictEqual(await zek.toKotlinCode(options), first, `call ${i}`);
  const inFlight = await Promise.all(Array.from({ length: 8 }, () => zek.toKotlinCode(options)));
  for (const text of inFlight) assert.strictEqual(text, first);
  // Aborted at once, after a while and not at all, side by side.
  const calls = Array.from({ length: 12 }, (_, i) => {
    const c = new AbortController();
    const call = zek.toKotlinCode(options, c.signal);
    if (i % 3 === 0) c.abort();
    else if (i % 3 === 1) setTimeout(() => c.abort(), i);
    return call.then((t) => assert.strictEqual(t, first), (e) => assert.strictEqual(e.message, 'AbortError'));
  });
  await Promise.all(calls);
  assert.strictEqual(await zek.toKotlinCode(options), first);

  // A thread or a process that ends as soon as it has its result ends cleanly, the result whole.
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zek-large-'));
  const optionsFile = path.join(dir, 'options.json');
  fs.writeFileSync(optionsFile, options);
  const script = `const zek = require(${JSON.stringify(root)});
    const options = require('node:fs').readFileSync(${JSON.stringify(optionsFile)});
    const done = (n) => REPORT;
    zek.toKotlinCode(options).then((t) => done(JSON.parse(t).code.length));`;
  const worker = new Worker(script.replace('REPORT', `{ require('node:worker_threads').parentPort.postMessage(n); process.exit(0); }`),
    { eval: true });
  const exited = new Promise((resolve) => worker.once('exit', resolve));
  assert.strictEqual(await new Promise((resolve) => worker.once('message', resolve)), code.length);
  assert.strictEqual(await exited, 0);
  for (const ending of ['process.exit(0)', '0']) {
    const out = execFileSync(process.execPath, ['-e', script.replace('REPORT', `{ process.stdout.write(String(n)); ${ending}; }`)],
      { encoding: 'utf8', timeout: 60000 });
    assert.strictEqual(out, String(code.length), ending);
  }
  // toKotlin leaves its tree the same way, after writing the same code.
  const fileOptions = Buffer.from(JSON.stringify({
    input: { filename: '/p/a.zek', root: '/p', fileContent: source },
    output: { outDir: path.join(dir, 'out'), extname: 'kt', isModule: true, noColor: true },
  }));
  for (let i = 0; i < 2; i++) {
    assert.deepStrictEqual(JSON.parse(await zek.toKotlin(fileOptions)).changed, ['a.kt']);
    assert.strictEqual(fs.readFileSync(path.join(dir, 'out', 'a.kt'), 'utf8'), code);
  }
  fs.rmSync(dir, { recursive: true, force: true });
});

const { TARGET_GROUPING, groupingSource, printedValue } = require('./binary_grouping');

test('toKotlinCode: an operand Kotlin would group otherwise stands in parentheses', async () => {
  for (const [source, printed] of TARGET_GROUPING) {
    assert.strictEqual(printedValue(await kotlin(groupingSource(source))), printed, source);
  }
});
