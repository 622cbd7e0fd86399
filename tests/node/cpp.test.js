'use strict';
// The C++ road through the module: toCppCode turns small programs into the exact C++ text
// (the four passes, dead-code elimination on request that keeps what the module exported, the
// printer) and resolves with the text itself; what has no C++ text fails naming it and its
// place; toCpp writes the code and map below its output directory, always eliminating dead
// code, and refuses output paths that would leave it. Every C++ text the tests get is read
// back by g++ at the end.
const test = require('node:test');
const assert = require('node:assert');
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const zek = require('../..');

// Every C++ text a test here gets, with the source it came from.
const printed = [];
const cpp = async (code, treeshake = false) => {
  const text = await zek.toCppCode(Buffer.from(JSON.stringify({ code, treeshake })));
  printed.push({ code, text });
  return text;
};

test('toCppCode: small programs to C++ text', async () => {
  const cases = [
    ['a header import stays as an include, others go',
      'import { a } from "native.h"\nimport { b } from "./b"\nexport function g(): void { f(a) }', false,
      '#include "native.h"\nvoid g() {\n    f(a);\n}\n'],
    ['an exported constant loses its export', 'export const a: number = 1', false, 'const number a = 1;\n'],
    ['a union with null is the other type, on either side',
      'import "app.h"\ndeclare function f(): string\ndeclare function g(): Node\n' +
        'export function h(): void { let a: string | null = f()\nlet b: null | Node = g() }', false,
      '#include "app.h"\nstd::string f();\nNode* g();\nvoid h() {\n    std::string a = f();\n    Node* b = g();\n}\n'],
    ['CSS enum members are scoped names',
      'declare function f(u: KivCSSUnitType, d: KivCSSFlexDirectionType): void\n' +
        'export function g(): void { f(KivCSSUnitType.PX, KivCSSFlexDirectionType.Row) }', false,
      'void f(KivCSSUnitType u, KivCSSFlexDirectionType d);\nvoid g() {\n    f(KivCSSUnitType::PX, KivCSSFlexDirectionType::Row);\n}\n'],
    ['block arrays become shared vectors',
      'declare const a: KivNativeViewBlock\ndeclare const b: KivNativeViewBlock\ndeclare const c: KivElementBlock\n' +
        'const v = [a, b] as KivNativeViewBlock[]\nconst w = [c] as KivElementBlock[]', false,
      'extern const KivNativeViewBlock* a;\nextern const KivNativeViewBlock* b;\nextern const KivElementBlock* c;\n' +
        'const auto v = createNativeViewSharedBlockVector(a, b);\nconst auto w = createElementSharedBlockVector(c);\n'],
    ['pointer casts', 'import "app.h"\ndeclare let y: Node\nlet x = ZEKCPP.as<Text, "*">(y)', false,
      '#include "app.h"\nextern Node* y;\nauto x = static_cast<Text*>(y);\n'],
    ['comments are never printed', '// lead\ndeclare function f(): void\nexport function g(): void { f() } // tail\n/* end */',
      false, 'void f();\nvoid g() {\n    f();\n}\n'],
    ['without treeshake unused declarations stay',
      'function unused() {}\nconst kept = 1\ndeclare function use(k: number): void\nexport function g(): void { use(kept) }',
      false, 'auto unused() {}\nconst auto kept = 1;\nvoid use(number k);\nvoid g() {\n    use(kept);\n}\n'],
    ['with treeshake unused declarations go',
      'function unused() {}\nconst kept = 1\ndeclare function use(k: number): void\nexport function g(): void { use(kept) }',
      true, 'const auto kept = 1;\nvoid use(number k);\nvoid g() {\n    use(kept);\n}\n'],
    ['with treeshake exports and what they call stay',
      'declare function log(s: string): void\nfunction used(): number { log("x"); return 1; }\nexport const x = used();', true,
      'void log(std::string s);\nnumber used() {\n    log("x");\n    return 1;\n}\nconst auto x = used();\n'],
    ['with treeshake an exported unknown call stays', 'declare function f(): number\nexport const x = f();', true,
      'number f();\nconst auto x = f();\n'],
    // Only an operator on a std::any has no C++ text: a value of `any` is assigned and passed,
    // and an inner name of another type is no std::any.
    ['a value declared any is assigned and passed, an inner name of another type takes operators',
      'declare function g(v: any): number\nexport function f(a: any, n: number): number { a = n\n' +
        'const h = (a: number): number => a + 1\nreturn h(g(a)) }', false,
      'number g(std::any v);\nnumber f(std::any a, number n) {\n    a = n;\n    const auto h = [=](number a) -> number  { return a + 1; };\n' +
        '    return h(g(a));\n}\n'],
    // The call runs whether or not its value is read: the declaration keeps it, at the top
    // (where C++ takes no statement) as inside a function.
    ['with treeshake an unused constant keeps its call',
      'declare function f(): number\nconst y = f();\nexport function g() { return 1 }', true,
      'number f();\nconst auto y = f();\nauto g() {\n    return 1;\n}\n'],
    ['with treeshake an unused local keeps its call, an unused value without effects goes',
      'declare function f(): number\nexport function g(): void { const y = f()\nconst z = 2 }', true,
      'number f();\nvoid g() {\n    const auto y = f();\n}\n'],
    ['an empty program', '', true, ''],
  ];
  for (const [name, source, treeshake, expected] of cases) assert.strictEqual(await cpp(source, treeshake), expected, name);
});

