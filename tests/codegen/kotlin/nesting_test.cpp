// Long and deep trees: else-if chains of any length print in a loop, and every deeply nested
// shape either prints or stops with the printer's error on a worker thread's stack (2 MB),
// never overflowing it.
#include <gtest/gtest.h>

#include <string>

#include "kotlin_print_support.h"
#include "tests/support/nested_source.h"
#include "tests/support/run_on_stack.h"

namespace zek::kotlin_test {
namespace {

constexpr size_t kWorkerStack = size_t(2) << 20;

using zek::testing::nest;

TEST(KotlinNesting, ElseIfChains) {
  struct Case {
    const char* src;
    const char* want;
    codegen::kotlin::EmitterConfig config = {};
  };
  const Case cases[] = {
      {"if (a) { f(); } else if (b) { g(); } else { h(); }",
       "if (a) {\n    f()\n} else if (b) {\n    g()\n} else {\n    h()\n}\n"},
      {"if (a) f(); else if (b) g(); else if (c) h();", "if (a) f()\nelse if (b) g()\nelse if (c) h()\n"},
      {"if (a) f(); else if (b) g(); // b\nelse h(); // h\n",
       "if (a) f()\nelse if (b) g() // b\nelse h() // h\n"},
      {"if (a) { f(); } else if (b) { g(); } else { h(); }", "if(a){f()}else if(b){g()}else{h()}",
       {.minify = true}},
  };
  for (const auto& c : cases) EXPECT_EQ(kotlin(c.src, c.config), c.want) << c.src;
}

TEST(KotlinNesting, TwentyThousandElseIfLinksPrintOnASmallStack) {
  constexpr int kLinks = 20000;
  std::string src = "function f(x: number) {";
  for (int i = 0; i < kLinks; ++i) {
    if (i) src += " else ";
    src += "if (x == " + std::to_string(i) + ") { g() }";
  }
  src += "}";
  std::string text;
  zek::testing::run_on_stack(kWorkerStack, [&] { text = kotlin(src); });
  ASSERT_FALSE(text.starts_with("error:")) << text.substr(0, 200);
  EXPECT_NE(text.find("} else if (x == 19999) {\n"), std::string::npos);
  size_t links = 0;
  for (size_t at = text.find("if (x == "); at != std::string::npos; at = text.find("if (x == ", at + 1)) ++links;
  EXPECT_EQ(links, size_t(kLinks));
}

TEST(KotlinNesting, ThousandLevelsOfEveryShapeOnASmallStack) {
  const struct {
    const char* prefix;
    const char* open;
    const char* mid;
    const char* close;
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
      {"", "{ let v = 1; ", "x();", " }"},
      {"", "if (a) ", "x();", ""},
      {"if (a) x(); ", "else if (a) x(); ", "", ""},
      {"", "while (a) ", "x();", ""},
      {"", "function f() { ", "x();", " }"},
      {"", "try { ", "x();", " } catch {}"},
      {"x = ", "- ", "1", ""},
      {"let x: ", "Array<", "T", ">"},
      {"let x: ", "(", "T", ")[]"},
      {"let ", "[", "x", "] = y"},
  };
  for (const auto& s : shapes) {
    std::string text;
    const std::string src = nest(s.prefix, s.open, 1000, s.mid, s.close);
    zek::testing::run_on_stack(kWorkerStack, [&] { text = kotlin(src); });
    if (text.starts_with("error:")) {
      // The stop names the place where the stack ran short, deep inside the nesting.
      EXPECT_TRUE(zek::testing::stopped_inside(text, "error: too deeply nested to print", src, s.prefix, s.open))
          << s.open << ": " << text;
      continue;
    }
    EXPECT_GT(text.size(), 1000u) << s.open;
  }
  // Blocks that declare nothing print as their statements, in place, however deep.
  std::string text;
  const std::string blocks = nest("", "{ ", 1000, "x();", " }");
  zek::testing::run_on_stack(kWorkerStack, [&] { text = kotlin(blocks); });
  EXPECT_TRUE(text == "{\n    x()\n}\n" ||
              zek::testing::stopped_inside(text, "error: too deeply nested to print", blocks, "", "{ "))
      << text.substr(0, 200);
}

// Elements and fragments nested a thousand deep (each holding the next as a child) print, or
// stop with an error, on a worker's stack: never overflow it.
TEST(KotlinNesting, ThousandLevelsOfJsxOnASmallStack) {
  for (const char* open : {"<a>", "<>"}) {
    const std::string close = std::string(open) == "<a>" ? "</a>" : "</>";
    const std::string src = nest("", open, 1000, "t", close.c_str());
    std::string text;
    zek::testing::run_on_stack(kWorkerStack, [&] { text = kotlin_expr(src, {}, true); });
    if (text.starts_with("error:")) {
      EXPECT_TRUE(zek::testing::stopped_inside(text, "error: too deeply nested to print", src, "", open))
          << open << ": " << text;
      continue;
    }
    EXPECT_GT(text.size(), 3000u) << open;
  }
}

}  // namespace
}  // namespace zek::kotlin_test
