#pragma once
// Extension-API requests: a call of `kiv_request` or `kiv.request` written without type
// arguments gets `<any>`, so that the typed runtime request is called with an explicit result
// type on the targets that need one. Calls that name their type keep it. Type-level syntax is
// never entered.
#include "ast/nodes.h"
#include "visit/visitors.h"

namespace zek::transforms {

class ExtApiRequestRewriter : public visit::SkipTypes<visit::VisitMut> {
 public:
  // Through the leave hook, so a long chain of calls stays one iterative walk.
  static constexpr std::uint64_t kLeaveExprKinds = visit::kinds_of<ast::Expr, ast::CallExpr>();
  void leave_expr(ast::Expr& e) override;
  // The rewrite of one call, after its callee and arguments have been walked.
  static void type_request_call(ast::CallExpr& call);
};

void rewrite_ext_api_requests(ast::List<ast::ModuleItem>& items);

}  // namespace zek::transforms
