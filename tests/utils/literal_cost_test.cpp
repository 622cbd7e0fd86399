// Literal flag and cost of parsed expressions, with and without non-JSON values, and the
// entry forms callers use.
#include <gtest/gtest.h>

#include <vector>

#include "utils/literal_cost.h"
#include "utils_test_support.h"

using namespace zek::ast;
using namespace zek::utils;
using namespace zek::utils_test;

namespace {

struct Case {
  const char* src;
  // The two flags are kept apart because a value such as a hole or an infinite number is a literal
  // only in the allowing mode.
  bool literal;        // with non-JSON values refused
  uint64_t cost;       // checked when literal
  bool literal_allow;  // with non-JSON values allowed
  uint64_t cost_allow;
};

TEST(LiteralCost, Table) {
  // An array costs 2, plus 1 and the element's own cost for each element, so "[[]]" is 2 + 1 + 2 =
  // 5. An object costs 2, plus for each identifier or string key its length, 1 and the value's
  // cost. The nested row adds up from inside: the array is 2 + 4 = 6, the object b is 2 + 1 + 1 +
  // 6 = 10, and the outer one is 2 + 1 + 1 + 10 = 14. Plain values cost 0 by themselves.
  const std::vector<Case> cases = {
      {"[]", true, 2, true, 2},
      {"[1, 2]", true, 4, true, 4},
      {"[[]]", true, 5, true, 5},
      {"[1, , 2]", false, 0, true, 5},
      {"[, ]", false, 0, true, 3},
      {"({a: 1})", true, 4, true, 4},
      {"({ab: 1})", true, 5, true, 5},
      {"({\"ab\": 1})", true, 5, true, 5},
      {"({1: 1})", true, 6, true, 6},
      {"({1.5: 1})", false, 0, false, 0},
      {"({[k]: 1})", false, 0, false, 0},
      {"({1n: 1})", false, 0, false, 0},
      {"({a})", false, 0, false, 0},
      {"({m() {}})", false, 0, false, 0},
      {"({get g() { return 1 }})", false, 0, false, 0},
      {"({...o})", false, 0, false, 0},
      {"({a: {b: [1, \"x\", null, true]}})", true, 14, true, 14},
      {"1.5", true, 0, true, 0},
      {"1e999", false, 0, true, 0},
      {"[1e999]", false, 0, true, 3},
      {"\"s\"", true, 0, true, 0},
      {"`t`", true, 0, true, 0},
      {"`t${x}`", false, 0, false, 0},
      {"/re/", false, 0, false, 0},
      {"x", false, 0, false, 0},
      {"-1", false, 0, false, 0},
      {"function () {}", false, 0, false, 0},
      {"([1, 2])", true, 4, true, 4},
      {"[1] as any", true, 3, true, 3},
      {"[1] satisfies any", true, 3, true, 3},
      {"<any>[1]", true, 3, true, 3},
      {"[1]!", false, 0, false, 0},
      {"[1] as const", false, 0, false, 0},
      {"10n", true, 0, true, 0},
      {"[x, 1]", false, 0, false, 0},
      {"[1, x]", false, 0, false, 0},
  };
  for (const auto& c : cases) {
    Box<Expr> e = parse_expr(c.src);
    auto [literal, cost] = literal_cost(*e, false);
    EXPECT_EQ(literal, c.literal) << c.src;
    // The cost is compared only when both sides say literal: it has no agreed meaning otherwise,
    // and a wrong flag has been reported already.
    if (literal && c.literal) {
      EXPECT_EQ(cost, c.cost) << c.src;
    }
    auto [literal_allow, cost_allow] = literal_cost(*e, true);
    EXPECT_EQ(literal_allow, c.literal_allow) << c.src;
    if (literal_allow && c.literal_allow) {
      EXPECT_EQ(cost_allow, c.cost_allow) << c.src;
    }
    // The short form gives the same answer as the allowing mode, so it accepts holes and 1e999.
    EXPECT_EQ(is_literal_expr(*e), c.literal_allow) << c.src;
  }
}

TEST(LiteralCost, DialectIfAndSuperProperty) {
  // The dialect's if expression is walked: its test and branch statements decide.
  IfStmt s{SourceSpan(), parse_expr("[1]"), Box<Stmt>(Stmt(ExprStmt{SourceSpan(), parse_expr("[2, 3]")})), std::nullopt};
  Expr zek_if(std::move(s));
  // The test "[1]" costs 3 and the branch "[2, 3]" costs 4, which makes 7; the if itself adds
  // nothing.
  EXPECT_EQ(literal_cost(zek_if, false), (std::pair<bool, uint64_t>(true, 7)));
  // The branch is a literal here, so the refusal can only come from the identifier in the test.
  IfStmt bad{SourceSpan(), parse_expr("x"), Box<Stmt>(Stmt(ExprStmt{SourceSpan(), parse_expr("1")})), std::nullopt};
  EXPECT_FALSE(literal_cost(Expr(std::move(bad)), false).first);

  Expr sup(SuperPropExpr{SourceSpan(), Super{}, SuperKey(ComputedPropName{SourceSpan(), parse_expr("[1]")})});
  // Only the computed key is charged, 3 for "[1]". With an identifier as key, below, the cost is 0
  // and the expression still counts as literal.
  EXPECT_EQ(literal_cost(sup, false), (std::pair<bool, uint64_t>(true, 3)));
  Expr sup_ident(SuperPropExpr{SourceSpan(), Super{}, SuperKey(Ident{SourceSpan(), zek::Atom("x"), false})});
  EXPECT_EQ(literal_cost(sup_ident, false), (std::pair<bool, uint64_t>(true, 0)));
}

TEST(LiteralCost, EntryForms) {
  // An absent expression counts as a literal, so callers can pass an optional value without
  // checking it first.
  EXPECT_TRUE(is_literal_expr(Opt<Box<Expr>>()));
  EXPECT_TRUE(is_literal_expr(Opt<Box<Expr>>(parse_expr("[1]"))));
  EXPECT_FALSE(is_literal_expr(Opt<Box<Expr>>(parse_expr("f()"))));

  struct ObjCase {
    const char* src;
    bool literal;
    bool first_prop_literal;
  };
  // The last column judges the first property alone. In "({a: 1, ...b})" that property passes
  // while the spread makes the whole list fail. The hole in the first row is accepted, so these
  // forms allow non-JSON values.
  const std::vector<ObjCase> objects = {
      {"({a: 1, b: [1, , 2]})", true, true},
      {"({a: 1, ...b})", false, true},
      {"({a: x})", false, false},
      {"({a})", false, false},
  };
  // An empty list has no property that could fail, so it is literal.
  EXPECT_TRUE(is_literal_props({}));
  for (const auto& c : objects) {
    Box<Expr> e = parse_expr(c.src);
    const ObjectLit& obj = e->as<ParenExpr>().expr->as<ObjectLit>();
    EXPECT_EQ(is_literal_props(obj.props), c.literal) << c.src;
    EXPECT_EQ(is_literal_prop(*obj.props[0].as<Box<Prop>>()), c.first_prop_literal) << c.src;
  }
  struct ArrCase {
    const char* src;
    bool literal;
  };
  // A spread is judged by its operand here, so "...[2]" passes, unlike a spread of an unknown name
  // in an object.
  const std::vector<ArrCase> arrays = {
      {"[]", true}, {"[1, , 2]", true}, {"[1, ...[2]]", true}, {"[1, x]", false}, {"[1e999]", true},
  };
  for (const auto& c : arrays) EXPECT_EQ(is_literal_elems(parse_expr(c.src)->as<ArrayLit>().elems), c.literal) << c.src;
}

}  // namespace
