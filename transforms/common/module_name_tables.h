#pragma once
// The name tables of a module that later Kotlin and Swift passes look things up in: the
// aliases its named exports export under, its function-type aliases, object-type aliases,
// classes and interfaces. Also UsedIdentCollector, which finds the declared types a type
// reference reaches, and has_fn_member. Tables keep insertion order (a later entry of a name
// replaces the earlier one in place), so anything that lists them is deterministic.
#include <vector>

#include <tsl/ordered_map.h>
#include <tsl/ordered_set.h>

#include "ast/nodes.h"
#include "transforms/common/param_shapes.h"
#include "visit/visitors.h"

namespace zek::transforms {

using AtomSet = tsl::ordered_set<Atom, std::hash<Atom>>;

struct FnTypeAliasSig {
  ast::List<ast::Param> params;
  ast::Box<ast::TsTypeAnn> return_type;
  std::vector<Atom> type_params;
};

struct ModuleNameTables {
  AtomSet exported_aliases;
  tsl::ordered_map<Atom, FnTypeAliasSig, std::hash<Atom>> fn_type_aliases;
  tsl::ordered_map<Atom, ast::List<ast::TsInterfaceMember>, std::hash<Atom>> object_types;
  tsl::ordered_map<Atom, ast::Class, std::hash<Atom>> classes;
  tsl::ordered_map<Atom, ast::TsInterfaceDecl, std::hash<Atom>> interfaces;
};

// Fills `tables` from the module; its object-type table, filled by the caller beforehand,
// is kept and extended.
void collect_module_names(ModuleNameTables& tables, const ast::Module& module);

// What one declaration adds to the tables, for a walk that collects them on its own way: a
// function-type alias its signature, an object-type alias its members (a later alias of a name
// replaces an earlier one in its place); a named export the aliases it exports under.
void record_type_alias(const ast::TsTypeAliasDecl& n, decltype(ModuleNameTables::fn_type_aliases)& fn_type_aliases,
                       decltype(ModuleNameTables::object_types)& object_types);
void record_exported_aliases(const ast::NamedExport& n, AtomSet& exported_aliases);

class ModuleNameSetBuilder : public visit::Visit {
 public:
  ModuleNameTables tables;

  void visit_ts_interface_decl(const ast::TsInterfaceDecl& n) override { record_name(n); }
  void visit_ts_type_alias_decl(const ast::TsTypeAliasDecl& n) override { record_fn_typed_name(n); }
  void visit_class_decl(const ast::ClassDecl& n) override { record_decl_name(n); }
  void visit_named_export(const ast::NamedExport& n) override { record_export_names(n); }

  void record_name(const ast::TsInterfaceDecl& n);
  void record_fn_typed_name(const ast::TsTypeAliasDecl& n);
  void record_decl_name(const ast::ClassDecl& n);
  void record_export_names(const ast::NamedExport& n);
};

class UsedIdentCollector : public visit::Visit {
 public:
  UsedIdentCollector(const tsl::ordered_map<Atom, ast::List<ast::TsInterfaceMember>, std::hash<Atom>>& object_types,
                     const AtomSet& fn_aliases, AtomSet& out,
                     const tsl::ordered_map<Atom, ast::Class, std::hash<Atom>>& classes, bool callable_only,
                     bool array_members)
      : object_types_(object_types), fn_aliases_(fn_aliases), out_(out), classes_(classes),
        callable_only_(callable_only), array_members_(array_members) {}
  void visit_ts_type_ref(const ast::TsTypeRef& n) override { inspect_ts_type_ref(n); }
  void inspect_ts_type_ref(const ast::TsTypeRef& n);

 private:
  const tsl::ordered_map<Atom, ast::List<ast::TsInterfaceMember>, std::hash<Atom>>& object_types_;
  const AtomSet& fn_aliases_;
  AtomSet& out_;
  const tsl::ordered_map<Atom, ast::Class, std::hash<Atom>>& classes_;
  bool callable_only_;
  bool array_members_;
  // Names whose members are being walked or were walked without being recorded: walking
  // them again adds nothing, and stops a type that references itself.
  AtomSet examined_;
};

bool has_fn_member(const ast::List<ast::TsInterfaceMember>& members, const AtomSet& fn_aliases);

// Shared type questions: a function type or a reference to one of the aliases (through
// optional, parenthesized and union types); the element type name of an array of a named
// type (T[], Array<T>, ZEKArray<T>).
bool is_fn_type_or_alias(const ast::TsType& t, const AtomSet& fn_aliases);
std::optional<Atom> array_element_type_name(const ast::TsType& t);

}  // namespace zek::transforms
