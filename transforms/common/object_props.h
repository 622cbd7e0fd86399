#pragma once
// Object-literal properties in their short forms become key-value properties for the Kotlin
// and Swift passes and printers: { a } is { a: a }, and a method { m() {} } is
// { m: function () {} } holding the same function. On Kotlin only methods with an identifier
// or string key are expanded; on Swift every method is, whatever its key (computed, number).
// Getters and setters stay.
#include "ast/nodes.h"
#include "visit/visitors.h"

namespace zek::transforms {

class ObjectPropExpander : public visit::VisitMut {
 public:
  explicit ObjectPropExpander(ast::TargetLanguage target = ast::TargetLanguage::Kotlin) : target_(target) {}
  // Expands the property after its children: nested literals first.
  void leave_prop(ast::Prop& n) override;
  // How many properties the walk has expanded so far: an item whose walk expanded none is as
  // it was.
  std::size_t changes() const { return changes_; }

 private:
  ast::TargetLanguage target_;
  std::size_t changes_ = 0;
};

void expand_object_props(ast::List<ast::ModuleItem>& items,
                         ast::TargetLanguage target = ast::TargetLanguage::Kotlin);

}  // namespace zek::transforms
