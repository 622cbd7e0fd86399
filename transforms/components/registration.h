#pragma once
// How a generated component reaches the native runtime. On Android one statement registers the
// component and element classes under the component's name:
//   io.tarvex.kivapp.KivSDKEngine.registerKivComponent("name",
//       ZEKAndroid.getJavaClass(Component), ZEKAndroid.getJavaClass(Element))
// On iOS the registration classes of transforms/common/ios_registrars.h do it. Every node is
// built with the empty span.
#include <string_view>

#include "ast/nodes.h"

namespace zek::components {

// The Android registration statement; each class text becomes one identifier, dots included.
ast::Stmt make_component_register_stmt(std::string_view name, std::string_view component_class,
                                       std::string_view element_class);

}  // namespace zek::components
