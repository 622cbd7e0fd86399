#pragma once
// Number statics for Kotlin: the static members of `Number` live on the runtime's ZEKNumber,
// and `typeof` of an integer literal needs the literal's Kotlin type written out.
#include "ast/nodes.h"
#include "visit/visitors.h"

namespace zek::kotlin {

// Number.MAX_VALUE -> ZEKNumber.MAX_VALUE (the fifteen statics the runtime holds);
// typeof 5 -> typeof (5 as Int), typeof 3000000000 -> typeof (3000000000 as Long).
class NumberStaticsRewriter : public visit::VisitMut {
 public:
  static constexpr std::uint64_t kLeaveExprKinds =
      visit::kinds_of<ast::Expr, ast::MemberExpr, ast::OptChainExpr, ast::UnaryExpr>();
  void leave_expr(ast::Expr& n) override;
};

void rewrite_number_statics(ast::Module& module);

}  // namespace zek::kotlin
