#pragma once
// Swift imports a module whole and binds no name of its own for it: a namespace import
// (`import * as ns from 'm'`) or a default import (`import d from 'm'`) leaves its name unbound.
// Where the module reads such a name, the import is refused at its place; an unread one is the
// import of the module, and a name equal to the module's is the module itself, as Swift reads
// it (`import * as UIKit from 'UIKit'`, `UIKit.UIView`). Read before any pass takes such
// imports' names away (the bundle loader's path resolver, the Swift chain's import rewriter).
#include <vector>

#include "ast/nodes.h"
#include "common/diagnostics.h"

namespace zek::transforms {

struct UnboundImport {
  const ast::ImportDecl* import;
  const ast::ImportSpec* spec;
};
// The namespace and default specifiers whose names the module reads, in the order met.
std::vector<UnboundImport> read_unbound_swift_imports(const ast::List<ast::ModuleItem>& items);
// Their refusals, each at its specifier.
std::vector<Diagnostic> refuse_unbound_swift_imports(const ast::List<ast::ModuleItem>& items);

}  // namespace zek::transforms
