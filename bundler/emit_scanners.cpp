/*
 * Collects the identifier aliases of export lists during a tree walk, then visits each list's
 * children so the walk goes on below it.
 */
#include "bundler/emit_scanners.h"

namespace zek::bundler {

using namespace zek::ast;

void ArkTsEmitScanner::visit_named_export(const NamedExport& n) {
  for (const ExportSpec& s : n.specifiers) {
    const auto* named = s.get_if<ExportNamedSpecifier>();
    if (!named || !named->exported) continue;
    if (const auto* id = named->exported->get_if<Ident>()) export_aliases.emplace_back(id->sym.str());
  }
  visit::visit_children_with(n, *this);
}

}  // namespace zek::bundler
