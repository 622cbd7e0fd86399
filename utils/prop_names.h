#pragma once
// Property keys as expressions and texts, and the runtime's array constructor names.
#include <optional>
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

// The name a literal key gives a member, as a program reads it back by o["name"]: a string's
// value, a number's or BigInt's text as the language converts it to a string (0x10 -> "16",
// 1e21 -> "1e+21"), the same for a computed key that is such a literal; none for any other
// key (an identifier, an expression).
std::optional<Atom> literal_key_name(const ast::PropKey& key);
// The same for the expression of a computed key or of a member access o[...].
std::optional<Atom> literal_key_name(const ast::Expr& key);
// The name any key gives a member: an identifier's, or a literal key's as above; x, "x" and
// ["x"] name one member.
std::optional<Atom> prop_key_name(const ast::PropKey& key);

// A key as the text an error names it by: the name, the string's value, the number's or
// BigInt's decimal text, or "[computed]".
std::string prop_key_text(const ast::PropKey& key);

// An object-literal entry as an error names it: "the spread entry", "the getter 'x'"...
std::string describe_object_entry(const ast::ObjectLitItem& item);

// The source span of an object-literal entry (a spread from its dots to its expression's end).
SourceSpan object_entry_span(const ast::ObjectLitItem& item);

}  // namespace zek::utils
