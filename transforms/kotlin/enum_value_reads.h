#pragma once
// A member of a numeric enum read as a number: a Kotlin enum entry is no Number (its number is
// its `value`), so where a number is meant E.a reads `E.a.value` (see read_enum_values in
// transforms/common/enum_values.h for where). Nor is the entry of an enum of strings a String:
// where a string is meant (declared, joined with `+`, in a template, compared with a string)
// S.a reads `S.a.value`.
#include "ast/nodes.h"

namespace zek::kotlin {

void read_enum_values(ast::Module& module);

}  // namespace zek::kotlin
