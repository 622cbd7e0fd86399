// Dead-code elimination: the driver loop, the usage analysis and the removal rules; tables of
// source and printed output under the configurations its callers use, complete programs also
// run in Node.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>

#include "../../support/run_on_stack.h"
#include "common/kept_memory.h"
#include "opt_test_support.h"
#include "parser/entries.h"
#include "transforms/optimization/dce.h"
#include "transforms/optimization/declared_names.h"
#include "visit/visitors.h"

using namespace zek;
using namespace zek::ast;
using namespace zek::opt_test;

namespace {

Pass dce_with(opt::DceConfig cfg) {
  return [cfg](Env& env, Module& m) { opt::run_dce(m, cfg, env.unresolved); };
}

// The pass run to its end taking one link of a chain of dead declarations per iteration: the
// module it reaches is the one that following the chains must reach.
void run_link_by_link(Module& m, const opt::DceConfig& config, HygieneMark unresolved) {
  opt::DeadCodeEliminator pass(config, unresolved);
  pass.follow_chains = false;
  do {
    pass.reset();
    pass.run_on_module(m);
  } while (pass.changed);
}

Pass link_by_link(opt::DceConfig cfg) {
  return [cfg](Env& env, Module& m) { run_link_by_link(m, cfg, env.unresolved); };
}

opt::DceConfig plain() { return opt::DceConfig{}; }
opt::DceConfig pipelines() {
  opt::DceConfig c;
  c.drop_unused_var_decls = true;
  c.assume_pure = true;
  return c;
}
// The roads' configurations: every expression counts as free of effects but what an unused
// declaration runs. Declarations left with only such code become it as a statement, or (for a
// target that takes no statement outside a function) keep their declarators.
opt::DceConfig roads(bool statements = true) {
  opt::DceConfig c = pipelines();
  c.drop_unused_var_decls = statements;
  c.keep_initialiser_effects = true;
  c.pure_constructors = {Atom("Box")};
  return c;
}

TEST(DeadCodeElimination, Driver) {
  check_table(dce_with(plain()), {
      {"function f() { return 1; } console.log(f());", "function f() { return 1; } console.log(f());", true},
      {"function a() { return b(); } function b() { return a(); } console.log(1);", "console.log(1);", true},
      {"function a() { return b(); } function b() { return a(); } a;", "function a() { return b(); } function b() { return a(); } a;"},
      {"function f() { return f(); }", ""},
      {"let y = 1; function g() { return y; }", ""},
      {"'use asm'; function f() {}", "'use asm'; function f() {}"},
      // A group that only closes once a use from outside is gone goes in a later iteration.
      {"function a() { return b(); } function b() { return a(); } let c = a; console.log(2);", "console.log(2);", true},
      {"function a() { return b(); } function b() { return a(); } let c = a; c;",
       "function a() { return b(); } function b() { return a(); } let c = a; c;"},
      // Assignments to write-only names, inside code that goes and after it.
      {"let z; function f() { let y; y = 1; } z = 2;", "2;"},
  });
  // The loop ends when an iteration changes nothing. A chain of declarations that only the
  // next one uses goes in one iteration, wherever the walk decides on them by their counts,
  // also through groups that use each other; taken one link at a time, it takes one per link.
  const struct {
    const char* src;
    const char* want;
    int followed, link_by_link;
  } loops[] = {
      {"let a = 1; let b = a; let c = b; let d = c;", "", 2, 5},
      {"function a0() { return b0(); } function b0() { return a0(); } function a1() { return b1() + a0(); } "
       "function b1() { return a1(); } function a2() { return b2() + a1(); } function b2() { return a2(); }",
       "", 2, 4},
      {"export function f() { let a = 1; let b = a; let c = b; let d = c; }", "export function f() {}", 2, 5},
      {"{ let a = 1; let b = a; let c = b; let d = c; }", "", 2, 5},
      {"declare global { const a = 1; const b = a; const c = b; }", "declare global {}", 2, 4},
      {"export function f() { function a0() { return b0(); } function b0() { return a0(); } "
       "function a1() { return b1() + a0(); } function b1() { return a1(); } }",
       "export function f() {}", 2, 3},
  };
  for (const auto& loop : loops) {
    for (const bool follow_chains : {true, false}) {
      Env env;
      Module m = parse(env, loop.src);
      opt::DeadCodeEliminator pass(plain(), env.unresolved);
      pass.follow_chains = follow_chains;
      int iterations = 0;
      do {
        pass.reset();
        pass.run_on_module(m);
        ++iterations;
      } while (pass.changed);
      const int want = follow_chains ? loop.followed : loop.link_by_link;
      Module want_module = parse(env, loop.want);
      EXPECT_EQ(print(m), print(want_module)) << loop.src;
      EXPECT_EQ(iterations, want) << loop.src << follow_chains;
      EXPECT_EQ(pass.iteration, want) << loop.src << follow_chains;
    }
  }
}

// Declarations that only declarations going with them use go together, in whatever order
// they stand; what keeps one link (a use from code that stays, a side effect, an export, a
// kept name, a use of itself) keeps what it uses.
TEST(DeadCodeElimination, Chains) {
  const std::vector<opt_test::Case> both = {
      {"function a() { return 1; } function b() { return a(); } function c() { return b(); } "
       "function d() { return c(); } console.log(1);",
       "console.log(1);", true},
      {"function d() { return c(); } function c() { return b(); } function b() { return a(); } "
       "function a() { return 1; } console.log(1);",
       "console.log(1);", true},
      {"function a() { return 1; } function b() { return a(); } function c() { return b(); } console.log(c());",
       "function a() { return 1; } function b() { return a(); } function c() { return b(); } console.log(c());",
       true},
      {"const a = 1; const b = a + 1, c = b + 1; const d = () => c; console.log(2);", "console.log(2);", true},
      {"class A {} class B extends A {} class C extends B { m() { return new A(); } } console.log(3);", "console.log(3);",
       true},
      {"type T = number; interface I { t: T } function f(i: I) { return i.t; }", ""},
      // A group that uses each other: closed once the chain above it is gone; the chain below
      // it goes with it.
      {"function z() { return 1; } function a() { return b() + z(); } function b() { return a(); } "
       "function c() { return a(); } function d() { return c(); } console.log(4);",
       "console.log(4);", true},
      // The export, and what it uses, stay.
      {"function a() { return 1; } function b() { return a(); } export function c() { return b(); } "
       "function d() { return c(); }",
       "function a() { return 1; } function b() { return a(); } export function c() { return b(); }"},
      // An overload goes once the name it overloads has no uses left.
      {"function foo() {} function foo__overload__1() {} function g() { return foo(); } function h() { return g(); }",
       ""},
      {"'use asm'; function a() {} function b() { return a(); }",
       "'use asm'; function a() {} function b() { return a(); }"},
      // Pairs that use each other, each used by the next pair: each pair goes once the one
      // using it went, unless code that stays uses one.
      {"function a0() { return b0(); } function b0() { return a0(); } function a1() { return b1() + a0(); } "
       "function b1() { return a1(); } function a2() { return b2() + a1(); } function b2() { return a2(); } "
       "console.log(1);",
       "console.log(1);", true},
      {"function a0() { return b0(); } function b0() { return a0(); } function a1() { return b1() + a0(); } "
       "function b1() { return a1(); } function a2() { return b2() + a1(); } function b2() { return a2(); } "
       "console.log(a1());",
       "function a0() { return b0(); } function b0() { return a0(); } function a1() { return b1() + a0(); } "
       "function b1() { return a1(); } console.log(a1());",
       true},
      // Used from top-level code in a declarator, and from inside a nested function.
      {"function a() { return b(); } function b() { return a(); } const c = [a]; const d = c; console.log(2);",
       "console.log(2);", true},
      {"function a() { return b(); } function b() { return a(); } function c() { function n() { return a(); } "
       "return n; } console.log(3);",
       "console.log(3);", true},
      // A pair with a use of its own stays.
      {"function a() { return b(); } function b() { return a(); } var s = s + a; console.log(4);",
       "function a() { return b(); } function b() { return a(); } var s = s + a; console.log(4);", true},
      // Chains in a function body, a block, a static block, an ambient block.
      {"export function outer() { function f0() { return 1; } function f1() { return f0(); } const c = f1; "
       "return 0; }",
       "export function outer() { return 0; }"},
      {"export function outer() { function a0() { return b0(); } function b0() { return a0(); } "
       "function a1() { return b1() + a0(); } function b1() { return a1(); } return 0; }",
       "export function outer() { return 0; }"},
      {"{ const a = 1; const b = a; } console.log(5);", "console.log(5);", true},
      {"class K { static { function f0() {} function f1() { f0(); } } } console.log(6);",
       "class K { static {} } console.log(6);", true},
      {"declare global { const a = 1; const b = a; }", "declare global {}"},
      // Nested in one that goes.
      {"function outer() { function f0() { return 1; } function f1() { return f0(); } return f1; }", ""},
      // Where the walk does not enter, the declarations stay, and what they use.
      {"function g() {} with (o) { function f0() {} function f1() { f0(); g(); } }",
       "function g() {} with (o) { function f0() {} function f1() { f0(); g(); } }"},
      {"function g() {} for (var i = function () { function f0() {} function f1() { f0(); g(); } }; ; ) break;",
       "function g() {} for (var i = function () { function f0() {} function f1() { f0(); g(); } }; ; ) break;"},
      {"function g() {} export default function () { function f0() {} function f1() { f0(); g(); } }",
       "function g() {} export default function () { function f0() {} function f1() { f0(); g(); } }"},
      {"function g() {} function outer() { 'use asm'; function f0() {} function f1() { f0(); g(); } } outer();",
       "function g() {} function outer() { 'use asm'; function f0() {} function f1() { f0(); g(); } } outer();"},
      {"function g() {} export const { a = () => { function f1() { g(); } } } = {};",
       "function g() {} export const { a = () => { function f1() { g(); } } } = {};"},
  };
  const std::vector<opt_test::Case> plain_only = {
      // An initialiser with side effects stays, and so does what it uses.
      {"function a() { return 1; } const b = a(); function c() { return b; } function d() { return c(); }",
       "function a() { return 1; } const b = a();"},
      {"function a() { return 1; } class B { static p = a(); } function c() { return B; }",
       "function a() { return 1; } class B { static p = a(); }"},
      // A binding that uses itself keeps its uses.
      {"function a() { return 1; } var s = s + a(); function f() { return s; }",
       "function a() { return 1; } var s = s + a();"},
      // Assignments to a binding the chain leaves unread go, then the binding.
      {"let x; function f() { return x; } function g() { return f(); } x = 1;", "1;"},
  };
  const std::vector<opt_test::Case> pipelines_only = {
      {"import { x } from 'm'; function a() { return x; } function b() { return a(); }", ""},
      {"function a() { return 1; } const b = a(); function c() { return b; }", ""},
  };
  opt::DceConfig retained = plain();
  retained.retained_names = {Atom("keep")};
  const std::vector<opt_test::Case> retained_only = {
      {"function a() { return 1; } function keep() { return a(); } function b() { return keep(); }",
       "function a() { return 1; } function keep() { return a(); }"},
  };
  // Taken one link at a time, the same.
  for (const auto& run : {dce_with, link_by_link}) {
    check_table(run(plain()), both);
    check_table(run(pipelines()), both);
    check_table(run(plain()), plain_only);
    check_table(run(pipelines()), pipelines_only);
    check_table(run(retained), retained_only);
  }
}

// Names read where the walk meets no plain expression statement: a computed key, a shorthand
// property, and defaults inside a declarator's pattern (a name bound inside a default is
// another binding).
TEST(DeadCodeElimination, ReadsInKeysAndPatterns) {
  check_table(dce_with(plain()), {
      {"let k = 'x'; console.log({ [k]: 1 });", "let k = 'x'; console.log({ [k]: 1 });", true},
      {"let s = 1; console.log({ s });", "let s = 1; console.log({ s });", true},
      {"let d = 1; let { p = d } = {}; console.log(p);", "let d = 1; let { p = d } = {}; console.log(p);", true},
      {"let d = 1; let { e: f = d } = {}; console.log(f);", "let d = 1; let { e: f = d } = {}; console.log(f);", true},
      {"let d = 1; let [q = d] = []; console.log(q);", "let d = 1; let [q = d] = []; console.log(q);", true},
      {"let n = 1; let [q = (n) => n] = []; console.log(q(3));", "let [q = (n) => n] = []; console.log(q(3));", true},
      // Member reads: the object is read, whatever it is; a computed key is read too.
      {"let o = { a: 1 }; console.log(o.a);", "let o = { a: 1 }; console.log(o.a);", true},
      {"let o = { a: { b: 2 } }; console.log(o.a.b);", "let o = { a: { b: 2 } }; console.log(o.a.b);", true},
      {"let o = [1, 2], i = 1; console.log(o[i]);", "let o = [1, 2], i = 1; console.log(o[i]);", true},
      {"let o = { a: 1 }, p = 2; console.log((p, o).a);", "let o = { a: 1 }, p = 2; console.log((p, o).a);", true},
      {"let o = { a: 1 }; function f() { return o.a; }", ""},
  });
}

TEST(DeadCodeElimination, Imports) {
  opt::DceConfig keep_bare = pipelines();
  keep_bare.keep_bare_imports = true;
  check_table(dce_with(pipelines()), {
      {"import { a, b } from 'm'; import d from 'n'; import * as ns from 'o'; a();", "import { a } from 'm'; a();"},
      {"import 'side';", "import 'side';"},
      // The import's reader goes first; the specifier follows in a later iteration.
      {"import { a, b } from 'm'; function f() { return a; } b();", "import { b } from 'm'; b();"},
  });
  check_table(dce_with(keep_bare), {{"import { a } from 'm';", "import 'm';"}});
  check_table(dce_with(plain()), {{"import { a } from 'm';", "import { a } from 'm';"}});
}

// A declared module's block holds imports of its own, which go as the module's own do (no
// source reads as such a block: the tree is made here), also when nothing else in the block
// could change.
TEST(DeadCodeElimination, ImportsOfDeclaredModules) {
  for (bool fast : {true, false}) {
    Env env;
    Module inner = parse(env, "import { a, b } from 'x'; import * as s from 'y'; export const c = a;");
    Module m = parse(env, "export const k = 1;");
    TsModuleDecl declared{SourceSpan(), true, false, IdentOrStr(Str{SourceSpan(), Atom("m"), std::nullopt}),
                          TsNamespaceContent(TsModuleBlock{SourceSpan(), std::move(inner.body)})};
    m.body.push_back(ModuleItem(Stmt(Decl(Box<TsModuleDecl>(std::move(declared))))));
    opt::DeadCodeEliminator pass(pipelines(), env.unresolved);
    pass.walk_everything = !fast;
    do {
      pass.reset();
      pass.run_on_module(m);
    } while (pass.changed);
    const TsModuleBlock& block = m.body[1].as<Stmt>().as<Decl>().as<Box<TsModuleDecl>>()->body->as<TsModuleBlock>();
    ASSERT_EQ(block.body.size(), 2u) << fast;
    EXPECT_EQ(block.body[0].as<ModuleDecl>().as<ImportDecl>().specifiers.size(), 1u) << fast;
  }
}

TEST(DeadCodeElimination, Declarations) {
  opt::DceConfig drop_decls = plain();
  drop_decls.drop_unused_var_decls = true;
  check_table(dce_with(plain()), {
      {"const k = f();", "const k = f();"},
      {"let a = 1, b = 2; console.log(b);", "let b = 2; console.log(b);", true},
      {"export function e() {} function n() {}", "export function e() {}"},
      {"class A { [k()] = 1; } class B { static { g(); } } class C { m() {} }", "class A { [k()] = 1; } class B { static { g(); } }"},
      // Defining a class runs its heritage expression.
      {"function f() { console.log('f'); return class {}; } class D extends f() {}",
       "function f() { console.log('f'); return class {}; } class D extends f() {}", true},
      {"let x; x = 5;", "5;"},
      {"g = 5;", "g = 5;"},
      {"for (var i = 0; ; ) { break; }", "for (var i = 0; ; ) { break; }"},
      {"function foo() {} function foo__overload__1() {} foo();", "function foo() {} function foo__overload__1() {} foo();"},
      {"function foo__overload__1() {}", ""},
      {"const o = (function () { return { a, b: c }; })();", "const o = { a, b: c };"},
  });
  check_table(dce_with(drop_decls), {
      {"const k = f();", "f();"},
      {"let a = f(), b = g();", "f(), g();"},
      {"let [p] = f(), q = 1;", "let [p] = f();"},
  });
}

// On the roads an unused declaration keeps what its code runs: a declarator whose initialiser
// may have an effect, a class whose definition may have one, an assignment to a prototype
// member whose value may have one. Initialisers without effects go as under assume_pure.
TEST(DeadCodeElimination, InitialiserEffects) {
  const std::vector<opt_test::Case> statements = {
      {"function f() { console.log('f'); return 1; } const t = f(), u = 2; console.log('end');",
       "function f() { console.log('f'); return 1; } f(); console.log('end');", true},
      {"function f() { console.log('f'); return 1; } var z = f(), w = 2, v = () => f();",
       "function f() { console.log('f'); return 1; } f();", true},
      {"function f() { console.log('f'); return 1; } let z = f(), w = 2, u = 3; console.log(u);",
       "function f() { console.log('f'); return 1; } let z = f(), u = 3; console.log(u);", true},
      {"function f() { return 1; } export function h() { const a = f(), b = [1, { c: 2 }]; let d; }",
       "function f() { return 1; } export function h() { f(); }"},
      // Kept whole: an object or a template holding a call, a class expression running one.
      {"function f() { return 1; } const o = { a: f(), b: 1 }, s = `${f()}`, k = class { static p = f(); };",
       "function f() { return 1; } ({ a: f(), b: 1 }), `${f()}`, (class { static p = f(); });"},
      // What a class definition runs: its heritage, decorators, computed keys, static values.
      {"function f() { return class {}; } class S { static k = f(); } class I { q = f(); } class E extends f() {} "
       "class K { [f()]() {} } class N { m() { return f(); } } @f class D {}",
       "function f() { return class {}; } class S { static k = f(); } class E extends f() {} class K { [f()]() {} } "
       "@f class D {}"},
      {"function f() { console.log('made'); return 1; } const b = new Box({ a: 1 }), c = new Box(f()), "
       "d = new Set([f()]);",
       "function f() { console.log('made'); return 1; } new Box(f()), new Set([f()]);"},
      {"function f() { return 1; } function F() {} F.prototype.m = function () {}; F.prototype.n = f();",
       "function f() { return 1; } function F() {} F.prototype.n = f();"},
      // A chain: the call keeps the function it calls, the reader of its value goes.
      {"function a() { return 1; } const b = a(); function c() { return b; }", "function a() { return 1; } a();"},
      // Free of effects: literals, templates without substitutions, functions, arrows, names,
      // arrays and objects of such, classes that run nothing when defined.
      {"function n() {} const a = 1, b = 'x', c = `t`, d = [a, { e: b, g: [c] }], h = () => n(), i = n, "
       "j = class { q = n(); }, k = function () {}, l = -a + a * 2, m = typeof i;",
       "", true},
  };
  const std::vector<opt_test::Case> declarators = {
      {"function f() { console.log('f'); return 1; } const t = f(), u = 2; console.log('end');",
       "function f() { console.log('f'); return 1; } const t = f(); console.log('end');", true},
      {"function f() { return 1; } export function h() { const a = f(), b = [1, { c: 2 }]; let d; }",
       "function f() { return 1; } export function h() { const a = f(); }"},
      {"function f() { return 1; } const b = new Box({ a: 1 }), c = new Box(f()), s = `${f()}`, t = `t`;",
       "function f() { return 1; } const c = new Box(f()), s = `${f()}`;"},
      {"function a() { return 1; } const b = a(); function c() { return b; }",
       "function a() { return 1; } const b = a();"},
  };
  for (const auto& run : {dce_with, link_by_link}) {
    check_table(run(roads()), statements);
    check_table(run(roads(false)), declarators);
  }
}

// A function (or type) declaration that goes whatever its code holds, and a declarator whose
// initialiser is free of side effects, go without a walk of their code; an initialiser with
// side effects is walked first and judged again only where the walk rewrote an expression.
// Plain named parameters are not walked.
TEST(DeadCodeElimination, DecidedBeforeTheirWalk) {
  check_table(dce_with(plain()), {
      {"function outer() { function inner() {} let v = g(); return v; }", ""},
      {"function f() { let a = [1, { b: 2 }], c = () => { let d = 1; }; return 1; } console.log(f());",
       "function f() { return 1; } console.log(f());", true},
      // The call of a function expression becomes the object it returns, which has none.
      {"let o = (function () { return { a }; })(), p = 1;", ""},
      // The assignment to a name nothing reads becomes its value.
      {"let y; let z = (y = 1);", ""},
      // A rewrite inside that leaves the call in place keeps the declarator.
      {"let w = (function () { let u = 1; return console.log(2); })();",
       "let w = (function () { return console.log(2); })();", true},
      {"let w = g(), x = (function () { return { a }; })(g());", "let w = g(), x = (function () { return { a }; })(g());"},
      // Parameters with patterns, defaults or decorators are walked.
      {"function f(a, { b } = {}, c = () => { let unused = 1; return 3; }) { let n = 1; return a + c(); } console.log(f(1));",
       "function f(a, { b } = {}, c = () => { return 3; }) { return a + c(); } console.log(f(1));", true},
      {"function g(a, b) { let x = 1; return a + b; } console.log(g(1, 2));", "function g(a, b) { return a + b; } console.log(g(1, 2));", true},
      // A removed declaration in a statement's place leaves an empty statement there.
      {"a: function f() { let v = 1; } console.log(1);", "a: ; console.log(1);"},
      {"b: { class C {} function h() {} } console.log(2);", "b: {} console.log(2);", true},
  });
  // An assignment whose target an earlier step made invalid is replaced by its value in the
  // walk, which then leaves the declarator free of side effects.
  const Pass invalid_target_then_dce = [](Env& env, Module& m) {
    VarDecl& v = *m.body[0].as<Stmt>().as<Decl>().as<Box<VarDecl>>();
    AssignExpr& a = (**v.decls[0].init).as<ParenExpr>().expr->as<AssignExpr>();
    a.left = AssignLeft(Box<Pat>(Pat(Invalid{})));
    opt::run_dce(m, plain(), env.unresolved);
  };
  check_table(invalid_target_then_dce, {
      {"let z = (q = 1);", ""},
      {"let z = (q = g());", "let z = g();"},
  });
}

TEST(DeadCodeElimination, KeptNames) {
  opt::DceConfig retained = plain();
  retained.retained_names = {Atom("keep"), Atom("also"), Atom("keep")};
  check_table(dce_with(retained), {
      {"function keep() {} function drop() {}", "function keep() {}"},
      // A kept name's assignments stay with it, whatever its context.
      {"let also = 1; also = 2; let other = 1; other = 2; function f() { let keep = 3; let gone = 4; } f();",
       "let also = 1; also = 2; 2; function f() { let keep = 3; } f();"},
  });
  // Without top-level removal, only bindings inside functions (var) or blocks (others) go.
  opt::DceConfig inner_only = plain();
  inner_only.remove_top_level = false;
  check_table(dce_with(inner_only), {
      {"var a = 1; let b = 2; function f() { var c = 1; let d = 2; { let e = 3; } }",
       "var a = 1; let b = 2; function f() {}"},
  });
}

TEST(DeadCodeElimination, PrototypeAssignments) {
  check_table(dce_with(pipelines()), {
      {"class Foo {} Foo.prototype.m = function () {};", ""},
  });
  check_table(dce_with(plain()), {
      {"class Foo {} Foo.prototype.m = function () {};", "class Foo {} Foo.prototype.m = function () {};"},
      // The names the assigned value uses stay used.
      {"function h() { return 1; } function Foo() {} Foo.prototype.m = function () { return h(); }; console.log(new Foo().m());",
       "function h() { return 1; } function Foo() {} Foo.prototype.m = function () { return h(); }; console.log(new Foo().m());", true},
  });
}

TEST(DeadCodeElimination, EvalAndArguments) {
  check_table(dce_with(plain()), {
      {"function f() { var hidden = 1; return eval('hidden'); } console.log(f());",
       "function f() { var hidden = 1; return eval('hidden'); } console.log(f());", true},
      {"function f(a, b) { return arguments.length; } console.log(f(1, 2));",
       "function f(a, b) { return arguments.length; } console.log(f(1, 2));", true},
  });
}

// A use of `v` in every kind of expression and statement: it keeps `v` where it stands in
// code that stays, and goes with the function holding it, taking `v` along.
TEST(DeadCodeElimination, UsesInEveryKind) {
  const std::vector<std::string> uses = {
      "f(v);", "f([a, ...v]);", "f([, v]);", "f({ a: v });", "f({ v });", "f({ [v]: 1 });", "f({ ...v });",
      "f({ get a() { return v; } });", "f({ m() { return v; } });", "f(!v);", "f(-(+v));", "f(v++);",
      "f(a + v);", "f(v * 2 - a);", "f(a ** b ** v);", "f(a && (b || v));", "f(a ? v : b);", "f(a ? b : v);",
      "f(v ? a : b);", "f((a, v));", "f(`x${v}y`);", "f(tag`x${v}`);", "f(new G(v));", "f(new v());", "f(new v);",
      "f(v.a);", "f(a[v]);", "f(v.a.b[0]);", "f(v());", "f(a(b, ...v));", "f(v?.a);", "f(a?.(v));",
      "f(((v)));", "f(v as any);", "f(v!);", "f(<any>v);", "f(await v);", "f(() => v);", "f(function () { return v; });",
      "f(class { m() { return v; } });", "f(typeof v);", "x = v;", "x += v;", "x[v] = 1;", "v.a = 1;",
      "[x = v] = [];", "({ a: x = v } = {});", "throw v;", "if (v) f();", "if (a) f(); else f(v);",
      "switch (v) {}", "switch (a) { case v: break; }", "switch (a) { default: f(v); }", "for (let i = v; ; ) break;",
      "for (; v; ) break;", "for (; ; v) break;", "for (const k in v) f(k);", "for (const k of v) f(k);",
      "while (v) break;", "do f(); while (v);", "l: { f(v); }", "{ f(v); }", "try { f(v); } catch { }",
      "try { } catch (e) { f(v); }", "try { } finally { f(v); }", "with (v) f();",
  };
  std::vector<opt_test::Case> stays, goes;
  std::vector<std::string> texts;
  for (const std::string& use : uses) {
    texts.push_back("let v = 1; " + use);
    texts.push_back("let v = 1; function g() { " + use + " }");
  }
  for (size_t i = 0; i < texts.size(); i += 2) {
    stays.push_back({texts[i].c_str(), texts[i].c_str()});
    goes.push_back({texts[i + 1].c_str(), ""});
  }
  check_table(dce_with(plain()), stays);
  check_table(dce_with(plain()), goes);
}

// Input nested as deep as the parser accepts, on a worker thread's stack: the use of `v` at
// the bottom is counted, and `v` stays.
TEST(DeadCodeElimination, DeepInput) {
  const auto rep = [](const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
  };
  struct Shape {
    const char* name;
    std::function<std::string(int)> make;
  };
  const std::vector<Shape> shapes = {
      {"arrays", [&](int n) { return "f(" + rep("[", n) + "v" + rep("]", n) + ");"; }},
      {"parens", [&](int n) { return "f(" + rep("(", n) + "v" + rep(")", n) + ");"; }},
      {"calls", [&](int n) { return "f(" + rep("g(", n) + "v" + rep(")", n) + ");"; }},
      {"objects", [&](int n) { return "f(" + rep("{ a: ", n) + "v" + rep(" }", n) + ");"; }},
      {"blocks", [&](int n) { return rep("{ ", n) + "f(v);" + rep(" }", n); }},
      {"ifs", [&](int n) { return rep("if (a) ", n) + "f(v);"; }},
      {"else ifs", [&](int n) { return rep("if (a) b(); else ", n) + "f(v);"; }},
      {"unary operators", [&](int n) { return "f(" + rep("!", n) + "v);"; }},
      {"conditionals", [&](int n) { return "f(" + rep("a ? b : ", n) + "v);"; }},
      {"nested conditionals", [&](int n) { return "f(" + rep("a ? (", n) + "v" + rep(") : b", n) + ");"; }},
      {"arrows", [&](int n) { return "f(" + rep("() => ", n) + "v);"; }},
      {"functions", [&](int n) { return rep("(function () { ", n) + "g(v);" + rep(" })();", n); }},
      {"assignments", [&](int n) { return "let x; " + rep("x = ", n) + "v; f(x);"; }},
      {"members", [&](int n) { return "f(" + rep("(", n) + "v" + rep(").a", n) + ");"; }},
      {"operands in parentheses", [&](int n) { return "f(" + rep("a + (", n) + "v" + rep(")", n) + ");"; }},
      {"sequences", [&](int n) { return "f(" + rep("(a, ", n) + "v" + rep(")", n) + ");"; }},
      {"templates", [&](int n) { return "f(" + rep("`${", n) + "v" + rep("}`", n) + ");"; }},
      {"new", [&](int n) { return "f(" + rep("new G(", n) + "v" + rep(")", n) + ");"; }},
      {"switches", [&](int n) { return rep("switch (a) { case 1: ", n) + "f(v);" + rep(" }", n); }},
      {"loops", [&](int n) { return rep("for (;;) ", n) + "f(v);"; }},
      {"long operator chain", [&](int n) { return "f(a" + rep(" + a", n * 6) + " + v);"; }},
      {"long right-nested chain", [&](int n) { return "f(a" + rep(" ** a", n * 6) + " ** v);"; }},
  };
  const auto parses = [](const std::string& src) {
    SourceFile file(SourceName::anon(), src, SourcePos(1));
    std::vector<parser::Error> errors;
    auto m = parser::parse_module_source(
        file, parser::SourceSyntax::typescript().with_switch(1, true).with_switch(3, true), 9, nullptr, errors);
    return m && errors.empty();
  };
  for (const Shape& shape : shapes) {
    // The deepest of these that the parser and the resolver take.
    bool tried = false;
    for (int depth : {3999, 2000, 1000, 500}) {
      const std::string src = "let v = 1; " + shape.make(depth);
      if (!parses(src)) continue;
      std::string out;
      bool resolved = false, too_deep = true;
      zek::testing::run_on_stack(size_t(2) << 20, [&] {
        visit::take_walk_too_deep();
        Env env;
        Module m = parse(env, src);
        if (visit::take_walk_too_deep()) return;
        resolved = true;
        opt::run_dce(m, plain(), env.unresolved);
        too_deep = visit::take_walk_too_deep();
        out = print(m);
      });
      if (!resolved) continue;
      tried = true;
      EXPECT_FALSE(too_deep) << shape.name << " at depth " << depth;
      EXPECT_EQ(out.rfind("let v=1;", 0), 0u) << shape.name << " at depth " << depth << ": " << out.substr(0, 80);
      break;
    }
    EXPECT_TRUE(tried) << shape.name;
  }
}

TEST(DeclaredNames, Table) {
  const std::pair<const char*, const char*> cases[] = {
      {"function f(a, {b, c = d}) {}", "a b c f"},
      {"const {x: y} = o; let [p, ...q] = r;", "p q y"},
      {"try {} catch (e) {}", ""},
      {"const g = function h() {}; class C {} const D = class E {};", "C D g"},
      {"export default function F() {} import A, { b as c } from 'm'; import * as ns from 'n';", "A c ns"},
      {"x = 1; [a, b] = arr; for (const k of o) {} for (j of o) {}", "k"},
      {"({ set s(v) {} }); class K { set s(w) {} }", "K w"},
      {"function outer() { const inner = () => { let deep; }; }", "deep inner outer"},
  };
  for (const auto& [src, want] : cases) {
    Env env;
    Module m = parse(env, src);
    std::vector<std::string> names;
    for (const IdentKey& k : opt::collect_declared_names(m.body)) names.push_back(k.sym.to_string());
    std::sort(names.begin(), names.end());
    std::string got;
    for (const std::string& n : names) got += (got.empty() ? "" : " ") + n;
    EXPECT_EQ(got, want) << src;
  }
}


// Programs of declarations that use, assign and nest each other, generated from a fixed seed.
class ProgramGen {
 public:
  // With `more_shapes`, also empty statements and blocks, labels, loops, called function
  // expressions, assignments nested in conditions and to members of members.
  explicit ProgramGen(unsigned seed, bool more_shapes = false) : rng_(seed), more_shapes_(more_shapes) {}
  std::string program() { return stmts(0, 3 + pick(10)); }

