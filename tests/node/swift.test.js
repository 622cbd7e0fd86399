'use strict';
// The Swift road through the module: toSwiftCode turns small programs into exact Swift text (the
// pass chain and the printer together), refuses options that turn on a pass this build lacks,
// runs the declaration-file steps only for .d.ts inputs; toSwift writes the code, map and
// manifest below its output directory and refuses output paths that would leave it; the same
// call gives the same bytes on repeat and in flight.
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { SourceMapConsumer } = require('source-map');
// Every Swift text a call here produces is read by an independent Swift grammar.
const zek = require('./swift_reader').readingSwift(require('../..'));

const codeOptions = (source, output = {}, input = {}) => Buffer.from(JSON.stringify({
  input: { filename: '/p/a.zek', root: '/p', fileContent: source, ...input },
  output: { noColor: true, ...output },
}));
const swift = async (source, output, input) => JSON.parse(await zek.toSwiftCode(codeOptions(source, output, input))).code;

// A Codable data class with the properties name: string and nick?: string, as the Swift road
// prints it; only its name, the JSON key of name and its coding keys differ between the cases
// that make one.
const nameNickCodable = (name, nameKey, keys) =>
  `class ${name} : Codable {\n    var name: String\n    var nick: String?\n    init(_ obj: ZEKJSONObject) {\n` +
  `        self.name = obj["${nameKey}"] as! String\n        self.nick = obj["nick"] as! String?\n    }\n` +
  `    enum CodingKeys: String, CodingKey { ${keys} }\n` +
  '    required public init(from decoder: Decoder) throws {\n' +
  '        var container = try decoder.container(keyedBy: CodingKeys.self)\n' +
  '        self.name = try container.decode(String.self, forKey: .name, decoder)\n' +
  '        self.nick = try container.decodeIfPresent(String.self, forKey: .nick, decoder)\n    }\n' +
  '    func encode(to encoder: Encoder) throws {\n        var container = encoder.container(keyedBy: CodingKeys.self)\n' +
  '        try container.encode(name, forKey: .name, encoder)\n' +
  '        try container.encodeIfPresent(nick, forKey: .nick, encoder)\n    }\n}\n';

