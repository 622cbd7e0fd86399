#include "transforms/kotlin/class_shapes.h"

namespace zek::kotlin {

using namespace zek::ast;

namespace {

// Takes every top-level super(...) statement out of `stmts`; the last one's call, if any.
Opt<CallExpr> take_super_calls(List<Stmt>& stmts) {
  Opt<CallExpr> last;
  List<Stmt> kept;
  kept.reserve(stmts.size());
  for (Stmt& s : stmts) {
    if (auto* es = s.get_if<ExprStmt>()) {
      if (auto* call = es->expr->get_if<CallExpr>(); call && call->callee.is<Super>()) {
        last = std::move(*call);
        continue;
      }
    }
    kept.push_back(std::move(s));
  }
  stmts = std::move(kept);
  return last;
}

}  // namespace

void ConstructorMethodRewriter::leave_constructor(Constructor& n) {
  if (!n.body) return;
  if (Opt<CallExpr> call = take_super_calls(n.body->stmts)) n.super_expr = std::move(call);
}

void ConstructorMethodRewriter::leave_class_method(ClassMethod& n) {
  const auto* key = n.key.get_if<Ident>();
  if (!key || key->sym.str() != "$constructor" || !n.function->body) return;
  Opt<CallExpr> call = take_super_calls(n.function->body->stmts);
  if (!call) return;
  // The printer writes a "$constructor" method as a secondary constructor whose delegation
  // call is its function's only decorator.
  n.function->decorators.clear();
  n.function->decorators.push_back(Decorator{SourceSpan(), Box<Expr>(Expr(std::move(*call)))});
}

void rewrite_constructor_super_calls(Module& module) {
  ConstructorMethodRewriter pass;
  visit::visit_mut_with(module, pass);
}

}  // namespace zek::kotlin
