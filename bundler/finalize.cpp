// Finalization of a merged bundle: dead code goes, bindings that would print alike get
// distinct names, contexts are reset, parentheses restored and helpers injected.
#include <algorithm>

#include <fmt/format.h>

#include "bundler/bundler.h"
#include "bundler/context_reset.h"
#include "bundler/finalize_steps.h"
#include "bundler/rename.h"
#include "transforms/base/fixer.h"
#include "transforms/common/array_spread.h"
#include "transforms/common/destructuring.h"
#include "transforms/common/object_rest_spread.h"
#include "transforms/common/template_literals.h"
#include "transforms/optimization/constant_propagation.h"
#include "transforms/optimization/dce.h"
#include "transforms/pages/bundle_pass.h"
#include "transforms/toolkit/build.h"
#include "transforms/toolkit/syntax_builders.h"
#include "visit/visitors.h"

namespace zek::bundler {

namespace {

// The dead-code tables a bundle leaves to its thread's next run, at most: a small bundle's are
// reused by the next one, as watch mode bundles again and again; a large bundle's would stay
// through its own Kotlin, Swift or ArkTS passes and its print, and after it, for a run that
// seldom comes.
constexpr size_t kBundleDceSpareBytes = size_t{1} << 20;

// What the entry exports, for a Kotlin or Swift bundle. Such a file exports what it declares:
// a name exported under another name than its binding's becomes a declaration of the bundle
// under that name, which no other binding may hold (`reserved`), and a binding exported under
// its own name keeps it before any other binding of that name (`kept`).
struct DeclaredExports {
  absl::flat_hash_set<Atom> reserved;
  absl::flat_hash_set<IdentKey> kept;
};

// Where the items' export lists export `name`: the list, or the declaration it was made for.
std::optional<SourceSpan> export_place(const List<ModuleItem>& items, const Atom& name) {
  for (const ModuleItem& item : items) {
    const auto* d = item.get_if<ModuleDecl>();
    const auto* named = d ? d->get_if<NamedExport>() : nullptr;
    if (!named || named->src || named->span.lo.value == 0) continue;
    for (const ExportSpec& s : named->specifiers) {
      const auto* n = s.get_if<ExportNamedSpecifier>();
      const auto* exported = n ? (n->exported ? *n->exported : n->orig).get_if<Ident>() : nullptr;
      if (exported && exported->sym == name) return named->span;
    }
  }
  return std::nullopt;
}

DeclaredExports declared_exports(const List<ModuleItem>& items) {
  DeclaredExports out;
  for (const ModuleItem& item : items) {
    const auto* d = item.get_if<ModuleDecl>();
    const auto* named = d ? d->get_if<NamedExport>() : nullptr;
    if (!named || named->src) continue;
    for (const ExportSpec& s : named->specifiers) {
      const auto* n = s.get_if<ExportNamedSpecifier>();
      const auto* orig = n ? n->orig.get_if<Ident>() : nullptr;
      if (!orig) continue;
      const auto* exported = n->exported ? n->exported->get_if<Ident>() : nullptr;
      if (exported && exported->sym != orig->sym) out.reserved.insert(exported->sym);
      else out.kept.insert(to_key(*orig));
    }
  }
  return out;
}

}  // namespace

using namespace zek::ast;

namespace {

// The constructs of the module that the lowerings below rewrite, looked for item by item on the
// pool: most bundles hold none, and each lowering would look through the whole module on the
// calling thread to find that out.
struct ToLower {
  bool object_rest = false;
  bool object_spread = false;
  bool array_spread = false;
  bool patterns = false;
};

ToLower what_to_lower(const List<ModuleItem>& items, TargetLanguage target,
                      absl::FunctionRef<void(size_t, absl::FunctionRef<void(size_t)>)> on_pool) {
  enum : uint8_t { kObjectRest = 1, kObjectSpread = 2, kArraySpread = 4, kPatterns = 8 };
  std::vector<uint8_t> found(items.size());
  on_pool(items.size(), [&](size_t i) {
    const ModuleItem& item = items[i];
    found[i] = (transforms::holds_object_rest(item) ? kObjectRest : 0) |
               (transforms::holds_object_spread(item) ? kObjectSpread : 0) |
               (target != TargetLanguage::Swift && transforms::holds_array_spread(item) ? kArraySpread : 0) |
               (transforms::holds_destructuring_pattern(item) ? kPatterns : 0);
  });
  uint8_t any = 0;
  for (uint8_t f : found) any |= f;
  return ToLower{.object_rest = (any & kObjectRest) != 0,
                 .object_spread = (any & kObjectSpread) != 0,
                 .array_spread = (any & kArraySpread) != 0,
                 .patterns = (any & kPatterns) != 0};
}

// The constructs no target writes as the source has them, now that every module is in: object
// rest and spread, array spread, destructuring, and for Kotlin template literals. A lowering
// that ran may have made what the next ones rewrite (the rest lowering leaves plain patterns):
// from there on each runs whatever `found` says.
void lower_for_targets(Module& m, TargetLanguage target, const ToLower& found) {
  bool ran = false;
  auto runs = [&ran](bool needed) { return ran = ran || needed; };
  const transforms::ObjectRestSpreadOptions options;
  if (runs(found.object_rest)) transforms::ObjectRestLowering::run(options, m);
  if (runs(found.object_spread)) transforms::lower_object_spread(options, m.body);
  // Swift joins arrays with its own form, which keeps a string's spread by code points (the
  // Swift passes write it); concat and slice would not (a string's slice is a string).
  if (target != TargetLanguage::Swift && runs(found.array_spread)) transforms::lower_array_spread(m.body);
  if (runs(found.patterns))
    transforms::DestructuringFolder(target != TargetLanguage::ArkTS, target).rewrite_module_items(m.body);
  if (target == TargetLanguage::Kotlin) {
    transforms::TemplateLiteralLowering templates(true, false);
    templates.rewrite_module_items(m.body);
  }
}

// An anonymous default-exported function or class is declared under a name the renamer turns
// into another (`default` binds nothing in code): its `name` reads "default" as in the sources
// once a statement after the declaration sets it, as the declaration itself would. The
// declaration stays, hoisted as it was; a module of a cycle that reads the name before the
// module runs sees the binding's.
// The binding of an item declaring an anonymous default-exported function or class: one the
// bundle named for the module's `default` (`default_mark` outermost), there being no other.
const Ident* anonymous_default(const ModuleItem& item, HygieneMark default_mark) {
  const auto* s = item.get_if<Stmt>();
  const auto* d = s ? s->get_if<Decl>() : nullptr;
  const Ident* name = nullptr;
  if (const auto* f = d ? d->get_if<FnDecl>() : nullptr) name = &f->ident;
  else if (const auto* c = d ? d->get_if<ClassDecl>() : nullptr) name = &c->ident;
  return name && name->span.ctxt.outer() == default_mark ? name : nullptr;
}

// Object.defineProperty(binding, "name", { value: "default" } as PropertyDescriptor): the
// descriptor, typed, stays a plain object where an untyped literal would become a JSON object.
ModuleItem name_default(const Ident& binding, HygieneContext globals) {
  const SourceSpan none;
  List<ObjectLitItem> descriptor;
  descriptor.push_back(ObjectLitItem(Box<Prop>(Prop(KeyValueProp{
      PropKey(toolkit::ident({.span = none, .name = Atom("value")})), toolkit::str_expr({.span = none, .value = Atom("default")})}))));
  Box<Expr> define = toolkit::member(
      {.span = none, .obj = Box<Expr>(Expr(ident_with_ctxt(Atom("Object"), globals))), .prop = Atom("defineProperty")});
  return toolkit::item(toolkit::expr_stmt(
      none, toolkit::call({.span = none,
                           .callee = std::move(define),
                           .args = toolkit::args(Box<Expr>(Expr(Ident(binding))),
                                                 toolkit::str_expr({.span = none, .value = Atom("name")}),
                                                 Box<Expr>(Expr(TsAsExpr{
                                                     none, false, Box<Expr>(Expr(ObjectLit{none, std::move(descriptor)})),
                                                     Box<TsType>(toolkit::make_ts_type_ref("PropertyDescriptor", none))})))})));
}

// An anonymous default-exported function or class is declared under another name than
// `default`, which binds nothing in code: a statement after the declaration sets its `name` to
// "default", as the declaration does in the sources. The declaration stays, hoisted as it was; a
// module of a cycle that reads the name before that statement runs sees the binding's.
void name_anonymous_defaults(List<ModuleItem>& items, HygieneMark default_mark, HygieneContext globals) {
  auto anonymous = [&](const ModuleItem& item) { return anonymous_default(item, default_mark); };
  if (std::ranges::none_of(items, anonymous)) return;
  List<ModuleItem> out;
  out.reserve(items.size() + 1);
  for (ModuleItem& item : items) {
    const Ident* binding = anonymous(item);
    std::optional<ModuleItem> named;
    if (binding) named = name_default(*binding, globals);
    out.push_back(std::move(item));
    if (named) out.push_back(std::move(*named));
  }
  items = std::move(out);
}

}  // namespace

std::optional<Atom> Bundler::entry_default_name(const List<ModuleItem>& items, HygieneContext entry_ctxt) const {
  const HygieneContext ctxt = default_binding(ident_with_ctxt(Atom("default"), entry_ctxt)).span.ctxt;
  for (const ModuleItem& item : items) {
    const auto* s = item.get_if<Stmt>();
    const auto* d = s ? s->get_if<Decl>() : nullptr;
    const auto* var = d ? d->get_if<Box<VarDecl>>() : nullptr;
    if (!var || (*var)->decls.size() != 1) continue;
    const auto* id = (*var)->decls[0].name.get_if<BindingIdent>();
    if (id && id->id.span.ctxt == ctxt && (*var)->decls[0].init) return id->id.sym;
  }
  return std::nullopt;
}

std::optional<SourcePos> Bundler::finalize(Bundle& bundle, HygieneContext entry_ctxt) {
  HygieneGlobals::Scope scope(globals_);
  Module& m = bundle.module;
  const bool arkts = config_.target == TargetLanguage::ArkTS;
  std::optional<SourcePos> stopped;
  if (arkts) {
    // The functions of the module's scope, most of its code, are walked on the pool once the
    // module's own statements have given the constants each of them sees.
    opt::ConstantPropagator propagate;
    propagate.note_functions();
    propagate.visit_mut_module_items(m.body);
    const auto& noted = propagate.noted();
    stopped = walk_on_pool(noted.size(), [&](size_t i) { propagate.walk_noted(noted[i]); });
  }
  // The analyses of the dead-code elimination read the module by stretches of its items on the
  // pool.
  auto on_pool = [&](size_t n, absl::FunctionRef<void(size_t)> f) {
    if (auto at = walk_on_pool(n, f); at && !stopped) stopped = at;
  };
  opt::run_dce(m,
               opt::DceConfig{.retained_names = {},
                              .pure_names = config_.manual_pure_functions,
                              .remove_top_level = true,
                              .keep_bare_imports = !arkts,
                              .drop_unused_var_decls = arkts,
                              .assume_pure = config_.no_side_effects,
                              .pure_constructors = {}},
               unresolved_mark_, kBundleDceSpareBytes, on_pool);
  if (arkts) name_anonymous_defaults(m.body, default_mark_, HygieneContext::empty().apply_mark(unresolved_mark_));
  inject_platform_apis(config_, bundle, on_pool);
  {
    // The lowerings call helpers (the copy of an object rest, the check of an empty object
    // pattern). An ArkTS bundle carries their definitions, injected at the end with the entry's
    // other helpers; the Kotlin and Swift runtimes provide them under the same names.
    if (!bundle.helpers) bundle.helpers = std::make_shared<transforms::Helpers>();
    transforms::Helpers provided(true);
    transforms::HelpersScope helpers(arkts ? *bundle.helpers : provided);
    lower_for_targets(m, config_.target, what_to_lower(m.body, config_.target, on_pool));
  }
  if (config_.kvue_components) {
    pages::KvueBundleContext kvue;
    // The slot-data classes other packages' artifacts declare, as <package>.<class>.
    for (const auto& [package, slots] : config_.artifact_scoped_slots)
      for (const Atom& slot : slots) kvue.slot_data_table.insert({std::string(package.str()) + "." + std::string(slot.str()), HygieneContext()});
    if (auto done = pages::kvue_bundle_pass(kvue, m); !done) stop_at(std::move(done.error()));
    bundle.scoped_slots.clear();
    for (const auto& [name, ctxt] : kvue.slot_data_table) bundle.scoped_slots.push_back(name);
  }
  merge_native_imports(m);
  {
    const bool declares_exports = config_.target == TargetLanguage::Kotlin || config_.target == TargetLanguage::Swift;
    DeclaredExports exports;
    if (declares_exports) exports = declared_exports(m.body);
    PreservingRenamer renamer(std::move(exports.reserved), std::move(exports.kept));
    renamer.rename_module(m, on_pool);
    // The export would be a declaration of the file, and every read of the global would
    // read it instead.
    if (!renamer.held_names_read_free().empty()) {
      const Atom& name = renamer.held_names_read_free().front();
      auto refused = Diagnostic::error(fmt::format(
          "the entry exports `{}`, a name the bundle reads as a global; a {} file cannot declare it without hiding the "
          "global",
          name.str(), config_.target == TargetLanguage::Kotlin ? "Kotlin" : "Swift"));
      // Shown at the entry's export of the name.
      if (auto at = export_place(m.body, name)) refused.with_span(*at);
      stop_at(std::move(refused));
    }
  }
  qualify_member_shadowed_refs(config_, m);
  bundle.entry_default = entry_default_name(m.body, entry_ctxt);
  reset_bundle_contexts(m.body, on_pool);
  {
    auto f = transforms::fixer(config_.target);
    f.visit_mut_module(m);
  }
  if (bundle.helpers) {
    transforms::HelpersScope helpers(*bundle.helpers);
    // ArkTS takes no parameter without a type.
    transforms::inject_helpers(m, config_.target == TargetLanguage::ArkTS);
  }
  return stopped;
}

}  // namespace zek::bundler
