// Scope resolution and the parenthesis fixer over a module of a few megabytes, in source
// megabytes per second (goal: at least 100 MB/s for resolution alone).
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/source_rate.h"
#include "bench/ts_module.h"
#include "common/hygiene.h"
#include "transforms/base/fixer.h"
#include "transforms/base/resolver.h"

using namespace zek;

namespace {

const bench::TsModule& source() { return bench::ts_module(); }

// The values are bits, so kResolve | kFix (3) runs both passes. kWalk is 0 and has no bit to test,
// which is why run() compares it with == instead.
enum Steps { kWalk = 0, kResolve = 1, kFix = 2 };

// The default walk alone, for scale.
class PlainWalk : public visit::VisitMut {};

void run(benchmark::State& state, int steps) {
  const bench::TsModule& src = source();
  for (auto _ : state) {
    state.PauseTiming();
    auto globals = std::make_unique<HygieneGlobals>();
    HygieneGlobals::Scope scope(*globals);
    // The passes rewrite the tree in place, so each iteration takes its own copy and the shared
    // module stays as it was for the next one. The copy is made while the timer is paused.
    ast::Module m = src.module;
    HygieneMark unresolved = HygieneMark::fresh();
    HygieneMark top = HygieneMark::fresh();
    state.ResumeTiming();
    if (steps == kWalk) {
      PlainWalk w;
      w.visit_mut_module(m);
    }
    // With both bits set the resolver runs first, and the fixer then walks the tree it leaves.
    if (steps & kResolve) {
      transforms::Resolver r(unresolved, top, true);
      r.visit_mut_module(m);
    }
    if (steps & kFix) {
      transforms::Fixer f(ast::TargetLanguage::TypeScript);
      f.visit_mut_module(m);
    }
    benchmark::DoNotOptimize(m.body.data());
    state.PauseTiming();
    // Emptying the tree here, with the timer paused, keeps its destruction out of the measured
    // time.
    m = ast::Module{};
    globals.reset();
    state.ResumeTiming();
  }
  report_source_rate(state, src.text.size());
}

void BM_DefaultWalk(benchmark::State& state) { run(state, kWalk); }
void BM_Resolve(benchmark::State& state) { run(state, kResolve); }
void BM_Fix(benchmark::State& state) { run(state, kFix); }
void BM_ResolveAndFix(benchmark::State& state) { run(state, kResolve | kFix); }

}  // namespace

BENCHMARK(BM_DefaultWalk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Resolve)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fix)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResolveAndFix)->Unit(benchmark::kMillisecond);
