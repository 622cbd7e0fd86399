// The Kotlin pass chain in process on a 2 MB module: the rate of source through the passes
// alone, and each pass's share of the chain's time as counters share_<pass> (summed over the
// iterations; share_census is the census the chain keeps of each item, past the first count
// that the preparation's walk takes), which bench/kotlin_calls.js ranks; then the same chain
// with the census off. ZEK_BENCH_BYTES=<n>
// compiles a module of about n bytes instead (a small one keeps an instruction-count run
// under callgrind short). BM_KotlinChainSetUp builds the chain of a 3 KB module and destroys it
// unrun: what every call pays for the chain itself, whatever its size (under callgrind, the
// inclusive counts of build_chain and drop_chain per iteration).
#include <benchmark/benchmark.h>

#include <map>
#include <string>

#include "bench/parsed_module.h"
#include "bench/source_rate.h"
#include "common/hygiene.h"
#include "chain/census/census_chain.h"
#include "driver/targets/kotlin/kotlin_passes.h"

namespace {

using namespace zek;

// Runs the chain over the module in each iteration: with the census on, the counters give
// each pass's share of the chain's time.
void run_chain(benchmark::State& state, bool census) {
  BenchModule bench(bench_module_bytes(2'000'000));
  auto input = loader::register_source(*bench.env, std::nullopt, bench.source);
  driver::KotlinPassOptions options;
  options.is_module = true;
  std::map<std::string, double> seconds;
  double total = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto module = bench.parse(state, input->file);
    if (!module) return;
    HygieneGlobals::Scope hygiene(*bench.env->hygiene);
    // As the pipeline does, the chain starts from the census the preparation's walk takes.
    driver::ModuleCensus first;
    auto names = driver::prepare_kotlin_module(*module, {}, census ? &first : nullptr);
    driver::CensusChain chain = driver::build_kotlin_pass_chain(options, std::move(names));
    chain.use_census(census);
    chain.time_passes(true);
    if (census) chain.use_first_census(std::move(first));
    state.ResumeTiming();
    if (!chain.run(*module)) {
      state.SkipWithError("the chain failed");
      return;
    }
    state.PauseTiming();
    for (const auto& t : chain.timings()) {
      double s = std::chrono::duration<double>(t.time).count();
      seconds[std::string(t.name)] += s;
      total += s;
    }
    // The census the chain keeps of each item, counted as a row of its own.
    double counting = std::chrono::duration<double>(chain.census_time()).count();
    seconds["census"] += counting;
    total += counting;
    { ast::Module done = std::move(*module); }  // freed outside the timing
    state.ResumeTiming();
  }
  report_source_rate(state, bench.source.size());
  for (const auto& [name, s] : seconds)
    if (s > 0) state.counters["share_" + name] = total > 0 ? s / total : 0;
}
// Apart, so that an instruction count can tell building the chain from destroying it.
[[gnu::noinline]] driver::CensusChain build_chain(const driver::KotlinPassOptions& options,
                                                driver::ModuleNamesRecord names) {
  return driver::build_kotlin_pass_chain(options, std::move(names));
}
[[gnu::noinline]] void drop_chain(driver::CensusChain chain) { benchmark::DoNotOptimize(chain.rows().data()); }

void BM_KotlinChainSetUp(benchmark::State& state) {
  BenchModule bench(3'000);
  auto input = loader::register_source(*bench.env, std::nullopt, bench.source);
  auto module = bench.parse(state, input->file);
  if (!module) return;
  HygieneGlobals::Scope hygiene(*bench.env->hygiene);
  const driver::ModuleNamesRecord names = driver::prepare_kotlin_module(*module, {});
  driver::KotlinPassOptions options;
  options.is_module = true;
  for (auto _ : state) drop_chain(build_chain(options, names));
}
BENCHMARK(BM_KotlinChainSetUp);

void BM_KotlinPassShares(benchmark::State& state) { run_chain(state, true); }
BENCHMARK(BM_KotlinPassShares)->Unit(benchmark::kMillisecond)->Iterations(5);

// The same chain with every pass walking every item: what the census saves.
void BM_KotlinPassesWithoutCensus(benchmark::State& state) { run_chain(state, false); }
BENCHMARK(BM_KotlinPassesWithoutCensus)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