// The forms the C++ road writes its own way, each in a small module a new user might write.
test('toCppCode: the dialect in its C++ forms', async () => {
  const cases = [
    ['an enum is a scoped C++ enum: its members reached through it, its annotations values, strict equality plain',
      'export enum Align { Start, Center = 4, End }\n' +
        'export function next(a: Align): Align { return a === Align.End ? Align.Start : Align.End }',
      'enum class Align {\n    Start,\n    Center = 4,\n    End\n};\n' +
        'Align next(Align a) {\n    return a == Align::End ? Align::Start : Align::End;\n}\n'],
    ['two enums may name their members alike',
      'export enum Light { Off, On }\nexport enum Fan { Off, Slow }\n' +
        'export function quiet(l: Light, f: Fan): boolean { return l === Light.Off && f === Fan.Off }',
      'enum class Light {\n    Off,\n    On\n};\nenum class Fan {\n    Off,\n    Slow\n};\n' +
        'bool quiet(Light l, Fan f) {\n    return l == Light::Off && f == Fan::Off;\n}\n'],
    ['a template without substitutions is its string', 'export const greeting = `hello`\n' +
        'export function name(): string { return `wor\\tld` }',
      'const auto greeting = "hello";\nstd::string name() {\n    return "wor\tld";\n}\n'],
    ['let declares by the type or auto',
      'export let n = 1\nexport let s: string = "x"\nexport function bump(): number { let k = n; k += 1; n = k; return n }',
      'auto n = 1;\nstd::string s = "x";\nnumber bump() {\n    auto k = n;\n    k += 1;\n    n = k;\n    return n;\n}\n'],
    ['a do-while loop ends with a semicolon',
      'export function count(to: number): number { let i = 0; do { i++ } while (i < to); return i }',
      'number count(number to) {\n    auto i = 0;\n    do {\n        i++;\n    }while (i < to);\n    return i;\n}\n'],
    ['for-of is a range-based for over a reference',
      'import "app.h"\nexport function sum(xs: ZEKCPP.Reference<Numbers>): number { let t = 0; for (const x of xs) { t += x } return t }',
      '#include "app.h"\nnumber sum(Numbers& xs) {\n    number t = 0;\n    for (const auto x : xs){\n        t += x;\n    }\n    return t;\n}\n'],
    // C++ gives `auto` the integer type of an integer literal, and divides two integers
    // without a remainder: a variable that takes a fraction, or a sum a loop grows, is declared
    // a number, a division of integers divides numbers, and a counter keeps its int.
    ['integers that take fractions or grow in a loop are numbers, counters stay',
      'export function f(n: number): number { let t = 0; t += n / 2; let u = 1; u = u / 2; return t + u }\n' +
        'export function g(n: number): number { let a = 3; let s = 0; for (let i = 0; i < n; i++) { s += i } return a / 2 + 1 / 4 + s }\n' +
        'function one() { return 1 }\nexport function h(): number { let x = one(); x = x / 2; return one() / 2 + x }',
      'number f(number n) {\n    number t = 0;\n    t += n / 2;\n    number u = 1;\n    u = u / 2;\n    return t + u;\n}\n' +
        'number g(number n) {\n    auto a = 3;\n    number s = 0;\n    for(auto i = 0; i < n; i++){\n        s += i;\n    }\n' +
        '    return number(a) / 2 + number(1) / 4 + s;\n}\n' +
        'auto one() {\n    return 1;\n}\nnumber h() {\n    number x = one();\n    x = x / 2;\n    return number(one()) / 2 + x;\n}\n'],
    // C++ multiplies two ints in an int, and a header may give a member or a function's result
    // an integer type.
    ['a product of two integers that hold variables, and a division of a header\'s integers, are numbers',
      'import "app.h"\nexport function area(n: Node): number { let side = 100000; return side * side + n.count / 2 + size(n) / 2 }',
      '#include "app.h"\nnumber area(Node* n) {\n    auto side = 100000;\n' +
        '    return number(side) * side + number(n->count) / 2 + number(size(n)) / 2;\n}\n'],
    ['a switch over an enum: a declaring clause in its block, an empty last clause',
      'enum Size { S, M }\nexport function pick(k: Size): number { switch (k) { case Size.S: return 10; ' +
        'case Size.M: { const v = 2; return v } default: } return 0 }',
      'enum class Size {\n    S,\n    M\n};\nnumber pick(Size k) {\n    switch(k){\n        case Size::S:\n            return 10;\n' +
        '        case Size::M:\n            {\n                const auto v = 2;\n                return v;\n            }\n' +
        '        default:;\n    }\n    return 0;\n}\n'],
    ['a catch without a parameter catches anything',
      'declare function risky(): number\nexport function safe(): number { try { return risky() } catch { return -1 } }',
      'number risky();\nnumber safe() {\n    try {\n        return risky();\n    } catch (...) {\n        return -1;\n    }\n}\n'],
    ['lambdas capture by value inside a function and nothing at namespace scope',
      'export const twice = (x: number): number => x * 2\n' +
        'export function apply(): number { const add = (a: number) => a + twice(a); return add(2) }',
      'const auto twice = [](number x) -> number  { return x * 2; };\n' +
        'number apply() {\n    const auto add = [=](number a) { return a + twice(a); };\n    return add(2);\n}\n'],
    ['a CSS enum annotation is a value',
      'export function unit(): KivCSSUnitType { const u: KivCSSUnitType = KivCSSUnitType.PX; return u }',
      'KivCSSUnitType unit() {\n    const KivCSSUnitType u = KivCSSUnitType::PX;\n    return u;\n}\n'],
    ['object literals are braced pairs where C++ takes a braced list',
      'import "app.h"\ndeclare function show(p: ZEKCPP.Value<Point>): void\n' +
        'export function draw(): void { show({ "x": 1, "y": 2 }); const p: ZEKCPP.Value<Point> = { "x": 3 }; show(p) }',
      '#include "app.h"\nvoid show(Point p);\nvoid draw() {\n    show({\n        { "x", 1 },\n        { "y", 2 }\n    });\n' +
        '    const Point p = {\n        { "x", 3 }\n    };\n    show(p);\n}\n'],
    ['members through pointers, null as nullptr, a non-null assertion as its value',
      'import "app.h"\nexport function g(p: Node): number { if (p.next === null) { return 0 } return p!.next!.value }',
      '#include "app.h"\nnumber g(Node* p) {\n    if (p->next == nullptr) {\n        return 0;\n    }\n    return p->next->value;\n}\n'],
    ['number literals in C++ spelling', 'export function digits(): number { return 0o17 + 1_000 + 0x1F + 0b11 }',
      'number digits() {\n    return 017 + 1\'000 + 0x1F + 0b11;\n}\n'],
    ['a declared variable is external', 'declare let counter: number\nexport function tick(): void { counter++ }',
      'extern number counter;\nvoid tick() {\n    counter++;\n}\n'],
    ['a construction without arguments keeps its parentheses',
      'import "app.h"\ndeclare function show(p: ZEKCPP.Value<Point>): void\nexport function g(): void { show(new Point) }',
      '#include "app.h"\nvoid show(Point p);\nvoid g() {\n    show( Point());\n}\n'],
    ['a shared-data read is a cast of the variant',
      'import "app.h"\nexport function shared(v: ZEKCPP.Value<Slot>): Text { return useSharedDataVFor<Node, Text>(v) }',
      '#include "app.h"\nText* shared(Slot v) {\n    return static_cast<Text *>(std::get<Node *>(v));\n}\n'],
    // C++ tests a NaN true; the source's truth of a number is "not 0 and not NaN", which a value
    // that is no plain name is tested on once, in a lambda.
    ['a test of a number is not 0 and not NaN, of a name in place and of another value through a lambda',
      'export function f(x: number): number { if (x) { return 1 } while (!x) {} return x - 1 ? 2 : 0 }',
      'number f(number x) {\n    if (x != 0 && x == x) {\n        return 1;\n    }\n    while(!(x != 0 && x == x)){}\n' +
        '    return ([=](number v) -> bool  { return v != 0 && v == v; })(x - 1) ? 2 : 0;\n}\n'],
    // The pass declares `t` a number, which the test then reads as a double.
    ['a test of an integer that takes a fraction is a test of a number',
      'export function f(n: number): number { let t = 0; t += n / 2; return t ? 1 : 0 }',
      'number f(number n) {\n    number t = 0;\n    t += n / 2;\n    return (t != 0 && t == t) ? 1 : 0;\n}\n'],
    ['`||` and `&&` of two numbers read as a value are the choice of one, the first tested as the source tests it',
      'export function f(n: number): number { let i = 0; return (n || 5) + (n && 2) + (i || 3) }',
      'number f(number n) {\n    auto i = 0;\n    return ((n != 0 && n == n) ? n : 5) + ((n != 0 && n == n) ? 2 : n) + (i ? i : 3);\n}\n'],
    ['a `new` object made with `let` first is passed for a reference',
      'import "app.h"\ndeclare function take(p: ZEKCPP.Reference<Point>): void\nexport function f(): void { let p = new Point(); take(p) }',
      '#include "app.h"\nvoid take(Point& p);\nvoid f() {\n    auto p =  Point();\n    take(p);\n}\n'],
    ['a `new` object and a name only it initialises read their members with "."',
      'import "app.h"\nexport function f(): number { const s = new Sized(); let t = new Sized(); t.count = s.size(); t.count++;\n' +
        'return t.count + new Sized().size() + (new Sized()).count }',
      '#include "app.h"\nnumber f() {\n    const auto s =  Sized();\n    auto t =  Sized();\n    t.count = s.size();\n' +
        '    t.count++;\n    return t.count +  Sized().size() + ( Sized()).count;\n}\n'],
    // The source's name of an object names that object, which C++'s copy would not.
    ['a name a reference initialises names the same object',
      'import "app.h"\nexport function f(p: ZEKCPP.Reference<Sized>): number { let c = p; c.count = 3; const d = c; return d.count }',
      '#include "app.h"\nnumber f(Sized& p) {\n    auto& c = p;\n    c.count = 3;\n    const auto& d = c;\n    return d.count;\n}\n'],
    ['a value and a reference read their members with "."',
      'import "app.h"\nexport function f(s: ZEKCPP.Reference<Sized>, v: ZEKCPP.Value<Sized>): number { s.count = v.size(); return s.count + v.count }',
      '#include "app.h"\nnumber f(Sized& s, Sized v) {\n    s.count = v.size();\n    return s.count + v.count;\n}\n'],
    // C++ converts no std::string to bool and tests a string literal's address.
    ['a test of a string is whether it is empty, of a literal its truth',
      'export function f(s: string, t: string): number { if (s) { return 1 } return !(s + t) ? 2 : !"" ? 3 : 0 }',
      'number f(std::string s, std::string t) {\n    if (s != "") {\n        return 1;\n    }\n' +
        '    return !((s + t) != "") ? 2 : !false ? 3 : 0;\n}\n'],
    ['a member of a reference a call returns is read with "."',
      'import "app.h"\nfunction h(r: ZEKCPP.Reference<Sized>): ZEKCPP.Reference<Sized> { return r }\n' +
        'export function f(s: ZEKCPP.Reference<Sized>): number { h(s).count = 4; return h(s).count + h(s).size() }',
      '#include "app.h"\nSized& h(Sized& r) {\n    return r;\n}\nnumber f(Sized& s) {\n    h(s).count = 4;\n' +
        '    return h(s).count + h(s).size();\n}\n'],
    ['a name a fraction makes a number is passed for a reference of a number',
      'declare function step(n: ZEKCPP.Reference<number>): void\nexport function f(): number { let d = 0; d = d + 0.5; step(d); return d }',
      'void step(number& n);\nnumber f() {\n    number d = 0;\n    d = d + 0.5;\n    step(d);\n    return d;\n}\n'],
    // C++ deduces a result from the first return, which the others must give, and which a call
    // of the function before it has no type of: the source's numbers are a `number` there.
    ['a function of no result type whose returns give ints and doubles, or that calls itself first, returns a number',
      'export function half(x: number) { if (x > 0) { return x / 2 } return 0 }\n' +
        'export function fact(n: number) { return n <= 1 ? 1 : n * fact(n - 1) }\n' +
        'export function pick(b: boolean): number { const g = (y: number) => { if (b) { return 1 } return y }; return g(0.5) }\n' +
        'export function down(n: number) { if (n > 0) { down(n - 1) } }',
      'number half(number x) {\n    if (x > 0) {\n        return x / 2;\n    }\n    return 0;\n}\n' +
        'number fact(number n) {\n    return n <= 1 ? 1 : n * fact(n - 1);\n}\n' +
        'number pick(bool b) {\n    const auto g = [=](number y) -> number {\n        if (b) {\n            return 1;\n        }\n' +
        '        return y;\n    };\n    return g(0.5);\n}\nvoid down(number n) {\n    if (n > 0) {\n        down(n - 1);\n    }\n}\n'],
    ['text joined with a std::string on the left, and appended to one',
      'export function wrap(s: string, t: string): string { let o: string = "<" + s + t; o += s; return o + ">" }',
      'std::string wrap(std::string s, std::string t) {\n    std::string o = "<" + s + t;\n    o += s;\n    return o + ">";\n}\n'],
  ];
  for (const [name, source, expected] of cases) assert.strictEqual(await cpp(source), expected, name);
});

