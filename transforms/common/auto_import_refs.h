#pragma once
// AutoImportRefScanner: a class property whose value is an anonymous class expression takes
// the property's name for the class (`handler = class { }` declares the class `handler`), so
// the class can be referred to by name in the output. Computed, string and numeric keys give
// no name; a class expression that has one keeps it. Type-level syntax is walked.
#include "ast/nodes.h"
#include "visit/visitors.h"

namespace zek::transforms {

class AutoImportRefScanner : public visit::VisitMut {
 public:
  visit::Flow enter_class_prop(ast::ClassProp& n) override {
    name_class_value(n);
    return visit::Flow::Descend;
  }
  // Names the property's anonymous class value after an identifier key.
  static void name_class_value(ast::ClassProp& n);
};

void scan_auto_import_refs(ast::List<ast::ModuleItem>& items);

}  // namespace zek::transforms
