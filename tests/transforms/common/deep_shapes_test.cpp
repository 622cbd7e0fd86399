// Long chains and deep nesting through the console, declaration, generic-argument and
// literal passes, run on a worker thread's small stack: chains are walked without nesting,
// and deep nesting finishes or stops with a clear message.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "../../support/run_on_stack.h"
#include "common/diagnostics.h"
#include "pass_test_support.h"
#include "transforms/common/console_calls.h"
#include "transforms/common/generic_args.h"
#include "transforms/common/global_functions.h"
#include "transforms/common/huge_literals.h"
#include "transforms/common/if_blocks.h"
#include "transforms/common/type_queries.h"

namespace zek::transforms {
namespace transforms_common_deep_shapes_test {

using namespace zek::pass_test;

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

TEST(DeepShapes, FinishOrStopCleanly) {
  // The sizes depend on the shape. The chains have 100000 and 20000 links, while true nesting
  // stays at 900 levels: 450 pairs of `JSON.parse` and `console.log` make 900 calls inside each
  // other.
  const Row rows[] = {
      {"long operator chain", "x = a" + repeat(" + a", 100000) + " instanceof Map;",
       [](ast::Module& m) {
         // The three passes run in turn on one tree. The source has no console call, so no
         // position has to be worked out and the source file is given as null.
         complete_generic_args(m.body, ast::TargetLanguage::Kotlin);
         wrap_global_functions(m.body, ast::TargetLanguage::Kotlin);
         rewrite_console_logs(m.body, "a.ts", nullptr, ast::TargetLanguage::Kotlin);
       }},
      {"long else-if chain", repeat("if (a) b(); else ", 20000) + "c();",
       [](ast::Module& m) {
         put_if_branches_in_blocks(m.body);
         std::ignore = stmts_contain_jump({});
       }},
      {"nested calls", "x = " + repeat("JSON.parse(console.log(", 450) + "s" + repeat("))", 450) + ";",
       [](ast::Module& m) {
         wrap_global_functions(m.body, ast::TargetLanguage::Kotlin);
         rewrite_console_calls(m.body, ast::TargetLanguage::Kotlin);
       }},
      {"nested objects", "x = " + repeat("{a: ", 900) + "1" + repeat("}", 900) + ";",
       [](ast::Module& m) { run_huge_literal_splitter(m.body); }},
  };
  for (const auto& r : rows) {
    std::string result = "not run";
    zek::testing::run_on_stack(kWorkerStack, [&] {
      HygieneHolder h;
      auto m = parse(r.src);
      try {
        r.pass(m);
        // A walk can also stop by leaving a mark instead of throwing. It is turned into the text
        // expected from an InternalError, so that both ways of stopping compare alike.
        result = visit::take_walk_too_deep() ? "too deeply nested" : "";
      } catch (const InternalError& e) {
        result = e.message();
      }
    });
    // Finishing and stopping are both accepted; a callback that did not run, or an abort with
    // another message, fails.
    EXPECT_TRUE(result.empty() || result == "too deeply nested") << r.name << ": " << result;
  }
}

// The jump test follows if-else chains and labels in a loop.
TEST(DeepShapes, JumpTestOnLongChains) {
  std::string src = "function f() { " + repeat("if (a) b(); else ", 20000) + "return; }";
  bool got = false;
  zek::testing::run_on_stack(kWorkerStack, [&] {
    HygieneHolder h;
    auto m = parse(src);
    const auto& fn = *m.body[0].as<ast::Stmt>().as<ast::Decl>().as<ast::FnDecl>().function;
    // The function body is a single `if` statement and the only jump is the `return` in the last
    // else, so a true result shows that the test followed all 20000 links.
    got = stmts_contain_jump(fn.body->stmts);
  });
  EXPECT_TRUE(got);
}

}  // namespace
}  // namespace zek::transforms
