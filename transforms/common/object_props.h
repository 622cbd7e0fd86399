#pragma once
// Object-literal properties in their short forms become key-value properties for the Kotlin
// passes and printer: { a } is { a: a }, and a method { m() {} } with an identifier or string
// key is { m: function () {} } holding the same function. Other methods, getters and setters
// stay.
#include "ast/nodes.h"
#include "visit/visitors.h"

namespace zek::transforms {

class ObjectPropExpander : public visit::VisitMut {
 public:
  void visit_mut_prop(ast::Prop& n) override;
};

void expand_object_props(ast::List<ast::ModuleItem>& items);

}  // namespace zek::transforms
