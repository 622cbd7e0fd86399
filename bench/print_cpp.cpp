// C++ printing speed: a large TypeScript module (a typical application module repeated to a
// few megabytes) printed by the C++ printer, with and without source-map points. Counter:
// megabytes (10^6 bytes) of output text per second.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/typical_module.h"
#include "codegen/cpp/emitter.h"

namespace {

// Both benchmarks run print_cpp on one module, parsed on first use before the timed loop and then
// shared. Each iteration prints it through a new emitter into an empty string, so growing the
// buffers is part of the time. The flag decides whether the writer gets a vector for source-map
// points, and the gap between the two results is their cost.
constexpr size_t kSourceBytes = size_t(4) << 20;

const zek::bench::TypicalModule& large_module() {
  static const zek::bench::TypicalModule m = zek::bench::parse_typical_module(kSourceBytes);
  return m;
}

void print_cpp(benchmark::State& state, bool source_map) {
  const zek::bench::TypicalModule& m = large_module();
  // A failed parse stays in the static too, so both benchmarks skip.
  if (!m.module) {
    state.SkipWithError("the module did not parse cleanly");
    return;
  }
  size_t out_bytes = 0;
  size_t points = 0;
  for (auto _ : state) {
    std::string out;
    std::vector<zek::SourceMapEntry> entries;
    zek::codegen::cpp::CppEmitter emitter(
        std::make_unique<zek::codegen::BasicTextWriter>(out, source_map ? &entries : nullptr), nullptr,
        m.files.get());
    auto r = emitter.emit_module(*m.module);
    if (!r) state.SkipWithError(("the print failed: " + std::string(r.error().message)).c_str());
    out_bytes = out.size();
    points = entries.size();
    benchmark::DoNotOptimize(out.data());
    benchmark::DoNotOptimize(entries.data());
  }
  // The last print's size stands for every iteration, as each prints the same tree: 100 prints of
  // 5,000,000 bytes count as 500 MB.
  const double bytes = double(state.iterations()) * double(out_bytes);
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
  state.counters["output_MB_per_s"] = benchmark::Counter(bytes / 1e6, benchmark::Counter::kIsRate);
  state.counters["output_bytes"] = double(out_bytes);
  // For example, 200,000 points in 5,000,000 bytes give 40.
  if (source_map) state.counters["points_per_KB"] = double(points) * 1000.0 / double(out_bytes);
}

void BM_PrintCppWithSourceMap(benchmark::State& state) { print_cpp(state, true); }
BENCHMARK(BM_PrintCppWithSourceMap)->Unit(benchmark::kMillisecond);

void BM_PrintCppWithoutSourceMap(benchmark::State& state) { print_cpp(state, false); }
BENCHMARK(BM_PrintCppWithoutSourceMap)->Unit(benchmark::kMillisecond);

}  // namespace
