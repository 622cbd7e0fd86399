#include "transforms/kotlin/class_shapes.h"

namespace zek::kotlin {

using namespace zek::ast;

namespace {

void strip_name(Opt<Box<Expr>>& value) {
  if (!value) return;
  if (auto* fn = (*value)->get_if<FnExpr>()) fn->ident.reset();
}

bool is_named_fn(const Opt<Box<Expr>>& value) {
  if (!value) return false;
  const auto* fn = (*value)->get_if<FnExpr>();
  return fn && fn->ident;
}

}  // namespace

void FnExprNameStripper::visit_mut_var_declarator(VarDeclarator& n) {
  // A named function value is not walked further: its name goes and the rest stays.
  if (is_named_fn(n.init)) return strip_name(n.init);
  visit::visit_mut_children_with(n, *this);
}

void FnExprNameStripper::visit_mut_class_prop(ClassProp& n) {
  if (is_named_fn(n.value)) return strip_name(n.value);
  visit::visit_mut_children_with(n, *this);
}

void strip_fn_expr_names(Module& module) {
  FnExprNameStripper pass;
  visit::visit_mut_with(module, pass);
}

}  // namespace zek::kotlin
