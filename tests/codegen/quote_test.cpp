// The texts of literals and names: quoting, escaping and number text.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "codegen/js/quote.h"

namespace zek::codegen {
namespace {

TEST(QuoteJsString, Table) {
  const struct {
    std::string_view value;
    bool ascii_only;
    uint8_t target;
    std::string_view quoted;
  } cases[] = {
      {"it's", false, 9, "\"it's\""},
      {"say \"hi\"", false, 9, "'say \"hi\"'"},
      {"a'b\"c", false, 9, "\"a'b\\\"c\""},
      {"\xC3\xA9", false, 9, "\"\\xe9\""},
      {"\xE4\xB8\xAD", false, 9, "\"\xE4\xB8\xAD\""},
      {"\xE4\xB8\xAD", true, 9, "\"\\u4E2D\""},
      {"\xF0\x9F\x98\x80", true, 9, "\"\\u{1F600}\""},
      {"\xF0\x9F\x98\x80", false, 1, "\"\\uD83D\\uDE00\""},
      {std::string_view("\0", 1), false, 9, "\"\\x00\""},
      {"\x01\x1b\b\t\n\v\f\r", false, 9, "\"\\x01\\x1b\\b\t\\n\\v\\f\\r\""},
      {"\xE2\x80\xA8\xEF\xBB\xBF", false, 9, "\"\\u2028\\uFEFF\""},
      // A backslash in the value is a backslash, also before "uD800": only a lone
      // surrogate held in the value becomes a \uDxxx escape.
      {"\\uD800", false, 9, "\"\\\\uD800\""},
      {"\\uDz", false, 9, "\"\\\\uDz\""},
      {"\\", false, 9, "\"\\\\\""},
      {"\xED\xA0\x80", false, 9, "\"\\uD800\""},
      {"a\xED\xBF\xBF" "b", false, 9, "\"a\\uDFFFb\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(quote_js_string(c.value, c.ascii_only, c.target), c.quoted) << c.value;
  }
}

// The input is raw template text, so an escape is resolved where the bare character means the
// same, as \x41 becomes A. It stays where the bare character would act: \x60 is the backquote that
// ends the template, and ${ opens a substitution. \x00 shortens to \0 except before a digit, since
// \01 is not allowed in a template.
TEST(EscapeTplText, Table) {
  const struct {
    std::string_view raw;
    bool ascii_only;
    std::string_view out;
  } cases[] = {
      {"a\\tb", false, "a\tb"},
      {"\\x41", false, "A"},
      {"\\x60", false, "\\x60"},
      {"\\${", false, "\\${"},
      {"\\{", false, "{"},
      {"$\\{", false, "$\\{"},
      {"\\a", false, "a"},
      {"\\u00e9", false, "\\u00e9"},
      {"a\\\xE2\x80\xA8" "b", false, "ab"},
      {"\xE4\xB8\xAD", true, "\\u{4E2D}"},
      {"\xC4\x80", true, "\\u{100}"},
      {"\\x00", false, "\\0"},
      {"\\x001", false, "\\x001"},
      {"\\", false, "\\"},
  };
  for (const auto& c : cases) EXPECT_EQ(escape_tpl_text(c.raw, c.ascii_only), c.out) << c.raw;
}

TEST(IdentTexts, EscapesAndNul) {
  std::string buf;
  EXPECT_EQ(escape_ident_ascii("caf\xC3\xA9", 9, buf), "caf\\u00E9");
  EXPECT_EQ(escape_ident_ascii("\xE5\x8F\x98\xE9\x87\x8F", 9, buf), "\\u53D8\\u91CF");
  std::string_view plain = "name";
  // Comparing data pointers checks that a name needing no change is returned as a view of the
  // input, not copied into buf.
  EXPECT_EQ(escape_ident_ascii(plain, 9, buf).data(), plain.data());
  // The explicit length keeps both NULs in the view; measured as a C string, the text would end
  // after two characters.
  EXPECT_EQ(drop_nul_after_backslash(std::string_view("a\\\0b\\\0", 6), buf), "a\\b\\");
  EXPECT_EQ(drop_nul_after_backslash(plain, buf).data(), plain.data());
}

// The minified text takes the shorter form: 12345678901234 has 14 digits and its hex form 13
// characters, while 123456789012 would need 12 either way and stays decimal. Negative zero keeps
// its sign in both.
TEST(NumberText, Table) {
  const struct {
    double value;
    std::string_view text;
    std::string_view minified;
  } cases[] = {
      {0.5, "0.5", ".5"},
      {-0.5, "-0.5", "-.5"},
      {1000, "1000", "1e3"},
      {0.0001, "0.0001", "1e-4"},
      {0.000123, "0.000123", "123e-6"},
      {0.0000001, "0.0000001", "1e-7"},
      {255, "255", "255"},
      {-1000, "-1000", "-1e3"},
      {1e21, "1000000000000000000000", "1e21"},
      {123456789012, "123456789012", "123456789012"},
      {12345678901234, "12345678901234", "0xb3a73ce2ff2"},
      {-0.0, "-0", "-0"},
      {std::numeric_limits<double>::quiet_NaN(), "NaN", "NaN"},
      {1.5, "1.5", "1.5"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(number_text(c.value), c.text) << c.text;
    EXPECT_EQ(format_number_lit(c.value), c.minified) << c.text;
  }
  EXPECT_TRUE(is_plain_integer_text("10"));
  EXPECT_TRUE(is_plain_integer_text("0"));
  // A leading zero is refused, though "0" alone passes.
  EXPECT_FALSE(is_plain_integer_text("01"));
  EXPECT_FALSE(is_plain_integer_text("1e3"));
  EXPECT_TRUE(lacks_dot_and_exponent("16"));
  EXPECT_FALSE(lacks_dot_and_exponent("1.5"));
}

}  // namespace
}  // namespace zek::codegen
