#pragma once
// Imports the target pipelines add or remove as a whole: remove_import_decls drops every
// import; ensure_configured_imports adds, at the top and in the configured order, a
// side-effect import of each configured text that no import of the module covers (a
// source imported for its side effect or its default, or "source.name" for a named import).
// ModuleItemScanner, run by the loader, drops imports of the configured sources (and "vue")
// that bring no renamed binding, and namespaces that are not exported.
#include <string>
#include <vector>

#include <absl/container/flat_hash_set.h>

#include "ast/nodes.h"

namespace zek::transforms {

void remove_import_decls(ast::List<ast::ModuleItem>& items);
void ensure_configured_imports(ast::List<ast::ModuleItem>& items, const std::vector<std::string>& configured);

class ModuleItemScanner {
 public:
  explicit ModuleItemScanner(absl::flat_hash_set<std::string> sources = {}) : sources_(std::move(sources)) {}
  void visit_mut_module_items(ast::List<ast::ModuleItem>& items);
  // Whether `item` stays: an import of a source of the set stays only when it renames a
  // binding ({ a as b }); a namespace declaration statement never stays.
  bool keep_item(const ast::ModuleItem& item) const;

 private:
  absl::flat_hash_set<std::string> sources_;
};

}  // namespace zek::transforms
