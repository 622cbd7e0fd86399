#pragma once
// Errors on Swift: a parameter declared as a plain name whose annotation mentions NSError
// gets Error in its place (function, method, arrow and function-type parameters alike), and a
// catch block whose parameter is a plain name starts by binding that name to the caught value
// wrapped in the runtime's error class: catch (e) { f(e) } -> catch (e) { let e = ZEKError(e);
// f(e) }. Nothing else changes.
#include "ast/nodes.h"
#include "visit/visitors.h"

namespace zek::swift {

// Every identifier NSError in the type it walks becomes Error.
class NSErrorRenamer : public visit::VisitMut {
 public:
  void visit_mut_ident(ast::Ident& n) override;
};

class SwiftErrorRewriter : public visit::VisitMut {
 public:
  void visit_mut_arrow_expr(ast::ArrowExpr& n) override;
  void visit_mut_param(ast::Param& n) override;
  void visit_mut_ts_fn_param(ast::TsFnTypeParam& n) override;
  void visit_mut_try_stmt(ast::TryStmt& n) override;
};

}  // namespace zek::swift
