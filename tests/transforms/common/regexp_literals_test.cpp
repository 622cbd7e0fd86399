/*
 * Checks that regular expression literals become ZEKRegExp constructions with the pattern and the
 * flags as two strings. The first test compares the exact JavaScript print, the second searches
 * the Kotlin emitter's output, where a dollar sign in a string needs its own escape.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "codegen/kotlin/emitter.h"
#include "pass_test_support.h"
#include "transforms/common/regexp_literals.h"

namespace zek::transforms {
namespace transforms_common_regexp_literals_test {

using namespace zek::pass_test;

struct Case {
  const char* name;
  const char* src;
  const char* want;
};

TEST(RegExpLiteralLowering, Literals) {
  HygieneHolder h;
  // A backslash in the pattern is an ordinary character of the new string, so printing doubles it:
  // /a\d/ gives "a\\d", and the C literals here double each one again.
  const Case cases[] = {
      {"plain", "/abc/;", "new ZEKRegExp(\"abc\", \"\");\n"},
      {"escapes and flags", "/a\\d/gi;", "new ZEKRegExp(\"a\\\\d\", \"gi\");\n"},
      {"escaped backslash", "/\\\\/;", "new ZEKRegExp(\"\\\\\\\\\", \"\");\n"},
      {"quote", "/say \"hi\"/;", "new ZEKRegExp(\"say \\\"hi\\\"\", \"\");\n"},
      {"escaped quote", "/\\\"/;", "new ZEKRegExp(\"\\\\\\\"\", \"\");\n"},
      {"nested", "f([/x/m], `${/y/}`);", "f([\n    new ZEKRegExp(\"x\", \"m\")\n], `${new ZEKRegExp(\"y\", \"\")}`);\n"},
      {"other literals stay", "'s'; 1; true; null; 2n;", "'s';\n1;\ntrue;\nnull;\n2n;\n"},
  };
  for (const auto& c : cases) {
    auto m = parse(c.src);
    lower_regexp_literals(m.body);
    expect_printed(m, c.want, c.name);
  }
}

// The string made from a pattern never interpolates in Kotlin: "$" is printed escaped.
TEST(RegExpLiteralLowering, KotlinDollar) {
  HygieneHolder h;
  // For /\$/ the pattern is a backslash and a dollar sign; each is escaped on its own, which gives
  // "\\\$" in Kotlin.
  const Case cases[] = {
      {"end anchor", "/a$/;", "ZEKRegExp(\"a\\$\", \"\")"},
      {"template-like", "/${x}$name/;", "ZEKRegExp(\"\\${x}\\$name\", \"\")"},
      {"escaped dollar", "/\\$/;", "ZEKRegExp(\"\\\\\\$\", \"\")"},
  };
  for (const auto& c : cases) {
    auto m = parse(c.src);
    lower_regexp_literals(m.body);
    // The writer appends to this string by reference, so it must outlive the emitter.
    std::string text;
    codegen::kotlin::KotlinEmitter emitter(
        std::make_unique<codegen::BasicTextWriter>(text, nullptr, codegen::WriterDialect::Kotlin), nullptr, nullptr,
        codegen::kotlin::EmitterConfig{});
    auto r = emitter.emit_module_body(m);
    ASSERT_TRUE(r.has_value()) << c.name;
    // `want` holds only the constructor call, so a search is used and the text around it is left
    // open.
    EXPECT_NE(text.find(c.want), std::string::npos) << c.name << "\n" << text;
  }
}

}  // namespace transforms_common_regexp_literals_test
}  // namespace zek::transforms
