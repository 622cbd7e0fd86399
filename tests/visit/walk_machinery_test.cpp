// The generic walks: field order, enum dispatch, containers, overrides and Fold.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "visit/visitors.h"

using namespace zek::ast;
using namespace zek::visit;

namespace visit_walk_machinery_test {

Expr ident(const char* name, uint32_t lo) {
  return Ident{SourceSpan::from(lo, lo + 1), zek::Atom(name), false};
}

// Both overrides log before they walk on, so a node's entry precedes those of its children. An
// identifier's span is one of its children, which gives "ident:a" and then "span@1".
struct Recorder : VisitMut {
  std::vector<std::string> calls;
  void visit_mut_span(SourceSpan& s) override { calls.push_back("span@" + std::to_string(s.lo.value)); }
  void visit_mut_ident(Ident& n) override {
    calls.push_back("ident:" + n.sym.to_string());
    visit_mut_children_with(n, *this);
  }
  void visit_mut_exprs(List<Box<Expr>>& n) override {
    calls.push_back("exprs");
    visit_mut_children_with(n, *this);
  }
};

struct ReadRecorder : Visit {
  std::vector<std::string> calls;
  void visit_ident(const Ident& n) override { calls.push_back("ident:" + n.sym.to_string()); }
};

// Changes the name only and does not fold the children, so the identifier's span is returned as it
// came in.
struct Renamer : Fold {
  Ident fold_ident(Ident n) override {
    n.sym = zek::Atom(n.sym.to_string() + "_r");
    return n;
  }
};


TEST(WalkMachinery, VisitMutWalksFieldsInOrderAndDispatchesEnums) {
  Expr seq = SeqExpr{SourceSpan::from(1, 9), {Box<Expr>(ident("a", 1)), Box<Expr>(ident("b", 5))}};
  Recorder r;
  visit_mut_with(seq, r);
  // Position 1 is logged twice, first for the sequence that starts there and then for the
  // identifier "a" at the same offset. The operand list has its own call between the sequence's
  // span and its first operand.
  std::vector<std::string> want = {"span@1", "exprs", "ident:a", "span@1", "ident:b", "span@5"};
  EXPECT_EQ(r.calls, want);
}

TEST(WalkMachinery, OverrideWithoutChildrenWalkStopsDescent) {
  struct NoSeq : Recorder {
    // No children walk here, so neither the sequence's span nor the inherited "exprs" and "ident"
    // overrides are reached.
    void visit_mut_seq_expr(SeqExpr&) override { calls.push_back("seq"); }
  } r;
  Expr seq = SeqExpr{SourceSpan::from(1, 9), {Box<Expr>(ident("a", 1))}};
  visit_mut_with(seq, r);
  EXPECT_EQ(r.calls, std::vector<std::string>{"seq"});
}

TEST(WalkMachinery, VisitAndFold) {
  Expr e = UnaryExpr{SourceSpan::from(1, 3), UnaryOperator::Bang, Box<Expr>(ident("x", 2))};
  ReadRecorder rr;
  // The read-only walk has to come before the fold, which takes the expression by move.
  visit_with(std::as_const(e), rr);
  EXPECT_EQ(rr.calls, std::vector<std::string>{"ident:x"});
  Renamer f;
  Expr out = fold_with(std::move(e), f);
  EXPECT_EQ(out.as<UnaryExpr>().arg->as<Ident>().sym, zek::Atom("x_r"));
}

// The pipelines run a pass over the module's item list: the module's own span is not seen.
TEST(WalkMachinery, ItemListEntrySkipsTheModuleSpan) {
  Module m{SourceSpan::from(1, 40), {}, std::nullopt};
  m.body.push_back(ModuleItem(Stmt(ExprStmt{SourceSpan::from(3, 5), Box<Expr>(ident("x", 3))})));
  Recorder from_items;
  visit_mut_with(m.body, from_items);
  // Offset 3 comes up twice because the expression statement and its identifier both start there.
  // Entering at the module adds only "span@1" in front.
  EXPECT_EQ(from_items.calls, (std::vector<std::string>{"span@3", "ident:x", "span@3"}));
  Recorder from_module;
  from_module.visit_mut_module(m);
  EXPECT_EQ(from_module.calls, (std::vector<std::string>{"span@1", "span@3", "ident:x", "span@3"}));
}

}  // namespace visit_walk_machinery_test
