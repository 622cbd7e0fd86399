#pragma once
// Small adjustments of class declarations for Swift:
//  - SwiftImplementsRewriter: the interfaces a class implements lose their type arguments (a
//    Swift protocol takes none), except Ref, whose argument the runtime reads;
//  - SwiftDefaultMemberAccess: the constructors, methods and properties of a top-level class
//    that name no access become public, so a plugin's classes are reachable from outside
//    its module;
//  - SwiftWorkerTaskInit: the parameterless first constructor of a class based on
//    WorkerTaskImpl overrides the base's initialiser, which Swift requires to be said.
#include "ast/nodes.h"
#include "visit/visitors.h"

namespace zek::swift {

class SwiftImplementsRewriter : public visit::SkipTypes<visit::VisitMut> {
 public:
  // Removes the type arguments, then walks the class (nested classes included).
  void visit_mut_class(ast::Class& n) override;
};

class SwiftDefaultMemberAccess {
 public:
  // Only classes declared by a statement of the module's item list; an exported class and a
  // class nested anywhere else keep their members as they are.
  void visit_mut_module(ast::Module& module);
};

class SwiftWorkerTaskInit : public visit::SkipTypes<visit::VisitMut> {
 public:
  // Does not walk into the class: a class nested in another's members is not reached.
  void visit_mut_class(ast::Class& n) override;
};

// The passes over a module's items.
void erase_implements_type_args(ast::Module& module);
void default_member_access(ast::Module& module);
void override_worker_task_inits(ast::Module& module);

}  // namespace zek::swift
