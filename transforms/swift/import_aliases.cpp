/*
 * Turns renamed imports into declarations and leaves one import for each source. For import { A as
 * B } from "m" it adds a constant B = m.A, or a type alias B for m.A, using the source string as
 * the identifier. Aliases are collected before repeated imports are removed, because a removed
 * import may carry renames too; they are inserted last, once the positions are settled.
 */
#include "transforms/swift/import_aliases.h"

#include <algorithm>


#include "transforms/common/api_injection.h"
#include "transforms/toolkit/build.h"

namespace zek::swift {

using namespace zek::ast;

namespace {

const ImportDecl* import_of(const ModuleItem& item) {
  const auto* d = item.get_if<ModuleDecl>();
  return d ? d->get_if<ImportDecl>() : nullptr;
}

Ident plain_ident(Atom name) { return Ident{SourceSpan(), std::move(name), false}; }

// alias = source.name as a type alias or a constant, by the alias's form.
Stmt alias_decl(const Ident& alias, const Ident& imported, const Atom& source) {
  // The local alias decides the form, not the imported name: an options or callback type name
  // needs a type alias, since a constant cannot stand where a type is expected.
  const std::string_view a = alias.sym.str();
  if (transforms::is_kiv_options_type_name(a) || transforms::is_kiv_callback_type_name(a)) {
    TsEntityName name(Box<TsQualifiedName>(TsQualifiedName{TsEntityName(plain_ident(source)), plain_ident(imported.sym)}));
    TsTypeAliasDecl decl{SourceSpan(), false, plain_ident(alias.sym), std::nullopt,
                         Box<TsType>(TsType(TsTypeRef{SourceSpan(), std::move(name), std::nullopt}))};
    return Stmt(Decl(Box<TsTypeAliasDecl>(std::move(decl))));
  }
  Box<Expr> init = tk::member({.span = SourceSpan(),
                               .obj = tk::ident_expr({.span = SourceSpan(), .name = source}),
                               .prop = imported.sym});
  return tk::var_decl({.span = SourceSpan(),
                       .kind = VarDeclKind::Const,
                       .name = tk::binding({.span = SourceSpan(), .name = alias.sym}),
                       .init = std::move(init)});
}

}  // namespace

bool keep_first_import_of_source(absl::flat_hash_set<Atom>& kept, const ModuleItem& item) {
  const ImportDecl* import = import_of(item);
  if (!import) return true;
  // The insertion succeeds only for a source not seen before: for imports of m, n and m, the third
  // is refused. The caller must pass the same set for all items, in module order. Only the source
  // is compared, not the specifiers.
  return kept.insert(import->src->value).second;
}

void SwiftImportAliasRewriter::visit_mut_module(Module& module) {
  List<Stmt> aliases;
  for (const ModuleItem& item : module.body) {
    const ImportDecl* import = import_of(item);
    if (!import) continue;
    for (const ImportSpec& spec : import->specifiers) {
      const auto* named = spec.get_if<ImportNamedSpecifier>();
      // Default and namespace imports and names imported without a rename yield no alias, nor does
      // an imported name that is not an identifier.
      if (!named || !named->imported) continue;
      const auto* imported = named->imported->get_if<Ident>();
      if (!imported) continue;
      aliases.push_back(alias_decl(named->local, *imported, import->src->value));
    }
  }
  absl::flat_hash_set<Atom> kept;
  std::erase_if(module.body, [&](const ModuleItem& item) { return !keep_first_import_of_source(kept, item); });
  // This return comes after the removal, so repeated imports go even when there are no aliases.
  if (aliases.empty()) return;
  // Searched after the removal, which shifts the items. In a body of two imports and a function
  // the index is 2, so the aliases land before the function; with imports alone they go at the
  // end.
  auto first_other = std::ranges::find_if(module.body, [](const ModuleItem& item) { return !import_of(item); });
  const auto at = first_other - module.body.begin();
  List<ModuleItem> items;
  items.reserve(aliases.size());
  for (Stmt& s : aliases) items.push_back(ModuleItem(std::move(s)));
  module.body.insert(module.body.begin() + at, std::make_move_iterator(items.begin()),
                     std::make_move_iterator(items.end()));
}

void rewrite_import_aliases(Module& module) { SwiftImportAliasRewriter().visit_mut_module(module); }

}  // namespace zek::swift
