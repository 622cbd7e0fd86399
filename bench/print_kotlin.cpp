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

// The fixture imports relative paths, which the Kotlin passes rewrite to packages before
// printing; the benchmark prints the rest.
void drop_imports(LargeModule& m) {
  if (!m.module) return;
  std::erase_if(m.module->body, [](const zek::ast::ModuleItem& item) {
    const auto* d = item.get_if<zek::ast::ModuleDecl>();
    return d && d->is<zek::ast::ImportDecl>();
  });
}

const LargeModule& large_module() {
  static const LargeModule m = [] {
    LargeModule out = zek::bench::parse_typical_module(kSourceBytes);
    drop_imports(out);
    return out;
  }();
  return m;
}

// The module parsed with its comments into `store` (a print takes them out of the store, so
// each print needs its own).
LargeModule module_with_comments(zek::CommentStore& store) {
  LargeModule out;
  std::string text = zek::bench::repeated_fixture_text("parser/typical_module.ts", kSourceBytes);
  out.files = std::make_shared<zek::SourceFileMap>();
  auto file = out.files->new_source_file(zek::SourceName::custom("large.ts"), std::move(text));
  if (!file) return out;
  const auto syntax = zek::parser::SourceSyntax::typescript().with_switch(1, true).with_switch(3, true);
  std::vector<zek::parser::Error> errors;
  auto parsed = zek::parser::parse_module_source(**file, syntax, 9, &store, errors);
  if (parsed && errors.empty()) out.module = std::move(*parsed);
  drop_imports(out);
  return out;
}

void print_kotlin(benchmark::State& state, bool source_map, bool comments = false) {
  if (!large_module().module) {
    state.SkipWithError("the module did not parse cleanly");
    return;
  }
  size_t out_bytes = 0;
  size_t points = 0;
  // The module a print with comments prints, and its store: dropped and made again between
  // prints, outside the timing.
  zek::CommentStore store;
  std::optional<LargeModule> own;
  for (auto _ : state) {
    if (comments) {
      state.PauseTiming();
      own.reset();
      store.clear();
      own = module_with_comments(store);
      state.ResumeTiming();
      if (!own->module) {
        state.SkipWithError("the module did not parse cleanly");
        return;
      }
    }
    const LargeModule& m = own ? *own : large_module();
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

// With a comment store holding the module's comments, as a compile prints: every node asks it
// for its comments. (Each print parses its own module, outside the timing.)
void BM_PrintKotlinWithCommentStore(benchmark::State& state) { print_kotlin(state, true, true); }
BENCHMARK(BM_PrintKotlinWithCommentStore)->Unit(benchmark::kMillisecond);

void BM_PrintKotlinWithoutSourceMap(benchmark::State& state) { print_kotlin(state, false); }
BENCHMARK(BM_PrintKotlinWithoutSourceMap)->Unit(benchmark::kMillisecond);

}  // namespace
