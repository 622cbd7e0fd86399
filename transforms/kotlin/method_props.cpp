/*
 * Turns method properties of object literals into key-value pairs holding an unnamed function
 * expression.
 */
#include "transforms/kotlin/expression_rewrites.h"

namespace zek::kotlin {

using namespace zek::ast;

void MethodPropLowering::leave_prop(Prop& n) {
  if (auto* m = n.get_if<MethodProp>()) {
    // Key and function are moved out first, since assigning to n destroys the MethodProp m points
    // into.
    PropKey key = std::move(m->key);
    Box<Expr> value(Expr(FnExpr{std::nullopt, std::move(m->function)}));
    n = Prop(KeyValueProp{std::move(key), std::move(value)});
    return;
  }
  if (auto* kv = n.get_if<KeyValueProp>()) {
    if (auto* fn = kv->value->get_if<FnExpr>()) fn->ident.reset();
  }
}

void lower_method_props(Module& module) {
  MethodPropLowering pass;
  visit::visit_mut_with(module, pass);
}

}  // namespace zek::kotlin
