#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

#include "common/json_writer.h"

TEST(JsonWriter, EscapesAndNesting) {
  std::string out;
  zek::JsonWriter w(out);
  w.begin_object();
  w.key("s").string("a\"b\\c\b\f\n\r\t\x01/\xc3\xa9");
  w.key("l").begin_array().uint(1).boolean(false).null().number(1.5).number(std::nan("")).end_array();
  w.key("o").begin_object().end_object();
  w.end_object();
  EXPECT_EQ(out, "{\"s\":\"a\\\"b\\\\c\\b\\f\\n\\r\\t\\u0001/\xc3\xa9\",\"l\":[1,false,null,1.5,null],\"o\":{}}");
}

namespace {

// The escapes one byte at a time, as the writer's contract states them.
std::string reference_escape(std::string_view text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          static constexpr char kHex[] = "0123456789abcdef";
          out += "\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 15];
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

std::string escaped(std::string_view text, std::string prefix = "") {
  zek::append_json_string(prefix, text);
  return prefix;
}

}  // namespace

// The string writer scans sixteen bytes at a time, then eight: runs of every length up to past
// two sixteen-byte steps, ending exactly at a byte to escape, at the end of the text, or just
// before it.
TEST(JsonStrings, RunsEndingAtEveryOffset) {
  const std::string specials[] = {"\"", "\\", std::string(1, '\0'), "\x1f", "\n", "\x7f", "\xc3\xa9",
                                  "\xe2\x82\xac", "\xf0\x9f\x98\x80"};
  for (size_t run = 0; run <= 35; ++run) {
    for (const std::string& special : specials) {
      for (size_t after : {0, 1, 7, 8, 9, 15, 16, 17}) {
        std::string text = std::string(run, 'a') + special + std::string(after, 'z');
        SCOPED_TRACE(testing::Message() << "run " << run << " after " << after << " byte " << int(special[0]));
        EXPECT_EQ(escaped(text), reference_escape(text));
        EXPECT_EQ(zek::json_string_size(text), reference_escape(text).size());
      }
    }
  }
}

// Bytes with the high bit set and bytes just above the escaped ranges, next to ones that need
// an escape within one step, at every lane of a step: the step test must mark exactly the
// bytes to escape.
TEST(JsonStrings, WordsMixingEveryByteClass) {
  const unsigned char picks[] = {0x00, 0x01, 0x1f, 0x20, 0x21, 0x22, 0x23, 0x5b, 0x5c, 0x5d,
                                 0x7e, 0x7f, 0x80, 0x9f, 0xa0, 0xdf, 0xe0, 0xff};
  std::string all;
  for (unsigned char a : picks)
    for (unsigned char b : picks) {
      all += static_cast<char>(a);
      all += static_cast<char>(b);
    }
  for (size_t shift = 0; shift < 16; ++shift) {
    std::string text = std::string(shift, '.') + all;
    EXPECT_EQ(escaped(text), reference_escape(text)) << shift;
    EXPECT_EQ(zek::json_string_size(text), reference_escape(text).size()) << shift;
  }
  std::string every(256, '\0');
  for (int c = 0; c < 256; ++c) every[c] = static_cast<char>(c);
  EXPECT_EQ(escaped(every), reference_escape(every));
  EXPECT_EQ(zek::json_string_size(every), reference_escape(every).size());
}

// Short texts are checked and copied as a whole: every length up to past the short limit,
// plain and with one byte to escape at each offset.
TEST(JsonStrings, ShortTextsWithAnEscapeAtEachOffset) {
  for (size_t n = 0; n <= 20; ++n) {
    std::string plain;
    for (size_t k = 0; k < n; ++k) plain += static_cast<char>('A' + k);
    EXPECT_EQ(escaped(plain, "#"), "#" + reference_escape(plain)) << n;
    for (size_t at = 0; at < n; ++at) {
      for (char special : {'"', '\\', '\n', '\x01'}) {
        std::string text = plain;
        text[at] = special;
        EXPECT_EQ(escaped(text, "#"), "#" + reference_escape(text)) << n << " at " << at;
      }
    }
  }
}

// Long texts, plain and escape-dense (each escape grows the text), appended after what the
// string already holds.
TEST(JsonStrings, LongTextsAppendToTheString) {
  std::string plain;
  for (int i = 0; i < 100000; ++i) plain += static_cast<char>('a' + i % 26);
  std::string dense(70000, '\x01');
  std::string mixed;
  for (int i = 0; i < 30000; ++i) mixed += i % 3 ? "\xc3\xa9x" : "\"\\\t";
  for (const std::string* text : {&plain, &dense, &mixed}) {
    std::string prefix = "head:";
    EXPECT_EQ(escaped(*text, prefix), prefix + reference_escape(*text));
    EXPECT_EQ(zek::json_string_size(*text), reference_escape(*text).size());
  }
}

// The cursor counts whether the strings written through it hold a byte past ASCII, whatever
// the path a string takes (short texts copied whole, word runs, bytes around an escape, the
// last word written over the tail): one such byte at each offset of texts of many lengths.
TEST(TextCursor, CountsEveryStringBytePastAscii) {
  const std::string wide[] = {"\xc3\xa9", "\xe4\xb8\x96", "\xf0\x9f\x98\x80", "\x80", "\xff"};
  for (size_t n = 0; n <= 40; ++n) {
    for (const char* around : {"", "\"", "\n"}) {
      std::string plain = std::string(around) + std::string(n, 'a') + around;
      std::string out;
      {
        zek::TextCursor cursor(out);
        zek::append_json_string(cursor, plain);
        EXPECT_TRUE(cursor.strings_ascii()) << n << " " << int(around[0]);
      }
      for (size_t at = 0; at <= plain.size(); ++at) {
        for (const std::string& w : wide) {
          std::string text = plain;
          text.insert(at, w);
          zek::TextCursor cursor(out);
          zek::append_json_string(cursor, "ascii before");
          zek::append_json_string(cursor, text);
          zek::append_json_string(cursor, "ascii after");
          EXPECT_FALSE(cursor.strings_ascii()) << n << " at " << at << " byte " << int(w[0]);
        }
      }
    }
  }
}

// The cursor writes through the string's spare capacity and cuts it back to what was written.
TEST(TextCursor, GrowsAndLeavesOnlyTheWrittenText) {
  std::string out = "x";
  {
    zek::TextCursor cursor(out);
    for (int i = 0; i < 5000; ++i) {
      cursor.append("chunk-");
      cursor.put(static_cast<char>('0' + i % 10));
      zek::append_json_string(cursor, "q\"");
    }
  }
  std::string expected = "x";
  for (int i = 0; i < 5000; ++i) expected += "chunk-" + std::string(1, static_cast<char>('0' + i % 10)) + "\"q\\\"\"";
  EXPECT_EQ(out, expected);
  EXPECT_EQ(out.size(), expected.size());
  // An unused cursor leaves the text as it was.
  { zek::TextCursor idle(out); }
  EXPECT_EQ(out, expected);
}

TEST(JsonWriter, Integers) {
  std::string out;
  zek::JsonWriter w(out);
  w.begin_array().uint(0).uint(18446744073709551615ull).integer(-9223372036854775807ll - 1).integer(42).end_array();
  EXPECT_EQ(out, "[0,18446744073709551615,-9223372036854775808,42]");
}

// The decimal writer against the standard conversion, at every power-of-ten boundary and its
// neighbours, the tables' entries under several leading groups, and the largest value.
TEST(DecimalDigits, AgreeWithToChars) {
  std::vector<uint32_t> values = {0, 1, 9, 10, 11, 19, 20, 42, 99, 100, 101, 999, 1000, 4294967295u, 4294967294u,
                                  4000000000u, 2147483648u, 123456789u, 1000000001u, 99999999u, 100000000u};
  for (uint64_t pow = 10; pow <= 4294967295u; pow *= 10)
    for (int64_t d : {-2, -1, 0, 1, 2}) values.push_back(static_cast<uint32_t>(static_cast<int64_t>(pow) + d));
  for (uint32_t v = 0; v < 20000; ++v) values.push_back(v);
  // Every lower group of four digits below larger leading groups (the padded words).
  for (uint32_t high : {1u, 9u, 10u, 999u, 9999u, 10000u, 429495u})
    for (uint32_t low = 0; low < 10000; low += 7) values.push_back(high * 10000 + low);
  for (uint64_t v = 1; v <= 4294967295u; v = v * 3 + 1) values.push_back(static_cast<uint32_t>(v));
  for (uint32_t v : values) {
    char want[16], got[16];
    std::memset(got, '?', sizeof got);
    char* want_end = std::to_chars(want, want + sizeof want, v).ptr;
    char* got_end = zek::put_decimal(got, v);
    ASSERT_EQ(std::string_view(got, got_end), std::string_view(want, want_end)) << v;
    // Scratch bytes past the digits stay within the ten the writer may use.
    EXPECT_EQ(std::string_view(got + 10, 6), "??????") << "wrote past its room for " << v;
  }
}
