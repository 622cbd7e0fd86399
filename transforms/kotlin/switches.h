#pragma once
// Switch statements shaped for Kotlin's `when`: a `when` branch never falls through, takes
// several conditions at once and has no `break`. Fall-through is resolved by copying the
// bodies a case runs into, empty cases join the next case's conditions, the trailing `break`
// of each case goes, a break that ends an if of the case turns the rest of the case into that
// if's else branch, a break deeper inside leaves a labelled one-pass loop around the case,
// and every case body becomes one statement.
#include <optional>
#include <utility>
#include <vector>

#include "ast/nodes.h"
#include "common/diagnostics.h"
#include "transforms/kotlin/label_names.h"
#include "utils/stmt_completion.h"
#include "visit/visitors.h"

namespace zek::kotlin {

class SwitchLowering : public visit::SkipTypes<visit::VisitMut> {
 public:
  // The labels it makes are fresh in `module`, the module it walks.
  explicit SwitchLowering(ast::Module& module) : labels_(module) {}
  // Rewrites the switch, then walks its discriminant and the remaining cases, so a switch
  // nested in a case body is rewritten after the outer one.
  void visit_mut_switch_stmt(ast::SwitchStmt& n) override;

  // The loops around the switch being lowered, so that a continue inside a wrapped case can
  // name its loop; a function starts with none. A label is held for the loop it labels.
  static constexpr std::uint64_t kLeaveStmtKinds =
      visit::kinds_of<ast::Stmt, ast::WhileStmt, ast::DoWhileStmt, ast::ForStmt, ast::ForInStmt, ast::ForOfStmt>();
  static constexpr std::uint64_t kEnterStmtKinds = kLeaveStmtKinds | visit::kinds_of<ast::Stmt, ast::LabeledStmt>();
  void enter_stmt(ast::Stmt& s) override;
  void leave_stmt(ast::Stmt& s) override;
  void visit_mut_continue_stmt(ast::ContinueStmt& n) override;
  void visit_mut_function(ast::Function& n) override;
  void visit_mut_arrow_expr(ast::ArrowExpr& n) override;
  void visit_mut_constructor(ast::Constructor& n) override;

  // The expressions and statements (at any depth) the module's switches may copy between them
  // to lower their fall-through, some hundred megabytes of tree; a switch whose copies would go
  // past it is refused (reported in `errors`) and left as it is.
  static constexpr size_t kMaxCopiedNodes = 1000000;
  std::vector<Diagnostic> errors;
  // Whether some switch walked so far joined empty cases' tests to the next case's (a sequence
  // of them).
  bool joined_case_tests() const { return joined_case_tests_; }

 private:
  struct LoopFrame {
    std::optional<Atom> label;  // the loop's own label, or the one made for it
    bool made = false;          // the label was made here: the loop gets wrapped on the way out
    bool one_pass = false;      // a case's one-pass loop, which no continue of the source names
  };
  // A function's jumps never reach the loops around it: they are set aside while it is walked.
  class OwnLoops {
   public:
    explicit OwnLoops(std::vector<LoopFrame>& loops) : loops_(loops), outer_(std::exchange(loops, {})) {}
    ~OwnLoops() { loops_ = std::move(outer_); }
    OwnLoops(const OwnLoops&) = delete;
    OwnLoops& operator=(const OwnLoops&) = delete;

   private:
    std::vector<LoopFrame>& loops_;
    std::vector<LoopFrame> outer_;
  };
  void wrap_inner_breaks(ast::List<ast::Stmt>& body);

  std::vector<LoopFrame> loops_;
  std::vector<Atom> one_pass_labels_;
  std::optional<Atom> pending_label_;  // the label of the loop (or label) about to be entered
  LabelNames labels_;
  size_t copied_ = 0;  // expressions and statements copied so far, at any depth
  bool joined_case_tests_ = false;
};

// Whether control can reach the end of the statement list (some path runs past its last
// statement): a case whose body can falls through into the next case's body.
using utils::stmts_complete_normally;

// Runs the pass over a whole module; returns the switches it refuses.
std::vector<Diagnostic> lower_switches(ast::Module& module);

}  // namespace zek::kotlin
