#include <gtest/gtest.h>

#include "../../support/run_on_stack.h"
#include "pass_test_support.h"
#include "transforms/common/typeof_checks.h"

namespace zek::transforms {
namespace {

using namespace zek::pass_test;

struct Case {
  const char* name;
  const char* src;
  const char* want;
};

TEST(TypeofCheckRewriter, NarrowingWritesTypeTests) {
  HygieneHolder h;
  const Case cases[] = {
      {"string", "if (typeof x === \"string\") f(x);", "if (x instanceof String) f(x);"},
      {"boolean with ==", "const b = typeof x == \"boolean\";", "const b = x instanceof Boolean;"},
      {"either operand order", "const b = \"string\" === typeof x;", "const b = x instanceof String;"},
      {"unequal is the negated test", "const b = typeof x !== \"string\" || typeof y != \"boolean\";",
       "const b = !(x instanceof String) || !(y instanceof Boolean);"},
      {"any operand", "if (a && typeof o.p[i] === \"string\") g();", "if (a && o.p[i] instanceof String) g();"},
      {"inside functions", "const g = (v) => typeof v === \"string\";", "const g = (v)=>v instanceof String;"},
      {"object, number and other texts keep their runtime form",
       "const a = typeof x === \"object\";\nconst b = typeof x === \"number\";\nconst c = typeof x === \"String\";",
       "const a = typeof x === \"object\";\nconst b = typeof x === \"number\";\nconst c = typeof x === \"String\";"},
      {"other comparisons stay", "const a = typeof x < \"string\";\nconst b = typeof x === y;\nconst c = typeof x;",
       "const a = typeof x < \"string\";\nconst b = typeof x === y;\nconst c = typeof x;"},
  };
  for (const auto& c : cases) {
    auto m = parse(c.src);
    rewrite_typeof_checks(m.body, true, false);
    // The dialect refuses instanceof with a built-in type, so the result is compared as printed.
    expect_printed(m, std::string(c.want) + "\n", c.name);
  }
}

TEST(TypeofCheckRewriter, SwiftNamesAndNoNarrowing) {
  HygieneHolder h;
  auto swift = parse("const b = typeof x === \"boolean\" && typeof y === \"string\";");
  rewrite_typeof_checks(swift.body, true, true);
  expect_printed(swift, "const b = x instanceof Bool && y instanceof String;\n", "swift names");
  const char* src = "const b = typeof x === \"boolean\";";
  auto off = parse(src);
  rewrite_typeof_checks(off.body, false, false);
  expect_module(off, src, "no narrowing");
}

TEST(TypeofCheckRewriter, LongChainsAndDeterminism) {
  HygieneHolder h;
  std::string src = "const b = typeof v === \"string\"";
  for (int i = 0; i < 50000; ++i) src += " || typeof v === \"string\"";
  src += ";";
  auto m = parse(src);
  // The chain is walked without nesting: a worker-sized stack is plenty.
  zek::testing::run_on_stack(size_t(1) << 20, [&] { rewrite_typeof_checks(m.body, true, false); });
  std::string printed = print(m, true);
  EXPECT_EQ(printed.find("typeof"), std::string::npos);
  expect_deterministic("if (typeof a === \"string\" && \"boolean\" !== typeof b) f();",
                       [](ast::Module& m) { rewrite_typeof_checks(m.body, true, false); }, "determinism");
}

}  // namespace
}  // namespace zek::transforms