test('toSwiftCode: small programs to Swift text', async () => {
  const cases = [
    ['a switch gets its default case', 'switch (a) { case 1: f(); break; }', {},
      'switch(a){\n    case 1:\n        f()\n    default:\n        break\n}\n'],
    ['a default written before other cases goes last, with the bodies it falls into',
      'switch (a) { case 1: f(); default: g(); case 2: h(); break; case 3: }', {},
      'switch(a){\n    case 1:\n        f()\n        g()\n        fallthrough\n    case 2:\n        h()\n' +
      '    case 3:\n        break\n    default:\n        g()\n        h()\n        break\n}\n'],
    ['new Date and instanceof', 'let d = new Date(ms);\nlet t = x instanceof Foo;', {},
      'var d = Date.init(ms)\nvar t = ZEKiOS.instanceof(x, Foo.self)\n'],
    // A class given type arguments is a type, whose metatype the test reads.
    ['instanceof a generic class, calls with type arguments', 'class Box<T> { v: number = 1 }\n' +
      'const t = x instanceof Box<number>\nconst b = new Box<string>()', {},
      'class Box<T> {\n    var v: NSNumber = 1\n}\nvar t = ZEKiOS.instanceof(x, Box<NSNumber>.self)\nvar b = Box<String>()\n'],
    // Each test of a chain stands in the first argument of the next one's call.
    ['a chain of instanceof, and one in a condition', 'let t = x instanceof A instanceof B instanceof C;\n' +
      'if (x instanceof A instanceof B && y instanceof C) { f(g(h(x), 1), 2) }', {},
      'var t = ZEKiOS.instanceof(ZEKiOS.instanceof(ZEKiOS.instanceof(x, A.self), B.self), C.self)\n' +
      'if (ZEKiOS.instanceof(ZEKiOS.instanceof(x, A.self), B.self) && ZEKiOS.instanceof(y, C.self)) {\n' +
      '    f(g(h(x), 1), 2)\n}\n'],
    // Tests and comparisons in turn: each comparison stands in the first argument of the
    // next test's call, and that call in the comparison's left operand.
    ['tests that turn with comparisons', 'let t = a instanceof A < b instanceof B < c instanceof C;\n' +
      'f(g(x) + 1 < h(y) instanceof B, 2)', {},
      'var t = ZEKiOS.instanceof(ZEKiOS.instanceof(ZEKiOS.instanceof(a, A.self) < b, B.self) < c, C.self)\n' +
      'f(ZEKiOS.instanceof(g(x) + 1 < h(y), B.self), 2)\n'],
    // Swift's `===` takes no number literal and compares numbers' objects: a closure's untyped
    // parameter in arithmetic is compared by value.
    ['a strict equality of arithmetic on an untyped parameter',
      'export function f(xs: number[]) { return xs.filter(x => x % 2 === 0 && -x !== 4) }', {},
      'func f(_ xs: [NSNumber]) -> Any? {\n    return xs.filter({ (x) in\n        return x % 2 == 0 && -x != 4\n    })\n}\n'],
    // Nor any enum's case, a value: a case or a name of an enum the module declares is compared by `==`.
    ['a strict equality of enum cases', 'enum Color { Red, Green }\n' +
      'export function f(c: Color, d: Color | null): boolean { return c === Color.Red || Color.Green !== c || d === c }', {},
      'enum Color : ZEKEnumInt {\n    case Red\n    case Green\n}\nfunc f(_ c: Color, _ d: Color?) -> Bool {\n' +
      '    return c == Color.Red || Color.Green != c || d == c\n}\n'],
    // A protocol's properties are all required: a class of no base that implements an interface
    // without one of its optional members holds it, absent; one that declares it and one JSON is read
    // into as declared are as written.
    ['optional members of an implemented interface', 'class Head { n: number = 0 }\ntype H = Head | null\n' +
      'interface Shape { area(): number; name?: string; on?: boolean; head?: H }\n' +
      'class Sq implements Shape { area(): number { return 1 } }\n' +
      'class Named implements Shape { name?: string = "n"; head: H = null; area(): number { return 2 } }\n' +
      '@struct class J implements Shape { area(): number { return 0 } }', {},
      'class Head {\n    var n: NSNumber = 0\n}\ntypealias H = Head?\nprotocol Shape {\n    func area() -> NSNumber\n' +
      '    var name: String? { get set }\n    var on: Bool? { get set }\n    var head: H { get set }\n}\n' +
      'class Sq : Shape {\n    func area() -> NSNumber {\n        return 1\n    }\n    var name: String?\n' +
      '    var on: Bool? = nil\n    var head: H = nil\n}\nclass Named : Shape {\n    var name: String? = "n"\n' +
      '    var head: H = nil\n    func area() -> NSNumber {\n        return 2\n    }\n    var on: Bool? = nil\n}\n' +
      'class J : Shape {\n    func area() -> NSNumber {\n        return 0\n    }\n' +
      '    init(_ obj: ZEKJSONObject) {}\n}\n'],
    // Nor does a class conform again to a protocol a base of the module conforms to.
    ['conformances a base gives', 'interface Shape { area(): number }\ninterface Named { name: string }\n' +
      'class Sq implements Shape { area(): number { return 1 } }\n' +
      'class Sub extends Sq implements Shape, Named { name: string = "" }\nclass Deep extends Sub implements Shape {}\n' +
      'class Other extends Base implements Shape { area(): number { return 2 } }', {},
      'protocol Shape {\n    func area() -> NSNumber\n}\nprotocol Named {\n    var name: String { get set }\n}\n' +
      'class Sq : Shape {\n    func area() -> NSNumber {\n        return 1\n    }\n}\nclass Sub : Sq, Named {\n' +
      '    var name: String = ""\n}\nclass Deep : Sub {\n}\nclass Other : Base, Shape {\n    func area() -> NSNumber {\n' +
      '        return 2\n    }\n}\n'],
    ['Boolean and Number', 'let b: Boolean = Boolean(x); let n = Number.MAX_VALUE;', {},
      'var b: Bool = Bool(x)\nvar n = NSNumber.MAX_VALUE\n'],
    ['a typed JSON call makes the alias a Codable class',
      'type Person = { name: string; nick?: string };\nlet p = JSON.parse<Person>(s);', {},
      nameNickCodable('Person', 'name', 'case name; case nick') + 'var p = JSON.parse(s, Person.self)\n'],
    ['a Codable data class: a serialized name is the JSON key it is built from and coded under',
      '@struct class User implements Codable {\n  @SerializedName("user_name") name: string;\n  nick?: string;\n}', {},
      nameNickCodable('User', 'user_name', 'case name = "user_name"; case nick')],
    ['function arguments become closures', 'f(function (a: number) { g(a); });', {},
      'f({ (a: NSNumber) -> Void in\n    g(a)\n})\n'],
    ['async functions return the runtime promise',
      'async function load(n: number): Promise<number> { const v = await get(n); return v + 1; }', {},
      'func load(_ n: NSNumber) -> ZEKPromise<NSNumber> {\n    return ZEKPromise({ () -> Any? in\n' +
      '        var v = try! awaitPromise(get(n))\n        return v + 1\n    }, NSNumber.self)\n}\n'],
    ['a closure that returns a value leaves its result type to Swift', 'f((a: number) => { return a; });', {},
      'f({ (a: NSNumber) in\n    return a\n})\n'],
    ['an error caught without a name', 'try { f(); } catch { g(); }', {}, 'do {\n    f()\n} catch {\n    g()\n}\n'],
    ['a provider module: the members of Kiv go to the interfaces that extend it',
      'interface Kiv { id: string }\ninterface Camera extends Kiv { open(): void }', { transform: { kivExtApiProviderService: 'S' } },
      'protocol Camera : KivProvider {\n    func `open`()\n    var id: String { get set }\n}\n'],
    ['a struct class is built from a JSON object', '@struct class P { name: string; age?: number; }', {},
      'class P {\n    var name: String\n    var age: NSNumber?\n    init(_ obj: ZEKJSONObject) {\n' +
      '        self.name = obj["name"] as! String\n        self.age = obj["age"] as! NSNumber?\n    }\n}\n'],
    ['a caught error is wrapped', 'try { f(); } catch (e) { log(e); }', {},
      'do {\n    f()\n} catch let e {\n    var e = ZEKError(e)\n    log(e)\n}\n'],
    ['a function-typed parameter escapes', 'function run(cb: () => void) { cb(); }', {},
      'func run(_ cb: @escaping () -> Void) {\n    cb()\n}\n'],
    ['argument labels', 'f(a = 1, 2);', {}, 'f(a: 1, 2)\n'],
    ['pure Swift: the runtime Array and Map', 'let a: Array<number> = []; let m = new Map<string, number>();',
      { isPureSwift: true }, 'var a: ZEKArray<NSNumber> = ZEKArray()\nvar m = ZEKMap<String, NSNumber>()\n'],
    ['the runtime arrays keep new Array', 'let a = new Array(1, 2, 3);', { transform: { enableSwiftZekArray: true } },
      'var a = ZEKArray(1, 2, 3)\n'],
    ['the package option names no package line', 'let a = 1', { package: 'com.x' }, 'var a: NSNumber = 1\n'],
    ['an import without specifiers is read', 'import "m";\nlet a = 1', {}, 'import m\nvar a: NSNumber = 1\n'],
    ['an empty program', '', {}, ''],
    // Swift has no parameter properties, no bodiless functions and no finally: each is built
    // in a form Swift takes.
    ['a parameter property is a stored property that init assigns before super.init',
      'class Base {}\nclass Circle extends Base { constructor(public r: number) { super(); } }', {},
      'class Base {\n}\nclass Circle : Base {\n    public var r: NSNumber\n    init(_ r: NSNumber){\n        self.r = r\n' +
      '        super.init()\n    }\n}\n'],
    ['overload signatures go; an abstract method stops the program',
      'abstract class S { abstract area(): number; m(a: string): string; m(a: any): any { return a; } }\n' +
      'function over(a: string): string;\nfunction over(a: any): any { return a; }',
      {},
      'class S {\n    func area() -> NSNumber {\n        fatalError()\n    }\n    func m(_ a: Any) -> Any {\n        return a\n' +
      '    }\n}\nfunc over(_ a: Any) -> Any {\n    return a\n}\n'],
    ['finally is a defer that runs after the catch', 'try { f(); } catch { g(); } finally { h(); }', {},
      'do {\n    defer {\n        h()\n    }\n    do {\n        f()\n    } catch {\n        g()\n    }\n}\n'],
    ['the default export of a class leaves no bare name behind', 'class Shape {}\nexport default Shape', {},
      'class Shape {\n}\n'],
    ['a default-exported value is the constant _default', 'function make(): number { return 1 }\nexport default make()', {},
      'func make() -> NSNumber {\n    return 1\n}\nvar _default = make()\n'],
    ['a default-exported object beside a _default of the module', 'const _default = 1\nexport default { a: 1 }', {},
      'var _default: NSNumber = 1\nvar _default1 = ZEKJSONObject([\n    "a": 1 as NSNumber\n])\n'],
    // Swift has no abstract properties: an abstract one is computed and stops the program, and
    // an override of it reads and writes its own stored property.
    ['an abstract property is computed, its override valid',
      'abstract class S { abstract n: number; }\nclass T extends S { override n: number = 2; }', {},
      'class S {\n    var n: NSNumber {\n        get {\n            fatalError()\n        }\n        set(value) {\n' +
      '            fatalError()\n        }\n    }\n}\nclass T : S {\n    override var n: NSNumber {\n        get {\n' +
      '            return self.__n\n        }\n        set(value) {\n            self.__n = value\n        }\n    }\n' +
      '    private var __n: NSNumber = 2\n}\n'],
    // The stopping bodies make an implementation of an abstract member an override in Swift,
    // written or not, through a middle class too.
    ['an implementation of an abstract member overrides it',
      'abstract class S { abstract area(): number; abstract n: number; }\nclass M extends S {}\n' +
      'class T extends M { area(): number { return 1; } n: number = 2; }', {},
      'class S {\n    func area() -> NSNumber {\n        fatalError()\n    }\n    var n: NSNumber {\n        get {\n' +
      '            fatalError()\n        }\n        set(value) {\n            fatalError()\n        }\n    }\n}\n' +
      'class M : S {\n}\nclass T : M {\n    override func area() -> NSNumber {\n        return 1\n    }\n' +
      '    override var n: NSNumber {\n        get {\n            return self.__n\n        }\n        set(value) {\n' +
      '            self.__n = value\n        }\n    }\n    private var __n: NSNumber = 2\n}\n'],
    // A method replaces its base's method of that name, so Swift asks `override` of it.
    ['a method redeclaring a base method overrides it',
      'class B { m(a: number): number { return a; } n(): void {} }\n' +
      'class C extends B { m(a: number): number { return 2; } n(): void { super.n(); } }', {},
      'class B {\n    func m(_ a: NSNumber) -> NSNumber {\n        return a\n    }\n    func n() -> Void {}\n}\n' +
      'class C : B {\n    override func m(_ a: NSNumber) -> NSNumber {\n        return 2\n    }\n' +
      '    override func n() -> Void {\n        super.n()\n    }\n}\n'],
    // Swift overrides a property only with a property: the accessors that implement an
    // abstract one are one computed property.
    ['accessors implementing an abstract property are one override property',
      'abstract class S { abstract n: number; }\nclass T extends S {\n  private v: number = 0;\n' +
      '  get n(): number { return this.v; }\n  set n(x: number) { this.v = x; }\n}', {},
      'class S {\n    var n: NSNumber {\n        get {\n            fatalError()\n        }\n        set(value) {\n' +
      '            fatalError()\n        }\n    }\n}\nclass T : S {\n    private var v: NSNumber = 0\n' +
      '    override var n: NSNumber {\n        get {\n            return self.v\n        }\n        set(x) {\n' +
      '            self.v = x\n        }\n    }\n}\n'],
    // Getters and setters are one computed property: the setter keeps its parameter's name, a
    // static pair is a static property, and an overriding getter an override property.
    ['a getter and setter pair is one computed property, a getter alone a read-only one',
      'class A { private _x: number = 1; get g(): number { return this._x } set g(v: number) { this._x = v } ' +
      'get h(): string { return "a" } }', {},
      'class A {\n    private var _x: NSNumber = 1\n    var g: NSNumber {\n        get {\n            return self._x\n' +
      '        }\n        set(v) {\n            self._x = v\n        }\n    }\n    var h: String {\n        get {\n' +
      '            return "a"\n        }\n    }\n}\n'],
    ['a static getter is a static computed property',
      'class B { private static _n: number = 0; static get n(): number { return B._n } }', {},
      'class B {\n    private static var _n: NSNumber = 0\n    static var n: NSNumber {\n        get {\n' +
      '            return B._n\n        }\n    }\n}\n'],
    ['a subclass overriding a getter overrides the property',
      'class P { get name(): string { return "p" } }\nclass Q extends P { override get name(): string { return "q" } }', {},
      'class P {\n    var name: String {\n        get {\n            return "p"\n        }\n    }\n}\n' +
      'class Q : P {\n    override var name: String {\n        get {\n            return "q"\n        }\n    }\n}\n'],
    // Swift has no write-only or abstract property: a missing getter and an abstract
    // accessor's body stop the program.
    ['a setter alone and abstract accessors get stopping bodies',
      'class C { set only(value: string) { log(value) } }\nabstract class E { abstract set w(v: number); ' +
      'abstract get r(): number; }', {},
      'class C {\n    var only: String {\n        get {\n            fatalError()\n        }\n        set(value) {\n' +
      '            log(value)\n        }\n    }\n}\nclass E {\n    var w: NSNumber {\n        get {\n' +
      '            fatalError()\n        }\n        set(v) {\n            fatalError()\n        }\n    }\n' +
      '    var r: NSNumber {\n        get {\n            fatalError()\n        }\n    }\n}\n'],
    // A class named as a value is its metatype; new, static members and type tests keep theirs.
    ['a class as a value is its metatype',
      'class A { static k: number = 1; }\nconst c = A;\ng(A, A.k, new A(), x instanceof A);', {},
      'class A {\n    static var k: NSNumber = 1\n}\nvar c = A.self\ng(A.self, A.k, A(), ZEKiOS.instanceof(x, A.self))\n'],
    // A finally block is a defer body: an await there with no try around its statement stops
    // the program on a rejection, as an await anywhere outside a try does.
    ['an await in a finally with no try around', 'async function h(): Promise<void> { try { g(); } finally { await q(); } }', {},
      'func h() -> ZEKPromise<Void> {\n    return ZEKPromise({ () -> Void in\n        do {\n            defer {\n' +
      '                try! awaitPromise(q())\n            }\n            g()\n        }\n    }, Void.self)\n}\n'],
  ];
  for (const [what, source, output, expected] of cases) assert.strictEqual(await swift(source, output), expected, what);
  assert.strictEqual(await swift('// lead\nlet a = 1 // tail\n', {}, { comments: true }), '// lead\nvar a: NSNumber = 1 // tail\n');
  // Swift's block comments nest, the source's do not: a "/*" inside one must not leave the rest
  // of the file inside a comment.
  assert.strictEqual(await swift('/* see a/*.zek */ let a = 1\n', {}, { comments: true }), '/* see a/ *.zek */ var a: NSNumber = 1\n');
  // A comment on the line of a switch's `{` stays there, before the default case Swift needs.
  assert.strictEqual(await swift('switch (k) { // none yet\n}\n', {}, { comments: true }),
    'switch(k){ // none yet\n    default:\n        break\n}\n');
});

test('toSwiftCode: declared variables have no Swift text, and with comments a declaration file drops the null of Map values', async () => {
  // What `declare` names exists elsewhere: a Swift `var` of the name would be another binding.
  const source = 'declare const shape: { a: number };\ninterface I { m: Map<string, number | null> }\nlet b = 1';
  const iface = (value) => `protocol I {\n    var m: Map<String, ${value}> { get set }\n}\nvar b: NSNumber = 1\n`;
  assert.strictEqual(await swift(source, {}, { filename: '/p/a.d.ts' }), iface('NSNumber?'));
  assert.strictEqual(await swift(source, {}, { filename: '/p/a.d.ts', comments: true }), iface('NSNumber'));
  // Neither a plain .ts name nor the bare name d.ts is a declaration file; an ambient variable,
  // declared elsewhere, is written in none.
  for (const filename of ['/p/a.ts', 'd.ts']) {
    assert.strictEqual(await swift(source, {}, { filename, comments: true }), iface('NSNumber?'), filename);
  }
});

test('toSwiftCode: passes not built yet and syntax errors reject', async () => {
  const cases = [
    [{ isPlugin: true }, 'js_interop_step is not available in this build'],
    [{ isPlugin: true, isPureSwift: true }, 'WatchCallRewriter is not available in this build'],
  ];
  for (const [output, message] of cases) {
    await assert.rejects(zek.toSwiftCode(codeOptions('let a = 1', output)), (e) => e.message === message, message);
  }
  await assert.rejects(zek.toSwiftCode(codeOptions('let = ;')), /Syntax Error/);
});

