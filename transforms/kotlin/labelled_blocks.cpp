/*
 * Turns labelled statements that are no loops into one-pass loops and repairs the jumps this would
 * redirect, using a stack with a frame for each open loop or run block. Entering a labelled
 * statement sets a pending label that the loop below it takes into its frame; jumps then read the
 * frames, naming loops or marking run blocks, and leaving a statement applies what its frame
 * recorded.
 */
#include "transforms/kotlin/labelled_blocks.h"

#include <algorithm>
#include <string_view>

#include "ast/span.h"
#include "transforms/toolkit/build.h"
#include "utils/expr_predicates.h"

namespace zek::kotlin {

using namespace zek::ast;

namespace {

// A label the printer writes as a plain word before the statement (the `run` of a loop's scope
// block): no label of the program, so the statement keeps its shape.
bool is_printed_word(const LabeledStmt& l) { return l.label.sym.str().starts_with("ZEKAndroid_"); }

constexpr std::string_view kRunWord = "ZEKAndroid_run";

}  // namespace

void LabelledBlockLowering::enter_stmt(Stmt& s) {
  if (auto* l = s.get_if<LabeledStmt>(); l && is_printed_word(*l)) {
    pending_label_.reset();
    if (l->label.sym.str() == kRunWord) frames_.push_back(Frame{std::nullopt, false, false, true});
    return;
  }
  if (auto* l = s.get_if<LabeledStmt>()) {
    pending_label_ = l->label.sym;
    pending_once_ = !utils::is_loop_stmt(*l->body);
    if (pending_once_) {
      List<Stmt> stmts;
      if (auto* b = l->body->get_if<BlockStmt>()) stmts = std::move(b->stmts);
      else stmts.push_back(std::move(*l->body));
      // The body is swapped before the walk goes into it, so the new loop is entered next and
      // takes the pending label with `once` set.
      l->body = Box<Stmt>(Stmt(DoWhileStmt{SourceSpan(), tk::bool_expr({.span = SourceSpan(), .value = false}),
                                           Box<Stmt>(tk::block_stmt(ast::span_of(s), std::move(stmts)))}));
    }
    return;
  }
  if (!utils::is_loop_stmt(s)) {
    pending_label_.reset();
    return;
  }
  // Both pending values are cleared as they are taken, or a nested loop would inherit them.
  frames_.push_back(Frame{std::exchange(pending_label_, std::nullopt), false, std::exchange(pending_once_, false)});
}

void LabelledBlockLowering::leave_stmt(Stmt& s) {
  if (auto* l = s.get_if<LabeledStmt>(); l && is_printed_word(*l) && l->label.sym.str() == kRunWord) {
    if (no_frames() || !frames_.back().run) return;
    const bool crossed = frames_.back().crossed;
    frames_.pop_back();
    if (crossed)
      s = Stmt(DoWhileStmt{SourceSpan(), tk::bool_expr({.span = SourceSpan(), .value = false}), std::move(l->body)});
    return;
  }
  if (!utils::is_loop_stmt(s) || no_frames()) return;
  Frame frame = std::move(frames_.back());
  frames_.pop_back();
  if (!frame.made) return;
  s = Stmt(LabeledStmt{SourceSpan(), tk::ident({.span = SourceSpan(), .name = *frame.label}), Box<Stmt>(std::move(s))});
}

void LabelledBlockLowering::note_jump(const Atom& label) {
  // The search stops at the current function's first frame: with 5 frames and a floor of 3, only
  // frames 4 and 3 are looked at.
  const auto own_end = frames_.rend() - static_cast<std::ptrdiff_t>(floor_);
  auto target = std::find_if(frames_.rbegin(), own_end, [&](const Frame& f) { return !f.run && f.label == label; });
  if (target == own_end) return;
  for (auto it = frames_.rbegin(); it != target; ++it)
    if (it->run) it->crossed = true;
}

// For `while (a) { L: { if (b) break; } }` the innermost frame is the one-pass loop of L. It is
// skipped, the while's frame gets `loop1` if that name is free, the break names it, and leave_stmt
// puts the label on the while.
std::optional<Atom> LabelledBlockLowering::outer_loop_label() {
  for (auto it = frames_.rbegin(); it != frames_.rend() - static_cast<std::ptrdiff_t>(floor_); ++it) {
    if (it->once || it->run) continue;
    if (!it->label) {
      it->label = labels_.make("loop");
      it->made = true;
    }
    return it->label;
  }
  return std::nullopt;
}

void LabelledBlockLowering::visit_mut_break_stmt(BreakStmt& n) {
  if (n.label) {
    note_jump(n.label->sym);
    return;
  }
  // Only a jump whose innermost frame is a one-pass loop needs a name; directly in a loop of the
  // source it already means that loop.
  if (no_frames() || !frames_.back().once) return;
  if (auto label = outer_loop_label()) n.label = tk::ident({.span = SourceSpan(), .name = *label});
}

void LabelledBlockLowering::visit_mut_continue_stmt(ContinueStmt& n) {
  if (n.label) {
    note_jump(n.label->sym);
    return;
  }
  if (no_frames() || !frames_.back().once) return;
  if (auto label = outer_loop_label()) n.label = tk::ident({.span = SourceSpan(), .name = *label});
}

void LabelledBlockLowering::visit_mut_function(Function& n) {
  OwnFrames scope(*this);
  SkipTypes<visit::VisitMut>::visit_mut_function(n);
}

void LabelledBlockLowering::visit_mut_arrow_expr(ArrowExpr& n) {
  OwnFrames scope(*this);
  SkipTypes<visit::VisitMut>::visit_mut_arrow_expr(n);
}

void LabelledBlockLowering::visit_mut_constructor(Constructor& n) {
  OwnFrames scope(*this);
  SkipTypes<visit::VisitMut>::visit_mut_constructor(n);
}

void lower_labelled_blocks(Module& module) {
  LabelledBlockLowering pass(module);
  visit::visit_mut_with(module, pass);
}

}  // namespace zek::kotlin
