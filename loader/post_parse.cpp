#include "loader/post_parse.h"

#include "common/diagnostics.h"
#include "transforms/common/auto_imports.h"
#include "transforms/common/configured_imports.h"
#include "transforms/common/console_calls.h"
#include "transforms/common/declaration_files.h"
#include "transforms/common/doc_comments.h"
#include "transforms/common/ets_imports.h"
#include "transforms/common/global_functions.h"
#include "transforms/common/import_paths.h"
#include "transforms/common/overloads.h"
#include "transforms/common/source_positions.h"
#include "transforms/optimization/branch_simplifier.h"
#include "transforms/optimization/expr_simplifier.h"
#include "transforms/optimization/global_inlining.h"
#include "visit/visitors.h"

namespace zek::loader {

namespace {

using ast::TargetLanguage;

ErrorChain unavailable(std::string_view pass) {
  return ErrorChain::message(std::string(pass) + " is not available in this build");
}

// The extension-API import scan looks at the imports of the configured plug-in modules: a
// source that names one of `kivModules` (whole, or as a path component) or starts with the
// configured prefix.
bool imports_ext_api_module(const ast::List<ast::ModuleItem>& items, const LoaderOptions& options) {
  if (options.kiv_modules.empty() && !options.kiv_modules_prefix) return false;
  auto names_module = [&](std::string_view src) {
    if (options.kiv_modules_prefix && src.starts_with(options.kiv_modules_prefix->str())) return true;
    for (const Atom& m : options.kiv_modules) {
      std::string_view name = m.str();
      if (name.empty()) continue;
      for (size_t at = src.find(name); at != std::string_view::npos; at = src.find(name, at + 1)) {
        bool starts = at == 0 || src[at - 1] == '/';
        bool ends = at + name.size() == src.size() || src[at + name.size()] == '/';
        if (starts && ends) return true;
      }
    }
    return false;
  };
  for (const ast::ModuleItem& item : items) {
    const auto* decl = item.get_if<ast::ModuleDecl>();
    if (!decl) continue;
    const ast::Str* src = nullptr;
    if (const auto* i = decl->get_if<ast::ImportDecl>()) src = i->src.get();
    else if (const auto* n = decl->get_if<ast::NamedExport>(); n && n->src) src = n->src->get();
    else if (const auto* a = decl->get_if<ast::ExportAll>()) src = a->src.get();
    if (src && names_module(src->value.str())) return true;
  }
  return false;
}

// The output path the ArkTS import sources are written relative to: `outDir` and
// `output_file` joined by exactly one "/".
std::string arkts_output_path(const LoaderOptions& options) {
  std::string_view file = options.output_file;
  if (file.starts_with('/')) file.remove_prefix(1);
  std::string out = options.out_dir;
  if (!out.empty() && !out.ends_with('/')) out += '/';
  out += file;
  return out;
}

}  // namespace

std::expected<void, ErrorChain> transform_module(LoaderPassContext& ctx, const LoaderOptions& options) {
  ast::List<ast::ModuleItem>& items = ctx.module.body;
  const TargetLanguage target = options.target;
  visit::take_walk_too_deep();  // a stale state of an earlier walk on this thread is not ours
  auto walked = [&]() -> std::expected<void, ErrorChain> {
    if (visit::take_walk_too_deep()) return std::unexpected(ErrorChain::message(visit::kTooDeeplyNested));
    return {};
  };

  {
    opt::GlobalInliner inliner = opt::GlobalInliner::from_options(options.globals);
    inliner.visit_mut_module_items(items);
  }
  if (auto ok = walked(); !ok) return ok;

  // Components: page components (".kvue", or ".vue" outside a plug-in build) and the ".vue"
  // files of a plug-in become generated classes. Their passes are not built yet.
  const bool plugin = options.plugin_id && !options.plugin_id->empty();
  const bool kvue = ctx.asset_rel.find(".kvue") != std::string::npos;
  const bool vue = ctx.asset_rel.find(".vue") != std::string::npos;
  const bool is_component = kvue || vue;
  if (plugin) {
    if (ctx.name_text.ends_with(".vue")) return std::unexpected(unavailable("transform_native_component"));
  } else if (kvue || vue) {
    return std::unexpected(unavailable("transform_kvue_component"));
  }

  if (target == TargetLanguage::ArkTS) {
    transforms::EtsImportPathRewriter(options.root, ctx.asset_rel, arkts_output_path(options)).run(items);
  } else if (target == TargetLanguage::Kotlin || target == TargetLanguage::Swift) {
    transforms::lower_overload_signatures(target, items);
  }
  if (auto ok = walked(); !ok) return ok;

  transforms::auto_import(options.auto_imports, items);
  if (imports_ext_api_module(items, options)) return std::unexpected(unavailable("scan_ext_api_imports"));
  transforms::annotate_doc_comments(ctx.comments, target, items);
  if (auto ok = walked(); !ok) return ok;

  if (ctx.asset_rel.ends_with(".d.ts")) {
    transforms::collect_export_decls(items);
    if (target == TargetLanguage::Swift) transforms::rewrite_declaration_interfaces(items);
  }
  transforms::ModuleItemScanner(options.drop_imports.value_or(absl::flat_hash_set<std::string>{}))
      .visit_mut_module_items(items);
  if (auto ok = walked(); !ok) return ok;

  transforms::ImportPathContext paths{options.root, ctx.name_text, options.paths, target};
  for (auto& e : transforms::resolve_import_paths(items, paths))
    DiagnosticHandler::expect_current().emit(Diagnostic::error(std::move(e.message)).with_span(e.span));
  if (auto ok = walked(); !ok) return ok;

  if (options.mode != "production") {
    if (!is_component && target != TargetLanguage::ArkTS && ctx.asset_rel.find("/@tarvexio/") == std::string::npos)
      transforms::inject_source_positions(items, ctx.asset_rel, ctx.files, target);
    if (options.log_filename) {
      transforms::wrap_global_functions(items, target);
      transforms::rewrite_console_logs(items, ctx.asset_rel, ctx.source_file, target);
    }
  }
  transforms::rewrite_console_calls(items, target);
  if (auto ok = walked(); !ok) return ok;

  opt::ExprSimplifier exprs(options.unresolved_mark, {options.manual_pure_functions, options.no_side_effects});
  opt::BranchSimplifier branches(options.unresolved_mark, options.manual_pure_functions, options.no_side_effects);
  opt::simplify_module_items(exprs, branches, items);
  return walked();
}

}  // namespace zek::loader
