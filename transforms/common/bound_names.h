#pragma once
// What binds the names of a module, read by the passes that turn a class named as a value into
// the target's class reference: the rewrite is sound only for a name that a class declaration
// binds and nothing else does, since a reference to any other binding is no class. Each road
// decides from these sets what counts as binding the name otherwise.
#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>

#include <vector>

#include "ast/nodes.h"

namespace zek::transforms {

struct BoundNames {
  // Class declarations, with how many bind each name; of those, the names of a class with
  // static members or a companion list.
  absl::flat_hash_map<Atom, int> classes;
  absl::flat_hash_set<Atom> classes_with_statics;
  // Function declarations, with how many bind each name; of those, the names of one with type
  // parameters.
  absl::flat_hash_map<Atom, int> functions;
  absl::flat_hash_set<Atom> generic_functions;
  // Enum declarations, with how many bind each name.
  absl::flat_hash_map<Atom, int> enums;
  // Variables, parameters and the other binding names of patterns, named function and class
  // expressions (their names are their own only inside them), and imports.
  absl::flat_hash_set<Atom> others;
  // Shorthand properties of object patterns (`{ a }`, `{ a = 1 }`), and namespaces.
  absl::flat_hash_set<Atom> shorthand_pattern_keys;
  absl::flat_hash_set<Atom> namespaces;
};

// The names bound anywhere in `items` and below them (types left out).
BoundNames collect_bound_names(const ast::List<ast::ModuleItem>& items);
// The same of the items `walk` does not mark (one mark per item), added to `names`.
void collect_bound_names_of_unmarked(const ast::List<ast::ModuleItem>& items, const std::vector<char>& walk,
                                     BoundNames& names);

// How many declarations in `items` and below them bind each name of `counts` (a parameter, a
// variable or another binding name of a pattern, a function, a class, a named function or class
// expression, an import, an enum or a namespace), types aside: added to its count. Names not in
// `counts` are not looked at. A road that gives a function's parameters what the calls of its
// name pass does so only where one declaration binds the name.
void count_bindings(const ast::List<ast::ModuleItem>& items, absl::flat_hash_map<ast::Atom, int>& counts);

// What each kind of binding node adds to the names; the walks call these as they meet one.
struct BoundNamesNoter {
  BoundNames names;
  void class_decl(const ast::ClassDecl& n);
  void fn_decl(const ast::FnDecl& n) {
    ++names.functions[n.ident.sym];
    const auto& type_params = n.function->type_params;
    if (type_params && !(*type_params)->params.empty()) names.generic_functions.insert(n.ident.sym);
  }
  void binding_ident(const ast::BindingIdent& n) { names.others.insert(n.id.sym); }
  void fn_expr(const ast::FnExpr& n) {
    if (n.ident) names.others.insert(n.ident->sym);
  }
  void class_expr(const ast::ClassExpr& n) {
    if (n.ident) names.others.insert(n.ident->sym);
  }
  // An enum declaration binds its name; nothing inside it counts.
  void ts_enum_decl(const ast::TsEnumDecl& n) { ++names.enums[n.id.sym]; }
  void import_local(const ast::Ident& local) { names.others.insert(local.sym); }
  void assign_pat_prop(const ast::AssignPatProp& n) { names.shorthand_pattern_keys.insert(n.key.sym); }
  void ts_module_decl(const ast::TsModuleDecl& n) {
    if (const auto* id = n.id.get_if<ast::Ident>()) names.namespaces.insert(id->sym);
  }
};

// The pass `Base` (a SkipTypes<VisitMut> walk) with the names bound in what it walks read on
// the way, as collect_bound_names reads them: for a pass whose walk binds and unbinds nothing,
// the names are those of the tree after it as well as before.
template <typename Base>
class BoundNamesOver : public Base {
 public:
  using Base::Base;
  BoundNamesNoter bound;

  void visit_mut_class_decl(ast::ClassDecl& n) override {
    if (!in_enum_) bound.class_decl(n);
    Base::visit_mut_class_decl(n);
  }
  void visit_mut_fn_decl(ast::FnDecl& n) override {
    if (!in_enum_) bound.fn_decl(n);
    Base::visit_mut_fn_decl(n);
  }
  void visit_mut_binding_ident(ast::BindingIdent& n) override {
    if (!in_enum_) bound.binding_ident(n);
    Base::visit_mut_binding_ident(n);
  }
  void visit_mut_fn_expr(ast::FnExpr& n) override {
    if (!in_enum_) bound.fn_expr(n);
    Base::visit_mut_fn_expr(n);
  }
  void visit_mut_class_expr(ast::ClassExpr& n) override {
    if (!in_enum_) bound.class_expr(n);
    Base::visit_mut_class_expr(n);
  }
  void visit_mut_ts_enum_decl(ast::TsEnumDecl& n) override {
    if (!in_enum_) bound.ts_enum_decl(n);
    ++in_enum_;
    Base::visit_mut_ts_enum_decl(n);
    --in_enum_;
  }
  void visit_mut_import_named_specifier(ast::ImportNamedSpecifier& n) override {
    if (!in_enum_) bound.import_local(n.local);
    Base::visit_mut_import_named_specifier(n);
  }
  void visit_mut_import_default_specifier(ast::ImportDefaultSpecifier& n) override {
    if (!in_enum_) bound.import_local(n.local);
    Base::visit_mut_import_default_specifier(n);
  }
  void visit_mut_import_star_as_specifier(ast::ImportStarAsSpecifier& n) override {
    if (!in_enum_) bound.import_local(n.local);
    Base::visit_mut_import_star_as_specifier(n);
  }
  void visit_mut_assign_pat_prop(ast::AssignPatProp& n) override {
    if (!in_enum_) bound.assign_pat_prop(n);
    Base::visit_mut_assign_pat_prop(n);
  }
  void visit_mut_ts_module_decl(ast::TsModuleDecl& n) override {
    if (!in_enum_) bound.ts_module_decl(n);
    Base::visit_mut_ts_module_decl(n);
  }

 private:
  // Inside an enum declaration, whose members' values collect_bound_names does not read.
  int in_enum_ = 0;
};

}  // namespace zek::transforms
