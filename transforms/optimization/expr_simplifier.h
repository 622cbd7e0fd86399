#pragma once
// ExprSimplifier: folds what is statically known in expressions (constant operators,
// conditionals with a known test, spreads of literals, parentheses, one-element sequences,
// reads of literals' members, `undefined` defaults) into smaller equivalents. It never
// removes statements or changes control flow; BranchSimplifier does that.
#include <vector>

#include <absl/functional/function_ref.h>

#include "transforms/optimization/effects.h"
#include "transforms/optimization/settled_statements.h"
#include "visit/visitors.h"

namespace zek::opt {

struct ExprSimplifierConfig {
  std::vector<Atom> pure_names;
  bool assume_pure = false;
};

class ExprSimplifier final : public visit::SkipTypes<visit::VisitMut> {
 public:
  ExprSimplifier(HygieneMark unresolved_mark, ExprSimplifierConfig config);

  ExprContext expr_ctx;
  ExprSimplifierConfig config;
  // The expression being visited is written to (assignment target, ++/-- operand, for-in/of head).
  bool is_modifying = false;
  // The expression being visited is (part of) a callee or a template tag.
  bool in_callee = false;
  // When set (and made under this pass's context), the walk notes there the statements the
  // branch simplifier would leave as they are.
  SettledStatements* settled_out = nullptr;
  // Every expression goes through the generic walk, none through the pass's own (the tests'
  // reference for it).
  bool generic_walk_only = false;

  void visit_mut_module_items(ast::List<ast::ModuleItem>& items) override;
  // visit_mut_module_items, calling `after_item(i)` as soon as item i is walked, before the
  // next item is: a pass that goes over each item next meets it while it is still in the
  // cache (simplify_module_items).
  void walk_module_items(ast::List<ast::ModuleItem>& items, absl::FunctionRef<void(size_t)> after_item);
  void visit_mut_stmts(ast::List<ast::Stmt>& stmts) override;
  void visit_mut_unary_expr(ast::UnaryExpr& u) override;
  void visit_mut_update_expr(ast::UpdateExpr& u) override;
  void visit_mut_opt_chain_expr(ast::OptChainExpr&) override {}
  void leave_expr(ast::Expr& e) override;
  // The kinds `fold` rewrites, and the invalid nodes and if-expressions that keep a statement
  // from being settled: the walk leaves out the hook for every other node.
  static constexpr std::uint64_t kLeaveExprKinds =
      visit::kinds_of<ast::Expr, ast::ArrayLit, ast::ObjectLit, ast::UnaryExpr, ast::CondExpr, ast::ParenExpr,
                      ast::SeqExpr, ast::BinExpr, ast::MemberExpr, ast::Invalid, ast::IfStmt>();
  void visit_mut_call_expr(ast::CallExpr& c) override;
  void visit_mut_var_declarator(ast::VarDeclarator& d) override;
  void visit_mut_param(ast::Param& p) override;
  void visit_mut_switch_stmt(ast::SwitchStmt& s) override;
  void visit_mut_expr_stmt(ast::ExprStmt& s) override;
  void visit_mut_return_stmt(ast::ReturnStmt& s) override;
  void visit_mut_seq_expr(ast::SeqExpr& s) override;
  void visit_mut_assign_expr(ast::AssignExpr& a) override;
  void visit_mut_tagged_tpl(ast::TaggedTpl& t) override;
  void visit_mut_pat(ast::Pat& p) override;
  void visit_mut_for_in_stmt(ast::ForInStmt& s) override;
  void visit_mut_for_of_stmt(ast::ForOfStmt& s) override;

  // Walks `e` as visit_mut_expr(e) would, with the walk state's depth as e's level: the same
  // calls and hooks in the same order, and the same levels counted, so that the depth guard
  // stops the walk where it would have. The kinds met most (names, literals, operators, member
  // reads, parentheses, conditionals, array literals, and the kinds this pass overrides) are
  // walked here by direct recursion, a bounded number of frames deep and only while no guard
  // check could fall inside them; anything else takes the generic walk.
  void walk_expr(ast::Expr& e) {
    const std::uint32_t level = walk_state.depth;
    walk_child(e, level, false);
    walk_state.depth = level;
  }

  // Arithmetic on two operands whose numbers are known ("+", "-", "*", "/", "%", "**", "|",
  // "^", "&"), with the rule that a result is not printed longer than its source.
  std::optional<double> fold_arithmetic(ast::BinaryOperator op, const ast::Expr& left, const ast::Expr& right) const;

 private:
  ExprSimplifier child() const;
  // Run for every expression the leave hook is called for: kept inline in it.
  [[gnu::always_inline]] inline void fold(ast::Expr& e);
  // The fold of an expression of kind K; the leave hook of one (its fold, then the note of
  // what it left), for the pass's walk, which knows the kind.
  template <ast::Expr::Kind K>
  [[gnu::always_inline]] inline void fold_kind(ast::Expr& e);
  template <ast::Expr::Kind K>
  [[gnu::always_inline]] void leave_kind(ast::Expr& e) {
    fold_kind<K>(e);
    note_after_fold(e);
  }
  // What the branch simplifier would rewrite in the expression a fold left (only these kinds can
  // keep a statement from being settled: see note_branch_shape).
  [[gnu::always_inline]] void note_after_fold(const ast::Expr& e) {
    constexpr std::uint64_t kBranchShapes = visit::kinds_of<ast::Expr, ast::SeqExpr, ast::Invalid, ast::IfStmt, ast::CondExpr>();
    if (settled_out && (kBranchShapes >> static_cast<unsigned>(e.kind()) & 1u)) note_branch_shape(e);
  }
  void fold_unary(ast::Expr& e);
  void fold_cond(ast::Expr& e);
  void fold_array(ast::ArrayLit& a);
  void fold_object(ast::ObjectLit& o);
  void fold_bin(ast::Expr& e);
  void fold_member(ast::Expr& e);
  // What the branch simplifier would rewrite in an expression, after its fold.
  void note_branch_shape(const ast::Expr& e);

