#pragma once
// Lifecycle callbacks written as options (`mounted() {}`, `onLoad(options) {}`) become calls of
// the runtime's registration function of the same meaning in the generated constructor:
// onMounted(function() {...}, __ins). Callbacks that receive an options object get its type.
#include <optional>
#include <string_view>

#include "ast/nodes.h"
#include "transforms/pages/kvue_kinds.h"

namespace zek::pages {

// The hook option names, each with whether its callback receives an options object; none for a
// name that is no hook.
std::optional<bool> lifecycle_hook_takes_options(std::string_view name);

// : <PascalName>Options
ast::TsTypeAnn hook_options_type(std::string_view name);

// The registration statement of a hook option, typing `fn`'s options parameter first; none for
// an option that is no hook, and for onShow/onHide outside a page and the App (and in the App
// once its setup has been walked).
std::optional<ast::Stmt> hook_option_to_stmt(bool setup_flag, ComponentKind kind, std::string_view name, ast::Function& fn);

}  // namespace zek::pages
