// The options reader's syntax and type errors, with their positions, read through the target
// record that every compile call uses.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "records/json_reader.h"
#include "records/options.h"

namespace zek::records {
namespace {

std::string kotlin_error(std::string_view text) {
  auto r = read_kotlin_options(text);
  if (r) return "<ok>";
  return r.error().text();
}

struct ErrorCase {
  const char* json;
  const char* message;
};

TEST(JsonReaderErrors, TargetRecordTable) {
  const ErrorCase cases[] = {
      {"", "EOF while parsing a value at line 1 column 0"},
      {"   ", "EOF while parsing a value at line 1 column 3"},
      {"x", "expected value at line 1 column 1"},
      {"{} x", "trailing characters at line 1 column 4"},
      {"[] []", "trailing characters at line 1 column 4"},
      {"\"s\"", "invalid type: string \"s\", expected struct KotlinOptions at line 1 column 3"},
      {"null", "invalid type: null, expected struct KotlinOptions at line 1 column 4"},
      {"nul", "EOF while parsing a value at line 1 column 3"},
      {"5", "invalid type: integer `5`, expected struct KotlinOptions at line 1 column 1"},
      {"true", "invalid type: boolean `true`, expected struct KotlinOptions at line 1 column 4"},
      {R"({"mode":1,"mode":2})", "invalid type: integer `1`, expected a string at line 1 column 9"},
      {R"({"mode":"a","mode":"a"})", "duplicate field `mode` at line 1 column 18"},
      {R"({"mode":null})", "invalid type: null, expected a string at line 1 column 12"},
      {R"({"vapor":"true"})", "invalid type: string \"true\", expected a boolean at line 1 column 15"},
      {R"({"vapor":1.5})", "invalid type: floating point `1.5`, expected a boolean at line 1 column 12"},
      {R"({"vapor":-2})", "invalid type: integer `-2`, expected a boolean at line 1 column 11"},
      {R"({"vapor":1e3})", "invalid type: floating point `1000.0`, expected a boolean at line 1 column 12"},
      {R"({"vapor":01})", "invalid number at line 1 column 11"},
      {R"({"vapor":tru})", "expected ident at line 1 column 13"},
      {R"({"vapor":[true]})", "invalid type: sequence, expected a boolean at line 1 column 9"},
      {R"({"mode" 1})", "expected `:` at line 1 column 9"},
      {R"({"mode":"a",})", "trailing comma at line 1 column 13"},
      {R"({1:2})", "key must be a string at line 1 column 2"},
      {R"({"mode":"a" "b"})", "expected `,` or `}` at line 1 column 13"},
      {R"({"mode":"a")", "EOF while parsing an object at line 1 column 11"},
      {R"({"mode":"a)", "EOF while parsing a string at line 1 column 10"},
      {R"({"mode":"\q"})", "invalid escape at line 1 column 11"},
      {R"({"mode":"\ud800"})", "unexpected end of hex escape at line 1 column 16"},
      {R"({"mode":"\udc00"})", "lone leading surrogate in hex escape at line 1 column 15"},
      {"{\"mode\":\"a\tb\"}", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 11"},
      {"[1]", "invalid type: integer `1`, expected a string at line 1 column 2"},
      {R"(["a","b",true,{},{},1])", "trailing characters at line 1 column 21"},
      {R"(["a",])", "trailing comma at line 1 column 6"},
      {"{\n  \"mode\": null\n}", "invalid type: null, expected a string at line 2 column 14"},
      {R"({"output": null})", "invalid type: null, expected struct OutputBaseOptions at line 1 column 15"},
      {R"({"input": 3})", "invalid type: integer `3`, expected struct InputBaseOptions at line 1 column 11"},
      {R"({"output": {"transform": null}})",
       "invalid type: null, expected struct TransformOptions at line 1 column 29"},
      {R"({"x": [1, {"y": ]}]})", "expected value at line 1 column 17"},
      {R"({"x": [1 2]})", "expected `,` or `]` at line 1 column 10"},
      {R"({"x": {"a" 1}})", "expected `:` at line 1 column 12"},
      {R"({"x": [1,]})", "expected value at line 1 column 10"},
      {R"({"x": {"a": 1,}})", "key must be a string at line 1 column 15"},
      {R"({"x": 1.})", "invalid number at line 1 column 9"},
      {R"({"x": -})", "invalid number at line 1 column 8"},
      {R"({"x": 1e999})", "number out of range at line 1 column 11"},
  };
  for (const auto& c : cases) EXPECT_EQ(kotlin_error(c.json), c.message) << c.json;
}

TEST(JsonReaderErrors, RecordKindsNameTheirRecord) {
  EXPECT_EQ(read_swift_options("\"x\"").error().text(),
            "invalid type: string \"x\", expected struct SwiftOptions at line 1 column 3");
  EXPECT_EQ(read_arkts_options("1").error().text(),
            "invalid type: integer `1`, expected struct ArkTSOptions at line 1 column 1");
  EXPECT_EQ(read_cpp_options("false").error().text(),
            "invalid type: boolean `false`, expected struct CppOptions at line 1 column 5");
  EXPECT_EQ(read_cpp_code_options("\"x\"").error().text(),
            "invalid type: string \"x\", expected struct CppCodeOptions at line 1 column 3");
  EXPECT_EQ(read_parse_options("null").error().text(),
            "invalid type: null, expected struct ParseOptions at line 1 column 4");
}

TEST(JsonReader, SkipsDeeplyNestedUnknownValuesWithoutRecursion) {
  // Far deeper than any thread stack would survive with a recursive skip.
  std::string deep = R"({"x": )" + std::string(200000, '[') + std::string(200000, ']') +
                     R"(, "mode": "m"})";
  auto r = read_kotlin_options(deep);
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_EQ(r->mode, "m");

  std::string mixed = R"({"x": )";
  for (int i = 0; i < 5000; ++i) mixed += R"({"k": [)";
  for (int i = 0; i < 5000; ++i) mixed += "]}";
  mixed += "}";
  EXPECT_TRUE(read_kotlin_options(mixed));

  std::string broken = R"({"x": )" + std::string(100000, '[') + "}";
  EXPECT_EQ(read_kotlin_options(broken).error().message, "expected value");
}

TEST(JsonReader, NestingLimitOfCollections) {
  // Record and collection levels count against the limit; the value of an unknown key does not.
  std::string text(200, '[');
  JsonReader r(text);
  ReadStatus st;
  int opened = 0;
  while ((st = r.open_seq("a sequence"))) ++opened;
  EXPECT_EQ(opened, JsonReader::kMaxDepth - 1);
  EXPECT_EQ(st.error().message, "recursion limit exceeded");
}

TEST(JsonReader, StringEscapesAndDescriptions) {
  auto r = read_kotlin_options(R"({"mode": "a\"b\\c\/d\u00e9\ud83d\ude00\n"})");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->mode, "a\"b\\c/d\xC3\xA9\xF0\x9F\x98\x80\n");
  // Every one-character escape in a short string, back to back and between plain bytes.
  auto all = read_kotlin_options(R"({"mode": "\"\\\/\b\f\n\r\tx\ty\u0041"})");
  ASSERT_TRUE(all);
  EXPECT_EQ(all->mode, "\"\\/\b\f\n\r\tx\tyA");
  EXPECT_EQ(describe_string("a\"\n\t\\\x01"), "\"a\\\"\\n\\t\\\\\\u{1}\"");
}

