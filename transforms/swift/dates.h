#pragma once
// Date construction: in `new Date(...)` the callee becomes Date.init, which the Swift printer
// writes without a keyword, Date.init(...): the initialiser called by name. Any other callee,
// and every other use of Date, stays. The walk enters types as well; nothing there changes.
#include "ast/nodes.h"
#include "visit/visitors.h"

namespace zek::swift {

class SwiftDateRewriter : public visit::VisitMut {
 public:
  static constexpr std::uint64_t kEnterExprKinds = visit::kinds_of<ast::Expr, ast::NewExpr>();
  void enter_expr(ast::Expr& n) override;
};

}  // namespace zek::swift
