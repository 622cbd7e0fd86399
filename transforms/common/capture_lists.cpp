/*
 * Strips capture-list string statements from function bodies for targets other than Swift. The
 * walk brings function declarations, function expressions and arrows to the leave hooks, which
 * filter only the body's own top-level statements; for Swift it still runs but changes nothing.
 */
#include "transforms/common/capture_lists.h"

#include <algorithm>

namespace zek::transforms {

using namespace zek::ast;

namespace {

// An expression statement whose expression is a plain string literal (not parenthesised,
// not a template) with a capture-list prefix.
bool is_marker(const Stmt& s) {
  const auto* es = s.get_if<ExprStmt>();
  if (!es) return false;
  const auto* lit = es->expr->get_if<Lit>();
  const auto* str = lit ? lit->get_if<Str>() : nullptr;
  return str && is_capture_list_prefix(str->value.str());
}

}  // namespace

// The closing bracket is not checked: "[weak " alone matches, while "[weak]" does not.
bool is_capture_list_prefix(std::string_view text) {
  return text.starts_with("[weak ") || text.starts_with("[unowned ");
}

void CaptureListRewriter::retain_items(List<Stmt>& stmts) {
  auto first = std::find_if(stmts.begin(), stmts.end(), is_marker);
  if (first == stmts.end()) return;
  // Compacts in place from the first marker on, so no statement is moved onto itself: a, marker,
  // b, c becomes a, b, c.
  auto out = first;
  for (auto it = std::next(first); it != stmts.end(); ++it)
    if (!is_marker(*it)) *out++ = std::move(*it);
  stmts.erase(out, stmts.end());
}

void CaptureListRewriter::clean(Function& f) const {
  if (!keep_ && f.body) retain_items(f.body->stmts);
}

void CaptureListRewriter::leave_fn_decl(FnDecl& n) { clean(*n.function); }

void CaptureListRewriter::leave_fn_expr(FnExpr& n) { clean(*n.function); }

void CaptureListRewriter::leave_arrow_expr(ArrowExpr& n) {
  if (keep_) return;
  if (auto* block = n.body->get_if<BlockStmt>()) retain_items(block->stmts);
}

void remove_capture_lists(List<ModuleItem>& items, TargetLanguage target) {
  CaptureListRewriter pass(target);
  for (auto& item : items) visit::visit_mut_with(item, pass);
}

}  // namespace zek::transforms
