// The chain's hooks, shown by the source they leave: an object literal typed as a class
// becomes a call of the class with named arguments, and a bridged call's function returns its
// value, through toDeferred when the declared type is a Promise.
#include <gtest/gtest.h>

#include "ast/placeholders.h"
#include "transforms/kotlin/pass_hooks.h"
#include "tests/support/pass_harness.h"

namespace zek::kotlin {
namespace {

using namespace zek::ast;

Expr& assigned_value(Module& m) {
  return *m.body[0].as<Stmt>().as<ExprStmt>().expr->as<AssignExpr>().right;
}

TEST(KotlinHooks, ObjectLiteralBecomesConstructorCall) {
  struct Case {
    const char* class_name;
    const char* src;
    const char* expected;
  } cases[] = {
      {"Opts", "o = {a, b: f(1), 'c': 2, m(x: number) { return x }}",
       "o = Opts(a = a, b = f(1), c = 2, m = function (x: number) { return x })"},
      // Spreads, computed and number keys, accessors and assignment properties give nothing.
      {"Opts", "o = {...s, [k]: 1, 3: 4, get g() { return 1 }, set g(v) {}, a: 1}", "o = Opts(a = 1)"},
      {"com.video.Opts", "o = {a: 1}", "o = com.video.Opts(a = 1)"},
      {"Opts", "o = {}", "o = Opts()"},
  };
  for (const auto& c : cases) {
    pass_test::expect_pass(c.src, c.expected, [&](Module& m) {
      Expr& slot = assigned_value(m);
      ObjectLit lit = std::move(slot.as<ObjectLit>());
      slot = Expr(object_literal_member_hook(Atom(c.class_name), SourceSpan(), std::move(lit)));
    });
  }
}

// The chain constructs a literal only when every entry has an argument; the others stay
// literals, so that the object rewrite names what could not be carried.
TEST(KotlinHooks, EntriesWithAnArgument) {
  struct Case {
    const char* src;
    bool has_arg;
  } cases[] = {
      {"o = {a}", true},           {"o = {b: 1}", true},         {"o = {'c': 1}", true},
      {"o = {m() {}}", true},      {"o = {...s}", false},        {"o = {[k]: 1}", false},
      {"o = {3: 4}", false},       {"o = {get g() { return 1 }}", false},
      {"o = {set g(v) {}}", false}, {"o = {'m'() {}}", true},
  };
  for (const auto& c : cases) {
    pass_test::run_in_hygiene_scope([&] {
      Module m = pass_test::parse_module(c.src);
      const ObjectLit& lit = assigned_value(m).as<ObjectLit>();
      ASSERT_EQ(lit.props.size(), 1u) << c.src;
      EXPECT_EQ(object_literal_member_has_arg(lit.props[0]), c.has_arg) << c.src;
    });
  }
}

TEST(KotlinHooks, BridgedCallReturnsItsValue) {
  struct Case {
    const char* src;  // the bridged function: its parameters, statements and return type
    const char* expected;
  } cases[] = {
      {"o = function (a: number): Promise<number> { prepare(a) }",
       "o = function (a: number): Promise<number> { prepare(a); return toDeferred(value) }"},
      {"o = function (a: number): number { prepare(a) }", "o = function (a: number): number { prepare(a); return value }"},
      {"o = function (a) {}", "o = function (a) { return value }"},
      // Only a reference named Promise counts.
      {"o = function (): p.Promise<number> {}", "o = function (): p.Promise<number> { return value }"},
  };
  for (const auto& c : cases) {
    pass_test::expect_pass(c.src, c.expected, [&](Module& m) {
      Expr& slot = assigned_value(m);
      const Function& given = *slot.as<FnExpr>().function;
      Function built = bridge_call_hook(given.params, Box<Expr>(Expr(Ident{SourceSpan(), Atom("value"), false})),
                                        given.return_type, given.body->stmts);
      slot = Expr(FnExpr{std::nullopt, Box<Function>(std::move(built))});
    });
  }
}

}  // namespace
}  // namespace zek::kotlin
