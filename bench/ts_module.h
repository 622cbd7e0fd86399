#pragma once
// A TypeScript module of a few megabytes, parsed once per process, for the benchmarks of the
// walks and of the base transforms: one varied chunk (declarations at every level, closures,
// loops, classes, objects, destructuring and type annotations) repeated with fresh names.
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "common/source_files.h"
#include "parser/entries.h"

namespace zek::bench {

inline constexpr const char* kTsChunk = R"(
import { helper as h$, other$ } from "./m$";
export interface Shape$ { kind: string; area(scale: number): number }
type Pair$<T> = { first: T; second: T };
export class Circle$ implements Shape$ {
  kind = "circle";
  constructor(private radius: number, public label: string = "c") {}
  area(scale: number): number { const r = this.radius * scale; return Math.PI * r * r; }
  static from(values: number[]): Circle$[] { return values.map((v) => new Circle$(v)); }
}
export function total$(shapes: Shape$[], scale = 1): number {
  let sum = 0;
  for (const s of shapes) { if (s.kind === "circle") { sum += s.area(scale); } else { sum -= 1; } }
  for (let i = 0; i < shapes.length; i++) { var seen = i; sum += (seen * 2 + 1) / (i + 1); }
  const { first, second: [a, b = first] } = { first: sum, second: [1, 2] } as any;
  const table = { first, a, b, nested: { deep: [a, b, sum].filter((x) => x > 0) } };
  try { h$(table, other$); } catch (e) { console.log(e, a ? b : first); }
  switch (a) { case 1: { let z = a + b; sum += z; break; } default: sum *= 2; }
  return sum + (a ?? 0) - (b || 1) * (first && second !== undefined ? 1 : 0);
}
const pairs$: Pair$<number>[] = [1, 2, 3].map((n) => ({ first: n, second: n * n }));
export const summary$ = pairs$.reduce((acc, p) => acc + p.first * p.second, total$([], 2));
)";

struct TsModule {
  std::string text;
  std::unique_ptr<SourceFileMap> map = std::make_unique<SourceFileMap>();
  ast::Module module;
};

// The chunk repeated to about 3 MB and parsed; built on first use, kept for the process.
inline const TsModule& ts_module() {
  static const TsModule* s = [] {
    auto* src = new TsModule;
    for (int i = 0; src->text.size() < 3'000'000; ++i) {
      std::string chunk = kTsChunk;
      std::string suffix = std::to_string(i);
      for (size_t p = chunk.find('$'); p != std::string::npos; p = chunk.find('$', p)) chunk.replace(p, 1, suffix);
      src->text += chunk;
    }
    auto file = src->map->new_source_file(SourceName::anon(), src->text);
    std::vector<parser::Error> errors;
    auto m = parser::parse_module_source(**file, parser::SourceSyntax::typescript(), 9, nullptr, errors);
    if (!m) std::abort();
    src->module = std::move(*m);
    return src;
  }();
  return *s;
}

}  // namespace zek::bench
