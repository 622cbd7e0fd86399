/*
 * Runs a parsed module through an ordered chain of passes, picked by target language, build mode
 * and file kind, and rewrites it in place. The file-local steps feed that chain: they turn
 * component files into classes, look for imports of configured modules and resolve import paths.
 * The passes share one context, and the whole chain works on the module held in it. A step can
 * stop the chain with an error for the caller, or by refusing the module, in which case the reason
 * goes to the current diagnostic handler and the call itself returns success. So a caller must
 * check the handler as well as the result, and a handler must be installed before the call.
 */
#include "loader/post_parse.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "chain/pass_chain.h"
#include "common/diagnostics.h"
#include "parser/error.h"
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
#include "transforms/components/native_components.h"
#include "transforms/pages/kvue_file_pass.h"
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

// Strips only space, tab, newline and carriage return. The result is a view into the argument, so
// it must not outlive that text.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// The default styles of a native component: the declarations of every ` style="..."` (or
// single-quoted) attribute that closes its tag, in source order; a later declaration of a
// property replaces the value of an earlier one.
components::DefaultStyles extract_style_info(std::string_view text) {
  components::DefaultStyles styles;
  for (char quote : {'"', '\''}) {
    // The leading space is part of the pattern, so an attribute that merely ends in "style", such
    // as "data-style", is not taken.
    const std::string open = std::string(" style=") + quote;
    for (size_t at = text.find(open); at != std::string_view::npos; at = text.find(open, at + 1)) {
      const size_t from = at + open.size();
      const size_t close = text.find(quote, from);
      // Without another such quote no later opening can exist either, since an opening contains
      // one; the search for this quote character is over.
      if (close == std::string_view::npos) break;
      // The closing quote must be followed directly by '>'. For example, style="a:b"> is taken,
      // but the same attribute followed by a space and another attribute is passed over.
      if (close + 1 >= text.size() || text[close + 1] != '>') continue;
      std::string_view decls = text.substr(from, close - from);
      while (!decls.empty()) {
        // Cuts off one declaration per turn; the last may lack its semicolon. From "color: red; ;
        // width:10px" come color with "red" and width with "10px", while the blank piece has no
        // colon and is skipped. Only the first colon separates, so "a:b:c" gives a the value
        // "b:c".
        const size_t semi = decls.find(';');
        std::string_view one = decls.substr(0, semi);
        decls = semi == std::string_view::npos ? std::string_view() : decls.substr(semi + 1);
        const size_t colon = one.find(':');
        if (colon == std::string_view::npos) continue;
        std::string_view name = trim(one.substr(0, colon));
        if (name.empty()) continue;
        styles.insert_or_assign(std::string(name), std::string(trim(one.substr(colon + 1))));
      }
    }
  }
  return styles;
}

// A plug-in's ".vue" module with an options-object default export becomes its native
// component classes.
std::expected<void, Diagnostic> native_component_step(LoaderPassContext& ctx, const LoaderOptions& options) {
  // Works on the source text, not the tree, because the template's slots and styles are searched
  // for as text. Without a source file the text is empty, which gives "ZEKComponent" and no
  // default styles.
  const std::string_view text = ctx.source_file ? ctx.source_file->text() : std::string_view();
  components::NativeComponentConfig config;
  config.base_class = text.find("<slot") != std::string_view::npos ? "ZEKContainer" : "ZEKComponent";
  config.default_name = options.plugin_id.value_or("");
  config.default_styles = extract_style_info(text);
  config.element_mark = options.unresolved_mark;
  config.new_model = options.is_x;
  config.kiv_prefix = options.package.starts_with("zek.sdk.modules.Tarvex");
  config.element_body_flag = options.is_single_thread;
  config.target = options.target;
  return components::transform_native_components(config, ctx.module.body);
}

