#pragma once
// Property keys as expressions and texts, and the runtime's array constructor names.
#include <string_view>

#include "ast/nodes.h"

namespace zek::utils {

// The key as an expression: an identifier, a string, number or BigInt literal, or the
// computed key's own expression.
ast::Expr expr_from_prop_name(ast::PropKey key);

// True for an identifier key named `text`, a string key with that value, and a computed key
// that is that string literal; number and BigInt keys never match.
bool prop_name_is(const ast::PropKey& key, std::string_view text);

// "_zA" and "zekArrayOf", exactly: the runtime's array constructor functions.
bool is_array_of_fn_name(std::string_view text);

}  // namespace zek::utils