test('toSwiftCode: an import source that would end its line is refused, the configured imports too', async () => {
  // The reasons are indented in the message, a line break of the source's text too.
  const cases = [
    [`import { a } from 'm\\nfunc evil() {}'\nlet b = a`, {}, /import source 'm\\nfunc evil\(\) \{\}' cannot/],
    ['let b = 1', { imports: ['Foundation', 'm\nfunc evil() {}'] }, /import source "m\n *func evil\(\) \{\}" cannot/],
    ['let b = 1', { imports: ['m; func evil() {}'] }, /import source "m; func evil\(\) \{\}" cannot/],
  ];
  for (const [source, output, start] of cases) {
    await assert.rejects(zek.toSwiftCode(codeOptions(source, output)),
      (e) => start.test(e.message) && e.message.includes('cannot be written as a Swift module name'), source);
  }
  assert.strictEqual(await swift('let b = 1', { imports: ['Foundation'] }), 'import Foundation\nvar b: NSNumber = 1\n');
});

test('toSwiftCode: a finally that would leave its defer body is refused at its place', async () => {
  const tail = 'a finally block on Swift: it runs as a `defer` body, which can neither leave it, throw nor call what throws';
  const cases = [
    ['function g(): number { try { return 1 } finally { return 2 } }', `cannot return from ${tail}`, '1:51'],
    ['try { f() }\nfinally { throw new Error("x") }', `cannot throw in ${tail}`, '2:11'],
    ['for (const x of xs) {\n  try { f() } finally { if (x) { break } }\n}', `cannot break out of ${tail}`, '2:34'],
    // An await whose rejection a catch around would take is a throwing call.
    ['async function f(p: Promise<number>) {\n  try { try { g() } finally { await p } } catch { }\n}',
      `cannot await, inside another try statement or a throwing function, in ${tail}`, '2:31'],
  ];
  for (const [source, message, place] of cases) {
    await assert.rejects(zek.toSwiftCode(codeOptions(source)),
      (e) => e.message.includes(`${message} (at /p/a.zek:${place})`), source);
  }
  // Exits of nested functions and an error caught inside the finally are its own.
  assert.strictEqual(await swift('try { f() } finally { const k = () => { return 1 }; try { throw e } catch { } }'),
    'do {\n    defer {\n        var k = { () in\n            return 1\n        }\n        do {\n            throw e\n        } catch {}\n    }\n    f()\n}\n');
});

test('toSwiftCode: an optional name or member in a template prints the text its absence prints', async () => {
  const fn = (params, body) => `function f(${params}): string {\n  ${body}\n}`;
  const tpl = (text) => `    return """\n${text}\n"""\n`;
  const cases = [
    ['a string or null', fn('s: string | null', 'return `v=${s}`'),
      'func f(_ s: String?) -> String {\n' + tpl('v=\\(s ?? "null")') + '}\n'],
    ['an optional parameter', fn('s?: string', 'return `v=${s}`'),
      'func f(_ s: String?) -> String {\n' + tpl('v=\\(s ?? "undefined")') + '}\n'],
    ['a number or null, described where present', fn('n: number | null', 'return `n=${n}!`'),
      'func f(_ n: NSNumber?) -> String {\n' + tpl('n=\\(n.map { "\\($0)" } ?? "null")!') + '}\n'],
    ['through an alias of the module', 'type Name = string | null\n' + fn('s: Name', 'return `v=${s}`'),
      'typealias Name = String?\nfunc f(_ s: Name) -> String {\n' + tpl('v=\\(s ?? "null")') + '}\n'],
    ['a member read through this', 'class A {\n  name: string | null = null\n  show(): string { return `n=${this.name}` }\n}',
      'class A {\n    var name: String? = nil\n    func show() -> String {\n        return """\nn=\\(self.name ?? "null")\n"""\n    }\n}\n'],
    ['an optional member of an interface', 'interface P { nick?: string }\n' + fn('p: P', 'return `n=${p.nick}`'),
      'protocol P {\n    var nick: String? { get set }\n}\nfunc f(_ p: P) -> String {\n' + tpl('n=\\(p.nick ?? "undefined")') + '}\n'],
    // A guard that unwraps the read leaves it as it is; one that does not still reads an optional.
    ['a guard unwraps a member read, not the name', fn('s: string | null', 'if (s != null) { return `${s.length} ${s}` }\n  return ""'),
      'func f(_ s: String?) -> String {\n    if (s != nil) {\n        return """\n\\(s!.length) \\(s ?? "null")\n"""\n    }\n    return ""\n}\n'],
    ['a string that is never absent', fn('s: string', 'return `v=${s}`'), 'func f(_ s: String) -> String {\n' + tpl('v=\\(s)') + '}\n'],
  ];
  for (const [what, source, want] of cases) assert.strictEqual(await swift(source), want, what);
  // Swift writes null and undefined both as nil: a value that may be either prints one text.
  const refused = [
    [fn('s?: string | null', 'return `v=${s}`'), 's', '2:15'],
    ['class A {\n  n?: number | null\n  f(): string { return `${this.n}` }\n}', 'this.n', '3:27'],
  ];
  for (const [source, read, place] of refused) {
    await assert.rejects(zek.toSwiftCode(codeOptions(source)),
      (e) => e.message.includes(`\`${read}\` interpolated in a template, of a type that holds both null and undefined, ` +
        `cannot be written as Swift, which writes both as nil and cannot tell which text to print (at /p/a.zek:${place})`), source);
  }
});

test('toSwiftCode: forms Swift has no text for are refused at their place', async () => {
  const cases = [
    ['function* g() { }', 'a generator function', '1:1'],
    ['class K {\n  m() { return [1, , 2] }\n}', 'an array literal with a hole', '2:16'],
    ['declare const o: any;\ndelete o.a', '`delete`', '2:1'],
    ['async function f(xs: any) { for await (const x of xs) { } }', '`for await`', '1:29'],
    // Swift specialises no generic function by hand: type arguments stand only on a type.
    ['function pick<T>(v: T): T { return v }\nexport const p = pick<number>', 'an instantiation expression (type arguments without a call)', '2:18'],
    // Swift's `self` names an instance inside a type alone.
    ['export const o = {\n  f(): number { return this.n }\n}', '`this` outside a class', '2:24'],
  ];
  // A property whose initial value reads the instance is lazy: a stored one's cannot read self;
  // a JSON-object class's too, whose lazy var keeps the `!` of its type.
  const lazy = [
    ['export class A {\n  x: number = 1\n  f = (): number => this.x\n}',
      'class A {\n    var x: NSNumber = 1\n    lazy var f = { () -> NSNumber in\n        return self.x\n    }\n}\n'],
    ['@JSONObject\nclass P {\n  a: number = 1\n  b: number = this.a\n  c: string\n}',
      'class P {\n    var a: NSNumber! = 1\n    lazy var b: NSNumber! = self.a\n    var c: String!\n}\n'],
  ];
  for (const [source, want] of lazy) assert.strictEqual(await swift(source), want, source);
  for (const [source, what, place] of cases) {
    await assert.rejects(zek.toSwiftCode(codeOptions(source)),
      (e) => e.code === 'GenericFailure' && e.message.includes(`${what} cannot be written as Swift (at /p/a.zek:${place})`), source);
  }
  // Swift's variables live in their block: a `var` used after its block is refused at its place;
  // a loop head's own, which the loop's lowering declares before the loop, is not.
  await assert.rejects(zek.toSwiftCode(codeOptions('export function f(c: boolean): number {\n  if (c) {\n    var v = 1\n  }\n  return v\n}')),
    (e) => e.message.includes('the `var` `v` is used outside the block that declares it; in Swift a variable lives in ' +
      'its block only: declare it with `let` before that block (at /p/a.zek:3:9)'));
  assert.strictEqual(await swift('export function f(xs: number[]): number {\n  for (var i = 0; i < xs.length; i++) {}\n  return i\n}'),
    'func f(_ xs: [NSNumber]) -> NSNumber {\n    var i: NSNumber = 0\n    while(i < xs.length){\n        i++\n    }\n    return i\n}\n');
  // A closure takes no type parameters; a function that names itself is declared, and keeps them.
  const generic = [
    ['export const id = <T,>(v: T): T => v', 'a generic arrow function', '1:19'],
    ['export const id = function <T>(v: T): T { return v }', 'a generic function expression', '1:28'],
    ['export const o = { m<T>(v: T): T { return v } }', 'a generic function expression', '1:21'],
  ];
  for (const [source, what, place] of generic) {
    await assert.rejects(zek.toSwiftCode(codeOptions(source)),
      (e) => e.message.includes(`${what} cannot be written as Swift, whose closures take no type parameters; ` +
        `declare the function with a name (at /p/a.zek:${place})`), source);
  }
  // Nor infers a generic function's type parameters where its value is given no function type.
  await assert.rejects(zek.toSwiftCode(codeOptions('function pick<T>(v: T): T { return v }\nexport const p = pick')),
    (e) => e.message.includes('the generic function `pick` read as a value of no function type cannot be written as ' +
      'Swift, which cannot infer its type parameters there; give the value a function type (at /p/a.zek:2:18)'));
});

