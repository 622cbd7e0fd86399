// One toKotlinCode call on a 2 MB module taken apart into the stages the call runs through,
// each timed on its own: reading the options text, registering the source, parsing, what runs
// before the pass chain (parameter properties, import declarations, name tables), the chain
// (its last rows the expected and filled result types, labelled blocks, deferred returns and
// member references), the Kotlin emit (print, UTF-8 check, hash), the result record's JSON
// text and freeing the tree and the source. Each stage is reported as counter ms_<stage>
// (milliseconds per call) next to the rate of the whole. ZEK_BENCH_BYTES=<n> compiles a module
// of about n bytes instead. BM_KotlinStages/1 asks for a source map too, which adds the stage
// map_names and the map's share of the emit. BM_KotlinCall runs the same call as the
// binding's worker does, in one piece: its tree is left for later and freed at the end of the
// call (through Node, a pool thread frees it beside the next call).
#include <benchmark/benchmark.h>

#include <string>

#include "bench/kotlin_module.h"
#include "bench/parsed_module.h"
#include "bench/source_rate.h"
#include "bench/stages.h"
#include "codegen/kotlin/emitter.h"
#include "common/diagnostics.h"
#include "common/hygiene.h"
#include "driver/entries/task_entries.h"
#include "driver/targets/common/module_prepare.h"
#include "driver/targets/kotlin/kotlin_emit.h"
#include "chain/census/census_chain.h"
#include "driver/targets/kotlin/kotlin_passes.h"
#include "loader/parse_source.h"
#include "loader/platform_env.h"
#include "records/options.h"
#include "records/results.h"
#include "utils/module_idents.h"

namespace {

using namespace zek;

void BM_KotlinStages(benchmark::State& state) {
  BenchModule bench(bench_module_bytes(2'000'000));
  auto& env = bench.env;
  const std::string text = call_options_text(bench.source);
  Stages stages(state);
  for (auto _ : state) {
    auto options = stages.run("options", [&] { return records::read_kotlin_options(records::decode_options_text(text)); });
    if (!options) {
      state.SkipWithError("the options do not read");
      return;
    }
    auto loaded = stages.run("register", [&] {
      // The worker moves the text into the registration.
      records::KotlinOptions run = *options;
      return loader::register_source(*env, run.input.filename, std::move(*run.input.file_content));
    });
    std::optional<loader::CallSource> held;
    held.emplace(std::move(*loaded));
    auto module = stages.run("parse", [&] { return bench.parse(state, held->input().file); });
    if (!module) return;
    HygieneGlobals::Scope hygiene(*env->hygiene);
    auto pass_options = driver::kotlin_pass_options(*options);
    auto chain = stages.run("before_chain", [&] {
      // As the pipeline does: the preparation's walk takes the census the chain starts from.
      driver::ModuleCensus census;
      auto names = driver::prepare_module_names(
          *module, driver::load_import_declarations(*env, pass_options.artifact_declarations), true, &census);
      auto built = driver::build_kotlin_pass_chain(pass_options, std::move(names));
      built.use_first_census(std::move(census));
      return built;
    });
    if (!stages.run("chain", [&] { return chain.run(*module).has_value(); })) {
      state.SkipWithError("the chain failed");
      return;
    }
    const bool want_map = state.range(0) != 0;
    utils::ModuleIdentCollector names;
    if (want_map)
      stages.run("map_names", [&] {
        names.collect(*module);
      });
    auto out = stages.run("emit", [&] {
      driver::KotlinEmitRequest request{.module = &*module,
                                        .files = held->input().map.get(),
                                        .comments = nullptr,
                                        .printer = {},
                                        .file_name = held->input().file->name().display(),
                                        .root = "/bench",
                                        .want_map = want_map,
                                        .names = want_map ? &names.names_by_pos : nullptr};
      return driver::emit_kotlin_module(*env->hygiene, request);
    });
    if (!out) {
      state.SkipWithError("the emit failed");
      return;
    }
    result_json_stage(stages, *out);
    stages.run("free", [&] {
      { ast::Module gone = std::move(*module); }
      held.reset();
      chain = driver::CensusChain();
    });
  }
  stages.report();
  report_source_rate(state, bench.source.size());
}
// Argument 1: the call asks for a source map (the names it records, its points and its JSON).
BENCHMARK(BM_KotlinStages)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole call as the binding's worker runs it: options, source, pipeline, result text.
void BM_KotlinCall(benchmark::State& state) {
  const std::string source = kotlin_module(bench_module_bytes(2'000'000));
  run_whole_calls(state, source, records::read_kotlin_options, driver::compile_kotlin_code);
  report_source_rate(state, source.size());
}
BENCHMARK(BM_KotlinCall)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
