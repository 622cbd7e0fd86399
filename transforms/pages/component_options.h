#pragma once
// The options of a kvue file that shape its generated class rather than its runtime option
// maps: the static name and vapor mode, the render and setup functions (made final here: the
// render props become maps, setup's functions are linked and its exposed and returned objects
// become maps), the slot data classes, the __props interface, the App's global data class, a
// component's root element registration, the style isolation, the external classes, and the
// cloud mixin's name in `mixins`.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ast/nodes.h"
#include "transforms/components/refusals.h"
#include "transforms/pages/kvue_kinds.h"

namespace zek::pages {

struct ComponentOptionsRecord {
  // The global data class and the slot data classes, in the order made.
  ast::List<ast::ModuleItem> module_items;
  // Static name and vapor, the globalData property, the static registerComponent.
  ast::List<ast::ClassMember> class_members;
  // (component class, element class) of the root element.
  std::optional<std::pair<std::string, std::string>> root_element;
  std::optional<ast::Function> render_fn;
  std::optional<ast::Function> setup_fn;
  std::optional<std::vector<Atom>> external_classes;
  std::optional<ast::Ident> props_interface;
  // setup ends by returning an arrow function (its render function).
  bool setup_returns_render = false;
  bool is_vapor = false;
  StyleIsolation style_isolation = StyleIsolation::None;
  // Enums declared at the top of setup's body, moved out of it (Kotlin).
  ast::List<ast::TsEnumDecl> hoisted_enums;
};

struct OptionsRequest {
  ast::TargetLanguage target;
  ComponentKind kind;
  std::string_view class_name;
  const std::optional<std::string>& class_name_prefix;
};

// Reads `entries` (the `mixins` array is rewritten in place).
ComponentOptionsRecord read_component_options(const OptionsRequest& request, ast::List<ast::ObjectLitItem>& entries,
                                              components::Refusals& refusals);

// The camel-case names of an array of string literals (holes skipped); nothing for any other
// value or element.
std::optional<std::vector<Atom>> collect_external_classes(const ast::Expr& value);

}  // namespace zek::pages
