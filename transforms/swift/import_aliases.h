#pragma once
// Renaming imports for Swift, whose imports bring in whole modules and bind no names of their
// own: each named import `name as alias` from a source M becomes a declaration of the alias,
// placed right after the module's leading imports, in the order the specifiers are met:
// `type alias = M.name` when the alias names an option or callback type (Kiv...Options,
// Kiv...Success, Kiv...Fail, Kiv...Complete), `const alias = M.name` otherwise. Only the first
// import declaration of each source is kept; the specifiers of a kept one stay as written.
#include <absl/container/flat_hash_set.h>

#include "ast/nodes.h"

namespace zek::swift {

class SwiftImportAliasRewriter {
 public:
  void visit_mut_module(ast::Module& module);
};

// True for every item that is not an import declaration; for an import declaration, false
// when its source text is already in `kept`, else the text is added and the result is true.
bool keep_first_import_of_source(absl::flat_hash_set<Atom>& kept, const ast::ModuleItem& item);

// Runs the pass over a module.
void rewrite_import_aliases(ast::Module& module);

}  // namespace zek::swift