// Swift's conditions, `!`, `&&` and `||` take a Bool alone: a value of another declared type is
// tested by what makes it truthy, and one picked by `||` or `&&` is a conditional of one type.
test('toSwiftCode: a value that is no Bool is tested by its declared type', async () => {
  const cases = [
    // A number is neither 0 nor NaN, a string not empty, an optional one not nil either; in
    // every test position, under `!`, `&&` and `||`.
    ['export function f(n: number, s: string, o: string | null, b: boolean): number {\n  if (n) g()\n  while (s && b) g()\n' +
      '  do { g() } while (!o)\n  return n ? 1 : 2\n}',
    'func f(_ n: NSNumber, _ s: String, _ o: String?, _ b: Bool) -> NSNumber {\n' +
      '    if (n.doubleValue != 0 && !n.doubleValue.isNaN) {\n        g()\n    }\n    while(s != "" && b){\n        g()\n    }\n' +
      '    repeat {\n        g()\n    }\n    while (!(o != nil && o != ""))\n' +
      '    return n.doubleValue != 0 && !n.doubleValue.isNaN ? 1 : 2\n}\n'],
    // An absent number tests as 0, an optional Bool is true, and a value of an optional, class,
    // array, function or object type is not nil.
    ['class K {}\nexport function f(m?: number, b?: boolean, k?: K, xs: number[], cb: () => void, x?: object) {\n' +
      '  if (m || b) g()\n  if (!k || xs) g()\n  if (cb && x) g()\n}',
    'class K {\n}\nfunc f(_ m: NSNumber?, _ b: Bool?, _ k: K?, _ xs: [NSNumber], _ cb: @escaping () -> Void, _ x: Any?) {\n' +
      '    if ((m ?? 0).doubleValue != 0 && !(m ?? 0).doubleValue.isNaN || b == true) {\n        g()\n    }\n' +
      '    if (!(k != nil) || xs != nil) {\n        g()\n    }\n    if (cb != nil && x != nil) {\n        g()\n    }\n}\n'],
    // A value picked by `||` or `&&` is the first operand's where it decides, read again; a chain
    // picks in turn. `!` of a value is the negated test wherever it stands.
    ["export function f(n: number, s?: string) {\n  const x = n || 5\n  const y = s && 'y'\n  const z = n || n || 0\n  const t = !n\n}",
      'func f(_ n: NSNumber, _ s: String?) {\n    var x = (n.doubleValue != 0 && !n.doubleValue.isNaN ? n : 5)\n' +
      '    var y = (s != nil && s != "" ? "y" : s)\n' +
      '    var z = (n.doubleValue != 0 && !n.doubleValue.isNaN ? n : (n.doubleValue != 0 && !n.doubleValue.isNaN ? n : 0))\n' +
      '    var t = !(n.doubleValue != 0 && !n.doubleValue.isNaN)\n}\n'],
    // One in the source's parentheses takes none more.
    ['export function f(n: number): number {\n  return (n && 2) + 1\n}',
      'func f(_ n: NSNumber) -> NSNumber {\n    return (n.doubleValue != 0 && !n.doubleValue.isNaN ? 2 : n) + 1\n}\n'],
    // `x ||= v` assigns where x is falsy, `x &&= v` where it is truthy, and a `||` or `&&` whose
    // value nothing reads runs its second operand so; a Bool's stays as it is.
    ["export function f(n: number, s: string, b: boolean) {\n  let w = 0\n  w ||= 3\n  s &&= 't'\n  b ||= true\n  n && g()\n  s || g()\n}",
      'func f(_ n: NSNumber, _ reassignedS: String, _ reassignedB: Bool) {\n    var s = reassignedS\n    var b = reassignedB\n' +
      '    var w: NSNumber = 0\n    if (!(w.doubleValue != 0 && !w.doubleValue.isNaN)) {\n        w = 3\n    }\n' +
      '    if (s != "") {\n        s = "t"\n    }\n    b = b || true\n' +
      '    if (n.doubleValue != 0 && !n.doubleValue.isNaN) {\n        g()\n    }\n    if (!(s != "")) {\n        g()\n    }\n}\n'],
    // A member of the class read through `this` is tested by its declared type (a getter's
    // result), there and in its closures; in a static method `this` is the class, and stays.
    ['export class Box {\n  count: number = 0\n  label?: string\n  get size(): number { return this.count }\n' +
      '  bump(): number {\n    if (this.count && !this.label) g()\n    this.count ||= 5\n    const k = this.size || 3\n' +
      '    const h = () => this.label ? 1 : 2\n    return k\n  }\n  static make() { if (this.count) g() }\n}',
    'class Box {\n    var count: NSNumber = 0\n    var label: String?\n    var size: NSNumber {\n        get {\n' +
      '            return self.count\n        }\n    }\n    func bump() -> NSNumber {\n' +
      '        if (self.count.doubleValue != 0 && !self.count.doubleValue.isNaN && !(self.label != nil && self.label != "")) {\n' +
      '            g()\n        }\n        if (!(self.count.doubleValue != 0 && !self.count.doubleValue.isNaN)) {\n' +
      '            self.count = 5\n        }\n' +
      '        var k = (self.size.doubleValue != 0 && !self.size.doubleValue.isNaN ? self.size : 3)\n' +
      '        var h = { () in\n            return self.label != nil && self.label != "" ? 1 : 2\n        }\n        return k\n    }\n' +
      '    static func make() {\n        if (self.count) {\n            g()\n        }\n    }\n}\n'],
    // A type alias is read through to its type.
    ['type Name = string\ntype Maybe = Name | null\nexport function f(n: Name, m: Maybe) {\n  if (n || m) g()\n}',
      'typealias Name = String\ntypealias Maybe = Name?\nfunc f(_ n: Name, _ m: Maybe) {\n' +
      '    if (n != "" || m != nil && m != "") {\n        g()\n    }\n}\n'],
    // A member of a name whose type is an interface or a class of the module is tested by the
    // member's declared type (a getter's result), absent where it is read through `?.`; one of a
    // generic type, or of no such type, is left as written.
    ['interface O { size: number; x?: string; on: boolean; get n(): number }\nclass K { count: number = 0 }\n' +
      'interface G<T> { v: T }\nexport function f(o: O, p?: O, k: K, q: G<number>, u: any) {\n' +
      '  if (o.size || o.on) g()\n  const s = p?.x || "d"\n  if (!k.count && o.n) g()\n  if (q.v || u.w) g()\n' +
      '  if (p && p.size) g()\n}',
    'protocol O {\n    var size: NSNumber { get set }\n    var x: String? { get set }\n    var on: Bool { get set }\n' +
      '    var n: NSNumber { get }\n}\nclass K {\n    var count: NSNumber = 0\n}\nprotocol G {\n    associatedtype T\n' +
      '    var v: T { get set }\n}\nfunc f(_ o: O, _ p: O?, _ k: K, _ q: G<NSNumber>, _ u: Any) {\n' +
      '    if (o.size.doubleValue != 0 && !o.size.doubleValue.isNaN || o.on) {\n        g()\n    }\n' +
      '    var s = (p?.x != nil && p?.x != "" ? p?.x : "d")\n' +
      '    if (!(k.count.doubleValue != 0 && !k.count.doubleValue.isNaN) && (o.n.doubleValue != 0 && !o.n.doubleValue.isNaN)) {\n' +
      '        g()\n    }\n    if (q.v || u.w) {\n        g()\n    }\n' +
      '    if (p != nil && (p!.size.doubleValue != 0 && !p!.size.doubleValue.isNaN)) {\n        g()\n    }\n}\n'],
    // A name of an optional type proven present by a test is read unwrapped where the branch it
    // guards reads its members: not through `?.`, not where the branch assigns it or declares the
    // name again, nor in a closure, which may run once it has changed.
    ['class C { x: number = 1 }\nexport function f(c: C | null, e?: C, d: number, k: C) {\n' +
      '  const a = c != null ? c.x : d\n  const b = !e ? d : e.x\n  if (c && e !== undefined) g(c.x, e.x, c?.x)\n' +
      '  else if (!c || c.x > 1) g()\n  e && e.x\n  if (c) {\n    c = null\n    g(c.x)\n  }\n  if (e) h(() => e.x)\n' +
      '  if (e) {\n    const e = k\n    g(e.x)\n  }\n}',
    'class C {\n    var x: NSNumber = 1\n}\nfunc f(_ reassignedC: C?, _ e: C?, _ d: NSNumber, _ k: C) {\n    var c = reassignedC\n' +
      '    var a = c != nil ? c!.x : d\n    var b = !(e != nil) ? d : e!.x\n' +
      '    if (c != nil && e !== nil) {\n        g(c!.x, e!.x, c?.x)\n    } else if (!(c != nil) || c!.x > 1) {\n        g()\n    }\n' +
      '    if (e != nil) {\n        e!.x\n    }\n    if (c != nil) {\n        c = nil\n        g(c.x)\n    }\n' +
      '    if (e != nil) {\n        h({ () in\n            return e.x\n        })\n    }\n' +
      '    if (e != nil) {\n        var e = k\n        g(e.x)\n    }\n}\n'],
    // An if of no else whose branch always leaves (by a `return`, `throw`, `continue` or `break`
    // last) guards the statements after it in its block as the branch it leaves would be.
    ['class C { x: number = 1 }\nexport function f(c: C | null, e?: C, d: C | null, xs: C[]): number {\n' +
      '  if (!c) return 0\n  g(c.x)\n  if (e === undefined) { h(); throw new Error("no e") }\n  g(e.x)\n' +
      '  for (const k of xs) {\n    if (d == null) continue\n    g(d.x)\n  }\n  while (true) {\n' +
      '    if (!d) break\n    g(d.x)\n  }\n  return c.x\n}\n',
      'class C {\n    var x: NSNumber = 1\n}\nfunc f(_ c: C?, _ e: C?, _ d: C?, _ xs: [C]) -> NSNumber {\n' +
      '    if (!(c != nil)) {\n        return 0\n    }\n    g(c!.x)\n    if (e === nil) {\n        h()\n' +
      '        throw ZEKError("no e")\n    }\n    g(e!.x)\n    for k in resolveZEKValueIterator(xs){\n' +
      '        if (d == nil) {\n            continue\n        }\n        g(d!.x)\n    }\n    while(true){\n' +
      '        if (!(d != nil)) {\n            break\n        }\n        g(d!.x)\n    }\n    return c!.x\n' +
      '}\n'],
    // Not where the rest of the block assigns the name or declares it again, in a closure, after an
    // if whose branch goes on, or after one whose else leaves (the name is absent there).
    ['class C { x: number = 1 }\nexport function a(c: C | null, k: C) {\n  if (!c) return\n  g(c.x)\n' +
      '  c = k\n}\nexport function b(e: C | null) {\n  if (!e) { return }\n  h(() => e.x)\n}\n' +
      'export function d(p: C | null, k: C) {\n  if (p == null) return\n  {\n    const p = k\n    g(p.x)\n' +
      '  }\n}\nexport function q(r: C | null) {\n  if (!r) g()\n  else return\n  g(r.x)\n' +
      '  if (!r) { g() }\n  g(r.x)\n}\n',
      'class C {\n    var x: NSNumber = 1\n}\nfunc a(_ reassignedC: C?, _ k: C) {\n' +
      '    var c = reassignedC\n    if (!(c != nil)) {\n        return\n    }\n    g(c.x)\n    c = k\n}\n' +
      'func b(_ e: C?) {\n    if (!(e != nil)) {\n        return\n    }\n    h({ () in\n' +
      '        return e.x\n    })\n}\nfunc d(_ p: C?, _ k: C) {\n    if (p == nil) {\n        return\n' +
      '    }\n    do {\n        var p = k\n        g(p.x)\n    }\n}\nfunc q(_ r: C?) {\n' +
      '    if (!(r != nil)) {\n        g()\n    } else {\n        return\n    }\n    g(r.x)\n' +
      '    if (!(r != nil)) {\n        g()\n    }\n    g(r.x)\n}\n'],
    // A member of the class read through `this` of an optional type is proven and read so as a
    // name is, where the branch assigns it not; a static method's `this` is the class.
    ['class C { x: number = 1 }\nexport class K {\n  c: C | null = null\n  d?: C\n  run(): number {\n' +
      '    if (this.c) g(this.c.x)\n    if (this.d !== undefined && this.d.x > 1) g(this.d.x)\n' +
      '    if (!this.d) return 0\n    return this.d.x\n  }\n  reset() {\n    if (this.c) {\n' +
      '      this.c = null\n      g(this.c.x)\n    }\n  }\n' +
      '  static make(k: K) { if (this.c) g(this.c.x) }\n}\n',
      'class C {\n    var x: NSNumber = 1\n}\nclass K {\n    var c: C? = nil\n    var d: C?\n' +
      '    func run() -> NSNumber {\n        if (self.c != nil) {\n            g(self.c!.x)\n        }\n' +
      '        if (self.d !== nil && self.d!.x > 1) {\n            g(self.d!.x)\n        }\n' +
      '        if (!(self.d != nil)) {\n            return 0\n        }\n        return self.d!.x\n    }\n' +
      '    func reset() {\n        if (self.c != nil) {\n            self.c = nil\n' +
      '            g(self.c.x)\n        }\n    }\n    static func make(_ k: K) {\n        if (self.c) {\n' +
      '            g(self.c.x)\n        }\n    }\n}\n'],
    // A member of a name whose class or interface declares it optional is proven and read so as a
    // name is, there and after an early exit, returned whole where the result is its type; not where
    // the branch assigns the name or the member, nor in a closure.
    ['interface Line { note?: string; size: number }\n' +
      'class Doc { title: string | null = null; head?: Line }\n' +
      'export function a(l: Line, d: Doc): number {\n  if (l.note != null) g(l.note.length)\n' +
      '  if (d.head && d.head.size > 1) g(d.head.size)\n  if (!d.title) return 0\n  return d.title.length\n' +
      '}\nexport function b(l: Line): string {\n  if (!l.note) return ""\n  return l.note\n}\n' +
      'export function c(l: Line, k: Line) {\n  if (l.note) {\n    l = k\n    g(l.note.length)\n  }\n' +
      '  if (l.note) {\n    l.note = undefined\n    g(l.note.length)\n  }\n' +
      '  if (l.note) h(() => l.note.length)\n}\n',
      'protocol Line {\n    var note: String? { get set }\n    var size: NSNumber { get set }\n}\n' +
      'class Doc {\n    var title: String? = nil\n    var head: Line?\n}\n' +
      'func a(_ l: Line, _ d: Doc) -> NSNumber {\n    if (l.note != nil) {\n        g(l.note!.length)\n' +
      '    }\n    if (d.head != nil && d.head!.size > 1) {\n        g(d.head!.size)\n    }\n' +
      '    if (!(d.title != nil && d.title != "")) {\n        return 0\n    }\n    return d.title!.length\n' +
      '}\nfunc b(_ l: Line) -> String {\n    if (!(l.note != nil && l.note != "")) {\n        return ""\n' +
      '    }\n    return l.note!\n}\nfunc c(_ reassignedL: Line, _ k: Line) {\n    var l = reassignedL\n' +
      '    if (l.note != nil && l.note != "") {\n        l = k\n        g(l.note.length)\n    }\n' +
      '    if (l.note != nil && l.note != "") {\n        l.note = nil\n        g(l.note.length)\n    }\n' +
      '    if (l.note != nil && l.note != "") {\n        h({ () in\n            return l.note.length\n' +
      '        })\n    }\n}\n'],
    // A name's type is read through the module's type aliases; a name returned whole too.
    ['class Node { x: number = 1; next: Node | null = null }\ntype N = Node | null\n' +
      'export function d(n: N, m: N): number {\n  if (!n) return 0\n  g(n.x)\n  return m ? m.x : 0\n}\n' +
      'export function f(n: N): Node {\n  if (n) return n\n  return new Node()\n}\n',
      'class Node {\n    var x: NSNumber = 1\n    var next: Node? = nil\n}\ntypealias N = Node?\n' +
      'func d(_ n: N, _ m: N) -> NSNumber {\n    if (!(n != nil)) {\n        return 0\n    }\n    g(n!.x)\n' +
      '    return m != nil ? m!.x : 0\n}\nfunc f(_ n: N) -> Node {\n    if (n != nil) {\n        return n!\n    }\n' +
      '    return Node()\n}\n'],
    // A chain of objects or nil each reading a member of the one before is read through `?.` where
    // an optional value is taken, an argument of a function the module declares of an optional
    // parameter too; of an object always there, through the member read.
    ['interface Line { note?: string; next: Line | null }\ntype N = Line | null\n' +
      'function k(s: string | undefined, t: number) {}\n' +
      'export function e(n: N, l: Line): string | undefined {\n  const x = n && n.next && n.next.note\n' +
      '  const y: Line | null = n && n.next && n.next.next\n  k(n && n.note, 1)\n' +
      '  return l && l.next && l.next.note\n}\n',
      'protocol Line {\n    var note: String? { get set }\n    var next: Line? { get set }\n}\n' +
      'typealias N = Line?\nfunc k(_ s: String?, _ t: NSNumber) {}\n' +
      'func e(_ n: N, _ l: Line) -> String? {\n    var x = n?.next?.note\n' +
      '    var y: Line? = n?.next?.next\n    k(n?.note, 1)\n    return l.next?.note\n}\n'],
    // A `&&` of an object or nil (an optional class) and a member of it is nil where the object is
    // absent: `c?.x` where an optional value is taken (a variable of no type or an optional one, a
    // return of an optional result, an assignment to an optional name or member, `??`); of an
    // object always there, the member. A member of the object's own type stays a conditional.
    ['class C { x: number = 1; next: C | null = null; on: boolean = false; m(): string { return "" } }\n' +
      'export function f(c: C | null, k: C, d: number | null, e?: C): number | null {\n' +
      '  const a = c && c.x\n  const b: C | null = c && c.next\n  const s = c && c.m()\n' +
      '  const t = (c && c.x) ?? 0\n  const n = k && k.x\n  const o = e && e.on\n' +
      '  const l = c && c.m().length\n  d = c && c.x\n  return c && c.x\n}\nexport class K {\n  c?: C\n' +
      '  v: number | null = null\n  w = this.c && this.c.x\n  run() {\n    this.v = this.c && this.c.x\n' +
      '    const u = this.c && this.c.next\n  }\n' +
      '  get r(): number | undefined { return this.c && this.c.x }\n}\n' +
      'export const h = (c: C | null): number | null => c && c.x\n',
      'class C {\n    var x: NSNumber = 1\n    var next: C? = nil\n    var on: Bool = false\n' +
      '    func m() -> String {\n        return ""\n    }\n}\n' +
      'func f(_ c: C?, _ k: C, _ reassignedD: NSNumber?, _ e: C?) -> NSNumber? {\n    var d = reassignedD\n' +
      '    var a = c?.x\n    var b: C? = (c != nil ? c!.next : c)\n    var s = c?.m()\n' +
      '    var t = (c?.x) ?? 0\n    var n = k.x\n    var o = e?.on\n    var l = c?.m().length\n' +
      '    d = c?.x\n    return c?.x\n}\nclass K {\n    var c: C?\n    var v: NSNumber? = nil\n' +
      '    lazy var w = self.c?.x\n    func run() {\n        self.v = self.c?.x\n' +
      '        var u = self.c?.next\n    }\n    var r: NSNumber? {\n        get {\n' +
      '            return self.c?.x\n        }\n    }\n}\nvar h = { (_ c: C?) -> NSNumber? in\n' +
      '    return c?.x\n}\n'],
    // A member of a member of a name, each of a class or interface of the module that declares it
    // optional, is proven and read so level by level (a test, a comparison, an early exit, a chain
    // of `&&` taken as an optional value); not where the branch assigns a level or the name, nor in a
    // closure. Its truth is tested by its declared type.
    ['class Note { text: string = "" }\nclass Head { note: Note | null = null; size: number = 0 }\n' +
      'class Doc { head: Head | null = null }\nexport function f(d: Doc): number {\n' +
      '  if (d.head && d.head.note) { return d.head.note.text.length }\n' +
      '  if (d.head != null && d.head.note != null) g(d.head.note.text)\n' +
      '  if (d.head && d.head.size) g(d.head.size)\n  if (!d.head || !d.head.note) return 0\n' +
      '  return d.head.note.text.length\n}\nexport function e(d: Doc): string | null {\n' +
      '  return d.head && d.head.note && d.head.note.text\n}\nexport function c(d: Doc, k: Head) {\n' +
      '  if (d.head && d.head.note) {\n    d.head = k\n    g(d.head.note.text)\n  }\n' +
      '  if (d.head && d.head.note) {\n    d.head.note = null\n    g(d.head.note.text)\n  }\n' +
      '  if (d.head && d.head.note) h(() => d.head.note.text)\n}\n',
    'class Note {\n    var text: String = ""\n}\nclass Head {\n    var note: Note? = nil\n' +
      '    var size: NSNumber = 0\n}\nclass Doc {\n    var head: Head? = nil\n}\n' +
      'func f(_ d: Doc) -> NSNumber {\n    if (d.head != nil && d.head!.note != nil) {\n' +
      '        return d.head!.note!.text.length\n    }\n    if (d.head != nil && d.head!.note != nil) {\n' +
      '        g(d.head!.note!.text)\n    }\n' +
      '    if (d.head != nil && (d.head!.size.doubleValue != 0 && !d.head!.size.doubleValue.isNaN)) {\n' +
      '        g(d.head!.size)\n    }\n    if (!(d.head != nil) || !(d.head!.note != nil)) {\n' +
      '        return 0\n    }\n    return d.head!.note!.text.length\n}\nfunc e(_ d: Doc) -> String? {\n' +
      '    return d.head?.note?.text\n}\nfunc c(_ d: Doc, _ k: Head) {\n' +
      '    if (d.head != nil && d.head!.note != nil) {\n        d.head = k\n        g(d.head.note.text)\n' +
      '    }\n    if (d.head != nil && d.head!.note != nil) {\n        d.head!.note = nil\n' +
      '        g(d.head!.note.text)\n    }\n    if (d.head != nil && d.head!.note != nil) {\n' +
      '        h({ () in\n            return d.head.note.text\n        })\n    }\n}\n'],
    // So a member of a member of the class read through `this`: proven level by level, in a test,
    // an early exit, a chain of `&&` taken as an optional value; not once the branch assigns a level.
    ['class Note { text: string = ""; next: Note | null = null }\n' +
      'class Head { note: Note | null = null; name: string = "" }\nclass Doc {\n  head: Head | null = null\n' +
      '  one(): string | null { return this.head && this.head.note && this.head.note.text }\n' +
      '  two(k: Head): number {\n    if (this.head && this.head.note && this.head.note.next) g(this.head.note.next.text)\n' +
      '    if (this.head && this.head.name) g(this.head.name)\n' +
      '    if (this.head && this.head.note) {\n      this.head = k\n      g(this.head.note.text)\n    }\n' +
      '    if (!this.head || !this.head.note) return 0\n    return this.head.note.text.length\n  }\n}\n',
    'class Note {\n    var text: String = ""\n    var next: Note? = nil\n}\n' +
      'class Head {\n    var note: Note? = nil\n    var name: String = ""\n}\nclass Doc {\n    var head: Head? = nil\n' +
      '    func one() -> String? {\n        return self.head?.note?.text\n    }\n' +
      '    func two(_ k: Head) -> NSNumber {\n' +
      '        if (self.head != nil && self.head!.note != nil && self.head!.note!.next != nil) {\n' +
      '            g(self.head!.note!.next!.text)\n        }\n' +
      '        if (self.head != nil && self.head!.name != "") {\n            g(self.head!.name)\n        }\n' +
      '        if (self.head != nil && self.head!.note != nil) {\n            self.head = k\n' +
      '            g(self.head.note.text)\n        }\n' +
      '        if (!(self.head != nil) || !(self.head!.note != nil)) {\n            return 0\n        }\n' +
      '        return self.head!.note!.text.length\n    }\n}\n'],
    // An optional parameter of an alias that holds no value already is of the alias alone, which a
    // guard unwraps once; one of another alias or type is its optional.
    ['class Note { text: string = "" }\ntype N = Note | null\ntype M = Note\n' +
      'export function g(n?: N, m?: M, o?: Note): number {\n  if (m) g(m.text)\n' +
      '  return n ? n.text.length : 0\n}\nexport const k = (n?: N): number => n ? 1 : 0\n',
    'class Note {\n    var text: String = ""\n}\ntypealias N = Note?\ntypealias M = Note\n' +
      'func g(_ n: N, _ m: M?, _ o: Note?) -> NSNumber {\n    if (m != nil) {\n        g(m!.text)\n    }\n' +
      '    return n != nil ? n!.text.length : 0\n}\nvar k = { (_ n: N) -> NSNumber in\n' +
      '    return n != nil ? 1 : 0\n}\n'],
    // So an optional property or interface member of such an alias, and an alias of one made
    // optional: a property of no value starts as nil. One of a boolean alias, which may print as
    // Bool, or of another alias stays optional.
    ['class Head { size: number = 0 }\ntype H = Head | null\ntype U = H | undefined\ntype B = boolean | null\n' +
      'class Doc { head?: H; last?: H = null; b?: B; m?: Head }\ninterface Page { head?: H; u: U }\n' +
      'export function f(d: Doc, p: Page, u: U): number {\n  if (d.head) return d.head.size\n' +
      '  if (p.head) return p.head.size\n  return u ? u.size : 0\n}\n',
    'class Head {\n    var size: NSNumber = 0\n}\ntypealias H = Head?\ntypealias U = H\ntypealias B = Bool\n' +
      'class Doc {\n    var head: H = nil\n    var last: H = nil\n    var b: B?\n    var m: Head?\n}\n' +
      'protocol Page {\n    var head: H { get set }\n    var u: U { get set }\n}\n' +
      'func f(_ d: Doc, _ p: Page, _ u: U) -> NSNumber {\n    if (d.head != nil) {\n        return d.head!.size\n    }\n' +
      '    if (p.head != nil) {\n        return p.head!.size\n    }\n    return u != nil ? u!.size : 0\n}\n'],
    // An optional boolean prints as Bool; one that starts absent (null or undefined, of the type or
    // of an alias of it) is Swift's optional Bool, which holds the nil; one that starts as a Bool
    // stays Bool.
    ['type B = boolean | undefined\nlet x: B = undefined\nlet w: boolean | undefined = undefined\n' +
      'let v: boolean | null = null\nlet u: B = true\n' +
      'class C { b: boolean | undefined = undefined; c?: boolean = undefined; d: B = undefined; e: B = false }\n',
    'typealias B = Bool\nvar x: B? = nil\nvar w: Bool? = nil\nvar v: Bool? = nil\nvar u: B = true\n' +
      'class C {\n    var b: Bool? = nil\n    var c: Bool? = nil\n    var d: B? = nil\n    var e: B = false\n}\n'],
    // So a nil given later to one that starts absent, to an optional parameter or property of an alias
    // (`B?`), or as the result of a promise.
    ['type B = boolean | undefined\nlet maybe: boolean | null = null\nmaybe = true\nmaybe = null\n' +
      'class C {\n  b?: B\n  c: boolean | null = null\n  m(d?: boolean) {\n    this.b = undefined\n    this.c = null\n' +
      '    d = undefined\n  }\n}\nexport async function k(): Promise<boolean | null> { return null }\n',
    'typealias B = Bool\nvar maybe: Bool? = nil\nmaybe = true\nmaybe = nil\nclass C {\n    var b: B?\n' +
      '    var c: Bool? = nil\n    func m(_ reassignedD: Bool?) {\n        var d = reassignedD\n' +
      '        self.b = nil\n        self.c = nil\n        d = nil\n    }\n}\n' +
      'func k() -> ZEKPromise<Bool> {\n    return ZEKPromise({ () -> Any? in\n        return nil\n    }, Bool.self)\n}\n'],
    // Such an alias made optional anywhere is the alias alone, so an object typed by an interface
    // takes and keeps the member's type; a struct, which JSON is read into, keeps its types.
    ['class Head { size: number = 0 }\ntype H = Head | null\ninterface Page { head?: H; tail: H | null }\n' +
      '@struct class S { head?: H }\nexport function f(p: Page, t: H | null): number {\n' +
      '  const q: Page = { head: t, tail: null }\n  return q.tail ? q.tail.size : t ? t.size : 0\n}\n' +
      'export function g(x?: H | null): number { return x ? x.size : 0 }\n',
    'class Head {\n    var size: NSNumber = 0\n}\ntypealias H = Head?\n' +
      'protocol Page {\n    var head: H { get set }\n    var tail: H { get set }\n}\n' +
      'class S {\n    var head: H?\n    init(_ obj: ZEKJSONObject) {\n        self.head = obj["head"] as! H?\n    }\n}\n' +
      'class PageObject : Page {\n    var head: H = nil\n    var tail: H = nil\n    init(_ head: H, _ tail: H){\n' +
      '        self.head = head\n        self.tail = tail\n    }\n}\nfunc f(_ p: Page, _ t: H) -> NSNumber {\n' +
      '    var q: Page = PageObject(t, nil)\n    return q.tail != nil ? q.tail!.size : t != nil ? t!.size : 0\n}\n' +
      'func g(_ x: H) -> NSNumber {\n    return x != nil ? x!.size : 0\n}\n'],
    // So a type argument or an element type of such an alias made optional: an element read is of
    // the alias, which a result of it takes; a class JSON is read into keeps its types.
    ['class Head { n: number = 0 }\ntype H = Head | null\nlet hs: Array<H | null> = []\n' +
      'let m: Map<string, H | undefined> = new Map()\nlet ls: (H | null)[] = []\n' +
      'export function g(xs: Array<H | null>): H | null { return xs[0] }\n@struct class S { hs: Array<H | null> = [] }\n',
    'class Head {\n    var n: NSNumber = 0\n}\ntypealias H = Head?\nvar hs: Array<H> = []\n' +
      'var m: Map<String, H> = Map()\nvar ls: [(H)] = []\nfunc g(_ xs: Array<H>) -> H {\n    return xs[0]\n}\n' +
      'class S {\n    var hs: Array<H?> = []\n    init(_ obj: ZEKJSONObject) {\n' +
      '        self.hs = obj["hs"] as! Array<H?>\n    }\n}\n'],
    // Each branch of a conditional returned is a read returned: unwrapped whole where the guard
    // proves it present and the result is its type, not optional.
    ['class C { x: number = 1; n: C | null = null }\n' +
      'export function h(a: C | null, b: C): C { return a ? a : b }\n' +
      'export function j(a: C | null, b: C): C { return a && a.n ? a.n : b }\n' +
      'export function k(a: C | null, b: C): C | null { return a ? a.n : b }\n',
    'class C {\n    var x: NSNumber = 1\n    var n: C? = nil\n}\nfunc h(_ a: C?, _ b: C) -> C {\n' +
      '    return a != nil ? a! : b\n}\nfunc j(_ a: C?, _ b: C) -> C {\n' +
      '    return a != nil && a!.n != nil ? a!.n! : b\n}\nfunc k(_ a: C?, _ b: C) -> C? {\n' +
      '    return a != nil ? a!.n : b\n}\n'],
    // An early exit at the module's top level guards the statements after it, as in a block.
    ['class C { x: number = 1 }\ndeclare function make(): C | null\nconst c: C | null = make()\n' +
      'if (!c) throw new Error("no c")\nexport const y = c.x\nconsole.log(c.x)\n',
    'class C {\n    var x: NSNumber = 1\n}\nvar c: C? = make()\nif (!(c != nil)) {\n' +
      '    throw ZEKError("no c")\n}\nvar y = c!.x\nconsole.log(c!.x)\n'],
    // A literal tested is the Bool it tests as.
    ["while (1) { g() }\nif ('') g()\nif (!0) g()", 'while(true){\n    g()\n}\nif (false) {\n    g()\n}\nif (!false) {\n    g()\n}\n'],
    // Bools, calls and names of no declared type are left as written.
    ['declare function q(): boolean\nexport function f(b: boolean) {\n  if (q() || b || x) g()\n  const c = b || q()\n}',
      'func f(_ b: Bool) {\n    if (q() || b || x) {\n        g()\n    }\n    var c = b || q()\n}\n'],
  ];
  for (const [source, want] of cases) assert.strictEqual(await swift(source), want, source);
  // A type Swift reads no truth of, and values of more than one type picked from, are refused.
  const refused = [
    ['export function f(a: any) { if (a) g() }', 'a test of `a`, a value of a type whose truth Swift has no test of', '1:33'],
    ['export function f(u: string | number) { return !u }', 'a test of `u`, a value of a type whose truth Swift has no test of', '1:49'],
    ['function k() {}\nexport function f() { if (k) g() }', 'a test of `k`, a function or class (always there)', '2:27'],
    // An enum's member may be 0 or "", a type parameter's value of any type.
    ['enum Color { Red, Green }\nexport function f(c: Color) { if (c) g() }',
      'a test of `c`, a value of a type whose truth Swift has no test of', '2:35'],
    ['export function f<T>(t: T) { return !t }', 'a test of `t`, a value of a type whose truth Swift has no test of', '1:38'],
    ['export class A {\n  v: any = 1\n  f() { return !this.v }\n}', 'a test of `this.v`, a value of a type whose truth Swift has no test of', '3:17'],
    ['interface O { v: any }\nexport function f(o?: O) { return !o?.v }', 'a test of `o?.v`, a value of a type whose truth Swift has no test of', '2:36'],
    ['export function f(b: boolean, n: number) { return b || n }',
      'a `||` of values of more than one type, or picking from a value that is no name', '1:51'],
    ['export function f(n: number, s: string) { return n || s || 1 }',
      'a `||` of values of more than one type, or picking from a value that is no name', '1:50'],
    ['export function f(n: number, b: boolean) { return (n || 1) && b }',
      'a `&&` of values of more than one type, or picking from a value that is no name', '1:51'],
    // A `&&` of an object or nil and a member of it where no optional value is taken (a result
    // of no optional type, an argument), or of a value of another type.
    ['class C { x: number = 1 }\nexport function f(c: C | null): number { return c && c.x }', 'a `&&` of `c`, nil where it is absent, and a member of it', '2:49'],
    ['class C { x: number = 1 }\nexport function f(c: C | null) { g(c && c.x) }', 'a `&&` of `c`, nil where it is absent, and a member of it', '2:36'],
    ['class C { x: number = 1 }\nexport function f(c: C | null) { const v: number = c && c.x }', 'a `&&` of `c`, nil where it is absent, and a member of it', '2:52'],
    // Nor an argument of a parameter of no optional type, of a function of no known parameters, or a
    // chain of such `&&` where no optional value is taken.
    ['interface Line { note?: string; next: Line | null }\nfunction s(t: string) {}\nexport function e(n: Line | null) { s(n && n.note) }',
      'a `&&` of `n`, nil where it is absent, and a member of it', '3:39'],
    ['interface Line { note?: string; next: Line | null }\nexport function e(n: Line | null) { g(n && n.next && n.next.note) }',
      'a `&&` of `n`, nil where it is absent, and a member of it', '2:39'],
    ['interface Line { note?: string; next: Line | null }\nexport function e(n: Line | null) { const v: string = n && n.next && n.next.note }',
      'a `&&` of `n`, nil where it is absent, and a member of it', '2:55'],
    ['class C { x: number = 1 }\nexport function f(c: C | null) { const v = c && 1 }', 'a `&&` of `c`, nil where it is absent, and a value of another type', '2:44'],
    // A nil given to an optional boolean that prints as Bool, one that did not start absent: returned
    // as a result of it or of an alias of it, assigned to a variable, or to a property declared optional.
    ['export function f(): boolean | null { return null }', '`null` given to a result, an optional boolean that Swift writes as Bool, which holds no nil', '1:46'],
    ['type B = boolean | undefined\nexport function f(): B { return undefined }', '`undefined` given to a result, an optional boolean that Swift writes as Bool, which holds no nil', '2:33'],
    ['let ok: boolean | null = true\nexport function g() { ok = null }', '`null` given to `ok`, an optional boolean that Swift writes as Bool, which holds no nil', '2:28'],
    ['let w: boolean | undefined\nw = undefined', '`undefined` given to `w`, an optional boolean that Swift writes as Bool, which holds no nil', '2:5'],
    ['class C { d?: boolean; m() { this.d = undefined } }', '`undefined` given to `this.d`, an optional boolean that Swift writes as Bool, which holds no nil', '1:39'],
  ];
  for (const [source, what, place] of refused) {
    await assert.rejects(zek.toSwiftCode(codeOptions(source)),
      (e) => e.code === 'GenericFailure' && e.message.includes(`${what}, cannot be written as Swift`) &&
        e.message.includes(`(at /p/a.zek:${place})`), source);
  }
});

