/*
 * Walks the types of each item from the outside in, replacing a nullable pair in place before
 * visiting its parts.
 */
#include "transforms/cpp/null_unions.h"

#include "ast/placeholders.h"

namespace zek::cpp {

using namespace zek::ast;

namespace {

bool is_null_type(const TsType& t) {
  const auto* k = t.get_if<TsKeywordType>();
  return k && k->kind == TsKeywordKind::TsNullKeyword;
}

}  // namespace

void NullUnionStripper::visit_mut_ts_type(TsType& t) {
  if (auto* u = t.get_if<TsUnionOrIntersectionType>()) {
    if (auto* un = u->get_if<TsUnionType>(); un && un->types.size() == 2) {
      // For string | null the flags are false and true, so member 0 is taken; null | null gives
      // equal flags and stays.
      const bool first_null = is_null_type(*un->types[0]);
      const bool second_null = is_null_type(*un->types[1]);
      // The other member keeps its own span; the union and its null go.
      if (first_null != second_null) t = take(un->types[first_null ? 1 : 0]);
    }
  }
  // u and un may dangle after the replacement, so only t is used here.
  visit::visit_mut_children_with(t, *this);
}

void strip_null_unions(List<ModuleItem>& items) {
  NullUnionStripper pass;
  for (ModuleItem& item : items) visit::visit_mut_with(item, pass);
}

}  // namespace zek::cpp
