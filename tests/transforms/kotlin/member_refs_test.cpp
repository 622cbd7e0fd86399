// Member references Kotlin reads otherwise than the source: optional calls of methods,
// this["k"] reads of class members and functions read as values, printed as Kotlin; and the
// constructs the pass refuses.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "kotlin_pass_support.h"
#include "transforms/kotlin/member_refs.h"

namespace zek::kotlin_pass_test {
namespace {

// The messages of what the pass refuses in `src`, in order.
std::vector<std::string> refusals_of(const char* src) {
  std::vector<std::string> got;
  kotlin_after(src, [&](ast::Module& m) {
    for (const auto& d : kotlin::rewrite_member_refs(m)) got.emplace_back(d.first_message());
  });
  return got;
}

TEST(MemberRefRewriter, Table) {
  expect_table(
      {
          // A name the module declares only as a method is called; one it declares as a
          // property (of function type) too, or not at all, is invoked if present.
          {"interface L { on?(x: number): void; done?: () => void } class C { m() {} } l.on?.(1); l?.on?.(2); c.m?.();"
           " l.done?.(); x.other?.();",
           "interface L {\n    fun on(x: Number) {}\n    var done: () -> Unit?\n}\nopen class C {\n    open fun m() {}\n}\n"
           "l.on(1)\nl?.on(2)\nc.m()\nl.done?.invoke()\nx.other?.invoke()\n"},
          {"interface A { f(): void } class B { f: () => void = g } a.f?.();",
           "interface A {\n    fun f()\n}\nopen class B {\n    open var f: () -> Unit = g\n}\na.f?.invoke()\n"},
          // this["k"] names the member k of the class around it (in backticks when k is no
          // identifier); other keys, other objects and members of another class stay.
          {"class K { 'a-b' = 1; ok = 2; m() { return this['a-b'] + this['ok'] + this['no'] + o['ok']; }"
           " n() { class In { p = 1; q() { return this['ok']; } } this['a-b'] = 3; } }",
           "open class K {\n    open var `a-b` = 1\n    open var ok = 2\n    open fun m() {\n"
           "        return this.`a-b` + this.ok + this[\"no\"] + o[\"ok\"]\n    }\n    open fun n() {\n"
           "        open class In {\n            open var p = 1\n            open fun q() {\n                return this[\"ok\"]\n"
           "            }\n        }\n        this.`a-b` = 3\n    }\n}\n"},
          // A number names the member its text names: this[4], this["4"] and this[0x4] read
          // the member 4; an index the class declares no member for stays.
          {"class N { 4 = 1; 0x10 = 2; 5() {} m() { return this[4] + this['4'] + this[0x4] + this[16] + this[5]() + this[6]; } }",
           "open class N {\n    open var `4` = 1\n    open var `16` = 2\n    open fun `5`() {}\n    open fun m() {\n"
           "        return this.`4` + this.`4` + this.`4` + this.`16` + this.`5`() + this[6]\n    }\n}\n"},
      },
      kotlin::rewrite_member_refs, kotlin_after);
}

// A function declaration or a method read as a value (not called) is a function reference;
// a name something else binds too stays as it is.
TEST(MemberRefRewriter, FunctionsReadAsValues) {
  expect_table(
      {
          // Called or constructed, a function stays a call; a function reading a property stays.
          {"function f() {} function g(h) {} g(f); const k = f; f(); new f(); x.f; g(f.name);",
           "fun f() {}\nfun g(h) {}\ng(::f)\nval k = ::f\nf()\nf()\nx.f\ng(::f.name)\n"},
          // A name that something else binds too (a parameter, a second declaration) stays.
          {"function f() {} function t(f) { g(f); } function u() {} let u2 = u; function u() {}",
           "fun f() {}\nfun t(f) {\n    g(f)\n}\nfun u() {}\nvar u2 = u\nfun u() {}\n"},
          {"class C { m() {} p = 1; static s() {} run() { g(this.m); g(this.p); this.m(); g(this.s); } }",
           "open class C {\n    open fun m() {}\n    open var p = 1\n    open fun s() {}\n    open fun run() {\n"
           "        g(this::m)\n        g(this.p)\n        this.m()\n        g(this.s)\n    }\n}\n"},
          {"class C { m() {} } interface I { p: () => void; q(): void } function t(c: C, i: I) { g(c.m); g(i.p); g(i.q); }",
           "open class C {\n    open fun m() {}\n}\ninterface I {\n    var p: () -> Unit\n    fun q()\n}\n"
           "fun t(c: C, i: I) {\n    g(c::m)\n    g(i.p)\n    g(i::q)\n}\n"},
          // Decorators name no values.
          {"function f() {} @dec(f) class D { @f x = 1 }", "fun f() {}\n@dec(f)\nopen class D {\n    @f\n    open var x = 1\n}\n"},
          // Nor do supertypes, though a function of the name is declared (an interface merged with it).
          {"interface A { n: number } function A() {} class C extends A implements A { } g(A);",
           "interface A {\n    var n: Number\n}\nfun A() {}\nopen class C : A, A {\n}\ng(::A)\n"},
      },
      kotlin::rewrite_member_refs, kotlin_after);
}

// Library calls that Kotlin reads otherwise are written in the form that keeps their meaning:
// the conversions String(x) and Number(x), a number literal seeding reduce, and the typed
// parse of JSON text a cast asks for. A name the module binds itself, another count of
// arguments, a seed that is no literal, a cast to nothing in particular and one inside a
// generic function stay.
TEST(MemberRefRewriter, LibraryCalls) {
  expect_table(
      {
          {"const t = String(n) + String(a + b) + String(f(x)) + String(1) + String(o.k);",
           "val t = n.toString() + (a + b).toString() + f(x).toString() + (1).toString() + o.k.toString()\n"},
          {"const v = Number(s) + new Number(s) + Number(a + b);",
           "val v = ZEKNumber(s) + ZEKNumber(s) + ZEKNumber(a + b)\n"},
          {"String(); String(...xs); Number(a, b); Number(); String<T>(a);",
           "String()\nString(*xs.toTypedArray())\nNumber(a, b)\nNumber()\nString<T>(a)\n"},
          {"function String(x) { return x; } String(1); function t(Number) { return Number(s) + new Number(s); }",
           "fun String(x) {\n    return x\n}\nString(1)\nfun t(Number) {\n    return Number(s) + Number(s)\n}\n"},
          {"xs.reduce((a, x) => a + x, 0); xs.reduceRight(f, -1.5); xs.reduce(f, n); xs.reduce(f); xs.reduce<T>(f, 0); xs.sum(f, 0);",
           "xs.reduce(fun(a, x) = a + x, 0 as Number)\nxs.reduceRight(f, -1.5 as Number)\nxs.reduce(f, n)\nxs.reduce(f)\n"
           "xs.reduce<T>(f, 0)\nxs.sum(f, 0)\n"},
          {"const p = JSON.parse(t) as P; const q = JSON.parse(t) as any; const r = JSON.parse(t, f) as P;"
           " const s = JSON.parse<P>(t) as P; function g<T>(t: string) { return JSON.parse(t) as T[]; }",
           "val p = JSON.parse<P>(t)\nval q = JSON.parse(t) as Any\nval r = JSON.parse(t, f) as P\n"
           "val s = JSON.parse<P>(t) as P\nfun <T> g(t: String) {\n    return JSON.parse(t) as ZEKArray<T>\n}\n"},
          {"function h(JSON) { return JSON.parse(t) as P; }", "fun h(JSON) {\n    return JSON.parse(t) as P\n}\n"},
          // The methods of a string that Kotlin's String has with another meaning; an optional
          // string, a receiver of no declared type and a pattern that is no text stay.
          {"function t(s: string, n: number, o?: string) { return s.includes('a') + s.replace('a', 'b') + s.replace(s, '')"
           " + s.padStart(4, '0') + s.padEnd(n) + s.padStart(n + 1, 'x') + 'ab'.includes(s) + o.includes('x') + x.includes('y')"
           " + s.replace(/a/, 'b') + x.slice(1); }",
           "fun t(s: String, n: Number, o: String?) {\n    return s.contains(\"a\") + s.replaceFirst(\"a\", \"b\")"
           " + s.replaceFirst(s, \"\") + s.padStart(4, \"0\"[0]) + s.padEnd(n.toInt()) + s.padStart((n + 1).toInt(), \"x\"[0])"
           " + \"ab\".contains(s) + o.includes(\"x\") + x.includes(\"y\") + s.replace(\"a\".toRegex(), \"b\") + x.slice(1)\n}\n"},
          // An error's message, which Kotlin may hold null, is the empty one then; a class of
          // the module with a message of its own, an optional error and a name of another type
          // keep theirs.
          {"class E2 extends Error { constructor(m: string) { super(m); } } class Own extends E2 { message: string = ''; }\n"
           "function t(e: Error, x: E2, o: Own, p?: Error, q: Foo) { return e.message + x.message.length + o.message + p.message"
           " + q.message; }\nfunction u(e: Throwable) { e.message; (e as E2).message; (e as Foo).message; }",
           "open class E2 : Error {\n    constructor(m: String){\n        super(m)\n    }\n}\nopen class Own : E2 {\n"
           "    open var message: String = \"\"\n}\nfun t(e: Error, x: E2, o: Own, p: Error?, q: Foo) {\n"
           "    return (e.message ?: \"\") + (x.message ?: \"\").length + o.message + p.message + q.message\n}\n"
           "fun u(e: Throwable) {\n    (e.message ?: \"\")\n    ((e as E2).message ?: \"\")\n    (e as Foo).message\n}\n"},
      },
      kotlin::rewrite_member_refs, kotlin_after);
}

// What the Kotlin text has no form for is refused where it stands.
// A class without static members read as a value is its class reference; where its name is no
// value, a class with static members (read as its companion object) and a name bound otherwise
// stay.
TEST(MemberRefRewriter, ClassesReadAsValues) {
  expect_table(
      {
          {"class A {} function f() { return A; } const c = A; g(A, [A], { k: A }, x ? A : null);",
           "open class A {\n}\nfun f() {\n    return A::class\n}\nval c = A::class\n"
           "g(A::class, _zA(A::class), object : ZEKJSONObject() {\n    var k = A::class\n"
           "}, x ? A::class : null)\n"},
          {"class A {} class D extends A implements A {} new A(); A.n; A?.n; A['n']; A(); x instanceof A; typeof A;"
           " let t: A;\n@dec(A) class E {}\nexport default A;",
           "open class A {\n}\nopen class D : A, A {\n}\nA()\nA.n\nA?.n\nA[\"n\"]\nA()\nx is A\n"
           "ZEKAndroid.`typeof`(A)\nvar t: A\n@dec(A)\nopen class E {\n}\n"},
          {"class B { static k = 1; } class A {} function t(A) { return A; } import { C } from 'p.c'; g(B, A, C);"
           " class F {} function F() {}",
           "open class B {\n    open var k = 1\n}\nopen class A {\n}\nfun t(A) {\n    return A\n}\n"
           "import p.c.C\ng(B, A, C)\nopen class F {\n}\nfun F() {}\n"},
          // An enum class has no companion object: read as a value, it is its class reference.
          {"enum E { K } g(E, E.K, typeof E); enum F { L } function F() {} g(F);",
           "enum class E(override val value: Int) : ZEKEnumInt {\n    K\n}\ng(E::class, E.K, ZEKAndroid.`typeof`(E))\n"
           "enum class F(override val value: Int) : ZEKEnumInt {\n    L\n}\nfun F() {}\ng(F)\n"},
      },
      kotlin::rewrite_member_refs, kotlin_after);
}

TEST(MemberRefRewriter, RefusesConstructsWithoutKotlinForm) {
  struct Row {
    const char* src;
    std::vector<std::string> messages;
  } rows[] = {
      {"function* g() { yield 1; yield* h(); }",
       {"a generator function cannot be written as Kotlin", "`yield` cannot be written as Kotlin",
        "`yield` cannot be written as Kotlin"}},
      {"class A { *items() {} } const o = { *g() {} };",
       {"a generator function cannot be written as Kotlin", "a generator function cannot be written as Kotlin"}},
      {"async function t() { for await (const x of xs) {} }", {"`for await` cannot be written as Kotlin"}},
      // Kotlin suspends only in a coroutine: an `await` of the module's own code has none, one
      // in an async function or arrow has.
      {"async function f() { await g(); const h = async () => await g(); return h } const v = await f();"
       " if (v) { await f() } class A { x = await f() }",
       {"a top-level `await` cannot be written as Kotlin", "a top-level `await` cannot be written as Kotlin",
        "a top-level `await` cannot be written as Kotlin"}},
      {"delete o.a; delete o[k];", {"`delete` cannot be written as Kotlin", "`delete` cannot be written as Kotlin"}},
      // Kotlin's `&&` and `||` take Booleans alone: an operand that is a string, number or null
      // (given back as it is) has no Kotlin form; names and calls, whose tests other passes
      // write, are left.
      {"const n = a || 'x'; const m = (b && 0); if (c || null) g(); const t = d || `t${e}`; const ok = a || b && f();",
       {"`||` of a value that is no Boolean (a string, number or null, which the operator gives back as it is) "
        "cannot be written as Kotlin",
        "`&&` of a value that is no Boolean (a string, number or null, which the operator gives back as it is) "
        "cannot be written as Kotlin",
        "`||` of a value that is no Boolean (a string, number or null, which the operator gives back as it is) "
        "cannot be written as Kotlin",
        "`||` of a value that is no Boolean (a string, number or null, which the operator gives back as it is) "
        "cannot be written as Kotlin"}},
      // A member of the runtime's JSON object read or written by name (through an optional
      // chain too); the members every Kotlin object has, its keyed get, a name of another type
      // or bound elsewhere with another, and an object of no name are left.
      {"function f(o: ZEKJSONObject, p?: ZEKJSONObject | null) { o.a = 1; return o.a + p?.b + o.toString() + o.get('k') + "
       "o.k.j; }\nfunction h(o: Foo) { return o.a + _zO().c; }",
       {"the member `a` of an object of no declared class or interface (a ZEKJSONObject in Kotlin, which holds its "
        "members by key only) cannot be written as Kotlin",
        "the member `a` of an object of no declared class or interface (a ZEKJSONObject in Kotlin, which holds its "
        "members by key only) cannot be written as Kotlin",
        "the member `b` of an object of no declared class or interface (a ZEKJSONObject in Kotlin, which holds its "
        "members by key only) cannot be written as Kotlin",
        "the member `k` of an object of no declared class or interface (a ZEKJSONObject in Kotlin, which holds its "
        "members by key only) cannot be written as Kotlin"}},
      // Every enum class has a `value` (the runtime's enum interfaces), a `name` and an `ordinal`.
      {"enum E { value, 'name' = 2, ordinal, Value, names } function f() { enum F { value } }",
       {"an enum member named `value`, a name every enum class declares, cannot be written as Kotlin",
        "an enum member named `name`, a name every enum class declares, cannot be written as Kotlin",
        "an enum member named `ordinal`, a name every enum class declares, cannot be written as Kotlin",
        "an enum member named `value`, a name every enum class declares, cannot be written as Kotlin"}},
      {"class A { [k] = 1; [k2]() {} ['lit'] = 2; [3] = 4; static [s] = 5 }",
       {"a class member with a computed name cannot be written as Kotlin",
        "a class member with a computed name cannot be written as Kotlin",
        "a class member with a computed name cannot be written as Kotlin"}},
      {"async function t() { for (const x of xs) { await x; } const o = { [k]: 1 }; -x; void x; }", {}},
      // A function reference has the function's name, and no other member a function value has.
      {"function f() {} class C { m() {} n() {} r(c: C) { g(this.m.call); g(c.m.n); f.bind(null); g(f?.x, f['k']);"
       " g(f.name, this.m.name, c.m.name, c.n, o.f.x); } }",
       {"reading `call` of a function value cannot be written as Kotlin",
        "reading `n` of a function value cannot be written as Kotlin",
        "reading `bind` of a function value cannot be written as Kotlin",
        "reading `x` of a function value cannot be written as Kotlin",
        "reading a computed member of a function value cannot be written as Kotlin"}},
      // A name the printer would read as one the passes made cannot be read as this.name; the
      // same name the class does not declare, or read from another object, is left to the index.
      {"class A { 'a*b' = 1; 'x__overload__1' = 2; m() { return this['a*b'] + this['x__overload__1'] + this['c*d'] + o['a*b']; } }",
       {"reading the member \"a*b\" as this[...] cannot be written as Kotlin",
        "reading the member \"x__overload__1\" as this[...] cannot be written as Kotlin"}},
      // Printed as they stand these are no Kotlin: `#c`, `10n`, an interface member `(n: number): string`.
      {"class W { #c = 0; #m() {} n() { return this.#c + 10n; } }",
       {"the private name `#c` cannot be written as Kotlin", "the private name `#m` cannot be written as Kotlin",
        "the private name `#c` cannot be written as Kotlin", "a BigInt literal cannot be written as Kotlin"}},
      {"interface F { (n: number): string; new (s: string): F; m(): void } function f() { interface G { (): void } }",
       {"a call signature cannot be written as Kotlin", "a construct signature cannot be written as Kotlin",
        "a call signature cannot be written as Kotlin"}},
      // A class expression without a name is an object expression, which takes no constructor.
      {"const P = class { constructor(public x: number) {} }; const Q = class R { constructor() {} }; const S = class { y = 1 };",
       {"a constructor of a class expression without a name cannot be written as Kotlin"}},
      // A BigInt key is the key's text, and a bigint literal type is no value.
      {"const o = { 10n: 1 }; function f(): void { let t: 10n; }", {}},
      // A top-level Kotlin property starts with a value; a local may wait for its first write.
      {"let n: number; function f(): void { let m: number; m = 1; n = m; }",
       {"a top-level variable without a value (Kotlin's top-level properties start with one; give it a value, or a "
        "type that takes `undefined`) cannot be written as Kotlin"}},
  };
  for (const auto& r : rows) EXPECT_EQ(refusals_of(r.src), r.messages) << r.src;
}

// The methods of a string or a number that have no Kotlin form are refused where they stand.
TEST(MemberRefRewriter, RefusesLibraryCallsWithoutKotlinForm) {
  const std::pair<const char*, std::vector<std::string>> rows[] = {
      {"function t(s: string) { return s.slice(1, 2) + 'ab'.charCodeAt(0); }",
       {"`slice` of a string (a range in Kotlin, where `substring` takes the indexes) cannot be written as Kotlin",
        "`charCodeAt` of a string cannot be written as Kotlin"}},
      {"function t(s: string, r: string) { return s.replace('a', r) + s.replace('a', '$&!') + s.includes('a', 2); }",
       {"`replace` of a text in a string by other than a plain text without `$` cannot be written as Kotlin",
        "`replace` of a text in a string by other than a plain text without `$` cannot be written as Kotlin",
        "`includes` of a string from a position cannot be written as Kotlin"}},
      // Nor has a number's format, unless the module declares a member of its name.
      {"function t(x: number) { return x.toFixed(2) + (x + 1).toPrecision(3) + x.toExponential(); }",
       {"`toFixed` of a number cannot be written as Kotlin", "`toPrecision` of a number cannot be written as Kotlin",
        "`toExponential` of a number cannot be written as Kotlin"}},
      {"class Money { toFixed(d: number): string { return ''; } } function t(m: Money) { return m.toFixed(2); }", {}},
      {"function t(s: string, p: string) { return s.padStart(3, 'ab') + s.padEnd(3, p) + s.padStart(); }",
       {"`padStart` of a string with a padding of other than one character cannot be written as Kotlin",
        "`padEnd` of a string with a padding of other than one character cannot be written as Kotlin",
        "`padStart` of a string with a padding of other than one character cannot be written as Kotlin"}},
  };
  for (const auto& [src, messages] : rows) EXPECT_EQ(refusals_of(src), messages) << src;
}

// A generic function read as a value takes its type parameters from the function type the
// value is given; where it is given none, kotlinc cannot infer them, and the name is refused.
TEST(MemberRefRewriter, RefusesGenericFunctionsReadAsValuesOfNoFunctionType) {
  const std::string decl = "function named<T>(v: T): T { return v }\n";
  const std::string refused =
      "the generic function `named` read as a value of no function type cannot be written as Kotlin, which cannot "
      "infer its type parameters there; give the value a function type";
  struct Row {
    const char* src;
    size_t refusals;
  } rows[] = {
      {"const a = named; let b = (named); let c: any = named;", 3},
      {"class K { x = named; y: (v: number) => number = named }", 1},
      {"function m() { return named } const k = () => named; function n(): any { return named }", 3},
      {"const h = named as (v: number) => number;", 1},
      // A function type to infer from: a declared one, a parameter's, a declared result.
      {"type F = (v: number) => number; const a: F = named; let b: ((v: number) => number) | null = named;\n"
       "take(named); [1].map(named); const o = { f: named }; function m(): (v: number) => number { return named }\n"
       "const k = (): ((v: number) => number) => named; let c = named(1);",
       0},
      // Another binding of the name, and a function without type parameters.
      {"function m() { let named = 1; const a = named; } function plain(v: number): number { return v } const p = plain;",
       0},
  };
  for (const auto& r : rows) {
    std::vector<std::string> got;
    kotlin_after(decl + r.src, [&](ast::Module& m) {
      for (const auto& d : kotlin::rewrite_member_refs(m)) got.emplace_back(d.first_message());
    });
    EXPECT_EQ(got, std::vector<std::string>(r.refusals, refused)) << r.src;
  }
}

// Destructuring patterns are refused where they stand, the outermost one of a nest once.
TEST(MemberRefRewriter, RefusesDestructuring) {
  struct Row {
    const char* src;
    std::vector<std::string> messages;
  } rows[] = {
      {"const [a, [b]] = xs; function f({ x }) {} const g = ([y]) => y;",
       {"an array destructuring pattern cannot be written as Kotlin; bind its elements one by one",
        "an object destructuring pattern cannot be written as Kotlin; bind its members one by one",
        "an array destructuring pattern cannot be written as Kotlin; bind its elements one by one"}},
      {"const a = 1; function f(x) { return x; }", {}},
  };
  for (const auto& r : rows) EXPECT_EQ(refusals_of(r.src), r.messages) << r.src;
}

}  // namespace
}  // namespace zek::kotlin_pass_test

