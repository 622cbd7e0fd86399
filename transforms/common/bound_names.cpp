/*
 * Walks a module's syntax tree, types skipped, to record which names its declarations bind. Two
 * visitors do this for different ends: Collector passes binding nodes to a BoundNamesNoter, which
 * sorts the names into sets by kind, while BindingCounts raises the counts of names its caller has
 * put in a map beforehand. Neither looks at scopes, so equal names from unrelated functions fall
 * together. They also differ on enums: the first stops at the enum's name, the second goes on into
 * its members.
 */
#include "transforms/common/bound_names.h"

#include <algorithm>

#include "visit/visitors.h"

namespace zek::transforms {

using namespace zek::ast;

namespace {

// Private members count as well, and so does a static block although it has no name. A member kind
// not tested here, such as a constructor, gives false.
bool is_static_member(const ClassMember& m) {
  if (const auto* method = m.get_if<ClassMethod>()) return method->is_static;
  if (const auto* prop = m.get_if<ClassProp>()) return prop->is_static;
  if (const auto* method = m.get_if<PrivateMethod>()) return method->is_static;
  if (const auto* prop = m.get_if<PrivateProp>()) return prop->is_static;
  return m.is<StaticBlock>();
}

// The handlers that call back into SkipTypes do so to reach bindings nested below the node, such
// as a function's parameters and locals; without that call the walk would end at the node.
class Collector final : public visit::SkipTypes<visit::Visit> {
 public:
  BoundNamesNoter bound;

  void visit_class_decl(const ClassDecl& n) override {
    bound.class_decl(n);
    SkipTypes::visit_class_decl(n);
  }
  void visit_fn_decl(const FnDecl& n) override {
    bound.fn_decl(n);
    SkipTypes::visit_fn_decl(n);
  }
  void visit_binding_ident(const BindingIdent& n) override { bound.binding_ident(n); }
  void visit_fn_expr(const FnExpr& n) override {
    bound.fn_expr(n);
    SkipTypes::visit_fn_expr(n);
  }
  void visit_class_expr(const ClassExpr& n) override {
    bound.class_expr(n);
    SkipTypes::visit_class_expr(n);
  }
  // Must agree with BoundNamesOver, whose in_enum_ counter mutes the notes inside an enum:
  // descending here would make the two ways of collecting differ.
  void visit_ts_enum_decl(const TsEnumDecl& n) override { bound.ts_enum_decl(n); }
  void visit_import_named_specifier(const ImportNamedSpecifier& n) override { bound.import_local(n.local); }
  void visit_import_default_specifier(const ImportDefaultSpecifier& n) override { bound.import_local(n.local); }
  void visit_import_star_as_specifier(const ImportStarAsSpecifier& n) override { bound.import_local(n.local); }
  void visit_assign_pat_prop(const AssignPatProp& n) override {
    bound.assign_pat_prop(n);
    SkipTypes::visit_assign_pat_prop(n);
  }
  void visit_ts_module_decl(const TsModuleDecl& n) override {
    bound.ts_module_decl(n);
    SkipTypes::visit_ts_module_decl(n);
  }
};

class BindingCounts final : public visit::SkipTypes<visit::Visit> {
 public:
  explicit BindingCounts(absl::flat_hash_map<Atom, int>& counts) : counts_(counts) {}
  void visit_binding_ident(const BindingIdent& n) override { bind(n.id); }
  void visit_fn_decl(const FnDecl& n) override {
    bind(n.ident);
    visit::visit_children_with(n, *this);
  }
  void visit_class_decl(const ClassDecl& n) override {
    bind(n.ident);
    visit::visit_children_with(n, *this);
  }
  void visit_fn_expr(const FnExpr& n) override {
    if (n.ident) bind(*n.ident);
    visit::visit_children_with(n, *this);
  }
  void visit_class_expr(const ClassExpr& n) override {
    if (n.ident) bind(*n.ident);
    visit::visit_children_with(n, *this);
  }
  void visit_import_decl(const ImportDecl& n) override {
    for (const ImportSpec& spec : n.specifiers) {
      if (const auto* named = spec.get_if<ImportNamedSpecifier>()) bind(named->local);
      else if (const auto* def = spec.get_if<ImportDefaultSpecifier>()) bind(def->local);
      else bind(spec.as<ImportStarAsSpecifier>().local);
    }
  }
  void visit_ts_enum_decl(const TsEnumDecl& n) override {
    bind(n.id);
    visit::visit_children_with(n, *this);
  }
  void visit_ts_module_decl(const TsModuleDecl& n) override {
    if (const auto* id = n.id.get_if<Ident>()) bind(*id);
    visit::visit_children_with(n, *this);
  }

 private:
  void bind(const Ident& id) {
    // Looks the name up without inserting it, so the map's keys stay those the caller chose. With
    // {f: 0}, a function f and a parameter f elsewhere give {f: 2}, and a variable g adds no
    // entry.
    if (auto at = counts_.find(id.sym); at != counts_.end()) ++at->second;
  }
  absl::flat_hash_map<Atom, int>& counts_;
};

}  // namespace

void count_bindings(const List<ModuleItem>& items, absl::flat_hash_map<Atom, int>& counts) {
  BindingCounts count(counts);
  for (const ModuleItem& item : items) visit::visit_with(item, count);
}

void BoundNamesNoter::class_decl(const ClassDecl& n) {
  ++names.classes[n.ident.sym];
  // Static members stand in the companion list once they are moved there.
  const Class& c = *n.class_;
  // One class with statics is enough to put the name in the set, even where another class of the
  // same name has none.
  if (!c.companion.empty() || std::any_of(c.body.begin(), c.body.end(), is_static_member))
    names.classes_with_statics.insert(n.ident.sym);
}

BoundNames collect_bound_names(const List<ModuleItem>& items) {
  Collector collector;
  for (const auto& item : items) visit::visit_with(item, collector);
  return std::move(collector.bound.names);
}

void collect_bound_names_of_unmarked(const List<ModuleItem>& items, const std::vector<char>& walk, BoundNames& names) {
  Collector collector;
  collector.bound.names = std::move(names);
  // An item past the end of `walk` has no mark and is skipped like a marked one: with marks {1, 0}
  // and three items, only items[1] is visited.
  for (size_t i = 0; i < items.size(); ++i)
    if (i < walk.size() && !walk[i]) visit::visit_with(items[i], collector);
  names = std::move(collector.bound.names);
}

}  // namespace zek::transforms
