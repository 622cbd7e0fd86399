#include "transforms/arkts/functions.h"

namespace zek::arkts {

using namespace zek::ast;

void FnExprToArrowRewriter::visit_mut_fn_expr(FnExpr& n) {
  // The name is the function's own: only a use inside counts.
  pending_name_ = n.ident ? n.ident->sym : Atom();
  visit::visit_mut_with(*n.function, *this);
}

void FnExprToArrowRewriter::visit_mut_function(Function& n) {
  uses_.enter(std::exchange(pending_name_, Atom()));
  visit::visit_mut_children_with(n, *this);
  last_ = uses_.leave();
}

void FnExprToArrowRewriter::leave_expr(Expr& n) {
  // The function expression's walk ended just now: last_ is what its function used.
  auto* fn = n.get_if<FnExpr>();
  if (!fn || last_.own_name || !arrow_keeps_meaning(*fn->function, last_)) return;
  Function f = std::move(*fn->function);
  n = Expr(function_to_arrow(std::move(f)));
}

namespace {

void parenthesize_arrow(Box<Expr>& e) {
  if (!e->is<ArrowExpr>()) return;
  const SourceSpan span = e->as<ArrowExpr>().span;
  Box<Expr> arrow = std::move(e);
  e = Box<Expr>(Expr(ParenExpr{span, std::move(arrow)}));
}

}  // namespace

void FnExprToArrowRewriter::visit_mut_call_expr(CallExpr& n) {
  visit::visit_mut_children_with(n, *this);
  if (auto* callee = n.callee.get_if<Box<Expr>>()) parenthesize_arrow(*callee);
}

void FnExprToArrowRewriter::visit_mut_member_expr(MemberExpr& n) {
  visit::visit_mut_children_with(n, *this);
  parenthesize_arrow(n.obj);
}

void FnExprToArrowRewriter::visit_mut_tagged_tpl(TaggedTpl& n) {
  visit::visit_mut_children_with(n, *this);
  parenthesize_arrow(n.tag);
}

void fn_exprs_to_arrows(List<ModuleItem>& items) {
  FnExprToArrowRewriter pass;
  visit::visit_mut_with(items, pass);
}

}  // namespace zek::arkts
