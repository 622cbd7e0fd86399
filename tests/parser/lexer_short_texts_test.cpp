// Short raw texts (numbers, short strings) are interned through a small direct-mapped cache
// in front of the interner's table, and the quick read leaves the last byte of the text to
// the full read: both must read exactly as the plain ways do.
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
TEST(LexerShortTextsTest, CacheAnswersWithTheTablesEntries) {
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

// Numbers and strings of up to 8 bytes read many times, with enough different ones in
// between that they evict each other from the cache: the values and raw texts stay right,
// and equal raw texts stay one shared text.
TEST(LexerShortTextsTest, ManyShortLiteralsReadRight) {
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
TEST(LexerShortTextsTest, LastByteReadsTheSameAsWithTextAfterIt) {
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

}  // namespace
}  // namespace zek::parser
