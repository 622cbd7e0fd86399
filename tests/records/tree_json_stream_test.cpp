// A module written while it is parsed (what parse() does): each top-level item is written and
// freed as the parser hands it over, and the module's own fields are put around the items at
// the end. The text must be the ordinary writer's text for the same source, whatever the
// guessed end of the module's span, the start of the source's positions, the nesting of the
// items or a parse retried on a larger stack; a failed parse leaves no tree behind.
#include <gtest/gtest.h>

#include <algorithm>


#include "ast/node_pool.h"
#include "parser/entries.h"
#include "records/result_buffers.h"
#include "records/result_text.h"
#include "tests/support/run_on_stack.h"
#include "tree_json_support.h"

namespace zek::tree_json_test {
namespace {

parser::SourceSyntax syntax(bool tsx) { return parser::SourceSyntax::typescript().with_switch(0, tsx).with_switch(1, true); }

// The ordinary writer's text of the whole parsed module.
std::string written_whole(const SourceFile& file, bool tsx) {
  std::vector<parser::Error> errors;
  auto m = parser::parse_module_source(file, syntax(tsx), 9, nullptr, errors);
  EXPECT_TRUE(m.has_value() && errors.empty()) << file.text().substr(0, 80);
  std::string out;
  if (m) records::serialize_module(*m, out);
  return out;
}

std::string streamed(const SourceFile& file, bool tsx, SourcePos end_guess, std::string text = {}) {
  records::ModuleJsonStream stream(std::move(text), end_guess);
  std::vector<parser::Error> errors;
  auto m = parser::parse_module_source(file, syntax(tsx), 9, nullptr, errors, &stream);
  EXPECT_TRUE(m.has_value() && errors.empty()) << file.text().substr(0, 80);
  if (!m) return stream.release();
  EXPECT_TRUE(m->body.empty());
  return stream.finish(*m);
}

std::string nested_parens(int depth) { return "x = " + std::string(depth, '(') + "1" + std::string(depth, ')') + ";\n"; }

TEST(TreeJsonStream, SameTextAsTheWholeModuleWritten) {
  struct Case {
    const char* name;
    std::string text;
    bool tsx = false;
  } cases[] = {
      {"corpus", parser_fixture("valid_corpus.ts")},
      {"tsx corpus", parser_fixture("valid_corpus.tsx"), true},
      {"typical module", parser_fixture("typical_module.ts")},
      {"empty source", ""},
      {"only comments and spaces", "  // one\n/* two */\n\n"},
      {"one item, no line break", "a"},
      {"directive first", "'use strict';\nlet a = 1;\n"},
      {"imports and exports", "import a, { b as c } from 'm';\nexport * from 'n';\nexport default class {}\nexport { c };\n"},
      {"decorated export", "@dec export class A { @dec m() {} }\n@dec class B {}\n"},
      // Deep enough that the writer queues part of an item for depth.
      {"deep item between shallow ones", "a;\n" + nested_parens(700) + "b;\n"},
      {"comments between items", "a; // after a\n/** doc */ function f() {}\n/* end */"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (uint32_t start : {1u, 9990u, 4000000000u}) {
      SCOPED_TRACE(start);
      SourceFile file(SourceName::anon(), c.text, SourcePos(start));
      const std::string expected = written_whole(file, c.tsx);
      EXPECT_TRUE(streamed(file, c.tsx, file.end_pos()) == expected);
    }
  }
}

// The stream tells whether its text is all ASCII from what it wrote: it must agree with a
// scan of the text for every way a character past ASCII reaches the JSON, from the source as it
// is or decoded from ASCII escapes and entities.
TEST(TreeJsonStream, KnowsWhetherItsTextIsAscii) {
  struct Case {
    const char* name;
    std::string text;
    bool tsx = false;
  } cases[] = {
      {"ASCII corpus", parser_fixture("valid_corpus.ts")},
      {"ASCII tsx corpus", parser_fixture("valid_corpus.tsx"), true},
      {"ASCII with escapes", R"(let s = "a\"b\\c\n\t\u0041"; let t = `x${s}\u0042`;)"},
      {"short name", "let \xc3\xa9 = 1;"},
      {"name past the inline size", "let d\xc3\xa9j\xc3\xa0_vu_long_name = 1;"},
      {"name from an escape", R"(let \u00e9t\u00e9 = 1;)"},
      {"string value and raw", "let s = 'gr\xc3\xbc\xc3\x9f" "e';"},
      {"string value decoded from an escape", R"(let s = "\u00e9";)"},
      {"string value from a code point escape", R"(let s = "\u{1F600}";)"},
      {"string with escapes to write", "let s = 'a\\n\xe4\xb8\x96\\t';"},
      {"template text", "let t = `\xe4\xb8\x96${1}`;"},
      {"template decoded from an escape", R"(let t = `\u4e16${1}`;)"},
      {"regular expression", "let r = /\xc3\xa9+/u;"},
      {"property names", "let o = { \xc3\xa9t\xc3\xa9: 1, 'cl\xc3\xa9': 2 };"},
      {"JSX text", "let x = <a>caf\xc3\xa9</a>;", true},
      {"JSX entity in text", "let x = <a>caf&eacute;</a>;", true},
      {"JSX numeric entity in an attribute", "let x = <a title=\"&#x4e16;\" />;", true},
      {"last item only", parser_fixture("valid_corpus.ts") + "\nlet \xc3\xa9 = 1;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SourceFile file(SourceName::anon(), c.text, SourcePos(1));
    records::ModuleJsonStream stream({}, file.end_pos());
    std::vector<parser::Error> errors;
    auto m = parser::parse_module_source(file, syntax(c.tsx), 9, nullptr, errors, &stream);
    ASSERT_TRUE(m.has_value() && errors.empty());
    const std::string text = stream.finish(*m);
    const bool scanned =
        std::all_of(text.begin(), text.end(), [](char b) { return static_cast<unsigned char>(b) < 0x80; });
    EXPECT_EQ(stream.ascii(), scanned) << text.substr(0, 200);
    EXPECT_EQ(scanned, std::string_view(c.name).starts_with("ASCII")) << text.substr(0, 200);
  }
}

TEST(TreeJsonStream, ANeedlesslyWrongGuessOfTheSpanEndOnlyCostsAMove) {
  // The module ends at the last token: trailing spaces and comments put the source's end past
  // it, here across a power of ten, so the guessed head is a digit longer than the real one.
  const std::string text = "let a = 1;" + std::string(200, ' ') + "// trailing\n";
  SourceFile file(SourceName::anon(), text, SourcePos(1));
  const std::string expected = written_whole(file, false);
  ASSERT_NE(expected.find(R"("span":{"start":1,"end":11,)"), std::string::npos) << expected.substr(0, 80);
  for (uint32_t guess : {0u, 1u, 9u, 11u, 99u, 100u, 4294967295u, file.end_pos().value}) {
    SCOPED_TRACE(guess);
    EXPECT_TRUE(streamed(file, false, SourcePos(guess)) == expected);
  }
}

TEST(TreeJsonStream, WritesIntoAReusedTextFromItsStart) {
  SourceFile file(SourceName::anon(), parser_fixture("typical_module.ts"), SourcePos(1));
  const std::string expected = written_whole(file, false);
  std::string reused(expected.size() * 3, 'x');
  reused.resize(100);
  EXPECT_TRUE(streamed(file, false, file.end_pos(), std::move(reused)) == expected);
}

TEST(TreeJsonStream, EveryNodeIsFreedWhetherTheParseEndsWellOrNot) {
  const std::string corpus = parser_fixture("valid_corpus.ts");
  struct Case {
    const char* name;
    std::string text;
    bool parses;
    bool clean;
  } cases[] = {
      {"valid", corpus, true, true},
      // Items were written before the error that ends the parse.
      {"fatal error after items", corpus + "\nlet = ;\n", false, false},
      {"recoverable error after items", corpus + "\nlet x = 1 ++ 2;\n", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SourceFile file(SourceName::anon(), c.text, SourcePos(1));
    const size_t before = ast::node_pool_bytes_in_use();
    {
      records::ModuleJsonStream stream(std::string{}, file.end_pos());
      std::vector<parser::Error> errors;
      auto m = parser::parse_module_source(file, syntax(false), 9, nullptr, errors, &stream);
      EXPECT_EQ(m.has_value(), c.parses);
      EXPECT_EQ(errors.empty(), c.clean);
      if (m) {
        EXPECT_TRUE(m->body.empty());
      }
      std::string text = m ? stream.finish(*m) : stream.release();
      if (m) {
        EXPECT_EQ(text.back(), '}');
      }
    }
    // At most the chunk being carved from stays.
    EXPECT_LE(ast::node_pool_bytes_in_use(), before + ast::detail::kChunkBytes);
  }
}

// Records what a parse hands over.
struct Recorder final : parser::ModuleItemSink {
  std::vector<std::pair<uint32_t, size_t>> begins;  // start, items taken before this begin
  size_t items = 0;
  void begin(SourcePos start) override { begins.push_back({start.value, items}); }
  void take(ast::ModuleItem&&) override { ++items; }
};

TEST(TreeJsonStream, AParseRetriedOnALargerStackBeginsAgain) {
  // Two shallow items go over before the deep one runs the small stack low; the retry on a
  // large stack hands them over again, and the text holds each once.
  const std::string text = "a;\nb;\n" + nested_parens(900);
  SourceFile file(SourceName::anon(), text, SourcePos(1));
  std::string expected;
  zek::testing::run_on_stack(size_t(64) << 20, [&] { expected = written_whole(file, false); });
  ASSERT_FALSE(expected.empty());
  zek::testing::run_on_stack(size_t(512) << 10, [&] {
    Recorder r;
    std::vector<parser::Error> errors;
    auto m = parser::parse_module_source(file, syntax(false), 9, nullptr, errors, &r);
    ASSERT_TRUE(m.has_value());
    ASSERT_EQ(r.begins.size(), 2u);
    EXPECT_EQ(r.begins[0], (std::pair<uint32_t, size_t>{1, 0}));
    EXPECT_EQ(r.begins[1], (std::pair<uint32_t, size_t>{1, 2}));
    EXPECT_EQ(r.items, 5u);
    EXPECT_TRUE(streamed(file, false, file.end_pos()) == expected);
  });
}

// A stream for the engine hands over, in the engine's form, the text the UTF-8 stream's text
// reads as. `text` is the UTF-8 text; the engine's text is checked against its UTF-16 form,
// and its form against the characters it holds.
void expect_engine_form(const records::EngineText& got, const std::string& text) {
  std::u16string expected;
  ASSERT_TRUE(records::utf8_to_utf16(text, expected));
  char16_t top = 0;
  for (char16_t u : expected) top = std::max(top, u);
  const records::TextForm form =
      top < 0x80 ? records::TextForm::kAscii : top < 0x100 ? records::TextForm::kLatin1 : records::TextForm::kUtf16;
  EXPECT_EQ(static_cast<int>(got.form), static_cast<int>(form));
  std::u16string units;
  if (got.form == records::TextForm::kUtf16) {
    EXPECT_TRUE(got.text.empty());
    units = got.wide;
  } else {
    records::append_latin1_as_utf16(got.text, units);
  }
  EXPECT_TRUE(units == expected) << text.substr(0, 200);
}

records::EngineText streamed_for_engine(const SourceFile& file, bool tsx) {
  records::ModuleJsonStream stream(std::string{}, file.end_pos(), true);
  std::vector<parser::Error> errors;
  auto m = parser::parse_module_source(file, syntax(tsx), 9, nullptr, errors, &stream);
  EXPECT_TRUE(m.has_value() && errors.empty()) << file.text().substr(0, 80);
  if (!m) return {};
  return stream.finish_for_engine(*m);
}

TEST(TreeJsonStream, ForTheEngineTheSameTextInItsForm) {
  // Each fragment is put before every item of an ASCII module in turn, so that the first
  // character past ASCII (and the first past Latin-1) falls in the first item, a middle one
  // and the last, and in a module's own fields.
  const std::vector<std::string> items = {
      "let a = 1;\n", "function f(x) { return x + 1; }\n", "class C { m() { return 'c'; } }\n",
      "export const b = [1, 2, 3];\n", "let s = `t${a}`;\n"};
  struct Fragment {
    const char* name;
    std::string text;
    bool tsx = false;
  } fragments[] = {
      {"Latin-1 name", "let \xc3\xa9 = 1;\n"},
      {"Latin-1 string", "let g = 'gr\xc3\xbc\xc3\x9f" "e';\n"},
      {"Latin-1 from an escape", R"(let e = "\u00e9t\u00e9";)" "\n"},
      {"name from an escape", "let \\u4e16 = 1;\n"},
      {"wide template text", "let t = `\xe4\xb8\x96${1}`;\n"},
      {"astral from a code point escape", R"(let p = "\u{1F600}";)" "\n"},
      {"astral as it is", "let p = '\xf0\x9f\x98\x80';\n"},
      {"lone surrogate escape", R"(let l = "\uD800x";)" "\n"},
      {"regular expression", "let r = /\xc3\xa9+\xe4\xb8\x96/u;\n"},
      {"property names", "let o = { \xc3\xa9t\xc3\xa9: 1, 'cl\xc3\xa9': 2 };\n"},
      {"JSX entity", "let x = <a>caf&eacute;</a>;\n", true},
      {"JSX numeric entity", "let y = <a title=\"&#x4e16;\" />;\n", true},
      {"Latin-1 then wide in one item", "let m = ['\xc3\xa9', '\xe4\xb8\x96'];\n"},
      {"wide then Latin-1 in one item", "let n = ['\xe4\xb8\x96', '\xc3\xa9'];\n"},
      {"long Latin-1 string", "let q = '" + [] {
         std::string s;
         for (int i = 0; i < 5000; ++i) s += "\xc3\xa9";
         return s;
       }() + "';\n"},
      {"deep item", "x = " + std::string(700, '(') + "'\xe4\xb8\x96'" + std::string(700, ')') + ";\n"},
      {"ASCII only", "let z = 'z';\n"},
  };
  for (const Fragment& f : fragments) {
    SCOPED_TRACE(f.name);
    for (size_t at = 0; at <= items.size(); ++at) {
      SCOPED_TRACE(at);
      std::string text;
      for (size_t i = 0; i < items.size(); ++i) text += (i == at ? f.text : "") + items[i];
      if (at == items.size()) text += f.text;
      SourceFile file(SourceName::anon(), text, SourcePos(1));
      expect_engine_form(streamed_for_engine(file, f.tsx), written_whole(file, f.tsx));
    }
  }
  // A Latin-1 character in one item and a wide one in another, in either order.
  for (size_t latin = 0; latin < items.size(); ++latin) {
    for (size_t wide = 0; wide < items.size(); ++wide) {
      if (latin == wide) continue;
      std::string text;
      for (size_t i = 0; i < items.size(); ++i) {
        if (i == latin) text += "let l = '\xc3\xa9';\n";
        if (i == wide) text += "let w = '\xe4\xb8\x96';\n";
        text += items[i];
      }
      SCOPED_TRACE(text);
      SourceFile file(SourceName::anon(), text, SourcePos(1));
      expect_engine_form(streamed_for_engine(file, false), written_whole(file, false));
    }
  }
  // A shebang is one of the module's own fields, put around the items at the end.
  for (const char* shebang : {"#!/bin/n\xc3\xa9\n", "#!/bin/\xe4\xb8\x96\n", "#!/bin/node\n"}) {
    for (const char* body : {"let a = 1;\n", "let e = '\xc3\xa9';\n", "let w = '\xe4\xb8\x96';\n", ""}) {
      const std::string text = std::string(shebang) + body;
      SCOPED_TRACE(text);
      SourceFile file(SourceName::anon(), text, SourcePos(1));
      expect_engine_form(streamed_for_engine(file, false), written_whole(file, false));
    }
  }
  // The corpora, with their positions at the end of the position space.
  for (const char* fixture : {"valid_corpus.ts", "typical_module.ts"}) {
    const std::string text = parser_fixture(fixture) + "let w = '\xe4\xb8\x96';\n" + parser_fixture(fixture);
    SourceFile file(SourceName::anon(), text, SourcePos(4000000000u));
    expect_engine_form(streamed_for_engine(file, false), written_whole(file, false));
  }
}

// A result in a block too large for the result pool (fresh from the system) has the block's
// pages brought in ahead of the write, a few megabytes at a time: the text is the same, in every
// form, whether the module is many items or one large one (written in parts), and whether the
// first character past ASCII or past Latin-1 comes early or late.
TEST(TreeJsonStream, ForTheEngineTheSameTextInABlockTooLargeForThePool) {
  const std::string corpus = parser_fixture("valid_corpus.ts");
  std::string items;
  while (items.size() < (300u << 10)) items += corpus;
  std::string statements;
  while (statements.size() < (300u << 10)) statements += "  let a = [1, 2, 3].map((x) => x * 2 + g(x, 's'));\n";
  const std::string one_item = "function f() {\n" + statements + "}\n";
  const std::string* const bodies[] = {&items, &one_item};
  for (const std::string* body : bodies) {
    const std::pair<const char*, bool> extras[] = {
        {"", false}, {"let e = '\xc3\xa9';\n", false}, {"let w = '\xe4\xb8\x96';\n", true}, {"let w = '\xe4\xb8\x96';\n", false}};
    for (const auto& [extra, early] : extras) {
      {
        SCOPED_TRACE(std::string(body == &items ? "items, " : "one item, ") + extra + (early ? " early" : " late"));
        const std::string text = early ? extra + *body : *body + extra;
        SourceFile file(SourceName::anon(), text, SourcePos(1));
        std::string block;
        block.reserve(records::kLargestPooledText + (8u << 20));
        records::ModuleJsonStream stream(std::move(block), file.end_pos(), true);
        std::vector<parser::Error> errors;
        auto m = parser::parse_module_source(file, syntax(false), 9, nullptr, errors, &stream);
        ASSERT_TRUE(m.has_value() && errors.empty());
        expect_engine_form(stream.finish_for_engine(*m), written_whole(file, false));
      }
    }
  }
}

TEST(TreeJsonStream, ForTheEngineAParseRetriedOnALargerStackBeginsInASCIIAgain) {
  // The items handed over before the retry were wide; the retry's text is the whole text once.
  const std::string text = "let w = '\xe4\xb8\x96';\nlet e = '\xc3\xa9';\n" + nested_parens(900);
  SourceFile file(SourceName::anon(), text, SourcePos(1));
  std::string expected;
  zek::testing::run_on_stack(size_t(64) << 20, [&] { expected = written_whole(file, false); });
  ASSERT_FALSE(expected.empty());
  zek::testing::run_on_stack(size_t(512) << 10,
                             [&] { expect_engine_form(streamed_for_engine(file, false), expected); });
}

}  // namespace
}  // namespace zek::tree_json_test
