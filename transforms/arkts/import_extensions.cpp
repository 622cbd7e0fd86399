#include "transforms/arkts/import_extensions.h"

namespace zek::arkts {

using namespace zek::ast;

std::optional<std::string_view> import_source_without_extension(std::string_view source) {
  for (std::string_view ext : {".ets", ".js", ".ts"})
    if (source.ends_with(ext)) return source.substr(0, source.size() - ext.size());
  return std::nullopt;
}

visit::Flow EtsImportExtRewriter::enter_import_decl(ImportDecl& n) {
  if (auto cut = import_source_without_extension(n.src->value.str()))
    n.src = Box<Str>(Str{n.src->span, Atom(*cut), std::nullopt});
  return visit::Flow::Skip;
}

void strip_import_extensions(List<ModuleItem>& items) {
  // Every item is walked, not only the module's own imports: the block of a declared module
  // or namespace holds import declarations of its own.
  EtsImportExtRewriter pass;
  visit::visit_mut_with(items, pass);
}

}  // namespace zek::arkts
