// Case conversion, extensions, query suffixes, relative paths, dash runs, operator texts and
// the JavaScript shifts: one table per helper.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "utils/case_and_path.h"

using namespace zek::utils;

namespace {

struct TextCase {
  std::string in;
  std::string out;
};

TEST(CaseAndPath, KebabToCamelCase) {
  // A hyphen is dropped and the letter after it is raised, so "a-b-c" becomes "aBC" and a leading
  // hyphen gives a capital. A run of hyphens acts as one, a trailing one disappears, and a digit
  // or non-ASCII letter after a hyphen stays as it is.
  const std::vector<TextCase> cases = {
      {"", ""},        {"a", "a"},         {"-a", "A"},         {"a-b-c", "aBC"}, {"foo-bar-baz", "fooBarBaz"},
      {"-foo", "Foo"}, {"foo", "foo"},     {"a-1b", "a1b"},     {"page-", "page"}, {"a--b", "aB"},
      {"x-éa", "xéa"},
  };
  for (const auto& c : cases) EXPECT_EQ(kebab_to_camel_case(c.in), c.out) << c.in;
}

TEST(CaseAndPath, CapitalizeFirstAndPascalCase) {
  // Only an ASCII letter in first place is raised; the rest of the text keeps its case.
  const std::vector<TextCase> cap = {
      {"", ""}, {"a", "A"}, {"1a", "1a"}, {"éa", "éa"}, {"fooBar", "FooBar"}, {"_x", "_x"}, {"Zed", "Zed"},
  };
  for (const auto& c : cap) EXPECT_EQ(capitalize_first(c.in), c.out) << c.in;
  // The result equals camel case followed by raising the first letter, so "my-component" passes
  // through "myComponent".
  const std::vector<TextCase> pascal = {
      {"my-component", "MyComponent"}, {"index", "Index"}, {"", ""}, {"-x-y", "XY"},
  };
  for (const auto& c : pascal) EXPECT_EQ(to_pascal_case(c.in), c.out) << c.in;
}

TEST(CaseAndPath, StripLastExtension) {
  // The cut is made at the last dot of the whole text, with no regard for slashes, so
  // "dir.old/file" becomes "dir". A dot in first place is kept, which leaves ".env" whole.
  const std::vector<TextCase> cases = {
      {"App.kvue", "App"}, {"a.b.c", "a.b"}, {".env", ".env"}, {"dir.old/file", "dir"},
      {"a.", "a"},         {".", "."},       {"abc", "abc"},   {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(strip_last_extension(c.in), c.out) << c.in;
}

TEST(CaseAndPath, StripQuerySuffix) {
  struct Case {
    std::string in, path, query;
  };
  // The split falls at the first question mark, which stays with the query, so joining both parts
  // gives the input back.
  const std::vector<Case> cases = {
      {"a.kvue?type=style", "a.kvue", "?type=style"},
      {"?", "", "?"},
      {"a?b?c", "a", "?b?c"},
      {"plain", "plain", ""},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    auto [path, query] = strip_query_suffix(c.in);
    EXPECT_EQ(path, c.path) << c.in;
    EXPECT_EQ(query, c.query) << c.in;
  }
}

TEST(CaseAndPath, RelativePathBetween) {
  struct Case {
    std::string base, target, out;
  };
  // The base counts as a directory. From "a/b/c/d" to "a/b/e/f" the shared "a/b" is removed, two
  // segments remain in the base, and the result is "../.." followed by "e/f". Dot segments and
  // doubled slashes are resolved first. An empty result has two meanings: the paths are equal, or
  // the base climbs above the target, as with "../a" to "b", where the name of the directory to go
  // down into is unknown.
  const std::vector<Case> cases = {
      {"a/b/c/d", "a/b/e/f", "../../e/f"},
      {"a/../aaa", "b/../bbb", "../bbb"},
      {"out", "out/x/y.kt", "x/y.kt"},
      {"a/b", "a", ".."},
      {"a", "../b", "../../b"},
      {"../a", "b", ""},
      {"/x/y", "/x/z", "../z"},
      {"p/q", "p/q", ""},
      {"", "x", "x"},
      {"x", "", ".."},
      {"a/./b", "a/b/c", "c"},
      {"../../a", "../b", ""},
      {"a//b/", "a/b/c", "c"},
      {"a\\b", "a\\b/c", "c"},
      {"../x", "../x/y", "y"},
  };
  for (const auto& c : cases) EXPECT_EQ(relative_path_between(c.base, c.target), c.out) << c.base << " -> " << c.target;
}

TEST(CaseAndPath, CollapseDashRuns) {
  const std::vector<TextCase> cases = {
      {"a---b--", "a-b-"}, {"---", "-"}, {"abc", "abc"}, {"", ""}, {"-a-", "-a-"},
  };
  for (const auto& c : cases) EXPECT_EQ(collapse_dash_runs(c.in), c.out) << c.in;
}

TEST(CaseAndPath, IsBitwiseOpText) {
  for (const char* yes : {"&", "|", "^", "<<", ">>", ">>>"}) EXPECT_TRUE(is_bitwise_op_text(yes)) << yes;
  // Logical and assignment operators share characters with the bitwise ones, so the whole text has
  // to match. The unary "~" is refused as well.
  for (const char* no : {"&&", "||", ">>=", "**", "", "~", ">>>>", "+", "<"}) EXPECT_FALSE(is_bitwise_op_text(no)) << no;
}

TEST(CaseAndPath, JavaScriptShifts) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  enum Op { Shl, Shr, Ushr };
  struct Case {
    Op op;
    double a, b, out;
  };
  // Operands are truncated and wrapped to 32 bits, and the count is masked to its low five bits.
  // So a count of 32 acts as 0 and a count of -1 as 31, while 4294967297 wraps to 1. NaN and
  // infinity become 0. The 1e21 row takes fmod before its casts because converting a double
  // outside the integer's range is undefined.
  const std::vector<Case> cases = {
      {Shl, 1, 31, -2147483648.0},
      {Shr, -8, 1, -4},
      {Ushr, -1, 0, 4294967295.0},
      {Shl, 5, 32, 5},
      {Ushr, -1, 4, 268435455},
      {Shl, 4294967297.0, 0, 1},
      {Shr, 2147483648.0, 0, -2147483648.0},
      {Shl, 3, kNaN, 3},
      {Shr, 3, kInf, 3},
      {Shl, kNaN, 3, 0},
      {Shl, 1.9, 1, 2},
      {Shr, -1.9, 0, -1},
      {Shl, 1, -1, -2147483648.0},
      {Ushr, -2147483648.0, 31, 1},
      {Shr, -2147483648.0, 31, -1},
      {Shl, 1e21, 0, static_cast<double>(static_cast<int32_t>(static_cast<uint32_t>(std::fmod(1e21, 4294967296.0))))},
  };
  for (const auto& c : cases) {
    double got = c.op == Shl ? js_shift_left(c.a, c.b) : c.op == Shr ? js_shift_right(c.a, c.b) : js_shift_right_unsigned(c.a, c.b);
    // Exact comparison of doubles is fine here, as every expected value is an integer that a
    // double holds exactly.
    EXPECT_EQ(got, c.out) << c.op << " " << c.a << " " << c.b;
  }
}

TEST(CaseAndPath, ProcessorCountIsPositiveAndStable) {
  // The value depends on the machine, so the test can only ask for at least one and for the same
  // answer on a second call.
  unsigned first = utils_lazy_value();
  EXPECT_GE(first, 1u);
  EXPECT_EQ(utils_lazy_value(), first);
}

}  // namespace
