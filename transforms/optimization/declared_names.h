#pragma once
// DeclaredNameCollector: the identities (name plus hygiene context) of every name a piece of
// syntax declares at any depth: variable and parameter names, function and class declaration
// names, and import bindings. Identifiers in binding position are recorded only while the
// walk is in a declaration pattern; every expression clears that mode.
#include <optional>

#include <absl/container/flat_hash_set.h>

#include "ast/ident_key.h"
#include "visit/visitors.h"

namespace zek::opt {

using IdentKeySet = absl::flat_hash_set<ast::IdentKey>;

class DeclaredNameCollector : public visit::SkipTypes<visit::Visit> {
 public:
  // When present, only identifiers with exactly this context are recorded.
  std::optional<HygieneContext> only;
  IdentKeySet names;
  bool declaring = false;

  void add(const ast::Ident& id);

  void visit_binding_ident(const ast::BindingIdent& n) override;
  void visit_assign_pat_prop(const ast::AssignPatProp& n) override;
  void visit_var_declarator(const ast::VarDeclarator& n) override;
  void visit_param(const ast::Param& n) override;
  void visit_arrow_expr(const ast::ArrowExpr& n) override;
  void visit_assign_pat(const ast::AssignPat& n) override;
  void visit_key_value_pat_prop(const ast::KeyValuePatProp& n) override;
  void visit_pat(const ast::Pat& n) override;
  void visit_fn_decl(const ast::FnDecl& n) override;
  void visit_class_decl(const ast::ClassDecl& n) override;
  void visit_fn_expr(const ast::FnExpr& n) override;
  void visit_class_expr(const ast::ClassExpr& n) override;
  void visit_import_spec(const ast::ImportSpec& n) override;
  void visit_named_export(const ast::NamedExport& n) override;
  void visit_ts_import_equals_decl(const ast::TsImportEqualsDecl&) override {}
  void visit_ts_namespace_export_decl(const ast::TsNamespaceExportDecl&) override {}
  void visit_ts_enum_decl(const ast::TsEnumDecl& n) override;
  void visit_ts_module_decl(const ast::TsModuleDecl& n) override;
  void visit_ts_namespace_decl(const ast::TsNamespaceDecl& n) override;
};

IdentKeySet collect_declared_names(const ast::List<ast::ModuleItem>& items);
IdentKeySet collect_declared_names(const ast::Stmt& s);
IdentKeySet collect_declared_names(const ast::Expr& e);
IdentKeySet collect_declared_names(const ast::Function& f);
// The names a declaration pattern binds (the walk starts in declaration mode).
IdentKeySet collect_declared_names(const ast::Pat& p);

}  // namespace zek::opt
