/*
 * Drops repeated imports from a bundle's item list in two passes. BundleImportMerger first keys
 * the imports by source and names, keeps the first of each key and notes the hygiene contexts of
 * later ones. DeclarationNameFinder then moves identifiers carrying a noted context to that of the
 * import that stayed.
 */
#include "transforms/common/bundle_imports.h"

#include <algorithm>

namespace zek::transforms {

using namespace zek::ast;

// Symbol and context must both match, so a local variable that merely shares the name keeps its
// own context.
void DeclarationNameFinder::visit_mut_ident(Ident& n) {
  if (relinks.empty()) return;
  auto it = relinks.find(n.sym);
  if (it == relinks.end()) return;
  const auto& dups = it->second.duplicates;
  if (std::find(dups.begin(), dups.end(), n.span.ctxt) != dups.end()) n.span.ctxt = it->second.target;
}

namespace {

std::string_view ident_or_str_text(const IdentOrStr& n) {
  if (const auto* id = n.get_if<Ident>()) return id->sym.str();
  return n.as<Str>().value.str();
}

}  // namespace

bool BundleImportMerger::merge_import_specifier(ImportSpec& spec, std::string_view source) {
  if (spec.is<ImportStarAsSpecifier>()) return true;
  std::string key(source);
  const Ident* local = nullptr;
  bool is_default = false;
  if (const auto* named = spec.get_if<ImportNamedSpecifier>()) {
    local = &named->local;
    key += '.';
    if (named->imported) {
      key += ident_or_str_text(*named->imported);
      key += " as ";
    }
    key += local->sym.str();
  } else {
    local = &spec.as<ImportDefaultSpecifier>().local;
    is_default = true;
    // A default import Foo from "kit.Foo" gets the key "kit.Foo", the same as a named import { Foo
    // } from "kit", so the two merge; from "kit" it gets "kit as Foo".
    std::string suffix = "." + std::string(local->sym.str());
    key = source.ends_with(suffix) ? std::string(source) : std::string(source) + " as " + std::string(local->sym.str());
  }
  auto [it, inserted] = binding_keys.try_emplace(std::move(key), local->span.ctxt);
  if (inserted) return true;
  HygieneContext first = it->second;
  if (is_default && local->span.ctxt == first) return false;
  auto& entry = relinker.relinks[local->sym];
  if (entry.duplicates.empty()) entry.target = first;
  entry.duplicates.push_back(local->span.ctxt);
  return false;
}

bool BundleImportMerger::merge_import_decl(ModuleItem& item) {
  auto* decl = item.get_if<ModuleDecl>();
  auto* imp = decl ? decl->get_if<ImportDecl>() : nullptr;
  if (!imp) return true;
  Atom source = imp->src->value;
  // Tested before the path check below, so a repeated side-effect import of "./a" is dropped too.
  if (imp->specifiers.empty()) return seen_side_effect_sources.insert(source).second;
  std::string_view s = source.str();
  if (s.find('/') != s.npos || s.starts_with('.') || s.starts_with('@')) return true;
  std::erase_if(imp->specifiers, [&](ImportSpec& spec) { return !merge_import_specifier(spec, s); });
  // An import emptied by the merge must go, or it would stand as a side-effect import.
  return !imp->specifiers.empty();
}

void merge_bundle_imports(List<ModuleItem>& items) {
  BundleImportMerger merger;
  // Relinking waits for this pass to end, since a reference may stand above the duplicate import
  // it went through.
  std::erase_if(items, [&](ModuleItem& item) { return !merger.merge_import_decl(item); });
  if (merger.relinker.relinks.empty()) return;
  for (auto& item : items) visit::visit_mut_with(item, merger.relinker);
}

}  // namespace zek::transforms
