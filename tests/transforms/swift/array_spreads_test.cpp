// Spreads in array literals become joined arrays, a string's by its code points; with the
// runtime's arrays a spread is refused at its place.
#include <gtest/gtest.h>

#include "pass_test_support.h"
#include "swift_pass_support.h"
#include "tests/support/pass_harness.h"
#include "transforms/swift/array_spreads.h"

namespace zek::swift_pass_test {
namespace {

Pass join() {
  return [](ast::Module& m) {
    for (const auto& e : swift::write_array_spreads(m, false)) ADD_FAILURE() << e.first_message();
  };
}

TEST(SwiftArraySpreads, Table) {
  expect_table(
      {
          {"const b = [...a, 3];", "const b = Array(a) + [\n    3\n];\n"},
          {"const c = [...a];", "const c = Array(a);\n"},
          {"const d = [0, ...a, 4, ...c];", "const d = [\n    0\n] + a + [\n    4\n] + c;\n"},
          // Where the joined arrays are an operand, they stand in parentheses.
          {"const n = [...a, ...b].length;", "const n = (Array(a) + b).length;\n"},
          {"f([...a], x ? [...a, 1] : b);", "f(Array(a), x ? (Array(a) + [\n    1\n]) : b);\n"},
          {"function g() { return [[...a], ...b]; }", "function g() {\n    return [\n        Array(a)\n    ] + b;\n}\n"},
          // A string spreads by its code points: a literal, a template, a name typed or
          // initialised as one, a string method's result, a cast.
          {"const s = [...'ab', ...`c${d}`];",
           "const s = 'ab'.unicodeScalars.map(String.init) + `c${d}`.unicodeScalars.map(String.init);\n"},
          {"const t = 'x'; function f(q: string) { let r: string = q; return [...t, ...q, ...r, ...q.trim(), ...(v as string)]; }",
           "const t = 'x';\nfunction f(q: string) {\n    let r: string = q;\n    return t.unicodeScalars.map(String.init) + "
           "q.unicodeScalars.map(String.init) + r.unicodeScalars.map(String.init) + q.trim().unicodeScalars.map(String.init) "
           "+ (v as string).unicodeScalars.map(String.init);\n}\n"},
          // A name the function around binds afresh is that binding.
          {"const s = 'x'; function f(s: number[]) { return [...s]; }",
           "const s = 'x';\nfunction f(s: number[]) {\n    return Array(s);\n}\n"},
          {"function f() { let s = 'x'; s = g(); return [...s]; }",
           "function f() {\n    let s = 'x';\n    s = g();\n    return s.unicodeScalars.map(String.init);\n}\n"},
          // Holes are the refusal's; literals without spreads stay.
          {"const h = [...a, , 1]; const k = [1, 2];", "const h = [\n    ...a,\n    ,\n    1\n];\nconst k = [\n    1,\n    2\n];\n"},
      },
      join());
}

TEST(SwiftArraySpreads, RuntimeArraysRefuseThem) {
  pass_test::HygieneHolder hygiene;
  const std::string src = "const b = [0, ...a, ...c];";
  ast::Module m = pass_test::parse_module(src, pass_test::Road{.loose = true});
  const auto errors = swift::write_array_spreads(m, true);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].first_message(),
            "a spread in an array literal of the runtime's ZEKArray arrays cannot be written as Swift");
  const auto span = errors[0].span.primary_span();
  ASSERT_TRUE(span);
  EXPECT_EQ(span->lo.value - 1, src.find("..."));
}

}  // namespace
}  // namespace zek::swift_pass_test
