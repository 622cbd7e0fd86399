/*
 * Replaces an array literal cast to `T[]` or `Array<T>` with a call of _zA that takes the
 * literal's elements as arguments and T as its type argument: `[1, 2] as number[]` becomes
 * `_zA<number>(1, 2)`. The entry function walks the module with the rewriter and hands back the
 * errors gathered on the way.
 */
#include "transforms/kotlin/map_literals.h"

#include "transforms/toolkit/build.h"

namespace zek::kotlin {

using namespace zek::ast;

void ArrayAsCastRewriter::leave_expr(Expr& n) {
  auto* as = n.get_if<TsAsExpr>();
  if (!as || !as->expr->is<ArrayLit>()) return;
  const TsType& t = *as->type_ann;
  const TsType* elem = nullptr;
  if (const auto* arr = t.get_if<TsArrayType>()) {
    elem = arr->elem_type.get();
  } else if (const auto* ref = t.get_if<TsTypeRef>()) {
    const auto* id = ref->type_name.get_if<Ident>();
    if (id && id->sym.str() == "Array" && ref->type_params && (*ref->type_params)->params.size() == 1)
      elem = (*ref->type_params)->params[0].get();
  }
  if (!elem) return;
  List<Box<TsType>> type_args;
  type_args.push_back(Box<TsType>(*elem));
  ArrayLit& arr = as->expr->as<ArrayLit>();
  // Holes are looked for before any element is moved, so a refused literal such as `[1, , 2]`
  // stays whole under its cast and gives one error, at the array's span.
  for (const Opt<ExprOrSpread>& el : arr.elems) {
    if (el) continue;
    errors.push_back(Diagnostic::error("a hole in an array literal cannot become an element of _zA").with_span(arr.span));
    return;
  }
  List<ExprOrSpread> args;
  for (Opt<ExprOrSpread>& el : arr.elems) args.push_back(std::move(*el));
  SourceSpan span = as->span;
  n = Expr(CallExpr{span, CallTarget(tk::ident_expr({.span = SourceSpan(), .name = Atom("_zA")})), std::move(args),
                    Box<TsTypeParamInstantiation>(TsTypeParamInstantiation{SourceSpan(), std::move(type_args)})});
}

std::vector<Diagnostic> rewrite_array_casts(Module& module) {
  ArrayAsCastRewriter pass;
  visit::visit_mut_with(module, pass);
  return std::move(pass.errors);
}

}  // namespace zek::kotlin