namespace zek::kotlin_pass_test {
namespace {

// A class's members are looked up alike however many it has: a few are searched where they
// stand, more through the table made on the first lookup. A name is a method only where every
// member of that name is an instance method.
TEST(ClassMembers, SameLookupsForFewAndManyMembers) {
  const std::string members =
      "m() {} static s() {} get g(): number { return 1; } set g(v: number) {} p = 1; mixed() {} mixed = 2; 'k-q'() {}";
  std::string padding;
  for (int i = 0; i < 8; ++i) padding += " z" + std::to_string(i) + " = " + std::to_string(i) + ";";
  struct Lookup {
    const char* name;
    bool declares;
    bool method_only;
  };
  const Lookup lookups[] = {{"m", true, true},     {"s", true, false},   {"g", true, false},    {"p", true, false},
                            {"mixed", true, false}, {"k-q", true, true}, {"none", false, false}, {"z1", false, false}};
  for (const bool many : {false, true}) {
    ast::Module m = pass_test::parse_module("class C { " + members + (many ? padding : "") + " }");
    const ast::Class& c = *m.body[0].as<ast::Stmt>().as<ast::Decl>().as<ast::ClassDecl>().class_;
    ASSERT_EQ(c.body.size() > 8, many);
    const kotlin::ClassMembers found(c);
    for (const auto& l : lookups) {
      const bool padded = std::string_view(l.name) == "z1" && many;
      EXPECT_EQ(found.declares(Atom(l.name)), l.declares || padded) << l.name << (many ? " (many)" : " (few)");
      EXPECT_EQ(found.declares_method_only(Atom(l.name)), l.method_only) << l.name << (many ? " (many)" : " (few)");
    }
  }
}

}  // namespace
}  // namespace zek::kotlin_pass_test