TEST(JsonReader, StringRunsEndAtEveryOffset) {
  // A quote, an escape or a raw control character at every place around the eight-byte steps
  // of the plain-run scan, after plain ASCII and after bytes beyond ASCII (which never end a run).
  for (const std::string& plain : {std::string("abcdefghijklmnopqrstu"), std::string("\xC3\xA9\xE2\x82\xAC" "abcdefghijklmnop")}) {
    for (size_t at = 0; at <= 17; ++at) {
      const std::string head = plain.substr(0, at), tail = plain.substr(at);
      const std::string prefix = R"({"mode": ")";
      auto escaped = read_kotlin_options(prefix + head + R"(\n\"\\)" + tail + R"("})");
      ASSERT_TRUE(escaped) << at << ": " << escaped.error().text();
      EXPECT_EQ(escaped->mode, head + "\n\"\\" + tail) << at;
      auto ended = read_kotlin_options(prefix + head + R"("})");
      ASSERT_TRUE(ended) << at;
      EXPECT_EQ(ended->mode, head) << at;
      auto raw = read_kotlin_options(prefix + head + "\x01" + tail + R"("})");
      ASSERT_FALSE(raw) << at;
      EXPECT_EQ(raw.error().message, "control character (\\u0000-\\u001F) found while parsing a string") << at;
      EXPECT_EQ(raw.error().column, prefix.size() + head.size() + 1) << at;
    }
  }
}

