// Source-map positions over one long line: a minified print of N bytes on a single line,
// with astral and other multi-byte characters spread through it and a recorded point every
// few bytes (the print is the source itself, so its points name their own bytes). Both the map
// builder's UTF-16 columns (of the source and of the printed text) and the registry's column
// lookups carry their count forward from the previous point, so the time per byte stays flat
// as the line grows (the complexity fit reports O(N)).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "common/source_files.h"
#include "driver/source_map.h"

using namespace zek;

namespace {

// `bytes` of one line: `a=1;` runs with an emoji and an accented letter now and then.
std::string long_line(size_t bytes) {
  std::string text;
  text.reserve(bytes + 8);
  for (size_t i = 0; text.size() < bytes; ++i) {
    text += "ab=1;";
    if (i % 7 == 0) text += "\xF0\x9F\x98\x80";
    if (i % 11 == 0) text += "\xC3\xA9";
  }
  return text;
}

// A point at every fifth byte (on a character boundary), in increasing order, printed where
// it stands in the source.
std::vector<SourceMapEntry> points(const SourceFile& f) {
  std::vector<SourceMapEntry> out;
  const std::string_view text = f.text();
  for (size_t i = 0; i < text.size(); i += 5) {
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
    if (i < text.size()) out.push_back(SourceMapEntry{f.start_pos().value + static_cast<uint32_t>(i), static_cast<uint32_t>(i)});
  }
  return out;
}

void BM_BuildSourceMap(benchmark::State& state) {
  SourceFileMap files;
  auto f = *files.new_source_file(SourceName::real("/min.zek"), long_line(static_cast<size_t>(state.range(0))));
  std::vector<SourceMapEntry> entries = points(*f);
  f->multibyte_chars();  // the table is made once per file, outside the loop
  for (auto _ : state) {
    driver::SourceMap map = driver::build_source_map(files, f->text(), entries, {});
    benchmark::DoNotOptimize(map.mappings.data());
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_BuildSourceMap)->RangeMultiplier(2)->Range(128 << 10, 1 << 20)->Complexity(benchmark::oN);

void BM_LookupCharPosAlongALine(benchmark::State& state) {
  SourceFileMap files;
  auto f = *files.new_source_file(SourceName::real("/min.zek"), long_line(static_cast<size_t>(state.range(0))));
  std::vector<SourceMapEntry> entries = points(*f);
  f->multibyte_chars();
  for (auto _ : state) {
    uint64_t sum = 0;
    for (const SourceMapEntry& e : entries) sum += files.lookup_char_pos(SourcePos(e.pos))->col_utf16;
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_LookupCharPosAlongALine)->RangeMultiplier(2)->Range(128 << 10, 1 << 20)->Complexity(benchmark::oN);

}  // namespace
