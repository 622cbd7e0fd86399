#include "driver/bundle/bundle_tasks.h"

#include "ast/ident_key.h"
#include "ast/node_pool.h"
#include "ast/span.h"
#include "bundler/bundler.h"
#include "bundler/emit_scanners.h"
#include "common/kept_memory.h"
#include "codegen/js/emitter.h"
#include "driver/bundle/cached_resolver.h"
#include "driver/road/dead_code.h"
#include "driver/road/input_file.h"
#include "driver/road/road.h"
#include "driver/targets/kotlin/kotlin_emit.h"
#include "driver/targets/kotlin/kotlin_entries.h"
#include "driver/targets/kotlin/kotlin_passes.h"
#include "driver/targets/swift/swift_options.h"
#include "driver/targets/swift/swift_passes.h"
#include "driver/targets/swift/swift_road.h"
#include "driver/targets/arkts/arkts_passes.h"
#include "driver/road/pass_errors.h"
#include "driver/targets/arkts/arkts_road.h"
#include "loader/loader_options.h"
#include "loader/zek_loader.h"
#include "records/results.h"
#include "transforms/common/cyclic_bases.h"
#include "transforms/common/exported_type_literals.h"
#include "transforms/common/source_positions.h"
#include "utils/decl_ids.h"
#include "visit/visitors.h"

#include <algorithm>

#include <absl/container/flat_hash_set.h>

#include <fmt/format.h>