test('toCppCode: what has no C++ text fails naming it and its place', async () => {
  const cases = [
    ['f()', 'a statement outside a function cannot be written as C++; C++ runs statements only in functions (at <anon>:1:1)'],
    ['export class A { x: number = 1 }', 'a class cannot be written as C++ (at <anon>:1:8)'],
    ['interface I { x: number }', 'an interface cannot be written as C++ (at <anon>:1:1)'],
    ['type T = number', 'a type alias cannot be written as C++ (at <anon>:1:1)'],
    ['var n = 1', 'a `var` declaration cannot be written as C++; its name belongs to the whole function'],
    ['let a = 1, b = 2', 'a declaration of more than one variable cannot be written as C++; declare each on its own'],
    ['let n', 'a variable with neither a type nor an initial value cannot be written as C++ (at <anon>:1:5)'],
    ['declare const o: P\nconst { a } = o', 'a destructuring pattern cannot be written as C++; bind each value on its own (at <anon>:2:7)'],
    ['export function f(x: number): string { return `n${x}` }',
      'a template literal with substitutions cannot be written as C++ (at <anon>:1:47)'],
    ['export function f(): number { return this.x }', '`this` cannot be written as C++ (at <anon>:1:38)'],
    ['export function f(p: P): number { return p?.x }', 'an optional chain (`?.`) cannot be written as C++ (at <anon>:1:42)'],
    ['export function f(p: P): boolean { return typeof p == "object" }', '`typeof` cannot be written as C++'],
    ['export function f(a: number, b: number): number { return a ** b }', 'the operator `**` cannot be written as C++'],
    ['export function f(a: P, b: Q): Q { return a ?? b }', 'the operator `??` cannot be written as C++'],
    ['export function f(a: P): void { for (const k in a) {} }', 'a `for...in` loop cannot be written as C++'],
    // The variable takes a fraction, so it is a number, which `%` does not take in C++.
    ['export function f(n: number): number { let t = 0; t += n / 2; return t % 2 }',
      'the operator `%` on a number cannot be written as C++; C++ takes only integers as its operands, and a `number` is a double (at <anon>:1:70)'],
    ['export function f(): void { try { g() } catch (e) { h(e) } }',
      'a `catch` clause that names what it caught cannot be written as C++; C++ catches anything only unnamed (at <anon>:1:41)'],
    ['export function f(): void { try { g() } finally { h() } }', 'a `finally` clause cannot be written as C++'],
    ['export async function f(): Promise<void> {}', 'an async function cannot be written as C++ (at <anon>:1:8)'],
    ['export function* f(): Iterator<number> { yield 1 }', 'a generator function cannot be written as C++'],
    ['export function f<T>(x: T): T { return x }', 'type parameters cannot be written as C++ (at <anon>:1:18)'],
    ['export function f(): void { function g(): void {} }',
      'a function declared inside a function cannot be written as C++; assign an arrow function to a constant'],
    ['export function f(x?: number): void {}', 'an optional parameter cannot be written as C++ (at <anon>:1:19)'],
    ['export function f(...xs: number[]): void {}', 'a rest parameter cannot be written as C++'],
    ['export function f(x: number | string): void {}', 'a union type cannot be written as C++ (at <anon>:1:22)'],
    ['export function f(x: number[]): void {}', 'an array type cannot be written as C++'],
    ['export function f(x: () => void): void {}', 'a function type cannot be written as C++'],
    ['export function f(x: unknown): void {}', 'the type `unknown` cannot be written as C++'],
    ['export let v: void', 'the type `void` of a value cannot be written as C++'],
    ['export function f(x: ns.T): void {}', 'a qualified type name cannot be written as C++'],
    ['export function f(): void { let o = { a: 1 } }',
      'an object literal here cannot be written as C++; C++ takes a braced list only as an argument'],
    ['export function f(): void { g([1, , 2]) }', 'an array literal with a hole cannot be written as C++'],
    ['export function f(xs: P): void { g(...xs) }', 'a spread argument cannot be written as C++'],
    ['export function f(k: number): number { switch (k) { case 1: return 1 } return 0 }',
      'a `switch` over a number, a string or `any` cannot be written as C++; C++ switches over integers and enumerations'],
    ['export function f(): number { let k = 1; switch (k) { case 1.5: return 1 } return 0 }',
      'a `case` of a number that is no integer cannot be written as C++'],
    ['export function f(k: Size): number { switch (k) { case "a": return 1 } return 0 }',
      'a `case` of a string cannot be written as C++; C++ switches over integers and enumerations'],
    ['export function f(k: number): number { switch (k) { case 1: const v = 2; return v; default: return 0 } }',
      'a declaration in a `case` clause that others follow cannot be written as C++'],
    ['export function f(): void { outer: for (;;) { break outer } }', 'a `break` out of a labelled statement'],
    ['export let int = 1', 'the name `int`, a C++ keyword, cannot be written as C++ (at <anon>:1:12)'],
    ['export function f(p: P): void { p.delete() }', 'the name `delete`, a C++ keyword, cannot be written as C++'],
    ['export const big = 18446744073709551616', 'an integer literal too large for C++ cannot be written as C++'],
    ['export const s = "\\ud83d"', 'a string holding a lone surrogate cannot be written as C++'],
    ['export function f(): string { return "a\\x00b" }\nexport const t = `c\\0`',
      'a string holding the character U+0000 cannot be written as C++; C++ reads a string literal\'s characters up to that ' +
        'one, where a std::string made of it ends (at <anon>:1:38)'],
    ['export const b = 1n', 'a big integer cannot be written as C++'],
    ['export function f(p: P): P { return p as Q }', 'an `as` assertion cannot be written as C++'],
    ['export default function f(): void {}', 'a default export cannot be written as C++ (at <anon>:1:1)'],
    ['export enum E { A = "a" }', 'an enum member with a string value cannot be written as C++'],
    ['export function f(): void { enum E { A } }', 'an enum declared inside a function cannot be written as C++'],
    ['import "a\\"b.h"', 'an include of a header whose name holds a quote'],
    ['export const f = function (): number { return 1 }',
      'a function expression cannot be written as C++; write an arrow function'],
    ['export function f(): number { return ZEKCPP.other() }', 'ZEKCPP.other cannot be written as C++'],
    ['export function f(a: any, b: number): number { return a + b }',
      'the operator `+` on `a`, declared `any`, cannot be written as C++; give it the type it holds: a std::any has no operators (at <anon>:1:55)'],
    ['export function f(a: any): number { return a.size }',
      'a member of `a`, declared `any`, cannot be written as C++; give it the type it holds: a std::any has no members (at <anon>:1:44)'],
    ['export function f(a: any): void { a() }',
      'a call of `a`, declared `any`, cannot be written as C++; give it the type it holds: a std::any cannot be called (at <anon>:1:35)'],
    ['export function f(a: any): number { return a ? 1 : 2 }',
      'a condition on `a`, declared `any`, cannot be written as C++; give it the type it holds: a std::any does not convert to bool (at <anon>:1:44)'],
    ['export function f(s: string): number { return s.length }',
      'a member of `s`, a std::string, cannot be written as C++; C++ reads no member of it through a pointer, and its index is a byte, not a string (at <anon>:1:47)'],
    ['export function f(n: number): string { return "n=" + n }',
      'the operator `+` on a string and a number cannot be written as C++; C++ turns no number into text: it adds the number to ' +
        "the characters' address, appends it as one character, or fails (at <anon>:1:47)"],
    ['export function f(): string { let o = ""; o += "x"; return o }',
      'the operator `+=` on a character array cannot be written as C++; C++ gives a string literal, and a name declared with one and no type, the type of a character array'],
    ['export function f(s: Set<number>): number { let t = 0; for (const x of s) { t += x } return t }',
      'a `for...of` loop over `s`, a pointer, cannot be written as C++; C++ iterates no pointer; declare it ZEKCPP.Reference<...> or ZEKCPP.Value<...> (at <anon>:1:72)'],
    ['export function f(b: boolean, n: number): number { return b || n }',
      'the operator `||` on a number as a value cannot be written as C++; C++ gives it a bool, not one of its operands (at <anon>:1:59)'],
    ['export function f(s: string): number { return +s }',
      'the operator `+` on a string cannot be written as C++; C++ reads no number from a string (at <anon>:1:47)'],
    ['enum E { A }\nexport function f(): string { return "x" + E.A }',
      'the operator `+` on a string and a number cannot be written as C++; C++ turns no number into text: it adds the number ' +
        "to the characters' address, appends it as one character, or fails (at <anon>:2:38)"],
    ['import "app.h"\nexport function f(): number { const p = new Point(); const q = p; return p.x }',
      'a member of `p`, an object made by `new`, cannot be written as C++; C++ makes it a value, which it reads no member of ' +
        'through a pointer (at <anon>:2:74)'],
    ['import "app.h"\nexport function f(): Point { return new Point() }',
      'a `new` object where a pointer is taken cannot be written as C++; C++ makes the object a value; declare the name without ' +
        'a type, or ZEKCPP.Value<...> (at <anon>:2:30)'],
    ['import "app.h"\ndeclare function take(p: ZEKCPP.Reference<Point>): void\nexport function f(): void { take(new Point()) }',
      'a `new` object where a reference is taken cannot be written as C++; C++ makes the object a temporary value, which a ' +
        'reference does not take; make it with `let` first, or take a ZEKCPP.Value<...> (at <anon>:3:34)'],
    ['import "app.h"\ndeclare function take(n: ZEKCPP.Reference<Numbers>): void\nexport function f(): void { take(new Holder().xs) }',
      'a member of a `new` object where a reference is taken cannot be written as C++; C++ makes the object a temporary ' +
        'value, whose members a reference does not take; make the object with `let` first, or take a ZEKCPP.Value<...> ' +
        '(at <anon>:3:34)'],
    ['import "app.h"\nexport function f(p: ZEKCPP.Reference<Sized>, q: ZEKCPP.Reference<Sized>): number { p = q; return p.count }',
      'an assignment to `p`, a reference, cannot be written as C++; C++ writes through a reference into what it names, ' +
        'where the source gives the name another value; declare another name for the new value (at <anon>:2:85)'],
    ['import "app.h"\nexport function f(): number { return size(new Node()) }',
      'a `new` object passed to a function the module does not declare cannot be written as C++; C++ makes the object a ' +
        'value, which a parameter of a pointer or a reference does not take, and nothing tells what this one takes; declare ' +
        'the function with its parameters\' types, or pass a name declared ZEKCPP.Value<...> (at <anon>:2:43)'],
    ['export function f(): number { let c = 0; const inc = (): void => { c++ }; inc(); return c }',
      'the operator `++` on `c`, which a lambda captures, cannot be written as C++; C++ captures a copy, read-only, which the ' +
        'change would not reach the variable through (at <anon>:1:68)'],
    ['export function f(): number { let c = 0; const get = (): number => c; c = 2; return get() }',
      'an assignment to `c`, which a lambda made before it reads, cannot be written as C++; C++ copies what a lambda reads ' +
        'when it makes the lambda, and the lambda would not see the change (at <anon>:1:71)'],
    ['import "app.h"\nexport function f(p: ZEKCPP.Reference<Sized>): number { const get = (): number => p.count; p.count = 2; ' +
      'return get() }',
      'a change of a member of `p`, which a lambda made before it reads, cannot be written as C++; C++ copies what a lambda ' +
        'reads when it makes the lambda, and the lambda would not see the change (at <anon>:2:92)'],
    ['import "app.h"\nexport function f(n: number): number { let c = 0; for (let i = 0; i < n; i++) { c++; keep(() => c) } return c }',
      'the operator `++` on `c`, which a lambda the loop makes reads, cannot be written as C++; C++ copies what a lambda ' +
        'reads when it makes the lambda, and one made in an earlier turn of the loop would not see the change (at <anon>:2:81)'],
    ['export function f(): number { const g = (): number => later; const later = 2; return g() }',
      'a use of `later` before its declaration cannot be written as C++; C++ reads a name only after its declaration; ' +
        'declare it first (at <anon>:1:55)'],
    ['export function main(): number { return 0 }',
      'a declaration of `main` at the top level cannot be written as C++; C++ keeps the name for the program\'s entry point ' +
        '(at <anon>:1:17)'],
    ['declare function show(x: any): void\nexport function f(b: boolean): void { show(b ? 1 : "a") }',
      'a choice (`?:`) between values of different types cannot be written as C++; C++ gives the choice one type, which ' +
        'the two values do not share (at <anon>:2:44)'],
    ['export function f(a: number, b: number = a): number { return a + b }',
      'a default value that reads `a` cannot be written as C++; C++ evaluates a default value where the function is called, ' +
        'where no parameter or variable of a function is a name; pass the value at the call (at <anon>:1:42)'],
    ['export function f(a: number = 1, b: number): number { return a + b }',
      'a parameter without a default value after one with a default value cannot be written as C++; C++ gives default ' +
        'values only to the last parameters (at <anon>:1:34)'],
    ['import "app.h"\nexport function f(n: Node) { if (n.count) { return null } return n }',
      'a function of no result type whose returns give values of different types cannot be written as C++; C++ deduces ' +
        'its result type from the first return, which every other must give too; declare the result type (at <anon>:2:8)'],
    ['enum E { A }\nexport function f(n: number) { if (n) { return E.A } return 0 }',
      'a function of no result type whose returns give values of different types cannot be written as C++; C++ deduces ' +
        'its result type from the first return, which every other must give too; declare the result type (at <anon>:2:8)'],
    ['import "app.h"\nexport function f(n: number) { if (n > 1) { return f(n - 1) } return "a" }',
      'a function of no result type that calls itself before it returns cannot be written as C++; C++ deduces the result ' +
        'type from a return before the call; declare the result type (at <anon>:2:8)'],
    ['import "app.h"\nexport function f(n: number): void { for (let i = 0; i++ < n; keep(() => i)) {} }',
      'the operator `++` on `i`, which a lambda the loop\'s update makes reads, cannot be written as C++; C++ copies what a ' +
        'lambda reads when it makes the lambda, and the test after the update changes the variable of the lambda\'s own turn ' +
        '(at <anon>:2:54)'],
    ['import "app.h"\nexport function f(v: ZEKCPP.Value<Holder>): void { const a: ZEKCPP.Value<Holder> = v; a.items[0] = 1 }',
      'a change of a member of `a`, a constant object, cannot be written as C++; C++ makes a `const` object constant whole, ' +
        'where the source fixes only the name; declare it with `let` (at <anon>:2:87)'],
    ['import "app.h"\ndeclare function bump(n: ZEKCPP.Reference<number>): void\n' +
      'export function f(): number { let n: number = 0; const g = (): void => { bump(n) }; g(); return n }',
      'passing `n`, which a lambda captures, for a reference parameter cannot be written as C++; C++ captures a copy, ' +
        'read-only, which a reference parameter does not take, and a change through it would not reach the variable ' +
        '(at <anon>:3:79)'],
    ['declare function step(n: ZEKCPP.Reference<number>): void\nexport function f(): number { let c = 0; step(c); return c }',
      'passing `c`, an integer, for a reference parameter of a number cannot be written as C++; C++ gives the name the ' +
        'type of its initial value, an int, which a reference of a double does not bind; declare it `number` (at <anon>:2:47)'],
    ['export function f(n: number): boolean { return n > LIMIT }\nexport const LIMIT = 10',
      'a use of `LIMIT` before its declaration cannot be written as C++; C++ reads a name of the module only after its ' +
        'declaration; declare it first (a function by a `declare function` line) (at <anon>:1:52)'],
    ['export function f(s: string): boolean { return s == null }',
      'the operator `==` on a string and null cannot be written as C++; C++ holds it as a value, which is never null (at <anon>:1:48)'],
    ['export function f(x: number): number { return Math.floor(x) }',
      'the global `Math` cannot be written as C++; neither C++ nor its runtime defines it; declare what stands for it (at <anon>:1:47)'],
  ];
  for (const [source, message] of cases) {
    await assert.rejects(cpp(source), (e) => {
      assert.strictEqual(e.code, 'GenericFailure');
      assert.ok(e.message.includes(message), `${source}\n${e.message}`);
      return true;
    }, source);
  }
  // What the printer cannot paste into the text stops the print at its place.
  const printing = [
    ['export function g(a: P, b: string): void { x = ZEKCPP.propertyAccess(a, b, "c") }',
      'ZEKCPP.propertyAccess needs string literals as its second and third arguments (at <anon>:1:48)'],
    ['export function g(a: P): void { x = ZEKCPP.propertyAccess(a, "; evil(); a::", "c") }',
      'ZEKCPP.propertyAccess takes "::", "." or "->" as its second argument'],
    ['let x = ZEKCPP.as<Foo, "; system(1)">(y)', 'ZEKCPP.as takes only pointer and reference marks'],
  ];
  for (const [source, message] of printing) {
    await assert.rejects(cpp(source), (e) => {
      assert.ok(e.message.startsWith('failed to emit module\n\nCaused by:\n    '), e.message);
      assert.ok(e.message.includes(message), e.message);
      return true;
    });
  }
  await assert.rejects(cpp('let = '), /Syntax Error/);
});

