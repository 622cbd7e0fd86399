// Numeric literals: values, raw texts, separators, legacy forms, BigInts and their errors;
// and the correctly rounded conversions behind them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "lexer_support.h"
#include "parser/lexer/number_text.h"

namespace zek::parser {
namespace {

using testing::lex;

// One source text with all that the lexer should make of it. Number tokens are written as value, a
// bar, then the raw text, so `1_000` becomes `num:1000|1_000`.
struct NumberCase {
  const char* src;
  const char* tokens;               // without spans
  std::vector<std::string> errors;  // recorded and deferred, in order
};

// Joins both error lists, recorded ones first, so the order in a case tells the lists apart: for
// `07`, TS1085 is recorded at once and LegacyOctal is deferred.
void check_numbers(const std::vector<NumberCase>& cases, testing::LexOptions opts = {}) {
  for (const auto& c : cases) {
    auto r = lex(c.src, opts, false);
    EXPECT_EQ(r.text, c.tokens) << c.src;
    auto kinds = testing::error_kinds(r.errors);
    for (auto& k : testing::error_kinds(r.module_errors)) kinds.push_back(k);
    EXPECT_EQ(kinds, c.errors) << c.src;
  }
}

TEST(LexerNumbersTest, DecimalFractionExponent) {
  // The raw text keeps the source spelling while the value is normalised. In `5..toString` the
  // first dot belongs to the number and the second is the member access. Values too large become
  // Infinity and values too small become 0, without an error; 2.5e-324 lies just above half the
  // smallest double, so it rounds up to that one and not to 0. An identifier right after a BigInt,
  // as in `1nx`, is accepted.
  check_numbers({
      {"0", "^num:0|0", {}},
      {"42", "^num:42|42", {}},
      {"1_000", "^num:1000|1_000", {}},
      {"1_000n", "^big:1000|1_000n", {}},
      {".5", "^num:0.5|.5", {}},
      {"1.", "^num:1|1.", {}},
      {"0.5", "^num:0.5|0.5", {}},
      {"5..toString", "^num:5|5. . id:toString", {}},
      {"1e3", "^num:1000|1e3", {}},
      {"1E+3", "^num:1000|1E+3", {}},
      {"1e-3", "^num:0.001|1e-3", {}},
      {"1.5e2", "^num:150|1.5e2", {}},
      {"1e400", "^num:Infinity|1e400", {}},
      {"1e-400", "^num:0|1e-400", {}},
      {"2.5e-324", "^num:0.000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000005|2.5e-324", {}},
      {"0.1", "^num:0.1|0.1", {}},
      {"123456789012345678901234567890", "^num:123456789012345680000000000000|123456789012345678901234567890", {}},
      {"3 in x", "^num:3|3 kw:in id:x", {}},
      {"1nx", "^big:1|1n id:x", {}},
  });
}

// Short decimal integers take a quicker road; what follows the digits decides whether the
// full reader must look at them.
TEST(LexerNumbersTest, PlainIntegersAndWhatFollowsThem) {
  // Fifteen digits always fit a double exactly, but 9007199254740993 is 2^53 + 1 and must round to
  // 9007199254740992. An identifier start right after the digits, ASCII or not, turns the number
  // into an error token, and the identifier then follows as a token of its own.
  check_numbers({
      {"999999999999999;", "^num:999999999999999|999999999999999 ;", {}},
      {"9007199254740993", "^num:9007199254740992|9007199254740993", {}},
      {"0)", "^num:0|0 )", {}},
      {"12.5", "^num:12.5|12.5", {}},
      {"12e1", "^num:120|12e1", {}},
      {"12_3", "^num:123|12_3", {}},
      {"12n", "^big:12|12n", {}},
      {"12x", "^err:IdentAfterNum id:x", {}},
      {"12$", "^err:IdentAfterNum id:$", {}},
      {"7\xC3\xA9", "^err:IdentAfterNum id:\xC3\xA9", {}},
  });
}

// The same forms after another token, where the lexer's quick step reads plain integers
// and hands the rest on.
TEST(LexerNumbersTest, PlainIntegersAfterAToken) {
  // The leading `x` moves the numbers off the first position. Results must agree with those of the
  // test above, rounding and errors included, so a change to one road needs the same change in the
  // other.
  check_numbers({
      {"x 7 42 999999999999999;", "^id:x num:7|7 num:42|42 num:999999999999999|999999999999999 ;", {}},
      {"x 9007199254740993 1234567890123456", "^id:x num:9007199254740992|9007199254740993 num:1234567890123456|1234567890123456", {}},
      {"x 12.5 12e1 12_3 12n 1.", "^id:x num:12.5|12.5 num:120|12e1 num:123|12_3 big:12|12n num:1|1.", {}},
      {"x 12x", "^id:x err:IdentAfterNum id:x", {}},
      {"x 7\xC3\xA9", "^id:x err:IdentAfterNum id:\xC3\xA9", {}},
      {"x 5", "^id:x num:5|5", {}},
  });
}

// Exponents far beyond any integer type must saturate, not wrap round to some ordinary value.
TEST(LexerNumbersTest, OverflowingExponents) {
  std::string nines(400, '9');
  // A lambda that returns a value cannot use ASSERT, so a missing token is reported by EXPECT and
  // -1.0 is returned, which no case expects.
  auto value_of = [](const std::string& src) {
    auto r = lex(src);
    EXPECT_EQ(r.tokens.size(), 1u) << src;
    return r.tokens.empty() ? -1.0 : r.tokens[0].token.as_num().value;
  };
  EXPECT_EQ(value_of("1e" + nines), HUGE_VAL);
  // Zero digits win over any exponent: the result is 0, not infinity or NaN.
  EXPECT_EQ(value_of("0e" + nines), 0.0);
  EXPECT_EQ(value_of("1e-" + nines), 0.0);
  // Twenty nines exceed 2^64, so even an unsigned 64-bit exponent would overflow.
  EXPECT_EQ(value_of("1e99999999999999999999"), HUGE_VAL);
  EXPECT_EQ(value_of("0.0000000001e-99999999999999999999"), 0.0);
  // Overflow without an exponent: 400 digits are about 1.1e399, past the largest double at about
  // 1.8e308.
  EXPECT_EQ(value_of(std::string(400, '1')), HUGE_VAL);
}

TEST(LexerNumbersTest, Separators) {
  // A misplaced separator is recorded as an error but does not spoil the number: the digits around
  // it are still joined, so `1__2` is 12. Well-placed ones are silent in every part, as in
  // `1_0.2_5e1_0`, which is 10.25 times 10^10.
  check_numbers({
      {"1__2", "^num:12|1__2", {"NumericSeparatorIsAllowedOnlyBetweenTwoDigits"}},
      {"1_", "^num:1|1_", {"NumericSeparatorIsAllowedOnlyBetweenTwoDigits"}},
      {"1._5", "^num:1.5|1._5", {"NumericSeparatorIsAllowedOnlyBetweenTwoDigits"}},
      {"0x_1", "^num:1|0x_1", {"NumericSeparatorIsAllowedOnlyBetweenTwoDigits"}},
      {"0b1_0", "^num:2|0b1_0", {}},
      {"1_0.2_5e1_0", "^num:102500000000|1_0.2_5e1_0", {}},
  });
  auto r = lex("12__3");
  ASSERT_EQ(r.errors.size(), 1u);
  // The span runs from the start of the literal to the first separator, and the doubled separator
  // is reported once.
  EXPECT_EQ(r.errors[0].span(), SourceSpan::from(0, 2));
}

// A decimal digit outside the radix just ends the literal, so `0b12` is 1 followed by a new number
// 2, with no error. BigInts keep every digit: the long hexadecimal one is 2^72 - 1, which neither
// 64 bits nor a double could hold.
TEST(LexerNumbersTest, RadixLiterals) {
  check_numbers({
      {"0X1F", "^num:31|0X1F", {}},
      {"0xff", "^num:255|0xff", {}},
      {"0b101n", "^big:5|0b101n", {}},
      {"0o17", "^num:15|0o17", {}},
      {"0b12", "^num:1|0b1 num:2|2", {}},
      {"0o78", "^num:7|0o7 num:8|8", {}},
      {"0xFFFFFFFFFFFFFFFFFFn", "^big:4722366482869645213695|0xFFFFFFFFFFFFFFFFFFn", {}},
  });
}

TEST(LexerNumbersTest, LegacyOctalAndDecimal) {
  // A leading zero means octal as long as all digits are below 8: `0123` is 64 + 16 + 3 = 83. An 8
  // or 9 makes the literal decimal, so `019` is 19. Only the decimal form goes on to a fraction or
  // exponent: `09.5` is one number, while `07.5` is 7 and then .5. With the `n` suffix neither
  // form reports an error.
  check_numbers({
      {"00", "^num:0|00", {"TS1085", "LegacyOctal"}},
      {"07", "^num:7|07", {"TS1085", "LegacyOctal"}},
      {"0123", "^num:83|0123", {"TS1085", "LegacyOctal"}},
      {"0_7", "^num:7|0_7", {"TS1085", "LegacyOctal"}},
      {"08", "^num:8|08", {"LegacyDecimal"}},
      {"019", "^num:19|019", {"LegacyDecimal"}},
      {"09.5", "^num:9.5|09.5", {"LegacyDecimal"}},
      {"08e1", "^num:80|08e1", {"LegacyDecimal"}},
      {"07.5", "^num:7|07 num:0.5|.5", {"TS1085", "LegacyOctal"}},
      {"07n", "^big:7|07n", {}},
      {"08n", "^big:8|08n", {}},
  });
  testing::LexOptions target0;
  // At target 0 the TS1085 error goes away and only LegacyOctal remains; plain syntax below gives
  // the same.
  target0.target = 0;
  check_numbers({{"07", "^num:7|07", {"LegacyOctal"}}}, target0);
  testing::LexOptions plain;
  plain.syntax = SourceSyntax::plain();
  check_numbers({{"07", "^num:7|07", {"LegacyOctal"}}}, plain);

  auto r = lex("0123;");
  // Outside strict code the legacy error waits in module_errors; with the strict flag, as further
  // down, it goes straight to errors.
  ASSERT_EQ(r.module_errors.size(), 1u);
  EXPECT_EQ(r.module_errors[0].span(), SourceSpan::from(0, 4));
  testing::LexOptions strict;
  strict.ctx = LexerContext{}.with(LexerContext::strict, true);
  r = lex("08.5", strict);
  ASSERT_EQ(testing::error_kinds(r.errors), std::vector<std::string>{"LegacyDecimal"});
  // Only the integer part `08` is covered, not the fraction.
  EXPECT_EQ(r.errors[0].span(), SourceSpan::from(0, 2));
}

TEST(LexerNumbersTest, Errors) {
  // Two spans are checked in each case. The one in the token text covers what the lexer consumed,
  // and the one in the error is an empty span at the place where reading failed: for `1e+;` these
  // are 0 to 3 and 3 to 3. An exponent cut off by the end of input has its own kind, unlike one
  // followed by a wrong character. The `n` suffix is not taken after a fraction or an exponent, so
  // there it becomes an identifier.
  const struct {
    const char* src;
    const char* tokens;
    SyntaxError kind;
    SourceSpan span;
  } cases[] = {
      {"0x;", "^err:ExpectedDigit@0-2 ;@2-3", SyntaxError::expected_digit(16), SourceSpan::from(2, 2)},
      {"0b", "^err:ExpectedDigit@0-2", SyntaxError::expected_digit(2), SourceSpan::from(2, 2)},
      {"0o ", "^err:ExpectedDigit@0-2", SyntaxError::expected_digit(8), SourceSpan::from(2, 2)},
      {"5.toString", "^err:IdentAfterNum@0-2 id:toString@2-10", SyntaxErrorKind::IdentAfterNum, SourceSpan::from(2, 2)},
      {"1e", "^err:NumLitTerminatedWithExp@0-2", SyntaxErrorKind::NumLitTerminatedWithExp, SourceSpan::from(2, 2)},
      {"1ex", "^err:ExpectedDigit@0-2 id:x@2-3", SyntaxError::expected_digit(10), SourceSpan::from(2, 2)},
      {"1e+;", "^err:ExpectedDigit@0-3 ;@3-4", SyntaxError::expected_digit(10), SourceSpan::from(3, 3)},
      {"1.5n", "^err:IdentAfterNum@0-3 id:n@3-4", SyntaxErrorKind::IdentAfterNum, SourceSpan::from(3, 3)},
      {"1e3n", "^err:IdentAfterNum@0-3 id:n@3-4", SyntaxErrorKind::IdentAfterNum, SourceSpan::from(3, 3)},
      {"3in", "^err:IdentAfterNum@0-1 kw:in@1-3", SyntaxErrorKind::IdentAfterNum, SourceSpan::from(1, 1)},
      {"0x1g", "^err:IdentAfterNum@0-3 id:g@3-4", SyntaxErrorKind::IdentAfterNum, SourceSpan::from(3, 3)},
      {"07a", "^err:IdentAfterNum@0-2 id:a@2-3", SyntaxErrorKind::IdentAfterNum, SourceSpan::from(2, 2)},
      {"1\xC3\xA9", "^err:IdentAfterNum@0-1 id:\xC3\xA9@1-3", SyntaxErrorKind::IdentAfterNum, SourceSpan::from(1, 1)},
  };
  for (const auto& c : cases) {
    auto r = lex(c.src);
    EXPECT_EQ(r.text, c.tokens) << c.src;
    ASSERT_FALSE(r.tokens.empty());
    ASSERT_TRUE(r.tokens[0].token.is(TokenKind::Error)) << c.src;
    EXPECT_EQ(r.tokens[0].token.as_error().kind(), c.kind) << c.src;
    EXPECT_EQ(r.tokens[0].token.as_error().span(), c.span) << c.src;
  }
}

TEST(LexerNumbersTest, HexIntReader) {
  // A count of 0 reads as many hexadecimal digits as there are; another count stops after that
  // many. The result has two layers: an error, or an optional that is empty when digits were too
  // few.
  auto read = [](std::string_view src, uint8_t count) {
    Lexer lexer(SourceSyntax::typescript(), 9, src, SourcePos(0));
    std::string raw;
    auto r = lexer.read_hex_int(count, &raw);
    return std::make_pair(std::move(r), raw);
  };
  auto [a, raw_a] = read("10FFFF}", 0);
  ASSERT_TRUE(a && *a);
  EXPECT_EQ(**a, 0x10FFFFu);
  EXPECT_EQ(raw_a, "10FFFF");
  auto [b, raw_b] = read("100000000", 0);
  // Nine digits make 2^32, one more than 32 bits can hold, which is an error and not a wrapped
  // value.
  ASSERT_FALSE(b);
  EXPECT_EQ(b.error().kind().kind(), SyntaxErrorKind::InvalidUnicodeEscape);
  auto [c, raw_c] = read("12G4", 4);
  ASSERT_TRUE(c);
  // `G` stops the reading after two of the four digits: no error and no value, yet raw keeps the
  // digits already read.
  EXPECT_FALSE(*c);
  EXPECT_EQ(raw_c, "12");
  auto [d, raw_d] = read("00000000000000000000000000041", 0);
  ASSERT_TRUE(d && *d);
  // Overflow is judged by value, not by length, so any number of leading zeros is fine.
  EXPECT_EQ(**d, 0x41u);
  auto [e, raw_e] = read("ABCDE", 4);
  ASSERT_TRUE(e && *e);
  EXPECT_EQ(**e, 0xABCDu);
}

// Exact rounding of radix-2/8/16 texts, including more than 53 significant bits.
TEST(LexerNumbersTest, RadixConversionRoundsToNearestEven) {
  using number_text::radix_to_f64;
  EXPECT_EQ(radix_to_f64("1FFFFFFFFFFFFF", 16), 9007199254740991.0);                       // 2^53 - 1
  EXPECT_EQ(radix_to_f64("20000000000001", 16), 9007199254740992.0);                      // 2^53 + 1: tie, to even
  EXPECT_EQ(radix_to_f64("20000000000003", 16), 9007199254740996.0);                      // 2^53 + 3: tie, to even
  // The final 1 lies far below the 53 kept bits, yet it lifts the value off the tie, so rounding
  // goes up. A converter that drops low bits unseen would give 2^53 times 2^40.
  EXPECT_EQ(radix_to_f64("200000000000010000000001", 16), std::ldexp(9007199254740994.0, 40));  // above the tie
  // 2^64 - 1 has 64 significant bits; the carry runs through all of them to 2^64.
  EXPECT_EQ(radix_to_f64("FFFFFFFFFFFFFFFF", 16), 18446744073709551616.0);
  EXPECT_EQ(radix_to_f64("0000000000000000000001", 2), 1.0);
  EXPECT_EQ(radix_to_f64("777", 8), 511.0);
  std::string big = "1" + std::string(300, '0');
  // A 1 and 300 zeros are 16^300, or 2^1200, beyond the range of a double.
  EXPECT_EQ(radix_to_f64(big, 16), HUGE_VAL);
  std::string just_below = std::string(256, 'F');  // 2^1024 - 1 rounds up to 2^1024: infinity
  EXPECT_EQ(radix_to_f64(just_below, 16), HUGE_VAL);
  std::string max = "FFFFFFFFFFFFF8" + std::string(242, '0');
  // The leading digits hold exactly 53 one bits, and 256 digits in all put the top bit at 2^1023,
  // so this is the largest finite value and needs no rounding.
  EXPECT_EQ(radix_to_f64(max, 16), std::numeric_limits<double>::max());
}

TEST(LexerNumbersTest, DecimalConversionRoundsToNearestEven) {
  using number_text::decimal_to_f64;
  EXPECT_EQ(decimal_to_f64("9007199254740993"), 9007199254740992.0);  // tie, to even
  // 2^53 + 3 is midway between ...994 and ...996; the latter has the even significand.
  EXPECT_EQ(decimal_to_f64("9007199254740995"), 9007199254740996.0);
  // The digit far behind the point breaks the tie, so the conversion must not stop after a fixed
  // number of digits.
  EXPECT_EQ(decimal_to_f64("9007199254740993.0000000000000000001"), 9007199254740994.0);
  EXPECT_EQ(decimal_to_f64("0.1"), 0.1);
  // Just below the smallest normal double, where precision starts to shrink.
  EXPECT_EQ(decimal_to_f64("2.2250738585072011e-308"), 2.2250738585072011e-308);
  // Still under the midpoint between the largest double and 2^1024, so it rounds down; the next
  // line, one unit more in the last digit, is past it.
  EXPECT_EQ(decimal_to_f64("1.7976931348623158e+308"), std::numeric_limits<double>::max());
  EXPECT_EQ(decimal_to_f64("1.7976931348623159e+308"), HUGE_VAL);
  EXPECT_EQ(decimal_to_f64("0e+999999"), 0.0);
}

}  // namespace
}  // namespace zek::parser
