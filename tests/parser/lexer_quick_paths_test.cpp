// Short raw texts (numbers, short strings) are interned through a small direct-mapped cache
// in front of the interner's table; the quick read leaves the last byte of the text to the
// full read; some joined punctuators and doubled operators are read in place: all must read
// exactly as the plain ways do.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lexer_support.h"
#include "parser/lexer/raw_texts.h"

namespace zek::parser {
namespace {

using testing::lex;

// The cache answers with the interner's own entry: the same entry for the same text, apart
// for texts whose zero-padded bytes agree but whose lengths differ, and still the same after
// other texts have taken its slot.
TEST(LexerQuickPathsTest, CacheAnswersWithTheTablesEntries) {
  RawTextInterner in;
  // Each text sits at the start of a buffer with room to read 8 bytes.
  auto buf = [](std::string t) { return t + std::string(8, 'z'); };
  std::vector<std::string> texts = {"1", std::string("1\0", 2), std::string("1\0\0", 3), "'a'", "\"a\"",
                                    "12345678", "1234567", "0", "00"};
  for (int i = 1; i <= 2000; ++i) texts.push_back(std::to_string(i * 7919));
  for (int round = 0; round < 3; ++round) {
    for (const auto& t : texts) {
      std::string b = buf(t);
      RawTextInterner::Entry& quick = in.intern_short(b.data(), t.size());
      EXPECT_EQ(quick.text.str(), t);
      RawTextInterner::Entry& full = in.intern_entry(t);
      EXPECT_EQ(&quick, &full) << "text: " << t;
    }
  }
  EXPECT_EQ(in.size(), texts.size());
}

// Past its bound on texts or bytes the interner starts over: it never remembers more, the cache
// answers no text with an entry of before the new start, and every text still comes back with
// its own bytes (and equal texts as one, within a start).
TEST(LexerQuickPathsTest, InternerStartsOverAtItsBounds) {
  auto buf = [](std::string t) { return t + std::string(8, 'z'); };
  struct Case {
    const char* what;
    size_t count;
    std::string (*text)(size_t);
  };
  const Case cases[] = {
      {"short texts past the count", 3 * RawTextInterner::kMaxTexts,
       [](size_t i) { return std::to_string(i * 7919 % 99999989); }},
      {"long texts past the bytes", 3 * RawTextInterner::kMaxTextBytes / 4000,
       [](size_t i) { return std::to_string(i) + std::string(4000, 'x'); }},
  };
  for (const Case& c : cases) {
    RawTextInterner in;
    for (int round = 0; round < 2; ++round) {
      for (size_t i = 0; i < c.count; ++i) {
        const std::string t = c.text(i);
        RawTextInterner::Entry& e = t.size() <= 8 ? in.intern_short(buf(t).data(), t.size()) : in.intern_entry(t);
        ASSERT_EQ(e.text.str(), t) << c.what;
        ASSERT_EQ(&in.intern_entry(t), &e) << c.what;
        ASSERT_LE(in.size(), RawTextInterner::kMaxTexts) << c.what;
        ASSERT_LE(in.bytes(), RawTextInterner::kMaxTextBytes) << c.what;
        // A text met all along keeps its slot of the cache across each new start.
        const std::string hot = i % 2 ? "7" : "'7'";
        ASSERT_EQ(in.intern_short(buf(hot).data(), hot.size()).text.str(), hot) << c.what;
      }
    }
  }
}

// Numbers and strings of up to 8 bytes read many times, with enough different ones in
// between that they evict each other from the cache: the values and raw texts stay right,
// and equal raw texts stay one shared text.
TEST(LexerQuickPathsTest, ManyShortLiteralsReadRight) {
  std::string src;
  std::vector<std::string> raws;
  for (int round = 0; round < 2; ++round)
    for (int i = 0; i < 600; ++i) {
      std::string num = std::to_string(i * 13);
      std::string str = "'" + std::to_string(i) + "'";
      src += num + " " + str + " ";
      if (round == 0) {
        raws.push_back(num);
        raws.push_back(str);
      }
    }
  auto r = lex(src);
  ASSERT_EQ(r.tokens.size(), 2 * raws.size());
  for (size_t i = 0; i < r.tokens.size(); ++i) {
    const Token& t = r.tokens[i].token;
    const std::string& raw = raws[i % raws.size()];
    if (i % 2 == 0) {
      EXPECT_EQ(t.as_num().raw.str(), raw);
      EXPECT_EQ(t.as_num().value, std::stod(raw));
    } else {
      EXPECT_EQ(t.as_str().raw.str(), raw);
      EXPECT_EQ(t.as_str().value.str(), raw.substr(1, raw.size() - 2));
    }
  }
  const size_t half = raws.size();
  EXPECT_TRUE(r.tokens[0].token.as_num().raw.same_object(r.tokens[half].token.as_num().raw));
  EXPECT_TRUE(r.tokens[1].token.as_str().raw.same_object(r.tokens[half + 1].token.as_str().raw));
}

// A token at the last byte of the text, and blanks just before it, read the same as with
// text after them.
TEST(LexerQuickPathsTest, LastByteReadsTheSameAsWithTextAfterIt) {
  const std::vector<std::string> sources = {
      "}",     "a;",    "f()",   "x =1",   "a ?",    "a .",    "a :",  "1",     "12",    "'s'",   "a\n}",
      " ;",    "\n;",   "a+",    "a =",    "a !",    "a <",    "a >",  "a -",   "a\t]",  "{ }",   "(a)",
      "a ,",   "a~",    "@",     "#",      "a b",    "ab c", "1 2",   "'a' 'b'", "x\n\n ;", "a/",
  };
  for (const auto& src : sources) {
    for (const char* after : {" ", "\n", "  \n  "}) {
      EXPECT_EQ(lex(src).text, lex(src + after).text) << "source: " << src;
      EXPECT_EQ(lex(src).errors.size(), lex(src + after).errors.size()) << "source: " << src;
    }
  }
}

// Punctuators that the next byte joins: "..." and "??" ("??=") are read in place, the other
// joins by the full read; comments before them are placed as before.
TEST(LexerQuickPathsTest, JoinedPunctuators) {
  testing::check_streams({
      {"[...a]", "^[@0-1 ...@1-4 id:a@4-5 ]@5-6"},
      {"a ?? b", "^id:a@0-1 bin:??@2-4 id:b@5-6"},
      {"a ?\?= b", "^id:a@0-1 asg:?\?=@2-5 id:b@6-7"},
      {"a?.b", "^id:a@0-1 ?@1-2 .@2-3 id:b@3-4"},
      {"a..b", "^id:a@0-1 .@1-2 .@2-3 id:b@3-4"},
      {"a ? .5 : b", "^id:a@0-1 ?@2-3 num:0.5|.5@4-6 :@7-8 id:b@9-10"},
      {"f(...a, ...b)", "^id:f@0-1 (@1-2 ...@2-5 id:a@5-6 ,@6-7 ...@8-11 id:b@11-12 )@12-13"},
      {"...", "^...@0-3"},
      {"??", "^bin:??@0-2"},
      {"a ?\?/*c*/b", "^id:a@0-1 bin:??@2-4 id:b@9-10"},
      {"a /*c*/?? b", "^id:a@0-1 bin:??@7-9 id:b@10-11"},
      {"a /*c*/... b", "^id:a@0-1 ...@7-10 id:b@11-12"},
  });
  // After each of them an expression may start: "<" opens a JSX element.
  testing::check_streams({
      {"a ?? <b/>", "^id:a@0-1 bin:??@2-4 <tag@5-6 jsxname:b@6-7 bin:/@7-8 tag>@8-9"},
      {"a ?\?= <b/>", "^id:a@0-1 asg:?\?=@2-5 <tag@6-7 jsxname:b@7-8 bin:/@8-9 tag>@9-10"},
      {"[...<b/>]", "^[@0-1 ...@1-4 <tag@4-5 jsxname:b@5-6 bin:/@6-7 tag>@7-8 ]@8-9"},
  }, testing::tsx());
}

// "++", "--", "**" and "**=" are read in place; "-->" that starts a line stays a comment, and
// "++" and "--" leave whether an expression may follow as the token before them did.
TEST(LexerQuickPathsTest, DoubledOperators) {
  testing::check_streams({
      {"a **= b", "^id:a@0-1 asg:**=@2-5 id:b@6-7"},
      {"a ** b ** c", "^id:a@0-1 bin:**@2-4 id:b@5-6 bin:**@7-9 id:c@10-11"},
      {"a\n--b", "^id:a@0-1 ^--@2-4 id:b@4-5"},
      {"a\n-->b\nc", "^id:a@0-1 ^id:c@7-8"},
      {"a-->b", "^id:a@0-1 --@1-3 bin:>@3-4 id:b@4-5"},
      {"a+++b", "^id:a@0-1 ++@1-3 bin:+@3-4 id:b@4-5"},
      {"a----b", "^id:a@0-1 --@1-3 --@3-5 id:b@5-6"},
  });
  testing::check_streams({
      {"a++ <b", "^id:a@0-1 ++@1-3 bin:<@4-5 id:b@5-6"},
      {"(++<b/>)", "^(@0-1 ++@1-3 <tag@3-4 jsxname:b@4-5 bin:/@5-6 tag>@6-7 )@7-8"},
      {"x = --<b/>", "^id:x@0-1 asg:=@2-3 --@4-6 <tag@6-7 jsxname:b@7-8 bin:/@8-9 tag>@9-10"},
  }, testing::tsx());
}

// The comments of a store in text order, with the side they were placed on.
std::vector<std::string> comment_sides(const CommentStore& store, size_t max_pos) {
  std::vector<std::string> out;
  for (uint32_t p = 0; p <= max_pos; ++p) {
    for (const auto& c : store.get_leading(SourcePos(p))) out.push_back("L:" + std::string(c.text.str()));
    for (const auto& c : store.get_trailing(SourcePos(p))) out.push_back("T:" + std::string(c.text.str()));
  }
  return out;
}

// One space before a token takes the quick read's shortest way; every token that then goes
// on to the full read (comments, escapes, rare operators and literals, bytes the quick read
// leaves alone) must read as after two spaces, which take the longer way: the same tokens
// (spans one byte apart), errors and comments.
TEST(LexerQuickPathsTest, OneSpaceBeforeTheFullReadReadsAsOtherBlanks) {
  const std::vector<std::string> tokens = {
      "/* c */ x", "// c\nx", "\\u0061bc", "a\\u0062", "\xC3\xA9t\xC3\xA9", "\xE2\x80\xA8x", std::string("\0x", 2),
      "..", "::", "<<=", ">>>", "===", "!==", "&&=", "||=", "**=", "?.", "?.5", "<!-- c\nx", "-->",
      "'a\\nb'", "\"unterminated", "0x1F", "1e3", "1_000", "5n", "0.5", ".5", "07", "`t${a}u`", "#x", "@d",
      "\x01", "\x7F", "\xFF",
  };
  for (const auto& t : tokens) {
    for (const std::string before : {"a", "a =", "(", "return", "x\n"}) {
      CommentStore spaced, spaced2;
      testing::LexOptions so, to;
      so.comments = &spaced;
      to.comments = &spaced2;
      const std::string one_src = before + " " + t + " ;";
      auto one = lex(one_src, so, false);
      auto two = lex(before + "  " + t + " ;", to, false);
      EXPECT_EQ(one.text, two.text) << "token: " << t << " after: " << before;
      ASSERT_EQ(one.tokens.size(), two.tokens.size());
      for (size_t i = 0; i < one.tokens.size(); ++i) {
        uint32_t shift = one.tokens[i].span.lo.value > before.size() ? 1 : 0;
        EXPECT_EQ(one.tokens[i].span.lo.value + shift, two.tokens[i].span.lo.value) << "token: " << t;
        EXPECT_EQ(one.tokens[i].span.hi.value + shift, two.tokens[i].span.hi.value) << "token: " << t;
      }
      EXPECT_EQ(testing::error_kinds(one.errors), testing::error_kinds(two.errors)) << "token: " << t;
      EXPECT_EQ(testing::error_kinds(one.module_errors), testing::error_kinds(two.module_errors)) << "token: " << t;
      EXPECT_EQ(comment_sides(spaced, one_src.size() + 1), comment_sides(spaced2, one_src.size() + 1)) << "token: " << t;
    }
  }
}

}  // namespace
}  // namespace zek::parser
