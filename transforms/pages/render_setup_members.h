#pragma once
// The members a generated component class gets from its functions:
//   @Suppress(...) override $render(...) { ... }        the render function
//   @Suppress(...) static setup: (props: C, ctx: SetupContext) => R = function (props, ctx) {...}
// The render function is the `render` option's, else the one the template compiler emitted
// for this class (<C>Render).
#include <optional>
#include <string_view>

#include "ast/nodes.h"
#include "transforms/components/refusals.h"

namespace zek::pages {

// Nothing, and a refusal "<C>Render not found", when there is no render function.
std::optional<ast::ClassMember> build_render_method(std::string_view class_name, std::optional<ast::Function> render_fn,
                                                    const std::optional<ast::Function>& template_render,
                                                    SourceSpan span, components::Refusals& refusals);

// Nothing, and a refusal, when a parameter gives the function no type (an untyped
// destructuring or a rest as the first parameter, a default value). A vapor component's setup
// is handed the page's document (the factory passes it on), so its untyped first parameter is
// a KivDocument rather than the class.
std::optional<ast::ClassMember> build_setup_member(ast::Function setup, std::string_view class_name,
                                                   components::Refusals& refusals, bool vapor = false);

}  // namespace zek::pages
