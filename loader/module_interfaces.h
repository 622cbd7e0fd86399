#pragma once
// What the bundler asks of module loading: a resolver that turns an import specifier into the
// name of the module to load, and a loader that turns that name into a parsed and transformed
// module. The bundler holds both through these interfaces; loader/ implements them for files
// on disk (NodeResolver, ZekLoader). Both may be called from several threads at once.
#include <expected>
#include <memory>
#include <string_view>

#include "ast/nodes.h"
#include "common/error_chain.h"
#include "common/source_files.h"
#include "transforms/base/helpers.h"

namespace zek::loader {

class ModuleResolver {
 public:
  virtual ~ModuleResolver() = default;
  // The name of the module that `specifier` names, seen from the module named `base`.
  virtual std::expected<SourceName, ErrorChain> resolve(const SourceName& base, std::string_view specifier) const = 0;
};

// One loaded module: its registered source file, its tree after the loader's passes, and the
// record of the helper functions those passes used.
struct LoadedModule {
  SourceFileRef source_file;
  ast::Module module;
  std::unique_ptr<transforms::Helpers> helpers;
};

class ModuleLoader {
 public:
  virtual ~ModuleLoader() = default;
  virtual std::expected<LoadedModule, ErrorChain> load(const SourceName& name) const = 0;
};

}  // namespace zek::loader