 private:
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
  std::string name() { return names_.empty() ? "g" : names_[pick(static_cast<int>(names_.size()))]; }
  std::string expr(int depth) {
    switch (pick(depth > 2 ? 3 : 8)) {
      case 0: return std::to_string(pick(9));
      case 1: return name();
      case 2: return name() + " + " + name();
      case 3: return "function () { return " + name() + "; }";
      case 4: return "() => " + name();
      case 5: return name() + "()";
      case 6: return "(" + assignable() + " = " + expr(depth + 1) + ")";
      default: return "{ a: " + name() + " }";
    }
  }
  std::string assignable() { return vars_.empty() ? "g" : vars_[pick(static_cast<int>(vars_.size()))]; }
  std::string stmts(int depth, int count) {
    std::string out;
    const size_t names_mark = names_.size(), vars_mark = vars_.size();
    for (int i = 0; i < count; ++i) {
      const std::string n = "n" + std::to_string(next_++);
      int kind = pick(depth > 1 ? 6 : 14);
      if (depth > 0 && kind >= 12) kind = 0;  // exports only at the top
      if (more_shapes_ && pick(3) == 0) {
        switch (pick(8)) {
          case 0: out += ";\n"; break;
          case 6: out += name() + ".prototype.m = " + expr(depth) + ";\n"; break;
          case 7: out += name() + ".a[" + name() + "] = " + expr(depth) + ";\n"; break;
          case 1: out += "{}\n"; break;
          case 2: out += "(function () { return { a: " + name() + " }; })();\n"; break;
          case 3: out += "if (" + name() + ") { " + stmts(depth + 1, 1 + pick(2)) + " } else { ; }\n"; break;
          case 4: out += "l" + n + ": while (" + name() + ") { " + stmts(depth + 1, 1 + pick(2)) + " break l" + n + "; }\n"; break;
          case 5: out += "if ((" + assignable() + " = " + expr(depth) + ")) {}\n"; break;
        }
        continue;
      }
      switch (kind) {
        case 0: out += "var " + n + " = " + expr(depth) + ";\n"; break;
        case 1: out += "let " + n + " = " + expr(depth) + ";\n"; break;
        case 2: out += "const " + n + " = " + expr(depth) + ";\n"; break;
        case 3: out += assignable() + " = " + expr(depth) + ";\n"; break;
        case 4: out += "console.log(" + name() + ");\n"; break;
        case 5: out += "if (" + name() + ") { " + assignable() + " = 1; }\n"; break;
        case 6: out += "function " + n + "(p" + n + ") { " + stmts(depth + 1, 1 + pick(4)) + " return " + name() + "; }\n"; break;
        case 7: out += "class " + n + " { m() { " + stmts(depth + 1, 1 + pick(3)) + " return " + name() + "; } }\n"; break;
        case 8: out += "for (var " + n + " = 0; " + n + " < 2; " + n + "++) { " + assignable() + " = " + name() + "; }\n"; break;
        case 9: out += "var { a: " + n + " } = " + expr(depth) + ";\n"; break;
        case 10: out += "const " + n + " = (q) => { " + stmts(depth + 1, 1 + pick(3)) + " return " + name() + "; };\n"; break;
        case 11: out += "{ " + stmts(depth + 1, 1 + pick(3)) + " }\n"; break;
        case 12: out += "export const " + n + " = " + expr(depth) + ";\n"; break;
        default: out += "export function " + n + "() { return " + name() + "; }\n"; break;
      }
      if (kind != 3 && kind != 4 && kind != 5 && kind != 11) names_.push_back(n);
      if (kind == 0 || kind == 1 || kind == 8 || kind == 9) vars_.push_back(n);
    }
    if (depth > 0) {
      names_.resize(names_mark);
      vars_.resize(vars_mark);
    }
    return out;
  }

