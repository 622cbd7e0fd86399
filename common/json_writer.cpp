#include "common/json_writer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zek {

// ============================================================ the cursor

namespace {

constexpr auto kKeepBytes = [](char*, size_t n) { return n; };

// Past a quarter of this, a growing text goes straight to a block of this size and a huge page more.
constexpr size_t kLargeBlock = size_t{4} << 20;
constexpr size_t kHugePage = size_t{2} << 20;

}  // namespace

void reserve_text(std::string& text, size_t capacity) {
  if (capacity > text.capacity()) text.reserve(capacity);
}

TextCursor::TextCursor(std::string& text) : text_(&text) {
  size_t used = text.size();
  text.resize_and_overwrite(text.capacity(), kKeepBytes);
  p = text.data() + used;
  end = text.data() + text.size();
}

void TextCursor::finish() {
  if (!text_) return;
  text_->resize(static_cast<size_t>(p - text_->data()));
  text_ = nullptr;
  p = end = nullptr;
}

void TextCursor::grow(size_t n) {
  // A new block of at least twice the room; then the written text moves.
  size_t used = static_cast<size_t>(p - text_->data());
  size_t want = std::max(used + n, 2 * text_->capacity());
  // Past a megabyte, go straight to a block of several megabytes: each in-between block would
  // cost a copy of the text and the first touch of its pages.
  if (want >= kLargeBlock / 4 && want < kLargeBlock + kHugePage) want = kLargeBlock + kHugePage;
  std::string bigger;
  reserve_text(bigger, want);
  bigger.resize_and_overwrite(bigger.capacity(), [&](char* data, size_t size) {
    std::memcpy(data, text_->data(), used);
    return size;
  });
  text_->swap(bigger);
  p = text_->data() + used;
  end = text_->data() + text_->size();
}

// ============================================================ strings

using json_detail::escape_marks;
using json_detail::kEscape;

bool json_detail::put_short_plain(TextCursor& out, std::string_view text) {
  const char* s = text.data();
  const size_t n = text.size();
  out.reserve(n + 2);
  char* p = out.p;
  if (n >= 8) {
    uint64_t a, b;
    std::memcpy(&a, s, 8);
    std::memcpy(&b, s + n - 8, 8);
    if (escape_marks(a) | escape_marks(b)) return false;
    out.note_text(a | b);
    std::memcpy(p + 1, &a, 8);
    std::memcpy(p + 1 + n - 8, &b, 8);
  } else if (n >= 4) {
    uint32_t a, b;
    std::memcpy(&a, s, 4);
    std::memcpy(&b, s + n - 4, 4);
    if (escape_marks(a | uint64_t{b} << 32)) return false;
    out.note_text(a | b);
    std::memcpy(p + 1, &a, 4);
    std::memcpy(p + 1 + n - 4, &b, 4);
  } else if (n > 0) {
    // The first, middle and last bytes are all the bytes of a text of up to three.
    char a = s[0], b = s[n / 2], c = s[n - 1];
    if (kEscape[static_cast<unsigned char>(a)] | kEscape[static_cast<unsigned char>(b)] |
        kEscape[static_cast<unsigned char>(c)])
      return false;
    out.note_text(static_cast<unsigned char>(a) | static_cast<unsigned char>(b) | static_cast<unsigned char>(c));
    p[1] = a;
    p[1 + n / 2] = b;
    p[n] = c;
  }
  p[0] = '"';
  p[n + 1] = '"';
  out.p = p + n + 2;
  return true;
}

void json_detail::append_json_string_scan(TextCursor& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  static_assert(std::endian::native == std::endian::little, "the word scan reads bytes in little-endian order");
  const char* s = text.data();
  const size_t n = text.size();
  // Room for the text unescaped and both quotes; an escape makes more room for itself. The
  // invariant: from `p` there is room for the rest of the text plus the closing quote.
  out.reserve(n + 2);
  char* p = out.p;
  *p++ = '"';
  size_t i = 0;
  uint64_t bits = 0;  // every byte of the text, for the cursor's count
#if defined(__SSE2__)
  __m128i seen = _mm_setzero_si128();  // the same, sixteen bytes wide, for the steps below
#endif
  while (true) {
    bool marked = false;
#if defined(__SSE2__)
    // A run of plain bytes, sixteen at a time while they last (a long text, a printed module
    // say, has a line break every few dozen bytes): each step is stored whole (the room
    // covers it) and the cursor then advances only past its plain bytes.
    for (; i + 16 <= n; i += 16, p += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
      seen = _mm_or_si128(seen, v);
      const __m128i quote = _mm_cmpeq_epi8(v, _mm_set1_epi8('"'));
      const __m128i backslash = _mm_cmpeq_epi8(v, _mm_set1_epi8('\\'));
      // Below 0x20 as unsigned bytes: no larger than their minimum with 0x1F.
      const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(0x1F)), v);
      if (const auto marks = static_cast<uint32_t>(
              _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(quote, backslash), control)))) {
        const auto k = static_cast<size_t>(std::countr_zero(marks));
        p += k;
        i += k;
        marked = true;
        break;
      }
    }