test('toSwiftCode: export lists, re-exports, destructuring and computed member names', async () => {
  // The file's own names are exported by being declared at the top level.
  assert.strictEqual(await swift('const d = 1; export { d };', { isModule: true }), 'var d: NSNumber = 1\n');
  // What another file exports, a name under another name, elements or members bound or assigned
  // by position or name, and a member named at run time have no Swift text.
  const cases = [
    ['export { default } from "./x";', 'a re-export from another module cannot be written as Swift (at /p/a.zek:1:1)'],
    ['export * as ns from "./x";', 'a re-export from another module cannot be written as Swift (at /p/a.zek:1:1)'],
    ['const d = 1;\nexport { d as e };', 'an export under another name cannot be written as Swift (at /p/a.zek:2:10)'],
    ['import { d } from "pkg";\nexport { d };', 'a re-export of an imported name cannot be written as Swift (at /p/a.zek:2:10)'],
    ['export as namespace Lib;',
      'a global namespace export (`export as namespace`) cannot be written as Swift (at /p/a.zek:1:1)'],
    ['const { a = 1, b, ...rest } = o;',
      'an object destructuring pattern cannot be written as Swift; bind its members one by one (at /p/a.zek:1:7)'],
    ['const [a, b] = xs;',
      'an array destructuring pattern cannot be written as Swift; bind its elements one by one (at /p/a.zek:1:7)'],
    ['for (const [k, v] of m) { f(k, v) }',
      'an array destructuring pattern cannot be written as Swift; bind its elements one by one (at /p/a.zek:1:12)'],
    ['function g({ a }: P) { return a }',
      'an object destructuring pattern cannot be written as Swift; bind its members one by one (at /p/a.zek:1:12)'],
    ['class A { m([a]: number[]) {} }',
      'an array destructuring pattern cannot be written as Swift; bind its elements one by one (at /p/a.zek:1:13)'],
    ['class A { constructor({ a }: P) {} }',
      'an object destructuring pattern cannot be written as Swift; bind its members one by one (at /p/a.zek:1:23)'],
    ['const f = ({ a }: P) => a;',
      'an object destructuring pattern cannot be written as Swift; bind its members one by one (at /p/a.zek:1:12)'],
    ['let a = 0, b = 0;\n[a, b] = [b, a];',
      'an array destructuring pattern cannot be written as Swift; bind its elements one by one (at /p/a.zek:2:1)'],
    ['try { f() } catch ({ message }) { g(message) }',
      'an object destructuring pattern cannot be written as Swift; bind its members one by one (at /p/a.zek:1:20)'],
    ['const k = "x";\nclass A { [k] = 2 }',
      'a class member with a computed name cannot be written as Swift; give it a name of its own (at /p/a.zek:2:11)'],
    // A literal key names a Swift member only when it is an identifier.
    ['class A { ["a-b"] = 1 }',
      'a class member whose name is no identifier cannot be written as Swift; give it a name of its own (at /p/a.zek:1:11)'],
    ['class A { "a b"(): void {} }',
      'a class member whose name is no identifier cannot be written as Swift; give it a name of its own (at /p/a.zek:1:11)'],
    ['class A {\n  [1] = 1 }',
      'a class member whose name is no identifier cannot be written as Swift; give it a name of its own (at /p/a.zek:2:3)'],
    ['class A { static 2() {} }',
      'a class member whose name is no identifier cannot be written as Swift; give it a name of its own (at /p/a.zek:1:18)'],
    ['interface I { "a-b": number }',
      'a protocol member whose name is no identifier cannot be written as Swift; give it a name of its own (at /p/a.zek:1:15)'],
    // A Swift import binds no name of its own: read, a namespace or default name is unbound.
    ['import * as ns from "pkg";\nconsole.log(ns.a);', "the namespace import `* as ns` of 'pkg' cannot be written as " +
      'Swift: a Swift import brings in the module\'s declarations and binds no name to it; import the names it uses by ' +
      'name (at /p/a.zek:1:8)'],
    ['import d from "pkg";\nconsole.log(d);', "the default import `d` of 'pkg' cannot be written as Swift: a Swift " +
      'import brings in the module\'s declarations and binds no name to it; import the names it uses by name ' +
      '(at /p/a.zek:1:8)'],
  ];
  for (const [source, message] of cases) {
    await assert.rejects(zek.toSwiftCode(codeOptions(source, { isModule: true })), (e) => e.message.includes(message), source);
  }
  // A string key that is an identifier, in brackets or not, is the member's name as if written
  // bare: a reserved word in backticks, "init" the initialiser, an override matching its base, a
  // property matching its protocol's.
  assert.strictEqual(await swift('interface I { "b": string }\nclass A implements I {\n  ["a"] = 1;\n  "b": string = "x";\n' +
    '  static ["in"] = 3;\n  ["m"](x: number) {}\n  ["init"]() {}\n}\nclass B extends A { override ["m"](x: number) {} }',
  { isModule: true }),
  'protocol I {\n    var b: String { get set }\n}\nclass A : I {\n    var a: NSNumber = 1\n    var b: String = "x"\n' +
    '    static var `in`: NSNumber = 3\n    func m(_ x: NSNumber) {}\n    init() {}\n}\nclass B : A {\n' +
    '    override func m(_ x: NSNumber) {}\n}\n');
});

