#pragma once
// Tags written in the comments in front of declarations become syntax the later passes read:
//  - "@default true|false" on an interface or type-literal property gives it that initial
//    value;
//  - "@JSON_FIELD" with a quoted name records the property's serialized name as a type
//    parameter "SerializedName_<name>" (and, on Kotlin, imports the annotation class);
//  - on Swift, "@implements {Codable}" / "{JSExport}" on an alias of a type literal appends
//    ":Codable" / ":JSExport" to the alias name, for the type-alias passes.
#include "ast/nodes.h"
#include "common/comments.h"
#include "visit/visitors.h"

namespace zek::transforms {

class DocCommentAnnotator : public visit::VisitMut {
 public:
  DocCommentAnnotator(const CommentStore& comments, ast::TargetLanguage target) : comments_(comments), target_(target) {}

  void visit_mut_ts_property_signature(ast::TsPropertySignature& n) override { annotate_property_signature(n); }
  void visit_mut_ts_type_alias_decl(ast::TsTypeAliasDecl& n) override { annotate_type_alias(n); }
  void visit_mut_export_decl(ast::ExportDecl& n) override { annotate_export_decl(n); }

  void annotate_property_signature(ast::TsPropertySignature& n);
  void annotate_type_alias(ast::TsTypeAliasDecl& n);
  void annotate_export_decl(ast::ExportDecl& n);

  bool uses_serialized_name = false;

 private:
  void apply_implements_tags(ast::TsTypeAliasDecl& n, SourcePos at);
  const CommentStore& comments_;
  ast::TargetLanguage target_;
};

void annotate_doc_comments(const CommentStore& comments, ast::TargetLanguage target,
                           ast::List<ast::ModuleItem>& items);

// The import declaration `import <local> from "<source>"` (no specifier without a name).
ast::ModuleItem make_default_import_decl(std::optional<Atom> local, std::string_view source);

}  // namespace zek::transforms
