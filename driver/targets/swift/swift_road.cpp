/*
 * Builds the record of settings and callbacks that describes the Swift target, then hands it with
 * the call's arguments to the shared compile skeleton, which yields either code text or a file.
 * The record's closures collect export declarations, run the pass pipeline and print the module.
 * The two pass closures run the same pipeline and differ in whether the source map's names are
 * noted along the way.
 */
#include "driver/targets/swift/swift_road.h"

#include "driver/road/pass_errors.h"
#include "driver/targets/swift/swift_options.h"
#include "driver/targets/swift/swift_passes.h"
#include "transforms/common/declaration_files.h"

namespace zek::driver {

using records::CodeOutput;
using records::FileOutput;
using records::TaskResult;

codegen::swift::EmitterConfig swift_emitter_config(const records::OutputBaseOptions& output) {
  codegen::swift::EmitterConfig config;
  config.is_plugin = output.is_plugin;
  config.is_pure_swift = output.is_pure_swift;
  config.enable_swift_zek_array = output.transform.enable_swift_zek_array;
  config.enable_swift_zek_map = output.transform.enable_swift_zek_map;
  return config;
}

TaskResult<CodeOutput> emit_swift_module(HygieneGlobals& hygiene, const EmitRequest& r,
                                         const codegen::swift::EmitterConfig& config) {
  return emit_module_text<codegen::swift::SwiftEmitter>(
      hygiene, r, codegen::WriterDialect::Plain, config,
      [&r](codegen::swift::SwiftEmitter& e, const ast::Module& m) {
        // The module arrives here as const, so the consuming print has to go through `r.spent`. It
        // is taken only when that pointer is the very module being printed; otherwise the tree is
        // printed and left intact.
        if (r.drop_as_printed && r.spent == &m) return e.emit_spent_module_body(*r.spent);
        return e.emit_module_body(m);
      });
}

road::RoadTraits swift_road(const records::SwiftOptions& options, const loader::SourceInput& source) {
  road::RoadTraits t;
  t.switches = road::switches_from(options.input, true);
  t.declarations = [](ast::Module& m, CommentStore* comments) {
    transforms::collect_export_decls(m.body);
    if (comments) transforms::rewrite_declaration_maps(m.body);
  };
  // `options` is captured by reference and read again on each run, because the pipeline takes its
  // transform options by value and consumes them.
  t.passes = [&options, files = source.map](loader::PlatformEnv& env, ast::Module& m) -> TaskResult<void> {
    if (auto r = run_swift_passes(env, m, swift_transform_options(options), road::placed_in(files)); !r)
      return std::unexpected(std::move(r.error()));
    return {};
  };
  t.passes_noting_names = [&options, files = source.map](loader::PlatformEnv& env, ast::Module& m,
                                                         SourceMapNames& table) -> TaskResult<bool> {
    utils::NotedNames names{&table};
    if (auto r = run_swift_passes(env, m, swift_transform_options(options), road::placed_in(files), &names); !r)
      return std::unexpected(std::move(r.error()));
    // `names` points at the caller's table, so the names land there directly; the flag tells the
    // caller whether they were noted at all.
    return names.noted;
  };
  // The printer's settings are worked out once, here, and held by value, so printing does not read
  // `options`.
  t.print = [config = swift_emitter_config(options.output)](HygieneGlobals& hygiene, const EmitRequest& r) {
    return emit_swift_module(hygiene, r, config);
  };
  t.empty_out_filename = road::EmptyOutFilename::Refuse;
  return t;
}

TaskResult<CodeOutput> compile_swift(loader::PlatformEnv& env, const loader::SourceInput& source,
                                     const records::SwiftOptions& options, DiagnosticHandler& handler,
                                     CommentStore* comments, ast::Module* spent_tree) {
  return road::compile(swift_road(options, source), {env, source, options, handler, comments, spent_tree});
}

TaskResult<FileOutput> to_swift_file(loader::PlatformEnv& env, const loader::SourceInput& source,
                                     const records::SwiftOptions& options, DiagnosticHandler& handler,
                                     CommentStore* comments, ast::Module* spent_tree) {
  return road::to_file(swift_road(options, source), {env, source, options, handler, comments, spent_tree});
}

}  // namespace zek::driver
