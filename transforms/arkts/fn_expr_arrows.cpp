#include "transforms/arkts/functions.h"

namespace zek::arkts {

using namespace zek::ast;

visit::Flow FnExprToArrowRewriter::enter_fn_expr(FnExpr& n) {
  // The name is the function's own: only a use inside counts.
  pending_name_ = n.ident ? n.ident->sym : Atom();
  return visit::Flow::Descend;
}

visit::Flow FnExprToArrowRewriter::enter_function(Function&) {
  uses_.enter(std::exchange(pending_name_, Atom()));
  return visit::Flow::Descend;
}

namespace {

void parenthesize_arrow(Box<Expr>& e) {
  if (!e->is<ArrowExpr>()) return;
  const SourceSpan span = e->as<ArrowExpr>().span;
  Box<Expr> arrow = std::move(e);
  e = Box<Expr>(Expr(ParenExpr{span, std::move(arrow)}));
}

}  // namespace

void FnExprToArrowRewriter::leave_expr(Expr& n) {
  switch (n.kind()) {
    case Expr::Kind::Call:
      if (auto* callee = n.as<CallExpr>().callee.get_if<Box<Expr>>()) parenthesize_arrow(*callee);
      return;
    case Expr::Kind::Member: return parenthesize_arrow(n.as<MemberExpr>().obj);
    case Expr::Kind::OptChain:
      if (auto* m = n.as<OptChainExpr>().base->get_if<MemberExpr>()) parenthesize_arrow(m->obj);
      return;
    case Expr::Kind::TaggedTpl: return parenthesize_arrow(n.as<TaggedTpl>().tag);
    default: break;
  }
  // The function expression's walk ended just now: last_ is what its function used.
  auto* fn = n.get_if<FnExpr>();
  if (!fn) return;
  if (last_.own_name) return;
  const bool plain = arrow_keeps_meaning(*fn->function, last_);
  if (!plain && !arrow_with_rest_keeps_meaning(*fn->function, last_)) return;
  Function f = std::move(*fn->function);
  n = Expr(plain ? function_to_arrow(std::move(f)) : function_to_arrow_with_rest(std::move(f)));
}

void fn_exprs_to_arrows(List<ModuleItem>& items) {
  FnExprToArrowRewriter pass;
  visit::visit_mut_with(items, pass);
}

}  // namespace zek::arkts
