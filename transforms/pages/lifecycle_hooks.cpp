/*
 * Turns one lifecycle option into a statement that registers its callback. hook_option_to_stmt
 * looks the name up in a constant table, picks the registration function for the component kind,
 * types or adds the options parameter, and wraps the callback as the call's first argument with
 * __ins as the second. A name without a table entry or a registration function gives no statement
 * and leaves the callback unedited.
 */
#include "transforms/pages/lifecycle_hooks.h"

#include <string>
#include <unordered_map>

#include "transforms/components/shapes.h"
#include "transforms/toolkit/build.h"
#include "utils/case_and_path.h"

namespace zek::pages {

using namespace zek::ast;

namespace {

// The table decides both what counts as a hook and whether its parameter is typed, so a name
// missing here is no hook even if it starts with "on". The keys view string literals, which
// outlive the map.
const std::unordered_map<std::string_view, bool>& hook_table() {
  static const std::unordered_map<std::string_view, bool> table{
      {"onShow", false},          {"onHide", false},         {"onAppShow", true},
      {"onAppHide", false},       {"onLaunch", true},        {"onError", true},
      {"onThemeChange", true},    {"onKeyboardHeightChange", true},
      {"onPageNotFound", true},   {"onUnhandledRejection", true},
      {"onLastPageBackPress", false}, {"onExit", false},     {"onPageShow", false},
      {"onPageHide", false},      {"onLoad", true},          {"activated", false},
      {"deactivated", false},     {"renderTracked", true},   {"serverPrefetch", false},
      {"onReady", false},         {"onUnload", false},       {"onResize", true},
      {"onBackPress", true},      {"onPageScroll", true},    {"onTabItemTap", true},
      {"onReachBottom", false},   {"onPullDownRefresh", false}, {"beforeCreate", false},
      {"created", false},         {"beforeMount", false},    {"mounted", false},
      {"beforeUpdate", false},    {"updated", false},        {"beforeUnmount", false},
      {"unmounted", false},       {"errorCaptured", true},   {"renderTriggered", true},
  };
  return table;
}

std::optional<std::string> registration_name(bool setup_flag, ComponentKind kind, std::string_view name) {
  // These two names must be settled before the "on" prefix test below, which would pass them
  // through unchanged. With setup_flag false, onShow gives onPageShow in a page, onAppShow in the
  // App and nothing in a component.
  if (name == "onShow" || name == "onHide") {
    const bool show = name == "onShow";
    if (kind == ComponentKind::Page) return show ? "onPageShow" : "onPageHide";
    if (kind == ComponentKind::App && !setup_flag) return show ? "onAppShow" : "onAppHide";
    return std::nullopt;
  }
  if (name.starts_with("on")) return std::string(name);
  return "on" + utils::to_pascal_case(name);
}

}  // namespace

std::optional<bool> lifecycle_hook_takes_options(std::string_view name) {
  auto it = hook_table().find(name);
  if (it == hook_table().end()) return std::nullopt;
  return it->second;
}

TsTypeAnn hook_options_type(std::string_view name) {
  return *components::type_ann(components::type_ref(utils::to_pascal_case(name) + "Options"));
}

std::optional<Stmt> hook_option_to_stmt(bool setup_flag, ComponentKind kind, std::string_view name, Function& fn) {
  auto takes_options = lifecycle_hook_takes_options(name);
  if (!takes_options) return std::nullopt;
  auto callee = registration_name(setup_flag, kind, name);
  if (!callee) return std::nullopt;
  if (*takes_options) {
    // Only a lone plain parameter without a type is annotated: a written type is kept, and a
    // destructuring pattern or a longer list stays as it is.
    if (fn.params.size() == 1) {
      auto* id = fn.params[0].pat.get_if<BindingIdent>();
      if (id && !id->type_ann) id->type_ann = Box<TsTypeAnn>(hook_options_type(name));
    } else if (fn.params.empty()) {
      // The fresh hygiene mark keeps the added `_` distinct from any outer `_` the callback's body
      // refers to.
      const HygieneContext fresh = HygieneContext::empty().apply_mark(HygieneMark::fresh());
      BindingIdent placeholder{Ident{SourceSpan(SourcePos(), SourcePos(), fresh), Atom("_"), false},
                               Box<TsTypeAnn>(hook_options_type(name))};
      fn.params.push_back(Param{fn.span, {}, Pat(std::move(placeholder))});
    }
  }
  List<ExprOrSpread> args;
  args.push_back(tk::arg(Box<Expr>(FnExpr{std::nullopt, fn})));
  args.push_back(tk::arg(components::name_expr("__ins")));
  Box<Expr> call = tk::call({.span = fn.span, .callee = tk::ident_expr({.span = fn.span, .name = Atom(*callee)}), .args = std::move(args)});
  return tk::expr_stmt(fn.span, std::move(call));
}

}  // namespace zek::pages
