// The scope resolver, by printing: source in, every identifier out as `name#ctxt` in walk
// order. Context 0 is the empty context, 1 the unresolved mark's, 2 the top-level mark's;
// nested scopes get 3, 4, ... in the order their first name is declared or resolved.
#include <gtest/gtest.h>

#include "common/diagnostics.h"
#include "tests/support/run_on_stack.h"
#include "tests/transforms/base/support.h"
#include "transforms/base/resolver.h"

using namespace zek;
using namespace zek::base_test;
using namespace zek::transforms;

namespace transforms_base_resolver_test {

struct Case {
  const char* name;
  const char* source;
  const char* idents;
  bool typescript = true;
};

std::string resolve(const char* source, bool typescript, bool root_top_level = false) {
  HygieneGlobals globals;
  HygieneGlobals::Scope scope(globals);
  HygieneMark unresolved = HygieneMark::fresh();
  HygieneMark top = root_top_level ? HygieneMark::root() : HygieneMark::fresh();
  Module m = parse_module(source, true, true);
  Resolver r(unresolved, top, typescript);
  r.visit_mut_module(m);
  return idents_of(m);
}

// A sloppy script (block functions hoist to their function), resolved without types.
std::string resolve_script(const char* source) {
  HygieneGlobals globals;
  HygieneGlobals::Scope scope(globals);
  HygieneMark unresolved = HygieneMark::fresh();
  HygieneMark top = HygieneMark::fresh();
  Script s = parse_script(source);
  Resolver r(unresolved, top, false);
  r.visit_mut_script(s);
  return idents_of(s);
}

void run(const std::vector<Case>& cases) {
  for (const Case& c : cases) EXPECT_EQ(resolve(c.source, c.typescript), c.idents) << c.name << ": " << c.source;
}


TEST(Resolver, Resolution) {
  run({
      {"top-level declaration and reference", "let a = 1; a;", "a#2 a#2"},
      {"undeclared reference is unresolved", "b;", "b#1"},
      {"a name unresolved at first and declared later", "function f() { x; } function g() { x; let x; x; } x;",
       "f#2 x#1 g#2 x#4 x#4 x#4 x#1"},
      {"NaN is always unresolved", "let NaN = 1; NaN;", "NaN#2 NaN#1"},
      {"nested scope gets a fresh context", "function f(a) { let b = a; return b; }", "f#2 a#3 b#3 a#3 b#3"},
      {"reference resolves to the innermost scope", "let x; { let x; x; } x;", "x#2 x#3 x#3 x#2"},
      {"labels and property names keep the empty context", "l: for (;;) { o.p; break l; }", "l#0 o#1 p#0 l#0"},
      {"object and class keys keep the empty context", "({ k: v, [c]: 1 }); class C { m() {} #p; }",
       "k#0 v#1 c#1 C#2 m#0 p#0"},
      {"arguments and this are plain names", "function f() { arguments; this; }", "f#2 arguments#1"},
      {"default value sees a later parameter", "function f(a: number = b, b: number = 1) {}", "f#2 a#3 b#3 b#3"},
      {"default value sees names bound by later patterns", "function f(a = [c, d, g], { c, e: [d] }, ...g) {}",
       "f#2 a#3 c#3 d#3 g#1 c#3 e#0 d#3 g#3"},
      {"arrow default value resolves outwards", "let b; (a = b, b) => 0;", "b#2 a#3 b#2 b#3"},
      {"function expression name is visible inside only", "(function g() { g; }); g;", "g#3 g#3 g#1"},
      {"class expression name is visible inside only", "(class K { m() { K; } }); K;", "K#3 m#0 K#3 K#1"},
      {"catch parameter and body declarations share a scope", "try {} catch (e) { let f; e; f; }",
       "e#4 f#4 e#4 f#4"},
      {"switch case body comes before its test", "switch (x) { case y: let y; }", "x#1 y#3 y#3"},
      {"named export resolves both names", "let a; export { a as b };", "a#2 a#2 b#1"},
      {"named export with a source touches nothing", "export { a as b } from 'm';", "a#0 b#0"},
      {"JSX member tag resolves only its head", "let a; <a.b.c x={a} />;", "a#2 a#2 b#0 c#0 x#0 a#2"},
      {"import locals are declared", "import d, { x as y, z } from 'm'; d; y; z;", "d#2 y#2 x#0 z#2 d#2 y#2 z#2"},
  });
}

TEST(Resolver, Hoisting) {
  run({
      {"var in nested statements binds in the function",
       "function f() { { if (a) { for (var i of x) {} } } try { var j; } catch (e) { var k; } finally { var l; } i; j; k; l; }",
       "f#2 a#1 i#3 x#1 j#3 e#8 k#3 l#3 i#3 j#3 k#3 l#3"},
      {"var in a nested function does not hoist out", "function f() { function g() { var v; } v; }",
       "f#2 g#3 v#4 v#1"},
      {"reference before a lexical declaration", "a; C; let a; class C {}", "a#2 C#2 a#2 C#2"},
      {"block declarations stay in the block", "{ let a; class B {} } a; B;", "a#3 B#3 a#1 B#1"},
      {"functions and vars before other items", "g(); function g() {} var h = g;", "g#2 g#2 h#2 g#2"},
      {"catch parameter redeclared by var", "function f() { try {} catch (e) { var e; } e; }",
       "f#2 e#3 e#3 e#3"},
      {"catch parameter not redeclared stays in the clause", "function f() { try {} catch (e) { e; } e; }",
       "f#2 e#5 e#5 e#1"},
      {"let head of a loop is not hoisted", "for (let i;;) {} for (var j;;) {} i; j;", "i#3 j#2 i#1 j#2"},
      {"anonymous default export declares nothing", "export default function () {} export default class {}", ""},
  });
}

TEST(Resolver, StrictBlockFunctionsStayInTheirBlock) {
  // Modules are strict: a function declared in a block is bound in that block only.
  EXPECT_EQ(resolve("{ function g() {} } g;", true), "g#3 g#1");
}

TEST(Resolver, TypeScript) {
  run({
      {"type names share the scopes of values", "interface I {} type T = I; let v: T; const x = 1; let y: x;",
       "I#2 T#2 I#2 v#2 T#2 x#2 y#2 x#2"},
      {"type parameters see each other", "function f<A extends B, B>(a: A) {}", "f#2 a#3 A#3 A#3 B#3 B#3"},
      {"infer resolves outwards", "type T<X> = X extends Array<infer U> ? U : never;", "T#2 X#3 X#3 Array#1 U#1 U#1"},
      {"mapped key declared in the alias scope", "type M = { [K in O]: K };", "M#2 K#3 O#1 K#3"},
      {"enum members resolve in the enum scope", "enum E { A = 1, B = A }", "E#2 A#0 B#0 A#3"},
      {"tuple labels and member keys keep the empty context", "type T = [a: string]; interface I { k: T }",
       "T#2 a#0 I#2 k#0 T#2"},
      // The return type is resolved before the body's names are declared (it prints last).
      {"type names resolve as references in every form",
       "type A = number; let x: A; let y: A[]; let z: Map<A, U>; let w: N.A; function f(a: A, b: U): A { let A; let c: A; }",
       "A#2 x#2 A#2 y#2 A#2 z#2 Map#1 A#2 U#1 w#2 N#1 A#0 f#2 a#3 A#2 b#3 U#1 A#3 c#3 A#3 A#2"},
      {"interfaces and aliases in blocks are block scoped",
       "interface I {} function f() { { interface I {} type T = I; } let v: I; let w: T; }",
       "I#2 f#2 I#4 T#4 I#4 v#3 I#2 w#3 T#1"},
      {"without the switch types are skipped", "interface I {} let v: I; function f<T>(a: T) {}",
       "I#2 v#2 I#0 f#2 a#3 T#0 T#0", false},
  });
}

// With the root mark at the top level, module-scope declarations keep the empty context and
// references to them are unresolved; a var met again by the runs of nested blocks, or by the
// visit of its own declaration there, still binds in the module scope.
TEST(Resolver, TopLevelRootMark) {
  const std::pair<const char*, const char*> cases[] = {
      {"let a; a;", "a#0 a#1"},
      {"{ var a; a; } a;", "a#0 a#1 a#1"},
      {"{ { var a; } a; } a;", "a#0 a#1 a#1"},
      {"{ let b; { var a; b; } a; }", "b#2 a#0 b#2 a#1"},
      {"function f() { { var a; } a; } a;", "f#0 a#2 a#2 a#1"},
  };
  for (const auto& [source, idents] : cases) EXPECT_EQ(resolve(source, true, true), idents) << source;
}

TEST(Resolver, IdentifiersWithAContextAreLeftAlone) {
  HygieneGlobals globals;
  HygieneGlobals::Scope scope(globals);
  HygieneMark unresolved = HygieneMark::fresh();
  HygieneMark top = HygieneMark::fresh();
  HygieneMark other = HygieneMark::fresh();
  Module m = parse_module("let a; a; b;");
  Resolver r(unresolved, top, true);
  HygieneContext preset = HygieneContext::empty().apply_mark(other);
  m.body[0].as<Stmt>().as<Decl>().as<Box<VarDecl>>()->decls[0].name.as<BindingIdent>().id.span.ctxt = preset;
  m.body[2].as<Stmt>().as<ExprStmt>().expr->as<Ident>().span.ctxt = preset;
  r.visit_mut_module(m);
  // The declaration kept its context, so the reference to a finds no binding here.
  EXPECT_EQ(idents_of(m), "a#3 a#1 b#3");
}

TEST(Resolver, RootUnresolvedMarkIsRefused) {
  HygieneGlobals globals;
  HygieneGlobals::Scope scope(globals);
  try {
    Resolver r(HygieneMark::root(), HygieneMark::fresh(), true);
    FAIL() << "no error";
  } catch (const InternalError& e) {
    EXPECT_STREQ(e.what(), "Marker provided to resolver should not be the root mark");
  }
}

TEST(Resolver, SloppyScriptBlockFunctions) {
  struct ScriptCase {
    const char* source;
    const char* idents;
  };
  const ScriptCase cases[] = {
      {"function f() { { function g() {} } g; }", "f#2 g#3 g#3"},
      {"function f() { let g; { function g() {} } g; }", "f#2 g#3 g#4 g#3"},
      {"function f() { 'use strict'; { function g() {} } g; }", "f#2 g#4 g#1"},
      {"function f() { try {} catch (g) { { function g() {} } } }", "f#2 g#5 g#6"},
      // A let of the name in a block between the function and its enclosing function stops
      // the hoisting, as does one later in the enclosing function's own list, or in any case
      // of an enclosing switch; a let elsewhere does not.
      {"function f() { { let g; { function g() {} g; } g; } g; }", "f#2 g#4 g#5 g#5 g#4 g#1"},
      {"function f() { { function g() {} g; } let g; g; }", "f#2 g#4 g#4 g#3 g#3"},
      {"function f() { switch (x) { case 1: let g; case 2: { function g() {} } } g; }", "f#2 x#1 g#4 g#5 g#1"},
      {"function f() { { let h; { function g() {} } } g; }", "f#2 h#4 g#3 g#3"},
  };
  for (const ScriptCase& c : cases) EXPECT_EQ(resolve_script(c.source), c.idents) << c.source;
}

TEST(Resolver, RecordedSuperCallSeesTheConstructorParameters) {
  // Passes may record a constructor's super call beside its body; its arguments are resolved
  // in the constructor's scope like the body's.
  HygieneGlobals globals;
  HygieneGlobals::Scope scope(globals);
  Module m = parse_module("class A extends B { constructor(p: number) { p; } }");
  Constructor& ctor = m.body[0].as<Stmt>().as<Decl>().as<ClassDecl>().class_->body[0].as<Constructor>();
  CallExpr call{SourceSpan(), CallTarget(Super{SourceSpan()}), {}, std::nullopt};
  call.args.push_back(ExprOrSpread{std::nullopt, Box<Expr>(Expr(Ident{SourceSpan(), Atom("p"), false}))});
  ctor.super_expr = std::move(call);
  Resolver r(HygieneMark::fresh(), HygieneMark::fresh(), true);
  r.visit_mut_module(m);
  const Ident& param = ctor.params[0].as<Param>().pat.as<BindingIdent>().id;
  const Ident& arg = ctor.super_expr->args[0].expr->as<Ident>();
  EXPECT_FALSE(param.span.ctxt.is_empty());
  EXPECT_EQ(arg.span.ctxt, param.span.ctxt);
}

// Statement lists nested several levels deep are met by the hoisting run of every list around
// them; what each run declares, and the order in which contexts are made, do not depend on
// how often a list was searched before.
TEST(Resolver, DeeplyNestedLists) {
  enum Road { ModuleRoad, SloppyScript };
  struct NestedCase {
    const char* name;
    Road road;
    const char* source;
    const char* idents;
  };
  const NestedCase cases[] = {
      {"var three blocks down", ModuleRoad, "function f() { { { { var a; let b; } a; b; } } a; b; }",
       "f#2 a#3 b#6 a#3 b#1 a#3 b#1"},
      {"vars in every kind of nested list", ModuleRoad,
       "function f() { if (x) { while (y) { switch (z) { case 1: { var a; } } } } else { try { { var b; } } finally { { var c; } } } a; b; c; }",
       "f#2 x#1 y#1 z#1 a#3 b#3 c#3 a#3 b#3 c#3"},
      {"a catch clause inside nested blocks", ModuleRoad,
       "function f() { { { try {} catch (e) { { var e; var g; } { let h; } } } } e; g; h; }",
       "f#2 e#3 e#3 g#3 h#9 e#3 g#3 h#1"},
      {"catch clauses nested in catch clauses", ModuleRoad,
       "function f() { try {} catch (e) { { try {} catch (e) { { var e; } } } var e; } e; }", "f#2 e#3 e#5 e#5 e#3 e#3"},
      {"blocks inside a catch body", ModuleRoad, "function f() { try {} catch (e) { { { var k; } k; } } k; }",
       "f#2 e#5 k#3 k#3 k#3"},
      // Lists whose own run has nothing left to declare, beside lists that still declare
      // let, const, class or type names of their own.
      {"quiet lists beside lexical ones", ModuleRoad,
       "function f() { { a; { a; } { a; let a; } let a; } { { b; } } a; }", "f#2 a#4 a#4 a#6 a#6 a#4 b#1 a#1"},
      {"classes and type names in nested blocks", ModuleRoad,
       "function f() { { { new C(); let v: I; class C {} interface I {} } { C; } } }",
       "f#2 C#5 v#5 I#5 C#5 I#5 C#1"},
      {"switch cases nested in blocks", ModuleRoad,
       "function f(x) { { switch (x) { case 1: { a; let a; } case 2: { a; var c; } } } c; }",
       "f#2 x#3 x#3 a#5 a#5 a#1 c#3 c#3"},
      {"functions in nested blocks", ModuleRoad, "{ { function g() {} g; } g; } g;", "g#4 g#4 g#1 g#1"},
      {"sloppy functions several blocks down", SloppyScript, "function f() { { { function g() {} } g; } g; }",
       "f#2 g#3 g#3 g#3"},
  };
  for (const NestedCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string idents = c.road == SloppyScript ? resolve_script(c.source) : resolve(c.source, true);
    EXPECT_EQ(idents, c.idents) << c.source;
  }
}


// `A[][]...[]`, `levels` arrays around a reference to the name A, built by hand (deeper than
// any parse); with `args`, the reference has an empty argument list.
Box<TsType> nested_array_type(int levels, bool args) {
  TsTypeRef ref{SourceSpan(), TsEntityName(Ident{SourceSpan(), Atom("A"), false}), std::nullopt};
  if (args) ref.type_params = Box<TsTypeParamInstantiation>(TsTypeParamInstantiation{SourceSpan(), {}});
  Box<TsType> t(TsType(std::move(ref)));
  for (int i = 0; i < levels; ++i) t = Box<TsType>(TsType(TsArrayType{SourceSpan(), std::move(t)}));
  return t;
}


// A type reference to a plain name is resolved without its walk; around the nesting at which
// the depth guard stops a walk, it is resolved exactly when the walk of the same reference
// with an (empty) argument list, which takes the walk, reaches the name.
TEST(Resolver, PlainTypeReferencesStopWhereTheWalkStops) {
  constexpr size_t kBigStack = size_t(256) << 20;
  const int around = static_cast<int>(visit::kMaxWalkDepth / 2);
  int stops = 0, runs = 0;
  for (int levels = around - 8; levels <= around + 2; ++levels) {
    SCOPED_TRACE(std::to_string(levels) + " arrays");
    bool resolved[2] = {}, too_deep[2] = {};
    zek::testing::run_on_stack(kBigStack, [&] {
      for (int args = 0; args < 2; ++args) {
        HygieneGlobals globals;
        HygieneGlobals::Scope scope(globals);
        Module m = parse_module("type A = number; let x: A;");
        TsTypeAnn& ann = **m.body[1].as<Stmt>().as<Decl>().as<Box<VarDecl>>()->decls[0].name.as<BindingIdent>().type_ann;
        ann.type_ann = nested_array_type(levels, args == 1);
        Resolver r(HygieneMark::fresh(), HygieneMark::fresh(), true);
        r.visit_mut_module(m);
        const TsType* t = &*ann.type_ann;
        while (const TsArrayType* a = t->get_if<TsArrayType>()) t = &*a->elem_type;
        resolved[args] = !t->as<TsTypeRef>().type_name.as<Ident>().span.ctxt.is_empty();
        too_deep[args] = r.walk_too_deep();
        visit::take_walk_too_deep();
      }
    });
    EXPECT_EQ(resolved[0], resolved[1]);
    EXPECT_EQ(too_deep[0], too_deep[1]);
    stops += !resolved[1];
    ++runs;
  }
  // The range holds nestings on both sides of the limit.
  EXPECT_GT(stops, 0);
  EXPECT_LT(stops, runs);
}

}  // namespace transforms_base_resolver_test
