#pragma once
// Passes over declaration files (".d.ts" inputs). ExportDeclCollector drops variables declared
// with an object type literal and no value: they describe shapes, which the targets take from
// the type aliases instead. DeclarationRewriter, for Swift, drops the null part of a Map's value
// type (Map<K, V | null> becomes Map<K, V>), since a Swift dictionary already answers nil for
// a missing key.
#include "ast/nodes.h"
#include "visit/visitors.h"

namespace zek::transforms {

class ExportDeclCollector : public visit::VisitMut {
 public:
  void visit_mut_module_items(ast::List<ast::ModuleItem>& n) override;
};

class DeclarationRewriter : public visit::VisitMut {
 public:
  // Only the interface's members: its extends list and type parameters are not entered.
  void visit_mut_ts_interface_decl(ast::TsInterfaceDecl& n) override;
  void visit_mut_ts_type_ref(ast::TsTypeRef& n) override;
};

// The walk that loads a declaration file for Swift: only interface members are rewritten (each
// with a DeclarationRewriter); Map types anywhere else stay as written.
class DeclarationInterfaceRewriter : public visit::VisitMut {
 public:
  void visit_mut_ts_interface_decl(ast::TsInterfaceDecl& n) override;
};

void collect_export_decls(ast::List<ast::ModuleItem>& items);
void rewrite_declaration_maps(ast::List<ast::ModuleItem>& items);
void rewrite_declaration_interfaces(ast::List<ast::ModuleItem>& items);

}  // namespace zek::transforms