// A block comment after a closing bracket is held at the token after it (a closing
// parenthesis, a comma, an operator) and printed before that token; a line comment that would
// part a call from its callee is written as a block comment. Each keeps its point on the
// comment: [source, Swift text, [Swift line, comment there, source line, comment there]...].
test('toSwiftCode: a comment before a call\'s closing parenthesis, a comma or an operator is printed there, its point on the comment', async () => {
  const cases = [
    ['f(g(x) /* c */)\nf(y, h(z) /* d */)\nnew C(g(x) /* e */)\nf(y, /* k */)\nf(g(x) /* m */, y)\n',
      'f(g(x) /* c */ )\nf(y, h(z) /* d */ )\nC(g(x) /* e */ )\nf(y /* k */ )\nf(g(x) /* m */ , y)\n',
      [[1, '/* c */', 1, '/* c */'], [2, '/* d */', 2, '/* d */'], [3, '/* e */', 3, '/* e */'], [4, '/* k */', 4, '/* k */'],
        [5, '/* m */', 5, '/* m */']]],
    ['x = f // c\n(y)\nx = g(a) /* d */ + 1\nx = (h(b) /* e */)\n',
      'x = f /* c */ (y)\nx = g(a) /* d */  + 1\nx = (h(b) /* e */ )\n',
      [[1, '/* c */', 1, '// c'], [2, '/* d */', 3, '/* d */'], [3, '/* e */', 4, '/* e */']]],
  ];
  for (const [source, code, points] of cases) {
    const result = JSON.parse(await zek.toSwiftCode(codeOptions(source, { sourceMap: 'maps' }, { comments: true })));
    assert.strictEqual(result.code, code);
    const lines = result.code.split('\n'), sourceLines = source.split('\n');
    const consumer = await new SourceMapConsumer(JSON.parse(result.map));
    try {
      for (const [line, text, sourceLine, sourceText] of points) {
        const o = consumer.originalPositionFor({ line, column: lines[line - 1].indexOf(text) });
        assert.deepStrictEqual([o.line, o.column], [sourceLine, sourceLines[sourceLine - 1].indexOf(sourceText)], text);
      }
    } finally {
      consumer.destroy();
    }
  }
});

