#pragma once
// The declaration module printed beside a bundle exports nothing of its own: a lone renaming
// re-export (export { a as b }) becomes the constant b = a, and every other export item goes,
// the declaration it exports with it. Imports and statements stay.
#include "ast/nodes.h"

namespace zek::transforms {

void strip_module_exports(ast::List<ast::ModuleItem>& items);

}  // namespace zek::transforms
