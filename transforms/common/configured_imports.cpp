/*
 * Edits the import declarations of a module's item list in place. Removing and adding work on the
 * given list alone, while the scanner filters a list with keep_item and then descends into the
 * exported namespaces that remain. Adding rests on plain text comparison: existing imports are
 * reduced to keys, and a configured text equal to none of them is imported.
 */
#include "transforms/common/configured_imports.h"

#include <algorithm>

#include "transforms/toolkit/syntax_builders.h"

namespace zek::transforms {

using namespace zek::ast;

namespace {

bool is_import(const ModuleItem& item) {
  const auto* md = item.get_if<ModuleDecl>();
  return md && md->is<ImportDecl>();
}

// The innermost block of a namespace declaration's body (a.b.c { ... } nests its names).
TsModuleBlock* innermost_block(Opt<TsNamespaceContent>& body) {
  // A declaration such as `declare module "x";` has no body, hence the null result that the caller
  // must test.
  if (!body) return nullptr;
  TsNamespaceContent* cur = &*body;
  while (auto* ns = cur->get_if<TsNamespaceDecl>()) cur = ns->body.get();
  return &cur->as<TsModuleBlock>();
}

}  // namespace

void remove_import_decls(List<ModuleItem>& items) { std::erase_if(items, is_import); }

void ensure_configured_imports(List<ModuleItem>& items, const std::vector<std::string>& configured) {
  if (configured.empty()) return;
  std::vector<std::string> covered;
  for (const auto& item : items) {
    if (!is_import(item)) continue;
    const auto& imp = item.as<ModuleDecl>().as<ImportDecl>();
    std::string_view src = imp.src->value.str();
    // A sole default import counts like a bare one: both give the key `m`. For `import d, { a }
    // from "m"` the loop below runs instead and gives only `m.a`; a namespace import gives no key.
    if (imp.specifiers.empty() || (imp.specifiers.size() == 1 && imp.specifiers[0].is<ImportDefaultSpecifier>())) {
      covered.emplace_back(src);
      continue;
    }
    for (const auto& spec : imp.specifiers) {
      const auto* named = spec.get_if<ImportNamedSpecifier>();
      if (!named) continue;
      // The key uses the exported name, so `{ a as b }` from `m` gives `m.a`; the local name
      // serves when nothing is renamed or the exported name is a string.
      const Ident* imported = named->imported ? named->imported->get_if<Ident>() : nullptr;
      covered.push_back(std::string(src) + "." + std::string((imported ? imported : &named->local)->sym.str()));
    }
  }
  // Inserted at the top from the last to the first, so they stand in the configured order.
  for (auto it = configured.rbegin(); it != configured.rend(); ++it) {
    if (std::find(covered.begin(), covered.end(), *it) != covered.end()) continue;
    items.insert(items.begin(), toolkit::make_import_decl(std::nullopt, *it));
  }
}

bool ModuleItemScanner::keep_item(const ModuleItem& item) const {
  if (const auto* s = item.get_if<Stmt>()) {
    const auto* d = s->get_if<Decl>();
    return !(d && d->is<Box<TsModuleDecl>>());
  }
  const auto* imp = item.as<ModuleDecl>().get_if<ImportDecl>();
  if (!imp || !sources_.contains(std::string(imp->src->value.str()))) return true;
  // A renamed binding ({ a as b }) is something the module uses under its own name.
  return std::any_of(imp->specifiers.begin(), imp->specifiers.end(), [](const ImportSpec& spec) {
    const auto* named = spec.get_if<ImportNamedSpecifier>();
    // One renamed binding keeps the whole declaration, its other specifiers included.
    return named && named->imported;
  });
}

void ModuleItemScanner::visit_mut_module_items(List<ModuleItem>& items) {
  sources_.insert("vue");
  // Filtering comes before the descent, so the loop below meets only items that stay.
  std::erase_if(items, [&](const ModuleItem& item) { return !keep_item(item); });
  for (auto& item : items) {
    auto* md = item.get_if<ModuleDecl>();
    auto* ed = md ? md->get_if<ExportDecl>() : nullptr;
    auto* mod = ed ? ed->decl.get_if<Box<TsModuleDecl>>() : nullptr;
    if (!mod) continue;
    if (TsModuleBlock* block = innermost_block((*mod)->body)) visit_mut_module_items(block->body);
  }
}

}  // namespace zek::transforms
