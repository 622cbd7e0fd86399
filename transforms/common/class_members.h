#pragma once
// Class member rewrites ahead of the target printers:
//  - ParamPropLowering turns constructor parameter properties into plain parameters, class
//    properties and `this.x = x` assignments at the start of the constructor;
//  - ClassExprNamer names an anonymous class expression after the property it initialises;
//  - AccessorPropMerger folds getters and setters into class properties that carry them.
#include "ast/nodes.h"
#include "visit/visitors.h"

namespace zek::transforms {

class ParamPropLowering : public visit::VisitMut {
 public:
  void visit_mut_class(ast::Class& n) override;
};

class ClassExprNamer : public visit::VisitMut {
 public:
  void visit_mut_class_prop(ast::ClassProp& n) override;
};

class AccessorPropMerger : public visit::VisitMut {
 public:
  // Whether a property made from a static accessor is itself static (the Swift pipeline
  // keeps it, the Kotlin pipeline moves static members elsewhere first).
  explicit AccessorPropMerger(bool keep_static) : keep_static_(keep_static) {}
  // Merges the accessors of the list before its members are walked.
  visit::Flow enter_class_members(ast::List<ast::ClassMember>& n) override;

 private:
  bool keep_static_;
};

// What ParamPropLowering does to one class, its nested classes aside.
void lower_class_param_props(ast::Class& n);

// Each pass over every item of a module.
void lower_param_props(ast::List<ast::ModuleItem>& items);
void name_class_exprs(ast::List<ast::ModuleItem>& items);
void merge_accessor_props(ast::List<ast::ModuleItem>& items, bool keep_static);

}  // namespace zek::transforms
