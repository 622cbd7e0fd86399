#pragma once
// JVM accessor annotations: a Kotlin property gets JVM accessors named get/set plus its
// capitalised name. Declarations whose accessor names collide (at the top level of a module
// or a namespace body with each other or with a top-level function; within one class member
// list with each other) get @JvmField, or numbered @JvmName names on their accessors.
// Before a class is annotated, its overriding properties get the accessors Kotlin requires of
// them that the source leaves to the base class (transforms/kotlin/inherited_accessors.h), so
// that the annotations see every accessor the class writes.
#include <optional>

#include "ast/nodes.h"
#include "transforms/kotlin/inherited_accessors.h"
#include "visit/visitors.h"

namespace zek::kotlin {

class KotlinAccessorAnnotator : public visit::SkipTypes<visit::VisitMut> {
 public:
  // The module entry, and every namespace body met on the way.
  void visit_mut_module_items(ast::List<ast::ModuleItem>& items) override;
  // The walk of the module's items before their clashes are read (a chain may walk only some
  // of them).
  virtual void walk_items(ast::List<ast::ModuleItem>& items) { visit::visit_mut_children_with(items, *this); }
  // After a class's children: its body and its companion list, each on its own.
  void visit_mut_class(ast::Class& n) override;
  void annotate_class_members(ast::List<ast::ClassMember>& members);

 private:
  // The module's classes, read at the module entry (the first list of items met).
  std::optional<InheritedAccessors> inherited_;
};

void annotate_jvm_accessors(ast::Module& module);

}  // namespace zek::kotlin
