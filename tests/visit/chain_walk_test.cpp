// Operator chains: walked in one activation when the visitor keeps the default Expr and
// BinExpr methods, with the calls of the recursive walk in the same order, and recursively
// (reaching every override) when it does not.
#include <gtest/gtest.h>
#include <pthread.h>

#include <string>
#include <vector>

#include "tests/visit/build_helpers.h"
#include "visit/visitors.h"

using namespace zek::ast;
using namespace zek::visit;
using namespace zek::walk_test;

namespace {

using Trace = std::vector<std::string>;

Box<Expr> named(const char* name, uint32_t lo) { return bx(id(name, lo)); }
Box<Expr> bin(uint32_t lo, Box<Expr> l, Box<Expr> r) {
  return bx(BinExpr{sp(lo), BinaryOperator::Add, sp(lo + 1), std::move(l), std::move(r)});
}

// ((a + (b + c)) + d) + (e + (f + (g + h))), a parenthesised chain on the left of another,
// and a chain whose leftmost operand is a call with a chain in its argument.
List<ModuleItem> mixed_chains() {
  List<ModuleItem> out;
  Box<Expr> left = bin(10, bin(12, named("a", 1), bin(14, named("b", 2), named("c", 3))), named("d", 4));
  Box<Expr> right = bin(16, named("e", 5), bin(18, named("f", 6), bin(20, named("g", 7), named("h", 8))));
  out.push_back(expr_item(bin(22, std::move(left), std::move(right))));
  Box<Expr> paren = bx(ParenExpr{sp(24), bin(26, named("x", 30), named("y", 31))});
  out.push_back(expr_item(bin(28, std::move(paren), named("z", 32))));
  CallExpr call{sp(34), CallTarget(named("f", 35)), {}, std::nullopt};
  call.args.push_back(ExprOrSpread{std::nullopt, bin(36, named("p", 38), named("q", 39))});
  out.push_back(expr_item(bin(40, bin(42, bx(std::move(call)), named("r", 44)), named("s", 45))));
  return out;
}

// Spans with a position, as "span@N"; the statements around the chains have none.
void show(Trace& t, const SourceSpan& s) {
  if (!s.lo.is_dummy()) t.push_back("span@" + std::to_string(s.lo.value));
}

// Overrides only spans and identifiers: chains take the single-activation walk.
struct FlatMut : VisitMut {
  Trace t;
  void visit_mut_span(SourceSpan& s) override { show(t, s); }
  void visit_mut_ident(Ident& n) override {
    t.push_back(n.sym.to_string());
    visit_mut_children_with(n, *this);
  }
};
// Also overrides Expr (walking its children): chains take the recursive walk.
struct NestedMut : FlatMut {
  void visit_mut_expr(Expr& e) override { visit_mut_children_with(e, *this); }
};

struct FlatRead : Visit {
  Trace t;
  void visit_span(const SourceSpan& s) override { show(t, s); }
  void visit_ident(const Ident& n) override {
    t.push_back(n.sym.to_string());
    visit_children_with(n, *this);
  }
};
struct NestedRead : FlatRead {
  void visit_bin_expr(const BinExpr& e) override { visit_children_with(e, *this); }
};

struct FlatFold : Fold {
  Trace t;
  SourceSpan fold_span(SourceSpan s) override {
    show(t, s);
    return s;
  }
  Ident fold_ident(Ident n) override {
    t.push_back(n.sym.to_string());
    return fold_children_with(std::move(n), *this);
  }
};
struct NestedFold : FlatFold {
  Expr fold_expr(Expr e) override { return fold_children_with(std::move(e), *this); }
};

TEST(ChainWalk, SingleActivationKeepsTheRecursiveCallOrder) {
  const List<ModuleItem> items = mixed_chains();
  Trace flat_mut, nested_mut, flat_read, nested_read, flat_fold, nested_fold;
  {
    List<ModuleItem> copy = items;
    FlatMut v;
    v.visit_mut_module_items(copy);
    flat_mut = v.t;
  }
  {
    List<ModuleItem> copy = items;
    NestedMut v;
    v.visit_mut_module_items(copy);
    nested_mut = v.t;
  }
  {
    FlatRead v;
    v.visit_module_items(items);
    flat_read = v.t;
  }
  {
    NestedRead v;
    v.visit_module_items(items);
    nested_read = v.t;
  }
  {
    FlatFold v;
    EXPECT_TRUE(v.fold_module_items(items) == items);
    flat_fold = v.t;
  }
  {
    NestedFold v;
    EXPECT_TRUE(v.fold_module_items(items) == items);
    nested_fold = v.t;
  }
  const Trace want = {
      "span@22", "span@23", "span@10", "span@11", "span@12", "span@13", "a", "span@1", "span@14", "span@15", "b",
      "span@2",  "c",       "span@3",  "d",       "span@4",  "span@16", "span@17", "e", "span@5", "span@18",
      "span@19", "f",       "span@6",  "span@20", "span@21", "g",       "span@7",  "h", "span@8",
      "span@28", "span@29", "span@24", "span@26", "span@27", "x",       "span@30", "y", "span@31", "z", "span@32",
      "span@40", "span@41", "span@42", "span@43", "span@34", "f",       "span@35", "span@36", "span@37", "p",
      "span@38", "q",       "span@39", "r",       "span@44", "s",       "span@45"};
  EXPECT_EQ(nested_mut, want);
  EXPECT_EQ(flat_mut, want);
  EXPECT_EQ(flat_read, want);
  EXPECT_EQ(nested_read, want);
  EXPECT_EQ(flat_fold, want);
  EXPECT_EQ(nested_fold, want);
}

// A BinExpr override is called at every link of a chain, each call nested in the outer one.
TEST(ChainWalk, OverridingTheLinkMethodSeesEveryLinkNested) {
  struct Links : VisitMut {
    Trace t;
    void visit_mut_bin_expr(BinExpr& n) override {
      t.push_back("enter@" + std::to_string(n.span.lo.value));
      visit_mut_children_with(n, *this);
      t.push_back("leave@" + std::to_string(n.span.lo.value));
    }
    void visit_mut_ident(Ident& n) override { t.push_back(n.sym.to_string()); }
  } v;
  Box<Expr> chain = bin(1, bin(3, named("a", 0), named("b", 0)), bin(5, named("c", 0), named("d", 0)));
  v.visit_mut_expr(*chain);
  EXPECT_EQ(v.t, (Trace{"enter@1", "enter@3", "a", "b", "leave@3", "enter@5", "c", "d", "leave@5", "leave@1"}));
}

// A rewriting override below a chain works on the nodes in place.
TEST(ChainWalk, RewritesInsideAChainLandInTheTree) {
  struct Upper : VisitMut {
    void visit_mut_ident(Ident& n) override { n.sym = zek::Atom(n.sym.to_string() + "!"); }
  } mut;
  struct UpperFold : Fold {
    Ident fold_ident(Ident n) override {
      n.sym = zek::Atom(n.sym.to_string() + "?");
      return n;
    }
  } folder;
  Box<Expr> chain = bin(1, bin(3, named("a", 0), named("b", 0)), named("c", 0));
  mut.visit_mut_expr(*chain);
  Expr out = folder.fold_expr(std::move(*chain));
  const BinExpr& top = out.as<BinExpr>();
  const BinExpr& inner = top.left->as<BinExpr>();
  EXPECT_EQ(inner.left->as<Ident>().sym, zek::Atom("a!?"));
  EXPECT_EQ(inner.right->as<Ident>().sym, zek::Atom("b!?"));
  EXPECT_EQ(top.right->as<Ident>().sym, zek::Atom("c!?"));
}

// Runs `f` on a thread whose stack has `bytes` bytes, the size of a worker thread's stack.
template <typename F>
void on_stack_of(size_t bytes, F f) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  ASSERT_EQ(pthread_attr_setstacksize(&attr, bytes), 0);
  pthread_t thread;
  auto run = [](void* p) -> void* {
    (*static_cast<F*>(p))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attr, run, &f), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
}

