#pragma once
// ArkTS reads the dialect's numeric type names (Int, Long, Double, ...) as `number` wherever
// they stand, declared names included: a module that declares a type of such a name, imports
// one, or exports a value so named would print `class number`, or a use of its own type as the
// primitive, or an export under another name. Each such declaration is refused at its name.
// A local value so named (a parameter, a variable, a function the module keeps to itself)
// reads `number` in every use alike, and keeps its meaning, unless the module binds `number`
// too, or a value of another such name (the two would then be one name): each is refused then,
// once the walk leaves the items.
// A local constant holding a class does not keep it either, since ArkTS declares the class
// under the constant's name.
// Made of hooks, so that it shares the walk of the rows before it.
#include <vector>

#include "common/atom.h"

#include "ast/nodes.h"
#include "common/diagnostics.h"
#include "visit/visitors.h"

namespace zek::arkts {

class NumericNamesDeclared : public visit::VisitMut {
 public:
  std::vector<Diagnostic> errors;

  visit::Flow enter_class_decl(ast::ClassDecl& n) override;
  visit::Flow enter_class_expr(ast::ClassExpr& n) override;
  visit::Flow enter_ts_interface_decl(ast::TsInterfaceDecl& n) override;
  visit::Flow enter_ts_type_alias_decl(ast::TsTypeAliasDecl& n) override;
  visit::Flow enter_ts_enum_decl(ast::TsEnumDecl& n) override;
  visit::Flow enter_ts_module_decl(ast::TsModuleDecl& n) override;
  visit::Flow enter_ts_type_param(ast::TsTypeParam& n) override;
  visit::Flow enter_import_named_specifier(ast::ImportNamedSpecifier& n) override;
  visit::Flow enter_import_default_specifier(ast::ImportDefaultSpecifier& n) override;
  visit::Flow enter_import_star_as_specifier(ast::ImportStarAsSpecifier& n) override;
  visit::Flow enter_ts_import_equals_decl(ast::TsImportEqualsDecl& n) override;
  visit::Flow enter_export_decl(ast::ExportDecl& n) override;
  visit::Flow enter_export_named_specifier(ast::ExportNamedSpecifier& n) override;
  // A constant holding a class becomes the class's declaration, named by the constant.
  visit::Flow enter_var_declarator(ast::VarDeclarator& n) override;
  // The local values: parameters, variables, functions.
  visit::Flow enter_binding_ident(ast::BindingIdent& n) override;
  visit::Flow enter_fn_decl(ast::FnDecl& n) override;
  visit::Flow enter_module_items(ast::List<ast::ModuleItem>& n) override;
  void leave_module_items(ast::List<ast::ModuleItem>& n) override;

 private:
  void refuse_if_numeric(const ast::Ident& id, const char* construct);
  void note_value(const ast::Ident& id);

  // Copies: the row after this one renames them in the same walk.
  std::vector<ast::Ident> numeric_values_;
  bool binds_number_ = false;
  int item_lists_ = 0;
};

}  // namespace zek::arkts
