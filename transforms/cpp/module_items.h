#pragma once
// The module's top-level imports and exports as C++ output keeps them: imports of header
// files (a source ending in ".h") stay, other imports go; an exported declaration becomes the
// plain declaration and `export default <expression>` an expression statement; named
// re-exports and star re-exports go. Default-exported declarations, import-equals and
// export-assignment forms stay. Items inside namespaces are not touched.
#include "ast/nodes.h"

namespace zek::cpp {

void lower_cpp_module_items(ast::Module& module);

}  // namespace zek::cpp
