// Input shapes that once took time growing faster than the input (retried speculative
// readings, chains whose spans were set again at every link, readings going on past the
// nesting limit): what each gives, small and large. How the time grows is checked by the
// module's scaling table (tests/node/hostile.test.js).
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ast/debug.h"
#include "parser_expr_support.h"
#include "parser_stmt_support.h"

namespace zek::parser::testing {
namespace {

std::string rep(std::string_view s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

struct ShapeCase {
  const char* name;
  std::function<std::string(int)> make;
  bool tsx;
  int n;
  const char* errors;  // ParsedModule::error_summary(): "" when the input parses
};

void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name << "/" << c.n; }

class Shapes : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(Shapes, GiveTheirResult) {
  const ShapeCase& c = GetParam();
  ParsedModule m = parse_module(c.make(c.n), c.tsx ? tsx_syntax() : ts_syntax());
  EXPECT_EQ(m.error_summary(), c.errors);
}

const auto kCompare = [](int n) { return rep("a < ", n) + "b"; };
const auto kUnclosedArgs = [](int n) { return "a" + rep("<b", n) + ">(c)"; };
const auto kDeepArgs = [](int n) { return "f" + rep("<A", n) + rep(">", n) + "()"; };
const auto kElseIf = [](int n) { return rep("if(a){}else ", n) + "{}"; };
const auto kJsx = [](int n) { return "x = " + rep("<a>", n) + rep("</a>", n); };
const auto kAssertions = [](int n) { return rep("<T>", n) + "x"; };
const auto kTernaryTags = [](int n) { return "x = " + rep("s<0?<p>N<", n); };
const auto kNestedCalls = [](int n) { return "c(c)<b>(<b>" + rep("(c(c)<b>", n); };
const auto kCallsInCalls = [](int n) { return rep("f<T>(", n) + "x" + rep(")", n); };

INSTANTIATE_TEST_SUITE_P(Hostile, Shapes, ::testing::ValuesIn(std::vector<ShapeCase>{
    // Comparison chains: read as comparisons; past the nesting limit of the type-argument
    // reading the parse ends with the nesting error.
    {"compare", kCompare, false, 200, ""},
    {"compare", kCompare, true, 200, ""},
    {"compare", kCompare, false, 4000, "!Unexpected@7996-7997"},
    {"unclosed_args", kUnclosedArgs, false, 300, ""},
    {"unclosed_args", kUnclosedArgs, false, 3000, "!Unexpected@3998-3999"},
    {"deep_args", kDeepArgs, false, 300, ""},
    {"deep_args", kDeepArgs, false, 3000, "!Unexpected@3998-3999"},
    {"else_if", kElseIf, false, 20000, ""},
    {"jsx", kJsx, true, 1000, ""},
    {"jsx", kJsx, true, 10000, "!Unexpected@11992-11993"},
    {"assertions", kAssertions, false, 1000, ""},
    {"assertions", kAssertions, false, 5000, "!Unexpected@11989-11990"},
    // A failed reading at a tag start is not retried for the tags inside it; the error is the
    // one of the reading that got furthest (the end of the input), not the tag's name.
    {"ternary_tags", kTernaryTags, true, 2, "!Eof@22-22"},
    {"ternary_tags", kTernaryTags, true, 200, "!Eof@1804-1804"},
    // A failed call with type arguments is not retried for the calls inside its arguments,
    // and type arguments followed by `(` decide the reading: the arguments are read once.
    {"nested_calls", kNestedCalls, false, 200, "!Expected@1610-1611"},
    {"nested_calls", kNestedCalls, false, 1500, "!Expected@12010-12011"},
    {"calls_in_calls", kCallsInCalls, false, 1000, ""},
    {"calls_in_calls", kCallsInCalls, false, 3000, "!Unexpected@9992-9993"},
}), [](const ::testing::TestParamInfo<ShapeCase>& i) { return std::string(i.param.name) + "_" + std::to_string(i.param.n) + (i.param.tsx ? "_tsx" : ""); });

// Shorter forms of the same readings, with their trees: the records of failed readings and
// the early stops keep every reading that succeeds.
struct ExprCase {
  const char* src;
  bool jsx;
  const char* shape;
};

void PrintTo(const ExprCase& c, std::ostream* os) { *os << c.src; }

class Readings : public ::testing::TestWithParam<ExprCase> {};

TEST_P(Readings, KeepTheirTree) {
  const ExprCase& c = GetParam();
  ParseOptions o;
  o.jsx = c.jsx;
  EXPECT_EQ(expr_shape(c.src, o), c.shape);
}

INSTANTIATE_TEST_SUITE_P(Hostile, Readings, ::testing::ValuesIn(std::vector<ExprCase>{
    {"a < b < c", false, "(< (< a b) c)"},
    {"f<T>(x)", false, "(call f<T> x)"},
    {"f<A<B>>()", false, "(call f<A<B>>)"},
    {"f<T>(g<U>(x))", false, "(call f<T> (call g<U> x))"},
    {"f<T>`a${g<U>(x)}`", false, "(tag f<T> (call g<U> x))"},
    {"f<T>(1+)", false, "error: Expression expected"},
    {"f<T>(x", false, "error: Expected ')', got '<eof>'"},
    {"a < b > c", false, "(> (< a b) c)"},
    {"a < b > (c)", false, "(call a<b> c)"},
    {"<T>(x) => x", false, "(=> <T> [x] x)"},
    {"<T>x => x", false, "(=> <T> [x] x)"},
    {"<T>async (x) => x", false, "(async=> <T> [x] x)"},
    {"<T><U>x", false, "(<T> (<U> x))"},
    {"<T,>(x) => <p/>", true, "(=> <T> [x] (jsx p attrs=0 children=0))"},
    {"s < 0 ? <p>N</p> : 1", true, "(? (< s 0) (jsx p attrs=0 children=1) 1)"},
    {"<a>{<b/>}</a>", true, "(jsx a attrs=0 children=1)"},
    {"<a>{1+}</a>", true, "error: Expression expected"},
}));

TEST(ElseIfChains, EveryLinkEndsWhereTheChainEnds) {
  ParsedModule m = parse_module("if (a) {} else if (b) {} else if (c) {} else {}");
  ASSERT_TRUE(m.ok()) << m.error_summary();
  std::vector<std::string> spans;
  const ast::Stmt* s = &only_stmt(m);
  while (s && s->is<ast::IfStmt>()) {
    spans.push_back(offsets(s->as<ast::IfStmt>().span));
    const auto& alt = s->as<ast::IfStmt>().alt;
    s = alt ? &**alt : nullptr;
  }
  EXPECT_EQ(spans, (std::vector<std::string>{"0-47", "15-47", "30-47"}));
}

}  // namespace
}  // namespace zek::parser::testing

