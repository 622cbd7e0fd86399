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

visit::Flow FnExprNameStripper::enter_var_declarator(VarDeclarator& n) {
  // A named function value is not walked further: its name goes and the rest stays.
  if (!is_named_fn(n.init)) return visit::Flow::Descend;
  strip_name(n.init);
  return visit::Flow::Skip;
}

visit::Flow FnExprNameStripper::enter_class_prop(ClassProp& n) {
  if (!is_named_fn(n.value)) return visit::Flow::Descend;
  strip_name(n.value);
  return visit::Flow::Skip;
}

void strip_fn_expr_names(Module& module) {
  FnExprNameStripper pass;
  visit::visit_mut_with(module, pass);
}

}  // namespace zek::kotlin
