/*
 * Replaces the type arguments of an instantiation on the right of a binary expression with
 * `unknown`, keeping their number: `x instanceof Box<A, B>` becomes `x instanceof Box<unknown,
 * unknown>`.
 */
#include "transforms/kotlin/reified_generics.h"

namespace zek::kotlin {

using namespace zek::ast;

void InstantiationTypeArgEraser::leave_expr(Expr& n) {
  auto* bin = n.get_if<BinExpr>();
  if (!bin) return;
  auto* inst = bin->right->get_if<TsInstantiation>();
  if (!inst) return;
  for (Box<TsType>& t : inst->type_args->params) t = Box<TsType>(TsType(TsKeywordType{SourceSpan(), TsKeywordKind::TsUnknownKeyword}));
}

void erase_instantiation_type_args(Module& module) {
  InstantiationTypeArgEraser pass;
  visit::visit_mut_with(module, pass);
}

}  // namespace zek::kotlin
