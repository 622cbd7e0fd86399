// Rewriting through the enter and leave hooks keeps the single-activation walk of long
// chains; deeper nesting than the walks allow stops at the depth guard with an error state
// instead of overflowing the stack.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "tests/support/run_on_stack.h"
#include "tests/visit/build_helpers.h"
#include "visit/visitors.h"

using namespace zek::ast;
using namespace zek::visit;
using namespace zek::walk_test;

namespace visit_rewrite_walk_test {

constexpr size_t kWorkerStack = 8u << 20;

// Replaces every binary expression, once its operands are done, by a new subtraction of the
// same operands.
struct ToSubtraction : VisitMut {
  long replaced = 0;
  void leave_expr(Expr& e) override {
    auto* bin = e.get_if<BinExpr>();
    if (!bin) return;
    BinExpr sub{bin->span, BinaryOperator::Sub, bin->op_span, std::move(bin->left), std::move(bin->right)};
    e = Expr(std::move(sub));
    ++replaced;
  }
};

// The same rewrite made on the way down: the replacement's operands are walked after it.
struct ToSubtractionOnEnter : VisitMut {
  long replaced = 0;
  void enter_expr(Expr& e) override {
    auto* bin = e.get_if<BinExpr>();
    if (!bin || bin->op == BinaryOperator::Sub) return;
    BinExpr sub{bin->span, BinaryOperator::Sub, bin->op_span, std::move(bin->left), std::move(bin->right)};
    e = Expr(std::move(sub));
    ++replaced;
  }
};

// Counts operators by kind, parentheses and identifiers; through the hooks, so that it keeps
// the single-activation walk itself.
struct Census : VisitMut {
  long sub = 0, other = 0, idents = 0, parens = 0;
  void leave_expr(Expr& e) override {
    if (auto* bin = e.get_if<BinExpr>()) (bin->op == BinaryOperator::Sub ? sub : other)++;
    if (e.is<ParenExpr>()) ++parens;
  }
  void visit_mut_ident(Ident&) override { ++idents; }
};

Box<Expr> a() { return ex("a"); }
Box<Expr> add(Box<Expr> l, Box<Expr> r) {
  return bx(BinExpr{sp(2), BinaryOperator::Add, sp(3), std::move(l), std::move(r)});
}
Box<Expr> paren(Box<Expr> e) { return bx(ParenExpr{sp(4), std::move(e)}); }

struct Shape {
  const char* name;
  int links;
  Box<Expr> (*build)(int links);
  long parens;  // parentheses in the tree, which the rewrite keeps
};

const Shape kShapes[] = {
    {"a + a + ... (left-nested)", 100000,
     [](int n) {
       Box<Expr> e = a();
       for (int i = 0; i < n; ++i) e = add(std::move(e), a());
       return e;
     },
     0},
    {"a ** a ** ... (right-nested)", 100000,
     [](int n) {
       Box<Expr> e = a();
       for (int i = 0; i < n; ++i) e = bx(BinExpr{sp(2), BinaryOperator::Exp, sp(3), a(), std::move(e)});
       return e;
     },
     0},
    {"(a + (a + (...))) nested parentheses", 5000,
     [](int n) {
       Box<Expr> e = a();
       for (int i = 0; i < n; ++i) e = paren(add(a(), std::move(e)));
       return e;
     },
     5000},
    {"((((a + a) + a) + ...)) nested parentheses", 5000,
     [](int n) {
       Box<Expr> e = a();
       for (int i = 0; i < n; ++i) e = paren(add(std::move(e), a()));
       return e;
     },
     5000},
};

TEST(RewriteWalk, ReplacingEveryBinaryExpressionFitsAWorkerStack) {
  for (const Shape& shape : kShapes) {
    for (bool on_enter : {false, true}) {
      SCOPED_TRACE(std::string(shape.name) + (on_enter ? ", on enter" : ", on leave"));
      List<ModuleItem> items;
      items.push_back(expr_item(shape.build(shape.links)));
      long replaced = 0;
      bool too_deep = true;
      Census census;
      zek::testing::run_on_stack(kWorkerStack, [&] {
        if (on_enter) {
          ToSubtractionOnEnter pass;
          visit_mut_with(items, pass);
          replaced = pass.replaced;
          too_deep = pass.walk_too_deep();
        } else {
          ToSubtraction pass;
          visit_mut_with(items, pass);
          replaced = pass.replaced;
          too_deep = pass.walk_too_deep();
        }
        visit_mut_with(items, census);
        too_deep = too_deep || census.walk_too_deep();
      });
      EXPECT_FALSE(too_deep);
      EXPECT_FALSE(take_walk_too_deep());
      EXPECT_EQ(replaced, shape.links);
      EXPECT_EQ(census.sub, shape.links);
      EXPECT_EQ(census.other, 0);
      EXPECT_EQ(census.idents, shape.links + 1L);
      EXPECT_EQ(census.parens, shape.parens);
    }
  }
}

// A visitor that overrides the expression method walks chains recursively: on a chain too
// long for that, the guard stops the walk and says so, on a large stack (the depth count) and
// on a small one (the stack reserve) alike.
TEST(RewriteWalk, TooDeepARecursiveWalkStopsAtTheGuard) {
  struct Recursive : VisitMut {
    long idents = 0;
    void visit_mut_expr(Expr& e) override { visit_mut_children_with(e, *this); }
    void visit_mut_ident(Ident&) override { ++idents; }
  };
  struct Cases {
    size_t stack;
    const char* why;
  };
  for (Cases c : {Cases{kWorkerStack, "depth count"}, Cases{size_t(1) << 20, "stack reserve"}}) {
    SCOPED_TRACE(c.why);
    List<ModuleItem> items;
    items.push_back(expr_item(kShapes[1].build(100000)));  // an identifier at every level
    Recursive pass;
    bool thread_flag = false;
    zek::testing::run_on_stack(c.stack, [&] {
      visit_mut_with(items, pass);
      thread_flag = take_walk_too_deep();
    });
    EXPECT_TRUE(pass.walk_too_deep());
    EXPECT_TRUE(thread_flag);
    // Two nested calls per link (the expression and the operator node), so the count stops
    // the walk at half the guard's depth in links; the stack reserve earlier.
    EXPECT_GT(pass.idents, 100);
    if (c.stack == kWorkerStack) EXPECT_NEAR(pass.idents, kMaxWalkDepth / 2, 8);  // the levels above the chain
    else EXPECT_LT(pass.idents, kMaxWalkDepth / 2 - 8);
    EXPECT_EQ(pass.walk_state.depth, 0u);
  }
}

// Seen through its interface only, a visitor's defaults are unknown: the walk is recursive and
// guarded, so a long chain ends in the error state rather than a crash; primed, it iterates.
TEST(RewriteWalk, AVisitorSeenThroughItsInterfaceIsWalkedRecursively) {
  struct Count : Visit {
    long idents = 0;
    void visit_ident(const Ident&) override { ++idents; }
  };
  List<ModuleItem> items;
  items.push_back(expr_item(kShapes[0].build(100000)));
  Count through_interface, primed;
  zek::testing::run_on_stack(kWorkerStack, [&] {
    Visit& base = through_interface;
    base.visit_module_items(items);
    take_walk_too_deep();
    prime_walk(primed);
    primed.visit_module_items(items);
  });
  EXPECT_TRUE(through_interface.walk_too_deep());
  EXPECT_FALSE(primed.walk_too_deep());
  EXPECT_EQ(primed.idents, 100001);
}

// The kept defaults come from the visitor's type: an override anywhere between the visitor
// and the interface counts, and a copy finds its own again.
TEST(RewriteWalk, KeptDefaultsFollowTheMostDerivedType) {
  struct Plain : VisitMut {};
  struct OverridesBin : VisitMut {
    void visit_mut_bin_expr(BinExpr& n) override { visit_mut_children_with(n, *this); }
  };
  struct Below : OverridesBin {};
  struct Hooks : VisitMut {
    void leave_stmt(Stmt&) override {}
  };
  constexpr uint32_t bin_bit = 1u << 2;
  EXPECT_TRUE(kept_defaults<Plain>() & bin_bit);
  EXPECT_FALSE(kept_defaults<OverridesBin>() & bin_bit);
  EXPECT_FALSE(kept_defaults<Below>() & bin_bit);
  EXPECT_TRUE(kept_defaults<Hooks>() & 1u << (kHookBit + 2));
  EXPECT_FALSE(kept_defaults<Hooks>() & 1u << (kHookBit + 3));
  Below below;
  OverridesBin& as_base = below;
  prime_walk(as_base);  // not its most derived type: stays unknown
  EXPECT_EQ(below.walk_state.kept, 0u);
  prime_walk(below);
  EXPECT_EQ(below.walk_state.kept, kept_defaults<Below>());
  Below copy = below;
  EXPECT_EQ(copy.walk_state.kept, 0u);
}

}  // namespace
