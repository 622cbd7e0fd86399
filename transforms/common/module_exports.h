#pragma once
// A Kotlin or Swift file exports what it declares, so a bundle printed as one drops its export
// items: each name exported under another name (export { a as b }) becomes the constant
// b = a, or the type alias b = a when a is a type or an enum, and every other export item goes,
// the declaration it exports with it. Imports and statements stay.
#include "ast/nodes.h"

namespace zek::transforms {

void strip_module_exports(ast::List<ast::ModuleItem>& items);

}  // namespace zek::transforms
