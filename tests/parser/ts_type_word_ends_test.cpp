// A keyword type or a plain name followed on its line by a character that begins no token
// extending it (`;` `,` `)` `]` `}` `=` `{` `>` `?` `:`) is taken at once, without a look at the
// token after it; anything else there (a comment, a line break, `|`, `<`, `[`, a word) is
// decided by that token. Each case pins the type, its span, the token the reading stopped at
// (read under the type context, so `>>` gives `>`) and the recorded errors.
#include <gtest/gtest.h>

#include <string>

#include "ast/span.h"
#include "parser_expr_support.h"

namespace zek::parser::testing {
namespace {

struct EndCase {
  const char* src;
  const char* shape;
  uint32_t lo, hi;
  const char* rest;
  const char* errors;
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.src; }

class TypeWordEnds : public ::testing::TestWithParam<EndCase> {};

TEST_P(TypeWordEnds, EndOrExtendAsTheNextTokenSays) {
  const EndCase& c = GetParam();
  ParserFixture f(c.src, ParseOptions{.allow_complex_union_type = true});
  f.p.set_ctx(f.p.ctx().with(flag::in_type, true));
  auto r = f.p.parse_ts_type();
  ASSERT_TRUE(r.has_value()) << r.error().message();
  EXPECT_EQ(shape(**r), c.shape);
  EXPECT_EQ(span_of(**r), text_span(c.lo, c.hi));
  EXPECT_EQ(f.at_end() ? std::string() : f.p.current_token_text(), c.rest);
  EXPECT_EQ(f.error_names(), c.errors);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TypeWordEnds,
    ::testing::Values(
        // Every character that ends the word, right after it and after blanks.
        EndCase{"Foo;", "Foo", 0, 3, ";", ""}, EndCase{"number ,", "number", 0, 6, ",", ""},
        EndCase{"T)", "T", 0, 1, ")", ""}, EndCase{"T\t]", "T", 0, 1, "]", ""},
        EndCase{"string }", "string", 0, 6, "}", ""}, EndCase{"Foo = 1", "Foo", 0, 3, "=", ""},
        EndCase{"Foo => x", "Foo", 0, 3, "=>", ""}, EndCase{"void {", "void", 0, 4, "{", ""},
        EndCase{"null ?", "null", 0, 4, "?", ""}, EndCase{"any:", "any", 0, 3, ":", ""},
        EndCase{"T>", "T", 0, 1, ">", ""},
        // The token after the word is read under the type context: `>>` and `>=` are split.
        EndCase{"T>>", "T", 0, 1, ">", ""}, EndCase{"T >= 1", "T", 0, 1, ">", ""},
        // What still extends the word after blanks, a comment or a line break.
        EndCase{"Foo \t| Bar", "(| Foo Bar)", 0, 10, "", ""},
        EndCase{"Foo /* c */ | Bar", "(| Foo Bar)", 0, 17, "", ""},
        EndCase{"Foo // c\n& Bar", "(& Foo Bar)", 0, 14, "", ""},
        EndCase{"Foo /* c */ [] ;", "Foo[]", 0, 14, ";", ""},
        EndCase{"number /* c */ ;", "number", 0, 6, ";", ""},
        EndCase{"Foo\n;", "Foo", 0, 3, ";", ""}, EndCase{"Foo  <T> ,", "Foo<T>", 0, 8, ",", ""},
        EndCase{"Foo .Bar;", "Foo.Bar", 0, 8, ";", ""}, EndCase{"Foo", "Foo", 0, 3, "", ""},
        EndCase{"Foo   ", "Foo", 0, 3, "", ""}));

}  // namespace
}  // namespace zek::parser::testing
