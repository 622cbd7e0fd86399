#pragma once
// The scan over ASCII identifier characters that word reading starts with.
#include <array>
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zek::parser::ident_scan {

inline constexpr auto kAsciiIdContinue = [] {
  std::array<bool, 256> t{};
  for (int c = 'a'; c <= 'z'; ++c) t[c] = true;
  for (int c = 'A'; c <= 'Z'; ++c) t[c] = true;
  for (int c = '0'; c <= '9'; ++c) t[c] = true;
  t['$'] = t['_'] = true;
  return t;
}();

// The end of the run of ASCII identifier characters at p: sixteen bytes a step where the
// buffer allows, else four.
inline const char* skip_ascii_ident(const char* p, const char* end) {
#if defined(__SSE2__)
  while (end - p >= 16) {
    __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    // Letters: c | 0x20 in 'a'..'z'; digits: c in '0'..'9'. Each range is moved to the
    // bottom of the signed byte range, so one signed compare tests it.
    __m128i x = _mm_add_epi8(_mm_or_si128(c, _mm_set1_epi8(0x20)), _mm_set1_epi8(static_cast<char>(0x80 - 'a')));
    __m128i letter = _mm_cmplt_epi8(x, _mm_set1_epi8(static_cast<char>(-128 + 26)));
    __m128i y = _mm_add_epi8(c, _mm_set1_epi8(static_cast<char>(0x80 - '0')));
    __m128i digit = _mm_cmplt_epi8(y, _mm_set1_epi8(static_cast<char>(-128 + 10)));
    __m128i sym = _mm_or_si128(_mm_cmpeq_epi8(c, _mm_set1_epi8('$')), _mm_cmpeq_epi8(c, _mm_set1_epi8('_')));
    __m128i id = _mm_or_si128(_mm_or_si128(letter, digit), sym);
    unsigned stop = ~static_cast<unsigned>(_mm_movemask_epi8(id)) & 0xFFFFu;
    if (stop) return p + __builtin_ctz(stop);
    p += 16;
  }
#endif
  while (end - p >= 4) {
    if (!kAsciiIdContinue[static_cast<unsigned char>(p[0])]) return p;
    if (!kAsciiIdContinue[static_cast<unsigned char>(p[1])]) return p + 1;
    if (!kAsciiIdContinue[static_cast<unsigned char>(p[2])]) return p + 2;
    if (!kAsciiIdContinue[static_cast<unsigned char>(p[3])]) return p + 3;
    p += 4;
  }
  while (p < end && kAsciiIdContinue[static_cast<unsigned char>(*p)]) ++p;
  return p;
}

}  // namespace zek::parser::ident_scan
