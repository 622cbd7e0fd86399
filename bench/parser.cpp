// Parse speed and tree size: large TypeScript modules parsed to a tree on one core, both a few
// megabytes: the parser corpus repeated (every construct, densely written) and a typical
// application module repeated (names, doc comments, indentation).
// Counters: bytes of source per second, and the memory the finished tree holds per byte of
// source (heap blocks plus node chunks).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <optional>
#include <string>

#include "ast/node_pool.h"
#include "bench/typical_module.h"
#include "common/source_files.h"
#include "parser/entries.h"
#include "source_rate.h"

namespace {

std::atomic<long long> g_live_bytes{0};
// Heap blocks are counted only while the tree size is measured, so that the timed parses pay
// nothing for the accounting.
std::atomic<bool> g_counting{false};

using zek::bench::fixture_text;

std::string corpus_text() { return fixture_text("parser/valid_corpus.ts"); }

std::string large_source(const char* name) { return zek::bench::repeated_fixture_text(name, 4u << 20); }

// One parse of `file`; no tree (and the benchmark marked failed) when the corpus does not
// parse cleanly.
std::optional<zek::ast::Module> parse_clean(const zek::SourceFile& file, benchmark::State& state) {
  const auto syntax = zek::parser::SourceSyntax::typescript().with_switch(1, true);
  std::vector<zek::parser::Error> errors;
  auto m = zek::parser::parse_module_source(file, syntax, 9, nullptr, errors);
  if (!m || !errors.empty()) {
    state.SkipWithError("the corpus did not parse cleanly");
    return std::nullopt;
  }
  return std::move(*m);
}

void parse_large(benchmark::State& state, const std::string& text) {
  zek::SourceFile file(zek::SourceName::anon(), text, zek::SourcePos(1));
  // Tree size, from one untimed parse before the timed ones.
  double tree_ratio = 0;
  double node_ratio = 0;
  {
    const auto pool_before = static_cast<long long>(zek::ast::node_pool_bytes_in_use());
    g_live_bytes = 0;
    g_counting = true;
    auto m = parse_clean(file, state);
    g_counting = false;
    if (!m) return;
    const auto pool_after = static_cast<long long>(zek::ast::node_pool_bytes_in_use());
    tree_ratio = double(g_live_bytes.load() + pool_after - pool_before) / double(text.size());
    node_ratio = double(pool_after - pool_before) / double(text.size());
  }
  for (auto _ : state) {
    auto m = parse_clean(file, state);
    if (!m) break;
    benchmark::DoNotOptimize(m);
    // Dropping the tree is not part of parsing.
    state.PauseTiming();
    m.reset();
    state.ResumeTiming();
  }
  report_source_rate(state, text.size());
  state.counters["tree_bytes_per_source_byte"] = tree_ratio;
  // The part of it held in node chunks.
  state.counters["node_bytes_per_source_byte"] = node_ratio;
}

void BM_ParseLargeModule(benchmark::State& state) {
  static const std::string text = large_source("parser/valid_corpus.ts");
  parse_large(state, text);
}
BENCHMARK(BM_ParseLargeModule)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_ParseTypicalModule(benchmark::State& state) {
  static const std::string text = large_source("parser/typical_module.ts");
  parse_large(state, text);
}
BENCHMARK(BM_ParseTypicalModule)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The corpus once (about 7 KB): a typical source file, parsed over and over, so the heap is
// warm and the figure shows the parser and lexer rather than the growth of a large heap.
// Dropping each tree is timed too (pausing the clock costs more than a parse this size).
void BM_ParseSmallModule(benchmark::State& state) {
  static const std::string text = corpus_text();
  zek::SourceFile file(zek::SourceName::anon(), text, zek::SourcePos(1));
  for (auto _ : state) {
    auto m = parse_clean(file, state);
    if (!m) break;
    benchmark::DoNotOptimize(m);
  }
  report_source_rate(state, text.size());
}
BENCHMARK(BM_ParseSmallModule)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

}  // namespace

// Heap accounting for the tree-size counter.
void* operator new(size_t n) {
  void* p = std::malloc(n ? n : 1);
  if (!p) throw std::bad_alloc();
  if (g_counting.load(std::memory_order_relaxed))
    g_live_bytes.fetch_add(static_cast<long long>(malloc_usable_size(p)), std::memory_order_relaxed);
  return p;
}
// Out of line, so that the compiler does not pair the free below with the new of a caller.
[[gnu::noinline]] void operator delete(void* p) noexcept {
  if (!p) return;
  if (g_counting.load(std::memory_order_relaxed))
    g_live_bytes.fetch_sub(static_cast<long long>(malloc_usable_size(p)), std::memory_order_relaxed);
  std::free(p);
}
void operator delete(void* p, size_t) noexcept { operator delete(p); }
