/*
 * Holds the lifecycle hook names as fixed lists, plus one table that tells whether a hook's
 * callback takes an argument. The lists and the lookup map are function-local statics, built on
 * the first call and shared by reference afterwards. Two small steppers follow, each of which
 * consumes a span from the front and gives one result per call until it returns none.
 */
#include "transforms/common/hook_names.h"

#include <absl/container/flat_hash_map.h>

#include <algorithm>
#include <utility>

#include "transforms/toolkit/build.h"

namespace zek::transforms {

using namespace zek::ast;

namespace {

std::vector<Atom> atoms(std::initializer_list<std::string_view> names) {
  std::vector<Atom> out;
  out.reserve(names.size());
  for (auto n : names) out.emplace_back(n);
  return out;
}

// Component hooks stand here without their `on` prefix, unlike in component_lifecycle_hooks:
// `mounted` is found, `onMounted` is not. Page, application and show/hide hooks keep the prefix. A
// hook added to one of those lists needs a row here as well, or the lookup gives none for it.
constexpr std::pair<std::string_view, bool> kTakesArg[] = {
    {"onShow", false},          {"onHide", false},
    {"onAppShow", true},        {"onAppHide", false},
    {"onLaunch", true},         {"onError", true},
    {"onThemeChange", true},    {"onKeyboardHeightChange", true},
    {"onPageNotFound", true},   {"onUnhandledRejection", true},
    {"onLastPageBackPress", false}, {"onExit", false},
    {"onPageShow", false},      {"onPageHide", false},
    {"onLoad", true},           {"onReady", false},
    {"onUnload", false},        {"onResize", true},
    {"onBackPress", true},      {"onPageScroll", true},
    {"onTabItemTap", true},     {"onReachBottom", false},
    {"onPullDownRefresh", false}, {"beforeCreate", false},
    {"created", false},         {"beforeMount", false},
    {"mounted", false},         {"beforeUpdate", false},
    {"updated", false},         {"beforeUnmount", false},
    {"unmounted", false},       {"activated", false},
    {"deactivated", false},     {"errorCaptured", true},
    {"renderTracked", true},    {"renderTriggered", true},
    {"serverPrefetch", false},
};

}  // namespace

const std::vector<Atom>& component_lifecycle_hooks() {
  static const std::vector<Atom> v = atoms({"onBeforeCreate", "onCreated", "onBeforeMount", "onMounted",
                                            "onBeforeUpdate", "onUpdated", "onBeforeUnmount", "onUnmounted",
                                            "onActivated", "onDeactivated", "onErrorCaptured", "onRenderTracked",
                                            "onRenderTriggered", "onServerPrefetch"});
  return v;
}

const std::vector<Atom>& page_lifecycle_hooks() {
  static const std::vector<Atom> v =
      atoms({"onPageShow", "onPageHide", "onLoad", "onReady", "onUnload", "onResize", "onBackPress", "onPageScroll",
             "onTabItemTap", "onReachBottom", "onPullDownRefresh"});
  return v;
}

const std::vector<Atom>& app_lifecycle_hooks() {
  static const std::vector<Atom> v =
      atoms({"onAppShow", "onAppHide", "onLaunch", "onError", "onThemeChange", "onKeyboardHeightChange",
             "onPageNotFound", "onUnhandledRejection", "onLastPageBackPress", "onExit"});
  return v;
}

const std::vector<Atom>& show_hide_hooks() {
  static const std::vector<Atom> v = atoms({"onShow", "onHide"});
  return v;
}

std::optional<bool> hook_callback_takes_arg(std::string_view hook) {
  // The keys are views of string literals, which live as long as the program, so the map needs no
  // strings of its own.
  static const absl::flat_hash_map<std::string_view, bool> table(std::begin(kTakesArg), std::end(kTakesArg));
  auto it = table.find(hook);
  // None and false differ: none means the name is unknown, false means a known hook whose callback
  // gets no argument.
  if (it == table.end()) return std::nullopt;
  return it->second;
}

const std::vector<std::string_view>& hook_callback_table_names() {
  static const std::vector<std::string_view> v = [] {
    std::vector<std::string_view> out;
    // Reads the array and not the hash map, whose iteration order is unspecified.
    for (const auto& [name, _] : kTakesArg) out.push_back(name);
    return out;
  }();
  return v;
}

// For `[String, null, , Number]` the first call gives "String", the second sets the null flag,
// passes the hole and gives "Number", and the third gives none. The caller's `names` and
// `has_null` are therefore complete only once none has come back.
std::optional<ExprOrSpread> PropTypeNameElements::next() {
  while (!rest_.empty()) {
    const auto& elem = rest_.front();
    // The element is dropped before it is looked at, so every `continue` below makes progress;
    // `elem` stays valid because the span does not own its elements.
    rest_ = rest_.subspan(1);
    if (!elem) continue;
    const Expr& e = *elem->expr;
    if (const Lit* lit = e.get_if<Lit>(); lit && lit->is<Null>()) {
      has_null_ = true;
      continue;
    }
    if (const Ident* id = e.get_if<Ident>()) {
      names_.push_back(id->sym.str());
      return tk::arg(tk::str_expr({.span = SourceSpan(), .value = id->sym}));
    }
  }
  return std::nullopt;
}

// For `(a, b = 1, ...rest)` the calls give `a`, `b`, `arrayOf(...rest)`, then none. Identifiers
// are copied, so the parameter list is left as it was.
std::optional<ExprOrSpread> ForwardParamArgs::next() {
  while (!rest_.empty()) {
    const Pat& p = rest_.front().pat;
    rest_ = rest_.subspan(1);
    if (const auto* b = p.get_if<BindingIdent>()) return ExprOrSpread{std::nullopt, Box<Expr>(Expr(b->id))};
    if (const auto* a = p.get_if<AssignPat>()) {
      // The name alone is passed on, without the default value.
      if (const auto* b = a->left->get_if<BindingIdent>()) return ExprOrSpread{std::nullopt, Box<Expr>(Expr(b->id))};
      continue;
    }
    if (const auto* r = p.get_if<RestPat>()) {
      const auto* b = r->arg->get_if<BindingIdent>();
      if (!b) continue;
      CallExpr call;
      call.callee = CallTarget(tk::ident_expr({.span = SourceSpan(), .name = Atom("arrayOf")}));
      // A set first field marks the argument as a spread; the other arguments here leave it empty.
      call.args.push_back(ExprOrSpread{SourceSpan(), Box<Expr>(Expr(b->id))});
      return ExprOrSpread{std::nullopt, Box<Expr>(Expr(std::move(call)))};
    }
  }
  return std::nullopt;
}

}  // namespace zek::transforms
