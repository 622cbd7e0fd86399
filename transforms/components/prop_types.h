#pragma once
// The type a prop declares with a runtime constructor expression: String, Number, Boolean,
// Date, Object, Array, Function or a class name, such a name cast to a more precise type
// (Array as PropType<string[]>), or a generic instantiation (Map<string, number>). Shared by
// the native component members and the page components' props declarations.
#include <optional>
#include <string_view>

#include "ast/nodes.h"

namespace zek::components {

// The member type of a constructor name, given the type asserted next to it: number, string,
// boolean, Date; for Object, Array and Function the asserted type (PropType<T> gives T), else
// any?[] for Array and any for the other two; any other name is a reference to it at `span`.
ast::TsTypeAnn constructor_name_to_type(std::string_view name, const ast::TsType* declared, SourceSpan span);

// The annotation of a prop whose type is written as `expr`: a constructor name, a name cast to
// a type, or a name with type arguments (kept as written); nothing for every other form.
std::optional<ast::TsTypeAnn> prop_type_expr_to_type_ann(const ast::Expr& expr);

}  // namespace zek::components
