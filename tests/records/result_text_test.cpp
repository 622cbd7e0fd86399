#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include <unicode/unistr.h>

#include "records/result_text.h"

namespace zek::records {
namespace {

TEST(AllAscii, HighBitAnywhere) {
  // Lengths around the 64-byte blocks and the kilobyte at which blocks are tested, with one
  // byte of high bit at every interesting offset.
  for (size_t n : {0u, 1u, 7u, 8u, 63u, 64u, 65u, 1023u, 1024u, 1025u, 3000u}) {
    std::string text(n, 'a');
    EXPECT_TRUE(all_ascii(text)) << n;
    for (size_t at : {size_t{0}, n / 2, n - 1, size_t{960}, size_t{1023}, size_t{1024}}) {
      if (at >= n) continue;
      for (char high : {'\x80', '\xff', '\xc3'}) {
        std::string t = text;
        t[at] = high;
        EXPECT_FALSE(all_ascii(t)) << n << " at " << at;
      }
    }
  }
}

TEST(Utf8ToUtf16, WellFormedText) {
  const struct {
    std::string_view utf8;
    std::u16string_view utf16;
  } cases[] = {
      {"", u""},
      {"plain ascii", u"plain ascii"},
      {"\xC3\xA9", u"\u00E9"},
      {"gr\xC3\xBC\xC3\x9F" "e, \xE4\xB8\x96\xE7\x95\x8C \xF0\x9F\x98\x80!", u"gr\u00FC\u00DFe, \u4E16\u754C \U0001F600!"},
      {"\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
      {"\xEF\xBF\xBD", u"\uFFFD"},
  };
  for (const auto& c : cases) {
    std::u16string out = u"stale";
    ASSERT_TRUE(utf8_to_utf16(c.utf8, out)) << c.utf8;
    EXPECT_EQ(out, c.utf16) << c.utf8;
  }
}

TEST(Utf8ToUtf16, MalformedSequencesGiveOneReplacementPerMaximalPart) {
  const struct {
    std::string_view utf8;
    std::u16string_view utf16;
  } cases[] = {
      {"\x80", u"\uFFFD"},
      {"a\xC3", u"a\uFFFD"},                        // cut short at the end
      {"\xC3" "a", u"\uFFFD" "a"},                  // cut short by an ASCII byte
      {"\xE4\xB8" "a", u"\uFFFD" "a"},              // a maximal part of two bytes
      {"\xF0\x9F\x98" "!", u"\uFFFD!"},
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},      // an encoded surrogate
      {"\xC0\xAF", u"\uFFFD\uFFFD"},                // an overlong form
      {"\xF5\x80\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"\xFF\xC3\xA9\xFE", u"\uFFFD\u00E9\uFFFD"},
  };
  for (const auto& c : cases) {
    std::u16string out;
    ASSERT_TRUE(utf8_to_utf16(c.utf8, out));
    EXPECT_EQ(out, c.utf16);
  }
}

TEST(Utf8ToUtf16, LongTextsAgreeWithAWholeConversion) {
  // Non-ASCII characters at every offset within and across the 16- and 32-byte ASCII blocks.
  for (std::string_view wide : {"\xC3\xA9", "\xE4\xB8\x96", "\xF0\x9F\x98\x80", "\xE4\xB8"}) {
    for (size_t at = 0; at < 72; ++at) {
      // Varied ASCII around them, so that each half of a block is told apart.
      std::string text;
      for (size_t i = 0; i < at; ++i) text += static_cast<char>('!' + i % 90);
      text += wide;
      for (size_t i = 0; i < 70; ++i) text += static_cast<char>('0' + i % 70);
      text += wide;
      std::u16string out;
      ASSERT_TRUE(utf8_to_utf16(text, out));
      icu::UnicodeString whole = icu::UnicodeString::fromUTF8(text);
      EXPECT_EQ(out, std::u16string_view(reinterpret_cast<const char16_t*>(whole.getBuffer()),
                                         static_cast<size_t>(whole.length())))
          << at;
    }
  }
}

TEST(Latin1ToUtf16, EveryByteAtEveryOffsetAfterAnyPrefix) {
  // Every byte value, in texts whose lengths end within and across the 16- and 32-byte blocks
  // and the 64-byte lines the streamed form writes whole, appended after texts that leave the
  // destination at any alignment; by both forms.
  std::string bytes;
  for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
  for (auto append : {append_latin1_as_utf16, append_latin1_as_utf16_streamed}) {
    for (size_t prefix : {0u, 1u, 7u, 33u, 40u}) {
      for (size_t n : {0u, 1u, 15u, 16u, 17u, 31u, 32u, 33u, 63u, 64u, 65u, 127u, 128u, 129u, 191u, 256u, 300u, 1000u}) {
        for (size_t from : {0u, 128u, 200u}) {
          std::string text;
          while (text.size() < n) text += bytes.substr(from);
          text.resize(n);
          std::u16string out(prefix, u'p');
          append(text, out);
          finish_streamed_stores();
          ASSERT_EQ(out.size(), prefix + n);
          EXPECT_EQ(out.substr(0, prefix), std::u16string(prefix, u'p'));
          for (size_t i = 0; i < n; ++i) {
            ASSERT_EQ(out[prefix + i], static_cast<char16_t>(static_cast<unsigned char>(text[i])))
                << prefix << " " << n << " " << from << " at " << i;
          }
        }
      }
    }
  }
}

// Texts appended one after another (the items of a result) leave each other's units whole,
// wherever their ends fall within a line.
TEST(Latin1ToUtf16, StreamedTextsInARow) {
  std::u16string out, expected;
  out.reserve(1 << 16);
  for (size_t n : {1u, 200u, 37u, 129u, 64u, 500u, 3u, 128u, 1000u, 77u}) {
    std::string text;
    for (size_t i = 0; i < n; ++i) text += static_cast<char>((i * 7 + n) & 0xFF);
    append_latin1_as_utf16_streamed(text, out);
    for (char c : text) expected += static_cast<char16_t>(static_cast<unsigned char>(c));
  }
  finish_streamed_stores();
  EXPECT_EQ(out, expected);
}

// Texts whose characters all have a one-byte form read back as the same characters; any other
// character, and any malformed sequence (which reads as U+FFFD), refuses the one-byte form.
TEST(Utf8ToLatin1, OneByteFormOrNone) {
  const struct {
    std::string_view utf8;
    bool one_byte;
  } cases[] = {
      {"", true},
      {"plain ascii", true},
      {"\xC2\x80", true},
      {"caf\xC3\xA9 gr\xC3\xBC\xC3\x9F" "e \xC3\xBF", true},
      {"\xC2\xA0 and sixteen ascii bytes \xC3\x80", true},
      {"\xC4\x80", false},                       // U+0100
      {"\xE4\xB8\x96", false},
      {"\xF0\x9F\x98\x80", false},
      {"\xEF\xBF\xBD", false},                  // U+FFFD itself
      {"a\xC3", false},                           // cut short at the end
      {"\xC3" "a", false},                        // cut short by an ASCII byte
      {"\xC3\xC3\xA9", false},
      {"\xC0\xAF", false},                       // an overlong form
      {"\xC1\xBF", false},
      {"\x80", false},
      {"\xFF", false},
  };
  for (const auto& c : cases) {
    std::string out = "stale";
    EXPECT_EQ(utf8_to_latin1(c.utf8, out), c.one_byte) << c.utf8;
    if (!c.one_byte) continue;
    std::u16string wide;
    ASSERT_TRUE(utf8_to_utf16(c.utf8, wide));
    ASSERT_EQ(out.size(), wide.size()) << c.utf8;
    for (size_t i = 0; i < out.size(); ++i) EXPECT_EQ(static_cast<unsigned char>(out[i]), wide[i]) << c.utf8;
  }
  // The character at every offset within and across the sixteen-byte ASCII blocks.
  for (size_t at = 0; at < 40; ++at) {
    std::string text = std::string(at, 'x') + "\xC3\xA9" + std::string(70, 'y') + "\xC2\xA9";
    std::string out;
    ASSERT_TRUE(utf8_to_latin1(text, out));
    EXPECT_EQ(out, std::string(at, 'x') + "\xE9" + std::string(70, 'y') + "\xA9") << at;
    text += "\xE4\xB8\x96";
    EXPECT_FALSE(utf8_to_latin1(text, out)) << at;
  }
}

}  // namespace
}  // namespace zek::records
