#include <gtest/gtest.h>

#include "pass_test_support.h"
#include "transforms/common/enum_values.h"

namespace zek::transforms {
namespace {

using namespace zek::pass_test;

TEST(IntRangeLiteralRewriter, NumbersMembers) {
  HygieneHolder h;
  struct Case {
    const char* name;
    const char* src;
    const char* want;
  } cases[] = {
      {"from zero", "enum E { A, B, C }", "enum E { A = 0, B = 1, C = 2 }"},
      {"from the first member's number", "enum E { A = 5, B, C }", "enum E { A = 5, B = 6, C = 7 }"},
      {"a later number restarts the count", "enum E { A, B = 10, C, D = 3, F }",
       "enum E { A = 0, B = 10, C = 11, D = 3, F = 4 }"},
      {"a signed number restarts the count", "enum E { A, B = -3, C, D = +(7), F }",
       "enum E { A = 0, B = -3, C = -2, D = +(7), F = 8 }"},
      {"other initialisers keep counting", "enum E { A, B = f(), C, D = 1 << 3, F }",
       "enum E { A = 0, B = f(), C = 2, D = 1 << 3, F = 4 }"},
      {"fractions are cut", "enum E { A = 1.75, B }", "enum E { A = 1.75, B = 2 }"},
      {"a string enum stays", "enum S { A = \"a\", B = \"b\" }", "enum S { A = \"a\", B = \"b\" }"},
      {"a first initialiser that is no number literal leaves the rest", "enum S { A = \"a\", B }",
       "enum S { A = \"a\", B }"},
      {"a negated first value is no number literal", "enum S { A = -1, B }", "enum S { A = -1, B }"},
      {"exported, const and nested enums", "export enum E { A, B }\nconst enum F { X }\nfunction f() { enum G { Y = 2, Z } }",
       "export enum E { A = 0, B = 1 }\nconst enum F { X = 0 }\nfunction f() { enum G { Y = 2, Z = 3 } }"},
      {"an empty enum", "enum E {}", "enum E {}"},
  };
  for (const auto& c : cases) {
    auto m = parse(c.src);
    number_enum_members(m.body);
    expect_module(m, c.want, c.name);
  }
}

TEST(IntRangeLiteralRewriter, SaturatesTheFirstValue) {
  HygieneHolder h;
  auto m = parse("enum E { A = 1e12, B }\nenum F { A = -1e12 }");
  number_enum_members(m.body);
  expect_module(m, "enum E { A = 1e12, B = 2147483648 }\nenum F { A = -1e12 }", "saturated");
}

}  // namespace
}  // namespace zek::transforms
