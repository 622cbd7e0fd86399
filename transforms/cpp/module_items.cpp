/*
 * Rebuilds a module's top-level list in one pass: the old list is moved aside, then each item is
 * moved back, replaced by a plain statement or left out, so what remains keeps its source order.
 */
#include "transforms/cpp/module_items.h"

#include "ast/placeholders.h"

namespace zek::cpp {

using namespace zek::ast;

namespace {

// The source names a header: its last two bytes are exactly ".h".
bool is_header_import(const ImportDecl& d) { return d.src->value.str().ends_with(".h"); }

}  // namespace

void lower_cpp_module_items(Module& module) {
  List<ModuleItem> items = std::move(module.body);
  module.body = List<ModuleItem>();
  // An old item yields at most one new item, so the old size bounds the new list.
  module.body.reserve(items.size());
  for (ModuleItem& item : items) {
    auto* d = item.get_if<ModuleDecl>();
    if (!d) {
      module.body.push_back(std::move(item));
      continue;
    }
    switch (d->kind()) {
      case ModuleDecl::Kind::Import:
        // d points into item, so the source is tested before item is moved from.
        if (is_header_import(d->as<ImportDecl>())) module.body.push_back(std::move(item));
        break;
      case ModuleDecl::Kind::ExportDecl:
        module.body.push_back(ModuleItem(Stmt(take(d->as<ExportDecl>().decl))));
        break;
      case ModuleDecl::Kind::ExportDefaultExpr:
        module.body.push_back(ModuleItem(Stmt(ExprStmt{SourceSpan(), std::move(d->as<ExportDefaultExpr>().expr)})));
        break;
      case ModuleDecl::Kind::ExportNamed:
      // Nothing is pushed, so these are dropped along with the old list.
      case ModuleDecl::Kind::ExportAll:
        break;
      case ModuleDecl::Kind::ExportDefaultDecl:
      case ModuleDecl::Kind::TsImportEquals:
      case ModuleDecl::Kind::TsExportAssignment:
      case ModuleDecl::Kind::TsNamespaceExport:
        module.body.push_back(std::move(item));
        break;
    }
  }
}

}  // namespace zek::cpp
