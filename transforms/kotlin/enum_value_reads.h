#pragma once
// A member of a numeric enum read as a number: a Kotlin enum entry is no Number (its number is
// its `value`), so where a number is meant E.a reads `E.a.value` (see read_enum_values in
// transforms/common/enum_values.h for where).
#include "ast/nodes.h"

namespace zek::kotlin {

void read_enum_values(ast::Module& module);

}  // namespace zek::kotlin
