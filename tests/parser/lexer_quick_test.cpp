// The lexer's quick read (operators, template texts, words, zeros and plain strings read in
// place) against the token streams the full read gives for the same sources, and words at
// the end of the text against the same words with text after them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "lexer_support.h"

namespace zek::parser {
namespace {

using testing::lex;
using testing::LexOptions;

using testing::check_streams;
using testing::StreamCase;
using testing::tsx;

// Operators, with the forms the quick read leaves to the full read: longer operators,
// merge-conflict markers and comment-like lines after a line break, and the end of the text.
TEST(LexerQuickTest, Operators) {
  check_streams({
      {"a=b", "^id:a@0-1 asg:=@1-2 id:b@2-3"},
      {"a==b", "^id:a@0-1 bin:==@1-3 id:b@3-4"},
      {"a===b", "^id:a@0-1 bin:===@1-4 id:b@4-5"},
      {"a!b", "^id:a@0-1 !@1-2 id:b@2-3"},
      {"a!=b", "^id:a@0-1 bin:!=@1-3 id:b@3-4"},
      {"a!==b", "^id:a@0-1 bin:!==@1-4 id:b@4-5"},
      {"a=>b", "^id:a@0-1 =>@1-3 id:b@3-4"},
      {"!a", "^!@0-1 id:a@1-2"},
      {"a+b", "^id:a@0-1 bin:+@1-2 id:b@2-3"},
      {"a+=b", "^id:a@0-1 asg:+=@1-3 id:b@3-4"},
      {"a++", "^id:a@0-1 ++@1-3"},
      {"a-b", "^id:a@0-1 bin:-@1-2 id:b@2-3"},
      {"a-=b", "^id:a@0-1 asg:-=@1-3 id:b@3-4"},
      {"a--", "^id:a@0-1 --@1-3"},
      {"a*b", "^id:a@0-1 bin:*@1-2 id:b@2-3"},
      {"a*=b", "^id:a@0-1 asg:*=@1-3 id:b@3-4"},
      {"a**b", "^id:a@0-1 bin:**@1-3 id:b@3-4"},
      {"a%b", "^id:a@0-1 bin:%@1-2 id:b@2-3"},
      {"a%=b", "^id:a@0-1 asg:%=@1-3 id:b@3-4"},
      {"a&b", "^id:a@0-1 bin:&@1-2 id:b@2-3"},
      {"a&=b", "^id:a@0-1 asg:&=@1-3 id:b@3-4"},
      {"a&&b", "^id:a@0-1 bin:&&@1-3 id:b@3-4"},
      {"a&&=b", "^id:a@0-1 asg:&&=@1-4 id:b@4-5"},
      {"a|b", "^id:a@0-1 bin:|@1-2 id:b@2-3"},
      {"a|=b", "^id:a@0-1 asg:|=@1-3 id:b@3-4"},
      {"a||b", "^id:a@0-1 bin:||@1-3 id:b@3-4"},
      {"a||=b", "^id:a@0-1 asg:||=@1-4 id:b@4-5"},
      {"a|||b", "^id:a@0-1 bin:||@1-3 bin:|@3-4 id:b@4-5"},
      {"a^b", "^id:a@0-1 bin:^@1-2 id:b@2-3"},
      {"a^=b", "^id:a@0-1 asg:^=@1-3 id:b@3-4"},
      {"a<b", "^id:a@0-1 bin:<@1-2 id:b@2-3"},
      {"a<=b", "^id:a@0-1 bin:<=@1-3 id:b@3-4"},
      {"a<<b", "^id:a@0-1 bin:<<@1-3 id:b@3-4"},
      {"a>b", "^id:a@0-1 bin:>@1-2 id:b@2-3"},
      {"a>=b", "^id:a@0-1 bin:>=@1-3 id:b@3-4"},
      {">>", "^bin:>>@0-2"},
      {"a>>>b", "^id:a@0-1 bin:>>>@1-4 id:b@4-5"},
      {"a<!--b\nc", "^id:a@0-1 ^id:c@7-8"},
      {"x\n-->y\nz", "^id:x@0-1 ^id:z@7-8"},
      {"a\n===b", "^id:a@0-1 ^bin:===@2-5 id:b@5-6"},
      {"a\n====b", "^id:a@0-1 ^bin:===@2-5 asg:=@5-6 id:b@6-7"},
      {"a\n=======\nb", "^id:a@0-1 ^id:b@10-11"},
      {"a\n||b", "^id:a@0-1 ^bin:||@2-4 id:b@4-5"},
      {"a\n|||b", "^id:a@0-1 ^bin:||@2-4 bin:|@4-5 id:b@5-6"},
      {"a\n|||||||\nb", "^id:a@0-1 ^bin:||@2-4 bin:||@4-6 bin:||@6-8 bin:|@8-9 ^id:b@10-11"},
      {"a =\n= b", "^id:a@0-1 asg:=@2-3 ^asg:=@4-5 id:b@6-7"},
      {"=", "^asg:=@0-1"},
      {"a=", "^id:a@0-1 asg:=@1-2"},
      {"a<", "^id:a@0-1 bin:<@1-2"},
      {"a>", "^id:a@0-1 bin:>@1-2"},
      {"a|", "^id:a@0-1 bin:|@1-2"},
      {"a&&", "^id:a@0-1 bin:&&@1-3"},
      {"a!", "^id:a@0-1 !@1-2"},
      {"f(a)/2", "^id:f@0-1 (@1-2 id:a@2-3 )@3-4 bin:/@4-5 num:2|2@5-6"},
      {"a = /x/g", "^id:a@0-1 asg:=@2-3 bin:/@4-5 id:x@5-6 bin:/@6-7 id:g@7-8"},
  });
  LexOptions in_type;
  in_type.ctx = LexerContext{}.with(LexerContext::in_type, true);
  check_streams({
      {"a<b", "^id:a@0-1 bin:<@1-2 id:b@2-3"},
      {"a<=b", "^id:a@0-1 bin:<@1-2 asg:=@2-3 id:b@3-4"},
      {"a>>b", "^id:a@0-1 bin:>@1-2 bin:>@2-3 id:b@3-4"},
      {"a>=b", "^id:a@0-1 bin:>@1-2 asg:=@2-3 id:b@3-4"},
      {"a<!b", "^id:a@0-1 bin:<@1-2 !@2-3 id:b@3-4"},
  }, in_type);
  check_streams({
      {"a<b", "^id:a@0-1 bin:<@1-2 id:b@2-3"},
      {"a>b", "^id:a@0-1 bin:>@1-2 id:b@2-3"},
      {"a<=b", "^id:a@0-1 bin:<=@1-3 id:b@3-4"},
      {"`a${b}<c`", "^`@0-1 tpl:a|a@1-2 ${@2-4 id:b@4-5 }@5-6 tpl:<c|<c@6-8 `@8-9"},
      {"x = `<a>`", "^id:x@0-1 asg:=@2-3 `@4-5 tpl:<a>|<a>@5-8 `@8-9"},
  }, testing::tsx());
}

// Template texts and the tokens that close them: line breaks, escapes, carriage returns,
// lone "$", empty parts, nesting and unterminated templates.
TEST(LexerQuickTest, TemplateTexts) {
  check_streams({
      {"`a${b}c`", "^`@0-1 tpl:a|a@1-2 ${@2-4 id:b@4-5 }@5-6 tpl:c|c@6-7 `@7-8"},
      {"`$a$`", "^`@0-1 tpl:$a$|$a$@1-4 `@4-5"},
      {"`a\nb${c}\nd`", "^`@0-1 ^tpl:a\nb|a\nb@1-4 ${@4-6 id:c@6-7 }@7-8 ^tpl:\nd|\nd@8-10 `@10-11"},
      {"`a\r\nb`", "^`@0-1 ^tpl:a\nb|a\r\nb@1-5 `@5-6"},
      {"`a\\nb${c}`", "^`@0-1 tpl:a\nb|a\\nb@1-5 ${@5-7 id:c@7-8 }@8-9 tpl:|@9-9 `@9-10"},
      {"``", "^`@0-1 tpl:|@1-1 `@1-2"},
      {"`${a}`", "^`@0-1 tpl:|@1-1 ${@1-3 id:a@3-4 }@4-5 tpl:|@5-5 `@5-6"},
      {"`${a}${b}`", "^`@0-1 tpl:|@1-1 ${@1-3 id:a@3-4 }@4-5 tpl:|@5-5 ${@5-7 id:b@7-8 }@8-9 tpl:|@9-9 `@9-10"},
      {"`a${`b${c}d`}e`", "^`@0-1 tpl:a|a@1-2 ${@2-4 `@4-5 tpl:b|b@5-6 ${@6-8 id:c@8-9 }@9-10 tpl:d|d@10-11 `@11-12 }@12-13 tpl:e|e@13-14 `@14-15"},
      {"`a\xE2""\x80""\xA8""b`", "^`@0-1 ^tpl:a\xE2""\x80""\xA8""b|a\xE2""\x80""\xA8""b@1-6 `@6-7"},
      {"`x${{a:1}}y`", "^`@0-1 tpl:x|x@1-2 ${@2-4 {@4-5 id:a@5-6 :@6-7 num:1|1@7-8 }@8-9 }@9-10 tpl:y|y@10-11 `@11-12"},
      {"`unterminated", "^`@0-1 err:UnterminatedTpl@1-13"},
      {"`a${b", "^`@0-1 tpl:a|a@1-2 ${@2-4 id:b@4-5"},
      {"`$`", "^`@0-1 tpl:$|$@1-2 `@2-3"},
      {"`a$`", "^`@0-1 tpl:a$|a$@1-3 `@3-4"},
  });
}

TEST(LexerQuickTest, Words) {
  check_streams({
      {"a", "^id:a@0-1"},
      {"ab", "^id:ab@0-2"},
      {"abcdefg", "^id:abcdefg@0-7"},
      {"abcdefgh", "^id:abcdefgh@0-8"},
      {"abcdefghi", "^id:abcdefghi@0-9"},
      {"abcdefghijklmnopq", "^id:abcdefghijklmnopq@0-17"},
      {"a1_$", "^id:a1_$@0-4"},
      {"$", "^id:$@0-1"},
      {"_", "^id:_@0-1"},
      {"null", "^null@0-4"},
      {"true", "^true@0-4"},
      {"false", "^false@0-5"},
      {"this", "^kw:this@0-4"},
      {"function", "^kw:function@0-8"},
      {"class", "^kw:class@0-5"},
      {"let\nx", "^kw:let@0-3 ^id:x@4-5"},
      {"for (of of of)", "^kw:for@0-3 (@4-5 id:of@5-7 id:of@8-10 id:of@11-13 )@13-14"},
      {"f(default = 1)", "^id:f@0-1 (@1-2 id:default@2-9 asg:=@10-11 num:1|1@12-13 )@13-14"},
      {"f(default)", "^id:f@0-1 (@1-2 kw:default@2-9 )@9-10"},
      {"f(default=1)", "^id:f@0-1 (@1-2 id:default@2-9 asg:=@9-10 num:1|1@10-11 )@11-12"},
      {"f(default/**/=1)", "^id:f@0-1 (@1-2 id:default@2-9 asg:=@13-14 num:1|1@14-15 )@15-16"},
      {"f(default\n= 1)", "^id:f@0-1 (@1-2 id:default@2-9 ^asg:=@10-11 num:1|1@12-13 )@13-14"},
      {"f(this=>1)", "^id:f@0-1 (@1-2 kw:this@2-6 =>@6-8 num:1|1@8-9 )@9-10"},
      {"f(this.x, typeof y)", "^id:f@0-1 (@1-2 kw:this@2-6 .@6-7 id:x@7-8 ,@8-9 kw:typeof@10-16 id:y@17-18 )@18-19"},
      {"f(instanceof)", "^id:f@0-1 (@1-2 kw:instanceof@2-12 )@12-13"},
      {"a.if", "^id:a@0-1 .@1-2 kw:if@2-4"},
      {"x\\u0061", "^id:xa@0-7"},
      {"a\xC3""\xA9""b", "^id:a\xC3""\xA9""b@0-4"},
      {"abcdefgh;", "^id:abcdefgh@0-8 ;@8-9"},
      {"abcdefgh\\u0041", "^id:abcdefghA@0-14"},
      {"abcdefgh\xC3""\xA9""", "^id:abcdefgh\xC3""\xA9""@0-10"},
      {"verylongidentifiername xyz", "^id:verylongidentifiername@0-22 id:xyz@23-26"},
  });
}

// Names in the head of a for statement, where "of" may be the for-of keyword (an expression
// may start after it) or a name: "of" both ways, names longer than 8 bytes, names first met
// there and names in nested parentheses. The lexer alone reads "/" as an operator either way
// (the parser asks for regular expressions); with JSX, "<" shows what may follow.
TEST(LexerQuickTest, WordsInForHeads) {
  check_streams({
      {"for (x of /a/g) ;", "^kw:for@0-3 (@4-5 id:x@5-6 id:of@7-9 bin:/@10-11 id:a@11-12 bin:/@12-13 id:g@13-14 )@14-15 ;@16-17"},
      {"for (const x of /a/g) ;", "^kw:for@0-3 (@4-5 kw:const@5-10 id:x@11-12 id:of@13-15 bin:/@16-17 id:a@17-18 bin:/@18-19 id:g@19-20 )@20-21 ;@22-23"},
      {"for (of of /a/) ;", "^kw:for@0-3 (@4-5 id:of@5-7 id:of@8-10 bin:/@11-12 id:a@12-13 bin:/@13-14 )@14-15 ;@16-17"},
      {"for (x of\n/a/) ;", "^kw:for@0-3 (@4-5 id:x@5-6 id:of@7-9 ^bin:/@10-11 id:a@11-12 bin:/@12-13 )@13-14 ;@15-16"},
      {"for (let i = 0; i < n / 2; i++) ;", "^kw:for@0-3 (@4-5 kw:let@5-8 id:i@9-10 asg:=@11-12 num:0|0@13-14 ;@14-15 id:i@16-17 bin:<@18-19 id:n@20-21 bin:/@22-23 num:2|2@24-25 ;@25-26 id:i@27-28 ++@28-30 )@30-31 ;@32-33"},
      {"for (let of = 0; of / 2; of++) ;", "^kw:for@0-3 (@4-5 kw:let@5-8 id:of@9-11 asg:=@12-13 num:0|0@14-15 ;@15-16 id:of@17-19 bin:/@20-21 num:2|2@22-23 ;@23-24 id:of@25-27 ++@27-29 )@29-30 ;@31-32"},
      {"for (a in b / c) ;", "^kw:for@0-3 (@4-5 id:a@5-6 kw:in@7-9 id:b@10-11 bin:/@12-13 id:c@14-15 )@15-16 ;@17-18"},
      {"for (longername of xs / 2) ;", "^kw:for@0-3 (@4-5 id:longername@5-15 id:of@16-18 id:xs@19-21 bin:/@22-23 num:2|2@24-25 )@25-26 ;@27-28"},
      {"for (x of f(a / b, of / c)) ;", "^kw:for@0-3 (@4-5 id:x@5-6 id:of@7-9 id:f@10-11 (@11-12 id:a@12-13 bin:/@14-15 id:b@16-17 ,@17-18 id:of@19-21 bin:/@22-23 id:c@24-25 )@25-26 )@26-27 ;@28-29"},
      {"for (x; y; z) /a/", "^kw:for@0-3 (@4-5 id:x@5-6 ;@6-7 id:y@8-9 ;@9-10 id:z@11-12 )@12-13 bin:/@14-15 id:a@15-16 bin:/@16-17"},
      {"for (x of ys) /a/", "^kw:for@0-3 (@4-5 id:x@5-6 id:of@7-9 id:ys@10-12 )@12-13 bin:/@14-15 id:a@15-16 bin:/@16-17"},
      {"for (verylongname in list) verylongname / 2", "^kw:for@0-3 (@4-5 id:verylongname@5-17 kw:in@18-20 id:list@21-25 )@25-26 id:verylongname@27-39 bin:/@40-41 num:2|2@42-43"},
      {"for (;;) of / 2", "^kw:for@0-3 (@4-5 ;@5-6 ;@6-7 )@7-8 id:of@9-11 bin:/@12-13 num:2|2@14-15"},
  });
  // With JSX, "<" after "of" opens an element; after any other name it compares.
  check_streams(
      {
          {"for (x of <a/>) ;", "^kw:for@0-3 (@4-5 id:x@5-6 id:of@7-9 <tag@10-11 jsxname:a@11-12 bin:/@12-13 tag>@13-14 )@14-15 ;@16-17"},
          {"for (of of <a/>) ;", "^kw:for@0-3 (@4-5 id:of@5-7 id:of@8-10 <tag@11-12 jsxname:a@12-13 bin:/@13-14 tag>@14-15 )@15-16 ;@17-18"},
          {"for (i = 0; i < n; i++) ;", "^kw:for@0-3 (@4-5 id:i@5-6 asg:=@7-8 num:0|0@9-10 ;@10-11 id:i@12-13 bin:<@14-15 id:n@16-17 ;@17-18 id:i@19-20 ++@20-22 )@22-23 ;@24-25"},
          {"for (longername of xs < 2) ;", "^kw:for@0-3 (@4-5 id:longername@5-15 id:of@16-18 id:xs@19-21 bin:<@22-23 num:2|2@24-25 )@25-26 ;@27-28"},
          {"for (x of f(a < b, of < c)) ;", "^kw:for@0-3 (@4-5 id:x@5-6 id:of@7-9 id:f@10-11 (@11-12 id:a@12-13 bin:<@14-15 id:b@16-17 ,@17-18 id:of@19-21 bin:<@22-23 id:c@24-25 )@25-26 )@26-27 ;@28-29"},
      },
      tsx());
}

// A word is read in place only with 16 bytes of text from its start on; near the end of the
// text it takes the general way. Both must give the same tokens.
TEST(LexerQuickTest, WordsReadTheSameNearTheEndOfTheText) {
  std::vector<std::string> sources;
  for (size_t n = 1; n <= 40; ++n) {
    std::string w;
    for (size_t i = 0; i < n; ++i) w += static_cast<char>('a' + i % 26);
    sources.push_back(w);
    sources.push_back("x." + w);
    sources.push_back(w + "(" + w + ")");
    sources.push_back(w + "\\u0041");
  }
  for (const char* w : {"null", "true", "false", "if", "function", "class", "typeof", "instanceof", "$_1", "f\xC3\xA9"})
    sources.push_back(w);
  // Keywords inside parentheses, which may be names before "=".
  for (const char* w : {"f(default=1)", "f(default = 1)", "f(default/**/=1)", "f(default\n= 1)", "f(default)", "f(this=>1)",
                        "f(this.x, typeof y)", "f(instanceof)", "f(void\t0)", "f(new\xC2\xA0=1)", "f(delete/1)"})
    sources.push_back(w);
  for (const auto& src : sources) {
    std::string padded = src + std::string(24, ' ');
    EXPECT_EQ(lex(src).text, lex(padded).text) << "source: " << src;
  }
}

// For each length from `shortest` to `longest`: a text of lower-case letters, then that text
// with one byte changed, at every position in turn (to '0', or to `first` at the start).
std::vector<std::string> one_byte_variants(size_t shortest, size_t longest, char first) {
  std::vector<std::string> out;
  for (size_t n = shortest; n <= longest; ++n) {
    std::string base;
    for (size_t i = 0; i < n; ++i) base += static_cast<char>('a' + i % 26);
    out.push_back(base);
    for (size_t at = 0; at < n; ++at) {
      std::string t = base;
      t[at] = at == 0 ? first : '0';
      out.push_back(t);
    }
  }
  return out;
}

// Words longer than 8 bytes are looked up by their first and last 8 bytes, their length and
// the bytes between: words that differ in one byte anywhere, read again and again (also by a
// later lexer on the thread, and while the word table grows), stay apart.
TEST(LexerQuickTest, LongWordsDifferingInOneByteStayApart) {
  // A word cannot start with a digit: its first byte differs by an underscore.
  const std::vector<std::string> words = one_byte_variants(9, 40, '_');
  std::string src, expected;
  for (int round = 0; round < 2; ++round) {
    for (const auto& w : words) {
      size_t lo = src.size();
      src += w + " ";
      expected += (expected.empty() ? "^id:" : " id:") + w + "@" + std::to_string(lo) + "-" + std::to_string(lo + w.size());
    }
  }
  for (int lexer = 0; lexer < 2; ++lexer) EXPECT_EQ(lex(src).text, expected);
}

TEST(LexerQuickTest, Numbers) {
  check_streams({
      {"0", "^num:0|0@0-1"},
      {"0;", "^num:0|0@0-1 ;@1-2"},
      {"0.5", "^num:0.5|0.5@0-3"},
      {"0x1F", "^num:31|0x1F@0-4"},
      {"07", "^num:7|07@0-2"},
      {"08", "^num:8|08@0-2"},
      {"0n", "^big:0|0n@0-2"},
      {"0_1", "^num:1|0_1@0-3"},
      {"0e1", "^num:0|0e1@0-3"},
      {"0b1", "^num:1|0b1@0-3"},
      {"0o7", "^num:7|0o7@0-3"},
      {"00", "^num:0|00@0-2"},
      {"0.", "^num:0|0.@0-2"},
      {"0a", "^err:IdentAfterNum@0-1 id:a@1-2"},
      {"10", "^num:10|10@0-2"},
      {"1_0", "^num:10|1_0@0-3"},
      {"1.5e3", "^num:1500|1.5e3@0-5"},
      {"1.5", "^num:1.5|1.5@0-3"},
      {"0.25;", "^num:0.25|0.25@0-4 ;@4-5"},
      {"1.", "^num:1|1.@0-2"},
      {"1.5.", "^num:1.5|1.5@0-3 .@3-4"},
      {"1_0.5", "^num:10.5|1_0.5@0-5"},
      {"1.5_0", "^num:1.5|1.5_0@0-5"},
      {"00.5", "^num:0|00@0-2 num:0.5|.5@2-4"},
      {"1.5a", "^err:IdentAfterNum@0-3 id:a@3-4"},
  });
}

// Decimals with a fraction and nothing else are read in place; their values must be the
// correctly rounded ones, at the end of the text and before more text, and their raw texts
// the source bytes.
TEST(LexerQuickTest, PlainFractionsHaveTheirRoundedValues) {
  std::vector<std::string> texts = {"0.1", "0.2", "0.3", "1.5", "0.25", "3.141592653589793", "2.718281828459045235360287",
                                    "0.000000000000000000000000000001", "123456789012345678901234567890.5",
                                    "9007199254740993.0", "9007199254740992.5", "0.30000000000000004", "1.7976931348623157",
                                    "4.9406564584124654", "0.0", "10.01"};
  for (size_t n = 1; n <= 30; ++n) {
    std::string digits;
    for (size_t i = 0; i < n; ++i) digits += static_cast<char>('1' + (i * 7) % 9);
    texts.push_back("0." + digits);
    texts.push_back(digits + "." + digits);
  }
  for (const auto& t : texts) {
    for (const std::string& src : {t, t + " ", t + ";" + std::string(20, ' ')}) {
      auto r = lex(src);
      ASSERT_FALSE(r.tokens.empty()) << src;
      ASSERT_TRUE(r.tokens[0].token.is(TokenKind::Num)) << src;
      const auto& num = r.tokens[0].token.as_num();
      EXPECT_EQ(num.value, std::strtod(t.c_str(), nullptr)) << src;
      EXPECT_EQ(num.raw.str(), t) << src;
    }
  }
}

TEST(LexerQuickTest, Strings) {
  check_streams({
      {"'a' 'a' \"a\" ''", "^str:a|'a'@0-3 str:a|'a'@4-7 str:a|\"a\"@8-11 str:|''@12-14"},
      {"\"ab\\ncd\"", "^str:ab\ncd|\"ab\\ncd\"@0-8"},
      {"'x\ny'", "^str:x|'x\n@0-2 ^id:y@3-4 str:|'@4-5"},
      {"'abcdefghijklmnop' 'abcdefghijklmnop'", "^str:abcdefghijklmnop|'abcdefghijklmnop'@0-18 str:abcdefghijklmnop|'abcdefghijklmnop'@19-37"},
      {"'\xC3""\xA9""'", "^str:\xC3""\xA9""|'\xC3""\xA9""'@0-4"},
      {"'unterminated", "^str:unterminated|'unterminated@0-13"},
  });
}

// A plain string read again reuses the raw text and the value of its first reading, within
// one lexer and in the lexers after it on the same thread.
TEST(LexerQuickTest, RepeatedStringsShareTheirTexts) {
  for (int round = 0; round < 2; ++round) {
    auto r = lex("'abcdefghijk' + 'abcdefghijk' + \"abcdefghijk\" + 'ab'");
    ASSERT_EQ(r.tokens.size(), 7u);
    const auto& a = r.tokens[0].token.as_str();
    const auto& b = r.tokens[2].token.as_str();
    const auto& c = r.tokens[4].token.as_str();
    EXPECT_TRUE(a.raw.same_object(b.raw));
    EXPECT_EQ(a.value, b.value);
    EXPECT_EQ(a.value, c.value);
    EXPECT_EQ(c.raw.str(), "\"abcdefghijk\"");
    EXPECT_EQ(a.value.str(), "abcdefghijk");
    EXPECT_EQ(r.tokens[6].token.as_str().value.str(), "ab");
  }
}

// Raw texts are compared 8 bytes a step: strings of every length up to 40 that differ in
// one byte anywhere keep their own texts and values.
TEST(LexerQuickTest, StringsDifferingInOneByteStayApart) {
  const std::vector<std::string> texts = one_byte_variants(1, 40, '0');
  std::string src;
  for (int round = 0; round < 2; ++round)
    for (const auto& t : texts) src += "'" + t + "' ";
  auto r = lex(src);
  ASSERT_EQ(r.tokens.size(), 2 * texts.size());
  for (size_t i = 0; i < r.tokens.size(); ++i) {
    const auto& t = texts[i % texts.size()];
    const auto& str = r.tokens[i].token.as_str();
    EXPECT_EQ(str.raw.str(), "'" + t + "'");
    EXPECT_EQ(str.value.str(), t);
  }
}

}  // namespace
}  // namespace zek::parser
