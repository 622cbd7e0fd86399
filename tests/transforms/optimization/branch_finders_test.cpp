// The branch simplifier's finders (jumps, the names removed code declares) and result
// discarding, one table each.
#include <gtest/gtest.h>

#include "opt_test_support.h"
#include "transforms/optimization/branch_finders.h"
#include "transforms/optimization/discard_result.h"
#include "transforms/optimization/effects.h"

using namespace zek;
using namespace zek::ast;
using namespace zek::opt_test;

namespace {

// Each row's code becomes the body of a wrapper function, and both finders are asked about that
// statement list. A jump counts when it can leave the code given, so a break to a label declared
// inside it gives false for both.
TEST(BranchFinders, Jumps) {
  struct J {
    const char* src;
    // True when a jump sits under a test that may skip it: `if (a) return;` has one, while `if (a)
    // {} return;` and `while (a) continue;` do not.
    bool conditional;
    // True for a jump of either sort, so no row sets conditional without it. Rows expect bodies of
    // nested functions and methods to be left out, but those of arrows and getters to count.
    bool any;
  };
  const J cases[] = {
      {"if (a) return;", true, true},
      {"if (a) {} else throw e;", true, true},
      {"switch (x) { case 1: break; }", true, true},
      {"if (a) { while (b) break; }", true, true},
      {"return;", false, true},
      {"if (a) { l: for (;;) break l; }", false, false},
      {"if (a) { function f() { return; } }", false, false},
      {"if (a) ({ m() { return 1; } });", false, false},
      {"if (a) g(class { m() { return; } });", false, false},
      {"if (a) { (() => { return; })(); }", true, true},
      {"if (a) ({ get g() { return 1; } });", true, true},
      {"if (a) {} return;", false, true},
      {"while (a) continue;", false, true},
      {"l: { break l; }", false, false},
      {"function f() { return; }", false, false},
  };
  for (const J& c : cases) {
    Env env;
    // The wrapper makes a bare `return` legal to parse, and it is the module's only item, which
    // the chain of casts below relies on.
    Module m = parse(env, std::string("function w() {") + c.src + "}");
    const List<Stmt>& body = m.body[0].as<Stmt>().as<Decl>().as<FnDecl>().function->body->stmts;
    EXPECT_EQ(opt::has_conditional_jump(body), c.conditional) << c.src;
    EXPECT_EQ(opt::has_jump(body), c.any) << c.src;
  }
}

// Names come back in source order with duplicates kept, so `var a, a;` yields "a a". A function
// declaration gives its own name when it is the statement itself, but not when it sits in a nested
// block.
TEST(BranchFinders, VarIds) {
  const std::pair<const char*, const char*> cases[] = {
      {"var a = 1, [b, { c, d: e = 2 }] = x;", "a b c e"},
      {"let x = 1;", ""},
      {"const { y } = o;", ""},
      {"function f(p) { var q; }", "f"},
      // Only the names the code declares in its own function scope.
      {"try {} catch (err) {}", ""},
      {"try {} catch (err) { var inner; }", "inner"},
      {"x = (y) => { var z; };", ""},
      {"(function (p) { var q; });", ""},
      {"class C { m(p) { var q; } }", ""},
      {"for (k in o) {}", ""},
      {"for (var k in o) { var v; }", "k v"},
      {"if (c) { function g() {} var h; }", "h"},
      {"var a, a;", "a a"},
  };
  for (const auto& [src, want] : cases) {
    Env env;
    Module m = parse(env, src);
    std::string got;
    // Only the first statement is searched, so each source has to be a single statement.
    for (const Ident& id : opt::collect_var_ids(m.body[0].as<Stmt>())) {
      if (!got.empty()) got += ' ';
      got += id.sym.str();
    }
    EXPECT_EQ(got, want) << src;
  }
}

// Runs discard_result over each top-level expression statement and rebuilds the module body from
// what remains. Other statements are moved across untouched. Every item must be a statement, as
// the cast in the loop assumes.
void discard_all(Env& env, Module& m, bool drop_strings, bool assume_pure, std::vector<Atom> pure_names = {}) {
  opt::ExprContext ctx = opt::make_expr_context(env.unresolved, std::move(pure_names), assume_pure);
  List<ModuleItem> out;
  for (ModuleItem& it : m.body) {
    ExprStmt* es = it.as<Stmt>().get_if<ExprStmt>();
    if (!es) {
      out.push_back(std::move(it));
      continue;
    }
    // The expression is moved out of its statement, so the old item is not reused. `f() + g()`
    // comes back as the sequence `f(), g()`, while `1 + 2` comes back empty and is written as the
    // "-" literal, which keeps its position visible in the printed text.
    std::optional<Box<Expr>> r = opt::discard_result(opt::take_box(es->expr), drop_strings, ctx);
    if (r) out.push_back(ModuleItem(Stmt(ExprStmt{SourceSpan(), std::move(*r)})));
    else out.push_back(ModuleItem(Stmt(ExprStmt{SourceSpan(), opt::str_lit("-", SourceSpan())})));
  }
  m.body = std::move(out);
}

// A known free callee such as `Math.max` vanishes and leaves its arguments' effects, while an
// unknown `g(f())` stays whole. An array with a spread also stays an array, because spreading runs
// the iterator.
TEST(DiscardResult, Table) {
  // "-" marks an expression reduced to nothing.
  auto pass = [](Env& env, Module& m) { discard_all(env, m, true, false); };
  check_table(pass, {
      {"1; null; true; /re/; ''; (function () {});", "'-'; '-'; '-'; '-'; '-'; '-';"},
      {"'x'; 10n;", "'-'; 10n;"},
      {"(f()); void f(); -f(); ~f(); typeof f(); delete o.p;", "f(); f(); f(); f(); typeof f(); delete o.p;"},
      {"!function () {}(); !f();", "!function () {}(); f();"},
      {"let x, y; x = x; x = y; x += x; o.x = o.x;", "let x, y; '-'; x = y; x += x; o.x = o.x;"},
      // Reading an undeclared global may throw: it stays.
      {"g = g;", "g = g;"},
      {"let a; 0 && f(); 1 && f(); a && 1; a && f();", "let a; '-'; f(); a; a && f();"},
      {"let a; 1 || f(); 0 || f(); 0 ?? f(); a || 2; a ?? 2;", "let a; '-'; f(); 0 ?? f(); a; a;"},
      {"let a; a + f(); f() + g(); 1 + 2;", "let a; f(); f(), g(); '-';"},
      // `in` and `instanceof` throw for a right side of the wrong kind.
      {"let a, b; a in b; a instanceof b;", "let a, b; a in b; a instanceof b;"},
      {"[1, f(), , ...g]; [1, 2]; [f(), g()]; [f()];", "[f(), ...g]; '-'; f(), g(); f();"},
      {"({ a: 1, b: f() }); ({ a: 1 }); ({ ...o });", "f(); '-'; ({ ...o });"},
      {"Math.max(f(), 1); 'abc'.trim(f()); Date(f()); new Date(); g(f());", "f(); f(); f(); '-'; g(f());"},
      // `new` of a free method throws (it is no constructor): it stays.
      {"new Math.max();", "new Math.max();"},
      {"`a${f()}b${1}`; tag`${f()}`; Math.max`${f()}`;", "f(); tag`${f()}`; f();"},
      {"(f(), 1); (f(), g()); (1, f());", "f(); f(), g(); 1, f();"},
      {"c ? f() : g(); this; a.b; x++;", "c ? f() : g(); this; a.b; x++;"},
  });
  // With drop_strings off a string statement survives, which matters where it could be a directive
  // such as 'use strict'.
  auto keep_strings = [](Env& env, Module& m) { discard_all(env, m, false, false); };
  check_table(keep_strings, {{"'x';", "'x';"}});
  // Naming `p` as pure removes only its own call: `f` is not on the list, so `p(f())` still leaves
  // `f()`.
  auto pure_p = [](Env& env, Module& m) { discard_all(env, m, true, false, {Atom("p")}); };
  check_table(pure_p, {{"p(f());", "f();"}});
}

}  // namespace