  // Whether static evaluation can know `x`'s value as a number or a string: only literals,
  // unary operators, array and object literals and the global names undefined, NaN and
  // Infinity can have one. A few instructions that let an operator of unknown operands go
  // untried (most operators in real code).
  bool may_have_known_value(const ast::Expr& x) const {
    switch (x.kind()) {
      case ast::Expr::Kind::Lit:
      case ast::Expr::Kind::Unary:
      case ast::Expr::Kind::Array:
      case ast::Expr::Kind::Object: return true;
      case ast::Expr::Kind::Ident: {
        const Atom& name = x.as<ast::Ident>().sym;
        return name == undefined_ || name == nan_ || name == infinity_;
      }
      default: return false;
    }
  }

  // Whether this pass's walk of `e` would change nothing and note nothing: a name, `this`, a
  // literal, a member read (by name or by such a key) of a name, `this` or such a read, an
  // update of one, a binary operator over such operands whose right one cannot have a known
  // value (no fold is tried), the unary operators no fold changes, array and object literals
  // of such values without spreads, methods or computed keys, calls of names and such reads
  // with such arguments, and assignments of such values to names and such reads, up to
  // `depth` levels.
  // Any other shape is taken as not idle, and walked.
  bool walk_idle(const ast::Expr& e, int depth = 4) const {
    // Names, `this` and literals (most operands) answer without a call.
    switch (e.kind()) {
      case ast::Expr::Kind::Ident:
      case ast::Expr::Kind::This:
      case ast::Expr::Kind::Lit: return true;
      default: return compound_walk_idle(e, depth);
    }
  }
  bool compound_walk_idle(const ast::Expr& e, int depth) const;

  // The recursion of walk_expr. `e` is at nesting `level`: reached through the generic
  // walk's call of its method (`called`, which counts the level and tests the guard), or in
  // place of the method of its parent (a parenthesised expression, a conditional's last branch,
  // an operator chain's right top) or of a method of this pass, which counted it. May leave the
  // walk state's depth anywhere; walk_expr puts it back.
  void walk(ast::Expr& e, std::uint32_t level, bool called);
  // The same, with names, `this` and literals (most operands) answered inline: their walk
  // calls nothing of this pass, and with no guard check among their levels it changes nothing.
  [[gnu::always_inline]] void walk_child(ast::Expr& e, std::uint32_t level, bool called) {
    constexpr std::uint64_t kQuiet = visit::kinds_of<ast::Expr, ast::Ident, ast::ThisExpr, ast::Lit>();
    if ((kQuiet >> static_cast<unsigned>(e.kind()) & 1u) && level + kLevelsPerNode < walk_state.check_at &&
        !generic_walk_only)
      return;
    walk(e, level, called);
  }
  // The same for a statement (walk_stmt), which goes on with the generic walk for every kind
  // but expression and return statements, variable declarations, blocks, conditionals, while
  // and do-while loops, and the statements whose walk calls nothing of this pass.
  void walk_stmt(ast::Stmt& s, std::uint32_t level, bool called);
  // The generic walk of `e` at `level`, for what walk does not take itself.
  void walk_generic(ast::Expr& e, std::uint32_t level, bool called);
  // Whether walk may take a node at `level` itself: the walk knows this pass's defaults, a
  // frame of recursion is left, and the levels a node's walk enters (four at most) reach no
  // guard check.
  bool walks_directly(std::uint32_t level) const {
    return walk_state.kept != 0 && frames_left_ > 0 && level + kLevelsPerNode < walk_state.check_at &&
           !generic_walk_only;
  }
  // An operator chain whose top is `top`, walked as visit_mut_expr(top) at `level` walks it
  // (its leave hook included): its left spine in one loop, each link's operands two levels
  // below `level`, and the right operand of the top (when an operator) as the top of a chain
  // of its own at `level`. False, with nothing walked, where the chain loop would meet a
  // moved-from operand or a spine longer than the loop holds.
  bool walk_chain(ast::Expr& top, std::uint32_t level);
  // A member read `start` and the reads it reads in turn, as the generic walk's chain loop
  // walks them (their leave hooks included, but start's own), each object and key counted from
  // `operands`, the level of start's object. False, with nothing walked, where a read's object
  // is another kind of link the loop takes in place, or the run is longer than the loop holds.
  bool walk_reads(ast::Expr& start, std::uint32_t operands);
  // The frames of recursion walk may still take (each of its frames costs one): chains of
  // parentheses, branches or operators, which count no level, deepen the stack only so far
  // before the generic walk takes over.
  static constexpr int kFrames = 32;
  static constexpr std::uint32_t kLevelsPerNode = 6;
  static constexpr size_t kSpineLinks = 16;
  int frames_left_ = kFrames;

  // Set while a statement is walked when something below it keeps it from being settled.
  bool unsettled_ = false;
  const Atom undefined_{"undefined"}, nan_{"NaN"}, infinity_{"Infinity"};
};

}  // namespace zek::opt
