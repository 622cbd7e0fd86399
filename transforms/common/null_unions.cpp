/*
 * Rewrites two-member unions with null into optional types, top down, through one visitor that
 * rewrite_null_unions runs over each module item.
 */
#include "transforms/common/null_unions.h"

#include "transforms/toolkit/state.h"

namespace zek::transforms {

using namespace zek::ast;

namespace {

bool is_null_type(const TsType& t) {
  const auto* k = t.get_if<TsKeywordType>();
  return k && k->kind == TsKeywordKind::TsNullKeyword;
}

}  // namespace

std::optional<TsType> UnionMemberTypeRewriter::optional_of_null_union(const List<Box<TsType>>& members) {
  if (members.size() != 2) return std::nullopt;
  const TsType* other = is_null_type(*members[0]) ? &*members[1] : is_null_type(*members[1]) ? &*members[0] : nullptr;
  if (!other) return std::nullopt;
  // The member is cloned because the caller overwrites the union that owns it with this result.
  return TsType(TsOptionalType{SourceSpan(), Box<TsType>(toolkit::clone(*other))});
}

void UnionMemberTypeRewriter::visit_mut_ts_type(TsType& t) {
  if (auto* u = t.get_if<TsUnionOrIntersectionType>()) {
    if (auto* union_type = u->get_if<TsUnionType>()) {
      if (auto optional = optional_of_null_union(union_type->types)) t = std::move(*optional);
    }
  }
  // The walk goes on into the replaced type, so in (A | null)[] | null the inner union is
  // rewritten as well.
  visit::visit_mut_children_with(t, *this);
}

void rewrite_null_unions(List<ModuleItem>& items) {
  UnionMemberTypeRewriter pass;
  for (auto& item : items) visit::visit_mut_with(item, pass);
}

}  // namespace zek::transforms
