// A function expression that calls itself by its name is declared before its statement, or, bound
// to a constant of that name, is that constant's declaration; one whose name the code around it
// also uses is refused at its name.
#include <gtest/gtest.h>

#include "pass_test_support.h"
#include "swift_pass_support.h"
#include "tests/support/pass_harness.h"
#include "transforms/swift/named_functions.h"

namespace zek::swift_pass_test {
namespace {

Pass declare() {
  return [](ast::Module& m) {
    for (const auto& e : swift::declare_named_functions(m)) ADD_FAILURE() << e.first_message();
  };
}

TEST(SwiftNamedFunctions, Table) {
  expect_table(
      {
          {"f(function walk(n) { walk(n - 1); });", "function walk(n) {\n    walk(n - 1);\n}\nf(walk);\n"},
          // In a block, before the statement; nested ones before theirs.
          {"function g() { if (x) { h(1, function again() { return () => again(); }); } }",
           "function g() {\n    if (x) {\n        function again() {\n            return ()=>again();\n        }\n"
           "        h(1, again);\n    }\n}\n"},
          {"const fact = function fact(n) { return fact(n - 1); };",
           "function fact(n) {\n    return fact(n - 1);\n}\n"},
          // Names that no body calls, and closures, stay as they are.
          {"f(function named() { g(); }); const k = function k() {};",
           "f(function named() {\n    g();\n});\nconst k = function k() {};\n"},
      },
      declare());
}

TEST(SwiftNamedFunctions, ANameTheCodeAroundAlsoUsesIsRefused) {
  pass_test::HygieneHolder hygiene;
  const std::string src = "const walk = 1;\ng(function walk(n) { walk(n); }, walk);";
  ast::Module m = pass_test::parse_module(src, pass_test::Road{.loose = true});
  const auto errors = swift::declare_named_functions(m);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].first_message(),
            "the function expression `walk`, whose name the code around it also uses, cannot be written as Swift; give "
            "it a name of its own");
  const auto span = errors[0].span.primary_span();
  ASSERT_TRUE(span);
  EXPECT_EQ(span->lo.value - 1, src.find("walk(n)"));
}

}  // namespace
}  // namespace zek::swift_pass_test
