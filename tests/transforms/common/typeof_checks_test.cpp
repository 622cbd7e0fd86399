/*
 * Feeds short scripts through rewrite_typeof_checks and compares what is printed afterwards. With
 * narrowing on, a typeof comparison against the text of a string or boolean type becomes an
 * instanceof test, whose type name depends on the target; with it off, the comparison is expected
 * back as written. The tables reach the rewriter through a Pass that carries both settings, while
 * the last test calls it directly to control the stack it runs on.
 */
#include <gtest/gtest.h>

#include "../../support/pass_harness.h"
#include "../../support/run_on_stack.h"
#include "pass_test_support.h"
#include "transforms/common/typeof_checks.h"

namespace zek::transforms {
namespace transforms_common_typeof_checks_test {

using pass_test::Pass;
using pass_test::Row;

Pass typeof_checks(bool narrow, ast::TargetLanguage target) {
  return Pass([=](ast::Module& m) { rewrite_typeof_checks(m.body, narrow, target); });
}

// The dialect refuses instanceof with a built-in type, so results are compared as printed.
const pass_test::Road kPrinted{.want = pass_test::Want::Text};

// Text matching is exact and case-sensitive: "string" is rewritten, "String" is not. The negated
// forms wrap the test in parentheses because `!` binds tighter than instanceof; `!x instanceof
// String` would test the negated value instead.
const Row kNarrowing[] = {
    {"string", "if (typeof x === \"string\") f(x);", "if (x instanceof String) f(x);\n"},
    {"boolean with ==", "const b = typeof x == \"boolean\";", "const b = x instanceof Boolean;\n"},
    {"either operand order", "const b = \"string\" === typeof x;", "const b = x instanceof String;\n"},
    {"unequal is the negated test", "const b = typeof x !== \"string\" || typeof y != \"boolean\";",
     "const b = !(x instanceof String) || !(y instanceof Boolean);\n"},
    {"any operand", "if (a && typeof o.p[i] === \"string\") g();", "if (a && o.p[i] instanceof String) g();\n"},
    {"inside functions", "const g = (v) => typeof v === \"string\";", "const g = (v)=>v instanceof String;\n"},
    {"object, number and other texts keep their runtime form",
     "const a = typeof x === \"object\";\nconst b = typeof x === \"number\";\nconst c = typeof x === \"String\";",
     "const a = typeof x === \"object\";\nconst b = typeof x === \"number\";\nconst c = typeof x === \"String\";\n"},
    {"other comparisons stay", "const a = typeof x < \"string\";\nconst b = typeof x === y;\nconst c = typeof x;",
     "const a = typeof x < \"string\";\nconst b = typeof x === y;\nconst c = typeof x;\n"},
};

TEST(TypeofCheckRewriter, NarrowingWritesTypeTests) {
  pass_test::expect_rows(kNarrowing, {typeof_checks(true, ast::TargetLanguage::Kotlin)}, kPrinted);
}

// Only the boolean name differs from the Kotlin table: Bool here, Boolean there, with String
// shared by both.
const Row kSwiftNames[] = {
    {"Swift's boolean type", "const b = typeof x === \"boolean\" && typeof y === \"string\";",
     "const b = x instanceof Bool && y instanceof String;\n"},
};

const Row kNoNarrowing[] = {
    {"comparisons keep their runtime form", "const b = typeof x === \"boolean\";", "const b = typeof x === \"boolean\";"},
};

TEST(TypeofCheckRewriter, SwiftNamesAndNoNarrowing) {
  pass_test::expect_rows(kSwiftNames, {typeof_checks(true, ast::TargetLanguage::Swift)}, kPrinted);
  pass_test::expect_rows(kNoNarrowing, {typeof_checks(false, ast::TargetLanguage::Kotlin)});
}

TEST(TypeofCheckRewriter, LongChainsAndDeterminism) {
  pass_test::HygieneHolder h;
  std::string src = "const b = typeof v === \"string\"";
  // The 50000 appended operands make 50001 checks in a left-leaning tree about 50000 levels deep.
  // On the 1 MiB stack below, one call per level would have only some 20 bytes each.
  for (int i = 0; i < 50000; ++i) src += " || typeof v === \"string\"";
  src += ";";
  auto m = pass_test::parse(src);
  // The chain is walked without nesting: a worker-sized stack is plenty.
  zek::testing::run_on_stack(size_t(1) << 20, [&] { rewrite_typeof_checks(m.body, true, ast::TargetLanguage::Kotlin); });
  // A single check left unrewritten anywhere in the chain would still print its typeof, so this
  // one search covers them all.
  EXPECT_EQ(pass_test::print(m, true).find("typeof"), std::string::npos);
  pass_test::expect_deterministic("if (typeof a === \"string\" && \"boolean\" !== typeof b) f();",
                                  [](ast::Module& m) { rewrite_typeof_checks(m.body, true, ast::TargetLanguage::Kotlin); }, "determinism");
}

}  // namespace
}  // namespace zek::transforms
