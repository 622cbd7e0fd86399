#pragma once
// Three small passes around ArkTS modules:
//  - EtsImportPathRewriter re-expresses the source of every import of an .ets, .js or .ts
//    file relative to the directory of the loader's target path (the HarmonyOS layout puts
//    a plugin entry "zeksdk/index.zek" one directory deeper, under app-harmony);
//  - EtsImportScanner gives every expression-bodied arrow a block that returns the
//    expression;
//  - EtsImportRewriter types an untyped binding whose default is a string, number or
//    boolean literal with the matching keyword type.
// The last two never enter type-level syntax.
#include <string>

#include "ast/nodes.h"
#include "visit/visitors.h"

namespace zek::transforms {

class EtsImportPathRewriter : public visit::SkipTypes<visit::VisitMut> {
 public:
  EtsImportPathRewriter(std::string root, std::string module_file, std::string target_file)
      : root_(std::move(root)), module_file_(std::move(module_file)), target_file_(std::move(target_file)) {}
  // An import's source is rewritten on the way into it, and nothing inside it is walked: made
  // of hooks, the rewriter can share its walk with the rows beside it.
  visit::Flow enter_import_decl(ast::ImportDecl& n) override {
    rewrite_import_decl(n);
    return visit::Flow::Skip;
  }
  void rewrite_import_decl(ast::ImportDecl& n);
  // The module's items: import declarations are the only nodes it rewrites.
  void run(ast::List<ast::ModuleItem>& items);

 private:
  std::string root_, module_file_, target_file_;
};

class EtsImportScanner : public visit::SkipTypes<visit::VisitMut> {
 public:
  visit::Flow enter_arrow_expr(ast::ArrowExpr& n) override {
    block_arrow_body(n);
    return visit::Flow::Descend;
  }
  void block_arrow_body(ast::ArrowExpr& n);
};

class EtsImportRewriter : public visit::SkipTypes<visit::VisitMut> {
 public:
  visit::Flow enter_assign_pat(ast::AssignPat& n) override {
    annotate_literal_type(n);
    return visit::Flow::Descend;
  }
  void annotate_literal_type(ast::AssignPat& n);
};

// The Kotlin and Swift pipelines run both over every item, the scanner first.
void run_ets_import_passes(ast::List<ast::ModuleItem>& items);

// Path steps of the rewriter, exposed for tests: "/" is the only separator.
std::string ets_path_join(std::string_view base, std::string_view appended);
std::string ets_path_parent(std::string_view path);

}  // namespace zek::transforms
