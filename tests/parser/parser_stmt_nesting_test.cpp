// Deeply nested input on a worker thread's stack (2 MB): trees nested 1,000 levels deep
// parse, copy, compare and drop; deeper input is a clean syntax error, never an overflow.
#include <gtest/gtest.h>

#include <string>

#include "ast/equality.h"
#include "parser_stmt_support.h"
#include "tests/support/run_on_stack.h"

namespace zek::parser::testing {
namespace {

// Worker stack of 2 * 1,048,576 = 2,097,152 bytes, shared by the tests below.
constexpr size_t kWorkerStack = size_t(2) << 20;

// Wraps `1` in n copies of the delimiters: nest("[", 2, "]") gives `x = [[1]]`. The `x = ` prefix
// puts the nest in expression position, so `{a:` opens an object literal rather than a block and
// `function ()` needs no name.
std::string nest(const char* open, int n, const char* close) {
  std::string s = "x = ";
  for (int i = 0; i < n; ++i) s += open;
  s += "1";
  for (int i = 0; i < n; ++i) s += close;
  return s;
}

// An empty `close` marks a prefix form such as `!` or `a => `, which nests to the right without a
// closing token.
struct Shape {
  const char* open;
  const char* close;
};
const Shape kShapes[] = {
    {"(", ")"},        {"[", "]"},          {"{a:", "}"},      {"!", ""},
    {"a ? b : ", ""},  {"a => ", ""},       {"`${", "}`"},     {"function () { return ", "}"},
    {"class { m() { return ", "} }"},      {"{ a: ", "}"},
};

// The tree and its copy are locals of the lambda, so their destructors run on the small stack too.
// A failed ASSERT leaves just the lambda, and the loop goes on with the next shape.
TEST(ParserNesting, ThousandLevelsOfEveryShapeOnASmallStack) {
  for (const Shape& s : kShapes) {
    std::string src = nest(s.open, 1000, s.close);
    zek::testing::run_on_stack(kWorkerStack, [&] {
      auto m = parse_module(src);
      ASSERT_TRUE(m.ok()) << s.open << " " << m.error_summary().substr(0, 200);
      ast::Module copy = *m.module;
      EXPECT_TRUE(copy == *m.module);
      EXPECT_TRUE(ast::equals_ignoring_spans(copy, *m.module));
    });
  }
}

TEST(ParserNesting, DeeperInputIsASyntaxError) {
  for (const Shape& s : kShapes) {
    std::string src = nest(s.open, 100000, s.close);
    zek::testing::run_on_stack(kWorkerStack, [&] {
      auto m = parse_module(src);
      EXPECT_FALSE(m.ok()) << s.open;
    });
  }
  zek::testing::run_on_stack(kWorkerStack, [&] {
    auto m = parse_module(nest("(", 5000, ")"));
    ASSERT_TRUE(m.fatal);
    EXPECT_EQ(m.fatal->kind().kind(), SyntaxErrorKind::Unexpected);
    EXPECT_NE(m.fatal->message().find("nesting limit"), std::string::npos) << m.fatal->message();
  });
}

// Blocks and brackets are balanced here, so depth is what makes the parse fail.
TEST(ParserNesting, DeepStatementsAndPatterns) {
  std::string blocks(5000, '{');
  blocks += std::string(5000, '}');
  std::string pats = "let " + std::string(5000, '[') + "a" + std::string(5000, ']') + " = b;";
  std::string ifs;
  for (int i = 0; i < 5000; ++i) ifs += "if (a) ";
  ifs += "b;";
  for (const std::string* src : {&blocks, &pats, &ifs}) {
    zek::testing::run_on_stack(kWorkerStack, [&] {
      auto m = parse_module(*src);
      EXPECT_FALSE(m.ok());
      ASSERT_TRUE(m.fatal);
      EXPECT_NE(m.fatal->message().find("nesting limit"), std::string::npos);
    });
  }
}

}  // namespace
}  // namespace zek::parser::testing
