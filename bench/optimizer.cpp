// Optimizer speed: the expression simplifier, the branch simplifier and the dead-code
// elimination (run to its fixed point) over a module of a few megabytes, in megabytes of
// source per second. The module is typical application code with constants to fold, dead
// branches and unused declarations, repeated; parsing and resolution are not timed.
// ZEK_BENCH_BYTES=<n> builds a module of about n bytes instead of 4 MB (a small one keeps an
// instruction-count run under callgrind short).
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <optional>
#include <string>

#include "common/hygiene.h"
#include "common/source_files.h"
#include "parser/entries.h"
#include "source_rate.h"
#include "transforms/base/resolver.h"
#include "transforms/optimization/branch_simplifier.h"
#include "transforms/optimization/dce.h"
#include "transforms/optimization/expr_simplifier.h"

namespace {

std::string unit(int k) {
  std::string n = std::to_string(k);
  return "export function unit" + n + "(items, options) {\n"
         "  const DEBUG = false;\n"
         "  var total = 0, scale = 2 * 3 * 4, label = 'unit' + '-' + " + n + ";\n"
         "  function unusedHelper" + n + "(x) { return x * 2 + 1; }\n"
         "  const table = { alpha: 1, beta: 2, gamma: 'three' };\n"
         "  if (DEBUG) { console.log('debug', label); var trace = []; }\n"
         "  for (let i = 0; i < items.length; i++) {\n"
         "    const item = items[i];\n"
         "    switch (item.kind) {\n"
         "      case 'a': total += item.value * scale; break;\n"
         "      case 'b': total -= (item.value | 0) + (1 << 4); break;\n"
         "      default: total += [1, 2, 3][1] + 'abc'.length;\n"
         "    }\n"
         "    if (false) { total = -1; }\n"
         "    while (0) { total++; }\n"
         "  }\n"
         "  let unused = table.alpha + ({ a: 1, b: 2 }).b;\n"
         "  do { total += options && options.bias ? options.bias : 0; } while (false);\n"
         "  return typeof label === 'string' ? total + (void 0 === undefined ? 1 : 0) : !0;\n"
         "}\n";
}

std::string large_module() {
  const size_t bytes = bench_module_bytes(4u << 20);
  std::string out;
  out.reserve(bytes + (64u << 10));
  for (int k = 0; out.size() < bytes; ++k) out += unit(k);
  return out;
}

enum Passes : unsigned { kExpr = 1, kBranch = 2, kDce = 4, kEmptyWalk = 8, kTypedEmptyWalk = 16, kNotes = 32 };

// A walk that changes nothing: the floor every pass's own walk stands on. Called through the
// interface it walks every node; the typed entry (as the passes are walked) leaves out the
// calls that could only walk on.
struct EmptyWalk : zek::visit::VisitMut {};

// The page faults the process has taken so far (a fresh page's first touch costs the system
// several microseconds, which instruction counts do not show).
long page_faults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt + usage.ru_majflt;
}

// Each iteration parses and resolves a fresh copy untimed, then times the chosen passes.
void run_passes(benchmark::State& state, unsigned passes) {
  const std::string text = large_module();
  zek::SourceFile file(zek::SourceName::anon(), text, zek::SourcePos(1));
  long faults = 0;
  for (auto _ : state) {
    state.PauseTiming();
    zek::HygieneGlobals globals;
    zek::HygieneGlobals::Scope scope(globals);
    const zek::HygieneMark unresolved = zek::HygieneMark::fresh();
    const zek::HygieneMark top = zek::HygieneMark::fresh();
    std::vector<zek::parser::Error> errors;
    auto m = zek::parser::parse_module_source(
        file, zek::parser::SourceSyntax::typescript().with_switch(1, true).with_switch(3, true), 9, nullptr, errors);
    if (!m || !errors.empty()) {
      state.SkipWithError("the module did not parse");
      return;
    }
    zek::transforms::Resolver resolver(unresolved, top, true);
    resolver.visit_mut_module(*m);
    const long faults_before = page_faults();
    state.ResumeTiming();

    if (passes & kEmptyWalk) {
      EmptyWalk w;
      w.visit_mut_module_items(m->body);
    }
    if (passes & kTypedEmptyWalk) {
      EmptyWalk w;
      zek::visit::visit_mut_children_with(m->body, w);
    }
    // Run together, the two simplifiers go over the module item by item; the expression
    // simplifier notes the statements the branch simplifier leaves as they are, and the branch
    // simplifier leaves them out.
    std::optional<zek::opt::SettledStatements> settled;
    std::optional<zek::opt::ExprSimplifier> exprs;
    std::optional<zek::opt::BranchSimplifier> branches;
    if (passes & kExpr) exprs.emplace(unresolved, zek::opt::ExprSimplifierConfig{});
    if (passes & kBranch) branches.emplace(unresolved, std::vector<zek::Atom>{}, false);
    if (exprs && (passes & (kBranch | kNotes))) exprs->settled_out = &settled.emplace(exprs->expr_ctx);
    if (branches && settled) branches->settled = &*settled;
    if (exprs && branches) zek::opt::simplify_module_items(*exprs, *branches, m->body);
    else if (exprs) exprs->visit_mut_module_items(m->body);
    else if (branches) branches->visit_mut_module_items(m->body);
    if (passes & kDce) zek::opt::run_dce(*m, zek::opt::DceConfig{}, unresolved);
    benchmark::DoNotOptimize(m->body.data());

    state.PauseTiming();
    faults += page_faults() - faults_before;
    m->body.clear();
    state.ResumeTiming();
  }
  report_source_rate(state, text.size());
  state.counters["module_bytes"] = static_cast<double>(text.size());
  // Page faults taken by the timed passes, per iteration.
  state.counters["page_faults"] = benchmark::Counter(static_cast<double>(faults), benchmark::Counter::kAvgIterations);
}

void BM_EmptyWalk(benchmark::State& state) { run_passes(state, kEmptyWalk); }
void BM_TypedEmptyWalk(benchmark::State& state) { run_passes(state, kTypedEmptyWalk); }
void BM_ExprSimplifier(benchmark::State& state) { run_passes(state, kExpr); }
void BM_BranchSimplifier(benchmark::State& state) { run_passes(state, kBranch); }
// The expression simplifier taking the notes for the branch simplifier, and both simplifiers
// (item by item): the difference is what the branch simplifier costs in the combined run.
void BM_ExprSimplifierNoting(benchmark::State& state) { run_passes(state, kExpr | kNotes); }
void BM_Simplifiers(benchmark::State& state) { run_passes(state, kExpr | kBranch); }
void BM_DeadCodeElimination(benchmark::State& state) { run_passes(state, kDce); }
// The goal: the simplifiers and the dead-code elimination together.
void BM_SimplifiersAndDce(benchmark::State& state) { run_passes(state, kExpr | kBranch | kDce); }
BENCHMARK(BM_EmptyWalk)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_TypedEmptyWalk)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ExprSimplifier)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_BranchSimplifier)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ExprSimplifierNoting)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Simplifiers)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_DeadCodeElimination)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_SimplifiersAndDce)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
