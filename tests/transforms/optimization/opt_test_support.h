#pragma once
// Shared by the optimizer tests: sources are parsed and resolved (so that free names carry the
// unresolved context), a pass runs, the parenthesis fixer runs, and the module is printed as
// JavaScript. Expected sources are printed the same way, so a table compares two printed
// texts. Complete programs are also run in Node, before and after, and their outputs compared.
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include "ast/nodes.h"
#include "common/hygiene.h"

namespace zek::opt_test {

// Hygiene globals installed on the calling thread, and the marks a compile would use.
struct Env {
  HygieneGlobals globals;
  HygieneGlobals::Scope scope{globals};
  HygieneMark unresolved;
  HygieneMark top_level;
  Env();
};

// Parses `src` as a module and resolves it with the environment's marks.
ast::Module parse(Env& env, std::string_view src);

// The module after the parenthesis fixer, printed (minified: raw literal text is not reused,
// so generated and parsed literals print alike; readable otherwise).
std::string print(ast::Module& m, bool minify = true);

// `src` parsed, resolved, printed.
std::string canonical(std::string_view src, bool minify = true);

using Pass = std::function<void(Env&, ast::Module&)>;

// `src` through the pass, printed.
std::string run_pass(const Pass& pass, std::string_view src, bool minify = true);

struct Case {
  const char* src;
  const char* want;
  // The source is a complete program that prints something: run it before and after in Node.
  bool run = false;
};

// For every case: the pass's output equals the printed expected source; for cases marked to
// run, Node prints the same for the source and for the output.
void check_table(const Pass& pass, const std::vector<Case>& cases);

// Runs each program in Node (one process for all of them) and returns what each printed, or
// "<node failed>".
std::vector<std::string> run_in_node(const std::vector<std::string>& programs);

// One run of a pass over a tree nested past the walk's depth guard: whether the walk stopped
// there, and whether the fold at the bottom happened.
struct DeepRun {
  bool too_deep;
  bool inner_folded;
  bool operator==(const DeepRun&) const = default;
};

// For each shape: finds the fewest wraps (below `limit`) at which the generic walk stops at
// the guard, then checks, from two wraps under that point to two over it, that the pass's own
// walk stops (and folds) exactly where the generic walk does. A shape the generic walk takes
// in one activation (a chain) never stops it: there the pass's walk must not stop either, and
// must fold at the bottom. `run(shape, n, generic_only)` builds and runs one tree of `n` wraps.
template <typename Shape, typename Run>
void expect_own_walk_stops_like_generic(std::initializer_list<Shape> shapes, int limit, Run run) {
  for (const Shape shape : shapes) {
    int lo = 1, hi = limit;
    while (lo < hi) {
      const int mid = (lo + hi) / 2;
      if (run(shape, mid, true).too_deep) hi = mid;
      else lo = mid + 1;
    }
    if (lo == limit) {
      const DeepRun generic = run(shape, limit, true);
      EXPECT_EQ(generic, (DeepRun{false, true}));
      EXPECT_EQ(run(shape, limit, false), generic);
      continue;
    }
    for (int n = lo - 2; n <= lo + 2; ++n) {
      const DeepRun generic = run(shape, n, true);
      EXPECT_EQ(generic.too_deep, n >= lo);
      if (n < lo) {
        EXPECT_TRUE(generic.inner_folded) << n;
      }
      EXPECT_EQ(run(shape, n, false), generic) << n;
    }
  }
}

// A program of everyday code with constants to fold, dead branches, switches and unused
// declarations, which prints what it computes.
inline constexpr const char* kTypicalUnit = R"(
function unit(items, options) {
  const DEBUG = false;
  var total = 0, scale = 2 * 3 * 4, label = 'unit' + '-' + 7;
  function unusedHelper(x) { return x * 2 + 1; }
  const table = { alpha: 1, beta: 2, gamma: 'three' };
  if (DEBUG) { console.log('debug', label); var trace = []; }
  for (let i = 0; i < items.length; i++) {
    const item = items[i];
    switch (item.kind) {
      case 'a': total += item.value * scale; break;
      case 'b': total -= (item.value | 0) + (1 << 4); break;
      default: total += [1, 2, 3][1] + 'abc'.length;
    }
    if (false) { total = -1; }
    while (0) { total++; }
  }
  let unused = table.alpha + ({ a: 1, b: 2 }).b;
  do { total += options && options.bias ? options.bias : 0; } while (false);
  switch (3) { case 1: total = 0; break; case 3: total += 0.5; default: total *= 2; }
  return typeof label === 'string' ? total + (void 0 === undefined ? 1 : 0) : !0;
}
function pick(n) {
  switch (n) { case 1: return 'one'; case 2: return 'two'; default: return 'many'; }
}
console.log(unit([{ kind: 'a', value: 2 }, { kind: 'b', value: 3.7 }, { kind: 'c' }], { bias: 4 }));
console.log(unit([], null), pick(1), pick(2), pick(9));
console.log([1, 2, 3].length + 'x' + ~5 + (1 / 0) + ('ab' + 'cd').length);
)";

}  // namespace zek::opt_test
