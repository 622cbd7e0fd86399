// Where a small call's time goes, on each compile road: the calls of bench/small_modules.js's
// mix (300 modules of 2 to 12 KB, source maps on), one after another, each taken apart into the
// stages it runs through and each stage timed on its own: reading the options text, registering
// the source, parsing, setting up the chain (the pass options, the rows and their state), the
// passes (the preparation's walk included), the print, the source map (the names it records,
// its points and its JSON: the print with the map less the same print without it) and the
// result record's JSON text. Counters ms_<stage> are milliseconds per call. BM_SmallCall runs
// the same calls as the binding's worker does, each in one piece; what a call through Node
// takes beyond it is the hop to and from the pool (bench/small_modules.js prints it).
// Argument 0: toKotlinCode, 1: toSwiftCode, 2: toArkTSCode.
#include <benchmark/benchmark.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "bench/small_mix.h"
#include "bench/source_rate.h"
#include "bench/stages.h"
#include "common/diagnostics.h"
#include "common/hygiene.h"
#include "chain/census/census_chain.h"
#include "driver/entries/task_entries.h"
#include "driver/road/pass_errors.h"
#include "driver/road/road.h"
#include "driver/targets/arkts/arkts_passes.h"
#include "driver/targets/arkts/arkts_road.h"
#include "driver/targets/common/module_prepare.h"
#include "driver/targets/kotlin/kotlin_entries.h"
#include "driver/targets/kotlin/kotlin_passes.h"
#include "driver/targets/swift/swift_options.h"
#include "driver/targets/swift/swift_passes.h"
#include "driver/targets/swift/swift_road.h"
#include "loader/parse_source.h"
#include "loader/platform_env.h"
#include "records/options.h"
#include "records/results.h"
#include "utils/module_idents.h"

