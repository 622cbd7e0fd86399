// Swift printing speed: the large benchmark module (the typical application module repeated to
// a few megabytes) printed by the Swift printer with source-map points recorded, and by the
// Kotlin printer on the same tree in the same run. The Swift printer refuses the module's two
// loops over a map's entries (`for (const [id, item] of this.items)`: Swift binds no array
// pattern), so both printers print the module with those loops written over the keys, each
// entry's item looked up in the loop body, and without its imports (the Kotlin passes rewrite
// relative import paths before printing). Counters: megabytes (10^6 bytes) of output text per
// second for each printer, their ratio (Swift over Kotlin), and the memory a Swift print holds
// at its peak besides its output text, per byte of that text.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "bench/typical_module.h"
#include "codegen/kotlin/emitter.h"
#include "codegen/swift/emitter.h"

// The heap the process holds: every allocation of the benchmark passes here, so a print's
// peak is measured without the allocator's own figures.
namespace {
std::atomic<size_t> g_heap_now{0};
std::atomic<size_t> g_heap_peak{0};

void note_alloc(void* p) {
  if (!p) return;
  const size_t now = g_heap_now.fetch_add(malloc_usable_size(p), std::memory_order_relaxed) + malloc_usable_size(p);
  size_t peak = g_heap_peak.load(std::memory_order_relaxed);
  while (now > peak && !g_heap_peak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
  }
}
void note_free(void* p) {
  if (p) g_heap_now.fetch_sub(malloc_usable_size(p), std::memory_order_relaxed);
}
}  // namespace

