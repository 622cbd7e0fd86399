#pragma once
// BranchSimplifier: removes statements and branches whose outcome is known: conditionals and
// loops with a static test, switches whose case is known, empty try blocks, labels that do
// nothing, code after an unconditional jump, unused expression results. Names that removed
// code declared for its function survive as a `var` declaration without initialisers.
#include <vector>

#include <absl/container/flat_hash_map.h>

#include "transforms/optimization/effects.h"
#include "transforms/optimization/settled_statements.h"
#include "visit/visitors.h"

namespace zek::opt {

class ExprSimplifier;

class BranchSimplifier final : public visit::SkipTypes<visit::VisitMut> {
 public:
  BranchSimplifier(HygieneMark unresolved_mark, std::vector<Atom> pure_names, bool assume_pure);

  ExprContext expr_ctx;
  // Set while the elements of a statement list are visited (read by the list folding).
  bool in_stmt_list = false;
  // Statements the expression simplifier found settled: the walk leaves them out (used only
  // when noted under this pass's context). The walk takes the notes in turn.
  SettledStatements* settled = nullptr;
  // Walks the settled statements too, and fails when one of them changes (the tests' check
  // that the notes are sound).
  bool check_settled = false;
  // Every statement goes through the generic walk, none through the pass's own (the tests'
  // reference for it).
  bool generic_walk_only = false;

  void visit_mut_module_items(ast::List<ast::ModuleItem>& items) override;
  void visit_mut_stmts(ast::List<ast::Stmt>& stmts) override;
  void leave_stmt(ast::Stmt& s) override;
  void leave_expr(ast::Expr& e) override;
  // The kinds the two hooks fold: the walk leaves out the hooks for every other node.
  static constexpr std::uint64_t kLeaveStmtKinds =
      visit::kinds_of<ast::Stmt, ast::ExprStmt, ast::Decl, ast::IfStmt, ast::WhileStmt, ast::DoWhileStmt,
                      ast::ForStmt, ast::Box<ast::TryStmt>, ast::LabeledStmt, ast::SwitchStmt>();
  static constexpr std::uint64_t kLeaveExprKinds =
      visit::kinds_of<ast::Expr, ast::BinExpr, ast::AssignExpr, ast::CondExpr, ast::SeqExpr>();
  void visit_mut_seq_expr(ast::SeqExpr& s) override;
  void visit_mut_pat(ast::Pat& p) override;
  void visit_mut_param(ast::Param& p) override;
  void visit_mut_object_pat_item(ast::ObjectPatItem& p) override;
  void visit_mut_for_stmt(ast::ForStmt& s) override;
  void visit_mut_opt_for_init(ast::Opt<ast::ForInit>& init) override;
  void visit_mut_switch_stmt(ast::SwitchStmt& s) override;

  // A statement whose children are visited, folded into its replacement; `test` is the truth
  // value of the test of an if or a loop when the caller has read it.
  ast::Stmt fold_stmt(ast::Stmt s, std::optional<utils::StaticBool> test = std::nullopt);

 private:
  ast::Stmt fold_if(ast::IfStmt s, std::optional<utils::StaticBool> test);
  ast::Stmt fold_try(ast::TryStmt s);
  ast::Stmt fold_while(ast::WhileStmt s, std::optional<utils::StaticBool> test);
  ast::Stmt fold_do_while(ast::Stmt s, std::optional<utils::StaticBool> test);
  ast::Stmt fold_for(ast::ForStmt s);
  // In place: the declaration, or an empty statement when no declarator is left.
  void fold_var_decl(ast::Stmt& s);
  ast::Stmt fold_switch(ast::Stmt s);
  // A block of `stmts`, visited again so that its list is folded.
  ast::Stmt revisited_block(ast::List<ast::Stmt> stmts, SourceSpan span);
  // Whether every statement of the list is noted as settled (outside the checking mode): a
  // block of them, visited again, would come out as it is (settled_block).
  bool settled_list(const ast::List<ast::Stmt>& stmts) const;
  ast::Stmt settled_block(ast::List<ast::Stmt> stmts, SourceSpan span);