namespace {

using namespace zek;

enum Road { kKotlin, kSwift, kArkTS };

// The mix's options texts, one per module, as the node benchmark sends them.
struct Mix {
  Mix() {
    for (const std::string& source : small_mix_sources()) {
      bytes += source.size();
      texts.push_back(call_options_text(source, "/bench/m" + std::to_string(texts.size()) + ".zek", true));
    }
  }
  std::vector<std::string> texts;
  size_t bytes = 0;
};

const Mix& mix() {
  static const Mix m;
  return m;
}

// The passes of one road over `module`, their set-up and their run timed apart, as the road's
// own step runs them (driver/targets/<road>/).
bool run_passes(Road road, Stages& stages, loader::PlatformEnv& env, const loader::SourceInput& source,
                const records::TargetOptions& options, ast::Module& module) {
  HygieneGlobals::Scope hygiene(*env.hygiene);
  switch (road) {
    case kKotlin: {
      const auto& kotlin = static_cast<const records::KotlinOptions&>(options);
      auto pass_options = stages.run("setup", [&] { return driver::kotlin_pass_options(kotlin); });
      driver::ModuleCensus census;
      auto names = stages.run("passes", [&] {
        return driver::prepare_module_names(
            module, driver::load_import_declarations(env, pass_options.artifact_declarations), true, &census);
      });
      auto chain = stages.run("setup", [&] {
        auto built = driver::build_kotlin_pass_chain(pass_options, std::move(names));
        built.use_first_census(std::move(census));
        return built;
      });
      return stages.run("passes", [&] { return chain.run(module).has_value(); });
    }
    case kSwift: {
      const auto& swift = static_cast<const records::SwiftOptions&>(options);
      auto pass_options = stages.run("setup", [&] { return driver::swift_transform_options(swift); });
      swift::DeclIndex index;
      driver::ModuleCensus census;
      if (!stages.run("passes", [&] { return driver::build_swift_prepare_chain(index, &census).run(module).has_value(); }))
        return false;
      auto chain = stages.run("setup", [&] {
        auto built = driver::build_swift_pass_chain(swift::SwiftPassChain(std::move(pass_options), std::move(index)),
                                                    driver::road::placed_in(source.map));
        built.use_first_census(std::move(census));
        return built;
      });
      return stages.run("passes", [&] { return chain.run(module).has_value(); });
    }
    case kArkTS: {
      auto chain = stages.run("setup", [&] {
        return driver::build_arkts_pass_chain(arkts::ArkTsPassChain(driver::arkts_pass_options(options)),
                                              driver::road::placed_in(source.map));
      });
      return stages.run("passes", [&] { return chain.run(module).has_value(); });
    }
  }
  return false;
}

template <typename Options>
void run_stages(benchmark::State& state, Road road, records::ReadResult<Options> (*read)(std::string_view)) {
  auto env = loader::platform_env(loader::EnvKind::Plain);
  DiagnosticHandler handler(std::make_unique<CollectingEmitter>());
  DiagnosticHandler::Scope scope(handler);
  Stages stages(state);
  std::chrono::duration<double> plain_print{}, map_print{};
  size_t bytes = 0, call = 0;
  for (auto _ : state) {
    const std::string& text = mix().texts[call++ % mix().texts.size()];
    auto options = stages.run("options", [&] { return read(records::decode_options_text(text)); });
    if (!options) {
      state.SkipWithError("the options do not read");
      return;
    }
    bytes += options->input.file_content->size();
    auto loaded = stages.run("register", [&] {
      return loader::register_source(*env, options->input.filename, std::move(*options->input.file_content));
    });
    loader::CallSource held(std::move(*loaded));
    const loader::SourceInput& source = held.input();
    driver::road::RoadTraits traits = stages.run("setup", [&]() -> driver::road::RoadTraits {
      if constexpr (std::is_same_v<Options, records::KotlinOptions>) return driver::kotlin_road(*options, driver::run_kotlin_passes);
      else if constexpr (std::is_same_v<Options, records::SwiftOptions>) return driver::swift_road(*options, source);
      else return driver::arkts_road(*options, source);
    });
    auto module = stages.run("parse", [&] {
      return loader::parse_source_file(*env->hygiene, source.file, handler, nullptr, traits.switches);
    });
    if (!module) {
      state.SkipWithError("a module of the mix does not parse");
      return;
    }
    if (!run_passes(road, stages, *env, source, *options, *module)) {
      state.SkipWithError("the chain failed");
      return;
    }
    driver::EmitRequest request{.module = &*module,
                                .files = source.map.get(),
                                .comments = nullptr,
                                .file_name = source.file->name().display(),
                                .root = options->input.root};
    // The same print without the map, for the map's share of the print.
    auto start = std::chrono::steady_clock::now();
    auto plain = traits.print(*env->hygiene, request);
    plain_print += std::chrono::steady_clock::now() - start;
    if (plain) records::give_back_code_texts(std::move(*plain));
    utils::ModuleIdentCollector names;
    start = std::chrono::steady_clock::now();
    names.collect(*module);
    request.want_map = true;
    request.names = &names.names_by_pos;
    auto out = traits.print(*env->hygiene, request);
    map_print += std::chrono::steady_clock::now() - start;
    if (!out) {
      state.SkipWithError("the print failed");
      return;
    }
    result_json_stage(stages, *out);
    stages.run("free", [&] { ast::Module gone = std::move(*module); });
  }
  stages.report();
  const double calls = static_cast<double>(state.iterations());
  state.counters["ms_print"] = plain_print.count() * 1e3 / calls;
  state.counters["ms_source_map"] = (map_print - plain_print).count() * 1e3 / calls;
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
  state.counters["source_MB_per_s"] = benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kIsRate);
}

void BM_SmallCallStages(benchmark::State& state) {
  switch (state.range(0)) {
    case kKotlin: return run_stages(state, kKotlin, records::read_kotlin_options);
    case kSwift: return run_stages(state, kSwift, records::read_swift_options);
    default: return run_stages(state, kArkTS, records::read_arkts_options);
  }
}
BENCHMARK(BM_SmallCallStages)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