// A page component (the App file, a page or a component) becomes its generated class.
std::expected<void, Diagnostic> kvue_component_step(LoaderPassContext& ctx, const LoaderOptions& options) {
  const bool basename = options.kvue_class_name_only_basename;
  // The split file name must be worked out before the next line replaces module_rel with its stem.
  // The class name base and the component kind below come from asset_rel, which this step leaves
  // alone. The new module_rel stays in the context even if the step fails further down.
  auto split_file = pages::kvue_split_file_name(ctx.module_rel, basename, options.extname);
  ctx.module_rel = pages::kvue_path_stem(ctx.module_rel, basename);
  pages::KvueFileRequest request;
  request.class_name_base = pages::kvue_class_name_base(ctx.asset_rel, basename);
  request.class_name_prefix = options.kvue_class_name_prefix;
  request.default_export_name = options.kvue_gen_default_as;
  request.split_output = options.split;
  request.kind = pages::kvue_component_kind(ctx.asset_rel, options.kiv_x_pages);
  request.target = options.target;
  // A failed split name matters only when split output is on; otherwise the error is ignored and
  // the request simply carries no name.
  if (split_file) {
    request.split_file_name = std::move(*split_file);
  } else if (options.split) {
    // The name would put the class's file outside the output directory.
    return std::unexpected(Diagnostic::error(std::move(split_file.error())));
  }
  return pages::kvue_file_pass(request, ctx.module.body);
}

