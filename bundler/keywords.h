#pragma once
// Renaming of bindings whose text is a hard keyword of the bundle's target language (Kotlin
// has 28; the other targets none): `is` becomes `kIs`, every use of the same binding the same
// new identifier. The new identifier carries a fresh mark, so it never meets one already in
// the source. Property names and labels keep their text. A binding's name is renamed wherever
// it stands, type syntax included: a class, enum, interface or type alias named `is` is named
// `kIs` in every annotation, type argument and heritage clause that refers to it as well.
#include <string_view>

#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>

#include "ast/ident_key.h"
#include "ast/nodes.h"
#include "visit/visitors.h"

namespace zek::bundler {

bool is_kotlin_hard_keyword(std::string_view text);

class KeywordRenamer : public visit::SkipTypes<visit::VisitMut> {
 public:
  explicit KeywordRenamer(ast::TargetLanguage target) : target_(target) {}

  // The new identifier for `id`, or none when it keeps its name.
  std::optional<ast::Ident> replacement_for(const ast::Ident& id);

  // A name read is renamed on the way into it.
  static constexpr std::uint64_t kEnterExprKinds = visit::kinds_of<ast::Expr, ast::Ident>();
  void enter_expr(ast::Expr& n) override;
  void visit_mut_pat(ast::Pat& n) override;
  void visit_mut_fn_decl(ast::FnDecl& n) override;
  void visit_mut_class_decl(ast::ClassDecl& n) override;
  void visit_mut_fn_expr(ast::FnExpr& n) override;
  void visit_mut_class_expr(ast::ClassExpr& n) override;
  void visit_mut_prop(ast::Prop& n) override;
  void visit_mut_prop_key(ast::PropKey& n) override;
  // A member's name is no binding: only a computed key is walked.
  void visit_mut_member_key(ast::MemberKey& n) override;
  void visit_mut_super_prop_expr(ast::SuperPropExpr& n) override;
  void visit_mut_object_pat_item(ast::ObjectPatItem& n) override;
  void visit_mut_import_decl(ast::ImportDecl& n) override;
  void visit_mut_named_export(ast::NamedExport& n) override;
  void visit_mut_export_named_specifier(ast::ExportNamedSpecifier& n) override;
  void visit_mut_export_default_decl(ast::ExportDefaultDecl& n) override;
  void visit_mut_constructor(ast::Constructor& n) override;
  void visit_mut_ctor_param(ast::CtorParam& n) override;
  // The dialect's decorator statement is not entered (an override of every statement's method
  // would nest per link of an else-if chain).
  void visit_mut_decorator_stmt(ast::DecoratorStmt&) override {}
  void visit_mut_ts_enum_decl(ast::TsEnumDecl& n) override;
  // Type syntax: names in it follow their bindings (see TypeNames in the source).
  void visit_mut_ts_type_ann(ast::TsTypeAnn& n) override;
  void visit_mut_ts_type_param_decl(ast::TsTypeParamDecl& n) override;
  void visit_mut_ts_type_param_instantiation(ast::TsTypeParamInstantiation& n) override;
  void visit_mut_ts_type(ast::TsType& n) override;
  void visit_mut_ts_interface_decl(ast::TsInterfaceDecl& n) override;
  void visit_mut_ts_type_alias_decl(ast::TsTypeAliasDecl& n) override;
  void visit_mut_ts_index_signature(ast::TsIndexSignature& n) override;
  void visit_mut_ts_import_equals_decl(ast::TsImportEqualsDecl&) override {}
  void visit_mut_ts_namespace_export_decl(ast::TsNamespaceExportDecl&) override {}

 private:
  friend class TypeNames;
  bool rename(ast::Ident& id);
  template <typename Node>
  void rename_in_types(Node& n);

  absl::flat_hash_map<ast::IdentKey, ast::Ident> replacements_;
  // Bindings that keep their name whatever it is: plain parameter properties, which name a
  // class property as well.
  absl::flat_hash_set<ast::IdentKey> kept_;
  ast::TargetLanguage target_;
};

}  // namespace zek::bundler