  std::mt19937 rng_;
  bool more_shapes_;
  int next_ = 0;
  std::vector<std::string> names_, vars_;
};

// The driver skips the analysis or the walk of an iteration when the last one shows that
// nothing more can go; a pass made afresh for every iteration never skips. Both reach the
// same module.
TEST(DeadCodeElimination, SkippedIterationsChangeNothing) {
  opt::DceConfig statements = plain();
  statements.drop_unused_var_decls = true;
  const opt::DceConfig configs[] = {plain(), pipelines(), statements, roads(), roads(false)};
  for (unsigned seed = 0; seed < 1500; ++seed) {
    const std::string src = ProgramGen(seed, seed % 2 == 1).program();
    for (const opt::DceConfig& config : configs) {
      Env env;
      Module fast = parse(env, src);
      opt::run_dce(fast, config, env.unresolved);
      Module full = parse(env, src);
      bool changed = true;
      while (changed) {
        opt::DeadCodeEliminator pass(config, env.unresolved);
        pass.reset();
        pass.run_on_module(full);
        changed = pass.changed;
      }
      ASSERT_EQ(print(fast), print(full)) << src;
    }
  }
}

// The walk leaves out the statements where the analysis finds nothing it could change; a
// walk of every statement reaches the same module, in every configuration.
TEST(DeadCodeElimination, LeftOutStatementsChangeNothing) {
  opt::DceConfig inner_only = plain();
  inner_only.remove_top_level = false;
  // An ArkTS bundle's: unused declarations leave their initialisers with effects as statements.
  opt::DceConfig statements = plain();
  statements.drop_unused_var_decls = true;
  opt::DceConfig pure_inner = pipelines();
  pure_inner.remove_top_level = false;
  const opt::DceConfig configs[] = {plain(), inner_only, pipelines(), pure_inner, statements, roads(), roads(false)};
  for (unsigned seed = 0; seed < 1500; ++seed) {
    const std::string src = ProgramGen(seed, true).program();
    for (const opt::DceConfig& config : configs) {
      Env env;
      Module fast = parse(env, src);
      opt::run_dce(fast, config, env.unresolved);
      Module full = parse(env, src);
      opt::DeadCodeEliminator pass(config, env.unresolved);
      pass.walk_everything = true;
      do {
        pass.reset();
        pass.run_on_module(full);
      } while (pass.changed);
      ASSERT_EQ(print(fast), print(full)) << src;
    }
  }
}

// Declarations that use one another in any order, some kept by a use from code that stays, an
// export, a side effect or a use of their own, some in pairs that use each other, generated
// from a fixed seed: at the top level, or in a function body, a block, a class's static block,
// or somewhere the walk does not enter.
std::string declaration_graph(unsigned seed) {
  std::mt19937 rng(seed);
  const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
  const int count = 3 + pick(14);
  const auto ref = [&] { return "d" + std::to_string(pick(count)); };
  const int place = pick(12);
  // Only the module holds exports.
  const bool exports = place > 9;
  std::string out;
  for (int i = 0; i < count; ++i) {
    const std::string n = "d" + std::to_string(i);
    switch (pick(14)) {
      case 0: out += "function " + n + "() { return " + ref() + "() + " + ref() + "; }\n"; break;
      case 1: out += "const " + n + " = " + ref() + " + " + ref() + ", " + n + "b = " + ref() + ";\n"; break;
      case 2: out += "let " + n + " = () => " + ref() + ";\n"; break;
      case 3: out += "const " + n + " = " + ref() + "();\n"; break;
      case 4: out += "class " + n + " extends " + ref() + " { m() { return " + ref() + "; } }\n"; break;
      case 5: out += "class " + n + " { static p = " + ref() + "(); }\n"; break;
      case 6: out += "var " + n + " = " + n + " + " + ref() + ";\n"; break;
      case 7: out += "let " + n + "; " + n + " = " + ref() + ";\n"; break;
      case 8: out += (exports ? "export function " : "function ") + n + "() { return " + ref() + "; }\n"; break;
      case 9:
        out += "function " + n + "__overload__1() { return " + ref() + "; } function " + n + "() { return " + ref() +
               "; }\n";
        break;
      case 10: out += "{ var " + n + " = " + ref() + "; }\n"; break;
      case 11:
        out += "function " + n + "() { return " + n + "b() + " + ref() + "(); } function " + n + "b() { return " + n +
               "(); }\n";
        break;
      case 12: out += "const " + n + " = () => " + ref() + ", " + n + "b = () => " + n + "();\n"; break;
      default: out += "function " + n + "() { function inner() { return " + ref() + "; } return inner; }\n"; break;
    }
    if (pick(6) == 0) out += "console.log(" + ref() + ");\n";
  }
  switch (place) {
    case 0: return "export function outer() {\n" + out + "}\n";
    case 1: return "function outer() {\n" + out + "}\n" + (pick(2) ? "outer();\n" : "");
    case 2: return "{\n" + out + "}\n";
    case 3: return "x: if (g()) {\n" + out + "} else {}\n";
    case 4: return "class K { static {\n" + out + "} }\n";
    case 5: return "export const v = () => {\n" + out + "};\n";
    case 6: return "with (o) {\n" + out + "}\n";
    case 7: return "for (var i = function () {\n" + out + "}; ; ) break;\n";
    case 8: return "export default function () {\n" + out + "}\n";
    case 9: return "function outer() {\n'use asm';\n" + out + "}\nouter();\n";
    default: return out;
  }
}

// Following the chains of dead declarations reaches the module that taking one link per
// iteration reaches, in every configuration.
TEST(DeadCodeElimination, FollowedChainsChangeNothing) {
  opt::DceConfig inner_only = plain();
  inner_only.remove_top_level = false;
  opt::DceConfig retained = plain();
  retained.retained_names = {Atom("d1"), Atom("d4")};
  // An ArkTS bundle's: unused declarations leave their initialisers with effects as statements.
  opt::DceConfig statements = plain();
  statements.drop_unused_var_decls = true;
  const opt::DceConfig configs[] = {plain(), inner_only, pipelines(), retained, statements, roads(), roads(false)};
  for (unsigned seed = 0; seed < 1500; ++seed) {
    for (const std::string& src : {declaration_graph(seed), ProgramGen(seed, seed % 2 == 1).program()}) {
      for (const opt::DceConfig& config : configs) {
        Env env;
        Module fast = parse(env, src);
        opt::run_dce(fast, config, env.unresolved);
        Module slow = parse(env, src);
        run_link_by_link(slow, config, env.unresolved);
        ASSERT_EQ(print(fast), print(slow)) << src;
      }
    }
  }
}

// Many functions holding every kind of thing the pass removes or keeps, each named apart.
std::string large_module(int units) {
  std::string out;
  for (int k = 0; k < units; ++k) {
    const std::string n = std::to_string(k);
    out += "export function unit" + n + "(items) {\n"
           "  var total = 0, scale = 6, unusedVar = items;\n"
           "  function helper" + n + "(x) { return x * scale; }\n"
           "  function unused" + n + "(x) { return helper" + n + "(x); }\n"
           "  class Dead" + n + " { m() { return total; } }\n"
           "  let written; written = 1;\n"
           "  const made = (function () { return { total, scale }; })();\n"
           "  for (let i = 0; i < items.length; i++) { const item = items[i]; total += helper" + n + "(item); }\n"
           "  ;{}\n"
           "  return total + made.scale;\n"
           "}\n"
           "function a" + n + "() { return b" + n + "(); } function b" + n + "() { return a" + n + "(); }\n";
  }
  return out;
}

// A run works in the tables its thread kept from the last run, emptied: what it makes does
// not depend on what ran before it on the thread. The tables are kept (the same ones, not
// made again) unless they grew past the limit, and then dropped.
TEST(DeadCodeElimination, SpareTables) {
  opt::DceConfig inner_only = plain();
  inner_only.remove_top_level = false;
  const std::vector<opt::DceConfig> configs = {plain(), inner_only, pipelines()};
  std::vector<std::string> programs = {large_module(200)};
  for (unsigned seed = 0; seed < 150; ++seed) programs.push_back(ProgramGen(seed, seed % 2 == 1).program());
  auto run = [](const std::string& src, const opt::DceConfig& config, size_t keep_at_most) {
    Env env;
    Module m = parse(env, src);
    opt::run_dce(m, config, env.unresolved, keep_at_most);
    return print(m);
  };
  // Made on a thread of their own, each with tables of its own.
  std::vector<std::vector<std::string>> want(configs.size());
  zek::testing::run_on_stack(size_t{8} << 20, [&] {
    for (size_t c = 0; c < configs.size(); ++c) {
      for (const std::string& src : programs) {
        want[c].push_back(run(src, configs[c], 0));
        ASSERT_EQ(opt::dce_spare_bytes(), 0u);
      }
    }
  });
  zek::testing::run_on_stack(size_t{8} << 20, [&] {
    ASSERT_EQ(opt::dce_spare_bytes(), 0u);
    for (size_t c = 0; c < configs.size(); ++c) {
      // The large module first: every later run works in its tables, left full of its names.
      ASSERT_EQ(run(programs[0], configs[c], opt::kDceSpareBytes), want[c][0]);
      const size_t large = opt::dce_spare_bytes();
      ASSERT_GT(large, 0u);
      for (size_t i = 0; i < programs.size(); ++i) {
        ASSERT_EQ(run(programs[i], configs[c], opt::kDceSpareBytes), want[c][i]) << programs[i];
        ASSERT_GE(opt::dce_spare_bytes(), large) << programs[i];
      }
      // Past the limit the tables go, and the next run makes its own, sized for what it met.
      ASSERT_EQ(run(programs[1], configs[c], large - 1), want[c][1]);
      ASSERT_EQ(opt::dce_spare_bytes(), 0u);
      ASSERT_EQ(run(programs[1], configs[c], opt::kDceSpareBytes), want[c][1]);
      ASSERT_GT(opt::dce_spare_bytes(), 0u);
      ASSERT_LT(opt::dce_spare_bytes(), large);
    }
  });
  // Kept tables count in what the module keeps between calls: with no room left there, none
  // are kept, and those kept give their room back when the thread ends.
  const size_t kept_before = kept_bytes();
  zek::testing::run_on_stack(size_t{8} << 20, [&] {
    ASSERT_EQ(run(programs[0], configs[0], opt::kDceSpareBytes), want[0][0]);
    ASSERT_GT(opt::dce_spare_bytes(), 0u);
    EXPECT_GE(kept_bytes(), kept_before + opt::dce_spare_bytes());
  });
  EXPECT_EQ(kept_bytes(), kept_before);
  zek::testing::run_on_stack(size_t{8} << 20, [&] {
    const size_t room = kKeptBytes - kept_bytes();
    ASSERT_TRUE(reserve_kept(room));
    ASSERT_EQ(run(programs[0], configs[0], opt::kDceSpareBytes), want[0][0]);
    EXPECT_EQ(opt::dce_spare_bytes(), 0u);
    release_kept(room);
  });
  EXPECT_EQ(kept_bytes(), kept_before);
  // A caller may let go of kept tables larger than it wants held: they give their room back,
  // tables within its bound stay, and the next run works as before.
  zek::testing::run_on_stack(size_t{8} << 20, [&] {
    opt::drop_dce_spares_over(0);
    ASSERT_EQ(run(programs[0], configs[0], opt::kDceSpareBytes), want[0][0]);
    const size_t large = opt::dce_spare_bytes();
    ASSERT_GT(large, 0u);
    opt::drop_dce_spares_over(large);
    EXPECT_EQ(opt::dce_spare_bytes(), large);
    const size_t kept_with = kept_bytes();
    opt::drop_dce_spares_over(large - 1);
    EXPECT_EQ(opt::dce_spare_bytes(), 0u);
    EXPECT_EQ(kept_bytes(), kept_with - large);
    ASSERT_EQ(run(programs[1], configs[0], opt::kDceSpareBytes), want[0][1]);
    EXPECT_GT(opt::dce_spare_bytes(), 0u);
  });
  EXPECT_EQ(kept_bytes(), kept_before);
}

}  // namespace