// A string read past the length that counts as long gets room for the rest of the input at
// once: whatever lies around it (escapes at the boundary, beyond ASCII, keys after it), it
// reads the same.
TEST(JsonReader, LongStringsReadWhole) {
  auto body = [](size_t times, const std::string& unit) {
    std::string s;
    for (size_t i = 0; i < times; ++i) s += unit;
    return s;
  };
  struct Case {
    const char* name;
    std::string raw;   // as written in the options
    std::string want;  // as read
  } cases[] = {
      {"lines", body(1000, R"(let a = 1;\n)"), body(1000, "let a = 1;\n")},
      {"one plain run", body(1200, "abcdefgh"), body(1200, "abcdefgh")},
      {"escape at the boundary", std::string(4095, 'x') + R"(\t)" + std::string(5000, 'y'),
       std::string(4095, 'x') + "\t" + std::string(5000, 'y')},
      {"escape at the long string's start", std::string(255, 'x') + R"(\t)" + std::string(300, 'y'),
       std::string(255, 'x') + "\t" + std::string(300, 'y')},
      {"just long", std::string(256, 'x'), std::string(256, 'x')},
      {"just short", std::string(255, 'x') + R"(\n)", std::string(255, 'x') + "\n"},
      {"beyond ASCII", body(800, "\xC3\xA9" R"(\u00e9\ud83d\ude00;)"), body(800, "\xC3\xA9\xC3\xA9\xF0\x9F\x98\x80;")},
      {"every one-character escape", body(600, R"(a\"b\\c\/d\be\ff\ng\rh\ti)"), body(600, "a\"b\\c/d\be\ff\ng\rh\ti")},
      {"escapes back to back", std::string(4100, 'z') + body(3000, R"(\n\t\u0041)"), std::string(4100, 'z') + body(3000, "\n\tA")},
      {"plain runs of every length", [&] {
         std::string s;
         for (size_t k = 0; k < 1200; ++k) s += std::string(k % 37, 'q') + R"(\")";
         return s;
       }(),
       [&] {
         std::string s;
         for (size_t k = 0; k < 1200; ++k) s += std::string(k % 37, 'q') + "\"";
         return s;
       }()},
  };
  for (const Case& c : cases) {
    auto r = read_kotlin_options(R"({"input": {"filename": "/a.zek", "fileContent": ")" + c.raw +
                                 R"("}, "mode": "after"})");
    ASSERT_TRUE(r) << c.name << ": " << r.error().text();
    ASSERT_TRUE(r->input.file_content) << c.name;
    EXPECT_TRUE(*r->input.file_content == c.want) << c.name;
    EXPECT_EQ(r->mode, "after") << c.name;
  }
}

