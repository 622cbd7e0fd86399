#pragma once
// Rewrites the sources of imports and re-exports before the loader resolves them: configured
// aliases are replaced by their targets, and "@/" sources (written from the project root)
// become paths relative to the importing module. On Swift, imports of bare module names keep
// only their { a as b } specifiers, and namespace and default names the module reads. A source that an alias or "@/" would lead outside the
// project root is an error: the source stays as written and the error is recorded.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tsl/ordered_map.h>

#include "ast/nodes.h"
#include "transforms/common/unbound_imports.h"
#include "visit/visitors.h"

namespace zek::transforms {

using ImportAliasTable = tsl::ordered_map<Atom, Atom, std::hash<Atom>>;

struct ImportPathContext {
  std::string root;         // the project root directory
  std::string module_path;  // the importing module's file name
  ImportAliasTable aliases;
  ast::TargetLanguage target = ast::TargetLanguage::Kotlin;
};

struct ImportPathError {
  SourceSpan span;  // the source string's
  std::string message;
};

// The source with its alias replaced: the value of an equal key, otherwise the value of the
// longest key that begins the source followed by the rest of it; none when no key matches.
std::optional<std::string> resolve_import_alias(const ImportAliasTable& aliases, std::string_view source);

class ImportPathResolver : public visit::SkipTypes<visit::VisitMut> {
 public:
  explicit ImportPathResolver(const ImportPathContext& ctx);
  // A declaration's source is rewritten on the way into it, and nothing inside it is walked:
  // made of hooks, the resolver can share its walk with the rows beside it.
  visit::Flow enter_import_decl(ast::ImportDecl& n) override;
  visit::Flow enter_named_export(ast::NamedExport& n) override;
  visit::Flow enter_export_all(ast::ExportAll& n) override;

  std::vector<ImportPathError> errors;
  // On Swift: the namespace and default imports whose names the module reads (see
  // unbound_imports.h), which keep their specifiers.
  std::vector<UnboundImport> read_unbound;

 private:
  // Applies the alias and root steps to one source string.
  void resolve_source(ast::Str& src);
  // Whether `path`, read from the module's directory when relative, stays inside the root.
  bool inside_root(std::string_view path, bool from_root) const;

  const ImportPathContext& ctx_;
  std::string module_dir_;
};

// Runs the resolver over every item; the errors it met, in source order.
std::vector<ImportPathError> resolve_import_paths(ast::List<ast::ModuleItem>& items, const ImportPathContext& ctx);

}  // namespace zek::transforms