namespace zek::driver {

using records::ArkTSOptions;
using records::CodeOutput;
using records::KotlinOptions;
using records::SwiftOptions;
using records::TaskError;
using records::TaskResult;

namespace {

bundler::BundlerConfig bundler_config(const records::TargetOptions& options, ast::TargetLanguage target,
                                      int pool_threads) {
  bundler::BundlerConfig c;
  c.threads = pool_threads;
  if (options.output.treeshake) {
    if (options.output.treeshake->manual_pure_functions)
      c.manual_pure_functions = *options.output.treeshake->manual_pure_functions;
    c.no_side_effects = options.output.treeshake->no_side_effects;
  }
  c.external_modules = options.input.externals;
  c.target = target;
  c.package_name = Atom(options.output.package);
  c.kvue_components = target == ast::TargetLanguage::Kotlin && (options.output.is_app || options.output.is_module);
  c.artifact_scoped_slots = artifact_scoped_slots_by_package(options.output.transform.kiv_modules_artifacts);
  const auto& transform = options.output.transform;
  c.ext_api_default_namespace = transform.kiv_ext_api_default_namespace;
  // The bundler's maps are of another kind than the record's: the entries go over in order.
  c.ext_api_namespaces.insert(transform.kiv_ext_api_namespaces.begin(), transform.kiv_ext_api_namespaces.end());
  c.ext_api_default_parameters.insert(transform.kiv_ext_api_default_parameters.begin(),
                                      transform.kiv_ext_api_default_parameters.end());
  c.cloud_default_namespace = transform.kiv_cloud_default_namespace;
  return c;
}

// The bundles of a run, with the bundler whose loader keeps their files registered until
// they are printed.
struct BundleRun {
  std::unique_ptr<bundler::Bundler> bundler;
  std::vector<bundler::Bundle> bundles;
};

// Loads and merges the entry's modules for `target`.
TaskResult<BundleRun> bundle_modules(const records::TargetOptions& options,
                                       ast::TargetLanguage target, loader::PlatformEnv& env,
                                       const std::string& output_name, int pool_threads,
                                       const records::RendererSettings& colour,
                                       std::shared_ptr<transforms::ClassPositions> class_positions) {
  HygieneMark unresolved;
  {
    HygieneGlobals::Scope scope(*env.hygiene);
    unresolved = HygieneMark::fresh();
  }
  // The environment outlives the task, which holds it; the loader only borrows it.
  std::shared_ptr<loader::PlatformEnv> borrowed(std::shared_ptr<void>(), &env);
  loader::LoaderOptions loader_options = loader::make_loader_options(options, target, unresolved);
  loader_options.output_file = output_name;
  loader_options.colour = colour;
  loader_options.class_positions = std::move(class_positions);
  BundleRun run;
  run.bundler = std::make_unique<bundler::Bundler>(*env.hygiene, env.sources->current(),
                     std::make_unique<loader::ZekLoader>(std::move(loader_options), borrowed),
                     make_bundle_resolver(options.input.externals), bundler_config(options, target, pool_threads),
                     std::make_unique<bundler::ImportMetaHook>(), unresolved);
  auto bundles = run.bundler->bundle(output_name, SourceName::real(options.input.filename));
  if (!bundles) return std::unexpected(std::move(bundles.error()));
  if (bundles->empty()) return std::unexpected(TaskError::message("the bundler made no bundle"));
  run.bundles = std::move(*bundles);
  return run;
}

// Bundles from this many bytes of source up have the C library's heap trimmed before their
// passes and once they are done.
constexpr size_t kTrimAfterPassesFrom = size_t{1} << 20;

// What the load and the merge of a large bundle freed of the C library's heap, in pieces among
// what they keep: it would stay resident beside the tree through the target's passes, which take
// their tables from the top of the heap rather than from those pieces.
void let_go_before_passes(const bundler::Bundle& bundle) {
  if (bundle.source_bytes >= kTrimAfterPassesFrom) trim_heap_soon();
}

// What a bundle's passes leave that its print does not read: the dead-code tables kept for the
// thread's next run, beyond a small module's, and what a large bundle's passes freed, the node
// chunks they emptied and the C library's heap, which would stay beside its tree through the
// print (the print makes next to no nodes, and its text and points are blocks of their own
// that take none of that room).
void let_go_before_print(const bundler::Bundle& bundle) {
  road::drop_large_dead_code_tables();
  if (bundle.source_bytes < kTrimAfterPassesFrom) return;
  ast::give_back_spare_chunks(SIZE_MAX);
  trim_heap_soon();
}

// What a large bundle's print leaves: the chunks of its tree, dropped once printed, would stay
// as this worker's spares after the call (a tree's worth, up to what a thread keeps), and what
// the print and the map freed of the C library's heap beside them. A small bundle keeps its
// spares for the next one, as watch mode bundles again and again; a large one is seldom
// followed by another on the same worker.
void let_go_after_print(const bundler::Bundle& bundle) {
  if (bundle.source_bytes < kTrimAfterPassesFrom) return;
  ast::give_back_spare_chunks(SIZE_MAX);
  trim_heap_soon();
}

// Runs a bundle's passes, which free old nodes around the subtrees they keep while they make
// new ones: the room of the freed nodes is handed out again before fresh chunks, as a compile's
// passes do, rather than left as holes in chunks the kept nodes hold through the print.
template <class Passes>
auto recycling(Passes&& passes) {
  ast::RecycledNodes recycled;
  return passes();
}

// The declaration text of a module bundle: the object-type aliases the bundle exports under
// their own names, printed as TypeScript from the module as the bundler left it. None when no
// alias qualifies; a print that fails leaves the bundle without one too, the code being
// complete without it.
std::optional<std::string> declaration_text(const ast::Module& module, loader::PlatformEnv& env) {
  std::optional<ast::Module> declarations;
  transforms::collect_exported_type_literals(module, declarations);
  if (!declarations) return std::nullopt;
  HygieneGlobals::Scope scope(*env.hygiene);
  std::string text;
  if (!codegen::print_js_module(*declarations, text, nullptr, env.sources->current(), nullptr)) return std::nullopt;
  return text;
}

// Whether `spec` exports one of `declared` under its own name (`export { a }`, `export { a as a }`).
bool exports_own_name(const ast::ExportSpec& spec, const absl::flat_hash_set<ast::IdentKey>& declared) {
  const auto* s = spec.get_if<ast::ExportNamedSpecifier>();
  const auto* orig = s ? s->orig.get_if<ast::Ident>() : nullptr;
  if (!orig || s->is_type_only || !declared.contains(ast::to_key(*orig))) return false;
  const auto* exported = s->exported ? s->exported->get_if<ast::Ident>() : nullptr;
  return !s->exported || (exported && exported->sym == orig->sym && exported->sym.str() != "default");
}

// A Kotlin bundle's file exports what it declares: its passes turn the export lists of its module
// into nothing but declarations of the names exported under other names. The exports of values
// the module declares at its top level under their own names go before the passes: the merge
// writes one list per exported declaration, which a large bundle would carry through half of them.
void drop_own_name_exports(ast::List<ast::ModuleItem>& body) {
  absl::flat_hash_set<ast::IdentKey> declared;
  for (const ast::ModuleItem& item : body)
    if (const ast::Decl* d = utils::item_decl(item))
      for (const ast::Ident& id : utils::decl_value_idents(*d)) declared.insert(ast::to_key(id));
  if (declared.empty()) return;
  std::erase_if(body, [&](ast::ModuleItem& item) {
    auto* d = item.get_if<ast::ModuleDecl>();
    auto* named = d ? d->get_if<ast::NamedExport>() : nullptr;
    if (!named || named->src || named->type_only || named->specifiers.empty()) return false;
    std::erase_if(named->specifiers, [&](const ast::ExportSpec& spec) { return exports_own_name(spec, declared); });
    return named->specifiers.empty();
  });
}

// The classes' position methods, which the loads left to `positions`: each is made as its class
// is printed and dropped once written. The passes leave those methods as they are, and a tree's
// worth of them would add to the peak of the passes or of the print.
class LatePositionMethods final : public codegen::kotlin::PrintedMembers {
 public:
  explicit LatePositionMethods(const transforms::ClassPositions& positions) : positions_(positions) {}
  std::optional<Member> member_for(const ast::Ident& name, const ast::Class& cls) const override {
    auto made = transforms::late_position_method(positions_, name, cls, ast::TargetLanguage::Kotlin);
    if (!made) return std::nullopt;
    return Member{made->first, std::move(made->second)};
  }