constexpr int kLinks = 100000;
constexpr size_t kWorkerStack = 8u << 20;

// a + a + ... + a as the parser builds it: nested to the left. With `right_nested`, the same
// chain nested to the right, as a ** a ** ... ** a is.
Expr long_chain(bool right_nested) {
  Expr e = id("a", 1);
  for (int i = 0; i < kLinks; ++i) {
    Box<Expr> prev(std::move(e));
    e = right_nested ? BinExpr{sp(2), BinaryOperator::Exp, sp(3), named("a", 1), std::move(prev)}
                     : BinExpr{sp(2), BinaryOperator::Add, sp(3), std::move(prev), named("a", 1)};
  }
  return e;
}

class LongChain : public ::testing::TestWithParam<bool> {};

TEST_P(LongChain, DefaultWalksFitAWorkerStack) {
  Expr chain = long_chain(GetParam());
  struct CountMut : VisitMut {
    long idents = 0, spans = 0;
    void visit_mut_ident(Ident&) override { ++idents; }
    void visit_mut_span(SourceSpan&) override { ++spans; }
  };
  struct CountRead : Visit {
    long idents = 0;
    void visit_ident(const Ident&) override { ++idents; }
  };
  struct CountFold : Fold {
    long idents = 0;
    Ident fold_ident(Ident n) override {
      ++idents;
      return n;
    }
  };
  CountMut mut;
  CountRead read;
  CountFold fold;
  on_stack_of(kWorkerStack, [&] {
    mut.visit_mut_expr(chain);
    read.visit_expr(chain);
    chain = fold.fold_expr(std::move(chain));
  });
  EXPECT_EQ(mut.idents, kLinks + 1);
  EXPECT_EQ(mut.spans, 2L * kLinks);
  EXPECT_EQ(read.idents, kLinks + 1);
  EXPECT_EQ(fold.idents, kLinks + 1);
  EXPECT_TRUE(chain.is<BinExpr>());
}

INSTANTIATE_TEST_SUITE_P(Nesting, LongChain, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Right" : "Left"; });

}  // namespace
