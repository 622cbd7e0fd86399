#pragma once
// Wrapping a module in one exported function: the module's statements move, in order, into
// the body of `export function <name>(<args>) { ... }`; imports, export declarations,
// interfaces and type aliases stay at the top level. A class, interface or type alias that a
// local export list names under its own name (export { C as C }) becomes an export
// declaration first, so that it stays visible outside the function. In a bundle, the top-level
// constant that holds the entry's default-exported value (the chain's returned_value),
// `const <name> = e`, becomes `return e` in the function.
//
// What the function cannot hold fails the compile instead of being dropped: a default export,
// a re-export (export * from, export { a } from), an import-equals declaration and an export
// assignment, each reported at its place. So do a wrapper name or parameter name that is no
// identifier, a parameter entry without a name and a type, and a local export list that
// renames (export { a as b }); the module is then left as it was.
#include <vector>

#include "ast/nodes.h"
#include "common/diagnostics.h"
#include "transforms/arkts/pass_chain.h"

namespace zek::arkts {

// Runs only when chain.wrap_module is set (the caller's gate). Returns the errors found, in
// source order; the module is changed only when there are none.
std::vector<Diagnostic> wrap_module_in_function(const ArkTsPassChain& chain, ast::Module& module);

}  // namespace zek::arkts