 private:
  const transforms::ClassPositions& positions_;
};

// The classes' position methods of a Swift bundle, which the loads left to `positions`, come in
// once the passes are done and what they freed has gone back: the passes leave those methods as
// they are, and a tree's worth of them would add to the passes' peak. A walk stopped for depth
// is redone on a deeper stack, as one of the passes would be.
std::optional<ErrorChain> add_positions_after_passes(bundler::Bundle& bundle,
                                                     const transforms::ClassPositions& positions,
                                                     ast::TargetLanguage target, const SourceFileMap* files) {
  visit::take_walk_too_deep();
  transforms::add_late_position_methods(bundle.module.body, positions, target);
  if (!visit::take_walk_too_deep()) return std::nullopt;
  ErrorChain stop = ErrorChain::message(visit::kTooDeeplyNested);
  visit::name_walk_stop(stop, files);
  return stop;
}

TaskResult<CodeOutput> print_kotlin_bundle(bundler::Bundle& bundle, loader::PlatformEnv& env,
                                           const KotlinOptions& options, const transforms::ClassPositions& positions) {
  const auto& out = options.output;
  // The package line is printed from the option: one Kotlin cannot read is refused, as the
  // compile road refuses it.
  if (auto r = check_kotlin_package(out.package); !r) return std::unexpected(r.error());
  std::optional<std::string> declaration;
  if (out.is_module) declaration = declaration_text(bundle.module, env);
  KotlinPassOptions pass_options = kotlin_pass_options(options);
  // A bundle is one file: what its entry exports needs no export syntax of its own.
  pass_options.strip_exports = true;
  std::shared_ptr<SourceFileMap> files = env.sources->current();
  drop_own_name_exports(bundle.module.body);
  if (auto r = recycling([&] { return run_kotlin_passes(env, bundle.module, out.package, pass_options); }); !r) {
    visit::name_walk_stop(r.error(), files.get());
    return std::unexpected(r.error());
  }
  let_go_before_print(bundle);
  const LatePositionMethods late_methods(positions);
  KotlinEmitRequest request{
      .module = &bundle.module,
      .files = files.get(),
      .comments = nullptr,
      .printer = {.disable_open_by_default = out.disable_open_by_default,
                  .float_literals = options.vapor,
                  .printed_members = positions.empty() ? nullptr : &late_methods},
      .file_name = {},
      .root = options.input.root,
      .inline_sources_content = true,
      .want_map = !out.source_map.empty(),
      .names = nullptr,
      .bundle_map = true,
      .spent = &bundle.module,
      // A large tree gives way to its text as it is printed, as a Swift bundle's does.
      .drop_as_printed = bundle.source_bytes >= kTrimAfterPassesFrom,
      .source_bytes = bundle.source_bytes,
  };
  auto code = emit_kotlin_module(*env.hygiene, request);
  if (!code) return code;
  code->deps = std::move(bundle.deps);
  code->inject_apis = std::move(bundle.inject_apis);
  code->scoped_slots = std::move(bundle.scoped_slots);
  code->declaration = std::move(declaration);
  return code;
}

// The print request of a bundle: no comments (bundle output carries none), the sources named
// after their own files and inlined, and the map made when the options ask for one. The tree
// goes once printed.
EmitRequest bundle_request(bundler::Bundle& bundle, const SourceFileMap* files, const records::InputBaseOptions& input,
                           const records::OutputBaseOptions& output) {
  return EmitRequest{
      .module = &bundle.module,
      .files = files,
      .comments = nullptr,
      .file_name = {},
      .root = input.root,
      .inline_sources_content = true,
      .want_map = !output.source_map.empty(),
      .names = nullptr,
      .bundle_map = true,
      .spent = &bundle.module,
      .source_bytes = bundle.source_bytes,
  };
}

// The bundle's constant of the entry's default-exported value: `const <name> = e`.
const ast::VarDeclarator* default_value_decl(const ast::ModuleItem& item, const Atom& name) {
  const auto* s = item.get_if<ast::Stmt>();
  const auto* d = s ? s->get_if<ast::Decl>() : nullptr;
  const auto* var = d ? d->get_if<ast::Box<ast::VarDecl>>() : nullptr;
  if (!var || (*var)->decls.empty()) return nullptr;
  const ast::VarDeclarator& first = (*var)->decls.front();
  const auto* id = first.name.get_if<ast::BindingIdent>();
  return id && id->id.sym == name && first.init ? &first : nullptr;
}

// A statement that the wrapper function moves into its body.
bool moves_into_wrapper(const ast::ModuleItem& item) {
  const auto* s = item.get_if<ast::Stmt>();
  const auto* d = s ? s->get_if<ast::Decl>() : nullptr;
  return s && !(d && (d->is<ast::Box<ast::TsInterfaceDecl>>() || d->is<ast::Box<ast::TsTypeAliasDecl>>()));
}

// What the wrapper function would lose without a word in a bundle: it returns the entry's
// default-exported value where the value stands, so statements after it would never run, and it drops
// export lists, so a default export of a declaration would be neither exported nor returned.
// Each is refused at its place, as a module that is compiled alone is refused its default
// export.
std::optional<Diagnostic> lost_in_wrapper(const bundler::Bundle& bundle, std::string_view wrapper) {
  const auto& body = bundle.module.body;
  const Atom returned = bundle.entry_default.value_or(Atom());
  for (size_t i = 0; i < body.size(); ++i) {
    if (const ast::VarDeclarator* value = returned.empty() ? nullptr : default_value_decl(body[i], returned)) {
      if (std::any_of(body.begin() + static_cast<std::ptrdiff_t>(i) + 1, body.end(), moves_into_wrapper))
        return Diagnostic::error(fmt::format("`export default` of a value followed by statements cannot be kept in a "
                                             "bundle wrapped in the function {}: the function would return before them",
                                             wrapper))
            .with_span(ast::span_of(*value->init));
      continue;
    }
    const auto* decl = body[i].get_if<ast::ModuleDecl>();
    const auto* named = decl ? decl->get_if<ast::NamedExport>() : nullptr;
    if (!named || named->src) continue;
    for (const auto& spec : named->specifiers) {
      const auto* s = spec.get_if<ast::ExportNamedSpecifier>();
      const auto* exported = s && s->exported ? s->exported->get_if<ast::Ident>() : nullptr;
      const auto* orig = s ? s->orig.get_if<ast::Ident>() : nullptr;
      if (exported && orig && exported->sym.str() == "default" && (returned.empty() || orig->sym != returned))
        return Diagnostic::error(fmt::format("`export default` cannot be kept in a bundle wrapped in the function {}",
                                             wrapper))
            .with_span(named->span);
    }
  }
  return std::nullopt;
}

TaskResult<CodeOutput> print_arkts_bundle(bundler::Bundle& bundle, loader::PlatformEnv& env,
                                          const ArkTSOptions& options) {
  std::shared_ptr<SourceFileMap> files = env.sources->current();
  const DescribeDiagnostic describe = road::placed_in(files);
  if (const auto& wrapper = options.output.wrapper_function_name)
    if (auto lost = lost_in_wrapper(bundle, wrapper->str())) return std::unexpected(road::refuse_with({*lost}, describe).error());
  // The pass options take a fresh mark, which needs the task's hygiene installed.
  auto pass_options = [&] {
    HygieneGlobals::Scope scope(*env.hygiene);
    auto o = arkts_pass_options(options);
    o.returned_value = bundle.entry_default;
    return o;
  }();
  if (auto r = recycling([&] { return run_arkts_passes(env, bundle.module, std::move(pass_options), describe); }); !r) {
    visit::name_walk_stop(r.error(), files.get());
    return std::unexpected(std::move(r.error()));
  }
  let_go_before_print(bundle);
  // The names the bundle exports under, as its export lists give them (read before the print,
  // which lets go of the tree).
  std::vector<std::string> exports;
  if (options.output.return_export_ident) {
    bundler::ArkTsEmitScanner scan;
    scan.visit_module_items(bundle.module.body);
    exports = std::move(scan.export_aliases);
  }
  auto code = emit_arkts_module(*env.hygiene, bundle_request(bundle, files.get(), options.input, options.output));
  if (!code) return code;
  code->deps = std::move(bundle.deps);
  code->inject_apis = std::move(bundle.inject_apis);
  if (options.output.return_export_ident) code->exports = std::move(exports);
  return code;
}

// The classes' position methods come in once the passes are done (add_positions_after_passes).
TaskResult<CodeOutput> print_swift_bundle(bundler::Bundle& bundle, loader::PlatformEnv& env,
                                          const SwiftOptions& options, const transforms::ClassPositions& positions) {
  swift::SwiftTransformOptions pass_options = swift_transform_options(options);
  // A bundle is one file: what its entry exports needs no export syntax of its own.
  pass_options.strip_exports = true;
  std::shared_ptr<SourceFileMap> files = env.sources->current();
  // A refused form is named with its module and place.
  if (auto r = recycling([&] { return run_swift_passes(env, bundle.module, std::move(pass_options), road::placed_in(files)); });
      !r) {
    visit::name_walk_stop(r.error(), files.get());
    return std::unexpected(std::move(r.error()));
  }
  let_go_before_print(bundle);
  if (auto stop = add_positions_after_passes(bundle, positions, ast::TargetLanguage::Swift, files.get()))
    return std::unexpected(std::move(*stop));
  codegen::swift::EmitterConfig config = swift_emitter_config(options.output);
  // A public bundle prints its declarations as a plug-in's are printed.
  config.is_plugin = options.output.is_public || options.output.is_plugin;
  EmitRequest request = bundle_request(bundle, files.get(), options.input, options.output);
  // A large tree gives way to its text as it is printed (a small one's chunks are kept for the
  // next bundle, as after every print).
  request.drop_as_printed = bundle.source_bytes >= kTrimAfterPassesFrom;
  auto code = emit_swift_module(*env.hygiene, request, config);
  if (!code) return code;
  code->deps = std::move(bundle.deps);
  code->inject_apis = std::move(bundle.inject_apis);
  return code;
}

// The bundle task of a target that prints through `print`: the output paths, the refusal of
// chunk files, the bundle run, the print and the files written.
template <class Options, class Print>
TaskResult<std::string> run_bundle(Options& options, loader::PlatformEnv& env, ast::TargetLanguage target,
                                   std::string_view task, Print print, int pool_threads,
                                   const records::RendererSettings& colour,
                                   std::shared_ptr<transforms::ClassPositions> class_positions = nullptr) {
  // An empty `outFilename` is no name: the entry's path names the output, as when it is absent.
  auto paths = road::output_paths(options.input, options.output, road::EmptyOutFilename::Derive);
  if (!paths) return std::unexpected(paths.error());
  // Chunk files come from the splitting of the output, which is not built: a bundle that asks
  // for them is refused rather than written without them.
  if (options.output.split)
    return std::unexpected(TaskError::message(fmt::format(
        "{} with split is not available in this build: the splitting into chunk files is not built yet", task)));
  // An entry read from disk is checked as a compile's input is: a FIFO or a device would hold
  // the worker for good. Its imports resolve to regular files only.
  if (!options.input.file_content) {
    if (std::string why = road::refuse_input_file(options.input.filename); !why.empty())
      return std::unexpected(TaskError::message(std::move(why)));
  }
  auto run = bundle_modules(options, target, env, paths->output_name, pool_threads, colour, std::move(class_positions));
  if (!run) return std::unexpected(std::move(run.error()));
  // A class or interface that is its own base is refused as a compile refuses it, here also
  // where the cycle runs through the modules' imports: the merged module declares them all.
  if (auto r = road::refuse_with(transforms::refuse_cyclic_bases(run->bundles.front().module.body),
                                 road::placed_in(env.sources->current()));
      !r)
    return std::unexpected(std::move(r.error()));
  let_go_before_passes(run->bundles.front());
  auto printed = print(run->bundles.front(), env, options);
  let_go_after_print(run->bundles.front());
  if (!printed) return std::unexpected(std::move(printed.error()));
  auto file = road::write_output(*paths, *printed, options);
  if (!file) return std::unexpected(std::move(file.error()));
  return records::serialize_file_output(*file);
}

}  // namespace

tsl::ordered_map<Atom, std::vector<Atom>> artifact_scoped_slots_by_package(
    const std::vector<records::KivModulesArtifacts>& artifacts) {
  tsl::ordered_map<Atom, std::vector<Atom>> slots;
  for (const auto& a : artifacts) slots.insert_or_assign(a.package, a.scoped_slots);
  return slots;
}

TaskResult<std::string> run_bundle_arkts(ArkTSOptions& options, loader::PlatformEnv& env, int pool_threads,
                                         const records::RendererSettings& colour) {
  return run_bundle(options, env, ast::TargetLanguage::ArkTS, "bundleArkTS", print_arkts_bundle, pool_threads,
                    colour);
}

TaskResult<std::string> run_bundle_swift(SwiftOptions& options, loader::PlatformEnv& env, int pool_threads,
                                         const records::RendererSettings& colour) {
  auto positions = std::make_shared<transforms::ClassPositions>();
  auto print = [&positions](bundler::Bundle& bundle, loader::PlatformEnv& env, const SwiftOptions& options) {
    return print_swift_bundle(bundle, env, options, *positions);
  };
  return run_bundle(options, env, ast::TargetLanguage::Swift, "bundleSwift", print, pool_threads, colour, positions);
}

TaskResult<std::string> run_bundle_kotlin(KotlinOptions& options, loader::PlatformEnv& env, int pool_threads,
                                          const records::RendererSettings& colour) {
  auto positions = std::make_shared<transforms::ClassPositions>();
  auto print = [&positions](bundler::Bundle& bundle, loader::PlatformEnv& env, const KotlinOptions& options) {
    return print_kotlin_bundle(bundle, env, options, *positions);
  };
  return run_bundle(options, env, ast::TargetLanguage::Kotlin, "bundleKotlin", print, pool_threads, colour, positions);
}

}  // namespace zek::driver
