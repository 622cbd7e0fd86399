// Deeply nested trees print on a worker thread's stack (2 MB): every shape as deep as the
// parser reads it (1,000 levels at least), else-if chains and nested blocks included; where
// the stack runs short the print stops with an error instead of overflowing it.
#include <gtest/gtest.h>

#include <string>

#include "print_support.h"
#include "tests/support/nested_source.h"
#include "tests/support/run_on_stack.h"

namespace zek::codegen::testing {
namespace {

constexpr size_t kWorkerStack = size_t(2) << 20;

using zek::testing::nest;

TEST(PrintNesting, ThousandLevelsOfEveryShapeOnASmallStack) {
  const struct {
    const char* prefix;
    const char* open;
    const char* mid;
    const char* close;
    // Shapes whose every level takes several printing steps may find the stack too small
    // at the parser's deepest nesting: they end with the printer's error, never a crash.
    bool may_be_too_deep = false;
  } shapes[] = {
      {"x = ", "(", "1", ")"},
      {"x = ", "[", "1", "]"},
      {"x = ", "{a:", "1", "}"},
      {"x = ", "!", "1", ""},
      {"x = ", "a ? b : ", "1", ""},
      {"x = ", "a => ", "1", ""},
      {"x = ", "`${", "1", "}`"},
      {"x = ", "function () { return ", "1", "}"},
      {"x = ", "class { m() { return ", "1", "} }"},
      {"", "{ ", "x();", " }"},
      {"", "if (a) ", "x();", ""},
      {"if (a) x(); ", "else if (a) x(); ", "", ""},
      {"", "while (a) ", "x();", ""},
      {"", "function f() { ", "x();", " }", true},
      {"", "try { ", "x();", " } catch {}", true},
      {"x = ", "- ", "1", ""},
      {"let x: ", "Array<", "T", ">"},
      {"let x: ", "(", "T", ")[]"},
      {"let x: ", "{ a: ", "T", " }"},
      {"let x: ", "{ m(): ", "T", " }"},
  };
  for (const auto& s : shapes) {
    // The deepest nesting of the shape that the parser reads, 1,000 levels at least.
    ParsedSource parsed;
    std::string src;
    for (int n : {3990, 3000, 2000, 1000}) {
      src = nest(s.prefix, s.open, n, s.mid, s.close);
      parsed = parse_source(src);
      if (parsed.module) break;
    }
    ASSERT_TRUE(parsed.module) << s.open << ": " << parsed.errors;
    Printed printed;
    zek::testing::run_on_stack(kWorkerStack, [&] {
      PrintOptions opts;
      opts.source_map = true;
      printed = print_parsed(parsed, opts);
    });
#ifdef __SANITIZE_ADDRESS__
    const bool may_be_too_deep = true;  // the sanitizer's frames are larger
#else
    const bool may_be_too_deep = s.may_be_too_deep;
#endif
    if (printed.print_error && may_be_too_deep) {
      // The stop names the place where the stack ran short, deep inside the nesting.
      EXPECT_TRUE(zek::testing::stopped_inside(*printed.print_error, "too deeply nested to print", src, s.prefix, s.open))
          << s.open << ": " << *printed.print_error;
      continue;
    }
    EXPECT_FALSE(printed.print_error) << s.open;
    EXPECT_GT(printed.text.size(), 1000u) << s.open;
  }
}

}  // namespace
}  // namespace zek::codegen::testing
