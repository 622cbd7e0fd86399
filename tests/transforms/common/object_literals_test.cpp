#include <gtest/gtest.h>

#include <string>

#include "pass_test_support.h"
#include "transforms/common/object_literals.h"
#include "transforms/toolkit/build.h"

namespace zek::transforms {
namespace transforms_common_object_literals_test {

using namespace zek::pass_test;

struct Case {
  const char* name;
  const char* src;
  const char* want;
};

// A stand-in for a target's builder: Name({...the literal...}).
ast::Expr build(SourceSpan span, std::string_view name, ast::Opt<ast::Box<ast::TsTypeParamInstantiation>>,
                const ast::List<ast::ObjectLitItem>& props) {
  ast::Box<ast::Expr> lit(ast::Expr(ast::ObjectLit{SourceSpan(), props}));
  return std::move(*tk::call({.span = span, .callee = tk::ident_expr({.span = SourceSpan(), .name = Atom(name)}),
                              .args = tk::args(std::move(lit))}));
}

// The members of each object type alias of `src`.
TypeLitTable table_of(const char* src) {
  TypeLitTable table;
  auto m = parse(src);
  for (auto& item : m.body) {
    auto& alias = *item.as<ast::Stmt>().as<ast::Decl>().as<ast::Box<ast::TsTypeAliasDecl>>();
    table.insert_or_assign(alias.id.sym, alias.type_ann->as<ast::TsTypeLit>().members);
  }
  return table;
}

TEST(ObjectLitLowering, Constructions) {
  HygieneHolder h;
  const Case cases[] = {
      {"typed declarations", "let a: Foo = { x: 1 }; let b: Foo[] = [{ x: 1 }, y]; let c: number[] = [1];",
       "let a = Foo({ x: 1 }); let b = [Foo({ x: 1 }), y] as Foo[]; let c = [1] as number[];"},
      {"left alone", "let d: ZEKJSONObject = { x: 1 }; let e: Foo | null = { x: 1 }; let g = { x: 1 };",
       "let d: ZEKJSONObject = { x: 1 }; let e: Foo | null = { x: 1 }; let g = { x: 1 };"},
      {"JSON object cast", "let f = { x: 1 } as ZEKJSONObject; g({ a: { b: 1 } as ZEKJSONObject });",
       "let f: ZEKJSONObject = { x: 1 }; g({ a: { b: 1 } });"},
      {"union casts", "h({ a: 1 } as Foo | null); h([{ a: 1 }] as (Foo | null)[]);",
       "h({ a: 1 } as Foo | null); h([Foo({ a: 1 })] as (Foo | null)[]);"},
      {"array builders", "zekArrayOf<Foo>({ a: 1 }, x); _zA<Bar>({ b: 2 }); zekArrayOf<ZEKJSONObject>({ c: 3 });",
       "zekArrayOf<Foo>(Foo({ a: 1 }), x); _zA<Bar>(Bar({ b: 2 })); zekArrayOf<ZEKJSONObject>({ c: 3 });"},
      {"class properties", "class C { x: ZEKJSONObject = { a: 1 }; n: number[] = [1, 2]; s: string[] = ['a']; f: Foo = { b: 1 }; }",
       "class C { x = { a: 1 }; n: number[] = [1, 2]; s = ['a'] as string[]; f = Foo({ b: 1 }); }"},
      {"assign calls", "let z = ZEKJSONObject.assign(a, b) as Foo;", "let z = ZEKJSONObject.assign<Foo>(a, b) as Foo;"},
      {"nested member types", "h({ inner: { a: 1 }, list: [{ a: 2 }], n: { c: 3 }, other: { d: 4 } } as Outer);",
       "h(Outer({ inner: Inner({ a: 1 }), list: [Inner({ a: 2 })] as Inner[], n: { c: 3 }, other: { d: 4 } }));"},
  };
  for (const auto& c : cases) {
    auto m = parse(c.src);
    lower_object_literals(m.body, table_of("type Outer = { inner: Inner; list: Inner[]; n: number }"), build);
    expect_printed(m, print(parse(c.want), false), c.name);
  }
}

// An interface has no constructor: a literal typed by one of the module's interfaces is an
// object implementing it, printed here as Kotlin.
TEST(ObjectLitLowering, InterfaceObjects) {
  HygieneHolder h;
  const Case cases[] = {
      {"declared members override with their types, a left-out optional one starts as null",
       "interface P { x: number; y?: string; z?: number; } const p: P = { x: 1, y: 'b' };",
       "interface P {\n    var x: Number\n    var y: String?\n    var z: Number?\n}\nval p = object : P {\n"
       "    override var x: Number = 1\n    override var y: String? = \"b\"\n    override var z: Number? = null\n}\n"},
      {"methods, shorthands, members of extended interfaces and extra members",
       "interface B { m(): void } interface I extends B { n: number } function f(n: number) { return { n, m() {}, k: 2 } as I; }",
       "interface B {\n    fun m()\n}\ninterface I : B {\n    var n: Number\n}\nfun f(n: Number) {\n    return object : I {\n"
       "        override var n: Number = n\n        override fun m() {}\n        open var k = 2\n    }\n}\n"},
      {"a nested literal takes its member's interface",
       "interface J { q: number } interface I { j: J } const i: I = { j: { q: 1 } };",
       "interface J {\n    var q: Number\n}\ninterface I {\n    var j: J\n}\nval i = object : I {\n"
       "    override var j: J = (object : J {\n        override var q: Number = 1\n    })\n}\n"},
      // So does a class property's (in parentheses: a bare class expression there would
      // declare a nested class).
      {"a class property typed by an interface", "interface J { q: number } class C { j: J = { q: 1 }; }",
       "interface J {\n    var q: Number\n}\nopen class C {\n    open var j = (object : J {\n"
       "        override var q: Number = 1\n    })\n}\n"},
      // The members of a generic interface (and of one it extends) take its type arguments.
      {"type arguments", "interface B<T> { v: T; w?: T[]; } interface N<M> extends B<M> { n: string; } const b: N<number> = { v: 1, n: 'x' };",
       "interface B<T> {\n    var v: T\n    var w: ZEKArray<T>?\n}\ninterface N<M> : B<M> {\n    var n: String\n}\n"
       "val b = object : N<Number> {\n    override var v: Number = 1\n    override var n: String = \"x\"\n"
       "    override var w: ZEKArray<Number>? = null\n}\n"},
      // Accessor signatures declare properties, with the type the getter gives or the setter takes.
      {"accessor signatures", "interface I { get x(): number; set x(v: number); set y(v: string); } const i: I = { x: 1, y: 'a' };",
       "interface I {\n    var x: Number\n    var y: String\n}\nval i = object : I {\n    override var x: Number = 1\n"
       "    override var y: String = \"a\"\n}\n"},
      {"every declaration of a merged interface", "interface M { a: number; } interface M { b?: string; } const m: M = { a: 1 };",
       "interface M {\n    var a: Number\n}\ninterface M {\n    var b: String?\n}\nval m = object : M {\n"
       "    override var a: Number = 1\n    override var b: String? = null\n}\n"},
      {"an entry no member can stand for keeps the construction",
       "interface I { a: number } const i: I = { ...o, a: 1 };",
       "interface I {\n    var a: Number\n}\nval i = I(object : ZEKJSONObject() {\n    ...o\n    var a: Number = 1\n})\n"},
  };
  for (const auto& c : cases) {
    auto m = parse(c.src);
    lower_object_literals(m.body, {}, build);
    EXPECT_EQ(print_kotlin(m), c.want) << c.name;
  }
}

// A literal returned from a function with a declared return type, or passed to a parameter
// of the module's functions, constructors or this class's methods, takes the type declared
// there when that is an object type of the module; other literals stay as they are.
TEST(ObjectLitLowering, TypesFromSignatures) {
  HygieneHolder h;
  const char* decls = "class Foo { constructor(a: number) {} } interface I { a: number } type Outer = { inner: Inner };";
  const Case cases[] = {
      {"returns of functions, methods and arrows",
       "function f(): Foo { return { a: 1 }; } class C { m(): Outer { return ({ inner: { b: 1 } }); } }"
       " const g = (): Foo => ({ a: 2 });",
       "function f(): Foo { return Foo({ a: 1 }); } class C { m(): Outer { return (Outer({ inner: Inner({ b: 1 }) })); } }"
       " const g = (): Foo => (Foo({ a: 2 }));"},
      {"an async function returns the promised type", "async function f(): Promise<Foo> { return { a: 1 }; }",
       "async function f(): Promise<Foo> { return Foo({ a: 1 }); }"},
      {"a nested function returns its own type", "function f(): Foo { const g = function () { return { a: 1 }; }; return { a: 2 }; }",
       "function f(): Foo { const g = function () { return { a: 1 }; }; return Foo({ a: 2 }); }"},
      {"arguments of functions, constructors and this class's methods",
       "function p(x: number, o: Foo, ...r: Foo[]) {} p(1, { a: 1 }, { a: 2 });"
       " class D { constructor(o: Outer) {} m(o?: Foo) {} n() { this.m({ a: 3 }); new D({ inner: { b: 1 } }); } }",
       "function p(x: number, o: Foo, ...r: Foo[]) {} p(1, Foo({ a: 1 }), { a: 2 });"
       " class D { constructor(o: Outer) {} m(o?: Foo) {} n() { this.m(Foo({ a: 3 })); new D(Outer({ inner: Inner({ b: 1 }) })); } }"},
      {"calls of functions and classes the module declares further down",
       "q({ a: 1 }, 2); new K({ inner: { b: 1 } }); function q(o: Foo, n: number) {} class K { constructor(o: Outer) {} }",
       "q(Foo({ a: 1 }), 2); new K(Outer({ inner: Inner({ b: 1 }) })); function q(o: Foo, n: number) {}"
       " class K { constructor(o: Outer) {} }"},
      {"pushed onto an array property of this class",
       "class E { xs: Foo[] = []; ys: Array<Outer> = []; n() { this.xs.push({ a: 1 }, ...more); this.ys.unshift({ inner: { b: 1 } });"
       " this.xs.pop({ a: 2 }); o.xs.push({ a: 3 }); } }",
       "class E { xs: Foo[] = []; ys: Array<Outer> = []; n() { this.xs.push(Foo({ a: 1 }), ...more);"
       " this.ys.unshift(Outer({ inner: Inner({ b: 1 }) })); this.xs.pop({ a: 2 }); o.xs.push({ a: 3 }); } }"},
      {"pushed onto an array the function or module declares",
       "const top: Foo[] = []; top.push({ a: 0 }); function h() { const xs: Foo[] = []; let ys: Array<Foo> = [], zs = [];"
       " xs.push({ a: 1 }); ys.unshift({ a: 2 }); zs.push({ a: 3 }); const k = () => { xs.push({ a: 4 }); }; }"
       " function j() { let d: Foo[] = []; let d: Outer[] = []; d.push({ a: 5 }); }",
       "const top: Foo[] = []; top.push(Foo({ a: 0 })); function h() { const xs: Foo[] = []; let ys: Array<Foo> = [], zs = [];"
       " xs.push(Foo({ a: 1 })); ys.unshift(Foo({ a: 2 })); zs.push({ a: 3 }); const k = () => { xs.push(Foo({ a: 4 })); }; }"
       " function j() { let d: Foo[] = []; let d: Outer[] = []; d.push({ a: 5 }); }"},
      // A function runs after the module's declarations, wherever it stands; a module array
      // declared twice keeps no type, before its second declaration too.
      {"pushed onto a module array declared further down",
       "function g() { late.push({ a: 1 }); twice.push({ a: 2 }); } const late: Foo[] = h();"
       " let twice: Foo[] = []; let twice: Outer[] = [];",
       "function g() { late.push(Foo({ a: 1 })); twice.push({ a: 2 }); } const late: Foo[] = h();"
       " let twice: Foo[] = []; let twice: Outer[] = [];"},
      // Types the module does not declare, JSON objects, type parameters, overloaded names and
      // spread arguments give no type.
      {"left alone",
       "function a(): Other { return { a: 1 }; } function b(): ZEKJSONObject { return { a: 1 }; }"
       " function c<T>(): T { return { a: 1 }; } function d(o: Foo) {} function d(o: Outer) {} d({ a: 1 });"
       " function e(o: Foo, q: Foo) {} e(...xs, { a: 1 }); x.m({ a: 1 });",
       "function a(): Other { return { a: 1 }; } function b(): ZEKJSONObject { return { a: 1 }; }"
       " function c<T>(): T { return { a: 1 }; } function d(o: Foo) {} function d(o: Outer) {} d({ a: 1 });"
       " function e(o: Foo, q: Foo) {} e(...xs, { a: 1 }); x.m({ a: 1 });"},
  };
  for (const auto& c : cases) {
    auto m = parse((std::string(decls) + " " + c.src).c_str());
    lower_object_literals(m.body, table_of("type Outer = { inner: Inner }"), build);
    auto want = parse((std::string(decls) + " " + c.want).c_str());
    expect_printed(m, print(want, false), c.name);
  }
}

// With the receivers typed (the Kotlin road), a method's literal arguments take its
// parameters' types wherever the text tells the receiver's class, and the object literals of an
// array literal argument take the element type of an array parameter.
TEST(ObjectLitLowering, TypesFromReceivers) {
  HygieneHolder h;
  const char* decls = "class Foo { constructor(a: number) {} } type Outer = { inner: Inner };"
                      " class B { m(o: Foo) {} static of(o: Outer) {} } class S extends B { n(xs: Foo[]) {} }";
  const Case cases[] = {
      {"statics through the class, and through this in a static method",
       "B.of({ inner: { b: 1 } }); class T { static of(o: Foo) {} static p() { this.of({ a: 1 }); } }",
       "B.of(Outer({ inner: Inner({ b: 1 }) })); class T { static of(o: Foo) {} static p() { this.of(Foo({ a: 1 })); } }"},
      {"instance methods of a new object, a typed parameter or variable, up the chain of bases",
       "function f(s: S, b: B | null) { new B().m({ a: 1 }); s.m({ a: 2 }); const t: S = s; t.n([{ a: 3 }]); b.m({ a: 4 }); }",
       "function f(s: S, b: B | null) { new B().m(Foo({ a: 1 })); s.m(Foo({ a: 2 })); const t: S = s; t.n([Foo({ a: 3 })]);"
       " b.m(Foo({ a: 4 })); }"},
      {"instance methods of a variable of no type bound once to a new object",
       "function f() { const b = new B(); b.m({ a: 1 }); let s = (new S()); s.n([{ a: 2 }]); s.m({ a: 3 }); }",
       "function f() { const b = new B(); b.m(Foo({ a: 1 })); let s = (new S()); s.n([Foo({ a: 2 })]);"
       " s.m(Foo({ a: 3 })); }"},
      {"array literals passed to functions and constructors",
       "function p(xs: Foo[], ys: Array<Outer>) {} p([{ a: 1 }, x], [{ inner: { b: 1 } }]);"
       " class D { constructor(xs: Foo[]) {} } new D([c ? { a: 2 } : null]);",
       "function p(xs: Foo[], ys: Array<Outer>) {} p([Foo({ a: 1 }), x], [Outer({ inner: Inner({ b: 1 }) })]);"
       " class D { constructor(xs: Foo[]) {} } new D([c ? Foo({ a: 2 }) : null]);"},
      // Receivers of no known class, a name bound to another type, a method declared twice, an
      // instance method through this in a static method, and a static method of an instance
      // give no type.
      {"left alone",
       "x.m({ a: 1 }); function g(B: any) { B.of({ inner: {} }); } class O { m(o: Foo); m(o: Outer) {}"
       " k(o: O) { o.m({ a: 2 }); } } class Q { m(o: Foo) {} static s() { this.m({ a: 3 }); } } new B().of({ inner: {} });",
       "x.m({ a: 1 }); function g(B: any) { B.of({ inner: {} }); } class O { m(o: Foo); m(o: Outer) {}"
       " k(o: O) { o.m({ a: 2 }); } } class Q { m(o: Foo) {} static s() { this.m({ a: 3 }); } } new B().of({ inner: {} });"},
      // A variable of no type bound twice (here once more as a parameter), or to anything but a
      // construction, gives no type.
      {"variables of no type left alone",
       "function h1() { const w = new B(); w.m({ a: 5 }); } function h2(w: any) { w.m({ a: 6 }); }"
       " const v = mk(); v.m({ a: 7 });",
       "function h1() { const w = new B(); w.m({ a: 5 }); } function h2(w: any) { w.m({ a: 6 }); }"
       " const v = mk(); v.m({ a: 7 });"},
  };
  for (const auto& c : cases) {
    auto m = parse((std::string(decls) + " " + c.src).c_str());
    ObjectLitLowering pass(table_of("type Outer = { inner: Inner }"), build);
    pass.collect_interfaces(m.body);
    pass.collect_signatures(m.body);
    pass.type_method_receivers(m);
    for (auto& item : m.body) visit::visit_mut_with(item, pass);
    auto want = parse((std::string(decls) + " " + c.want).c_str());
    expect_printed(m, print(want, false), c.name);
  }
}

// A literal of a class of the module made without arguments: no constructor parameter is
// named after its properties, so the class is made and each entry assigned. Where an entry
// sets no settable property of its own, or the class takes arguments (a struct class takes its
// properties), is abstract or generic, the literal gets the construction as before.
TEST(ObjectLitLowering, ClassesMadeThenSet) {
  HygieneHolder h;
  const char* decls = "class P { x: number = 0; y: number = 0; readonly r: number = 0; static s = 1; }"
                      " class A { constructor(public a: number) {} } abstract class B { x = 0 } class G<T> { x = 0 }"
                      " @struct class S { x: number; }";
  const Case cases[] = {
      {"typed declarations, returns and arguments",
       "const p: P = { x: 1, y }; function f(): P { return { x: 2 }; } function g(p: P) {} g({ y: 3 });",
       "const p = new P().also((_zekMade) => { _zekMade.x = 1; _zekMade.y = y; });"
       " function f(): P { return new P().also((_zekMade) => { _zekMade.x = 2; }); } function g(p: P) {}"
       " g(new P().also((_zekMade) => { _zekMade.y = 3; }));"},
      {"constructed as before",
       "const a: P = { r: 1 }; const b: P = { s: 1 }; const c: P = { z: 1 }; const d: A = { a: 1 }; const e: B = { x: 1 };"
       " const g: G<number> = { x: 1 }; const s: S = { x: 1 };",
       "const a = P({ r: 1 }); const b = P({ s: 1 }); const c = P({ z: 1 }); const d = A({ a: 1 }); const e = B({ x: 1 });"
       " const g = G({ x: 1 }); const s = S({ x: 1 });"},
  };
  for (const auto& c : cases) {
    auto m = parse((std::string(decls) + " " + c.src).c_str());
    lower_object_literals(m.body, {}, build);
    auto want = parse((std::string(decls) + " " + c.want).c_str());
    expect_printed(m, print(want, false), c.name);
  }
}

TEST(ObjectLitLowering, JsonTypesStayLiterals) {
  HygieneHolder h;
  // Kept and pkg.Far are object types that stay aliases: their literals are never
  // constructed, and what declares one keeps its type; other types are constructed as before.
  const Case cases[] = {
      {"declarations and casts", "let a: Kept = { x: 1 }; let b = { x: 1 } as Kept; let c: Kept[] = [{ x: 1 }];",
       "let a: Kept = { x: 1 }; let b = { x: 1 }; let c = [{ x: 1 }] as Kept[];"},
      {"array builders and class properties", "_zA<Kept>({ x: 1 }); class C { k: Kept = { x: 1 }; f: Foo = { b: 1 } }",
       "_zA<Kept>({ x: 1 }); class C { k: Kept = { x: 1 }; f = Foo({ b: 1 }) }"},
      {"a member of a JSON type in a constructed literal", "h({ k: { x: 1 }, inner: { a: 1 } } as Outer);",
       "h(Outer({ k: { x: 1 }, inner: Inner({ a: 1 }) }));"},
      {"a dotted JSON type by its last name", "h({ y: 1 } as Far); h({ y: 1 } as pkg.Far); h({ y: 1 } as Near);",
       "h({ y: 1 }); h({ y: 1 }); h(Near({ y: 1 }));"},
  };
  for (const auto& c : cases) {
    auto m = parse(c.src);
    lower_object_literals(m.body, table_of("type Outer = { inner: Inner; k: Kept }"), build,
                          JsonTypeNames{Atom("Kept"), Atom("pkg.Far")});
    expect_printed(m, print(parse(c.want), false), c.name);
  }
}

TEST(ObjectLitLowering, PackagePrefix) {
  HygieneHolder h;
  // The exact dotted key gives its package; a plain name finds the key ending in it.
  TypeLitTable dotted;
  dotted.insert_or_assign(Atom("zek.sdk.modules.foo.Outer"), table_of("type Outer = { inner: Inner }").begin()->second);
  auto d = parse("h({ inner: { a: 1 } } as zek.sdk.modules.foo.Outer); k({ inner: { a: 1 } } as Outer);");
  lower_object_literals(d.body, dotted, build);
  expect_printed(d, "h(zek.sdk.modules.foo.Outer({\n    inner: zek.sdk.modules.foo.Inner({\n        a: 1\n    })\n}));\n"
                    "k(Outer({\n    inner: zek.sdk.modules.foo.Inner({\n        a: 1\n    })\n}));\n", "prefix");
}

TEST(ObjectLitExprScanner, Finds) {
  HygieneHolder h;
  const std::pair<const char*, bool> cases[] = {
      {"[1, 'a', { b: true }, [null]];", false}, {"({ k: _zA(1) });", false}, {"[x];", true},
      {"({ a: this });", true}, {"({ y });", true}, {"o.p;", true}, {"_o.p;", false}, {"({ get g() { return x; } });", false},
  };
  for (auto [src, want] : cases) {
    auto m = parse(src);
    ObjectLitExprScanner s;
    s.inspect_expr(*m.body[0].as<ast::Stmt>().as<ast::ExprStmt>().expr);
    EXPECT_EQ(s.found, want) << src;
  }
}

}  // namespace
}  // namespace zek::transforms
