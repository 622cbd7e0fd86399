// EvalCallFinder (see finders.h): a call of `eval` anywhere below the node counts, in nested
// functions and classes too; only a bare identifier callee is a direct call.
#include "transforms/base/finders.h"

namespace zek::transforms {

void EvalCallFinder::enter_expr(const Expr& e) {
  const auto* call = e.get_if<CallExpr>();
  const Box<Expr>* callee = call ? call->callee.get_if<Box<Expr>>() : nullptr;
  if (const Ident* id = callee ? (*callee)->get_if<Ident>() : nullptr; id && id->sym.str() == "eval") found = true;
}

void EvalCallFinder::visit_with_stmt(const WithStmt& n) {
  if (count_with_stmts) {
    found = true;
    return;
  }
  visit_expr(*n.obj);
  visit_stmt(*n.body);
}

void EvalCallFinder::visit_prop_key(const PropKey& n) {
  if (const ComputedPropName* c = n.get_if<ComputedPropName>()) visit_expr(*c->expr);
}

void EvalCallFinder::visit_member_key(const MemberKey& n) {
  if (const ComputedPropName* c = n.get_if<ComputedPropName>()) visit_expr(*c->expr);
}

void EvalCallFinder::visit_super_prop_expr(const SuperPropExpr& n) {
  if (const ComputedPropName* c = n.prop.get_if<ComputedPropName>()) visit_expr(*c->expr);
}

void EvalCallFinder::visit_named_export(const NamedExport& n) {
  if (n.src) return;
  if (n.asserts) visit_object_lit(**n.asserts);
}

}  // namespace zek::transforms
