// Types that start with a keyword type or a plain name: the lone word, and the word with
// what extends it (type arguments, `[]` and `[K]` suffixes, `&` operands, `|` members and
// a conditional type after it). Each case pins the tree, the spans of the type and of the
// word's own node, where the reading stopped and the recoverable errors, so that every way
// of reading these types agrees on all of them.
#include <gtest/gtest.h>

#include <string>

#include "ast/span.h"
#include "parser_expr_support.h"
#include "tests/support/run_on_stack.h"

namespace zek::parser::testing {
namespace {

struct WordTypeCase {
  const char* src;
  ParseOptions opts;
  // The shape, or "error: " and the message of the fatal error.
  const char* shape;
  // 0-based offsets of the whole type and of its leftmost node (the word's own node: the
  // keyword type or the reference with its arguments).
  uint32_t lo, hi, head_hi;
  // The token the reading stopped at ("" at the end of the text) and the recorded errors.
  const char* rest;
  const char* errors;
};

void PrintTo(const WordTypeCase& c, std::ostream* os) { *os << c.src; }

// The leftmost node of `t`: the first operand, member, checked type, array element or
// indexed object, down to the word's own node.
const ast::TsType& leftmost(const ast::TsType& t) {
  if (const auto* a = t.get_if<ast::TsArrayType>()) return leftmost(*a->elem_type);
  if (const auto* i = t.get_if<ast::TsIndexedAccessType>()) return leftmost(*i->obj_type);
  if (const auto* c = t.get_if<ast::TsConditionalType>()) return leftmost(*c->check_type);
  if (const auto* u = t.get_if<ast::TsUnionOrIntersectionType>()) {
    if (const auto* un = u->get_if<ast::TsUnionType>()) return leftmost(*un->types.front());
    return leftmost(*u->as<ast::TsIntersectionType>().types.front());
  }
  return t;
}

class WordHeadedTypes : public ::testing::TestWithParam<WordTypeCase> {};

TEST_P(WordHeadedTypes, ReadAsTheGrammarSays) {
  const WordTypeCase& c = GetParam();
  ParserFixture f(c.src, c.opts);
  f.p.set_ctx(f.p.ctx().with(flag::in_type, true));
  auto r = f.p.parse_ts_type();
  if (!r) {
    EXPECT_EQ(std::string("error: ") + r.error().message(), c.shape);
    return;
  }
  EXPECT_EQ(shape(**r), c.shape);
  EXPECT_EQ(span_of(**r), text_span(c.lo, c.hi));
  EXPECT_EQ(span_of(leftmost(**r)), text_span(c.lo, c.head_hi));
  EXPECT_EQ(f.at_end() ? std::string() : f.p.current_token_text(), c.rest);
  EXPECT_EQ(f.error_names(), c.errors);
}

constexpr ParseOptions kDefault{};
constexpr ParseOptions kComplex{.allow_complex_union_type = true};

INSTANTIATE_TEST_SUITE_P(
    Table, WordHeadedTypes,
    ::testing::Values(
        // Lone words, and the tokens that end them.
        WordTypeCase{"number", kDefault, "number", 0, 6, 6, "", ""},
        WordTypeCase{"Foo", kDefault, "Foo", 0, 3, 3, "", ""},
        WordTypeCase{"null", kDefault, "null", 0, 4, 4, "", ""},
        WordTypeCase{"void", kDefault, "void", 0, 4, 4, "", ""},
        WordTypeCase{"Foo )", kDefault, "Foo", 0, 3, 3, ")", ""},
        WordTypeCase{"number<T>", kDefault, "number", 0, 6, 6, "<", ""},
        // A line break ends the type before `[`, `<` and `extends`, not before `|` or `&`.
        WordTypeCase{"Foo\n[]", kDefault, "Foo", 0, 3, 3, "[", ""},
        WordTypeCase{"Foo\n<T>", kDefault, "Foo", 0, 3, 3, "<", ""},
        WordTypeCase{"string\nextends", kDefault, "string", 0, 6, 6, "extends", ""},
        WordTypeCase{"Foo\n| Bar", kComplex, "(| Foo Bar)", 0, 9, 3, "", ""},
        WordTypeCase{"Foo\n& Bar", kComplex, "(& Foo Bar)", 0, 9, 3, "", ""},
        // Type arguments, suffixes and both.
        WordTypeCase{"Foo<T>", kDefault, "Foo<T>", 0, 6, 6, "", ""},
        WordTypeCase{"Map<string, Foo<T>>", kDefault, "Map<string, Foo<T>>", 0, 19, 19, "", ""},
        WordTypeCase{"Foo<T>.x", kDefault, "Foo<T>", 0, 6, 6, ".", ""},
        WordTypeCase{"Foo<T>\n[]", kDefault, "Foo<T>", 0, 6, 6, "[", ""},
        WordTypeCase{"Foo<T>[]", kDefault, "Foo<T>[]", 0, 8, 6, "", ""},
        WordTypeCase{"Foo<T>[K][]", kDefault, "Foo<T>[K][]", 0, 11, 6, "", ""},
        WordTypeCase{"number[]", kDefault, "number[]", 0, 8, 6, "", ""},
        WordTypeCase{"string[][]", kDefault, "string[][]", 0, 10, 6, "", ""},
        WordTypeCase{"null[]", kDefault, "null[]", 0, 6, 4, "", ""},
        WordTypeCase{"T[K]", kDefault, "T[K]", 0, 4, 1, "", ""},
        WordTypeCase{"T[]  ;", kDefault, "T[]", 0, 3, 1, ";", ""},
        // Operands and members; the dialect's union normalisation applies to them too.
        WordTypeCase{"Error | null", kComplex, "(| Error null)", 0, 12, 5, "", ""},
        WordTypeCase{"null | Error", kDefault, "(| null Error)", 0, 12, 4, "", ""},
        WordTypeCase{"string | number | string", kDefault, "(| string number)", 0, 24, 6, "", ""},
        WordTypeCase{"number | Number", kDefault, "number", 0, 6, 6, "", ""},
        WordTypeCase{"Foo<T>[] | Bar", kDefault, "(| Foo<T>[] Bar)", 0, 14, 6, "", ""},
        WordTypeCase{"Foo & Bar<T>", kDefault, "(& Foo Bar<T>)", 0, 12, 3, "", "ZEKIntersectionType"},
        WordTypeCase{"Foo<T> & Bar | Baz", kComplex, "(| (& Foo<T> Bar) Baz)", 0, 18, 6, "", ""},
        // The word as the checked type of a conditional type.
        WordTypeCase{"Foo<T> extends U ? X : Y", kDefault, "(cond Foo<T> U X Y)", 0, 24, 6, "", "ZEKConditionalType"},
        WordTypeCase{"number[] extends U ? X : Y", kDefault, "(cond number[] U X Y)", 0, 26, 6, "", "ZEKConditionalType"},
        // Failures inside the extended word are those of the full reading.
        WordTypeCase{"Foo<A B>[]", kDefault, "error: Expected ',', got 'B'", 0, 0, 0, "", ""},
        WordTypeCase{"Foo<T>[", kDefault, "error: Unexpected eof", 0, 0, 0, "", ""},
        WordTypeCase{"number[K", kDefault, "error: Expected ']', got '<eof>'", 0, 0, 0, "", ""},
        WordTypeCase{"Foo | ", kDefault, "error: Unexpected eof", 0, 0, 0, "", ""}));

// The word's own node is taken at the nesting level of the type operators: however the
// word ends, the deepest nesting of type arguments around it that parses is that of a lone
// name, one level less when the word has type arguments of its own, and one level more
// fails with the nesting error.
TEST(WordHeadedTypeNesting, ExtendedWordsMeetTheNestingLimitAsOtherTypes) {
  auto parses = [](const std::string& word, int levels) {
    std::string src;
    for (int i = 0; i < levels; ++i) src += "A<";
    src += word;
    for (int i = 0; i < levels; ++i) src += ">";
    ParserFixture f(src, kComplex);
    f.p.set_ctx(f.p.ctx().with(flag::in_type, true));
    return f.p.parse_ts_type().has_value();
  };
  auto deepest = [&](const std::string& word) {
    int lo = 1, hi = 4000;
    EXPECT_TRUE(parses(word, lo)) << word;
    EXPECT_FALSE(parses(word, hi)) << word;
    while (hi - lo > 1) {
      const int mid = (lo + hi) / 2;
      (parses(word, mid) ? lo : hi) = mid;
    }
    return lo;
  };
  // Only the nesting limit may end the deepest readings, also with the sanitizers' larger
  // frames: the parser here has no stack floor.
  zek::testing::run_on_stack(size_t(512) << 20, [&] {
    const int lone = deepest("Foo");
    struct Case {
      const char* word;
      int fewer;
    };
    for (const Case& c : {Case{"number", 0}, Case{"Foo[]", 0}, Case{"number[]", 0}, Case{"Foo[K]", 1},
                          Case{"Foo | Bar", 0}, Case{"Foo & Bar", 0}, Case{"Foo<T>", 1}, Case{"Foo<T>[]", 1}}) {
      EXPECT_EQ(deepest(c.word), lone - c.fewer) << c.word;
    }
  });
}

}  // namespace
}  // namespace zek::parser::testing
