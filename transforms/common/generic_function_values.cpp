/*
 * Helpers for a walk that refuses generic functions used as values where no function type is
 * given: two predicates, the set of noted names and the error itself.
 */
#include "transforms/common/generic_function_values.h"

#include <fmt/format.h>

#include "utils/expr_predicates.h"

namespace zek::transforms {

using namespace zek::ast;

bool gives_no_function_type(const Opt<Box<TsTypeAnn>>& type) {
  if (!type) return true;
  const TsType* t = (*type)->type_ann.get();
  // Peels the wrappers in whatever order they nest, so `(any)?` ends at the keyword; a union ends
  // the loop too, but counts as a type to infer from.
  for (;;) {
    if (const auto* o = t->get_if<TsOptionalType>()) t = o->type_ann.get();
    else if (const auto* p = t->get_if<TsParenthesizedType>()) t = p->type_ann.get();
    else break;
  }
  return t->is<TsKeywordType>();
}

bool is_generic_fn_decl(const FnDecl& n) {
  const auto& params = n.function->type_params;
  return params && !(*params)->params.empty();
}

void UntypedFunctionValues::note(const Expr& value) {
  const Expr* at = &utils::without_parens(value);
  // The set is keyed by node address: take has to be given this same inner node, not the
  // parentheses around it.
  if (at->is<Ident>()) noted_.insert(at);
}

Diagnostic generic_function_value_refused(std::string_view name, std::string_view target, SourceSpan span) {
  return Diagnostic::error(fmt::format("the generic function `{}` read as a value of no function type cannot be "
                                       "written as {}, which cannot infer its type parameters there; give the "
                                       "value a function type",
                                       name, target))
      .with_span(span);
}

}  // namespace zek::transforms
