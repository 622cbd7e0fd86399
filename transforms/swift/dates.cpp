#include "transforms/swift/dates.h"

#include <utility>

namespace zek::swift {

using namespace zek::ast;

void SwiftDateRewriter::enter_expr(Expr& n) {
  auto* ne = n.get_if<NewExpr>();
  if (!ne) return;
  auto* callee = ne->callee->get_if<Ident>();
  if (!callee || callee->sym.str() != "Date") return;
  static const Atom init("init");
  // The object, the property and the member all stand where the callee stood.
  const SourceSpan span = callee->span;
  Box<Expr> obj(Ident{span, callee->sym, false});
  *ne->callee = Expr(MemberExpr{span, std::move(obj), MemberKey(Ident{span, init, false})});
}

}  // namespace zek::swift
