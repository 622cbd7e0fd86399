#pragma once
// Finalization steps that only call passes of the common transforms with what the bundle run
// knows: the platform and cloud APIs a bundle reaches, the one import kept per native binding,
// and the references that a class member of the same name would capture in Kotlin or Swift.
#include "bundler/bundler.h"

namespace zek::bundler {

// Rewrites the members of the global objects `kiv` (platform APIs) and `kivCloud` (cloud APIs)
// that the bundle reads, Kotlin and Swift into imports of the API functions, ArkTS leaving them
// as written, and appends the APIs used to `inject_apis`, the platform's before the cloud's.
// A `kivExtApiNamespaces` entry without both an import source and an exported name stops the run.
// The items are looked through for those members first, side by side through `on_pool`: most
// bundles reach no API, and the passes would walk the whole module on the calling thread to
// find that out.
void inject_platform_apis(const BundlerConfig& config, Bundle& bundle,
                          absl::FunctionRef<void(size_t, absl::FunctionRef<void(size_t)>)> on_pool);

// Keeps one import of each binding of a native package that several modules imported.
void merge_native_imports(ast::Module& module);

// Kotlin and Swift bundles of a package: inside a class with a member named like a top-level
// declaration, the references to that declaration go through the package name.
void qualify_member_shadowed_refs(const BundlerConfig& config, ast::Module& module);

}  // namespace zek::bundler
