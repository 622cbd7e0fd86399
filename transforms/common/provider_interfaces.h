#pragma once
// Provider modules: the members of the top-level interface `Kiv` go to every top-level
// interface that extends it. `Kiv` itself is removed; each interface that named it among its
// bases names `KivProvider` instead (once) and gets a copy of those members after its own.
#include "ast/nodes.h"

namespace zek::transforms {

void rewrite_provider_interfaces(ast::List<ast::ModuleItem>& items);

}  // namespace zek::transforms
