#pragma once
// The generated app's style table, made reachable from the runtime configuration:
//   __kivConfig.getAppStyles = (): Map<string, Map<string, Map<string, any>>> => GenApp.styles;
// as the module's first item, with the App class's own name (its prefix followed by App).
#include <string_view>

#include "ast/nodes.h"

namespace zek::transforms {

void insert_app_styles_getter(std::string_view app_class, ast::List<ast::ModuleItem>& items);

}  // namespace zek::transforms
