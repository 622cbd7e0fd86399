#pragma once
// The application object of an app build: a class <P>KivApp extending KivAppImpl(), whose vm
// and $vm hand out the app component instance (the App file's class: <P>App, KivAppApp with the
// prefix Kiv) and whose globalData holds an instance
// of the App file's global data class when the module declares one, and
//   function getApp(): <P>KivApp { return getKivApp() as <P>KivApp; }
// P is the class-name prefix. Both go to the end of the module.
#include <optional>
#include <string>
#include <string_view>

#include "ast/nodes.h"

namespace zek::pages {

// On Swift the base class is named without a constructor call, and `$vm` is named as the Swift
// road's renaming of `$` names gives it (`__$$vm`).
void generate_app_class(const std::optional<std::string>& prefix, ast::Module& module,
                        ast::TargetLanguage target = ast::TargetLanguage::Kotlin);

// The class the App file's component becomes under the class-name prefix: <P>App, but KivAppApp
// with the prefix Kiv, which gives each class its kind's suffix.
std::string app_component_class_name(const std::optional<std::string>& prefix);

// get <name>(): <P>App? { return getAppVm() as <P>App?; }
ast::ClassProp build_app_vm_getter_prop(std::string_view name, const std::optional<std::string>& prefix);

}  // namespace zek::pages
