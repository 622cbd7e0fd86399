// Map and array literal rewrites, printed as Kotlin.
#include <gtest/gtest.h>

#include "kotlin_pass_support.h"
#include "pass_test_support.h"
#include "transforms/kotlin/map_literals.h"

namespace zek::kotlin_pass_test {
namespace {

// Both map passes, as the chain runs them when objects are maps; a reported entry fails.
void both_map_passes(ast::Module& m) {
  // Wrapping has to come first: `{a: 1}` becomes `_zM({a: 1})`, and the second pass, which works
  // on such calls, makes that `_zM("a" to 1)`.
  kotlin::wrap_object_literals_in_map_of(m);
  for (const Diagnostic& d : kotlin::rewrite_map_of_calls(m)) ADD_FAILURE() << d.first_message();
}

// An object that is already the argument of `_zM` is not wrapped again, but the objects nested in
// it are, as are the arguments of `zekMapOf`. Decorator arguments stay plain objects, even on a
// member whose own value is wrapped.
TEST(ObjectLiteralMapOfWrapper, Table) {
  expect_table(
      {
          {"v = {a: 1};", "v = _zM({\n    a: 1\n});\n"},
          {"v = _zM({a: {b: 1}});", "v = _zM({\n    a: _zM({\n        b: 1\n    })\n});\n"},
          {"v = zekMapOf({a: 1}, {b: 2});", "v = zekMapOf(_zM({\n    a: 1\n}), _zM({\n    b: 2\n}));\n"},
          {"@Dec({a: {b: 1}}) class C { @Dec({c: 1}) p = {d: 2}; }", "@Dec({\n    a: {\n        b: 1\n    }\n})\nclass C {\n    @Dec({\n        c: 1\n    })\n    p = _zM({\n        d: 2\n    });\n}\n"},
          {"class A extends B { constructor() { super({a: 1}); } }", "class A extends B {\n    constructor(){\n        super(_zM({\n            a: 1\n        }));\n    }\n}\n"},
          {"v = f({a: [{b: 1}]});", "v = f(_zM({\n    a: [\n        _zM({\n            b: 1\n        })\n    ]\n}));\n"},
      },
      kotlin::wrap_object_literals_in_map_of, ts_after);
}

// Keys that are names or numbers become strings: shorthand `s` gives `"s" to s`, and `10n` gives
// `"10"`. A computed key stays an expression, as in `key to w`. Values such as `a * b` are put in
// parentheses. Arguments that are no literal pass through, and for a call of another name just the
// object inside it changes.
TEST(ZekMapOfRewriter, Table) {
  expect_table(
      {
          {"v = {a: 1};", "v = _zM(\"a\" to 1)\n"},
          {"v = _zM({a: {b: 1}});", "v = _zM(\"a\" to _zM(\"b\" to 1))\n"},
          {"v = zekMapOf([[\"x\", 1], [\"y\", a + b]]);", "v = zekMapOf(\"x\" to 1, \"y\" to (a + b))\n"},
          {"v = zekMapOf({s, 'q': 2, 1: x, 0.5: y, 10n: z, [key]: w, k: a * b});", "v = zekMapOf(\"s\" to s, \"q\" to 2, \"1\" to x, \"0.5\" to y, \"10\" to z, key to w, \"k\" to (a * b))\n"},
          {"v = zekMapOf(a, b);", "v = zekMapOf(a, b)\n"},
          {"v = zekMapOf(x);", "v = zekMapOf(x)\n"},
          {"v = other({a: 1});", "v = other(_zM(\"a\" to 1))\n"},
      },
      both_map_passes, kotlin_after);
}

// An entry that cannot become a pair fails with an error naming it, and the call is left as
// written: no entry is dropped silently.
TEST(ZekMapOfRewriter, EntriesWithoutAPairAreErrors) {
  struct Row {
    const char* src;
    std::vector<std::string> errors;
  } rows[] = {
      {"v = zekMapOf({...rest, k: 1});", {"the spread entry cannot become a map entry of zekMapOf"}},
      {"v = zekMapOf({m() {}, k: 1});", {"the method 'm' cannot become a map entry of zekMapOf"}},
      {"v = _zM({get g() { return 1; }, set s(v) {}});",
       {"the getter 'g' cannot become a map entry of _zM", "the setter 's' cannot become a map entry of _zM"}},
      {"v = zekMapOf([[1, 2, 3], x, [\"k\", 1]]);",
       {"an entry of zekMapOf must be a [key, value] array literal",
        "an entry of zekMapOf must be a [key, value] array literal"}},
      {"v = zekMapOf([[, 1]]);", {"an entry of zekMapOf must be a [key, value] array literal"}},
      {"v = zekMapOf([[...kv, 1]]);", {"an entry of zekMapOf must be a [key, value] array literal"}},
      {"v = zekMapOf([, [\"x\", 1]]);", {"a hole cannot become a map entry of zekMapOf"}},
  };
  // Each unusable entry gives its own error, in source order: `[[1, 2, 3], x, ["k", 1]]` reports
  // two, one for the triple and one for `x`. A single bad entry holds back the whole call, so the
  // good `k: 1` beside a spread is not converted either.
  for (const auto& r : rows) {
    pass_test::HygieneHolder hygiene;
    ast::Module m = pass_test::parse(r.src);
    // The baseline is the printed module, not the source text, because printing changes the layout
    // even when no pass has run.
    std::string before = pass_test::print(m, false);
    std::vector<std::string> got;
    for (const Diagnostic& d : kotlin::rewrite_map_of_calls(m)) {
      got.push_back(std::string(d.first_message()));
      // An error without a primary span could not point at the entry it names.
      EXPECT_NE(d.span.primary_span(), std::nullopt) << r.src;
    }
    EXPECT_EQ(got, r.errors) << r.src;
    EXPECT_EQ(pass_test::print(m, false), before) << r.src;
  }
}

// The element type moves from the cast into the call, so `as string[]` gives `_zA<String>(...)`
// and the cast goes away. The cast stays when the type is qualified, is no array or has no type
// argument, and when the literal stands in parentheses. The `_zA` in those rows comes from the
// Kotlin printer, which writes array literals that way.
TEST(ArrayAsCastRewriter, Table) {
  expect_table(
      {
          {"v = [1, 2] as Array<number>;", "v = _zA<Number>(1, 2)\n"},
          {"v = [...xs] as string[];", "v = _zA<String>(*xs.toTypedArray())\n"},
          {"v = [1] as Foo.Array<number>;", "v = _zA(1) as Foo.Array<Number>\n"},
          {"v = [1] as Map<string, number>;", "v = _zA(1) as Map<String, Number>\n"},
          {"v = ([1]) as number[];", "v = (_zA(1)) as ZEKArray<Number>\n"},
          {"v = [[1] as number[]] as number[][];", "v = _zA<ZEKArray<Number>>(_zA<Number>(1))\n"},
          {"v = [] as Array;", "v = _zA() as Array\n"},
      },
      [](ast::Module& m) {
        // No row here may report an error; one that does fails the test with its message, apart
        // from the text comparison.
        for (const Diagnostic& d : kotlin::rewrite_array_casts(m)) ADD_FAILURE() << d.first_message();
      },
      kotlin_after);
}

// A hole has no element to pass to _zA: the cast fails with an error and stays as written.
TEST(ArrayAsCastRewriter, HolesAreErrors) {
  pass_test::HygieneHolder hygiene;
  ast::Module m = pass_test::parse("v = [1, , 2] as Array<number>;");
  std::string before = pass_test::print(m, false);
  std::vector<Diagnostic> errors = kotlin::rewrite_array_casts(m);
  // Stops the test here on a wrong count, since reading the first element of an empty vector is
  // undefined.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].first_message(), "a hole in an array literal cannot become an element of _zA");
  EXPECT_EQ(pass_test::print(m, false), before);
}

}  // namespace
}  // namespace zek::kotlin_pass_test
