#pragma once
// ArkTS writes the types `any` and `unknown` as `Object`, which declares no member but those
// every object has (`toString`, `valueOf`, `hasOwnProperty`...): a member of a value so typed,
// read, written or called (`o.k`, `o.k = 1`, `o.run()`, `o[key]`), has no ArkTS text, and is
// refused at its place where it stays once dead code is gone. The value is a name bound so
// (a parameter, a variable, `any` widened with null or undefined too), a property of the class
// so typed read as `this.p` in its members, an element of an array of such values (`xs[i].k`,
// `x.k` of `for (const x of xs)`), or a cast to such a type (`(x as any).k`). A name
// the code narrows may be read as a type of more members there (`typeof o`, `o instanceof C`,
// `"k" in o`, a test of its own made by a call given it), so the members of a name narrowed
// anywhere in the scope that binds it are left as written.
#include <string_view>
#include <vector>

#include "ast/nodes.h"
#include "common/diagnostics.h"

namespace zek::arkts {

// The keyword `any` or `unknown` a type is written with, widened or not with null and
// undefined (`any | null`); empty for every other type. The chain's walk notes where a name is
// bound with such a type or a value cast to one (nullable_any.h): only then does the walk after
// dead-code elimination look at the module's members.
std::string_view untyped_keyword(const ast::TsType& t);
// The same keyword of the elements of an array type (`any[]`, `Array<unknown>`); empty for
// every other type.
std::string_view untyped_element_keyword(const ast::TsType& t);
// Whether the type is such a type or such an array, told without a call for a keyword type.
inline bool is_untyped_type(const ast::TsType& t) {
  if (const auto* k = t.get_if<ast::TsKeywordType>())
    return k->kind == ast::TsKeywordKind::TsAnyKeyword || k->kind == ast::TsKeywordKind::TsUnknownKeyword;
  if (t.is<ast::TsUnionOrIntersectionType>()) return !untyped_keyword(t).empty();
  const auto* ref = t.get_if<ast::TsTypeRef>();
  return (t.is<ast::TsArrayType>() || (ref && ref->type_params)) && !untyped_element_keyword(t).empty();
}

// The refusals of the members above over the items, in the order met.
std::vector<Diagnostic> refuse_members_of_untyped_values(const ast::List<ast::ModuleItem>& items);

}  // namespace zek::arkts
