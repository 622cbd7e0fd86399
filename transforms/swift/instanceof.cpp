#include "transforms/swift/instanceof.h"

#include <utility>

#include "transforms/swift/markers.h"

namespace zek::swift {

using namespace zek::ast;

void SwiftInstanceofRewriter::leave_expr(Expr& n) {
  auto* bin = n.get_if<BinExpr>();
  if (!bin || bin->op != BinaryOperator::InstanceOf) return;
  static const Atom self("self");
  const SourceSpan span = bin->span;
  Box<Expr> metatype(MemberExpr{SourceSpan(), std::move(bin->right), MemberKey(Ident{SourceSpan(), self, false})});
  List<ExprOrSpread> args;
  args.reserve(2);
  args.push_back(ExprOrSpread{std::nullopt, std::move(bin->left)});
  args.push_back(ExprOrSpread{std::nullopt, std::move(metatype)});
  Box<Expr> call = zekios_call("instanceof", std::move(args));
  call->as<CallExpr>().span = span;
  n = std::move(*call);
}

}  // namespace zek::swift