test('toSwiftCode: a map that leads back into the source, the same hash without it', async () => {
  const source = 'let total = 1\nfunction add(x: number) { return total + x }\nadd(total)\n';
  const result = JSON.parse(await zek.toSwiftCode(codeOptions(source, { sourceMap: 'maps' })));
  const map = JSON.parse(result.map);
  assert.strictEqual(map.version, 3);
  const lines = result.code.split('\n');
  const sourceLines = source.split('\n');
  const consumer = await new SourceMapConsumer(map);
  const mappings = [];
  try {
    consumer.eachMapping((m) => mappings.push(m));
  } finally {
    consumer.destroy();
  }
  assert.ok(mappings.length > 0);
  for (const m of mappings) {
    assert.ok(m.generatedColumn <= lines[m.generatedLine - 1].length, 'inside the code');
    const original = sourceLines[m.originalLine - 1].slice(m.originalColumn);
    if (m.name) assert.ok(original.startsWith(m.name), `${m.name} at ${m.originalLine}:${m.originalColumn}`);
  }
  const without = JSON.parse(await zek.toSwiftCode(codeOptions(source)));
  assert.strictEqual(without.map, undefined);
  assert.strictEqual(without.code, result.code);
  assert.strictEqual(without.hash, result.hash);
  assert.match(result.hash, /^[0-9a-f]{40}$/);
});

