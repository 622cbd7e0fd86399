#include "transforms/kotlin/class_shapes.h"

namespace zek::kotlin {

using namespace zek::ast;

void SuperConstructorCall::visit_mut_class(Class& n) {
  visit::visit_mut_children_with(n, *this);
  if (!n.super_class) return;
  for (const ClassMember& m : n.body)
    if (m.is<Constructor>()) return;
  const Expr& sup = **n.super_class;
  bool named = sup.is<Ident>();
  if (const auto* m = sup.get_if<MemberExpr>()) named = m->prop.is<Ident>();
  if (!named) return;
  Box<Expr> callee = std::move(*n.super_class);
  Opt<Box<TsTypeParamInstantiation>> type_args = std::move(n.super_type_params);
  n.super_type_params.reset();
  n.super_class = Box<Expr>(Expr(CallExpr{SourceSpan(), CallTarget(std::move(callee)), List<ExprOrSpread>(), std::move(type_args)}));
}

void write_super_constructor_calls(Module& module) {
  SuperConstructorCall pass;
  visit::visit_mut_with(module, pass);
}

}  // namespace zek::kotlin
