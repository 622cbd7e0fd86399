#include "transforms/swift/bool_types.h"

namespace zek::swift {

using namespace zek::ast;

std::optional<BoolTypeInfo> bool_type_info(const TsType& type, bool optional_so_far) {
  const TsType* t = &type;
  // Optional and parenthesised layers, however many, are looked through in place.
  for (;;) {
    if (const auto* opt = t->get_if<TsOptionalType>()) {
      optional_so_far = true;
      t = &*opt->type_ann;
    } else if (const auto* paren = t->get_if<TsParenthesizedType>()) {
      t = &*paren->type_ann;
    } else {
      break;
    }
  }
  if (const auto* kw = t->get_if<TsKeywordType>()) {
    if (kw->kind != TsKeywordKind::TsBooleanKeyword) return std::nullopt;
    return BoolTypeInfo{true, optional_so_far};
  }
  if (const auto* u = t->get_if<TsUnionOrIntersectionType>()) {
    const auto* un = u->get_if<TsUnionType>();
    if (!un) return std::nullopt;
    // Every member must be a boolean type; the last one's answer stands for them.
    bool is_boolean = false;
    for (const auto& member : un->types) {
      auto info = bool_type_info(*member, false);
      if (!info) return std::nullopt;
      is_boolean = info->is_boolean;
    }
    return BoolTypeInfo{is_boolean, true};
  }
  return std::nullopt;
}

}  // namespace zek::swift
