/*
 * Statements inserted during a walk collect in the innermost frame of a stack and are placed once
 * the frame's owner is done. walk_list opens and closes the frames of list elements and splices
 * into the list; enter_stmt and leave_stmt do so for single slots, and visit_mut_arrow_body for
 * expression bodies. Pushes and pops must pair up, which the owner address and in_list decide.
 */
#include "transforms/toolkit/injector.h"

#include <utility>

#include "common/diagnostics.h"

namespace zek::toolkit {

StmtInjector::Frame& StmtInjector::current(const char* what) {
  if (frames_.empty()) internal_error(std::string("statement ") + what + " outside any statement");
  return frames_.back();
}

void StmtInjector::insert_before(Stmt s) { current("inserted before").before.push_back(std::move(s)); }
void StmtInjector::insert_after(Stmt s) { current("inserted after").after.push_back(std::move(s)); }

// The block takes over f.before, so those statements run first, then s. The slot s is reassigned
// in place, so its holder finds the block there.
void StmtInjector::wrap(Stmt& s, Frame& f) {
  BlockStmt block{SourceSpan(), std::move(f.before)};
  block.stmts.reserve(block.stmts.size() + 1 + f.after.size());
  block.stmts.push_back(std::move(s));
  for (Stmt& a : f.after) block.stmts.push_back(std::move(a));
  s = Stmt(std::move(block));
}

namespace {

// Walks a list element by element, each in a frame of its own, and splices what was
// inserted around each element into the list. The list is rebuilt only when something was
// inserted; elements not yet walked stay in place meanwhile.
template <typename T, typename Owner, typename Walk, typename Wrap>
void walk_list(List<T>& list, std::vector<Owner>& frames, Walk&& walk, Wrap&& as_elem,
               const void* (*owner_of)(T&)) {
  List<T> out;
  bool rebuilt = false;
  for (size_t i = 0; i < list.size(); ++i) {
    frames.push_back(Owner{owner_of(list[i]), true, {}, {}});
    // Nested statements push onto frames here and may reallocate it, so no reference to the frame
    // is kept across the call.
    walk(list[i]);
    Owner f = std::move(frames.back());
    frames.pop_back();
    // Once rebuilt, every element must move to out: for [a, b, c] with x before b, first a moves,
    // then x and b, and c on its own turn.
    if (!rebuilt && (f.before.empty() && f.after.empty())) continue;
    if (!rebuilt) {
      out.reserve(list.size() + f.before.size() + f.after.size());
      for (size_t k = 0; k < i; ++k) out.push_back(std::move(list[k]));
      rebuilt = true;
    }
    for (Stmt& b : f.before) out.push_back(as_elem(std::move(b)));
    out.push_back(std::move(list[i]));
    for (Stmt& a : f.after) out.push_back(as_elem(std::move(a)));
  }
  if (rebuilt) list = std::move(out);
}

}  // namespace

void StmtInjector::visit_mut_stmts(List<Stmt>& list) {
  walk_list(
      list, frames_, [&](Stmt& s) { visit::visit_mut_with(s, static_cast<VisitMut&>(*this)); },
      [](Stmt s) { return s; }, +[](Stmt& s) -> const void* { return &s; });
}

void StmtInjector::visit_mut_module_items(List<ModuleItem>& list) {
  walk_list(
      list, frames_, [&](ModuleItem& m) { visit::visit_mut_with(m, static_cast<VisitMut&>(*this)); },
      [](Stmt s) { return ModuleItem(std::move(s)); },
      +[](ModuleItem& m) -> const void* {
        // enter_stmt compares statement addresses, so the frame must carry that of the inner Stmt,
        // not of the item.
        if (Stmt* s = m.get_if<Stmt>()) return s;
        return &m;
      });
}

void StmtInjector::visit_mut_arrow_body(ArrowBody& body) {
  Box<Expr>* expr = body.get_if<Box<Expr>>();
  if (!expr) {
    visit::visit_mut_children_with(body, static_cast<VisitMut&>(*this));
    return;
  }
  frames_.push_back(Frame{&body, false, {}, {}});
  visit::visit_mut_children_with(body, static_cast<VisitMut&>(*this));
  Frame f = std::move(frames_.back());
  frames_.pop_back();
  if (f.before.empty() && f.after.empty()) return;
  // An expression body with statements to run around it becomes a block that returns it.
  expr = body.get_if<Box<Expr>>();
  Stmt ret(ReturnStmt{SourceSpan(), Opt<Box<Expr>>(std::move(*expr))});
  wrap(ret, f);
  body = ArrowBody(std::move(ret.as<BlockStmt>()));
}

void StmtInjector::enter_stmt(Stmt& s) {
  // In "a: b: loop" entering a marks b, and entering b marks the loop, so all three share a's
  // frame.
  const bool label_body = &s == label_body_;
  label_body_ = nullptr;
  if (const auto* labeled = s.get_if<LabeledStmt>()) label_body_ = &*labeled->body;
  if (label_body) return;  // shares the labelled statement's frame
  // walk_list already pushed this frame; a second one would catch the insertions and wrap the
  // element in a block.
  if (!frames_.empty() && frames_.back().owner == &s && frames_.back().in_list) return;
  frames_.push_back(Frame{&s, false, {}, {}});
}

void StmtInjector::leave_stmt(Stmt& s) {
  // List elements are left for walk_list to close, and a label body owns no frame to pop.
  if (frames_.empty() || frames_.back().owner != &s || frames_.back().in_list) return;
  Frame f = std::move(frames_.back());
  frames_.pop_back();
  if (!f.before.empty() || !f.after.empty()) wrap(s, f);
}

}  // namespace zek::toolkit