// A long string read before a much longer text keeps no room for the rest of the input, which
// it would hold as long as the options live.
TEST(JsonReader, LongStringBeforeALargerOneKeepsNoRoom) {
  const std::string banner(300, 'b'), source(1 << 20, 's');
  auto r = read_kotlin_options(R"({"output": {"banner": ")" + banner + R"("}, "input": {"fileContent": ")" + source +
                               R"("}})");
  ASSERT_TRUE(r) << r.error().text();
  ASSERT_TRUE(r->output.banner && r->input.file_content);
  EXPECT_EQ(*r->output.banner, banner);
  EXPECT_EQ(*r->input.file_content, source);
  EXPECT_LT(r->output.banner->capacity(), 2 * banner.size() + 4096);
}

// A fault met after a string has become long is reported as it is in a short one, at the
// same place.
TEST(JsonReader, LongStringFaultsReadAsShortOnes) {
  const std::string lead(5000, 'x');
  const std::string prefix = R"({"mode": ")";
  for (const std::string& fault : {std::string("a\x01b\"}"), std::string(R"(a\qb"})"), std::string(R"(a\u12G4"})"),
                                  std::string(R"(a\udc00"})"), std::string(R"(a\ud800x"})"), std::string("abc"),
                                  std::string(R"(abc\)"), std::string(R"(ab\u12)"),
                                  // Past a whole step of plain bytes, and after bytes from 0x7F up,
                                  // with more text after them than one step.
                                  std::string("abcdefghijklmnopqrst\x1f and some more text\"}"),
                                  std::string("\x7f\xc3\xa9\xff\x80 abcdefghijklm\x1e and some more text\"}")}) {
    auto short_read = read_kotlin_options(prefix + fault);
    auto long_read = read_kotlin_options(prefix + lead + fault);
    ASSERT_FALSE(short_read) << fault;
    ASSERT_FALSE(long_read) << fault;
    EXPECT_EQ(long_read.error().message, short_read.error().message) << fault;
    EXPECT_EQ(long_read.error().line, short_read.error().line) << fault;
    EXPECT_EQ(long_read.error().column, short_read.error().column + lead.size()) << fault;
  }
}

TEST(JsonReader, FloatDescriptions) {
  const std::pair<double, const char*> cases[] = {
      {1.5, "1.5"},          {1e3, "1000.0"},          {-0.0, "-0.0"},
      {1e16, "1e16"},        {1.5e16, "1.5e16"},       {123456.0, "123456.0"},
      {0.001, "0.001"},      {1e-7, "1e-7"},           {1.8446744073709552e19, "1.8446744073709552e19"},
  };
  for (auto [v, text] : cases) EXPECT_EQ(format_float(v), text) << v;
}

TEST(JsonReader, DecodesOptionsTextByteRuns) {
  // ASCII runs of every length around the eight-byte steps, with valid and invalid bytes
  // after them; each invalid byte becomes one replacement character.
  const std::string r = "\xEF\xBF\xBD";
  struct Case {
    std::string in;
    std::string want;
  } cases[] = {
      {"", ""},
      {"abcdefg", "abcdefg"},
      {"abcdefgh", "abcdefgh"},
      {"abcdefghijklmnopq", "abcdefghijklmnopq"},
      {"abcdefg\xFF", "abcdefg" + r},
      {"abcdefgh\xFFi", "abcdefgh" + r + "i"},
      {"abcdefghi\xFF", "abcdefghi" + r},
      {"\xFF\xFE" "abcdefghij", r + r + "abcdefghij"},
      {"abcdefgh\xC3\xA9" "abcdefgh\xE2\x82\xAC\xF0\x9F\x98\x80z", "abcdefgh\xC3\xA9" "abcdefgh\xE2\x82\xAC\xF0\x9F\x98\x80z"},
      {"abcdefgh\xE2\x82", "abcdefgh" + r + r},
      {"abcdefgh\xC3", "abcdefgh" + r},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decode_options_text(c.in), c.want) << c.in;
    // A text is read where it lies exactly when decoding would leave it as it is.
    EXPECT_EQ(utf8_valid_prefix(c.in) == c.in.size(), c.want == c.in) << c.in;
  }
}