// The extension-API import scan looks at the imports of the configured plug-in modules: a
// source that names one of `kivModules` (whole, or as a path component) or starts with the
// configured prefix.
bool imports_ext_api_module(const ast::List<ast::ModuleItem>& items, const LoaderOptions& options) {
  // With nothing configured, no source can match, so the walk over the items is skipped.
  if (options.kiv_modules.empty() && !options.kiv_modules_prefix) return false;
  auto names_module = [&](std::string_view src) {
    if (options.kiv_modules_prefix && src.starts_with(options.kiv_modules_prefix->str())) return true;
    for (const Atom& m : options.kiv_modules) {
      std::string_view name = m.str();
      // An empty name would be found at position 0 and match any source that starts with '/'.
      if (name.empty()) continue;
      // A name counts only as a whole path component, so each hit needs a slash or an end of the
      // text on both sides. With the name "foo", "foo" and "a/foo/b" match but "foobar" does not.
      // The search goes on one character later, so "foobar/foo" still matches through its second
      // hit.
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
    // Re-exports count like imports, because they also load the module they name. An export
    // without a source leaves the pointer null and is passed over.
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
  // One slash at most comes off the file and one is added to the directory if it lacks it: "out"
  // or "out/" with "/a.ets" both give "out/a.ets". With an empty directory the result is "a.ets",
  // without a leading slash.
  if (file.starts_with('/')) file.remove_prefix(1);
  std::string out = options.out_dir;
  if (!out.empty() && !out.ends_with('/')) out += '/';
  out += file;
  return out;
}

// Page components (".kvue", or ".vue" outside a plug-in build) become their generated classes.
bool is_page_component(std::string_view asset_rel, const LoaderOptions& options) {
  const bool plugin = options.plugin_id && !options.plugin_id->empty();
  return !plugin && (asset_rel.find(".kvue") != std::string_view::npos || asset_rel.find(".vue") != std::string_view::npos);
}

// The import-path resolver as a row made of hooks, so that its walk is shared with the rows
// below it: made for the module (on Swift it first reads which imported names the module
// reads); the errors it met go to the task's diagnostics once its walk is done, as the
// row's own, the chain going on.
class ImportPathRow final : public driver::ChainPass {
 public:
  explicit ImportPathRow(transforms::ImportPathContext ctx) : ctx_(std::move(ctx)) {}
  void run(ast::Module& m) override {
    make_for(m);
    visit::visit_mut_with(m.body, *pass_);
  }
  bool made_for_module() const override { return true; }
  void make_for(ast::Module& m) override {
    // Builds a new resolver for the module, so errors and collected names of an earlier one do not
    // carry over. The unbound names for Swift are read here, before the walk begins to change the
    // module.
    pass_.emplace(ctx_);
    if (ctx_.target == TargetLanguage::Swift) pass_->read_unbound = transforms::read_unbound_swift_imports(m.body);
  }
  std::optional<ErrorChain> take_error() override {
    // The errors are moved out of the resolver as they are reported, so asking twice does not
    // report them twice. Returning no error is what lets the chain go on.
    if (pass_)
      for (auto& e : std::exchange(pass_->errors, {}))
        DiagnosticHandler::expect_current().emit(Diagnostic::error(std::move(e.message)).with_span(e.span));
    return std::nullopt;
  }
  // Null until make_for has run, since the resolver does not exist before that; the chain has to
  // make the row before it asks for the hook.
  visit::VisitMut* hook_member() override { return pass_ ? &*pass_ : nullptr; }
  const visit::HookMemberTables* hook_tables() const override {
    return &visit::kHookMemberTables<transforms::ImportPathResolver>;
  }

 private:
  transforms::ImportPathContext ctx_;
  std::optional<transforms::ImportPathResolver> pass_;
};

}  // namespace

RewrittenForms rewritten_forms(std::string_view asset_rel, const LoaderOptions& options) {
  // An empty function means that no error is forgiven: without a generated name for the default
  // export, or outside page components, nothing is rewritten.
  if (!options.kvue_gen_default_as || !is_page_component(asset_rel, options)) return {};
  // Captures nothing, so the returned function may outlive the path and options given here. An
  // error is excused only if it is of the type-query kind and its span equals one of the spans the
  // page pass reports as retyped; a query elsewhere in the same module remains an error.
  return [](const ast::Module& module, const parser::Error& e) {
    if (e.kind().kind() != parser::SyntaxErrorKind::ZEKTypeQuery) return false;
    const std::vector<SourceSpan> retyped = pages::retyped_instance_queries(module.body);
    return std::ranges::find(retyped, e.span()) != retyped.end();
  };
}

std::expected<void, ErrorChain> transform_module(LoaderPassContext& ctx, const LoaderOptions& options) {
  const TargetLanguage target = options.target;
  // A plug-in id that is set but empty counts as no plug-in, the same rule as in
  // is_page_component.
  const bool plugin = options.plugin_id && !options.plugin_id->empty();
  // Wider than is_page_component, as it ignores whether this is a plug-in build. It keeps source
  // positions out of component files in both kinds of build.
  const bool is_component =
      ctx.asset_rel.find(".kvue") != std::string::npos || ctx.asset_rel.find(".vue") != std::string::npos;
  const bool declarations = ctx.asset_rel.ends_with(".d.ts");
  // Any mode but the exact text "production" is development, an empty one included.
  const bool development = options.mode != "production";
  // A component the component step refuses, or a module whose overload signatures cannot be
  // written, is the load's diagnostic, not its error: the rows below do not run, and the load
  // fails on the diagnostic.
  bool refused = false;
  // Wraps a component step as a chain row. The module argument is unused because the step reaches
  // the same module through the context, which holds only while the chain is run on ctx.module.
  // The wrapper refers to locals of this function, so the chain must not outlive the call.
  auto component_step = [&](auto step) {
    return [&ctx, &options, &refused, step](ast::Module&) -> std::expected<void, ErrorChain> {
      if (auto done = step(ctx, options); !done) {
        DiagnosticHandler::expect_current().emit(std::move(done.error()));
        refused = true;
        return std::unexpected(ErrorChain::message("the component step refused the module"));
      }
      return {};
    };
  };

  driver::PassChain chain;
  chain.reserve_rows(16);
  // Each row's condition is evaluated here, while the chain is built, so a change that an earlier
  // row makes to the context cannot switch a later row on or off. At most one component row is
  // active: "a.vue" takes the native one in a plug-in build and the page one elsewhere, while
  // "a.kvue" in a plug-in build takes neither.
  chain
      .add_made_for_module<opt::GlobalInliner>("GlobalInliner", true,
                                               [&options](ast::Module& m) {
                                                 auto inliner = opt::GlobalInliner::from_options(options.globals);
                                                 // The inliner needs a look at the whole module body
                                                 // before its walk, so it is made per module and not
                                                 // when the row is added.
                                                 inliner.prepare(m.body);
                                                 return inliner;
                                               })
      // Components: page components (".kvue", or ".vue" outside a plug-in build) and the ".vue"
      // files of a plug-in become generated classes.
      .add_checked_module_pass("NativeComponents", plugin && ctx.name_text.ends_with(".vue"),
                               component_step(native_component_step))
      .add_checked_module_pass("KvueFilePass", !plugin && is_page_component(ctx.asset_rel, options),
                               component_step(kvue_component_step))
      .add("EtsImportPathRewriter", target == TargetLanguage::ArkTS,
           transforms::EtsImportPathRewriter(options.root, ctx.asset_rel, arkts_output_path(options)))
      .add_checked_module_pass("lower_overload_signatures",
                               target == TargetLanguage::Kotlin || target == TargetLanguage::Swift,
                               [target, &refused](ast::Module& m) -> std::expected<void, ErrorChain> {
                                 // Here a returned value means refusal and an empty one success,
                                 // the reverse of the expected results around it.
                                 auto refusal = transforms::lower_overload_signatures(target, m.body);
                                 if (!refusal) return {};
                                 DiagnosticHandler::expect_current().emit(std::move(*refusal));
                                 refused = true;
                                 return std::unexpected(ErrorChain::message("the overload signatures were refused"));
                               })
      .add_module_pass("auto_import", true, [&options](ast::Module& m) { transforms::auto_import(options.auto_imports, m.body); })
      // The imports of the configured plug-in modules, once the automatic ones are in.
      .add_checked_module_pass("scan_ext_api_imports", true,
                               [&options](ast::Module& m) -> std::expected<void, ErrorChain> {
                                 // A match is an ordinary error and not a refusal, so it ends the
                                 // chain and reaches the caller through the result.
                                 if (imports_ext_api_module(m.body, options))
                                   return std::unexpected(unavailable("scan_ext_api_imports"));
                                 return {};
                               })
      .add_module_pass("annotate_doc_comments", true,
                       [&ctx, target](ast::Module& m) { transforms::annotate_doc_comments(ctx.comments, target, m.body); })
      .add_module_pass("collect_export_decls", declarations, [](ast::Module& m) { transforms::collect_export_decls(m.body); })
      .add_module_pass("rewrite_declaration_interfaces", declarations && target == TargetLanguage::Swift,
                       [](ast::Module& m) { transforms::rewrite_declaration_interfaces(m.body); })
      .add_module_pass("ModuleItemScanner", true,
                       [&options](ast::Module& m) {
                         // Without configured names the scanner gets an empty set and still runs
                         // over the items.
                         transforms::ModuleItemScanner(options.drop_imports.value_or(absl::flat_hash_set<std::string>{}))
                             .visit_mut_module_items(m.body);
                       })
      .add_row("resolve_import_paths", true,
               std::make_unique<ImportPathRow>(
                   transforms::ImportPathContext{options.root, ctx.name_text, options.paths, target}))
      .add_module_pass("inject_source_positions",
                       development && !is_component && target != TargetLanguage::ArkTS &&
                           ctx.asset_rel.find("/@tarvexio/") == std::string::npos,
                       [&ctx, &options, target](ast::Module& m) {
                         transforms::inject_source_positions(m.body, ctx.asset_rel, ctx.files, target,
                                                             options.class_positions.get());
                       })
      .add_module_pass("wrap_global_functions", development && options.log_filename,
                       [target](ast::Module& m) { transforms::wrap_global_functions(m.body, target); })
      .add_module_pass("rewrite_console_logs", development && options.log_filename,
                       [&ctx, target](ast::Module& m) {
                         transforms::rewrite_console_logs(m.body, ctx.asset_rel, ctx.source_file, target);
                       })
      .add("rewrite_console_calls", true, transforms::ConsoleCallRewriter(target))
      // One walk for both simplifiers.
      .add_module_pass("ExprSimplifier", true,
                       [&options](ast::Module& m) {
                         // Both simplifiers get the same mark and purity settings, so that they
                         // judge the same calls as free of side effects while they share the walk.
                         opt::ExprSimplifier exprs(options.unresolved_mark,
                                                   {options.manual_pure_functions, options.no_side_effects});
                         opt::BranchSimplifier branches(options.unresolved_mark, options.manual_pure_functions,
                                                        options.no_side_effects);
                         opt::simplify_module_items(exprs, branches, m.body);
                       })
      .fused_with({"BranchSimplifier"});
  if (auto r = chain.run(ctx.module); !r) {
    // A refusal has already gone to the handler, so its stop message is dropped here; returning it
    // as well would report one problem twice.
    if (refused) return {};
    visit::name_walk_stop(r.error(), &ctx.files);
    return std::unexpected(std::move(r.error()));
  }
  return {};
}

}  // namespace zek::loader
