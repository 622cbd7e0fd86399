#pragma once
// Custom element registration: a plugin whose id is the tag of a custom element ("kiv-...")
// and whose source declares the element's interface (Kiv...Element, extending another
// interface) gets the class that registers the element, or a component, with the native
// engine, appended to its items: <base>ElementRegister for an element, <base>ComponentRegister
// for a component, <base> being the interface's name without "Element". The interface named
// after the tag wins; without one, the first qualifying interface of the module is used and
// the tag is made from its name. A module that declares a class of the registration class's
// name already gets nothing.
#include <string>

#include "ast/nodes.h"

namespace zek::swift {

class SwiftCustomElementRegistrar {
 public:
  struct State {
    // The pluginId option: the element's tag.
    std::string tag_name;
    // The isDom2 option: register an element (set) or a component.
    bool register_element;
  };
  explicit SwiftCustomElementRegistrar(State state) : state_(std::move(state)) {}
  void visit_mut_module(ast::Module& module);

 private:
  State state_;
};

// Runs the pass over a module.
void register_swift_custom_element(ast::Module& module, SwiftCustomElementRegistrar::State state);

}  // namespace zek::swift
