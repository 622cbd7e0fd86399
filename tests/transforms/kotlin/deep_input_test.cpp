// Input nested as deep as the parser accepts, and long chains, through every Kotlin pass on a
// worker thread's small stack: each run finishes or stops at the walks' depth guard, never
// overflowing the stack.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../../support/run_on_stack.h"
#include "common/diagnostics.h"
#include "pass_test_support.h"
#include "transforms/kotlin/accessor_annotations.h"
#include "transforms/kotlin/async_functions.h"
#include "transforms/kotlin/catch_params.h"
#include "transforms/kotlin/class_refs.h"
#include "transforms/kotlin/class_shapes.h"
#include "transforms/kotlin/component_imports.h"
#include "transforms/kotlin/expression_rewrites.h"
#include "transforms/kotlin/map_literals.h"
#include "transforms/kotlin/number_statics.h"
#include "transforms/kotlin/reified_generics.h"
#include "transforms/kotlin/run_blocks.h"
#include "transforms/kotlin/switches.h"

namespace zek::kotlin_pass_test {
namespace {

// The cast comes before the shift, so the arithmetic is done in size_t: 2 << 20 is 2,097,152
// bytes, or 2 MiB.
constexpr size_t kWorkerStack = size_t(2) << 20;

std::string repeat(const char* s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

using Pass = std::function<void(ast::Module&)>;

// Pairs each pass with the label that a failure prints. Passes that do not fit the Pass signature
// are wrapped in lambdas, which fix a flag argument or drop the returned diagnostics: here it
// matters that a pass ends, not what it reports.
std::vector<std::pair<const char*, Pass>> passes() {
  return {
      {"switches", kotlin::lower_switches},
      {"catch params", kotlin::type_catch_params},
      {"run blocks", kotlin::wrap_run_blocks},
      {"cond exprs", kotlin::rewrite_cond_exprs},
      {"bitwise not", kotlin::lower_bitwise_not},
      {"method props", kotlin::lower_method_props},
      {"optional chains", kotlin::rewrite_optional_chains},
      {"optional index gets", kotlin::rewrite_optional_index_gets},
      {"class refs", kotlin::rewrite_class_refs},
      {"number statics", kotlin::rewrite_number_statics},
      {"map wrap", kotlin::wrap_object_literals_in_map_of},
      {"map calls", [](ast::Module& m) { (void)kotlin::rewrite_map_of_calls(m); }},
      {"array casts", [](ast::Module& m) { (void)kotlin::rewrite_array_casts(m); }},
      {"fn expr names", kotlin::strip_fn_expr_names},
      {"constructor super calls", kotlin::rewrite_constructor_super_calls},
      {"statics to companion", kotlin::move_statics_to_companion},
      {"super constructor calls", [](ast::Module& m) { kotlin::write_super_constructor_calls(m, true); }},
      {"async functions", kotlin::lower_async_functions},
      {"reified generics", [](ast::Module& m) { kotlin::mark_reified_generics(m, true); }},
      {"instantiation type args", kotlin::erase_instantiation_type_args},
      {"accessor annotations", kotlin::annotate_jvm_accessors},
      {"component imports", [](ast::Module& m) { kotlin::add_component_imports(m, false); }},
  };
}

// The divisors allow for text that opens several nested nodes per repetition: at depth 3800, depth
// / 4 gives 950 rounds of a block, a switch and a case, and depth / 8 gives 475 rounds of a class
// and a method. Opening and closing text must be repeated the same number of times, or the source
// no longer parses. The two chains at the end have a fixed length of 100000 links, whatever the
// depth.
std::vector<std::string> sources(int depth) {
  return {
      // Statements, switches, functions and classes nested in one another.
      repeat("{ switch (x) { case 1: ", depth / 4) + "a();" + repeat(" } }", depth / 4),
      repeat("if (a) ", depth) + "f();",
      "async function f<T>() { " + repeat("const g = async () => { ", depth / 8) + "return x as T;" +
          repeat(" };", depth / 8) + " }",
      repeat("try { ", depth / 4) + "a();" + repeat(" } catch (e) {}", depth / 4),
      "v = " + repeat("{a: ", depth / 4) + "1" + repeat("}", depth / 4) + ";",
      "v = " + repeat("c ? ", depth / 4) + "1" + repeat(" : 2", depth / 4) + ";",
      "v = " + repeat("~", depth) + "x;",
      repeat("class A extends B { m() { ", depth / 8) + "a();" + repeat(" } }", depth / 8),
      // Long chains stay iterative.
      "v = a" + repeat("?.b", 100000) + ";",
      "v = x" + repeat(" + x", 100000) + ";",
  };
}

TEST(KotlinDeepInput, EveryPassFinishesOrStopsAtTheGuard) {
  for (const std::string& src : sources(3800)) {
    for (auto& [name, pass] : passes()) {
      // Neither accepted outcome, so a body that ends before it sets a result fails the
      // expectation below.
      std::string result = "not run";
      zek::testing::run_on_stack(kWorkerStack, [&] {
        pass_test::HygieneHolder h;
        // Parsed again for each pass, because a pass rewrites the module in place and the next one
        // must meet the full nesting.
        ast::Module m = pass_test::parse(src);
        // The value is thrown away on purpose: this clears a mark left by parsing or by an earlier
        // run, which the read after the pass would otherwise take for this pass's own.
        visit::take_walk_too_deep();
        try {
          pass(m);
          // A walk that hits the guard leaves a mark instead of throwing, so a normal return from
          // the pass still has to be told apart as complete or cut short.
          result = visit::take_walk_too_deep() ? "too deep" : "done";
        } catch (const InternalError& e) {
          // The message is neither "done" nor "too deep", so an internal error fails the test and
          // its text appears in the failure.
          result = e.message();
        }
      });
      // Sources run to hundreds of thousands of characters (the `?.b` chain alone has 300,000), so
      // just the first 60 are printed.
      EXPECT_TRUE(result == "done" || result == "too deep") << name << ": " << result << " on " << src.substr(0, 60);
    }
  }
}

}  // namespace
}  // namespace zek::kotlin_pass_test
