#pragma once
// The two passes that set identifiers' hygiene contexts back to the empty context: one on
// every loaded module before the bundler resolves it with the module's own marks (type-level
// names keep theirs), one on a finished bundle, after which names alone tell bindings apart.
#include "ast/nodes.h"

namespace zek::bundler {

void reset_module_contexts(ast::List<ast::ModuleItem>& items);
void reset_bundle_contexts(ast::List<ast::ModuleItem>& items);

}  // namespace zek::bundler
