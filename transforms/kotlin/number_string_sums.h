#pragma once
// A sum of a number and a string, which the dialect reads as the number's text followed by the
// string: Kotlin's Number has no `+` of a String (a String's `+` takes anything, so the other
// order reads as written). Where the left operand is known to be a number and the right one a
// string, the number is written as its text, `n.toString() + s`, as String(n) is. Known are
// number and string literals and templates, names declared `number` or `string` (or starting
// with such a literal), a `const` without a type whose value is known so, String(x),
// Number(x) and x.toString() (of a module that binds no String or Number of its own), `-`,
// `*`, `/` and `%` of numbers, and `+` of numbers or with a string.
#include <vector>

#include "ast/nodes.h"

namespace zek::kotlin {

// The sums of the items `walk` marks (one mark per item; an item past its end is walked), by
// the constants and the declared types of every item.
void write_number_string_sums_in_items(ast::Module& module, const std::vector<char>& walk);

}  // namespace zek::kotlin
