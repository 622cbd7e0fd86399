#include "transforms/common/module_exports.h"

#include "transforms/toolkit/build.h"

namespace zek::transforms {

using namespace zek::ast;
namespace tk = zek::toolkit;

namespace {

// const B = A; for export { A as B } (one named specifier, B neither A nor default).
std::optional<Stmt> as_renaming_const(const NamedExport& n) {
  if (n.src || n.specifiers.size() != 1) return std::nullopt;
  const auto* spec = n.specifiers[0].get_if<ExportNamedSpecifier>();
  const auto* orig = spec ? spec->orig.get_if<Ident>() : nullptr;
  const auto* exported = spec && spec->exported ? spec->exported->get_if<Ident>() : nullptr;
  if (!orig || !exported || exported->sym == orig->sym || exported->sym.str() == "default") return std::nullopt;
  return tk::var_decl({.span = {},
                       .kind = VarDeclKind::Const,
                       .name = Pat(BindingIdent{*exported, std::nullopt}),
                       .init = make_box(Expr(*orig))});
}

}  // namespace

void strip_module_exports(List<ModuleItem>& items) {
  for (auto& item : items) {
    auto* md = item.get_if<ModuleDecl>();
    auto* ne = md ? md->get_if<NamedExport>() : nullptr;
    if (!ne) continue;
    if (auto stmt = as_renaming_const(*ne)) item = ModuleItem(std::move(*stmt));
  }
  std::erase_if(items, [](const ModuleItem& item) {
    const auto* md = item.get_if<ModuleDecl>();
    if (!md) return false;
    switch (md->kind()) {
      case ModuleDecl::Kind::ExportDecl:
      case ModuleDecl::Kind::ExportNamed:
      case ModuleDecl::Kind::ExportDefaultDecl:
      case ModuleDecl::Kind::ExportDefaultExpr:
      case ModuleDecl::Kind::ExportAll: return true;
      default: return false;
    }
  });
}

}  // namespace zek::transforms
