// What a census row's pass acts on, read from the pass's type: the node kinds of the methods it
// overrides with work of its own and the kinds its hooks declare, or nothing where the type
// acts on syntax the census cannot count. A reach read too narrow would leave out items the
// pass changes; one read where the type cannot say would be a guess.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "chain/census/census_chain.h"
#include "chain/joined_enter_hooks.h"
#include "tests/support/pass_harness.h"
#include "transforms/common/if_blocks.h"
#include "transforms/kotlin/expression_rewrites.h"
#include "transforms/kotlin/map_literals.h"

namespace driver_declared_reach_test {

using namespace zek;
using namespace zek::ast;
using driver::census_of;
using driver::CensusChain;
using driver::kDeclaredActsOn;
using driver::NodeCensus;

// Hooks with declared kinds, of expressions and of statements.
class HookedKinds : public visit::VisitMut {
 public:
  static constexpr std::uint64_t kEnterExprKinds = visit::kinds_of<Expr, CondExpr, ArrowExpr>();
  static constexpr std::uint64_t kLeaveStmtKinds = visit::kinds_of<Stmt, IfStmt, ForStmt>();
  void enter_expr(Expr&) override {}
  void leave_stmt(Stmt&) override {}
};
// Methods of node types the census counts, beside the empty methods of SkipTypes.
class OverriddenMethods : public visit::SkipTypes<visit::VisitMut> {
 public:
  void visit_mut_fn_expr(FnExpr& n) override { visit::visit_mut_children_with(n, *this); }
  void visit_mut_class_prop(ClassProp& n) override { visit::visit_mut_children_with(n, *this); }
};
// A method of SkipTypes overridden again does work of its own.
class TypesAgain : public visit::SkipTypes<visit::VisitMut> {
 public:
  void visit_mut_ts_type_param_decl(TsTypeParamDecl& n) override { visit::visit_mut_children_with(n, *this); }
};
class HookWithoutKinds : public visit::VisitMut {
 public:
  void leave_expr(Expr&) override {}
};
class HookedKindWithoutBit : public visit::VisitMut {
 public:
  static constexpr std::uint64_t kLeaveExprKinds = visit::kinds_of<Expr, CondExpr, CallExpr>();
  void leave_expr(Expr&) override {}
};
class EnumMethod : public visit::VisitMut {
 public:
  void visit_mut_if_stmt(IfStmt& n) override { visit::visit_mut_children_with(n, *this); }
  void visit_mut_pat(Pat& n) override { visit::visit_mut_children_with(n, *this); }
};
class ListMethod : public visit::VisitMut {
 public:
  void visit_mut_stmts(List<Stmt>& n) override { visit::visit_mut_children_with(n, *this); }
};
class SpanMethod : public visit::VisitMut {
 public:
  void visit_mut_span(SourceSpan&) override {}
};
class Nothing : public visit::VisitMut {};

struct DeclaredCase {
  const char* name;
  std::optional<NodeCensus> declared;
  std::optional<NodeCensus> expected;
};

TEST(DeclaredReach, ATypeActsOnTheKindsOfItsMethodsAndDeclaredHooks) {
  const DeclaredCase cases[] = {
      {"hooks with declared kinds", kDeclaredActsOn<HookedKinds>,
       census_of<CondExpr, ArrowExpr, IfStmt, ForStmt>()},
      {"overridden methods, the empty ones left out", kDeclaredActsOn<OverriddenMethods>,
       census_of<FnExpr, ClassProp>()},
      {"a skipped method overridden again", kDeclaredActsOn<TypesAgain>, census_of<TsTypeParamDecl>()},
      {"nothing overridden", kDeclaredActsOn<Nothing>, NodeCensus{}},
      {"a hook without declared kinds", kDeclaredActsOn<HookWithoutKinds>, std::nullopt},
      {"a declared kind the census has no bit for", kDeclaredActsOn<HookedKindWithoutBit>, std::nullopt},
      {"a method of an enum", kDeclaredActsOn<EnumMethod>, std::nullopt},
      {"a method of a list", kDeclaredActsOn<ListMethod>, std::nullopt},
      {"the span method", kDeclaredActsOn<SpanMethod>, std::nullopt},
      // Passes of the chains: what their rows read from them.
      {"DeclarationStmtRewriter", kDeclaredActsOn<transforms::DeclarationStmtRewriter>, census_of<IfStmt>()},
      {"CondExprRewriter", kDeclaredActsOn<kotlin::CondExprRewriter>, census_of<CondExpr>()},
      {"OptionalIndexGetRewriter", kDeclaredActsOn<kotlin::OptionalIndexGetRewriter>, census_of<OptChainExpr>()},
      {"ArrayAsCastRewriter", kDeclaredActsOn<kotlin::ArrayAsCastRewriter>, census_of<TsAsExpr>()},
      // ~x is a unary expression, which the census counts by operator, not by kind.
      {"a fused walk with a kind the census has no bit for",
       kDeclaredActsOn<driver::JoinedEnterHooks<kotlin::CondExprRewriter, kotlin::BitwiseNotLowering>>, std::nullopt},
  };
  for (const DeclaredCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(c.declared.has_value(), c.expected.has_value());
    if (c.expected) {
      EXPECT_EQ(c.declared->kinds, c.expected->kinds);
      EXPECT_EQ(*c.declared, *c.expected);
    }
  }
}

// Counts the if statements it leaves, through a hook that declares them.
class IfCounter : public visit::VisitMut {
 public:
  static constexpr std::uint64_t kLeaveStmtKinds = visit::kinds_of<Stmt, IfStmt>();
  explicit IfCounter(int* count) : count_(count) {}
  void leave_stmt(Stmt& n) override {
    if (n.is<IfStmt>()) ++*count_;
  }

 private:
  int* count_;
};

// A row reading its reach from the pass's type is steered by it: the census on or off, the
// pass meets every node it acts on, and the census check finds nothing stale.
TEST(DeclaredReach, ARowReadingItsReachFromThePassMeetsEveryNodeItActsOn) {
  const char* src = "f(); if (a) g(); function h() { if (b) { if (c) k(); } } let x = 1; class C { m() { if (d) e(); } }";
  for (bool census : {false, true}) {
    SCOPED_TRACE(census ? "census on" : "census off");
    pass_test::run_in_hygiene_scope([&] {
      Module m = pass_test::parse_module(src);
      int count = 0;
      CensusChain chain;
      chain.add_declared("IfCounter", true, IfCounter(&count), driver::PassReach{std::nullopt, NodeCensus{}, driver::ItemChanges::None});
      chain.use_census(census);
      chain.check_after_each_pass(true);
      ASSERT_TRUE(chain.run(m));
      EXPECT_EQ(count, 4);
    });
  }
}

}  // namespace driver_declared_reach_test