namespace {

// Each step numbers (or only looks up) one binding: name, context id, whether it numbers.
struct NumberingStep {
  const char* name;
  uint32_t ctxt;
  bool numbers;
};

}  // namespace

// Bindings are numbered in the order they are met, one number per name and context, however
// many names the table holds; a lookup never numbers, and a cleared table starts again from 0.
TEST(DeadCodeElimination, Numbering) {
  std::vector<std::vector<NumberingStep>> cases = {
      {{"a", 1, true}, {"a", 1, true}, {"a", 2, true}, {"b", 1, true}, {"a", 2, false}, {"c", 1, false}},
      {{"x", 0, true}, {"x", 900000, false}, {"y", 900000, true}, {"y", 900000, false}, {"x", 900000, false}},
  };
  // One context holding names enough to make the table grow several times, with lookups of
  // its first names after each growth, and a small context beside it.
  std::vector<NumberingStep> crowded;
  std::vector<std::string> crowd_names;
  for (int i = 0; i < 300; ++i) crowd_names.push_back("n" + std::to_string(i));
  for (int i = 0; i < 300; ++i) {
    crowded.push_back({crowd_names[i].c_str(), 7, true});
    crowded.push_back({crowd_names[i / 2].c_str(), 7, i % 3 == 0});
    crowded.push_back({crowd_names[i % 5].c_str(), 8, i % 2 == 0});
  }
  cases.push_back(crowded);

  // The numbers are the same whatever the hash's seed (it differs between processes).
  for (size_t c = 0; c < cases.size() * 3; ++c) {
    opt::DceData data;
    if (c >= cases.size()) data.slot_seed = c < cases.size() * 2 ? 0 : ~uint64_t{0};
    for (int round = 0; round < 2; ++round) {
      std::map<std::pair<std::string, uint32_t>, uint32_t> expected;
      for (const NumberingStep& step : cases[c % cases.size()]) {
        const IdentKey key{Atom(step.name), HygieneContext(step.ctxt)};
        const auto ref = std::make_pair(std::string(step.name), step.ctxt);
        auto it = expected.find(ref);
        if (step.numbers) {
          const uint32_t want = it != expected.end() ? it->second : static_cast<uint32_t>(expected.size());
          expected.emplace(ref, want);
          ASSERT_EQ(data.node_of(key), want) << "case " << c << " " << step.name << "@" << step.ctxt;
        } else if (it == expected.end()) {
          ASSERT_FALSE(data.find_node(key).has_value()) << "case " << c << " " << step.name << "@" << step.ctxt;
        } else {
          ASSERT_EQ(data.find_node(key), std::optional<uint32_t>(it->second)) << "case " << c;
        }
      }
      ASSERT_EQ(data.node_keys.size(), expected.size());
      for (const auto& [ref, node] : expected)
        ASSERT_EQ(data.find_node(IdentKey{Atom(ref.first), HygieneContext(ref.second)}), std::optional<uint32_t>(node));
      // A cleared table knows none of them, and numbers afresh in the second round.
      data.clear();
      for (const auto& [ref, node] : expected)
        ASSERT_FALSE(data.find_node(IdentKey{Atom(ref.first), HygieneContext(ref.second)}).has_value());
    }
  }
}

