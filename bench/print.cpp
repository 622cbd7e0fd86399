// Printing speed: a large TypeScript module (a typical application module repeated to a few
// megabytes) printed by the JavaScript printer with source-map points recorded, as the
// bundle drivers print. Counters: megabytes (10^6 bytes) of output per second, and the memory
// the print holds besides the output text (the source-map points and anything else), per byte
// of output, at its peak.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <optional>
#include <string>

#include "bench/typical_module.h"
#include "codegen/js/emitter.h"

namespace {

std::atomic<long long> g_live_bytes{0};
std::atomic<long long> g_peak_bytes{0};
// Heap blocks are counted only while the memory is measured, so the timed prints pay nothing.
std::atomic<bool> g_counting{false};

// A few megabytes of source.
constexpr size_t kSourceBytes = size_t(4) << 20;

using LargeModule = zek::bench::TypicalModule;

const LargeModule& large_module() {
  static const LargeModule m = zek::bench::parse_typical_module(kSourceBytes);
  return m;
}

void BM_PrintJsWithSourceMap(benchmark::State& state) {
  const LargeModule& m = large_module();
  if (!m.module) {
    state.SkipWithError("the module did not parse cleanly");
    return;
  }
  size_t out_bytes = 0;
  for (auto _ : state) {
    std::string out;
    std::vector<zek::SourceMapEntry> entries;
    auto r = zek::codegen::print_js_module(*m.module, out, &entries, m.files, nullptr);
    if (!r) state.SkipWithError("the print failed");
    out_bytes = out.size();
    benchmark::DoNotOptimize(out.data());
    benchmark::DoNotOptimize(entries.data());
  }
  const double bytes = double(state.iterations()) * double(out_bytes);
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
  state.counters["output_MB_per_s"] = benchmark::Counter(bytes / 1e6, benchmark::Counter::kIsRate);

  // One more print, counted: the peak of what it holds besides the output text.
  std::string out;
  std::vector<zek::SourceMapEntry> entries;
  g_live_bytes = 0;
  g_peak_bytes = 0;
  g_counting = true;
  (void)zek::codegen::print_js_module(*m.module, out, &entries, m.files, nullptr);
  g_counting = false;
  const double besides_output = double(g_peak_bytes.load()) - double(malloc_usable_size(out.data()));
  state.counters["extra_memory_per_output_byte"] = besides_output / double(out.size());
  state.counters["points_per_KB"] = double(entries.size()) * 1000.0 / double(out.size());
  state.counters["output_bytes"] = double(out.size());
}
BENCHMARK(BM_PrintJsWithSourceMap)->Unit(benchmark::kMillisecond);

// The same print without a source map: the cost of the tree walk and the text alone.
void BM_PrintJsWithoutSourceMap(benchmark::State& state) {
  const LargeModule& m = large_module();
  if (!m.module) {
    state.SkipWithError("the module did not parse cleanly");
    return;
  }
  size_t out_bytes = 0;
  for (auto _ : state) {
    std::string out;
    auto r = zek::codegen::print_js_module(*m.module, out, nullptr, m.files, nullptr);
    if (!r) state.SkipWithError("the print failed");
    out_bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  const double bytes = double(state.iterations()) * double(out_bytes);
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
  state.counters["output_MB_per_s"] = benchmark::Counter(bytes / 1e6, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PrintJsWithoutSourceMap)->Unit(benchmark::kMillisecond);

}  // namespace

void* operator new(size_t n) {
  void* p = std::malloc(n ? n : 1);
  if (!p) throw std::bad_alloc();
  if (g_counting.load(std::memory_order_relaxed)) {
    long long now = g_live_bytes.fetch_add(static_cast<long long>(malloc_usable_size(p)), std::memory_order_relaxed) +
                    static_cast<long long>(malloc_usable_size(p));
    long long peak = g_peak_bytes.load(std::memory_order_relaxed);
    while (now > peak && !g_peak_bytes.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
    }
  }
  return p;
}
// The replaced new takes its blocks from malloc, so free is the matching release here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept {
  if (!p) return;
  if (g_counting.load(std::memory_order_relaxed))
    g_live_bytes.fetch_sub(static_cast<long long>(malloc_usable_size(p)), std::memory_order_relaxed);
  std::free(p);
}
#pragma GCC diagnostic pop
void operator delete(void* p, size_t) noexcept { operator delete(p); }
