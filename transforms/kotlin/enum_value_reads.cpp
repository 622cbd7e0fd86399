#include "transforms/kotlin/enum_value_reads.h"

#include "transforms/common/enum_values.h"

namespace zek::kotlin {

void read_enum_values(ast::Module& module) { transforms::read_enum_values(module, ast::Atom("value")); }

}  // namespace zek::kotlin
