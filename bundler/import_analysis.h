#pragma once
// The import analysis of one loaded module: the module's import declarations, one per source
// text, with the contexts of the modules they name; namespace imports that are only read as
// `ns.name` become named imports (the reads become plain identifiers); a namespace that has
// to stay whole marks its module to be wrapped.
#include <vector>

#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>

#include "ast/nodes.h"
#include "bundler/bundler.h"

namespace zek::bundler {

struct ImportAnalysis {
  ast::List<ast::ImportDecl> imports;
  // Source texts whose namespace import stays whole, in the order met.
  std::vector<Atom> kept_namespaces;

  bool is_kept(const Atom& src) const { return kept_set_.contains(src); }
  // Adds `src` to kept_namespaces unless it is there.
  void keep(const Atom& src) {
    if (kept_set_.insert(src).second) kept_namespaces.push_back(src);
  }
  // Appends the declaration, or its specifiers to the entry of the same source text; returns
  // the entry's place in `imports`.
  size_t add_import(const ast::ImportDecl& decl);

 private:
  absl::flat_hash_set<Atom> kept_set_;
  // The entry of each source text.
  absl::flat_hash_map<Atom, size_t> entry_of_;
};

// Runs the analysis pass and the rewrite pass over the module's items.
ImportAnalysis analyze_imports(Bundler& bundler, const SourceName& file, HygieneContext module_ctxt,
                               ast::List<ast::ModuleItem>& items);

}  // namespace zek::bundler
