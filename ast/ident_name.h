#pragma once
// Reserved names and the repair of arbitrary text into an identifier name.
#include <optional>
#include <string>
#include <string_view>

namespace zek::ast {

// True for the JavaScript reserved words and the words reserved in strict code or as
// binding names (a byte comparison: "Class" is not reserved).
bool is_reserved_name(std::string_view text);

// None when `text` already is a valid, non-reserved identifier name; otherwise the repaired
// name: reserved words get a "_" prefix, characters that cannot stand in an identifier are
// dropped, and an empty result becomes "_".
std::optional<std::string> fix_ident_name(std::string_view text);

}  // namespace zek::ast
