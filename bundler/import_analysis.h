#pragma once
// The import analysis of one loaded module: the module's import declarations, one per source
// text, with the contexts of the modules they name; namespace imports that are only read as
// `ns.name` become named imports (the reads become plain identifiers); a namespace that has
// to stay whole marks its module to be wrapped.
#include <vector>

#include "ast/nodes.h"
#include "bundler/bundler.h"

namespace zek::bundler {

struct ImportAnalysis {
  ast::List<ast::ImportDecl> imports;
  // Source texts whose namespace import stays whole, in the order met.
  std::vector<Atom> kept_namespaces;

  bool is_kept(const Atom& src) const;
  // Appends the declaration, or its specifiers to the entry of the same source text.
  void add_import(const ast::ImportDecl& decl);
};

// Runs the analysis pass and the rewrite pass over the module's items.
ImportAnalysis analyze_imports(Bundler& bundler, const SourceName& file, HygieneContext module_ctxt,
                               ast::List<ast::ModuleItem>& items);

}  // namespace zek::bundler
