#pragma once
// Labelled statements that are no loops (L: { ... break L; ... }): Kotlin labels only loops and
// lambdas, and a labelled brace would be a lambda that never runs. The statement becomes a
// labelled `do { ... } while (false)`, which runs once and which `break L` leaves by name; an
// unlabelled break or continue inside it, which belongs to a loop around it, names that loop
// (which gets a label when it has none).
// A loop's scope block is a run block, a lambda that no break or continue leaves before
// Kotlin 2.2: one that a jump inside it leaves for a loop around it becomes a one-pass
// `do { ... } while (false)`, which scopes its names just the same.
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "ast/nodes.h"
#include "transforms/kotlin/label_names.h"
#include "visit/visitors.h"

namespace zek::kotlin {

class LabelledBlockLowering : public visit::SkipTypes<visit::VisitMut> {
 public:
  // The labels it makes are fresh in `module`, the module it walks.
  explicit LabelledBlockLowering(ast::Module& module) : labels_(module) {}
  // Labelled statements and loops are all the statement hooks act on: a label waiting for its
  // loop is always taken by the statement entered next, the labelled statement's body.
  static constexpr std::uint64_t kEnterStmtKinds =
      visit::kinds_of<ast::Stmt, ast::LabeledStmt, ast::WhileStmt, ast::DoWhileStmt, ast::ForStmt, ast::ForInStmt,
                      ast::ForOfStmt>();
  static constexpr std::uint64_t kLeaveStmtKinds = kEnterStmtKinds;
  void enter_stmt(ast::Stmt& s) override;
  void leave_stmt(ast::Stmt& s) override;
  void visit_mut_break_stmt(ast::BreakStmt& n) override;
  void visit_mut_continue_stmt(ast::ContinueStmt& n) override;
  void visit_mut_function(ast::Function& n) override;
  void visit_mut_arrow_expr(ast::ArrowExpr& n) override;
  void visit_mut_constructor(ast::Constructor& n) override;

 private:
  struct Frame {
    std::optional<Atom> label;  // the loop's own label, or the one made for it
    bool made = false;          // the label was made here: the loop gets it on the way out
    bool once = false;          // a labelled statement turned into a one-pass loop
    bool run = false;           // a loop's scope block, printed as a run block (a lambda)
    bool crossed = false;       // (run) a jump inside it names a loop around it
  };
  // A function's jumps never reach the loops around it: while it is walked, the frames below
  // the floor are out of sight (a floor, not a set-aside list, so that no function walked
  // allocates frames of its own).
  class OwnFrames {
   public:
    explicit OwnFrames(LabelledBlockLowering& pass) : pass_(pass), outer_(std::exchange(pass.floor_, pass.frames_.size())) {}
    ~OwnFrames() {
      pass_.frames_.resize(pass_.floor_);
      pass_.floor_ = outer_;
    }
    OwnFrames(const OwnFrames&) = delete;
    OwnFrames& operator=(const OwnFrames&) = delete;

   private:
    LabelledBlockLowering& pass_;
    size_t outer_;
  };
  // Whether the function being walked has no frame open.
  bool no_frames() const { return frames_.size() == floor_; }
  // The label a jump out of the innermost one-pass loop names: that of the loop around it.
  std::optional<Atom> outer_loop_label();
  // A jump naming `label` leaves the run blocks it is in up to the loop of that name.
  void note_jump(const Atom& label);

  std::vector<Frame> frames_;
  size_t floor_ = 0;  // the first frame of the function being walked
  std::optional<Atom> pending_label_;  // the label of the statement being entered
  bool pending_once_ = false;
  LabelNames labels_;
};

// Runs the pass over a whole module.
void lower_labelled_blocks(ast::Module& module);

}  // namespace zek::kotlin
