#pragma once
// The streaming JSON writer for everything the system writes as JSON (result records, the
// syntax tree, error records, source maps, the manifest). It appends compact JSON to one
// growing string; commas between members and elements are placed automatically.
//
// Strings are escaped with the two-character escapes for quote, backslash, backspace, form
// feed, newline, carriage return and tab, and \u00xx (lowercase hex) for the other control
// characters below 0x20; everything else, "/" and non-ASCII text included, is written as is.
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace zek {

// A write cursor over the spare capacity of a std::string, for writers that produce text fast:
// room is made once per chunk (`reserve`) and the bytes are then stored through `p` without a
// check per byte. While the cursor lives the string is stretched to its capacity (the bytes
// past `p` are scratch, never read); when it ends the string is cut back to what was written.
class TextCursor {
 public:
  explicit TextCursor(std::string& text);
  ~TextCursor() { finish(); }
  TextCursor(const TextCursor&) = delete;
  TextCursor& operator=(const TextCursor&) = delete;

  // Makes room for at least `n` more bytes at `p`. Always inlined: it is a compare in the
  // writers' hottest paths, where a call would cost more than the check.
  [[gnu::always_inline]] void reserve(size_t n) {
    if (static_cast<size_t>(end - p) < n) grow(n);
  }
  void append(std::string_view s) {
    reserve(s.size());
    std::memcpy(p, s.data(), s.size());
    p += s.size();
  }
  void put(char c) {
    reserve(1);
    *p++ = c;
  }
  // Cuts the string back to the written text; the cursor is spent.
  void finish();

  // Whether every byte written by the string writers (append_json_string) has been ASCII. A
  // writer that copies outside text through `p` itself adds its bytes with note_text; fixed
  // texts and numbers, ASCII by construction, are not counted.
  bool strings_ascii() const { return (string_bits & 0x8080808080808080ull) == 0; }
  void note_text(uint64_t word) { string_bits |= word; }

  char* p = nullptr;    // the next byte to write
  char* end = nullptr;  // the end of the room made so far
  uint64_t string_bits = 0;  // the bytes of strings written, OR-ed together a word at a time
  // The leading digits (all but the last four) last written for a position of five digits or
  // more, kept for the writers of positions: most positions written in a row share them. The
  // first position of their block of 10,000, the digits (left-aligned in a little-endian word)
  // and their number. Starts as the block of 10,000 to 19,999.
  uint32_t group_base = 10000;
  uint32_t group_len = 1;
  uint64_t group_digits = '1';

 private:
  void grow(size_t n);
  std::string* text_;
};

// The decimal digits of `v` written at `p`; returns their end. Up to 10 bytes from `p` may be
// written (the bytes past the digits are scratch). Positions and counts are written in bulk:
// the digits come from tables, with the magnitude found by a few compares, several times
// cheaper than a general conversion.
inline char* put_decimal(char* p, uint32_t v);

// Reserves room for `capacity` bytes in `text`. Large blocks are not hinted for huge pages:
// where the system compacts memory to serve such a hint, the first calls that touch fresh
// blocks stall for hundreds of milliseconds, far more than touching the pages one by one
// costs; the result pools keep touched blocks for later calls anyway.
void reserve_text(std::string& text, size_t capacity);

// The escaped, quoted form of `text` (see above for the escapes).
void append_json_string(std::string& out, std::string_view text);
// The bytes append_json_string writes for `text`: room for a record of large texts taken at
// once, where a block grown on the way holds the text twice while it moves.
size_t json_string_size(std::string_view text);
inline void append_json_string(TextCursor& out, std::string_view text);
// A JSON array of the escaped, quoted forms of `list`.
void append_json_string_list(TextCursor& out, const std::vector<std::string>& list);

class JsonWriter {
 public:
  explicit JsonWriter(std::string& out) : out_(&out) {}

  JsonWriter& begin_object() { value_prefix(); out_->push_back('{'); stack_.push_back(true); return *this; }
  JsonWriter& end_object() { out_->push_back('}'); stack_.pop_back(); return *this; }
  JsonWriter& begin_array() { value_prefix(); out_->push_back('['); stack_.push_back(true); return *this; }
  JsonWriter& end_array() { out_->push_back(']'); stack_.pop_back(); return *this; }
  // The next value is the member `k` of the open object.
  JsonWriter& key(std::string_view k) {
    comma();
    append_json_string(*out_, k);
    out_->push_back(':');
    after_key_ = true;
    return *this;
  }
  JsonWriter& string(std::string_view s) { value_prefix(); append_json_string(*out_, s); return *this; }
  JsonWriter& null() { value_prefix(); out_->append("null"); return *this; }
  JsonWriter& boolean(bool b) { value_prefix(); out_->append(b ? "true" : "false"); return *this; }
  JsonWriter& uint(uint64_t v);
  JsonWriter& integer(int64_t v);
  // A number written with the shortest round-trip digits; NaN and the infinities as null.
  JsonWriter& number(double v);
  // Text that is already valid JSON, inserted as one value.
  JsonWriter& raw(std::string_view json) { value_prefix(); out_->append(json); return *this; }
  // A string whose every byte stands for itself in JSON (printable ASCII but '"' and '\\'),
  // copied without a look at each byte.
  JsonWriter& plain_string(std::string_view s) {
    value_prefix();
    out_->push_back('"');
    out_->append(s);
    out_->push_back('"');
    return *this;
  }
  JsonWriter& string_list(const std::vector<std::string>& list) {
    begin_array();
    for (const auto& s : list) string(s);
    return end_array();
  }

  std::string& out() { return *out_; }

 private:
  void comma() {
    if (!stack_.empty()) {
      if (!stack_.back()) out_->push_back(',');
      stack_.back() = false;
    }
  }
  void value_prefix() {
    if (after_key_) {
      after_key_ = false;
      return;
    }
    comma();
  }
  std::string* out_;
  std::vector<bool> stack_;  // per open container: no member written yet
  bool after_key_ = false;
};

// ------------------------------------------------------------------ strings

namespace json_detail {

// Per byte: 0 when it is written as it is, else the letter of its two-character escape, or 'u'
// for the \u00xx form.
inline constexpr std::array<char, 256> kEscape = [] {
  std::array<char, 256> t{};
  for (int c = 0; c < 0x20; ++c) t[c] = 'u';
  t['"'] = '"';
  t['\\'] = '\\';
  t['\b'] = 'b';
  t['\f'] = 'f';
  t['\n'] = 'n';
  t['\r'] = 'r';
  t['\t'] = 't';
  return t;
}();

// The high bit of each byte of the little-endian word that needs an escape (below 0x20, '"' or
// '\\'). The borrows of the subtractions can mark a byte above a marked one, never below it,
// so the lowest mark is exact and the word is marked at all only when a byte needs an escape.
inline uint64_t escape_marks(uint64_t w) {
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  constexpr uint64_t kHighBits = 0x8080808080808080ull;
  uint64_t control = (w - kOnes * 0x20) & ~w;
  uint64_t quote = w ^ (kOnes * '"');
  quote = (quote - kOnes) & ~quote;
  uint64_t backslash = w ^ (kOnes * '\\');
  backslash = (backslash - kOnes) & ~backslash;
  return (control | quote | backslash) & kHighBits;
}

// A text of at most 16 bytes with nothing to escape (most names) is checked and copied whole
// with two overlapping loads and stores, without a loop; returns false, having written
// nothing, for a text with a byte to escape.
bool put_short_plain(TextCursor& out, std::string_view text);
// Any text: plain runs eight bytes at a time, escapes one by one.
void append_json_string_scan(TextCursor& out, std::string_view text);

}  // namespace json_detail

inline void append_json_string(TextCursor& out, std::string_view text) {
  if (text.size() <= 16 && json_detail::put_short_plain(out, text)) return;
  json_detail::append_json_string_scan(out, text);
}

// ------------------------------------------------------------------ decimal digits

namespace json_detail {

inline constexpr char kDigitPairs[201] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Two digits of v < 100.
inline char* put_2(char* p, uint32_t v) {
  std::memcpy(p, kDigitPairs + 2 * v, 2);
  return p + 2;
}
// One or two digits of v < 100.
inline char* put_1_2(char* p, uint32_t v) {
  if (v < 10) {
    *p = static_cast<char>('0' + v);
    return p + 1;
  }
  return put_2(p, v);
}
// The digits of every v < 10000, left-aligned in a little-endian word with zero bytes after
// them (the digits of 7 are "7\0\0\0").
extern const std::array<uint32_t, 10000> kDecimalWords;
// The four digits of every v < 10000 with leading zeros ("0007"), as little-endian words: the
// lower digits of a larger number in one load and one store. Positions grow through a
// session's texts, so most numbers written have five digits or more.
extern const std::array<uint32_t, 10000> kPaddedDecimalWords;
// Four digits of v < 10000, with leading zeros.
inline char* put_4(char* p, uint32_t v) {
  uint32_t w = kPaddedDecimalWords[v];
  std::memcpy(p, &w, 4);
  return p + 4;
}
// One to four digits of v < 10000; writes four bytes. The length is where the zero bytes of
// the word begin.
inline char* put_1_4(char* p, uint32_t v) {
  uint32_t w = kDecimalWords[v];
  std::memcpy(p, &w, 4);
  // w is never zero: (31 - clz) is the index of its highest set bit.
  return p + ((31 - __builtin_clz(w)) >> 3) + 1;
}

}  // namespace json_detail

inline char* put_decimal(char* p, uint32_t v) {
  using namespace json_detail;
  if (v < 10000) return put_1_4(p, v);
  if (v < 100000000) {
    uint32_t hi = v / 10000;
    p = put_1_4(p, hi);
    return put_4(p, v - hi * 10000);
  }
  uint32_t hi = v / 100000000;
  uint32_t lo = v - hi * 100000000;
  p = put_1_2(p, hi);
  uint32_t mid = lo / 10000;
  p = put_4(p, mid);
  return put_4(p, lo - mid * 10000);
}

}  // namespace zek