// The calls as the binding's worker runs them, each in one piece: options, source, pipeline,
// result text (a small tree is freed in the call).
template <typename Options, typename Compile>
void run_calls(benchmark::State& state, const std::vector<std::string>& texts,
               records::ReadResult<Options> (*read)(std::string_view), Compile compile) {
  auto env = loader::platform_env(loader::EnvKind::Plain);
  size_t bytes = 0, call = 0;
  for (auto _ : state) {
    const std::string& text = texts[call++ % texts.size()];
    auto options = read(records::decode_options_text(text));
    auto run = std::move(*options);
    bytes += run.input.file_content->size();
    auto loaded = loader::register_source(*env, run.input.filename, std::move(*run.input.file_content));
    loader::CallSource held(std::move(*loaded));
    DiagnosticHandler handler(std::make_unique<CollectingEmitter>());
    DiagnosticHandler::Scope scope(handler);
    auto out = compile(run, *env, held.input(), nullptr);
    if (!out) {
      state.SkipWithError("the compile failed");
      return;
    }
    auto json = records::serialize_code_output(*out);
    records::give_back_code_texts(std::move(*out));
    benchmark::DoNotOptimize(json.data());
    records::give_back_result_buffer(std::move(json));
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
  state.counters["source_MB_per_s"] = benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kIsRate);
}

void BM_SmallCall(benchmark::State& state) {
  switch (state.range(0)) {
    case kKotlin: return run_calls(state, mix().texts, records::read_kotlin_options, driver::compile_kotlin_code);
    case kSwift: return run_calls(state, mix().texts, records::read_swift_options, driver::compile_swift_code);
    default: return run_calls(state, mix().texts, records::read_arkts_options, driver::compile_arkts_code);
  }
}
BENCHMARK(BM_SmallCall)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

// For instruction counts under callgrind, where a timed benchmark runs too few calls: each
// module of the mix once (BM_SmallMixOnce), or one call on the 1 MB module of
// bench/small_modules.js (BM_LargeCallOnce), or a module of about 100 bytes as often as the mix
// has modules (BM_TinyCallOnce). A call's count is the inclusive count of the road's compile
// function (compile_kotlin_code, ...) divided by its calls.
void BM_SmallMixOnce(benchmark::State& state) { BM_SmallCall(state); }
BENCHMARK(BM_SmallMixOnce)->DenseRange(0, 2)->Iterations(kSmallMixModules)->Unit(benchmark::kMillisecond);

void BM_LargeCallOnce(benchmark::State& state) {
  static const std::vector<std::string> large{call_options_text(kotlin_module(1'000'000), "/bench/large.zek", true)};
  switch (state.range(0)) {
    case kKotlin: return run_calls(state, large, records::read_kotlin_options, driver::compile_kotlin_code);
    case kSwift: return run_calls(state, large, records::read_swift_options, driver::compile_swift_code);
    default: return run_calls(state, large, records::read_arkts_options, driver::compile_arkts_code);
  }
}
BENCHMARK(BM_LargeCallOnce)->DenseRange(0, 2)->Iterations(1)->Unit(benchmark::kMillisecond);

// What a call costs whatever its module: the same calls on a module of about 100 bytes, where
// the set-up that depends only on the options (the chain's rows, their tables) and the walks
// of passes with nothing to do make most of the count.
void BM_TinyCallOnce(benchmark::State& state) {
  static const std::vector<std::string> tiny{call_options_text(
      "export class Box { v: number = 1; get(): number { return this.v + 2; } }\nconst b = new Box();\n",
      "/bench/tiny.zek", true)};
  switch (state.range(0)) {
    case kKotlin: return run_calls(state, tiny, records::read_kotlin_options, driver::compile_kotlin_code);
    case kSwift: return run_calls(state, tiny, records::read_swift_options, driver::compile_swift_code);
    default: return run_calls(state, tiny, records::read_arkts_options, driver::compile_arkts_code);
  }
}
BENCHMARK(BM_TinyCallOnce)->DenseRange(0, 2)->Iterations(kSmallMixModules)->Unit(benchmark::kMillisecond);

}  // namespace
