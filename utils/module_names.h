#pragma once
// ModuleNameSetBuilder: the read-only visitor that gathers what a module declares for the
// Kotlin and Swift analyses: its interfaces, classes, type aliases of function types and of
// type literals, and the alias names of its named exports. It walks everything, types
// included, so declarations at every depth are found: items, exports, blocks, function bodies
// and namespaces. Tables keep first-insertion order; a later declaration of a name replaces
// the recorded value in place. Callers may seed the tables before the walk.
#include <tsl/ordered_map.h>
#include <tsl/ordered_set.h>

#include "visit/visitors.h"

namespace zek::utils {

class ModuleNameSetBuilder : public visit::Visit {
 public:
  // The names after `as` of named export specifiers, when they are identifiers.
  tsl::ordered_set<Atom> export_names;
  // Type aliases of a function type (not a constructor type): the function type.
  tsl::ordered_map<Atom, ast::TsFnType> fn_type_aliases;
  // Type aliases of a type literal: the literal's members.
  tsl::ordered_map<Atom, ast::List<ast::TsInterfaceMember>> type_lit_aliases;
  // Class declarations: the class.
  tsl::ordered_map<Atom, ast::Class> class_decls;
  // Interface declarations, a default-exported one included: the declaration.
  tsl::ordered_map<Atom, ast::TsInterfaceDecl> interface_decls;

  void visit_class_decl(const ast::ClassDecl& n) override;
  void visit_ts_interface_decl(const ast::TsInterfaceDecl& n) override;
  void visit_ts_type_alias_decl(const ast::TsTypeAliasDecl& n) override;
  void visit_named_export(const ast::NamedExport& n) override;
};

}  // namespace zek::utils
