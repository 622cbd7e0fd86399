/*
 * Drops the type arguments written on the plain name Set, with one visitor method for each syntax
 * form that can carry them. Each override of a visit method edits its own node before walking the
 * children, so a Set inside another type's arguments is reached too: `Array<Set<string>>` becomes
 * `Array<Set>`.
 */
#include "transforms/swift/set_type_args.h"

namespace zek::swift {

using namespace zek::ast;

namespace {

bool is_set_name(const Ident& id) { return id.sym.str() == "Set"; }

bool is_set_expr(const Expr& e) {
  const auto* id = e.get_if<Ident>();
  return id && is_set_name(*id);
}

}  // namespace

void SwiftSetTypeArgEraser::visit_mut_ts_type_ref(TsTypeRef& n) {
  if (const auto* id = n.type_name.get_if<Ident>(); id && is_set_name(*id)) n.type_params.reset();
  visit::visit_mut_children_with(n, *this);
}

void SwiftSetTypeArgEraser::visit_mut_call_expr(CallExpr& n) {
  if (n.type_args) {
    const auto* callee = n.callee.get_if<Box<Expr>>();
    if (callee && is_set_expr(**callee)) n.type_args.reset();
  }
  visit::visit_mut_children_with(n, *this);
}

void SwiftSetTypeArgEraser::visit_mut_new_expr(NewExpr& n) {
  if (n.type_args && is_set_expr(*n.callee)) n.type_args.reset();
  visit::visit_mut_children_with(n, *this);
}

void SwiftSetTypeArgEraser::enter_expr(Expr& n) {
  auto* inst = n.get_if<TsInstantiation>();
  if (!inst || !is_set_expr(*inst->expr)) return;
  // Moved out first, because assigning to n destroys the instantiation that owns the name.
  Ident name = std::move(inst->expr->as<Ident>());
  n = Expr(std::move(name));
}

void erase_set_type_args(Module& module) {
  SwiftSetTypeArgEraser pass;
  visit::visit_mut_with(module.body, pass);
}

}  // namespace zek::swift
