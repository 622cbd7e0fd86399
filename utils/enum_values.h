#pragma once
// The number an enum member's initialiser comes to, shared by the printers and the passes
// that read a numeric enum's entries as numbers, so that both take one enum as numeric.
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include <absl/container/flat_hash_map.h>

#include "ast/nodes.h"

namespace zek::utils {

// The value of an enum member's initialiser that numbers alone make: number literals, the
// arithmetic and bitwise operators over them, and the earlier members of the same enum (by
// their bare name or as E.M), as the dialect computes it (bitwise operators on 32-bit
// integers). `reads_member` tells whether a member was read. `powers` takes `**` too, for a
// printer that writes such a value as its number (the Kotlin printer writes `**` as a power call
// of Doubles, which no Int entry takes). `casts` reads through `as` casts (a division of the
// Kotlin road is cast to Number), and `read_cast` tells whether one was read. `others` holds the
// members' values of other enums, by enum name, which `O.M` reads, and `O.M.<entry_value>` too
// (an entry's number as the passes read it, Kotlin's `O.M.value`).
struct EnumConstValue {
  using OtherEnums = absl::flat_hash_map<ast::Atom, absl::flat_hash_map<ast::Atom, double>>;
  const ast::TsEnumDecl& d;
  const absl::flat_hash_map<ast::Atom, double>& known;
  bool reads_member = false;
  bool powers = false;
  bool casts = false;
  bool read_cast = false;
  const OtherEnums* others = nullptr;
  std::optional<ast::Atom> entry_value;

  // An earlier member's value, by name.
  std::optional<double> member(ast::Atom name);
  std::optional<double> of(const ast::Expr& e, int depth = 0);
};

// Every member's value is a number: it has no initialiser (the count goes on from the member
// before) or one that numbers and the earlier members make. An enum of one is read as numbers.
// With `numbers`, members of the enums it holds are numbers too, and the enum's values join it
// when they are numbers.
bool enum_values_are_numbers(const ast::TsEnumDecl& d, EnumConstValue::OtherEnums* numbers = nullptr);

// What a module declares as numbers: the names bound with the type number (a name bound again
// with another type or none is none of them), and the parameters of its top-level functions
// that take a number, by function name (a name declared twice has none).
class DeclaredNumbers {
 public:
  explicit DeclaredNumbers(const ast::List<ast::ModuleItem>& items);
  // Whether the parameters of the function named `fn` that take a number are known, and which.
  const std::vector<bool>* number_params(const ast::Atom& fn) const;
  // A number plain from the expression itself or the declarations: a literal, a name declared
  // a number, arithmetic, a sign.
  bool is_number(const ast::Expr& e) const;

 private:
  absl::flat_hash_map<std::pair<ast::Atom, HygieneContext>, bool> names_;
  absl::flat_hash_map<ast::Atom, std::vector<bool>> params_;
};

}  // namespace zek::utils
