// Kotlin printing speed: a large TypeScript module (a typical application module repeated to
// a few megabytes) printed by the Kotlin printer with source-map points recorded. Counter:
// megabytes (10^6 bytes) of output text per second.
#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <string>

#include "bench/typical_module.h"
#include "codegen/kotlin/emitter.h"
#include "common/comments.h"

namespace {

constexpr size_t kSourceBytes = size_t(4) << 20;

using LargeModule = zek::bench::TypicalModule;

const LargeModule& large_module() {
  static const LargeModule m = [] {
    LargeModule out = zek::bench::parse_typical_module(kSourceBytes);
    // The fixture imports relative paths, which the Kotlin passes rewrite to packages before
    // printing; the benchmark prints the rest.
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

void print_kotlin(benchmark::State& state, bool source_map, bool comments = false) {
  const LargeModule& m = large_module();
  if (!m.module) {
    state.SkipWithError("the module did not parse cleanly");
    return;
  }
  size_t out_bytes = 0;
  size_t points = 0;
  for (auto _ : state) {
    zek::CommentStore store;
    std::string out;
    std::vector<zek::SourceMapEntry> entries;
    zek::codegen::kotlin::KotlinEmitter emitter(
        std::make_unique<zek::codegen::BasicTextWriter>(out, source_map ? &entries : nullptr,
                                                        zek::codegen::WriterDialect::Kotlin),
        comments ? &store : nullptr, m.files.get());
    auto r = emitter.emit_module_body(*m.module);
    if (!r) state.SkipWithError(("the print failed: " + std::string(r.error().message)).c_str());
    out_bytes = out.size();
    points = entries.size();
    benchmark::DoNotOptimize(out.data());
    benchmark::DoNotOptimize(entries.data());
  }
  const double bytes = double(state.iterations()) * double(out_bytes);
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
  state.counters["output_MB_per_s"] = benchmark::Counter(bytes / 1e6, benchmark::Counter::kIsRate);
  // The size of one print, for working out a figure per output byte (instructions, say).
  state.counters["output_bytes"] = double(out_bytes);
  if (source_map) state.counters["points_per_KB"] = double(points) * 1000.0 / double(out_bytes);
}

void BM_PrintKotlinWithSourceMap(benchmark::State& state) { print_kotlin(state, true); }
BENCHMARK(BM_PrintKotlinWithSourceMap)->Unit(benchmark::kMillisecond);

// With a comment store, as a compile prints: every node asks it for its comments.
void BM_PrintKotlinWithCommentStore(benchmark::State& state) { print_kotlin(state, true, true); }
BENCHMARK(BM_PrintKotlinWithCommentStore)->Unit(benchmark::kMillisecond);

void BM_PrintKotlinWithoutSourceMap(benchmark::State& state) { print_kotlin(state, false); }
BENCHMARK(BM_PrintKotlinWithoutSourceMap)->Unit(benchmark::kMillisecond);

}  // namespace