TEST(JsonReader, ValidUtf8PrefixEndsAtTheFirstInvalidByte) {
  struct Case {
    std::string in;
    size_t valid;
  } cases[] = {
      {"", 0},
      {"{\"a\":1}", 7},
      {"abcdefgh\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", 17},
      {"\xEF\xBF\xBD", 3},                      // a replacement character of its own is valid
      {"abc\xFF", 3},
      {"abcdefghij\x80z", 10},                   // a lone continuation byte
      {"ab\xC0\x80", 2},                         // overlong
      {"ab\xED\xA0\x80", 2},                     // a surrogate
      {"ab\xF5\x80\x80\x80", 2},                 // past U+10FFFF
      {"abcdefgh\xE2\x82", 8},                   // cut short at the end
      {"\xC3\xA9\xC3(", 2},                       // a lead byte without its continuation
      {std::string(4096, 'x') + "\xFF" + std::string(9, 'y'), 4096},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(utf8_valid_prefix(c.in), c.valid) << c.in;
    EXPECT_EQ(decode_options_text(c.in).substr(0, c.valid), c.in.substr(0, c.valid)) << c.in;
  }
  // An invalid byte, or a valid sequence, at every offset of ASCII runs past two of the
  // 32-byte steps of the ASCII scan.
  for (size_t at = 0; at <= 70; ++at) {
    std::string text(72, 'a');
    text[at] = '\xFF';
    EXPECT_EQ(utf8_valid_prefix(text), at) << at;
    std::string valid(72, 'a');
    valid.replace(at, 2, "\xC3\xA9");
    EXPECT_EQ(utf8_valid_prefix(valid), valid.size()) << at;
  }
}

TEST(JsonReader, DecodesInvalidUtf8AsReplacement) {
  std::string bytes = "{\"mode\":\"a\xFF" "b\"}";
  auto text = decode_options_text(bytes);
  EXPECT_EQ(text, "{\"mode\":\"a\xEF\xBF\xBD" "b\"}");
  auto r = read_kotlin_options(text);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->mode, "a\xEF\xBF\xBD" "b");
  // Outside a string the replacement character is not JSON.
  EXPECT_EQ(read_kotlin_options(decode_options_text("\xFF{}")).error().message, "expected value");
}

}  // namespace
}  // namespace zek::records

namespace zek::records {
namespace {

// Every truncation and every single-byte deletion or replacement of a full options text must
// give a record or a positioned error inside the text, never a crash or an out-of-range read.
TEST(JsonReader, DamagedTextsFailCleanly) {
  const std::string seed = R"({"mode": "m\u00e9\"", "qvdVersion": "4", "vapor": true,
    "input": {"filename": "a.zek", "paths": {"a": "b"}, "globals": {"vars": {"x": "1"}, "envs": ["E"]},
      "parseOptions": [true, null, false], "x": [1.5e3, -0, {"y": [null, "s"]}]},
    "output": {"transform": {"kivCloudObjectInfo": [["n", ["m"]]], "autoImports": {"k": [["a"]]}},
      "treeshake": {"manualPureFunctions": ["f"]}, "wrapperFunctionArgs": [["a"]]}})";
  ASSERT_TRUE(read_kotlin_options(seed));
  auto check = [&](const std::string& text) {
    auto r = read_kotlin_options(text);
    if (r) return;
    const ReadError& e = r.error();
    EXPECT_FALSE(e.message.empty()) << text;
    EXPECT_TRUE(e.has_position()) << e.message;
    size_t lines = 1 + std::count(text.begin(), text.end(), '\n');
    EXPECT_LE(e.line, lines) << e.text();
    EXPECT_LE(e.column, text.size()) << e.text();
  };
  const char replacements[] = {'"', '\\', '{', '}', '[', ']', ',', ':', 'n', '0', '\x01'};
  for (size_t i = 0; i <= seed.size(); ++i) {
    check(seed.substr(0, i));
    if (i == seed.size()) break;
    check(seed.substr(0, i) + seed.substr(i + 1));
    for (char c : replacements) {
      std::string t = seed;
      t[i] = c;
      check(t);
    }
  }
}

}  // namespace
}  // namespace zek::records
