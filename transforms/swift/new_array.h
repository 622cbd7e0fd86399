#pragma once
// Array construction: `new Array(a, b, c)` becomes a call of the initialiser whose first
// argument carries the label "elements", Array.init(elements = a, b, c) (the argument-label
// pass makes the label); every argument is an element, a single one included. A first
// argument already written as an assignment keeps its own label. `new Array()` stays.
#include "ast/nodes.h"
#include "visit/visitors.h"

namespace zek::swift {

class SwiftNewArrayRewriter : public visit::SkipTypes<visit::VisitMut> {
 public:
  // Rewritten on the way in, so that the walk goes on into the new call's arguments.
  static constexpr std::uint64_t kEnterExprKinds = visit::kinds_of<ast::Expr, ast::NewExpr>();
  void enter_expr(ast::Expr& n) override;
};

}  // namespace zek::swift