// The replacements pair malloc with free themselves; the compiler's pairing check sees only
// operator new and free.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(size_t n) {
  void* p = std::malloc(n ? n : 1);
  if (!p) throw std::bad_alloc();
  note_alloc(p);
  return p;
}
void* operator new[](size_t n) { return operator new(n); }
void* operator new(size_t n, std::align_val_t a) {
  void* p = std::aligned_alloc(static_cast<size_t>(a), (n + static_cast<size_t>(a) - 1) & ~(static_cast<size_t>(a) - 1));
  if (!p) throw std::bad_alloc();
  note_alloc(p);
  return p;
}
void* operator new[](size_t n, std::align_val_t a) { return operator new(n, a); }
void operator delete(void* p) noexcept {
  note_free(p);
  std::free(p);
}
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete(void* p, size_t) noexcept { operator delete(p); }
void operator delete[](void* p, size_t) noexcept { operator delete(p); }
void operator delete(void* p, std::align_val_t) noexcept { operator delete(p); }
void operator delete[](void* p, std::align_val_t) noexcept { operator delete(p); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { operator delete(p); }
void operator delete[](void* p, size_t, std::align_val_t) noexcept { operator delete(p); }
#pragma GCC diagnostic pop

namespace {

constexpr size_t kSourceBytes = size_t(4) << 20;

using LargeModule = zek::bench::TypicalModule;

// The typical module's text with its destructured loop heads written as loops over the keys.
// Should the fixture's loops come to read otherwise, the Swift print fails and says where.
std::string swift_printable_unit() {
  std::string unit = zek::bench::fixture_text("parser/typical_module.ts");
  constexpr std::string_view kEntryLoop = "for (const [id, item] of this.items) {\n";
  constexpr std::string_view kKeyLoop = "for (const id of this.items.keys()) {\n      const item = this.items.get(id)!;\n";
  for (size_t at = unit.find(kEntryLoop); at != std::string::npos; at = unit.find(kEntryLoop, at + kKeyLoop.size())) {
    unit.replace(at, kEntryLoop.size(), kKeyLoop);
  }
  return unit;
}

// The imports name relative paths, which the Kotlin passes rewrite before printing; both
// printers print the rest.
const LargeModule& large_module() {
  static const LargeModule m = [] {
    LargeModule out = zek::bench::parse_large_module(zek::bench::repeated_text(swift_printable_unit(), kSourceBytes));
    if (out.module) {
      std::erase_if(out.module->body, [](const zek::ast::ModuleItem& item) {
        const auto* d = item.get_if<zek::ast::ModuleDecl>();
        return d && d->is<zek::ast::ImportDecl>();
      });
    }
    return out;
  }();
  return m;
}

struct PrintResult {
  size_t bytes = 0;
  size_t points = 0;
  // The heap held at the print's peak beyond what was held before it, less the text's buffer.
  size_t extra_peak = 0;
  // The printer's message when the print failed, empty when it succeeded.
  std::string error;
};

PrintResult print_swift_once(const LargeModule& m) {
  PrintResult r;
  const size_t before = g_heap_now.load();
  g_heap_peak.store(before);
  std::string out;
  std::vector<zek::SourceMapEntry> entries;
  {
    zek::codegen::swift::SwiftEmitter emitter(std::make_unique<zek::codegen::BasicTextWriter>(out, &entries), nullptr,
                                              m.files.get());
    if (auto printed = emitter.emit_module_body(*m.module); !printed) r.error = printed.error().message;
  }
  r.bytes = out.size();
  r.points = entries.size();
  const size_t peak = g_heap_peak.load() - before;
  r.extra_peak = peak > out.capacity() ? peak - out.capacity() : 0;
  benchmark::DoNotOptimize(out.data());
  benchmark::DoNotOptimize(entries.data());
  return r;
}

PrintResult print_kotlin_once(const LargeModule& m) {
  PrintResult r;
  std::string out;
  std::vector<zek::SourceMapEntry> entries;
  {
    zek::codegen::kotlin::KotlinEmitter emitter(
        std::make_unique<zek::codegen::BasicTextWriter>(out, &entries, zek::codegen::WriterDialect::Kotlin), nullptr,
        m.files.get());
    if (auto printed = emitter.emit_module_body(*m.module); !printed) r.error = printed.error().message;
  }
  r.bytes = out.size();
  r.points = entries.size();
  benchmark::DoNotOptimize(out.data());
  benchmark::DoNotOptimize(entries.data());
  return r;
}

void BM_PrintSwiftWithSourceMap(benchmark::State& state) {
  const LargeModule& m = large_module();
  if (!m.module) {
    state.SkipWithError("the module did not parse cleanly");
    return;
  }
  PrintResult last;
  for (auto _ : state) {
    last = print_swift_once(m);
    if (!last.error.empty()) {
      state.SkipWithError(("the Swift print failed: " + last.error).c_str());
      return;
    }
  }
  const double bytes = double(state.iterations()) * double(last.bytes);
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
  state.counters["output_MB_per_s"] = benchmark::Counter(bytes / 1e6, benchmark::Counter::kIsRate);
  state.counters["output_bytes"] = double(last.bytes);
  state.counters["points_per_KB"] = double(last.points) * 1000.0 / double(last.bytes);
  state.counters["extra_memory_per_output_byte"] = double(last.extra_peak) / double(last.bytes);
}
BENCHMARK(BM_PrintSwiftWithSourceMap)->Unit(benchmark::kMillisecond);

// Both printers in turn on the same tree, each timed on its own: their rates, and the Swift
// rate over the Kotlin rate (the goal is 1 or more).
void BM_PrintSwiftAgainstKotlin(benchmark::State& state) {
  const LargeModule& m = large_module();
  if (!m.module) {
    state.SkipWithError("the module did not parse cleanly");
    return;
  }
  using Clock = std::chrono::steady_clock;
  double swift_seconds = 0, kotlin_seconds = 0;
  double swift_bytes = 0, kotlin_bytes = 0;
  PrintResult swift_last;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    swift_last = print_swift_once(m);
    const auto t1 = Clock::now();
    const PrintResult k = print_kotlin_once(m);
    const auto t2 = Clock::now();
    if (!swift_last.error.empty() || !k.error.empty()) {
      const std::string error = !swift_last.error.empty() ? "the Swift print failed: " + swift_last.error
                                                          : "the Kotlin print failed: " + k.error;
      state.SkipWithError(error.c_str());
      return;
    }
    swift_seconds += std::chrono::duration<double>(t1 - t0).count();
    kotlin_seconds += std::chrono::duration<double>(t2 - t1).count();
    swift_bytes += double(swift_last.bytes);
    kotlin_bytes += double(k.bytes);
  }
  const double swift_rate = swift_bytes / 1e6 / swift_seconds;
  const double kotlin_rate = kotlin_bytes / 1e6 / kotlin_seconds;
  state.counters["swift_MB_per_s"] = swift_rate;
  state.counters["kotlin_MB_per_s"] = kotlin_rate;
  state.counters["swift_over_kotlin"] = swift_rate / kotlin_rate;
  state.counters["swift_output_bytes"] = double(swift_last.bytes);
  state.counters["kotlin_output_bytes"] = kotlin_bytes / double(state.iterations());
  state.counters["swift_extra_memory_per_output_byte"] = double(swift_last.extra_peak) / double(swift_last.bytes);
}
BENCHMARK(BM_PrintSwiftAgainstKotlin)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
