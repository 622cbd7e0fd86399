/*
 * Folds option records into one another so that the later record wins. A recursive merge first
 * brings in the mixins an item lists, then lays the item's own entries on top: maps replace by
 * name, statement lists grow. The caller's component kind reaches the outermost call alone, and
 * the hook filter runs there, over hooks from global options, mixins and the component together.
 * merge_with_global_options picks the starting record and skips the merge when there is nothing to
 * merge.
 */
#include "transforms/pages/option_merge.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "ast/span.h"
#include "transforms/pages/options_walker.h"

namespace zek::pages {

using namespace zek::ast;

namespace {

// Allowed for an App and for a page; a plain component has neither.
constexpr std::array<std::string_view, 2> kPageShowHooks = {"onShow", "onHide"};
constexpr std::array<std::string_view, 10> kAppHooks = {
    "onAppShow", "onAppHide", "onLaunch", "onError", "onThemeChange", "onKeyboardHeightChange", "onPageNotFound",
    "onUnhandledRejection", "onLastPageBackPress", "onExit"};
constexpr std::array<std::string_view, 11> kPageHooks = {"onPageShow", "onPageHide", "onLoad", "onReady",
                                                         "onUnload", "onResize", "onBackPress", "onPageScroll",
                                                         "onTabItemTap", "onReachBottom", "onPullDownRefresh"};
// Shared by pages and components. An App is not given them, so the filter drops an onMounted
// registration from an App's record.
constexpr std::array<std::string_view, 14> kLifecycleHooks = {
    "onBeforeCreate", "onCreated",   "onBeforeMount", "onMounted",       "onBeforeUpdate",    "onUpdated",
    "onBeforeUnmount", "onUnmounted", "onActivated",  "onDeactivated",   "onErrorCaptured",   "onRenderTracked",
    "onRenderTriggered", "onServerPrefetch"};

template <size_t N>
bool listed(const std::array<std::string_view, N>& list, std::string_view name) {
  return std::ranges::find(list, name) != list.end();
}

bool hook_allowed(ComponentKind kind, std::string_view name) {
  switch (kind) {
    case ComponentKind::App: return listed(kPageShowHooks, name) || listed(kAppHooks, name);
    case ComponentKind::Page:
      return listed(kPageShowHooks, name) || listed(kPageHooks, name) || listed(kLifecycleHooks, name);
    case ComponentKind::Component: break;
  }
  return listed(kLifecycleHooks, name);
}

// The name a registration statement calls: onX(...) gives onX.
std::optional<std::string_view> called_name(const Stmt& stmt) {
  // A step that does not match passes null on to the next. A statement that is no call, or a call
  // through a member such as `a.onLoad()`, therefore has no name, and the hook filter drops it.
  const auto* es = stmt.get_if<ExprStmt>();
  const auto* call = es ? es->expr->get_if<CallExpr>() : nullptr;
  const auto* callee = call ? call->callee.get_if<Box<Expr>>() : nullptr;
  const auto* id = callee ? (*callee)->get_if<Ident>() : nullptr;
  if (!id) return std::nullopt;
  return id->sym.str();
}

template <class V>
void insert_all(LinkedMap<V>& into, LinkedMap<V>& from) {
  // insert also moves a repeated name to the end: {a, b} merged with a new {a} iterates as b, a,
  // with the new value of a.
  for (auto& [name, value] : from) into.insert(name, std::move(value));
}

template <class T>
void append_all(List<T>& into, List<T>& from) {
  // Nothing is replaced here: when a mixin and the component both register onLoad, both statements
  // stay, the mixin's first.
  for (T& x : from) into.push_back(std::move(x));
}

class Merger {
 public:
  Merger(const NamedMixins& named, components::Refusals& refusals) : named_(named), refusals_(refusals) {}

