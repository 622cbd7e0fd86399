// Finalization of a merged bundle: dead code goes, bindings that would print alike get
// distinct names, contexts are reset, parentheses restored and helpers injected.
#include <algorithm>

#include "bundler/bundler.h"
#include "bundler/context_reset.h"
#include "transforms/base/fixer.h"
#include "transforms/base/rename.h"
#include "transforms/base/resolver.h"
#include "transforms/optimization/dce.h"
#include "visit/visitors.h"

namespace zek::bundler {

using namespace zek::ast;

namespace {

// Names of the framework's runtime that a declaration keeps even where a free reference of the
// same text occurs.
constexpr std::string_view kPreservedNames[] = {"GenApp",           "CreateVueComponent", "VueComponent",
                                                "VueComponentOptions", "KivCloudDBElement",
                                                "KivSharedDataComponentStyleIsolation"};

bool is_preserved(std::string_view s) {
  return std::find(std::begin(kPreservedNames), std::end(kPreservedNames), s) != std::end(kPreservedNames);
}

// Every binding the bundle declares (top-level ones apart, in order), every name it uses, and
// the names of its free references.
class BindingCollector final : public visit::Visit {
 public:
  explicit BindingCollector(HygieneContext unresolved) : unresolved_(unresolved) {}

  std::vector<IdentKey> top_level;
  absl::flat_hash_set<IdentKey> top_level_set;
  std::vector<IdentKey> nested;
  absl::flat_hash_set<IdentKey> nested_set;
  absl::flat_hash_set<Atom> all_names;
  absl::flat_hash_set<Atom> free_names;

  void collect_top_level(const List<ModuleItem>& items) {
    for (const auto& item : items) {
      if (auto* d = item.get_if<ModuleDecl>()) {
        if (auto* imp = d->get_if<ImportDecl>()) {
          for (const auto& s : imp->specifiers) {
            if (auto* n = s.get_if<ImportNamedSpecifier>()) top(to_key(n->local));
            else if (auto* df = s.get_if<ImportDefaultSpecifier>()) top(to_key(df->local));
            else top(to_key(s.as<ImportStarAsSpecifier>().local));
          }
        } else if (auto* ed = d->get_if<ExportDecl>()) {
          decl(ed->decl);
        }
      } else if (auto* dl = item.as<Stmt>().get_if<Decl>()) {
        decl(*dl);
      }
    }
  }

  void visit_ident(const Ident& n) override {
    all_names.insert(n.sym);
    if (n.span.ctxt == unresolved_ && !is_preserved(n.sym.str())) free_names.insert(n.sym);
  }
  void visit_binding_ident(const BindingIdent& n) override {
    add_nested(to_key(n.id));
    visit::visit_children_with(n, *this);
  }
  void visit_fn_decl(const FnDecl& n) override {
    add_nested(to_key(n.ident));
    visit::visit_children_with(n, *this);
  }
  void visit_class_decl(const ClassDecl& n) override {
    add_nested(to_key(n.ident));
    visit::visit_children_with(n, *this);
  }
  void visit_fn_expr(const FnExpr& n) override {
    if (n.ident) add_nested(to_key(*n.ident));
    visit::visit_children_with(n, *this);
  }
  void visit_class_expr(const ClassExpr& n) override {
    if (n.ident) add_nested(to_key(*n.ident));
    visit::visit_children_with(n, *this);
  }

 private:
  void top(IdentKey k) {
    if (k.ctxt == HygieneContext::empty()) return;
    if (top_level_set.insert(k).second) top_level.push_back(std::move(k));
  }
  void add_nested(IdentKey k) {
    if (k.ctxt == HygieneContext::empty() || top_level_set.contains(k)) return;
    if (nested_set.insert(k).second) nested.push_back(std::move(k));
  }
  void decl(const Decl& d) {
    if (auto* c = d.get_if<ClassDecl>()) top(to_key(c->ident));
    else if (auto* f = d.get_if<FnDecl>()) top(to_key(f->ident));
    else if (auto* v = d.get_if<Box<VarDecl>>()) {
      std::vector<std::pair<Atom, HygieneContext>> names;
      for (const auto& dd : (*v)->decls) transforms::collect_binding_names(dd.name, names);
      for (auto& [sym, ctxt] : names) top(IdentKey{sym, ctxt});
    } else if (auto* e = d.get_if<Box<TsEnumDecl>>()) top(to_key((*e)->id));
    else if (auto* i = d.get_if<Box<TsInterfaceDecl>>()) top(to_key((*i)->id));
    else if (auto* t = d.get_if<Box<TsTypeAliasDecl>>()) top(to_key((*t)->id));
  }

  HygieneContext unresolved_;
};

// Bindings that would print with the same text while meaning different things get the
// "__" + number names: the first top-level binding of a text keeps it unless a free reference
// uses it; a nested binding that bears the name of a top-level one gets a new name, so that an
// identifier the merge put inside it still reaches the top-level binding.
void rename_bindings(Module& m, HygieneMark unresolved_mark) {
  BindingCollector c(HygieneContext::empty().apply_mark(unresolved_mark));
  c.collect_top_level(m.body);
  c.visit_module(m);

  absl::flat_hash_set<Atom> taken = c.free_names;
  absl::flat_hash_set<Atom> top_names;
  transforms::RenameTable table;
  absl::flat_hash_map<Atom, uint32_t> counters;
  auto fresh = [&](const Atom& base, bool avoid_all) {
    uint32_t& counter = counters[base];
    while (true) {
      Atom candidate = transforms::rename_candidate(base, counter);
      if (taken.contains(candidate)) continue;
      if (avoid_all && candidate != base && c.all_names.contains(candidate)) continue;
      return candidate;
    }
  };
  for (const IdentKey& k : c.top_level) {
    Atom name = fresh(k.sym, true);
    taken.insert(name);
    top_names.insert(name);
    if (name != k.sym) table.emplace(k, name);
  }
  for (const IdentKey& k : c.nested) {
    if (!top_names.contains(k.sym)) continue;
    uint32_t& counter = counters[k.sym];
    Atom name;
    do name = transforms::rename_candidate(k.sym, counter);
    while (name == k.sym || taken.contains(name) || c.all_names.contains(name));
    taken.insert(name);
    table.emplace(k, name);
  }
  if (table.empty()) return;
  transforms::RenameApplier applier(table);
  applier.visit_mut_module(m);
}

}  // namespace

void Bundler::finalize(Bundle& bundle) {
  HygieneGlobals::Scope scope(globals_);
  Module& m = bundle.module;
  const bool arkts = config_.target == TargetLanguage::ArkTS;
  opt::run_dce(m,
               opt::DceConfig{.retained_names = {},
                              .pure_names = config_.manual_pure_functions,
                              .remove_top_level = true,
                              .keep_bare_imports = !arkts,
                              .drop_unused_var_decls = arkts,
                              .assume_pure = config_.no_side_effects},
               unresolved_mark_);
  rename_bindings(m, unresolved_mark_);
  reset_bundle_contexts(m.body);
  {
    auto f = transforms::fixer(config_.target);
    f.visit_mut_module(m);
  }
  if (bundle.helpers) {
    transforms::HelpersScope helpers(*bundle.helpers);
    transforms::inject_helpers(m);
  }
}

}  // namespace zek::bundler
