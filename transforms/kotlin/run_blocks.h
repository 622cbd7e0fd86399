#pragma once
// Run blocks: a Kotlin file holds declarations but no free statements, so every run of
// consecutive top-level statements is gathered into one block statement, which the Kotlin
// printer writes as a file-level `val runBlockN = run { ... }`. Namespace bodies are grouped
// the same way, inside their body.
#include "ast/nodes.h"
#include "visit/visitors.h"

namespace zek::kotlin {

class RunBlockWrapper : public visit::SkipTypes<visit::VisitMut> {
 public:
  // Walks the items first (so nested namespace bodies are grouped), then regroups the list.
  void visit_mut_module_items(ast::List<ast::ModuleItem>& items) override;
  // The walk of the items before they are gathered into blocks (a chain may walk only some of
  // them).
  virtual void walk_items(ast::List<ast::ModuleItem>& items) { visit::visit_mut_children_with(items, *this); }
};

void wrap_run_blocks(ast::Module& module);

}  // namespace zek::kotlin
