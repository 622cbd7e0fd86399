#pragma once
// The names the bundled modules import from each other, each followed as module linking follows
// it: through the module's own exports, its named re-exports and its `export *` declarations to
// the binding it stands for. An import that reaches no binding would read a name nothing
// declares once the modules are merged: the bundle is refused instead.
#include <expected>
#include <memory>
#include <vector>

#include "bundler/bundler.h"
#include "common/error_chain.h"

namespace zek::bundler {

// Every module of `modules`, which the scope holds, exports each name once: the first one, in the
// modules' order, that exports a name twice (two default exports included) fails the check. Of a
// type and a value that share a name, or declarations that merge, the name is exported once. A
// type the module declares may share its exported name only with a value of its own binding: a
// name exported both as an interface or type alias and as another binding (by an export list, a
// re-export or a namespace re-export from a bundled module) fails the check too. `run` calls f(i)
// for each i below n, on any threads: the modules are looked through side by side.
std::expected<void, ErrorChain> check_exported_names(const BundlerScope& scope, const std::vector<ModuleId>& modules,
                                                     absl::FunctionRef<void(size_t n, absl::FunctionRef<void(size_t)> f)> run);

// Every import by name (a default import included) and every named re-export of `modules`,
// which the scope holds: the first one, in the modules' order, that names an export its module
// does not have, one that re-exports lead around a cycle, one that two `export *` bring from
// different bindings, or one that `export *` of two modules outside the bundle may bring fails
// the check. A namespace import never does (a member it lacks reads as undefined), nor does a
// name a CommonJS module may export. The names that lead outside the bundle come back, each
// once, in the order the check first meets them.
std::expected<std::vector<OutsideExport>, ErrorChain> check_imported_names(const BundlerScope& scope,
                                                                         const std::vector<ModuleId>& modules);

// Whether a name is one a module's namespace holds, as module linking decides it: the name leads
// to one binding. Two `export *` that bring it from different bindings (at any depth) or
// re-exports that lead around a cycle leave it out; one binding reached along several paths is
// one name. A name a module outside the bundle or a CommonJS one may export counts as held.
class ExportedNames {
 public:
  virtual ~ExportedNames() = default;
  virtual bool holds(ModuleId module, const Atom& name) = 0;
};

// The names of `modules`, which the scope holds; answers are kept for the call's life.
std::unique_ptr<ExportedNames> exported_names(const BundlerScope& scope, const std::vector<ModuleId>& modules);

}  // namespace zek::bundler
