// The readings of a `<` after an expression: the ones that keep a type argument list only
// where no call follows are skipped once a list with a `(` after it has been read at that
// `<`, and the text scan that rules a list out is asked once per `<`. Each shape is read in
// TypeScript, in TSX and in module code, and must come out with the same tree, span and
// errors in all three.
#include <gtest/gtest.h>

#include "ast/span.h"
#include "parser_expr_support.h"

namespace zek::parser::testing {
namespace {

struct LtCase {
  const char* src;
  const char* shape;
  uint32_t lo, hi;     // the expression's span, 0-based offsets of the text
  const char* errors;  // recorded errors by name
  const char* left;    // the current token after the expression, or "<eof>"
};

void PrintTo(const LtCase& c, std::ostream* os) { *os << c.src; }

class LtReadings : public ::testing::TestWithParam<LtCase> {};

TEST_P(LtReadings, ShapeSpanAndErrorsInEveryMode) {
  const LtCase& c = GetParam();
  for (const ParseOptions& o : {ParseOptions{}, ParseOptions{.jsx = true}, ParseOptions{.module = true}}) {
    SCOPED_TRACE(o.jsx ? "tsx" : o.module ? "module" : "ts");
    ParserFixture f(c.src, o);
    auto r = f.p.parse_expr();
    ASSERT_TRUE(r) << r.error().message();
    EXPECT_EQ(shape(**r), c.shape);
    EXPECT_EQ(ast::span_of(**r), text_span(c.lo, c.hi));
    EXPECT_EQ(f.error_names(), c.errors);
    EXPECT_EQ(f.p.current_token_text(), c.left);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, LtReadings,
    ::testing::Values(
        // A list with a call after it, after a name, a member, `new` and a call.
        LtCase{"f<T>(x)", "(call f<T> x)", 0, 7, "", "<eof>"},
        LtCase{"a.b<T>(x)", "(call (. a b)<T> x)", 0, 9, "", "<eof>"},
        LtCase{"new C<T>()", "(new C<T>)", 0, 10, "", "<eof>"},
        LtCase{"new C<T>", "(new (inst C<T>) noargs)", 0, 8, "", "<eof>"},
        LtCase{"f<T>(x)<U>(y)", "(call (call f<T> x)<U> y)", 0, 13, "", "<eof>"},
        LtCase{"f<T>(x)(y)", "(call (call f<T> x) y)", 0, 10, "", "<eof>"},
        LtCase{"f<T>\n(x)", "(call f<T> x)", 0, 8, "", "<eof>"},
        LtCase{"f<T, U[]>(x, y)", "(call f<T, U[]> x y)", 0, 15, "", "<eof>"},
        LtCase{"(f<T>)(x)", "(call (paren (inst f<T>)) x)", 0, 9, "", "<eof>"},
        LtCase{"f?.<T>(x)", "(?call f x)", 0, 9, "", "<eof>"},
        LtCase{"x = f<T>(y) < z", "(= x (< (call f<T> y) z))", 0, 15, "", "<eof>"},
        // Without a call: an instantiation, a tagged template, a comparison.
        LtCase{"f<T>", "(inst f<T>)", 0, 4, "", "<eof>"},
        LtCase{"f<T>.x", "(. (inst f<T>) x)", 0, 6, "", "<eof>"},
        LtCase{"f<T>`x`", "(tag f<T>)", 0, 7, "ZEKTaggedTpl", "<eof>"},
        LtCase{"a.b<T>`x${y}`", "(tag (. a b)<T> y)", 0, 13, "ZEKTaggedTpl", "<eof>"},
        LtCase{"a < b", "(< a b)", 0, 5, "", "<eof>"},
        LtCase{"a < b > c", "(> (< a b) c)", 0, 9, "", "<eof>"},
        LtCase{"a < (b)", "(< a (paren b))", 0, 7, "", "<eof>"},
        // `async` before a list: a generic arrow or a call.
        LtCase{"async<T>(x) => x", "(async=> <T> [x] x)", 0, 16, "", "<eof>"},
        LtCase{"async<T>(x)", "(call async<T> x)", 0, 11, "", "<eof>"}));

// Words next to the ones the type grammar and the modifier lists single out read as type
// names; the singled-out ones keep their meaning.
struct WordTypeCase {
  const char* src;
  const char* shape;
};

void PrintTo(const WordTypeCase& c, std::ostream* os) { *os << c.src; }

class WordTypes : public ::testing::TestWithParam<WordTypeCase> {};

TEST_P(WordTypes, TypeShape) {
  const WordTypeCase& c = GetParam();
  EXPECT_EQ(type_shape(c.src, ParseOptions{.no_early_errors = true}), c.shape);
}

INSTANTIATE_TEST_SUITE_P(
    Table, WordTypes,
    ::testing::Values(WordTypeCase{"unknown", "unknown"}, WordTypeCase{"intrinsic", "intrinsic"},
                      WordTypeCase{"undefined", "undefined"}, WordTypeCase{"never[]", "never[]"},
                      WordTypeCase{"Unknown", "Unknown"}, WordTypeCase{"numbers", "numbers"},
                      WordTypeCase{"keyof T", "(keyof T)"}, WordTypeCase{"keyofT", "keyofT"},
                      WordTypeCase{"unique symbol", "(unique symbol)"}, WordTypeCase{"uniques", "uniques"},
                      WordTypeCase{"readonly T[]", "(readonly T[])"}, WordTypeCase{"readonlyT[]", "readonlyT[]"},
                      WordTypeCase{"public", "public"}, WordTypeCase{"out", "out"}, WordTypeCase{"outs", "outs"},
                      WordTypeCase{"static[]", "static[]"}, WordTypeCase{"abstract", "abstract"},
                      WordTypeCase{"infer", "error: Unexpected eof"}, WordTypeCase{"asserts", "asserts"},
                      WordTypeCase{"T[K][]", "T[K][]"}));

}  // namespace
}  // namespace zek::parser::testing