// An if in a statement's place, wherever a statement can stand, is a statement; an if met
// inside an expression is an if-expression, whose uses depend on more than its own code.
TEST(DeadCodeElimination, IfExpressionsAreTold) {
  const std::vector<std::string> statements = {
      "if (a) b();",
      "function f() { if (a) b(); else if (c) d(); else { if (e) g(); } }",
      "l: if (a) b();",
      "for (;;) if (a) break;",
      "for (const k in o) if (k) b();",
      "for (const v of o) if (v) b();",
      "while (a) if (b) break;",
      "do if (a) b(); while (c);",
      "switch (a) { case 1: if (b) c(); }",
      "x = () => { if (a) b(); };",
      "try { if (a) b(); } catch (e) { if (e) c(); } finally { if (d) g(); }",
  };
  for (const std::string& src : statements) {
    Env env;
    Module m = parse(env, src);
    opt::DceData data;
    opt::analyze_usage(m.body, data);
    EXPECT_FALSE(data.context_dependent) << src;
  }
  // No source text makes one: the if of `if (a) b();` moved into the call's argument, and
  // into the body of a loop.
  for (const std::string& src : {std::string("f(0); if (a) b();"), std::string("for (;;) f(0); if (a) b();")}) {
    Env env;
    Module m = parse(env, src);
    IfStmt moved = std::move(m.body[1].as<Stmt>().as<IfStmt>());
    m.body.pop_back();
    Stmt* holder = &m.body[0].as<Stmt>();
    if (ForStmt* f = holder->get_if<ForStmt>()) holder = f->body.get();
    holder->as<ExprStmt>().expr->as<CallExpr>().args[0].expr = Box<Expr>(Expr(std::move(moved)));
    opt::DceData data;
    opt::analyze_usage(m.body, data);
    EXPECT_TRUE(data.context_dependent) << src;
  }
}