  // `acc` holds what is merged so far and is returned with `item` on top. For a component C
  // listing M, which lists N, the order is N, M, C, so a data name in all three ends with C's
  // value. The mixin list of `item` is used up here and not carried into `acc`.
  ComponentOptionParts merge(std::optional<ComponentKind> kind, ComponentOptionParts acc, ComponentOptionParts item) {
    for (Opt<ExprOrSpread>& elem : item.mixins) {
      if (!elem) continue;
      if (const auto* object = elem->expr->get_if<ObjectLit>()) {
        // An inline mixin is walked as a page whatever the component is; the filter of the
        // outermost call later removes hooks the real kind lacks. The flag keeps its `setup` entry
        // from being read as a setup function, and the empty maps mean that emits or props given
        // as an identifier find no declaration.
        ComponentOptionParts walked = walk_component_options(ComponentKind::Page, *object, true, {}, {}, refusals_);
        acc = merge(std::nullopt, std::move(acc), std::move(walked));
      } else if (const auto* id = elem->expr->get_if<Ident>()) {
        auto found = named_.find(id->sym);
        // The options of a mixin are read where it is declared with defineMixin; those of the
        // runtime's cloud mixin are not built. Any other name holds options the class cannot read.
        if (found == named_.end() && id->sym.str() == "kivCloudMixinDatacom") {
          refusals_.add("the cloud mixin kivCloud.mixinDatacom is not available in this build: its options are not built yet",
                        id->span);
          continue;
        }
        if (found == named_.end()) {
          refusals_.add("the mixin '" + std::string(id->sym.str()) +
                            "' is not declared with defineMixin: declare it as const " + std::string(id->sym.str()) +
                            " = defineMixin({ ... })",
                        id->span);
          continue;
        }
        // A named mixin that lists itself, directly or through others, is merged once.
        if (std::ranges::find(merging_, id->sym) != merging_.end()) continue;
        // The names on this stack are those whose merge is still open. Popping afterwards lets a
        // mixin reached through two separate branches merge in each of them, which appends its
        // statements each time.
        merging_.push_back(id->sym);
        // The record is passed by value, so the one in the map stays intact for the next component
        // that lists it.
        acc = merge(std::nullopt, std::move(acc), found->second);
        merging_.pop_back();
      } else {
        refusals_.add("a mixin is an options object or a name declared with defineMixin", span_of(*elem->expr));
      }
    }
    // The App's own options are merged like any component's: its class gets them too.
    if (item.inherit_attrs) acc.inherit_attrs = item.inherit_attrs;
    append_all(acc.provide_stmts, item.provide_stmts);
    insert_all(acc.inject, item.inject);
    insert_all(acc.props, item.props);
    insert_all(acc.emits, item.emits);
    insert_all(acc.data, item.data);
    append_all(acc.data_stmts, item.data_stmts);
    insert_all(acc.computed, item.computed);
    append_all(acc.watch_options, item.watch_options);
    insert_all(acc.components, item.components);
    insert_all(acc.methods, item.methods);
    append_all(acc.hook_stmts, item.hook_stmts);
    if (kind && !acc.hook_stmts.empty()) {
      // With kind Component, `onMounted(...)` is kept and `onLoad(...)` from a page-style mixin is
      // dropped. Nested merges pass no kind, so their hooks wait for this point.
      List<Stmt> kept;
      for (Stmt& s : acc.hook_stmts)
        if (auto name = called_name(s); name && hook_allowed(*kind, *name)) kept.push_back(std::move(s));
      acc.hook_stmts = std::move(kept);
    }
    // As with the option maps, the item's type replaces one recorded earlier under the same name.
    for (auto& [name, type] : item.member_types) acc.member_types.insert_or_assign(name, std::move(type));
    // Setup members are a plain list, so members of equal name are not replaced.
    append_all(acc.setup_members, item.setup_members);
    return acc;
  }

 private:
  const NamedMixins& named_;
  components::Refusals& refusals_;
  std::vector<Atom> merging_;
};

}  // namespace

ComponentOptionParts merge_component_options(std::optional<ComponentKind> kind, ComponentOptionParts acc,
                                             ComponentOptionParts item, const NamedMixins& named_mixins,
                                             components::Refusals& refusals) {
  // Each call gets its own Merger, so the stack of open mixin names starts empty.
  return Merger(named_mixins, refusals).merge(kind, std::move(acc), std::move(item));
}

ComponentOptionParts merge_with_global_options(ComponentKind kind, ComponentOptionParts own, const NamedMixins& named_mixins,
                                               const ComponentOptionParts* global, bool keep_setup_members,
                                               components::Refusals& refusals) {
  // Works on a copy, because the global record is shared and the merge consumes its starting
  // record.
  ComponentOptionParts base = global ? *global : ComponentOptionParts::empty();
  // Listed mixins need the full merge even when there are no global options, since they are
  // resolved there.
  if (!own.mixins.empty()) return merge_component_options(kind, std::move(base), std::move(own), named_mixins, refusals);
  // With neither mixins nor global options the record is returned as walked, and the hook filter
  // does not run.
  if (!global) return own;
  std::optional<List<ClassMember>> kept;
  // The copy must be taken before `own` is moved into the merge; it then replaces the merged list,
  // which would also hold the global setup members.
  if (kind == ComponentKind::App && keep_setup_members) kept = own.setup_members;
  ComponentOptionParts merged = merge_component_options(kind, std::move(base), std::move(own), named_mixins, refusals);
  if (kept) merged.setup_members = std::move(*kept);
  return merged;
}

}  // namespace zek::pages
