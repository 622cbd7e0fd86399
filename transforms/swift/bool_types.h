#pragma once
// Whether a type annotation is a boolean type, and whether it may be absent: the question the
// Codable and struct-initialiser passes ask of a property's type. `boolean` is one; so are
// optional and parenthesised forms of it and unions whose members all are (a union counts as
// optional). Any other type, an intersection included, is none.
#include <optional>

#include "ast/nodes.h"

namespace zek::swift {

struct BoolTypeInfo {
  bool is_boolean;
  bool is_optional;
  friend bool operator==(const BoolTypeInfo&, const BoolTypeInfo&) = default;
};

// `optional_so_far` says whether an optional layer around `type` was already met.
std::optional<BoolTypeInfo> bool_type_info(const ast::TsType& type, bool optional_so_far);

}  // namespace zek::swift
