// The Swift pass pipeline in process on small modules (2 KB of the Kotlin benchmarks' source
// each, the size bench/swift_calls.js sends 200 of): the rate of source through the
// preparation and the chain, and each row's share of the time as counters share_<row>
// (share_prepare is the preparation: parameter properties, nullable unions, the declaration
// index and the census the chain starts from; share_setup is building the chain and its
// state; share_census the census the chain keeps of each item). Small modules show what every
// call pays whatever its size. ZEK_BENCH_BYTES=<n> compiles modules of about n bytes instead.
#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <string>

#include "bench/parsed_module.h"
#include "bench/source_rate.h"
#include "common/hygiene.h"
#include "driver/targets/swift/swift_passes.h"

namespace {

using namespace zek;

double seconds_since(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

void BM_SwiftPassShares(benchmark::State& state) {
  BenchModule bench(bench_module_bytes(2'000));
  auto input = loader::register_source(*bench.env, std::nullopt, bench.source);
  std::map<std::string, double> seconds;
  double total = 0;
  auto add = [&](const std::string& name, double s) {
    seconds[name] += s;
    total += s;
  };
  for (auto _ : state) {
    state.PauseTiming();
    auto module = bench.parse(state, input->file);
    if (!module) return;
    HygieneGlobals::Scope hygiene(*bench.env->hygiene);
    swift::SwiftTransformOptions options;
    options.callback_class_name = "ZEKCallback";
    options.json_object_class_name = "ZEKJSONObject";
    state.ResumeTiming();
    auto t = std::chrono::steady_clock::now();
    swift::DeclIndex index;
    driver::ModuleCensus census;
    if (!driver::build_swift_prepare_chain(index, &census).run(*module)) {
      state.SkipWithError("the preparation failed");
      return;
    }
    const double prepare = seconds_since(t);
    t = std::chrono::steady_clock::now();
    driver::CensusChain chain = driver::build_swift_pass_chain(swift::SwiftPassChain(std::move(options), std::move(index)));
    chain.use_first_census(std::move(census));
    const double setup = seconds_since(t);
    chain.time_passes(true);
    if (!chain.run(*module)) {
      state.SkipWithError("the chain failed");
      return;
    }
    state.PauseTiming();
    add("prepare", prepare);
    add("setup", setup);
    for (const auto& r : chain.timings()) add(std::string(r.name), std::chrono::duration<double>(r.time).count());
    // The census the chain keeps of each item, counted as a row of its own.
    add("census", std::chrono::duration<double>(chain.census_time()).count());
    { ast::Module done = std::move(*module); }  // freed outside the timing
    state.ResumeTiming();
  }
  report_source_rate(state, bench.source.size());
  for (const auto& [name, s] : seconds)
    if (s > 0) state.counters["share_" + name] = total > 0 ? s / total : 0;
}
BENCHMARK(BM_SwiftPassShares)->Unit(benchmark::kMicrosecond)->Iterations(2000);

}  // namespace
