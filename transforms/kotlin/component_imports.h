#pragma once
// Native component imports: a module that mentions the runtime's component base classes
// (ZEKComponent, ZEKContainer) outside type syntax gets the imports of the component package
// and of the runtime classes a native component is written against.
#include "ast/nodes.h"
#include "visit/visitors.h"

namespace zek::kotlin {

// Finds the component base names among the identifiers of a module (types skipped).
class ComponentBaseFinder : public visit::SkipTypes<visit::Visit> {
 public:
  void visit_ident(const ast::Ident& n) override;
  bool uses_component = false;
  bool uses_container = false;
};

class KotlinComponentImports {
 public:
  explicit KotlinComponentImports(bool app_x_runtime) : app_x_runtime_(app_x_runtime) {}
  void visit_mut_module_items(ast::List<ast::ModuleItem>& items);
  bool uses_component = false;
  bool uses_container = false;

 private:
  bool app_x_runtime_;
};

void add_component_imports(ast::Module& module, bool app_x_runtime);

}  // namespace zek::kotlin
