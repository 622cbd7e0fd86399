#pragma once
// Property keys as expressions and texts, and the runtime's array constructor names.
#include <string>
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

// The shortest decimal text of a number key, never with an exponent (1 -> "1", 0.5 -> "0.5").
std::string number_key_text(double v);

// A key as the text an error names it by: the name, the string's value, the number's or
// BigInt's decimal text, or "[computed]".
std::string prop_key_text(const ast::PropKey& key);

// An object-literal entry as an error names it: "the spread entry", "the getter 'x'"...
std::string describe_object_entry(const ast::ObjectLitItem& item);

// The source span of an object-literal entry (a spread from its dots to its expression's end).
SourceSpan object_entry_span(const ast::ObjectLitItem& item);

}  // namespace zek::utils