test('toSwift writes code, map and manifest below outDir and refuses paths that leave it', async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zek-swift-'));
  try {
    const options = (extra = {}, source = 'let a = 1\nf(a)\n') => Buffer.from(JSON.stringify({
      input: { filename: '/p/pages/index.zek', root: '/p', fileContent: source },
      output: { outDir: path.join(dir, 'out'), extname: 'swift', sourceMap: path.join(dir, 'maps'), split: true,
        noColor: true, ...extra },
    }));
    const first = JSON.parse(await zek.toSwift(options()));
    assert.strictEqual(first.filename, 'pages/index.swift');
    assert.deepStrictEqual(first.changed, ['index.swift']);
    const code = path.join(dir, 'out', 'pages', 'index.swift');
    assert.strictEqual(fs.readFileSync(code, 'utf8'), 'var a: NSNumber = 1\nf(a)\n');
    assert.strictEqual(JSON.parse(fs.readFileSync(path.join(dir, 'maps', 'pages', 'index.swift.map'), 'utf8')).version, 3);
    const manifest = JSON.parse(fs.readFileSync(path.join(dir, 'out', 'pages', '.manifest.json'), 'utf8'));
    assert.match(manifest.files['index.swift'].md5, /^[0-9a-f]{40}$/);
    // Nothing changed on disk: nothing is rewritten.
    assert.deepStrictEqual(JSON.parse(await zek.toSwift(options())).changed, []);

    const refused = [
      [{ outFilename: '' }, /outFilename `` is empty/],
      [{ extname: 'swift/../../x' }, /holds a path separator/],
      [{ outFilename: '../../x' }, /climbs out of its directory/],
      [{ outDir: path.join(dir, 'out') + '\0x' }, /option `outDir` holds a NUL byte/],
    ];
    for (const [extra, message] of refused) await assert.rejects(zek.toSwift(options(extra)), message);
    // A compile that fails writes nothing.
    await assert.rejects(zek.toSwift(options({ outDir: path.join(dir, 'failed') }, 'let = ;')));
    assert.ok(!fs.existsSync(path.join(dir, 'failed')));
    const written = fs.readdirSync(dir, { recursive: true }).filter((p) => fs.statSync(path.join(dir, p)).isFile());
    assert.deepStrictEqual(written.sort(), ['maps/pages/index.swift.map', 'out/pages/.manifest.json', 'out/pages/index.swift']);
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

test('toSwiftCode gives the same bytes on repeat and with 8 calls in flight', async () => {
  const source = [
    'type Person = { name: string; nick?: string }',
    'async function load(n: number): Promise<number> { return n + 1 }',
    'function pick(x: number) { switch (x) { case 1: case 2: return "low"; default: return "high" } }',
    'const p = JSON.parse<Person>(s)',
    'for (const k of [1, 2, 3]) { load(k) }',
  ].join('\n');
  const output = { sourceMap: 'maps' };
  const first = await zek.toSwiftCode(codeOptions(source, output));
  assert.strictEqual(await zek.toSwiftCode(codeOptions(source, output)), first);
  const inFlight = await Promise.all(Array.from({ length: 8 }, () => zek.toSwiftCode(codeOptions(source, output))));
  for (const text of inFlight) assert.strictEqual(text, first);
});

// Swift overrides a property with a property marked so, gives a narrower setter as
// `private(set)` ahead of it, and has no subscript by member name on a class.
test('toSwiftCode: class accessors and members read by a literal key', async () => {
  const cases = [
    ['a getter overriding a read-write property of the base; an empty setter',
      'class Base { get g(): number { return 1; } set g(x: number) {} }\nclass Sub extends Base { get g(): number { return 2; } }',
      'class Base {\n    var g: NSNumber {\n        get {\n            return 1\n        }\n        set(x) {}\n    }\n}\n' +
      'class Sub : Base {\n    override var g: NSNumber {\n        get {\n            return 2\n        }\n' +
      '        set(value) {\n            fatalError()\n        }\n    }\n}\n'],
    ['a stored property overriding the base\'s', 'class B { n: number = 1; }\nclass C extends B { n: number = 2; }',
      'class B {\n    var n: NSNumber = 1\n}\nclass C : B {\n    override var n: NSNumber {\n        get {\n' +
      '            return self.__n\n        }\n        set(value) {\n            self.__n = value\n        }\n    }\n' +
      '    private var __n: NSNumber = 2\n}\n'],
    ['setters narrower than their property, instance and static',
      'class P { private _v: number = 0; get v(): number { return this._v; } private set v(x: number) { this._v = x; } ' +
      'public static get s(): string { return "s"; } protected static set s(x: string) {} }',
      'class P {\n    private var _v: NSNumber = 0\n    private(set) var v: NSNumber {\n        get {\n' +
      '            return self._v\n        }\n        set(x) {\n            self._v = x\n        }\n    }\n' +
      '    public internal(set) static var s: String {\n        get {\n            return "s"\n        }\n        set(x) {}\n    }\n}\n'],
    ['this with a literal key that names a member, and one that does not',
      'class K { _v: number = 1; m(): number { this["_v"] = 2; return this["_v"] + this["a-b"]; } }',
      'class K {\n    var _v: NSNumber = 1\n    func m() -> NSNumber {\n        self._v = 2\n' +
      '        return self._v + self["a-b"]\n    }\n}\n'],
  ];
  for (const [what, source, want] of cases) assert.strictEqual(await swift(source), want, what);
  await assert.rejects(zek.toSwiftCode(codeOptions('class A {\n  private get v(): number { return 1; }\n  set v(x: number) {}\n}')),
    (e) => e.message.includes('the setter of `v` is more visible than its getter, which Swift cannot write; ' +
      'give the setter at most the getter\'s access (at /p/a.zek:3:3)'));
});

test('toSwiftCode: getter and setter signatures of a protocol are its properties', async () => {
  const cases = [
    ['interface I { get g(): number; set g(v: number); readonly r: string }',
      'protocol I {\n    var g: NSNumber { get set }\n    var r: String { get }\n}\n'],
    ['interface I { set g(v: string); m(): void; get g(): string }',
      'protocol I {\n    var g: String { get set }\n    func m()\n}\n'],
    ['interface I { get g(): boolean }', 'protocol I {\n    var g: Bool { get }\n}\n'],
    ['interface I { get g(); set g(v: number) }', 'protocol I {\n    var g: NSNumber { get set }\n}\n'],
  ];
  for (const [source, want] of cases) assert.strictEqual(await swift(source), want, source);
  const refused = [
    ['interface I {\n  set g(v: number)\n}',
      'the setter signature `g` has no getter: a property that can only be set cannot be written as Swift; ' +
      'declare its getter too (at /p/a.zek:2:3)'],
    ['interface I { get g() }',
      'the getter signature `g` needs a type to be written as Swift; give its return type (at /p/a.zek:1:15)'],
  ];
  for (const [source, message] of refused) {
    await assert.rejects(zek.toSwiftCode(codeOptions(source)), (e) => e.message.includes(message), source);
  }
});

const { TARGET_GROUPING, groupingSource, printedValue } = require('./binary_grouping');

test('toSwiftCode: an operand Swift would group otherwise stands in parentheses', async () => {
  for (const [source, , printed] of TARGET_GROUPING) {
    assert.strictEqual(printedValue(await swift(groupingSource(source))), printed, source);
  }
});

// `T.self` that the type test adds after a name: a comment after the name goes after `.self`,
// never between the name and its `.`.
test('toSwiftCode: a comment after a type tested by instanceof follows its .self', async () => {
  for (const [source, printed] of [
    ['a instanceof A /* A */ < b', 'ZEKiOS.instanceof(a, A.self /* A */ ) < b'],
    ['a instanceof /* B */ A', 'ZEKiOS.instanceof(a, /* B */ A.self)'],
    ['(a instanceof A /* A */) && p', '(ZEKiOS.instanceof(a, A.self /* A */ )) && p'],
  ]) {
    assert.strictEqual(printedValue(await swift(groupingSource(source), {}, { comments: true })), printed, source);
  }
});
