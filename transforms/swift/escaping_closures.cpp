/*
 * Wraps function-typed parameters in Escaping. Three visitors, one for each kind of parameter
 * list, hand their plain bindings to mark_escaping, which decides by the alias table given at
 * construction. Each visitor marks before it walks the children, so the walk also goes through the
 * type now inside the wrapper and marks the parameters of function types there.
 */
#include "transforms/swift/escaping_closures.h"

namespace zek::swift {

using namespace zek::ast;

namespace {

// A function type that is neither optional nor one member of a union: through parentheses,
// a function or constructor type, or a plain reference to a function-type alias.
bool is_plain_fn_type(const TsType& t, const transforms::FnAliasTable& aliases) {
  // Parentheses are peeled before the test, so a parenthesised union is refused just like a bare
  // one.
  const TsType* cur = &t;
  while (const auto* p = cur->get_if<TsParenthesizedType>()) cur = p->type_ann.get();
  if (cur->is<TsOptionalType>() || cur->is<TsUnionOrIntersectionType>()) return false;
  return transforms::is_fn_type_or_alias(*cur, aliases);
}

}  // namespace

void SwiftEscapingClosures::mark_escaping(BindingIdent& param) const {
  if (!param.type_ann || param.id.optional) return;
  Box<TsType>& type = (*param.type_ann)->type_ann;
  if (!is_plain_fn_type(*type, fn_type_aliases_)) return;
  List<Box<TsType>> args;
  // The type is moved out of the old annotation, which is then replaced as a whole; `type` refers
  // into that old annotation and must not be used after the assignment.
  args.push_back(std::move(type));
  TsTypeRef escaping{SourceSpan(), TsEntityName(Ident{SourceSpan(), Atom("Escaping"), false}),
                     Box<TsTypeParamInstantiation>(TsTypeParamInstantiation{SourceSpan(), std::move(args)})};
  param.type_ann = Box<TsTypeAnn>(TsTypeAnn{SourceSpan(), Box<TsType>(TsType(std::move(escaping)))});
}

void SwiftEscapingClosures::visit_mut_param(Param& n) {
  auto* id = n.pat.get_if<BindingIdent>();
  // The decorator only stops the marking of this parameter; function types inside its annotation
  // are still walked.
  if (id && !transforms::has_ident_named(n.decorators, "escaping")) mark_escaping(*id);
  visit::visit_mut_children_with(n, *this);
}

void SwiftEscapingClosures::visit_mut_ts_fn_param(TsFnTypeParam& n) {
  if (auto* id = n.get_if<BindingIdent>()) mark_escaping(*id);
  visit::visit_mut_children_with(n, *this);
}

void SwiftEscapingClosures::visit_mut_arrow_expr(ArrowExpr& n) {
  for (Pat& p : n.params)
    if (auto* id = p.get_if<BindingIdent>()) mark_escaping(*id);
  visit::visit_mut_children_with(n, *this);
}

void mark_escaping_closures(Module& module, transforms::FnAliasTable fn_type_aliases) {
  SwiftEscapingClosures pass(std::move(fn_type_aliases));
  visit::visit_mut_with(module.body, pass);
}

}  // namespace zek::swift
