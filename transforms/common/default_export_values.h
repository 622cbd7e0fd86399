#pragma once
// Kotlin and Swift have no default export, and a bare expression cannot stand at the top of
// a file in either: `export default <value>` (any value but a plain name, whose binding is a
// declaration of the file already) becomes the constant `_default = <value>`, the name a
// bundle gives the same value. When the module already uses that name, the first of
// `_default1`, `_default2`, ... it does not use is taken instead. A function or class
// default-exported without a name (`export default function () {}`) takes that name as its
// own, as a declaration without a name has no form in either.
#include "ast/nodes.h"

namespace zek::transforms {

// Returns whether it named any.
bool bind_default_export_values(ast::List<ast::ModuleItem>& items);

}  // namespace zek::transforms
