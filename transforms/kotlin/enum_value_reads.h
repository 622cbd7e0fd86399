#pragma once
// A member of a numeric enum read as a number: a Kotlin enum entry is no Number (its number is
// its `value`), so `const n: number = E.a`, a property or an object member typed number given
// E.a, `return E.a` from a function returning number, and an enum member as an operand of
// arithmetic (`E.a * 2`, `E.a + 1`) read `E.a.value`. Only enums declared once at the top of
// the module, whose name nothing else binds, are read so; an enum member compared or passed
// anywhere else stays an entry.
#include "ast/nodes.h"

namespace zek::kotlin {

void read_enum_values(ast::Module& module);

}  // namespace zek::kotlin
