#pragma once
// Calls of the JSON parsing functions and of the URI coding functions can throw on bad input;
// in a development build they are wrapped in the runtime's consoleDebugError, which reports
// what failed before passing the error on. Nothing changes on ArkTS.
#include "ast/nodes.h"
#include "visit/visitors.h"

namespace zek::transforms {

class GlobalFunctionRewriter : public visit::VisitMut {
 public:
  explicit GlobalFunctionRewriter(ast::TargetLanguage target) : target_(target) {}
  // Stops at a call that is already wrapped; otherwise walks callee, arguments, type
  // arguments.
  void visit_mut_call_expr(ast::CallExpr& n) override;
  // Wraps a target call once its children are done.
  void leave_expr(ast::Expr& n) override;

 private:
  ast::TargetLanguage target_;
};

void wrap_global_functions(ast::List<ast::ModuleItem>& items, ast::TargetLanguage target);

}  // namespace zek::transforms
