#pragma once
// The number an enum member's initialiser comes to, shared by the printers and the passes
// that read a numeric enum's entries as numbers, so that both take one enum as numeric.
#include <cstdint>
#include <optional>

#include <absl/container/flat_hash_map.h>

#include "ast/nodes.h"

namespace zek::utils {

// The value of an enum member's initialiser that numbers alone make: number literals, the
// arithmetic and bitwise operators over them, and the earlier members of the same enum (by
// their bare name or as E.M), as the dialect computes it (bitwise operators on 32-bit
// integers). `reads_member` tells whether a member was read. `powers` takes `**` too, for a
// printer that writes such a value as its number (the Kotlin printer writes `**` as a power call
// of Doubles, which no Int entry takes).
struct EnumConstValue {
  const ast::TsEnumDecl& d;
  const absl::flat_hash_map<ast::Atom, double>& known;
  bool reads_member = false;
  bool powers = false;

  // An earlier member's value, by name.
  std::optional<double> member(ast::Atom name);
  std::optional<double> of(const ast::Expr& e, int depth = 0);
};

// Every member's value is a number: it has no initialiser (the count goes on from the member
// before) or one that numbers and the earlier members make. An enum of one is read as numbers.
bool enum_values_are_numbers(const ast::TsEnumDecl& d);

}  // namespace zek::utils
