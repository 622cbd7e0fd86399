#pragma once
// Strict equality on roads where `===` means identity. Kotlin's `===` and Swift's `===` compare
// references: two equal numbers or strings made apart may be different objects, and Swift takes
// no value type there at all. Where both operands' types are known (from the declared types of
// names, literals, and expressions whose type is plain: concatenations, templates, `typeof`,
// comparisons, `!`), the comparison becomes the one that keeps the dialect's meaning:
// - two strings, or two booleans: `==` (`!=`);
// - two numbers: their values as doubles, compared by IEEE rules as the dialect compares them
//   (NaN unequal to itself, +0 equal to -0): Kotlin `a.toDouble() == b.toDouble()` (a literal
//   side written as a Double literal), Swift `a.doubleValue == b.doubleValue` (a literal side
//   as written, which Swift reads as a Double there);
// - the null literal (or `undefined`) beside a string or a boolean: Swift `==` (`!=`), as Swift's
//   `===` takes class instances only; Kotlin's `=== null` is sound as it stands.
// - on Swift, whose `===` takes no number literal and compares the objects of numbers: a number
//   literal beside a number or a value of unknown type, and two numbers one of which arithmetic
//   made (`x % 2`, `-x`, `a + 1` of numbers), whose Swift type the road's operators settle: `==`
//   (`!=`) with the operands as written;
// - on Swift, a case of an enum the module declares (`Color.Red`), or a name declared of such an
//   enum, beside anything: `==` (`!=`), as an enum's values are no class instances;
// Anything else (class instances, values of unknown, generic or mixed types) is left as written.
#include <vector>

#include "ast/nodes.h"

namespace zek::transforms {

enum class EqualityRoad { Kotlin, Swift };

// The strict equalities of the items `walk` marks (one mark per item; an item past its end is
// walked) are rewritten; the declared types are read from every item.
void compare_strictly_in_items(ast::Module& module, const std::vector<char>& walk, EqualityRoad road);

}  // namespace zek::transforms
