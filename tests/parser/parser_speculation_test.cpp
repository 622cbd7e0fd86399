// Speculative readings: an attempt that fails leaves the parser exactly as it was (token
// slots, lexer cursor and contexts, template/JSX/regular-expression state, recorded errors),
// an attempt that is kept keeps what it recorded, and the text scan that settles failed type
// argument readings early agrees with the full reading.
#include <gtest/gtest.h>

#include "ast/debug.h"
#include "parser_expr_support.h"
#include "parser_stmt_support.h"

namespace zek::parser::testing {
namespace {

// ---- rewinding: reading after a rewind equals reading from the start

struct RewindCase {
  const char* src;
  ParseOptions opts;
};

void PrintTo(const RewindCase& c, std::ostream* os) { *os << c.src; }

// The module items' debug text and the recorded errors, or the fatal error.
std::string read_all(ParserFixture& f) {
  auto items = f.p.parse_block_body(true, false);
  std::string out = items ? ast::debug_text(*items) : "fatal " + debug_text(items.error());
  return out + "\nerrors: " + f.error_names();
}

class Rewind : public ::testing::TestWithParam<RewindCase> {};

// Reads the first k tokens (the lexer updates its token contexts, templates and JSX state
// as it goes; the parser records errors for some tokens), rewinds, and parses the whole
// source: the outcome must be that of a parser that never read ahead.
TEST_P(Rewind, ParseAfterRewindingReadTokensEqualsAFreshParse) {
  const RewindCase& c = GetParam();
  ParserFixture fresh(c.src, c.opts);
  const std::string expected = read_all(fresh);
  for (size_t k = 1; k <= 64; ++k) {
    ParserFixture f(c.src, c.opts);
    SyntaxParser::Checkpoint cp;
    f.p.save(cp);
    size_t read = 0;
    for (; read < k && f.p.cur(); ++read) f.p.bump();
    f.p.peek();
    f.p.rewind(cp);
    EXPECT_EQ(read_all(f), expected) << "after reading " << read << " tokens";
    if (read < k) break;
  }
}

// Parses a whole statement list, rewinds, and parses it again.
TEST_P(Rewind, ParseAfterRewindingAWholeParseEqualsAFreshParse) {
  const RewindCase& c = GetParam();
  ParserFixture fresh(c.src, c.opts);
  const std::string expected = read_all(fresh);
  ParserFixture f(c.src, c.opts);
  SyntaxParser::Checkpoint cp;
  f.p.save(cp);
  (void)f.p.parse_block_body(true, false);
  f.p.rewind(cp);
  EXPECT_EQ(read_all(f), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Sources, Rewind,
    ::testing::Values(
        RewindCase{"const t = `a${b + `c${d}`}e`; x = /re/g.test(t);", {}},
        RewindCase{"if (a) /x/.exec(b); else { c = d / e / f; }", {}},
        RewindCase{"let v = <div a={1}>text {x < y} <b>bold</b></div>; z;", {.jsx = true}},
        RewindCase{"f(a < b, c > (d)); g<T>(x); h < i;", {}},
        RewindCase{"'\\07'; x = 010;", {}},
        RewindCase{"class C { static { a; } readonly x = 1; m<T>() { return `${this.x}`; } }", {}},
        RewindCase{"label: for (const [k, v] of m) { if (k) continue label; }", {}},
        RewindCase{"x = { a: [1, 2,], b: (c, d) => c };", {}}));

// ---- failed and kept attempts in expressions

struct AttemptCase {
  const char* src;
  ParseOptions opts;
  const char* shape;
  const char* errors;
};

void PrintTo(const AttemptCase& c, std::ostream* os) { *os << c.src; }

class Attempts : public ::testing::TestWithParam<AttemptCase> {};

TEST_P(Attempts, ExpressionShapeAndErrors) {
  const AttemptCase& c = GetParam();
  ParserFixture f(c.src, c.opts);
  auto r = f.p.parse_expr();
  ASSERT_TRUE(r) << r.error().message();
  EXPECT_EQ(shape(**r), c.shape);
  EXPECT_EQ(f.error_names(), c.errors);
  EXPECT_TRUE(f.at_end()) << "left: " << f.p.current_token_text();
}

INSTANTIATE_TEST_SUITE_P(
    Table, Attempts,
    ::testing::Values(
        // The type argument reading of `<b & c>` records the intersection report; it is
        // dropped with the failed attempt and kept with the adopted one.
        AttemptCase{"a < b & c > d", {}, "(& (< a b) (> c d))", ""},
        AttemptCase{"a < b & c > (d)", {}, "(call a<(& b c)> d)", "ZEKIntersectionType"},
        // The failed attempt read the string after `>`, with its strict-mode error; the
        // error is recorded once, by the reading that keeps the token.
        AttemptCase{"a < b > '\\07'", {.module = true}, "(> (< a b) '\a')", "LegacyOctal"},
        // Readings after a failed attempt: a template, a regular expression, a shift.
        AttemptCase{"a < b ? `x${c}` : d", {}, "(? (< a b) (tpl c) d)", ""},
        AttemptCase{"a < (b) ? /re/ : c", {}, "(? (< a (paren b)) /re/ c)", ""},
        AttemptCase{"a < b >> c", {}, "(< a (>> b c))", ""},
        // A JSX element after a failed attempt inside a container.
        AttemptCase{"<div>{a < b}</div>", {.jsx = true}, "(jsx div attrs=0 children=1)", ""}));

// ---- the text scan for `<` agrees with the full reading

struct ScanCase {
  const char* src;
  const char* errors;
};

void PrintTo(const ScanCase& c, std::ostream* os) { *os << c.src; }

class LessThanScan : public ::testing::TestWithParam<ScanCase> {};

// Each source parses as a comparison; the same source with the scan's deciding character
// hidden from it (behind a `>` that the reading never reaches) must parse the same way.
TEST_P(LessThanScan, ComparisonIsReadLikeTheFullReadingReadsIt) {
  const ScanCase& c = GetParam();
  ParsedModule m = parse_module(c.src);
  EXPECT_EQ(m.error_summary(), c.errors);
  ASSERT_TRUE(m.ok());
  for (const ast::ModuleItem& item : m.module->body) {
    std::string text = ast::debug_text(item);
    EXPECT_EQ(text.find("TsInstantiation"), std::string::npos) << text;
    EXPECT_EQ(text.find("type_args: Some"), std::string::npos) << text;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, LessThanScan,
    ::testing::Values(ScanCase{"for (let i = 0; i < n; i++) {}", ""}, ScanCase{"while (a < b) {}", ""},
                      ScanCase{"x = a < b;", ""}, ScanCase{"x = [a < b];", ""}, ScanCase{"x = {a: a < b};", ""},
                      ScanCase{"x = a < b // >\n;", ""}, ScanCase{"x = a < b /* > */;", ""},
                      ScanCase{"x = a < '>';", ""}, ScanCase{"x = a < \"\\\">\";", ""},
                      ScanCase{"x = a < [b];", ""}, ScanCase{"x = a < {b: c}.b;", ""},
                      ScanCase{"x = a < b < c;", ""}, ScanCase{"f(a < b)", ""}, ScanCase{"x = a < b\ny = c > d", ""}));

TEST(LessThanScan, TypeArgumentsStillReadWhereTheScanCannotTell) {
  struct Case {
    const char* src;
    const char* expr;
  };
  for (const Case& c : {Case{"f<T>(x)", "(call f<T> x)"}, Case{"f<(a: b) => c>(x)", "(call f<(fn (a: b) => c)> x)"},
                        Case{"f<{ a: b; c: d }>(x)", "(call f<{a: b; c: d}> x)"},
                        Case{"f<'a;'>(x)", "(call f<'a;'> x)"}, Case{"f<[a, b]>(x)", "(call f<[a, b]> x)"},
                        Case{"f<a /* ; */>(x)", "(call f<a> x)"}}) {
    EXPECT_EQ(expr_shape(c.src, ParseOptions{.allow_ts_lit_type = true}), c.expr) << c.src;
  }
}

// ---- lone keyword types and names, read without the full descent

struct LoneTypeCase {
  const char* src;
  const char* shape;
  const char* left;  // the current token after the type, or "<eof>"
};

void PrintTo(const LoneTypeCase& c, std::ostream* os) { *os << c.src; }

class LoneTypes : public ::testing::TestWithParam<LoneTypeCase> {};

TEST_P(LoneTypes, WhatFollowsTheWordDecidesHowFarTheTypeReaches) {
  const LoneTypeCase& c = GetParam();
  ParserFixture f(c.src, ParseOptions{.no_early_errors = true, .allow_ts_lit_type = true});
  f.p.set_ctx(f.p.ctx().with(flag::in_type, true));
  auto r = f.p.parse_ts_type();
  ASSERT_TRUE(r) << r.error().message();
  EXPECT_EQ(shape(**r), c.shape);
  EXPECT_EQ(f.p.current_token_text(), c.left);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LoneTypes,
    ::testing::Values(LoneTypeCase{"number", "number", "<eof>"}, LoneTypeCase{"number[]", "number[]", "<eof>"},
                      LoneTypeCase{"number\n[]", "number", "["}, LoneTypeCase{"number<T>", "number", "<"},
                      LoneTypeCase{"Foo", "Foo", "<eof>"}, LoneTypeCase{"Foo<T>", "Foo<T>", "<eof>"},
                      LoneTypeCase{"Foo\n<T>", "Foo", "<"}, LoneTypeCase{"Foo.Bar", "Foo.Bar", "<eof>"},
                      LoneTypeCase{"null | Foo", "(| null Foo)", "<eof>"}, LoneTypeCase{"void & Foo", "(& void Foo)", "<eof>"},
                      LoneTypeCase{"Foo extends Bar ? A : B", "(cond Foo Bar A B)", "<eof>"},
                      LoneTypeCase{"Foo\nextends Bar", "Foo", "extends"}, LoneTypeCase{"keyof Foo", "(keyof Foo)", "<eof>"},
                      LoneTypeCase{"readonly Foo[]", "(readonly Foo[])", "<eof>"}, LoneTypeCase{"Foo, Bar", "Foo", ","}));

// ---- modifier words

TEST(ModifierWords, TokenReadToTestAModifierIsReadOnceWithItsErrors) {
  struct Case {
    const char* src;
    const char* errors;
    size_t members;
  };
  for (const Case& c : {
           // `readonly` before a line break is a property; the string after it is read to
           // decide that and again as the next member's key: its error is recorded once.
           Case{"class C { readonly\n'\\07'() {} }", "LegacyOctal@20-22", 2},
           Case{"class C { readonly '\\07': number }", "LegacyOctal@20-22", 1},
           Case{"class C { public\nx = 1 }", "", 2},
           Case{"class C { static\n`t` }", "!Unexpected@17-18", 0},
       }) {
    ParsedModule m = parse_module(c.src);
    EXPECT_EQ(m.error_summary(), c.errors) << c.src;
    if (m.ok()) {
      const auto& cls = m.module->body[0].as<ast::Stmt>().as<ast::Decl>().as<ast::ClassDecl>();
      EXPECT_EQ(cls.class_->body.size(), c.members) << c.src;
    }
  }
}

}  // namespace
}  // namespace zek::parser::testing
