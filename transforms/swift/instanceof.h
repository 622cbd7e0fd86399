#pragma once
// Type tests: `a instanceof B` becomes the iOS runtime's test with the type's metatype,
// ZEKiOS.instanceof(a, B.self), whatever B is (a class, a runtime class, a dotted name, any
// expression). Inner tests are rewritten first; the call keeps the test's span.
#include "ast/nodes.h"
#include "visit/visitors.h"

namespace zek::swift {

class SwiftInstanceofRewriter : public visit::SkipTypes<visit::VisitMut> {
 public:
  static constexpr std::uint64_t kLeaveExprKinds = visit::kinds_of<ast::Expr, ast::BinExpr>();
  void leave_expr(ast::Expr& n) override;
};

}  // namespace zek::swift