// Builds a C++ text with a main (and the headers named, from HEADERS below) and runs it: main
// returns 0 where every value is the source's.
const runsAsTheSource = (t, text, main, headers = []) => {
  if (spawnSync('g++', ['--version']).error) return t.skip('g++ is not installed');
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zek-cpp-run-'));
  try {
    for (const name of headers) fs.writeFileSync(path.join(dir, name), HEADERS[name]);
    fs.writeFileSync(path.join(dir, 'run.cpp'), `#include <cmath>\n${PRELUDE}${text}${main}`);
    const exe = path.join(dir, 'run');
    const gxx = spawnSync('g++', ['-std=c++20', '-I', dir, '-o', exe, path.join(dir, 'run.cpp')], { encoding: 'utf8' });
    assert.strictEqual(gxx.status, 0, `${gxx.stderr}\n${text}`);
    assert.strictEqual(spawnSync(exe).status, 0, text);
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
};

// The tests of numbers as written, run: 0, -0 and NaN test false and 1 and -2.5 true through
// each form (in place, through the lambda for a call, an assignment and an update, at namespace
// scope), as they do in the source.
test('toCppCode: a test of a number keeps the source\'s truth when g++ runs it', async (t) => {
  const text = await cpp('function half(x: number): number { return x / 2 }\nexport const start = half(1) ? 1 : 0\n' +
    'export function test(x: number): boolean { if (x) { return true } return false }\n' +
    'export function negated(x: number): boolean { return !x }\n' +
    'export function pick(x: number): number { return x ? 1 : 0 }\n' +
    'export function loop(x: number): number { let n = 0; while (x && n < 1) { n++ } for (; n < 5 && !x;) { n += 10 } return n }\n' +
    'export function viaCall(x: number): boolean { return !!half(x) }\n' +
    'export function viaAssign(x: number): boolean { let y = 0.5; if (y = x) { return true } return false }\n' +
    'export function viaUpdate(x: number): number { let y = x; return (y++) || y === 1 ? 1 : 0 }\n' +
    'export function orElse(x: number): number { return x || 5 }\nexport function andThen(x: number): number { return x && 7 }\n' +
    'export function viaLambda(x: number): boolean { const same = (v: number): number => v; return !!same(x) }\n' +
    'export function viaCast(x: number): boolean { return !!ZEKCPP.as<number>(x) }\n');
  const main = `int main() {
  const number falsy[] = {0.0, -0.0, std::nan("")};
  const number truthy[] = {1.0, -2.5};
  int wrong = start != 1;
  for (number x : falsy)
    wrong += test(x) || !negated(x) || pick(x) != 0 || loop(x) != 10 || viaCall(x) || viaAssign(x) || orElse(x) != 5 ||
      viaLambda(x) || viaCast(x) ||
      (std::isnan(x) ? !std::isnan(andThen(x)) : andThen(x) != x || std::signbit(andThen(x)) != std::signbit(x));
  for (number x : truthy)
    wrong += !test(x) || negated(x) || pick(x) != 1 || loop(x) != 1 || !viaCall(x) || !viaAssign(x) || orElse(x) != x ||
      !viaLambda(x) || !viaCast(x) ||
      andThen(x) != 7;
  wrong += viaUpdate(-1.0) != 1 || viaUpdate(0.0) != 1 || viaUpdate(-2.0) != 1 || viaUpdate(std::nan("")) != 0;
  return wrong;
}
`;
  runsAsTheSource(t, text, main);
});

// Strings and integers as written, run, each main returning 0 where every value is the source's:
// "" tests false and "a" true (alone, joined, as literals, as the first of a choice), and the
// integers C++ deduces (a header's int, a sum a loop grows, a lambda's or a function's result)
// hold the source's numbers: 100000 * 100000 and the sum of 0 to 99999 leave the int range.
test('toCppCode: strings and integers keep the source\'s values when g++ runs them', async (t) => {
  const runs = [
    ['export function test(s: string): boolean { if (s) { return true } return false }\n' +
      'export function joined(s: string, t: string): number { return !(s + t) ? 0 : 1 }\n' +
      'export function literals(): boolean { return !"" && !!"a" && (`` ? false : true) }\n' +
      'export function orElse(s: string): string { return s || "none" }\n' +
      'export function andThen(s: string): string { return s && "then" }\n',
    'int main() {\n  return test("") + !test("a") * 2 + (joined("", "") != 0) * 4 + (joined("", "a") != 1) * 8 + ' +
      '!literals() * 16 + (orElse("") != "none" || orElse("a") != "a") * 32 + ' +
      '(andThen("") != "" || andThen("a") != "then") * 64;\n}\n', []],
    ['import "app.h"\nexport function area(n: Node): number { return n.count * n.count }\n' +
      'export function total(n: number): number { let t = 0; for (let i = 0; i < n; i++) { t += i } return t }\n' +
      'export function half(): number { const one = () => 1; return one() / 2 }\nfunction count(n: Node) { return n.count }\n' +
      'export function halves(n: Node): number { const c = () => n.count; return c() / 2 + count(n) / 2 }\n',
    'int main() {\n  Node n{0, nullptr, 100000};\n  Node three{0, nullptr, 3};\n  return (area(&n) != 1e10) + ' +
      '(total(100000) != 4999950000.0) * 2 + (half() != 0.5) * 4 + (halves(&three) != 3) * 8;\n}\n', ['app.h']],
    ['export function half(x: number) { if (x > 0) { return x / 2 } return 0 }\n' +
      'export function fact(n: number) { return n <= 1 ? 1 : n * fact(n - 1) }\n' +
      'export function pick(b: boolean, y: number) { if (b) { return 1 } return y }\n',
    'int main() {\n  return (half(3) != 1.5) + (half(-1) != 0) * 2 + (fact(5) != 120) * 4 + (pick(false, 0.5) != 0.5) * 8 + ' +
      '(pick(true, 0.5) != 1) * 16;\n}\n', []],
  ];
  for (const [source, main, headers] of runs) runsAsTheSource(t, await cpp(source), main, headers);
});

// A name a reference initialises names the referred object, and a name declared again in a
// block is the block's own, run: main returns 0 where every value is the source's.
test('toCppCode: shared objects and names of blocks keep the source\'s values when g++ runs them', async (t) => {
  const text = await cpp('import "app.h"\n' +
    'export function shared(p: ZEKCPP.Reference<Sized>): number { let c = p; c.count = 3; return p.count }\n' +
    'export function halved(): number { let x = 1; { let x = 2.5; x = x + 1 } x = x / 2; return x }\n' +
    'export function outer(): number { let h = 0.5; { let h = 1; h++ } let y = 0; y = h; return y }\n' +
    'export function tested(s: string): number { { let s = 1; s++ } if (s) { return 1 } return 0 }\n' +
    'export function owned(n: Node): number { { const n = new Sized(); if (n.count) { return 1 } } return n.count }\n' +
    'export function counted(n: number): number { let k = 0; for (let i = n; i; i = i - 1) { k++; if (k > 5) { return -1 } } ' +
    'return k }\n');
  runsAsTheSource(t, text, 'int main() {\n  Sized s{0};\n  Node three{0, nullptr, 3};\n' +
    '  return (shared(s) != 3 || s.count != 3) + (halved() != 0.5) * 2 + (outer() != 0.5) * 4 + ' +
    '(tested("") != 0 || tested("a") != 1) * 8 + (owned(&three) != 3) * 16 + ' +
    '(counted(2) != 2 || counted(std::nan("")) != 0) * 32;\n}\n', ['app.h']);
});

// A reference parameter returned by a function or a lambda of no result type is the caller's
// object, whose members a read of the call's result reads, run: main returns 0 where every
// value is the source's.
test('toCppCode: a returned reference is the caller\'s object when g++ runs it', async (t) => {
  const text = await cpp('import "app.h"\n' +
    'export function pick(a: ZEKCPP.Reference<Sized>, b: ZEKCPP.Reference<Sized>, first: boolean) { if (first) { return a } return b }\n' +
    'export function bump(a: ZEKCPP.Reference<Sized>): number { const same = (s: ZEKCPP.Reference<Sized>) => s; ' +
    'let held: ZEKCPP.Reference<Sized> = same(a); held.count = 7; return a.count }\n' +
    'export function raise(a: ZEKCPP.Reference<Sized>): number { const own = (s: ZEKCPP.Reference<Sized>) => s; ' +
    'pick(a, a, true).count = 8; own(a).count += 1; return pick(a, a, false).count + own(a).size() - 2 }\n');
  runsAsTheSource(t, text, 'int main() {\n  Sized a{1};\n  Sized b{2};\n  pick(a, b, true).count = 3;\n  pick(a, b, false).count = 4;\n' +
    '  auto&& held = pick(a, b, false);\n  held.count = 5;\n' +
    '  return (a.count != 3) + (b.count != 5) * 2 + (bump(a) != 7 || a.count != 7) * 4 + (raise(a) != 16 || a.count != 9) * 8;\n}\n' +
    'int Sized::size() const { return count; }\n', ['app.h']);
});

// Each turn of a `for` loop has its own copy of the name its head declares, which a lambda of
// the test, of the update or of the body reads as the turn leaves it, run: main returns 0 where
// every lambda kept gives what the source's closure gives.
test('toCppCode: lambdas of a loop\'s test, update and body read their turn\'s name when g++ runs them', async (t) => {
  const text = await cpp('import "kept.h"\n' +
    'export function tested(n: number): void { for (let i = 0; keep(() => i) && i < n; i++) {} }\n' +
    'export function updated(n: number): void { for (let i = 0; i < n; i++, keep(() => i)) {} }\n' +
    'export function bodies(n: number): void { for (let i = 0; i < n; i = i + 1) { i += 1; keep((): number => i) } }\n');
  assert.strictEqual(text, '#include "kept.h"\nvoid tested(number n) {\n    for(auto i = 0; keep([=]() { return i; }) && i < n; i++){}\n}\n' +
    'void updated(number n) {\n    for(auto i = 0; i < n; i++, keep([=]() { return i; })){}\n}\n' +
    'void bodies(number n) {\n    for(auto i = 0; i < n; i = i + 1){\n        i += 1;\n        keep([=]() -> number  { return i; });\n    }\n}\n');
  runsAsTheSource(t, text, `int main() {
  auto gives = [](std::vector<number> want) {
    bool same = kept.size() == want.size();
    for (size_t k = 0; same && k < want.size(); k++) same = kept[k]() == want[k];
    kept.clear();
    return !same;
  };
  tested(3);
  int wrong = gives({0, 1, 2, 3});
  updated(3);
  wrong += gives({1, 2, 3}) * 2;
  bodies(5);
  return wrong + gives({1, 3, 5}) * 4;
}
`, ['kept.h']);
});

test('toCppCode: the same bytes on repeat and in flight', async () => {
  const source = 'import { g } from "view.h"\nexport function f(a: string | null): number { return g(a) }\n' +
    'const unused = 2\nexport const u = KivCSSUnitType.PX\n';
  const first = await cpp(source, true);
  const all = await Promise.all(Array.from({ length: 8 }, () => cpp(source, true)));
  for (const out of all) assert.strictEqual(out, first);
});

test('toCpp: code and map below outDir, dead code gone, unsafe paths refused', async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zek-cpp-'));
  try {
    const root = path.join(dir, 'src');
    fs.mkdirSync(path.join(root, 'pages'), { recursive: true });
    const filename = path.join(root, 'pages', 'index.zek');
    fs.writeFileSync(filename, 'function unused() {}\nconst kept = 1\nexport function use(): number { return kept }\n');
    const outDir = path.join(dir, 'out');
    const options = (output, input = {}) => Buffer.from(JSON.stringify({
      input: { filename, root, ...input },
      output: { outDir, extname: 'cpp', noColor: true, ...output },
    }));
    const result = JSON.parse(await zek.toCpp(options({ sourceMap: path.join(dir, 'maps') })));
    assert.strictEqual(result.filename, 'pages/index.cpp');
    const code = fs.readFileSync(path.join(outDir, 'pages', 'index.cpp'), 'utf8');
    assert.strictEqual(code, 'const auto kept = 1;\nnumber use() {\n    return kept;\n}\n');
    printed.push({ code: filename, text: code });
    const map = JSON.parse(fs.readFileSync(path.join(dir, 'maps', 'pages', 'index.cpp.map'), 'utf8'));
    assert.strictEqual(map.version, 3);

    // Comments are kept when asked for; one is all an empty block holds.
    fs.writeFileSync(filename, '// lead\nexport function use(): void { /* nothing yet */ }\n');
    await zek.toCpp(options({}, { comments: true }));
    const commented = fs.readFileSync(path.join(outDir, 'pages', 'index.cpp'), 'utf8');
    assert.strictEqual(commented, '// lead\nvoid use() {\n/* nothing yet */ }\n');
    printed.push({ code: filename, text: commented });
    // A refused form writes nothing.
    fs.writeFileSync(filename, 'use()\n');
    await assert.rejects(zek.toCpp(options({})), /a statement outside a function cannot be written as C\+\+/);
    assert.strictEqual(fs.readFileSync(path.join(outDir, 'pages', 'index.cpp'), 'utf8'), commented);

    const refused = [
      [{ extname: 'cpp/../../escaped' }, /extname `cpp\/..\/..\/escaped` holds a path separator/],
      [{ outFilename: '' }, /outFilename `` is empty/],
      [{ outFilename: '.' }, /names a directory/],
      [{ outFilename: 'sub/' }, /names a directory/],
      [{ outFilename: '.manifest.json', extname: 'json' }, /manifest/],
      [{ outDir: outDir + '\0x' }, /option `outDir` holds a NUL byte/],
    ];
    fs.writeFileSync(filename, 'export const kept = 1\n');
    for (const [output, message] of refused) await assert.rejects(zek.toCpp(options(output)), message);
    const written = [];
    const walk = (d) => {
      for (const e of fs.readdirSync(d, { withFileTypes: true })) {
        const p = path.join(d, e.name);
        if (e.isDirectory()) walk(p);
        else written.push(path.relative(dir, p));
      }
    };
    walk(dir);
    assert.deepStrictEqual(written.sort(), ['maps/pages/index.cpp.map', 'out/pages/index.cpp', 'src/pages/index.zek']);
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

// The headers the programs above include: stand-ins for the user's own, declaring what the
// programs take from them.
const HEADERS = {
  'native.h': 'extern number a;\nvoid f(number);\n',
  'view.h': 'number g(std::string);\n',
  'app.h': 'struct Node { number value; Node* next; int count; };\nint size(Node*);\nstruct Text : Node {};\nusing Slot = std::variant<Node*, Text*>;\n' +
    'struct Numbers { const number* begin() const; const number* end() const; };\n' +
    'struct Point { Point(); Point(std::initializer_list<std::pair<std::string, number>>); };\n' +
    'struct Sized { int count; int size() const; };\n',
  'kept.h': 'inline std::vector<std::function<number()>> kept;\ntemplate <class F> bool keep(F f) { kept.push_back(f); return true; }\n',
};

// What the C++ text takes from the runtime it is compiled against, declared as the road
// describes it: the number type, the UI blocks and their vector factories, the CSS enums
// reached as Type::Member, and the standard names the text writes (std::string, std::any, the
// std::get of a shared-data read).
const PRELUDE = `#include <any>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <variant>
#include <vector>
using number = double;
struct KivNativeViewBlock;
struct KivElementBlock;
struct KivSharedBlockVector {};
template <class... Blocks> KivSharedBlockVector createNativeViewSharedBlockVector(Blocks...);
template <class... Blocks> KivSharedBlockVector createElementSharedBlockVector(Blocks...);
enum KivCSSUnitType { PX };
enum KivCSSFlexDirectionType { Row, Column };
`;

test('every C++ text above is C++ that g++ reads', (t) => {
  if (spawnSync('g++', ['--version']).error) return t.skip('g++ is not installed');
  assert.notDeepStrictEqual(printed, []);
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zek-cpp-gxx-'));
  try {
    for (const [name, text] of Object.entries(HEADERS)) fs.writeFileSync(path.join(dir, name), text);
    // One translation unit: each text in a namespace of its own, its lines named after it.
    const units = [...new Map(printed.map((p) => [p.text, p])).values()];
    let file = PRELUDE;
    units.forEach((u, i) => { file += `namespace text${i} {\n#line 1 "text${i}"\n${u.text}}\n`; });
    fs.writeFileSync(path.join(dir, 'all.cpp'), file);
    const gxx = spawnSync('g++', ['-std=c++20', '-fsyntax-only', '-I', dir, path.join(dir, 'all.cpp')], { encoding: 'utf8' });
    const failed = new Set([...gxx.stderr.matchAll(/^text(\d+):\d+:\d+: error/gm)].map((m) => Number(m[1])));
    const shown = [...failed].map((i) => `--- from ${JSON.stringify(units[i].code)}:\n${units[i].text}`).join('\n');
    assert.strictEqual(gxx.status, 0, `${gxx.stderr}\n${shown}`);
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});
