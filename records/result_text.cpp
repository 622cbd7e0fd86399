#include "records/result_text.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include <unicode/ustring.h>


#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zek::records {

bool all_ascii(std::string_view text) {
  const char* p = text.data();
  size_t n = text.size(), i = 0;
#if defined(__SSE2__)
  // The results this checks are large, so the bytes are folded together 64 at a time and
  // tested once per kilobyte: a text that is not ASCII mostly shows it early.
  __m128i seen = _mm_setzero_si128();
  for (; i + 64 <= n; i += 64) {
    __m128i a = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 16)));
    __m128i b = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 32)),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 48)));
    seen = _mm_or_si128(seen, _mm_or_si128(a, b));
    if ((i & 1023) == 1024 - 64 && _mm_movemask_epi8(seen) != 0) return false;
  }
  if (_mm_movemask_epi8(seen) != 0) return false;
#endif
  uint64_t rest = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t w;
    std::memcpy(&w, p + i, 8);
    rest |= w;
  }
  for (; i < n; ++i) rest |= static_cast<unsigned char>(p[i]);
  return (rest & 0x8080808080808080ull) == 0;
}

namespace {

// Texts from this many units are widened with streaming stores (append_latin1_as_utf16_streamed):
// four lines of the destination, of which at least three are whole.
constexpr size_t kStreamFrom = 128;

#if defined(__x86_64__)
// Where the processor has 32-byte vectors, bytes are widened 32 at a time, one instruction per
// sixteen of them; results run to tens of megabytes, so the step counts.
const bool kWideVectors = __builtin_cpu_supports("avx2");

// Widens s[0, n) into `dst` in 32-byte blocks, stopping (with `kAsciiOnly`) before the first
// block with a byte past ASCII; returns the bytes widened, a multiple of 32.
template <bool kAsciiOnly>
[[gnu::target("avx2")]] size_t widen_blocks_32(const unsigned char* s, size_t n, char16_t* dst) {
  size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    const __m256i block = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
    if (kAsciiOnly && _mm256_movemask_epi8(block) != 0) break;
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), _mm256_cvtepu8_epi16(_mm256_castsi256_si128(block)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i + 16),
                        _mm256_cvtepu8_epi16(_mm256_extracti128_si256(block, 1)));
  }
  return i;
}

// Widens s[0, n) into `dst` as widen_blocks_32<false> does, but writes the whole 64-byte lines
// of `dst` past the caches (streaming stores), so that they are not fetched before they are
// written: half the memory traffic of a large result, which is handed over and not read here
// again. The units before the first whole line are written as usual: a line shared with what
// was written before (or is written next) is never mixed with streaming stores. Returns the
// bytes widened.
[[gnu::target("avx2")]] size_t widen_streamed_32(const unsigned char* s, size_t n, char16_t* dst) {
  size_t i = 0;
  for (; i < n && (reinterpret_cast<uintptr_t>(dst + i) & 63) != 0; ++i) dst[i] = s[i];
  for (; i + 32 <= n; i += 32) {
    const __m256i block = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
    _mm256_stream_si256(reinterpret_cast<__m256i*>(dst + i), _mm256_cvtepu8_epi16(_mm256_castsi256_si128(block)));
    _mm256_stream_si256(reinterpret_cast<__m256i*>(dst + i + 16),
                        _mm256_cvtepu8_epi16(_mm256_extracti128_si256(block, 1)));
  }
  return i;
}
#endif

#if defined(__SSE2__)
// The same with 16-byte vectors.
size_t widen_streamed_16(const unsigned char* s, size_t n, char16_t* dst) {
  size_t i = 0;
  for (; i < n && (reinterpret_cast<uintptr_t>(dst + i) & 63) != 0; ++i) dst[i] = s[i];
  const __m128i zero = _mm_setzero_si128();
  for (; i + 32 <= n; i += 32) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 16));
    _mm_stream_si128(reinterpret_cast<__m128i*>(dst + i), _mm_unpacklo_epi8(a, zero));
    _mm_stream_si128(reinterpret_cast<__m128i*>(dst + i + 8), _mm_unpackhi_epi8(a, zero));
    _mm_stream_si128(reinterpret_cast<__m128i*>(dst + i + 16), _mm_unpacklo_epi8(b, zero));
    _mm_stream_si128(reinterpret_cast<__m128i*>(dst + i + 24), _mm_unpackhi_epi8(b, zero));
  }
  return i;
}
#endif

// Widens the UTF-8 text `s[0, n)` into `dst`, which has room for `n` units (never more units
// than bytes: a sequence of k bytes gives at most two units for k = 4 and one otherwise, a
// malformed byte at most one). Returns the units written, or -1 when the converter fails.
ptrdiff_t widen_utf8(const unsigned char* s, size_t n, char16_t* dst) {
  size_t i = 0, o = 0;
  while (i < n) {
    // Results are mostly ASCII: its runs are widened here, 32 or sixteen bytes at a time.
#if defined(__x86_64__)
    if (kWideVectors) {
      const size_t done = widen_blocks_32<true>(s + i, n - i, dst + o);
      i += done;
      o += done;
    }
#endif
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    while (i + 16 <= n) {
      __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
      if (_mm_movemask_epi8(block) != 0) break;
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + o), _mm_unpacklo_epi8(block, zero));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + o + 8), _mm_unpackhi_epi8(block, zero));
      i += 16;
      o += 16;
    }
