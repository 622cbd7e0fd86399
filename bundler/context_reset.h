#pragma once
// The two passes that set identifiers' hygiene contexts back to the empty context: one on
// every loaded module before the bundler resolves it with the module's own marks (type-level
// names keep theirs), one on a finished bundle, after which names alone tell bindings apart.
#include <absl/functional/function_ref.h>

#include "ast/nodes.h"

namespace zek::bundler {

void reset_module_contexts(ast::List<ast::ModuleItem>& items);
// `run` calls f(i) for each i below n, on any threads: the items are reset by stretches that it
// may reset side by side.
void reset_bundle_contexts(ast::List<ast::ModuleItem>& items,
                           absl::FunctionRef<void(size_t n, absl::FunctionRef<void(size_t)> f)> run);

}  // namespace zek::bundler
