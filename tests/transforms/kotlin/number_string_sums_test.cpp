// Sums of a number and a string: the module in, the pass, the Kotlin text out.
#include <gtest/gtest.h>

#include "kotlin_pass_support.h"
#include "transforms/kotlin/number_string_sums.h"

namespace zek::kotlin_pass_test {
namespace {

void sums(ast::Module& m) { kotlin::write_number_string_sums_in_items(m, {}); }

TEST(NumberStringSums, Table) {
  expect_table(
      {
          // A number known from its declaration, its literal, its constant's value, a
          // conversion or arithmetic, before a string so known: the number is written as its
          // text (in parentheses where it is no name, member or call).
          {"function f(n: number, s: string) { const a = Number(s) + n; const b = String(n); let c = 2;\n"
           "return [a + b + s, n * 2 + s, -n + `t`, c + s, 1 + \"x\", (n) + s.toString()]; }",
           "fun f(n: Number, s: String) {\n    val a = Number(s) + n\n    val b = String(n)\n    var c = 2\n"
           "    return _zA(a.toString() + b + s, (n * 2).toString() + s, (-n).toString() + \"\"\"t\"\"\", c.toString() + s, "
           "(1).toString() + \"x\", (n).toString() + s.toString())\n}\n"},
          // A string first, a number that may be absent, a name of no known type, a variable
          // whose value is no literal, a module's own Number and a sum of numbers stay.
          {"function g(m?: number, s: string, u, v: string | null) { let k = s.length; const Number = (x) => x;\n"
           "return [s + m, m + s, u + s, k + s, Number(s) + s, 1 + 2, 3 + v]; }",
           "fun g(m: Number?, s: String, u, v: String | null) {\n    var k = s.length\n    val Number = fun(x) = x\n"
           "    return _zA(s + m, m + s, u + s, k + s, Number(s) + s, 1 + 2, 3 + v)\n}\n"},
      },
      sums, kotlin_after);
}

// Only the first two items are walked, as for a module whose other items hold no sum: a
// constant declared in an item left out is still read, a sum in one is not written.
void first_two(ast::Module& m) { kotlin::write_number_string_sums_in_items(m, {1, 1, 0, 0}); }

TEST(NumberStringSums, ItemsLeftOut) {
  expect_table(
      {
          {"function f(s: string) { return k + s; }\nlet t = 1;\nconst k = 2;\nfunction g(s: string) { return k + s; }",
           "fun f(s: String) {\n    return k.toString() + s\n}\nvar t = 1\nval k = 2\nfun g(s: String) {\n    return k + s\n}\n"},
      },
      first_two, kotlin_after);
}

}  // namespace
}  // namespace zek::kotlin_pass_test