#endif
    while (i < n && s[i] < 0x80) dst[o++] = s[i++];
    if (i == n) break;
    // A run of bytes with the high bit set goes to the converter whole: an ASCII byte
    // never continues a sequence, so no sequence, well-formed or not, crosses its ends.
    size_t j = i;
    while (j < n && s[j] >= 0x80) ++j;
    int32_t written = 0;
    UErrorCode err = U_ZERO_ERROR;
    u_strFromUTF8WithSub(reinterpret_cast<UChar*>(dst + o), static_cast<int32_t>(n - o), &written,
                         reinterpret_cast<const char*>(s + i), static_cast<int32_t>(j - i), 0xFFFD, nullptr,
                         &err);
    if (U_FAILURE(err)) return -1;
    o += static_cast<size_t>(written);
    i = j;
  }
  return static_cast<ptrdiff_t>(o);
}

}  // namespace

bool append_utf8_as_utf16(std::string_view text, std::u16string& out) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  if (n > size_t{INT32_MAX}) return false;  // past the converter's lengths (and any string's)
  const size_t before = out.size();
  bool ok = true;
  out.resize_and_overwrite(before + n, [&](char16_t* dst, size_t) -> size_t {
    const ptrdiff_t written = widen_utf8(s, n, dst + before);
    ok = written >= 0;
    return before + (ok ? static_cast<size_t>(written) : 0);
  });
  return ok;
}

bool utf8_to_utf16(std::string_view text, std::u16string& out) {
  out.clear();
  return append_utf8_as_utf16(text, out);
}

namespace {

template <bool kStreamed>
void widen_latin1(std::string_view text, std::u16string& out) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  const size_t before = out.size();
  out.resize_and_overwrite(before + n, [&](char16_t* dst, size_t) -> size_t {
    dst += before;
    size_t i = 0;
    // A text too short to hold a whole line of the destination has nothing to stream.
    if constexpr (kStreamed) {
      if (n >= kStreamFrom) {
#if defined(__x86_64__)
        i = kWideVectors ? widen_streamed_32(s, n, dst) : widen_streamed_16(s, n, dst);
#elif defined(__SSE2__)
        i = widen_streamed_16(s, n, dst);
#endif
      }
    }
#if defined(__x86_64__)
    if (kWideVectors) i += widen_blocks_32<false>(s + i, n - i, dst + i);
#endif
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= n; i += 16) {
      __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_unpacklo_epi8(block, zero));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i + 8), _mm_unpackhi_epi8(block, zero));
    }
#endif
    for (; i < n; ++i) dst[i] = s[i];
    return before + n;
  });
}

}  // namespace

void append_latin1_as_utf16(std::string_view text, std::u16string& out) { widen_latin1<false>(text, out); }

void append_latin1_as_utf16_streamed(std::string_view text, std::u16string& out) { widen_latin1<true>(text, out); }

void finish_streamed_stores() {
#if defined(__SSE2__)
  _mm_sfence();
#endif
}

Latin1Run utf8_to_latin1_run(const char* text, size_t n, char* dst) {
  const auto* s = reinterpret_cast<const unsigned char*>(text);
  size_t i = 0, o = 0;
  while (i < n) {
#if defined(__SSE2__)
    // ASCII runs are copied sixteen bytes at a time (each block is loaded before it is stored,
    // so a destination trailing the text is safe).
    while (i + 16 <= n) {
      __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
      if (_mm_movemask_epi8(block) != 0) break;
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + o), block);
      i += 16;
      o += 16;
    }
#endif
    while (i < n && s[i] < 0x80) dst[o++] = static_cast<char>(s[i++]);
    if (i == n) break;
    // Only the two-byte sequences of U+0080..U+00FF (lead byte C2 or C3, then one
    // continuation byte) have a Latin-1 form; anything else, malformed text included (which
    // reads as U+FFFD), needs two bytes per character.
    if ((s[i] & 0xFE) != 0xC2 || i + 1 == n || (s[i + 1] & 0xC0) != 0x80) return {i, o, false};
    dst[o++] = static_cast<char>(((s[i] & 0x03) << 6) | (s[i + 1] & 0x3F));
    i += 2;
  }
  return {i, o, true};
}

bool utf8_to_latin1(std::string_view text, std::string& out) {
  bool ok = true;
  out.clear();
  // Never more characters than bytes.
  out.resize_and_overwrite(text.size(), [&](char* dst, size_t) -> size_t {
    const Latin1Run run = utf8_to_latin1_run(text.data(), text.size(), dst);
    ok = run.whole;
    return ok ? run.written : 0;
  });
  return ok;
}

}  // namespace zek::records