#endif
    // Then eight at a time.
    while (!marked && i + 8 <= n) {
      uint64_t w;
      std::memcpy(&w, s + i, 8);
      std::memcpy(p, &w, 8);
      bits |= w;
      uint64_t marks = escape_marks(w);
      if (marks) {
        size_t k = static_cast<size_t>(std::countr_zero(marks)) >> 3;
        p += k;
        i += k;
        break;
      }
      p += 8;
      i += 8;
    }
    // Fewer than eight bytes left: when the last eight bytes of the text are all plain, the
    // bytes before `i` among them were written plain just before `p`, so the last word is
    // stored whole over them.
    if (i < n && i + 8 > n && n >= 8) {
      uint64_t w;
      std::memcpy(&w, s + n - 8, 8);
      if (!escape_marks(w)) {
        bits |= w;
        std::memcpy(p - (i - (n - 8)), &w, 8);
        p += n - i;
        break;
      }
    }
    while (i < n && !kEscape[static_cast<unsigned char>(s[i])]) {
      bits |= static_cast<unsigned char>(s[i]);
      *p++ = s[i++];
    }
    if (i == n) break;
    unsigned char c = static_cast<unsigned char>(s[i++]);
    out.p = p;
    out.reserve(6 + (n - i) + 1);
    p = out.p;
    char e = kEscape[c];
    p[0] = '\\';
    if (e != 'u') {
      p[1] = e;
      p += 2;
    } else {
      std::memcpy(p + 1, "u00", 3);
      p[4] = kHex[c >> 4];
      p[5] = kHex[c & 15];
      p += 6;
    }
  }
  *p++ = '"';
  out.p = p;
#if defined(__SSE2__)
  // Only the bytes' high bits are asked of the count.
  if (_mm_movemask_epi8(seen) != 0) bits |= 0x80;
#endif
  out.note_text(bits);
}

void append_json_string(std::string& out, std::string_view text) {
  TextCursor cursor(out);
  append_json_string(cursor, text);
}

void append_json_string_list(TextCursor& out, const std::vector<std::string>& list) {
  out.put('[');
  for (size_t i = 0; i < list.size(); ++i) {
    if (i != 0) out.put(',');
    append_json_string(out, list[i]);
  }
  out.put(']');
}

size_t json_string_size(std::string_view text) {
  const char* s = text.data();
  const size_t n = text.size();
  // Each escape adds one byte to its own, a \u00xx form five.
  auto extra = [](unsigned char c) -> size_t {
    const char e = json_detail::kEscape[c];
    return e == 0 ? 0 : e == 'u' ? 5 : 1;
  };
  size_t size = n + 2;
  size_t i = 0;
#if defined(__SSE2__)
  for (; i + 16 <= n; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    const __m128i quote = _mm_cmpeq_epi8(v, _mm_set1_epi8('"'));
    const __m128i backslash = _mm_cmpeq_epi8(v, _mm_set1_epi8('\\'));
    const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(0x1F)), v);
    for (auto marks = static_cast<uint32_t>(_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(quote, backslash), control)));
         marks != 0; marks &= marks - 1)
      size += extra(static_cast<unsigned char>(s[i + static_cast<size_t>(std::countr_zero(marks))]));
  }
#endif
  for (; i < n; ++i) size += extra(static_cast<unsigned char>(s[i]));
  return size;
}

// ============================================================ decimal digits

namespace {

constexpr std::array<uint32_t, 10000> decimal_words() {
  std::array<uint32_t, 10000> table{};
  for (uint32_t v = 0; v < 10000; ++v) {
    char digits[4];
    int n = 0;
    uint32_t x = v;
    do {
      digits[n++] = static_cast<char>('0' + x % 10);
      x /= 10;
    } while (x);
    uint32_t word = 0;
    for (int i = 0; i < n; ++i) word |= uint32_t{static_cast<unsigned char>(digits[n - 1 - i])} << (8 * i);
    table[v] = word;
  }
  return table;
}

constexpr std::array<uint32_t, 10000> padded_decimal_words() {
  std::array<uint32_t, 10000> table{};
  for (uint32_t v = 0; v < 10000; ++v) {
    uint32_t word = 0;
    uint32_t x = v;
    for (int i = 3; i >= 0; --i) {
      word |= uint32_t{static_cast<unsigned char>('0' + x % 10)} << (8 * i);
      x /= 10;
    }
    table[v] = word;
  }
  return table;
}

}  // namespace

static_assert(std::endian::native == std::endian::little, "the digit words are read in little-endian order");
extern const std::array<uint32_t, 10000> json_detail::kDecimalWords = decimal_words();
extern const std::array<uint32_t, 10000> json_detail::kPaddedDecimalWords = padded_decimal_words();

// ============================================================ the writer

JsonWriter& JsonWriter::uint(uint64_t v) {
  value_prefix();
  char buf[24];
  out_->append(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
  return *this;
}

JsonWriter& JsonWriter::integer(int64_t v) {
  value_prefix();
  char buf[24];
  out_->append(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
  return *this;
}

JsonWriter& JsonWriter::number(double v) {
  value_prefix();
  if (!std::isfinite(v)) {
    out_->append("null");
    return *this;
  }
  char buf[40];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out_->append(buf, r.ptr);
  return *this;
}

}  // namespace zek
