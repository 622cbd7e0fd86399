// The texts of Swift literals and names: value in, text out. Every escape the output holds is
// one Swift knows (\0 \\ \t \n \r \" \' and \u{n}); a source escape Swift lacks is rewritten.
#include <gtest/gtest.h>

#include <string>

#include "codegen/js/quote.h"
#include "codegen/swift/text.h"

namespace zek::codegen::swift {
namespace {

struct Row {
  std::string in;
  std::string want;
};

// A template piece's raw text inside a multi-line Swift string.
TEST(SwiftText, TemplateText) {
  const Row rows[] = {
      {"plain text", "plain text"},
      {"say \"hi\"", "say \\\"hi\\\""},
      {"tab\there", "tab\\there"},
      {"line\nbreak", "line\\nbreak"},
      {"cr\rhere", "cr\\u{000D}here"},
      // A source line break of carriage return and line feed is one line feed in the value.
      {"crlf\r\nhere\r", "crlf\\nhere\\u{000D}"},
      {std::string("nul\0x", 5), "nul\\u{0000}x"},
      {"\x08 and \x0b", "\\u{0008} and \\u{000B}"},
      {"form\x0c", "form\\u{000c}"},
      // Escapes Swift knows stay; the others are rewritten.
      {"a\\nb\\tc\\\\d\\re", "a\\nb\\tc\\\\d\\re"},
      {"\\b\\v\\f", "\\u{0008}\\u{000B}\\u{000c}"},
      {"\\x41\\x7\\x", "A\\u{0007}\\u{0000}"},
      {"\\x22\\x5c", "\\\"\\\\"},
      {"\\xe9", "\\u{00E9}"},
      {"\\0 and \\01 and \\101", "\\0 and \\u{0001} and A"},
      {"\\u00e9 \\u{1F600}", "\\u{00e9} \\u{1F600}"},
      {"\\uD83D\\uDE00", "\\u{1F600}"},
      {"\\uD83D alone", "\\u{FFFD} alone"},
      {"\\u12", "\\\\u12"},
      {"\\`quoted\\`", "`quoted`"},
      {"\\a\\'\\\"", "a'\\\""},
      // "${" means nothing to Swift: the escapes that kept it from interpolating are dropped.
      {"a\\${b}", "a${b}"},
      {"$\\{", "${"},
      {"\\{", "{"},
      {"x$y\\{", "x$y{"},
      // A line continuation, as Swift's multi-line strings know it.
      {"a\\\nb", "a\\\nb"},
      // The line and paragraph separators are kept, escaped.
      {"\\\xE2\x80\xA8", "\\u{2028}"},
      {"\xE2\x80\xA8\xE2\x80\xA9\xEF\xBB\xBF", "\\u{2028}\\u{2029}\\u{FEFF}"},
      // Latin-1: the C1 controls escaped, printable characters as they are.
      {"\xC2\x80\xC2\x9F\xC3\xA9\xC2\xA0", "\\u{0080}\\u{009F}\xC3\xA9\xC2\xA0"},
      {"\x7F", "\\u{007F}"},
      {"\xE4\xB8\xAD\xF0\x9F\x98\x80", "\xE4\xB8\xAD\xF0\x9F\x98\x80"},
  };
  for (const auto& r : rows) EXPECT_EQ(swift_template_text(r.in, false), r.want) << r.in;
  EXPECT_EQ(swift_template_text("caf\xC3\xA9 \xE4\xB8\xAD \xF0\x9F\x98\x80", true), "caf\\u{00E9} \\u{4E2D} \\u{1F600}");
  EXPECT_TRUE(template_text_is_swift("plain ${x} text"));
  EXPECT_FALSE(template_text_is_swift("a\\n"));
  EXPECT_FALSE(template_text_is_swift("a\"b"));
}

// A string literal's source text, quotes included.
TEST(SwiftText, StringFromRaw) {
  const Row rows[] = {
      {"\"plain\"", "\"plain\""},
      {"'single'", "\"single\""},
      {"'it\\'s \"q\"'", "\"it's \\\"q\\\"\""},
      {"\"it\\'s\"", "\"it\\'s\""},
      {"\"a\\nb\\tc\\\\d\\re\\0\"", "\"a\\nb\\tc\\\\d\\re\\0\""},
      {"\"tab\there\"", "\"tab\\there\""},
      {"\"\\f\"", "\"\\u{000c}\""},
      {"\"\\b\\v\"", "\"\\u{0008}\\u{000B}\""},
      {"\"\\x41\\x1b\\xe9\\x22\"", "\"A\\u{001B}\\u{00E9}\\\"\""},
      {"\"\\101\\7\\00\"", "\"A\\u{0007}\\u{0000}\""},
      {"\"\\u00e9\\u{1F600}\"", "\"\\u{00e9}\\u{1F600}\""},
      {"'\\uD83D\\uDE00'", "\"\\u{1F600}\""},
      {"\"\\a\\$\"", "\"a$\""},
      {"\"a\\\nb\"", "\"ab\""},
      {"\"a\\\r\nb\"", "\"ab\""},
      {"\"caf\xC3\xA9\"", "\"caf\xC3\xA9\""},
      {"\"\xC2\x85\"", "\"\\u{0085}\""},
      {"'a'\"", "\"a\""},
      {"", ""},
  };
  for (const auto& r : rows) EXPECT_EQ(swift_string_from_raw(r.in), r.want) << r.in;
  EXPECT_TRUE(raw_string_is_swift("\"a\\n\\\"b\\\\\""));
  EXPECT_FALSE(raw_string_is_swift("'a'"));
  EXPECT_FALSE(raw_string_is_swift("\"\\x41\""));
  EXPECT_FALSE(raw_string_is_swift("\"\\01\""));
}

// A string value made by a pass.
TEST(SwiftText, QuoteValue) {
  const Row rows[] = {
      {"plain", "\"plain\""},
      {"line\nfeed\r\ttab", "\"line\\nfeed\\r\\ttab\""},
      {"\"quoted\" it's", "\"\\\"quoted\\\" it's\""},
      {std::string("\0\x08\x0b\x0c\x01", 5), "\"\\u{0000}\\u{0008}\\u{000B}\\u{000c}\\u{0001}\""},
      {"caf\xC3\xA9", "\"caf\\u{00E9}\""},
      {"\xF0\x9F\x98\x80", "\"\xF0\x9F\x98\x80\""},
      {"\xE2\x80\xA8", "\"\\u{2028}\""},
      // A backslash followed by the digits of an escape is read as that escape.
      {"\\u0041 \\x42", "\"\\u{0041} B\""},
      {"back\\slash \\n", "\"back\\\\slash \\\\n\""},
      {"\\u12", "\"\\\\u12\""},
      {"\\x", "\"\\\\x\""},
      // A lone surrogate (kept in the value's generalized form) is no Unicode scalar.
      {"\xED\xA0\xBD", "\"\\u{FFFD}\""},
  };
  for (const auto& r : rows) EXPECT_EQ(quote_swift_string(r.in), r.want) << r.in;
}

TEST(SwiftText, AsciiOnlyIdentifiers) {
  EXPECT_EQ(swift_ascii_ident("plain_name$1", 9), "plain_name$1");
  EXPECT_EQ(swift_ascii_ident("ctl\x01\x1f", 9), "ctl\x01\x1f");
  EXPECT_EQ(swift_ascii_ident("caf\xC3\xA9", 9), "caf\\xe9");
  EXPECT_EQ(swift_ascii_ident("\xE4\xB8\xAD", 9), "\\u{4E2D}");
  EXPECT_EQ(swift_ascii_ident("a\xF0\x9F\x98\x80", 9), "a\\u{1F600}");
  EXPECT_EQ(swift_ascii_ident("a\xF0\x9F\x98\x80", 1), "a\\u{D83D}\\u{DE00}");
  EXPECT_EQ(swift_ascii_ident("\xC3\xA9\x01\t", 9), "\\xe9\\x01\\t");
  // Escaped surrogates stay escapes; another backslash is written escaped.
  EXPECT_EQ(swift_ascii_ident("\xC3\xA9\\ud83d", 9), "\\xe9\\ud83d");
  EXPECT_EQ(swift_ascii_ident("\xC3\xA9\\u{D83D}x", 9), "\\xe9\\u{D83D}x");
  EXPECT_EQ(swift_ascii_ident("\xC3\xA9\\udx", 9), "\\xe9udx");
  EXPECT_EQ(swift_ascii_ident("\xC3\xA9\\q", 9), "\\xe9\\\\q");
}

TEST(SwiftText, MinifiedNumbers) {
  const struct {
    double value;
    const char* want;
  } rows[] = {
      {0.5, ".5"},   {-0.5, "-.5"},        {100, "100"}, {1000, "1e3"}, {0.000001, "1e-6"},
      {255, "255"},  {1e12, "1e12"},       {-0.0, "-0"}, {281474976710655.0, "0xffffffffffff"},
      {0.00012, "12e-5"}, {1500000, "15e5"}, {-5000, "-5e3"},
  };
  for (const auto& r : rows) EXPECT_EQ(format_number_lit(r.value), r.want) << r.value;
}

}  // namespace
}  // namespace zek::codegen::swift
