// The texts of names and literals, value in, text out; and the configurations the C++ road
// does not use (ASCII-only, minified, older language levels).
#include <gtest/gtest.h>

#include <string>

#include "codegen/cpp/emitter.h"
#include "cpp_print_support.h"

namespace zek::cpp_test {
namespace {

using namespace zek::ast;
using codegen::cpp::EmitterConfig;
using namespace std::string_literals;

TEST(CppLiteralText, StringQuoting) {
  const struct {
    // Held as std::string because one case is a lone NUL; as a C string it would arrive empty.
    std::string value;
    bool ascii_only;
    uint8_t target;
    const char* want;
  } cases[] = {
      {"a\tb", false, 9, "\"a\tb\""},
      {"\xc3\xa9", false, 9, "\"\\u00e9\""},
      {"\xe4\xb8\xad", false, 9, "\"\xe4\xb8\xad\""},
      {"\xe4\xb8\xad", true, 9, "\"\\u4E2D\""},
      {"say \"hi\" 'x'", false, 9, "\"say \\\"hi\\\" 'x'\""},
      {"\\n", false, 9, "\"\\\\n\""},
      {"\\ud83d", false, 9, "\"\\ud83d\""},
      {"\\u{D83D}x", false, 9, "\"\\u{D83D}x\""},
      {"\\udx", false, 9, "\"\\\\udx\""},
      {"end\\", false, 9, "\"end\\\\\""},
      {"\0"s, false, 9, "\"\\u0000\""},
      {"\x01\x0e\x1f\x7f", false, 9, "\"\\u0001\\u000e\\u001f\\u007f\""},
      {"\b\n\v\f\r", false, 9, "\"\\b\\n\\v\\f\\r\""},
      {"\xe2\x80\xa8\xe2\x80\xa9\xef\xbb\xbf", false, 9, "\"\\u2028\\u2029\\uFEFF\""},
      {"\xf0\x9f\x98\x80", false, 9, "\"\xf0\x9f\x98\x80\""},
      {"\xf0\x9f\x98\x80", true, 9, "\"\\u{1F600}\""},
      {"\xf0\x9f\x98\x80", false, 1, "\"\\uD83D\\uDE00\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(codegen::cpp::quote_cpp_string(c.value, c.ascii_only, c.target), c.want) << c.value;
  }
}

TEST(CppLiteralText, NamesAndNumbers) {
  EXPECT_EQ(codegen::cpp::escape_ascii_ident("abc", 9), "abc");
  EXPECT_EQ(codegen::cpp::escape_ascii_ident("a\xc3\xa9\"", 9), "a\\u00e9\"");
  EXPECT_EQ(codegen::cpp::escape_ascii_ident("\xe4\xb8\xad", 9), "\\u4E2D");
  EXPECT_EQ(codegen::cpp::escape_ascii_ident("\xf0\x9f\x98\x80", 1), "\\uD83D\\uDE00");
  std::string buf;
  // The `s` suffix keeps the embedded NULs: six bytes go in, and four come out once the NUL after
  // each backslash is dropped.
  EXPECT_EQ(codegen::cpp::unescape_backslash_nul("a\\\0b\\\0"s, buf), "a\\b\\");
  EXPECT_EQ(codegen::cpp::unescape_backslash_nul("plain", buf), "plain");
  // The shorter spelling wins: 281474976710655 takes 15 characters in decimal and 14 in hex, and
  // 1e-4 beats .0001. The sign of -0.0 must survive.
  const struct {
    double value;
    const char* want;
  } numbers[] = {{1000, "1e3"}, {0.5, ".5"}, {-0.5, "-.5"}, {0.0001, "1e-4"}, {281474976710655, "0xffffffffffff"},
                 {1000000000000, "1e12"}, {12, "12"}, {-0.0, "-0"}};
  for (const auto& n : numbers) EXPECT_EQ(codegen::cpp::minify_number(n.value), n.want) << n.value;
}

TEST(CppLiteralText, TemplateText) {
  const struct {
    const char* raw;
    bool ascii_only;
    const char* want;
  } cases[] = {
      {"a\\nb\\tc", false, "a\nb\tc"},
      {"\\x41\\x00\\x01\\x1f\\xff", false, "A\\0\\u0001\\u001f\\u00ff"},
      {"\\x001", false, "\\u00001"},
      {"\\x5c\\x60\\x24", false, "\\u005c\\u0060\\u0024"},
      {"\\`\\\\\\u0041\\0", false, "\\`\\\\\\u0041\\0"},
      {"\\${x}", false, "\\${x}"},
      {"$\\{", false, "$\\{"},
      {"\\q", false, "q"},
      {"\xc3\xa9\xe4\xb8\xad", false, "\\u00e9\xe4\xb8\xad"},
      {"\xe4\xb8\xad", true, "\\u{4e2d}"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(codegen::cpp::convert_template_text(c.raw, c.ascii_only), c.want) << c.raw;
  }
}

TEST(CppLiteralText, OtherConfigurations) {
  EmitterConfig minify;
  // Here too the shorter form is taken: the bigint has 17 digits in decimal and 16 characters in
  // hex, before the `n`.
  minify.minify = true;
  EXPECT_EQ(print_module("if (a) { b(1000, 10000000000000000n); }", minify).text,
            "if(a){b(1e3,0x2386f26fc10000n);}");
  EmitterConfig ascii;
  ascii.ascii_only = true;
  EXPECT_EQ(print_module("caf\xc3\xa9 = '\xe4\xb8\xad' + `\xe4\xb8\xad${x}` + `\xe4\xb8\xad`;", ascii).text,
            "caf\\u00e9 = \"\\u4E2D\" + `\\u{4e2d}${x}` + \"\\u4E2D\";\n");
  EmitterConfig old;
  // At this target binary literals and digit separators are not written, so the values appear in
  // plain decimal.
  old.target = 1;
  EXPECT_EQ(print_module("do x(); while (a); 0b11; 1_0;", old).text, "do x();\nwhile (a);\n3;\n10;\n");
  // A name holding a backslash followed by U+0000 is written with the backslash alone.
  Printed p = print_module("ab;", {}, false, [](Module& m) {
    m.body[0].as<Stmt>().as<ExprStmt>().expr->as<Ident>().sym = Atom("a\\\0b"s);
  });
  EXPECT_EQ(p.text, "a\\b;\n");
}

}  // namespace
}  // namespace zek::cpp_test
