#include "driver/targets/arkts/arkts_road.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "codegen/arkts/emitter.h"
#include "driver/road/emit_text.h"
#include "driver/road/pass_errors.h"
#include "driver/targets/arkts/arkts_passes.h"
#include "utils/noted_names.h"

namespace zek::driver {

using records::CodeOutput;
using records::FileOutput;
using records::TaskResult;

namespace {

// The ArkTS printer as the shared print step makes it: the request's source files and comment
// store are lent for the print, which ends before the request does.
class ArkTsRoadEmitter final : public codegen::ArkTsEmitter {
 public:
  ArkTsRoadEmitter(std::unique_ptr<codegen::BasicTextWriter> writer, CommentStore* comments,
                   const SourceFileMap* files, const codegen::EmitterConfig& config)
      : ArkTsEmitter(std::shared_ptr<const SourceFileMap>(std::shared_ptr<void>(), files), std::move(writer),
                     std::shared_ptr<CommentStore>(std::shared_ptr<void>(), comments), config) {}
};

}  // namespace

TaskResult<CodeOutput> emit_arkts_module(HygieneGlobals& hygiene, const EmitRequest& r) {
  // The text's and the points' room is taken for the whole print at once: grown step by step,
  // each step copies what was written and leaves the room it outgrew resident beside the tree.
  // A bundle's module spans its entry's source alone: only one file's span tells its tree's size.
  auto print = [one_file = !r.bundle_map](ArkTsRoadEmitter& e, const ast::Module& m) {
    e.writer().basic().reserve_for(m.span, 11);
    if (one_file) e.fit_read_ahead(m.span);
    return e.emit_module(m);
  };
  return emit_module_text<ArkTsRoadEmitter>(hygiene, r, codegen::WriterDialect::Plain, codegen::EmitterConfig{},
                                            print);
}

road::RoadTraits arkts_road(const records::TargetOptions& options, const loader::SourceInput& source) {
  road::RoadTraits t;
  t.switches = road::switches_from(options.input, true);
  // The module comes straight from the parser: its names stand in the empty context, and its
  // text tells whether it may name a numeric type, and which forms some rows act on it may hold.
  const std::string_view text = source.file->text();
  const bool numeric_names = arkts::may_name_numeric_types(text);
  auto pass_options = [&options, numeric_names, text](const ast::Module& m) {
    arkts::ArkTsPassOptions o = arkts_pass_options(options);
    o.names_in_contexts = false;
    o.numeric_names_spelled = numeric_names;
    o.spelled = arkts::spelled_forms(text, m.body);
    return o;
  };
  // The road runs the passes in the hygiene scope the module was parsed in.
  t.passes = [pass_options, files = source.map](loader::PlatformEnv&, ast::Module& m) -> TaskResult<void> {
    return run_arkts_passes(m, pass_options(m), road::placed_in(files));
  };
  t.passes_noting_names = [pass_options, files = source.map](loader::PlatformEnv&, ast::Module& m,
                                                             SourceMapNames& table) -> TaskResult<bool> {
    utils::NotedNames names{&table};
    if (auto r = run_arkts_passes(m, pass_options(m), road::placed_in(files), &names); !r)
      return std::unexpected(std::move(r.error()));
    return names.noted;
  };
  t.print = emit_arkts_module;
  t.empty_out_filename = road::EmptyOutFilename::Refuse;
  return t;
}

TaskResult<CodeOutput> compile_arkts(loader::PlatformEnv& env, const loader::SourceInput& source,
                                     const records::ArkTSOptions& options, DiagnosticHandler& handler,
                                     CommentStore* comments, ast::Module* spent_tree) {
  return road::compile(arkts_road(options, source), {env, source, options, handler, comments, spent_tree});
}

TaskResult<FileOutput> to_arkts_file(loader::PlatformEnv& env, const loader::SourceInput& source,
                                     const records::ArkTSOptions& options, DiagnosticHandler& handler,
                                     CommentStore* comments, ast::Module* spent_tree) {
  return road::to_file(arkts_road(options, source), {env, source, options, handler, comments, spent_tree});
}

}  // namespace zek::driver
