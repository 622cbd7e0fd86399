// JSX: children text, character references, attribute strings, names and line breaks.
#include <gtest/gtest.h>

#include "lexer_support.h"

namespace zek::parser {
namespace {

using testing::lex;
using testing::tsx;

// The decoded text of the children of <a>...</a>.
std::string children(const std::string& inner) {
  // The last argument leaves spans out of the text form, which keeps the fallback message below
  // short.
  auto r = lex("<a>" + inner + "</a>", tsx(), false);
  for (const auto& t : r.tokens)
    if (t.token.is(TokenKind::JSXText)) return std::string(t.token.as_text().str());
  // Reached when the lexer gave no text token; the token list then shows up in the failed
  // comparison.
  return "<no text: " + r.text + ">";
}

TEST(LexerJsxTest, CharacterReferencesInText) {
  // A reference is decoded only when it is complete and known; otherwise its characters stay as
  // written. Names are case-sensitive and need the semicolon, and the hexadecimal form takes a
  // small x only. Eight decimal digits still decode, nine do not, even when the extra ones are
  // zeros. Surrogates and values above 10FFFF stay as text. Of the line breaks, only `\r\n` is
  // changed, to `\n`.
  const struct {
    const char* inner;
    const char* text;
  } cases[] = {
      {"a &amp; b", "a & b"},
      {"&lt;&gt;", "<>"},
      {"&#65;&#x41;", "AA"},
      {"&nbsp;&euro;&apos;&lang;&rang;", "\xC2\xA0\xE2\x82\xAC'\xE2\x8C\xA9\xE2\x8C\xAA"},
      {"&Auml;&auml;", "\xC3\x84\xC3\xA4"},
      {"&amp", "&amp"},
      {"&foo;", "&foo;"},
      {"&AMP;", "&AMP;"},
      {"&#X41;", "&#X41;"},
      {"&#12a;", "&#12a;"},
      {"&#00000065;", "A"},
      {"&#000000065;", "&#000000065;"},
      {"&#;&#x;", "&#;&#x;"},
      {"&#xD800;&#x110000;", "&#xD800;&#x110000;"},
      {"&&amp;", "&&"},
      {"a\nb", "a\nb"},
      {"a\r\nb", "a\nb"},
      {"a\rb", "a\rb"},
      {"a\xE2\x80\xA8" "b", "a\xE2\x80\xA8" "b"},
  };
  for (const auto& c : cases) EXPECT_EQ(children(c.inner), c.text) << c.inner;
}

TEST(LexerJsxTest, GreaterThanAndBraceInTextAreReported) {
  auto r = lex("<a>a > b</a>", tsx());
  // The stray `>` stays inside the text token, so the error is recorded beside the tokens and does
  // not break them up.
  EXPECT_EQ(r.text, "^<tag@0-1 jsxname:a@1-2 tag>@2-3 jsxtext:a > b@3-8 <tag@8-9 bin:/@9-10 jsxname:a@10-11 tag>@11-12");
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_EQ(r.errors[0].kind(), SyntaxError::unexpected_token_with_suggestions({"`{'>'}`", "`&gt;`"}));
  // An empty span at the `>`: three bytes of tag, then `a` and a space, put it at 5.
  EXPECT_EQ(r.errors[0].span(), SourceSpan::from(5, 5));
  r = lex("<a>}</a>", tsx());
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_EQ(r.errors[0].kind(), SyntaxError::unexpected_token_with_suggestions({"`{'}'}`", "`&rbrace;`"}));
}

TEST(LexerJsxTest, UnterminatedChildren) {
  auto r = lex("<a>abc", tsx());
  EXPECT_EQ(r.text, "^<tag@0-1 jsxname:a@1-2 tag>@2-3 err:UnterminatedJSXContents@3-6");
  // Here the error is itself the last token, and it covers the whole unfinished text.
  EXPECT_EQ(r.tokens.back().token.as_error().span(), SourceSpan::from(3, 6));
}

// Children that open with a tag or a brace give no empty text token, while a single space is kept
// as text.
TEST(LexerJsxTest, ChildrenStartingWithTagOrBrace) {
  EXPECT_EQ(lex("<a><b/></a>", tsx()).text,
            "^<tag@0-1 jsxname:a@1-2 tag>@2-3 <tag@3-4 jsxname:b@4-5 bin:/@5-6 tag>@6-7 <tag@7-8 bin:/@8-9 jsxname:a@9-10 tag>@10-11");
  EXPECT_EQ(lex("<a>{x}</a>", tsx(), false).text, "^<tag jsxname:a tag> { id:x } <tag bin:/ jsxname:a tag>");
  EXPECT_EQ(lex("<a> {x} </a>", tsx(), false).text,
            "^<tag jsxname:a tag> jsxtext:  { id:x } jsxtext:  <tag bin:/ jsxname:a tag>");
}

// A backslash is an ordinary character here, so the quote after it closes the string. Unlike in
// children text, `\r\n` is kept. An unclosed string still yields a token, and its raw text gains
// the closing quote that the source lacks.
TEST(LexerJsxTest, AttributeStrings) {
  const struct {
    const char* src;
    std::string value;
    std::string raw;
  } cases[] = {
      {"<a b='a&quot;b'", "a\"b", "'a&quot;b'"},
      {"<a b=\"x\\\"", "x\\", "\"x\\\""},
      {"<a b='x\r\ny'", "x\r\ny", "'x\r\ny'"},
      {"<a b='&foo;'", "&foo;", "'&foo;'"},
      {"<a b='abc", "abc", "'abc'"},
  };
  for (const auto& c : cases) {
    auto r = lex(c.src, tsx());
    // The string is the fifth token, after `<`, `a`, `b` and `=`, so fewer tokens would make the
    // index below invalid.
    ASSERT_GE(r.tokens.size(), 5u) << c.src << " " << r.text;
    const Token& s = r.tokens[4].token;
    ASSERT_TRUE(s.is(TokenKind::Str)) << c.src << " " << r.text;
    EXPECT_EQ(s.as_str().value.str(), c.value) << c.src;
    EXPECT_EQ(s.as_str().raw.str(), c.raw) << c.src;
  }
  auto r = lex("<a b='abc", tsx());
  EXPECT_EQ(testing::error_kinds(r.errors), std::vector<std::string>{"UnterminatedStrLit"});
  // From the opening quote at 5 to the end of the input at 9.
  EXPECT_EQ(r.errors[0].span(), SourceSpan::from(5, 9));
}

// Hyphens and `$` belong to a name, but a colon is a token of its own between two names.
TEST(LexerJsxTest, Names) {
  EXPECT_EQ(lex("<div my-element data-id foo$bar>", tsx(), false).text,
            "^<tag jsxname:div jsxname:my-element jsxname:data-id jsxname:foo$bar tag>");
  EXPECT_EQ(lex("<a:b c:d=''>", tsx(), false).text, "^<tag jsxname:a : jsxname:b jsxname:c : jsxname:d asg:= str:|'' tag>");
  EXPECT_EQ(lex("<\xC3\xA9l\xC3\xA9ment>", tsx(), false).text, "^<tag jsxname:\xC3\xA9l\xC3\xA9ment tag>");
}

TEST(LexerJsxTest, LineCounter) {
  Lexer lexer(tsx().syntax, 9, "<a>x\ny\r\nz</a>", SourcePos(0));
  // The state is read after the loop, so all tokens must be consumed first.
  while (lexer.next_token()) {
  }
  EXPECT_EQ(lexer.state().line, 3u);
  // `z` sits at 8, just past the `\n` of the `\r\n` pair, not between its two characters.
  EXPECT_EQ(lexer.state().line_start, SourcePos(8));
}

// The marker gives one recorded error and no token, and the rest of its line is skipped. After `x`
// a `<` would be an operator; after `;` it could open a tag, and both roads must notice the
// marker.
TEST(LexerJsxTest, ConflictMarkerWhereATagCouldStart) {
  auto r = lex("x\n<<<<<<< HEAD\ny", tsx());
  EXPECT_EQ(r.text, "^id:x@0-1 ^id:y@15-16");
  EXPECT_EQ(testing::error_kinds(r.errors), std::vector<std::string>{"TS1185"});
  auto r2 = lex("x;\n<<<<<<< HEAD\ny", tsx());
  EXPECT_EQ(r2.text, "^id:x@0-1 ;@1-2 ^id:y@16-17");
  ASSERT_EQ(r2.errors.size(), 1u);
  // Only the seven `<` characters are covered, not the label after them.
  EXPECT_EQ(r2.errors[0].span(), SourceSpan::from(3, 10));
}

}  // namespace
}  // namespace zek::parser
