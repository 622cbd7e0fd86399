#pragma once
// The declared type of a generated member from its initial value alone, without a symbol table:
// literals, array and object literals, functions, constructor calls, ref/reactive/useModel/Number
// calls and casts. On request it also gives the value to put into the generated code, in which a
// cast of a prop access on `this` reads the prop from `this.$props`.
#include <optional>
#include <vector>

#include "ast/nodes.h"

namespace zek::pages {

struct InferredType {
  ast::TsTypeAnn type_ann;
  std::optional<ast::Expr> value;  // present exactly when a value was wanted
};

// None for a form without a rule. `prop_names` is read only by the cast rule.
std::optional<InferredType> infer_expr_type(const ast::Expr& e, const std::vector<Atom>* prop_names, bool want_value);

// The type a Ref<T> wraps, looking through optional layers and the members of a union.
std::optional<ast::TsType> unwrap_ref_type(const ast::TsType& type);

}  // namespace zek::pages
