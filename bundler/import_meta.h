#pragma once
// `import.meta` of a module becomes one object, declared at the module's top from the
// properties the bundle's hook gives for the module.
#include "bundler/bundler.h"

namespace zek::bundler {

// Replaces every `import.meta` (not `new.target`) by `importMeta`, in a context of its own,
// and declares `const importMeta = { ...the hook's properties }` after the module's leading
// directives. The hook is asked once, and only when the module uses `import.meta`; when it
// fails, the uses stay without a declaration. Returns whether anything was replaced.
bool inline_import_meta(ast::Module& m, const BundleHook& hook, const HookModuleInfo& info);

}  // namespace zek::bundler