namespace zek::parser::testing {
namespace {

// A label is reported once when it repeats an enclosing label, however many share its name.
TEST(DuplicateLabels, EachReportedOnce) {
  struct Case {
    const char* src;
    const char* errors;
  };
  const Case cases[] = {
      {"a: ;", ""},
      {"a: a: ;", "DuplicateLabel@3-4"},
      {"a: a: a: a: ;", "DuplicateLabel@3-4 DuplicateLabel@6-7 DuplicateLabel@9-10"},
      {"a: b: a: b: ;", "DuplicateLabel@6-7 DuplicateLabel@9-10"},
      {"a: { a: ; } a: ;", "DuplicateLabel@5-6"},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_module(c.src).error_summary(), c.errors) << c.src;
}

}  // namespace
}  // namespace zek::parser::testing

#include "tests/support/run_on_stack.h"

namespace zek::parser::testing {
namespace {

// On a stack that runs low before the nesting limit is reached, the reading that ran low is
// not followed by other readings on the same stack (each would run low again, at every level):
// the parse ends, and the retry on a large stack gives the nesting limit's error.
TEST(LowStack, EndsTheParseAlsoInsideAnAttempt) {
  for (size_t stack : {size_t{512} << 10, size_t{1} << 20}) {
    zek::testing::run_on_stack(stack, [&] {
      EXPECT_EQ(parse_module(kDeepArgs(3000)).error_summary(), "!Unexpected@3998-3999") << stack;
      EXPECT_EQ(parse_module(kCompare(4000)).error_summary(), "!Unexpected@7996-7997") << stack;
    });
  }
}

}  // namespace
}  // namespace zek::parser::testing
