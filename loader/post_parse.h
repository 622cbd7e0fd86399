#pragma once
// The passes every parsed module of a bundle goes through before the bundler sees it, as a
// chain table (chain/pass_chain.h) whose rows run in one fixed order: global inlining; the
// component classes of page and plugin components; the target's import or overload handling;
// automatic imports; extension-API imports; doc comments; declaration files; dropped imports;
// import paths; source positions and console locations; the expression and branch simplifiers.
//
// Runs on the load's thread with the load's Helpers record and diagnostic handler current and
// the environment's hygiene store installed. Problems the passes find are diagnostics, which
// the load turns into its error; the returned error is for what this build cannot do (the
// component classes are not built yet) and for a tree too deeply nested to walk, which the
// chain finds after each row.
#include <expected>
#include <string>

#include "ast/nodes.h"
#include "common/comments.h"
#include "common/error_chain.h"
#include "common/source_files.h"
#include "loader/loader_options.h"
#include "loader/parse_source.h"

namespace zek::loader {

struct LoaderPassContext {
  ast::Module& module;
  // The module's path relative to `root`.
  std::string asset_rel;
  // The display text of the module's name.
  std::string name_text;
  SourceFileRef source_file;
  // The map that registered the source file (for line and column lookups).
  const SourceFileMap& files;
  // The module-relative path (relative to the entry's directory for an "index.module.zek"
  // entry, else to `root`).
  std::string module_rel;
  // The comments the parse collected for this module.
  const CommentStore& comments;
};

std::expected<void, ErrorChain> transform_module(LoaderPassContext& ctx, const LoaderOptions& options);

// The forms of the module at `asset_rel` that the parser reports but these passes rewrite: the
// type query of a page component's instance type, which the kvue file pass retypes when the
// kvueGenDefaultAs option names the component's variable.
RewrittenForms rewritten_forms(std::string_view asset_rel, const LoaderOptions& options);

}  // namespace zek::loader