  template <typename Elem>
  void fold_statement_list(ast::List<Elem>& list);
  // fold_statement_list in its steps: begin_list_fold before the elements are walked (each by
  // walk_element, in order), finish_list_fold (the folds across the list) once all of them are.
  struct ListFold {
    bool was_in_stmt_list;
    std::uint32_t level;
    // The elements (by index) that are blocks whose list's fold their walk left out (see
    // fixed_lists_): nothing touches them before the folds across the list come to them, so
    // their second fold is left out without another comparison.
    std::vector<size_t> fixed_blocks;
  };
  ListFold begin_list_fold();
  template <typename Elem>
  void walk_element(Elem& el, size_t index, ListFold& fold);
  template <typename Elem>
  void finish_list_fold(ast::List<Elem>& list, const ListFold& fold);
  friend void simplify_module_items(ExprSimplifier& exprs, BranchSimplifier& branches,
                                    ast::List<ast::ModuleItem>& items);
  // Walks `s` as visit_mut_stmt(s) would with `level` as its nesting: the same calls and hooks
  // in the same order, and the same levels counted, so that the depth guard stops the walk
  // where it would have. Blocks, conditionals, while and for loops, switches and expression
  // statements (the statements of a list that are not left out, mostly) are walked here, a
  // bounded number of frames deep and only while no guard check could fall inside one of
  // them; anything else takes the generic walk. May leave the walk state's depth anywhere.
  void walk_stmt(ast::Stmt& s, std::uint32_t level);
  bool walks_directly(std::uint32_t level) const {
    return walk_state.kept != 0 && frames_left_ > 0 && level + kLevelsPerNode < walk_state.check_at &&
           !generic_walk_only;
  }
  // An expression or statement child reached through the generic walk's call of its method.
  void walk_called(ast::Expr& e, std::uint32_t level);
  void walk_called(ast::Stmt& s, std::uint32_t level);
  static constexpr int kFrames = 32;
  static constexpr std::uint32_t kLevelsPerNode = 4;
  int frames_left_ = kFrames;
  // The notes found to be taken under this pass's context.
  const SettledStatements* context_checked_ = nullptr;
  // The checking mode's walk of a statement the walk leaves out: fails when it changes.
  void check_unchanged(ast::Stmt& s);

  // A block the list folding keeps (its declarations stay in it) has its list folded twice:
  // by the block's own walk, then once more by the folding of the list that holds it. Each
  // fold walks the whole list, nested blocks included, so blocks nested that way would be
  // folded twice as often at every level. A fold of a list changes nothing outside it, and
  // what it does depends only on the list and on the list flag it is entered with (the
  // expression context is the pass's; the settled notes only leave out walks that change
  // nothing; the pass's own walk and the generic walk do the same). So once a fold has changed
  // nothing, a later fold of an equal list, entered with a flag that decides alike, changes
  // nothing either and is left out. Equal means equal node for node, spans included, to a
  // copy taken before the fold that changed nothing; the address only finds the note.
  struct FixedList {
    ast::List<ast::Stmt> copy;
    // The list flag on entry, and whether it decides anything: a non-string literal
    // statement stays in a list entered outside a list and goes otherwise.
    bool entered_in_list;
    bool flag_decides;
    // The list flag the fold left (it is not put back: later folds read it).
    bool left_in_list;
  };
  // By the address of the list's first element.
  absl::flat_hash_map<const ast::Stmt*, FixedList> fixed_lists_;
  // The lists found or noted as fixed, in turn: those met while a fold that changes nothing
  // runs lie inside its list, which stands for them from then on.
  std::vector<const ast::Stmt*> fixed_trail_;
  // Leaves out the fold of `list` when it is known to change nothing (and sets the list flag
  // as the fold would have).
  bool skip_fixed_list(const ast::List<ast::Stmt>& list);
  // The same for a list found equal to its copy a moment ago: no comparison.
  bool skip_checked_list(const ast::List<ast::Stmt>& list);
  // The list whose fold was last left out.
  const ast::Stmt* last_skipped_ = nullptr;
  // The second fold of a kept block's list.
  void refold_block_list(ast::List<ast::Stmt>& list);
};

// The expression simplifier `exprs` and then the branch simplifier `branches` over a module's
// items, each item by both before the next one: the branch simplifier meets an item's nodes
// while they are still in the cache. The result is that of exprs.visit_mut_module_items(items)
// followed by branches.visit_mut_module_items(items), notes handed over included: neither
// walk of an item reads anything outside it, so the branch simplifier sees each item wholly
// expression-simplified, as it would after the other pass's run, and the expression
// simplifier sees each item as the parser left it; the folds across the list (a cut after a
// jump, blocks spliced in) run once every item is walked, as in the branch simplifier's own
// run. When the expression simplifier stops at the depth guard, the branch simplifier still
// walks every item, as it would have.
void simplify_module_items(ExprSimplifier& exprs, BranchSimplifier& branches, ast::List<ast::ModuleItem>& items);

// Inserts `stmt` after the leading string-literal statements (directives) of the list.
void insert_after_directives(ast::List<ast::Stmt>& list, ast::Stmt stmt);

}  // namespace zek::opt
