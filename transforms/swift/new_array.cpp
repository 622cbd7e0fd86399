/*
 * Replaces a `new Array` expression that has arguments with a call of Array.init, in place,
 * labelling the first argument.
 */
#include "transforms/swift/new_array.h"

#include <utility>

namespace zek::swift {

using namespace zek::ast;

void SwiftNewArrayRewriter::enter_expr(Expr& n) {
  auto* ne = n.get_if<NewExpr>();
  if (!ne || !ne->args || ne->args->empty()) return;
  const auto* callee = ne->callee->get_if<Ident>();
  if (!callee || callee->sym.str() != "Array") return;
  static const Atom elements("elements");
  static const Atom init("init");
  List<ExprOrSpread> args = std::move(*ne->args);
  ExprOrSpread& first = args.front();
  if (!first.expr->is<AssignExpr>()) {
    // The first element carries the label; a spread of it cannot, and goes.
    first.spread.reset();
    first.expr =
        Box<Expr>(AssignExpr{SourceSpan(), AssignOperator::Assign,
                             AssignLeft(Box<Expr>(Ident{SourceSpan(), elements, false})), std::move(first.expr)});
  }
  Box<Expr> obj{Ident(*callee)};
  // The instantiation gets a copy, since the call built last takes the type arguments as well:
  // both carry them.
  if (ne->type_args)
    obj = Box<Expr>(TsInstantiation{SourceSpan(), std::move(obj), Box<TsTypeParamInstantiation>(**ne->type_args)});
  Box<Expr> member(MemberExpr{SourceSpan(), std::move(obj), MemberKey(Ident{SourceSpan(), init, false})});
  // `ne` lives inside `n`, so the new call is built in full from its parts before the assignment
  // replaces the node.
  n = Expr(CallExpr{SourceSpan(), CallTarget(std::move(member)), std::move(args), std::move(ne->type_args)});
}

}  // namespace zek::swift
