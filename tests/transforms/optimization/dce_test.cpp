// Dead-code elimination: the driver loop, the usage analysis and the removal rules; tables of
// source and printed output under the configurations its callers use, complete programs also
// run in Node.
#include <gtest/gtest.h>

#include "opt_test_support.h"
#include "transforms/optimization/dce.h"
#include "transforms/optimization/declared_names.h"

using namespace zek;
using namespace zek::ast;
using namespace zek::opt_test;

namespace {

Pass dce_with(opt::DceConfig cfg) {
  return [cfg](Env& env, Module& m) { opt::run_dce(m, cfg, env.unresolved); };
}

opt::DceConfig plain() { return opt::DceConfig{}; }
opt::DceConfig pipelines() {
  opt::DceConfig c;
  c.drop_unused_var_decls = true;
  c.assume_pure = true;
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
  // The loop ends when an iteration changes nothing.
  Env env;
  Module m = parse(env, "let a = 1; let b = a; let c = b; let d = c;");
  opt::DeadCodeEliminator pass(plain(), env.unresolved);
  int iterations = 0;
  do {
    pass.reset();
    pass.run_on_module(m);
    ++iterations;
  } while (pass.changed);
  EXPECT_EQ(m.body.size(), 0u);
  EXPECT_EQ(iterations, 5);
  EXPECT_EQ(pass.iteration, 5);
}

TEST(DeadCodeElimination, Imports) {
  opt::DceConfig keep_bare = pipelines();
  keep_bare.keep_bare_imports = true;
  check_table(dce_with(pipelines()), {
      {"import { a, b } from 'm'; import d from 'n'; import * as ns from 'o'; a();", "import { a } from 'm'; a();"},
      {"import 'side';", "import 'side';"},
  });
  check_table(dce_with(keep_bare), {{"import { a } from 'm';", "import 'm';"}});
  check_table(dce_with(plain()), {{"import { a } from 'm';", "import { a } from 'm';"}});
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

TEST(DeadCodeElimination, KeptNames) {
  opt::DceConfig retained = plain();
  retained.retained_names = {Atom("keep")};
  check_table(dce_with(retained), {{"function keep() {} function drop() {}", "function keep() {}"}});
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

}  // namespace
