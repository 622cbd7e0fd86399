#include "transforms/common/module_exports.h"

#include <absl/container/flat_hash_map.h>

#include "ast/ident_key.h"
#include "transforms/toolkit/build.h"
#include "utils/decl_ids.h"

namespace zek::transforms {

using namespace zek::ast;
namespace tk = zek::toolkit;

namespace {

// The type parameter names of the module's top-level interfaces, type aliases and enums, less
// the names a value shares (a class, function or variable). A name exported under another name
// is a value unless it is one of these.
using TypeDecls = absl::flat_hash_map<IdentKey, std::vector<Ident>>;

std::vector<Ident> param_names(const Opt<Box<TsTypeParamDecl>>& params) {
  std::vector<Ident> out;
  if (params)
    for (const TsTypeParam& p : (*params)->params) out.push_back(p.name);
  return out;
}

TypeDecls type_decls(const List<ModuleItem>& items) {
  TypeDecls out;
  std::vector<Ident> values;
  for (const ModuleItem& item : items) {
    const auto* s = item.get_if<Stmt>();
    const auto* d = s ? s->get_if<Decl>() : nullptr;
    if (!d) continue;
    if (const auto* i = d->get_if<Box<TsInterfaceDecl>>()) out.emplace(to_key((*i)->id), param_names((*i)->type_params));
    else if (const auto* a = d->get_if<Box<TsTypeAliasDecl>>()) out.emplace(to_key((*a)->id), param_names((*a)->type_params));
    else if (const auto* e = d->get_if<Box<TsEnumDecl>>()) out.emplace(to_key((*e)->id), std::vector<Ident>{});
    else for (Ident& id : utils::decl_value_idents(*d)) values.push_back(std::move(id));
  }
  for (const Ident& id : values) out.erase(to_key(id));
  return out;
}

// type B<T...> = A<T...>; for a type exported as B. Kotlin and Swift take no bounds on an
// alias's parameters, so only their names are repeated.
Stmt renaming_type(const Ident& orig, const Ident& exported, const std::vector<Ident>& params) {
  TsTypeRef ref{orig.span, TsEntityName(orig), std::nullopt};
  Opt<Box<TsTypeParamDecl>> own;
  if (!params.empty()) {
    List<TsTypeParam> names;
    List<Box<TsType>> args;
    for (const Ident& p : params) {
      names.push_back(TsTypeParam{p.span, p, false, false, false, std::nullopt, std::nullopt});
      args.push_back(make_box(TsType(TsTypeRef{p.span, TsEntityName(p), std::nullopt})));
    }
    own = make_box(TsTypeParamDecl{SourceSpan(), std::move(names)});
    ref.type_params = make_box(TsTypeParamInstantiation{SourceSpan(), std::move(args)});
  }
  return Stmt(Decl(make_box(TsTypeAliasDecl{exported.span, false, exported, std::move(own), make_box(TsType(std::move(ref)))})));
}

// const B = A; (or the type alias above) for each export { A as B } of the list, B neither A
// nor default. Every such name must stay: the printed file exports what it declares.
List<Stmt> renaming_decls(const NamedExport& n, const TypeDecls& types) {
  List<Stmt> out;
  if (n.src) return out;
  for (const ExportSpec& s : n.specifiers) {
    const auto* spec = s.get_if<ExportNamedSpecifier>();
    const auto* orig = spec ? spec->orig.get_if<Ident>() : nullptr;
    const auto* exported = spec && spec->exported ? spec->exported->get_if<Ident>() : nullptr;
    if (!orig || !exported || exported->sym == orig->sym || exported->sym.str() == "default") continue;
    if (auto t = types.find(to_key(*orig)); t != types.end()) {
      out.push_back(renaming_type(*orig, *exported, t->second));
      continue;
    }
    out.push_back(tk::var_decl({.span = {},
                                .kind = VarDeclKind::Const,
                                .name = Pat(BindingIdent{*exported, std::nullopt}),
                                .init = make_box(Expr(*orig))}));
  }
  return out;
}

bool is_export_item(const ModuleItem& item) {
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
}

}  // namespace

void strip_module_exports(List<ModuleItem>& items) {
  const TypeDecls types = type_decls(items);
  List<ModuleItem> out;
  out.reserve(items.size());
  for (auto& item : items) {
    const auto* md = item.get_if<ModuleDecl>();
    if (const auto* ne = md ? md->get_if<NamedExport>() : nullptr)
      for (Stmt& s : renaming_decls(*ne, types)) out.push_back(ModuleItem(std::move(s)));
    if (!is_export_item(item)) out.push_back(std::move(item));
  }
  items = std::move(out);
}

}  // namespace zek::transforms
