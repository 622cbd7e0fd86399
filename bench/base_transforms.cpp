// Scope resolution and the parenthesis fixer over a module of a few megabytes, in source
// megabytes per second (goal: at least 100 MB/s for resolution alone).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/source_rate.h"
#include "common/hygiene.h"
#include "common/source_files.h"
#include "parser/entries.h"
#include "transforms/base/fixer.h"
#include "transforms/base/resolver.h"

using namespace zek;

namespace {

// A varied chunk of TypeScript: declarations at every level, closures, loops, classes,
// objects, destructuring and type annotations.
constexpr const char* kChunk = R"(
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

struct Source {
  std::string text;
  std::unique_ptr<SourceFileMap> map = std::make_unique<SourceFileMap>();
  ast::Module module;
};

const Source& source() {
  static const Source* s = [] {
    auto* src = new Source;
    for (int i = 0; src->text.size() < 3'000'000; ++i) {
      std::string chunk = kChunk;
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

enum Steps { kWalk = 0, kResolve = 1, kFix = 2 };

// The default walk alone, for scale.
class PlainWalk : public visit::VisitMut {};

void run(benchmark::State& state, int steps) {
  const Source& src = source();
  for (auto _ : state) {
    state.PauseTiming();
    auto globals = std::make_unique<HygieneGlobals>();
    HygieneGlobals::Scope scope(*globals);
    ast::Module m = src.module;
    HygieneMark unresolved = HygieneMark::fresh();
    HygieneMark top = HygieneMark::fresh();
    state.ResumeTiming();
    if (steps == kWalk) {
      PlainWalk w;
      w.visit_mut_module(m);
    }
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
