#pragma once
// A native UI component is a module whose default export is an options object:
//   export default { name: 'my-button', props: {...}, methods: {...}, expose: ["focus"], ... }
// It becomes the classes the target's native runtime expects: `export default class
// MyButtonComponent extends ZEKComponent<View>` with the members of the options, and in the
// element model an Android element class (MyButtonElement extends DomNode) or an iOS element
// protocol, element implementation and registration class, with the code that registers the
// component. The module loader runs it on ".vue" modules of a plug-in build, before the
// target's own passes.
#include <expected>
#include <string>
#include <vector>

#include "ast/nodes.h"
#include "common/diagnostics.h"
#include "common/hygiene.h"
#include "transforms/components/element_members.h"

namespace zek::components {

struct NativeComponentConfig {
  // "ZEKContainer" for a component with slots, else "ZEKComponent".
  std::string base_class;
  // Interfaces the component class implements, in order.
  std::vector<Atom> implements;
  // The component name when the options give none.
  std::string default_name;
  // The element class's getDefaultStyle entries.
  DefaultStyles default_styles;
  // The hygiene context of the Android element class's name comes from this mark.
  HygieneMark element_mark;
  // The element model: element classes, registration, element constructors.
  bool new_model = false;
  // The Android element class is named Kiv<Name>Element.
  bool kiv_prefix = false;
  // Android element methods call the component directly (true) or on the UI queue.
  bool element_body_flag = false;
  ast::TargetLanguage target = ast::TargetLanguage::Kotlin;
};

// Rewrites every `export default { ... }` of `items` in place; the first refusal (a key
// without text, props or watch not written as objects, the element model on a target without
// native components) is the error, at the entry it was found in.
std::expected<void, Diagnostic> transform_native_components(const NativeComponentConfig& config,
                                                            ast::List<ast::ModuleItem>& items);

}  // namespace zek::components
