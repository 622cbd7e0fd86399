// Identifiers (Kotlin keyword escapes) and literals (Kotlin string escapes).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "codegen/kotlin/emitter.h"
#include "kotlin_print_support.h"

namespace zek::kotlin_test {
namespace codegen_kotlin_names_literals_test {

using codegen::kotlin::convert_raw_str_lit;
using codegen::kotlin::quote_kotlin_string;

struct Case {
  const char* src;
  const char* want;
};

// The identifier expression x renamed to `name` (names the parser would not read).
std::string ident(std::string_view name) {
  std::string text = print_module("x;", {}, false, [&](ast::Module& m, codegen::kotlin::KotlinEmitter&) {
    m.body[0].as<ast::Stmt>().as<ast::ExprStmt>().expr->as<ast::Ident>().sym = Atom(name);
  }).text;
  if (text.ends_with("\n")) text.pop_back();
  return text;
}

TEST(KotlinNames, Identifiers) {
  const Case cases[] = {
      {"in", "`in`"},
      {"in__overload__1", "in"},  // the keyword test reads the whole name
      {"foo__overload__2", "foo"},
      {"a$b", "`a$b`"},
      {"value", "value"},
      {"when", "`when`"},
      {"object", "`object`"},
      {"default", "`default`"},  // reserved in the source language
      {"__overload__1", "``"},
      {"a*b", "a*b"},
      {"::foo", "::foo"},
      {"get:JvmName", "get:JvmName"},
      {"a-b", "`a-b`"},
      {"a b", "`a b`"},
  };
  for (const auto& c : cases) EXPECT_EQ(ident(c.src), c.want) << c.src;
}

// Far more names than the printer's cache of name forms has places, short and long, plain and
// needing ticks, each met again after others took its place: every one is written as itself,
// as an operand and as a member name, with its points.
// The words a Kotlin name is written in backquotes for, and names beside them: of their
// lengths with another first or last letter, longer or shorter, or of another case.
TEST(KotlinNames, HardKeywords) {
  for (const char* w : {"as", "break", "class", "continue", "do", "else", "false", "for", "fun", "if", "in",
                        "interface", "is", "null", "object", "package", "return", "super", "this", "throw", "true",
                        "try", "typealias", "typeof", "val", "var", "when", "while"})
    EXPECT_TRUE(codegen::kotlin::is_kotlin_hard_keyword(w)) << w;
  for (const char* w : {"", "a", "at", "ix", "fux", "vals", "Val", "whe", "whenx", "packages", "packagE", "continu",
                        "typealiaz", "interfaces", "object1", "let", "const", "yield", "throws", "xs"})
    EXPECT_FALSE(codegen::kotlin::is_kotlin_hard_keyword(w)) << w;
}

TEST(KotlinNames, ManyNamesTakeTurnsInTheFormCache) {
  std::string src, want;
  auto line = [&](int i) {
    const std::string s = "a" + std::to_string(i);                        // short: held in the atom
    const std::string l = "long_name_" + std::to_string(i) + "_x";        // long
    const std::string k = i % 7 == 0 ? "when" : i % 7 == 1 ? "has" : "b";  // a keyword, a common word
    src += "f(" + s + ", " + l + ", x." + s + ", x." + l + ", " + k + ", x." + k + ");\n";
    const std::string kt = k == "when" ? "`when`" : k;
    want += "f(" + s + ", " + l + ", x." + s + ", x." + l + ", " + kt + ", x." + kt + ")\n";
  };
  for (int i = 0; i < 3000; ++i) line(i);
  for (int i = 2999; i >= 0; i -= 3) line(i);
  // The cache as the emitter makes it, and as a print fits it to a small module, to this one
  // and to a bundle's: the same names written whatever its size.
  const size_t fits[] = {0, 100, src.size(), SIZE_MAX};
  for (const size_t fit : fits) {
    const Printed fitted = print_module(src, {}, false, [&](ast::Module&, codegen::kotlin::KotlinEmitter& e) {
      e.fit_form_cache(fit);
    });
    EXPECT_EQ(fitted.text, want) << "the cache fitted to " << fit << " bytes";
  }
  const Printed p = print_module(src);
  EXPECT_EQ(p.text, want);
  // Every name's first point is at its place in the text (a comma's point after it repeats
  // the position of the argument before it).
  size_t checked = 0;
  std::vector<bool> seen(p.source.size());
  for (const auto& e : p.entries) {
    const size_t at = e.pos - p.start;
    if (at >= p.source.size() || (p.source[at] != 'a' && p.source[at] != 'l') || seen[at]) continue;
    seen[at] = true;
    const size_t end = p.source.find_first_of(",)", at);
    const std::string_view name = std::string_view(p.source).substr(at, end - at);
    ASSERT_EQ(std::string_view(p.text).substr(e.offset, name.size()), name) << e.offset;
    ++checked;
  }
  EXPECT_EQ(checked, 4 * 4000u);
}

// Names of every length from 1 to 40 bytes, as a statement's first text, an operand and a
// member, each written as itself with its point at its place in the text.
TEST(KotlinNames, NamesOfEveryLengthCarryTheirPoint) {
  std::string src, want;
  std::vector<std::string> names;
  for (size_t n = 1; n <= 40; ++n) {
    std::string name = "n";
    while (name.size() < n) name += static_cast<char>('a' + name.size() % 26);
    names.push_back(name);
    src += name + ";\nf(" + name + ", x." + name + ");\n";
    want += name + "\nf(" + name + ", x." + name + ")\n";
  }
  const Printed p = print_module(src);
  ASSERT_EQ(p.text, want);
  size_t src_at = 0, text_at = 0;
  for (const std::string& name : names) {
    // The three places of the name in the source and in the text, in order.
    for (int k = 0; k < 3; ++k) {
      src_at = p.source.find(name, src_at);
      text_at = p.text.find(name, text_at);
      while (src_at > 0 && std::isalpha(static_cast<unsigned char>(p.source[src_at - 1])))
        src_at = p.source.find(name, src_at + 1);
      while (text_at > 0 && std::isalpha(static_cast<unsigned char>(p.text[text_at - 1])))
        text_at = p.text.find(name, text_at + 1);
      ASSERT_NE(src_at, std::string::npos) << name;
      ASSERT_NE(text_at, std::string::npos) << name;
      const uint32_t pos = p.start + static_cast<uint32_t>(src_at);
      const bool found = std::ranges::any_of(
          p.entries, [&](const SourceMapEntry& e) { return e.pos == pos && e.offset == text_at; });
      EXPECT_TRUE(found) << name << " #" << k;
      src_at += name.size();
      text_at += name.size();
    }
  }
}

TEST(KotlinLiterals, SourceStringsBecomeKotlinStrings) {
  const Case cases[] = {
      {R"('it\'s')", R"("it's")"},
      {R"('say "hi"')", R"("say \"hi\"")"},
      {R"("cost $5")", R"("cost \$5")"},
      {R"('a\fb')", R"("a\u000cb")"},
      {R"("\x41\x0a")", R"("A\u000A")"},
      {R"("a\\fb")", R"("a\\fb")"},
      {R"("tab\there")", R"("tab\there")"},
      // JavaScript escapes Kotlin lacks become Kotlin's own.
      {R"("\v")", R"("\u000B")"},
      {R"("\0")", R"("\u0000")"},
      {R"("\u{1F600}")", R"("\uD83D\uDE00")"},
      {R"("\u{41}")", R"("\u0041")"},
      {R"("\q")", R"("q")"},
      {R"("\x24{x}")", R"("\${x}")"},
      {R"("\x5c")", R"("\\")"},
      {R"("\x22")", R"("\"")"},
      {R"('\$')", R"("\$")"},
  };
  for (const auto& c : cases) EXPECT_EQ(convert_raw_str_lit(c.src), c.want) << c.src;
}

// The printer writes these texts as they stand, without converting a copy: only where the
// conversion would give the same text.
TEST(KotlinLiterals, TextsWrittenAsTheyStand) {
  struct Row {
    const char* text;
    bool as_it_stands;
  };
  const Row raw_strings[] = {
      {R"("plain words")", true}, {R"("")", true},           {R"("it's")", true},
      {"\"h\xC3\xA9llo\"", true},  {R"('single')", false},    {R"("cost $5")", false},
      {R"("a\nb")", false},        {"\"tab\there\"", false}, {"", false},
  };
  for (const auto& r : raw_strings) {
    EXPECT_EQ(codegen::kotlin::raw_str_lit_is_kotlin(r.text), r.as_it_stands) << r.text;
    if (r.as_it_stands) {
      EXPECT_EQ(convert_raw_str_lit(r.text), r.text) << r.text;
    }
  }
  const Row template_pieces[] = {
      {"plain words ", true},   {"", true},          {"two\nlines\tand a tab", true},
      {"it's {x}", true},       {"$x", false},       {"say \"hi\"", false},
      {"h\xC3\xA9llo", false},   {"bell\x07", false}, {"del\x7F", false},
      {"\r", false},
  };
  for (const auto& r : template_pieces) {
    EXPECT_EQ(codegen::kotlin::tpl_text_is_plain(r.text), r.as_it_stands) << r.text;
    ast::TplElement piece;
    piece.raw = SharedText(r.text);
    piece.cooked = SharedText(r.text);
    if (r.as_it_stands) {
      EXPECT_EQ(codegen::kotlin::convert_tpl_text(piece), r.text) << r.text;
    }
  }
}

// Long and short texts are tested in blocks: a refused byte is found wherever it stands,
// in a text of any length.
TEST(KotlinLiterals, RefusedByteFoundAtEveryPlace) {
  struct Row {
    const char* what;
    bool (*test)(std::string_view);
    std::string prefix;  // the text's fixed start
    std::vector<char> refused;
  };
  const Row rows[] = {
      {"raw string", codegen::kotlin::raw_str_lit_is_kotlin, "\"", {'\t', '$', '\\'}},
      {"template piece", codegen::kotlin::tpl_text_is_plain, "", {'$', '"', '\r', '\x01', '\x7F', '\x80', '\xFF'}},
  };
  for (const auto& r : rows) {
    for (size_t length = r.prefix.size() + 1; length <= 40; ++length) {
      std::string text = r.prefix + std::string(length - r.prefix.size(), 'a');
      EXPECT_TRUE(r.test(text)) << r.what << ", length " << length;
      for (size_t at = r.prefix.size(); at < length; ++at) {
        for (char c : r.refused) {
          std::string bad = text;
          bad[at] = c;
          EXPECT_FALSE(r.test(bad)) << r.what << ", length " << length << ", byte " << int(c) << " at " << at;
        }
      }
    }
  }
}

TEST(KotlinLiterals, ValuesWithoutSourceText) {
  const Case cases[] = {
      {"a\nb", R"("a\nb")"},
      {"\x0b", R"("\u000B")"},
      {"\x01", R"("\u0001")"},
      {"\x1f", R"("\u001F")"},
      {"\x0c", R"("\u000c")"},
      {"$x", R"("\$x")"},
      {"it's", R"("it's")"},
      {"\xc3\xa9", R"("\u00E9")"},
      {"\\uD800", R"("\uD800")"},
      {"\\u{D800}", R"("\uD800")"},
      {"a\\b", R"("a\\b")"},
      {"\\x41", R"("\\x41")"},  // a backslash of the value is a backslash
      // Runs that need no escape, between escapes and at either end.
      {"", R"("")"},
      {"plain text (1+2)*3", R"("plain text (1+2)*3")"},
      {"$a$b", R"("\$a\$b")"},
      {"ab\tcd\x7f\"ef", R"("ab\tcd\u007F\"ef")"},
      {"[a-z]+\\d{2}\xc3\xa9~", R"("[a-z]+\\d{2}\u00E9~")"},
  };
  for (const auto& c : cases) EXPECT_EQ(quote_kotlin_string(c.src), c.want) << c.src;
}

TEST(KotlinLiterals, PrintedLiterals) {
  const Case cases[] = {
      {"0xFF", "0xFF"},
      {"1_000", "1_000"},
      {"0b1_01", "0b1_01"},
      // Kotlin reads no octal literal: the value's decimal digits.
      {"0o17", "15"},
      {"0O1_7", "15"},
      {"0o777777777777777777", "18014398509481984"},  // the double the source reads
      {"10n", "10n"},
      {"true", "true"},
      {"null", "null"},
      {"/a+/g", R"("a+".toRegex())"},
      {"/a+/gi", R"("a+".toRegex(mutableSetOf(RegexOption.IGNORE_CASE)))"},
      {"/x/mi", R"("x".toRegex(mutableSetOf(RegexOption.MULTILINE, RegexOption.IGNORE_CASE)))"},
      {"/x/s", R"("x".toRegex(mutableSetOf(RegexOption.DOT_MATCHES_ALL)))"},
      {"`a${b}c`", R"("""a${b}c""")"},
      {"``", R"("""""")"},
      // In a raw string only a template start, a closing quote run and control characters
      // need a template of a character.
      {R"(`$name and ${x}`)", R"("""${'$'}name and ${x}""")"},
      {R"(`cost $5`)", R"("""cost $5""")"},
      {R"(`\${x}`)", R"("""${'$'}{x}""")"},
      {R"(`a\nb`)", "\"\"\"a\nb\"\"\""},
      {R"(`say ""`)", R"("""say ${'"'}"""")"},
      {R"(`\v`)", R"("""${"\u000B"}""")"},
      {R"(`\\`)", R"("""\""")"},
  };
  for (const auto& c : cases) EXPECT_EQ(kotlin_expr(c.src), c.want) << c.src;
}

TEST(KotlinLiterals, NumbersWithoutSourceText) {
  // A literal made by a pass has no raw text: its shortest digits, without exponent.
  auto text = print_module("x = 1;", {}, false, [](ast::Module& m, codegen::kotlin::KotlinEmitter&) {
    auto& e = *m.body[0].as<ast::Stmt>().as<ast::ExprStmt>().expr;
    auto& n = e.as<ast::AssignExpr>().right->as<ast::Lit>().as<ast::Number>();
    n.raw.reset();
    n.value = 1e21;
  }).text;
  EXPECT_EQ(text, "x = 1000000000000000000000\n");
}

}  // namespace
}  // namespace zek::kotlin_test
