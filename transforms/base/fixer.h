#pragma once
// The parenthesis fixer: passes build and move expressions without regard to precedence, so
// before printing this pass removes parenthesis nodes that are not needed (all but those
// around a binary expression, an `as` expression or an optional chain) and puts one wherever
// the printed text would otherwise read differently: by operator precedence, by what may
// start a statement, by the shapes of callees, member objects and arrow bodies, and by two
// target rules (bitwise operators for Kotlin, shifts for Swift). It also simplifies comma
// sequences whose values are unused.
#include <optional>

#include <absl/container/flat_hash_map.h>

#include "ast/nodes.h"
#include "visit/visitors.h"

namespace zek::utils {
class NamesByPos;
}

namespace zek::transforms {

using namespace zek::ast;

enum class FixerContextKind : uint8_t { StatementStart, CalleePosition, CommaSensitive, Unguarded };

struct FixerContext {
  FixerContextKind kind = FixerContextKind::StatementStart;
  bool of_new = false;  // with CalleePosition: the callee of `new`
  friend bool operator==(FixerContext, FixerContext) = default;
};

struct SpanHash {
  size_t operator()(const SourceSpan& s) const;
};

class Fixer : public visit::SkipTypes<visit::VisitMut> {
 public:
  explicit Fixer(TargetLanguage target) : target_(target) {}
  // Only adds: the parentheses already in the tree and every comma sequence stay as they are.
  // For a road whose output keeps the source's own parentheses, after passes that build or
  // move expressions.
  static Fixer adding_only(TargetLanguage target) {
    Fixer f(target);
    f.adding_only_ = true;
    return f;
  }

  void visit_mut_module(Module& n) override;
  void visit_mut_expr(Expr& n) override;
  void visit_mut_stmt(Stmt& n) override;
  void visit_mut_expr_stmt(ExprStmt& n) override;
  void visit_mut_if_stmt(IfStmt& n) override;
  void visit_mut_for_stmt(ForStmt& n) override;
  void visit_mut_for_in_stmt(ForInStmt& n) override;
  void visit_mut_for_of_stmt(ForOfStmt& n) override;
  void visit_mut_var_declarator(VarDeclarator& n) override;
  void visit_mut_param(Param& n) override;
  void visit_mut_array_lit(ArrayLit& n) override;
  void visit_mut_spread_element(SpreadElement& n) override;
  void visit_mut_call_expr(CallExpr& n) override;
  void visit_mut_opt_call(OptCall& n) override;
  void visit_mut_new_expr(NewExpr& n) override;
  void visit_mut_yield_expr(YieldExpr& n) override;
  void visit_mut_await_expr(AwaitExpr& n) override;
  void visit_mut_bin_expr(BinExpr& n) override;
  void visit_mut_assign_expr(AssignExpr& n) override;
  void visit_mut_cond_expr(CondExpr& n) override;
  void visit_mut_seq_expr(SeqExpr& n) override;
  void visit_mut_member_expr(MemberExpr& n) override;
  void visit_mut_super_prop_expr(SuperPropExpr& n) override;
  void visit_mut_unary_expr(UnaryExpr& n) override;
  void visit_mut_arrow_expr(ArrowExpr& n) override;
  void visit_mut_class(Class& n) override;
  void visit_mut_prop_key(PropKey& n) override;
  void visit_mut_key_value_prop(KeyValueProp& n) override;
  void visit_mut_assign_pat(AssignPat& n) override;
  void visit_mut_assign_pat_prop(AssignPatProp& n) override;
  void visit_mut_tagged_tpl(TaggedTpl& n) override;
  void visit_mut_export_default_expr(ExportDefaultExpr& n) override;

  // Removes the parentheses `e` does not need (and unwraps a one-expression sequence). Only a
  // parenthesis or a sequence has any: the test is inline, the work out of line.
  void strip_parens(Expr& e) {
    if ((e.is<ParenExpr>() || e.is<SeqExpr>()) && !adding_only_) strip_parens_of(e);
  }
  void add_parens(Expr& e);
  // Puts the parentheses the shape of `e` needs in the context in force; only the kinds in
  // kShapedKinds have rules (the test is inline, the rules out of line).
  void check_expr_shape(Expr& e) {
    if (kShapedKinds >> static_cast<unsigned>(e.kind()) & 1u) check_shape_of(e);
  }
  void guard_statement_start(Expr& e);

 protected:
  // With a table (NamingFixer's): notes a name the walk steps over without a method call.
  void note_skipped(const Ident& id) {
    if (names_) note(id);
  }
  void note(const Ident& id);
  // A leaf the walk does not enter (a name, a private name, a literal, `this`).
  void note_leaf(const Expr& e);
  // A member read's key that is not computed.
  void note_member_key(const MemberKey& key);
  utils::NamesByPos* names_ = nullptr;
  // Two different names noted at one place: which the table keeps depends on the order of
  // the walk.
  bool names_clash_ = false;

 private:
  static constexpr std::uint64_t kShapedKinds =
      visit::kinds_of<Expr, BinExpr, MemberExpr, CondExpr, CallExpr, OptChainExpr, SeqExpr, TsAsExpr,
                      TsSatisfiesExpr, TsNonNullExpr, TsConstAssertion, TsInstantiation>();
  static constexpr std::uint64_t kLeafKinds =
      visit::kinds_of<Expr, ThisExpr, Ident, Lit, MetaPropExpr, PrivateName, Invalid>();
  void strip_parens_of(Expr& e);
  void check_shape_of(Expr& e);
  template <typename F>
  void with_context(FixerContext c, F&& f);
  void visit_in(FixerContextKind kind, Expr& e, bool of_new = false);
  void visit_args(List<ExprOrSpread>& args);
  void visit_binding(Pat& p);
  void fix_bin(BinExpr& n);
  void visit_bin_chain(Expr& top);
  void fix_seq(Expr& e);
  void wrap_member_object(Box<Expr>& obj);

  absl::flat_hash_map<SourceSpan, SourceSpan, SpanHash> paren_spans_;
  FixerContext context_;
  bool in_for_header_ = false;
  bool adding_only_ = false;
  TargetLanguage target_;
  bool javascript_syntax() const { return target_ == TargetLanguage::TypeScript || target_ == TargetLanguage::ArkTS; }
};

// The adding-only fixer that also notes in a table, on its way, the source-map names of the
// tree it leaves (those utils::ModuleIdentCollector reads: every identifier outside
// type-level syntax), for a road whose last walk over the finished tree it is. Parentheses
// carry no names, and the walk removes none. It meets the names in another order than the
// collector, which matters only where two different names start at one place: there it says
// the table is not to be used. Names made without a place in a file (which no point of a map
// stands at) are not noted.
class NamingFixer final : public Fixer {
 public:
  NamingFixer(TargetLanguage target, utils::NamesByPos& names);
  // Fixes `m` and notes its names; true when the table holds them as the collector would.
  bool fix_noting(Module& m);
  void visit_mut_ident(Ident& n) override { note(n); }
};

Fixer fixer(TargetLanguage target);

// What of an unused value in a comma sequence must stay (nothing when all of it can go). The
// first function, arrow or literal met in a sequence is kept and sets `filler_kept`.
std::optional<Expr> drop_unused_value(Expr e, bool& filler_kept);
// A list of three or more expressions loses every function, arrow and literal but the last.
List<Box<Expr>> drop_filler_values(List<Box<Expr>> exprs);

}  // namespace zek::transforms
