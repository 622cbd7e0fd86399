#pragma once
// An array literal asserted to be an array of UI blocks becomes a call of the runtime's vector
// factory for that block kind: [a, b] as KivNativeViewBlock[] becomes
// createNativeViewSharedBlockVector(a, b), [a, b] as KivElementBlock[] becomes
// createElementSharedBlockVector(a, b). Holes are left out and spread elements become plain
// arguments. Inner literals are rewritten first.
#include "ast/nodes.h"
#include "visit/visitors.h"

namespace zek::cpp {

class SharedBlockVectorRewriter : public visit::SkipTypes<visit::VisitMut> {
 public:
  static constexpr std::uint64_t kLeaveExprKinds = visit::kinds_of<ast::Expr, ast::TsAsExpr>();
  void leave_expr(ast::Expr& e) override;
};

void rewrite_shared_block_vectors(ast::List<ast::ModuleItem>& items);

}  // namespace zek::cpp
