// Input nested as deep as the parser accepts, lowered on a worker thread's small stack.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "../../support/run_on_stack.h"
#include "common/diagnostics.h"
#include "pass_test_support.h"
#include "transforms/base/helpers.h"
#include "transforms/common/auto_imports.h"
#include "transforms/common/destructuring.h"
#include "transforms/common/dollar_idents.h"
#include "transforms/common/object_rest_spread.h"
#include "transforms/common/template_literals.h"

namespace zek::transforms {
namespace transforms_common_deep_input_test {

using namespace zek::pass_test;

// 2 MiB: 2 shifted left by 20 bits is 2097152 bytes.
constexpr size_t kWorkerStack = size_t(2) << 20;

std::string repeat(const char* s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

struct Row {
  const char* name;
  std::string src;
  std::function<void(ast::Module&)> pass;
};

// Builds each source anew for the given depth. Templates nest only a quarter as deep as the other
// shapes: a depth of 900 gives 225 of them, and 3900 gives 975.
std::vector<Row> rows(int depth) {
  // `DeeperPatternsStopCleanly` reads the results by index, so a row that is added or moved here
  // changes which expectation applies to it.
  return {
      {"nested array pattern", "const " + repeat("[", depth) + "$a" + repeat("]", depth) + " = x;",
       [](ast::Module& m) {
         DestructuringFolder f;
         f.rewrite_module_items(m.body);
       }},
      {"nested object rest", "const " + repeat("{a: ", depth) + "{b, ...r}" + repeat("}", depth) + " = o;",
       [](ast::Module& m) {
         // Declared before the scope that refers to it, so that it is destroyed after that scope.
         Helpers helpers;
         HelpersScope scope(helpers);
         ObjectRestLowering::run({}, m);
       }},
      {"nested templates", "const s = " + repeat("`a${", depth / 4) + "x" + repeat("}`", depth / 4) + ";",
       [](ast::Module& m) {
         Helpers helpers;
         HelpersScope scope(helpers);
         TemplateLiteralLowering pass(true, false);
         pass.rewrite_module_items(m.body);
       }},
      {"rest in nested blocks", repeat("{", depth) + "const {a, ...r} = o;" + repeat("}", depth),
       [](ast::Module& m) {
         Helpers helpers;
         HelpersScope scope(helpers);
         ObjectRestLowering::run({}, m);
       }},
      {"pattern in nested blocks", repeat("{", depth) + "const [a] = o;" + repeat("}", depth),
       [](ast::Module& m) {
         DestructuringFolder f;
         f.rewrite_module_items(m.body);
       }},
      {"nested arrays for imports and renaming", "const " + repeat("[", depth) + "$n" + repeat("]", depth) + " = x;",
       [](ast::Module& m) {
         // Both passes go over the same tree, so this row finishes only if each of them gets
         // through the nesting.
         AutoImportTable t;
         t[Atom("S")].push_back({Atom("x")});
         auto_import(t, m.body);
         rename_dollar_idents(m.body);
       }},
  };
}

// Runs each row on a worker-sized stack; returns the abort messages ("" for a finished run).
std::vector<std::string> run_rows(int depth) {
  std::vector<std::string> out;
  for (auto& r : rows(depth)) {
    // Stays in place if the callback never runs, so that such a row cannot be taken for a finished
    // one.
    std::string result = "not run";
    zek::testing::run_on_stack(kWorkerStack, [&] {
      // The parse and the release of the tree also happen inside the callback, so they have to fit
      // the small stack just as the pass does.
      HygieneHolder h;
      auto m = parse(r.src);
      try {
        r.pass(m);
        result = "";
      } catch (const InternalError& e) {
        result = e.message();
      }
    });
    out.push_back(result);
  }
  return out;
}

TEST(DeepInput, DeepPatternsAreLowered) {
  for (const auto& r : run_rows(900)) EXPECT_EQ(r, "");
}

// The deepest patterns the parser accepts stop with a clear message instead of overflowing
// the worker's stack.
TEST(DeepInput, DeeperPatternsStopCleanly) {
  auto results = run_rows(3900);
  // Rows 0 and 1 nest the pattern itself 3900 levels deep and must abort. Rows 3 and 4 put a flat
  // pattern inside deep blocks, and row 2 has 975 templates, so these must finish. Row 5 has a
  // pattern as deep as row 0, but importing and renaming are expected to get through it.
  EXPECT_EQ(results[0], "too deeply nested");
  EXPECT_EQ(results[1], "too deeply nested");
  EXPECT_EQ(results[2], "");
  EXPECT_EQ(results[3], "");
  EXPECT_EQ(results[4], "");
  EXPECT_EQ(results[5], "");
}

}  // namespace transforms_common_deep_input_test
}  // namespace zek::transforms
