#pragma once
// ArkTS imports name a module without its file extension: a trailing ".ets", ".js" or ".ts"
// (matched at the end of the source text, case-sensitively) is cut from the source of every
// import declaration. Re-exports and dynamic import() calls keep their sources. A source that
// changes loses its written spelling, so the printer quotes the new text itself.
#include <optional>
#include <string_view>

#include "ast/nodes.h"
#include "visit/visitors.h"

namespace zek::arkts {

class EtsImportExtRewriter : public visit::SkipTypes<visit::VisitMut> {
 public:
  // The source is all it rewrites: nothing below the declaration is walked.
  visit::Flow enter_import_decl(ast::ImportDecl& n) override;
};

// The source text without its last ".ets", ".js" or ".ts"; none when it has none.
std::optional<std::string_view> import_source_without_extension(std::string_view source);

void strip_import_extensions(ast::List<ast::ModuleItem>& items);

}  // namespace zek::arkts