namespace {

// The tables of an analysis, field by field, as text: two analyses agree when these do.
std::string analysis_tables(const opt::DceData& d) {
  std::string out;
  for (size_t n = 0; n < d.node_keys.size(); ++n)
    out += "node " + std::string(d.node_keys[n].sym.str()) + "#" + std::to_string(d.node_keys[n].ctxt.id) + " " +
           std::to_string(d.has_counts[n]) + " " + std::to_string(d.counts[n].reads) + "/" +
           std::to_string(d.counts[n].writes) + " " + std::to_string(d.top_level[n]) + "\n";
  for (const opt::DceData::Edge& e : d.edges)
    out += "edge " + std::to_string(e.from) + ">" + std::to_string(e.to) + " " + std::to_string(e.uses.reads) + "/" +
           std::to_string(e.uses.writes) + "\n";
  for (uint32_t v : d.path_nodes) out += "path " + std::to_string(v) + "\n";
  for (const opt::DceData::Region& r : d.regions)
    out += "region " + std::to_string(reinterpret_cast<uintptr_t>(r.at)) + " " + std::to_string(r.parent) + " " +
           std::to_string(r.item) + "\n";
  for (const opt::DceData::Site& s : d.sites)
    out += "site " + std::to_string(s.node) + " " + std::to_string(s.region) + " " + std::to_string(s.is_decl) + "\n";
  for (uint32_t r : d.forced) out += "forced " + std::to_string(r) + "\n";
  for (uint32_t u : d.use_log) out += "use " + std::to_string(u) + "\n";
  for (const opt::DceData::PieceUses& p : d.pieces)
    out += "piece " + std::to_string(reinterpret_cast<uintptr_t>(p.at)) + " " + std::to_string(p.begin) + "-" +
           std::to_string(p.end) + " " + std::to_string(p.statement) + std::to_string(p.declarator) + "\n";
  return out + "context " + std::to_string(d.context_dependent) + " nested " + std::to_string(d.nested_paths) + "\n";
}

}  // namespace

