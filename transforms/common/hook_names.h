#pragma once
// Lifecycle hook names of components, pages and the application, looked up by the
// page-component transforms; and three small helpers other passes share: the allowed-type
// names of a prop's type array, the arguments that forward a function's parameters, and the
// filter that drops iOS availability checks from a statement list.
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "ast/nodes.h"

namespace zek::transforms {

// The lists keep the order the hooks are documented in; built once, on first use.
const std::vector<Atom>& component_lifecycle_hooks();  // "onBeforeCreate" .. "onServerPrefetch"
const std::vector<Atom>& page_lifecycle_hooks();
const std::vector<Atom>& app_lifecycle_hooks();
const std::vector<Atom>& show_hide_hooks();
// Whether the hook's callback is called with an argument; none for a name that is no hook.
std::optional<bool> hook_callback_takes_arg(std::string_view hook);
// Every name the argument table knows, in table order.
const std::vector<std::string_view>& hook_callback_table_names();

// Steps through the elements of a prop's type array (`[String, Number, null]`): each
// identifier element yields a string literal of its name (and the name is appended to
// `names`); a `null` element sets `has_null`; holes and other elements are skipped.
class PropTypeNameElements {
 public:
  PropTypeNameElements(std::span<const ast::Opt<ast::ExprOrSpread>> elems, std::vector<std::string_view>& names,
                       bool& has_null)
      : rest_(elems), names_(names), has_null_(has_null) {}
  std::optional<ast::ExprOrSpread> next();

 private:
  std::span<const ast::Opt<ast::ExprOrSpread>> rest_;
  std::vector<std::string_view>& names_;
  bool& has_null_;
};

// Steps through a parameter list, yielding the argument that passes each parameter on: the
// identifier of a plain or defaulted parameter, `arrayOf(...rest)` for a rest parameter over
// an identifier; other shapes are skipped.
class ForwardParamArgs {
 public:
  explicit ForwardParamArgs(std::span<const ast::Param> params) : rest_(params) {}
  std::optional<ast::ExprOrSpread> next();

 private:
  std::span<const ast::Param> rest_;
};

}  // namespace zek::transforms
