#pragma once
// The registration classes with which a native component or custom element compiled for iOS
// registers itself with the runtime engine:
//
//   @objc(Registrar) @objcMembers class Registrar extends NSObject {
//     public static registerComponent() { KivSDKEngine.shared.registerKivComponent(...) ... }
//   }
//
// The passes that need one put the returned declaration into the module as a statement.
// Every node built carries the empty span and the empty hygiene context.
#include <string_view>

#include "ast/nodes.h"

namespace zek::transforms {

// A component registration: registerComponent registers the component class under `tag`
// with its node class (node_base, or node_base followed by "ElementImpl" unless
// `node_name_whole`), then registers `tag` as an extension component.
ast::ClassDecl make_ios_component_registrar(bool node_name_whole, std::string_view tag, std::string_view node_base,
                                            std::string_view component_class, std::string_view registrar);

// An element registration: registerComponent registers element_base followed by
// "ElementImpl" under `tag`.
ast::ClassDecl make_ios_element_registrar(std::string_view tag, std::string_view element_base,
                                          std::string_view registrar);

// label = value as a call argument: the Swift argument label of the value.
ast::ExprOrSpread make_labeled_arg(std::string_view label, ast::Box<ast::Expr> value);

}  // namespace zek::transforms