// A module's analysis by stretches of its items, analysed in any order and joined, is the one
// analysis of all of them, table by table; the pass run with it reaches the same module. The
// cases: items repeated across the stretches' bounds (a declaration of the same name again, whose
// first use joins the edge the one before ended with), eval and `arguments`, an if-expression,
// a class's static block (a use from nested declarations), a 'use asm' list, imports, exports
// and empty statements; and long generated programs.
TEST(DeadCodeElimination, UsageByStretchesIsOneAnalysis) {
  const std::vector<std::string> items = {
      "function a() { return x + x; }\n",
      "var v = v + w; w = v;\n",
      "function f() { return eval('v') + g; } function g() { return arguments.length + f(); }\n",
      "let e = (c ? () => { if (a) b(); } : 0); ;\n",
      "class K { static { function s() { return t; } var t = s; } } { let b = K; }\n",
      "import { i } from './m'; export const k = i + k2; const k2 = k;\n",
      "export default function () { return q; } ; {} const q = 1;\n",
  };
  std::vector<std::string> sources;
  for (const std::string& item : items) {
    std::string src;
    for (int i = 0; i < 40; ++i) src += item;
    sources.push_back(src);
  }
  {
    std::string src = "'use asm';\n";
    for (int i = 0; i < 40; ++i) src += items[i % items.size()];
    sources.push_back(src);
  }
  for (unsigned seed = 0; seed < 200; ++seed) {
    ProgramGen gen(seed, seed % 2 == 1);
    std::string src;
    for (int i = 0; i < 12; ++i) src += gen.program();
    sources.push_back(src);
  }
  // Last stretch first: nothing may depend on the order the stretches run in.
  const auto backwards = [](size_t n, absl::FunctionRef<void(size_t)> f) {
    for (size_t i = n; i-- > 0;) f(i);
  };
  opt::DceConfig statements = plain();
  statements.drop_unused_var_decls = true;
  const opt::DceConfig configs[] = {plain(), pipelines(), statements, roads()};
  for (const std::string& src : sources) {
    Env env;
    Module m = parse(env, src);
    ASSERT_GE(m.body.size(), 32u) << src;
    opt::DceData whole, joined;
    opt::analyze_usage(m.body, whole);
    opt::analyze_usage(m.body, joined, backwards);
    ASSERT_EQ(analysis_tables(joined), analysis_tables(whole)) << src;
    for (const opt::DceConfig& config : configs) {
      Module one = parse(env, src), by_stretches = parse(env, src);
      opt::run_dce(one, config, env.unresolved);
      opt::run_dce(by_stretches, config, env.unresolved, opt::kDceSpareBytes, backwards);
      ASSERT_EQ(print(by_stretches), print(one)) << src;
    }
  }
}
