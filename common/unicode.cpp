/*
 * Each lookup builds its own property's table on its first call, thread-safely as a function-local
 * static, and afterwards only tests one bit.
 */
#include "common/unicode.h"

#include <unicode/uchar.h>

#include <memory>

namespace zek::unicode::detail {
namespace {

// One bit per code point, built from ICU on first use (ICU 72 carries Unicode 15.0).
class BitTable {
 public:
  // The trailing () zeroes the words; the loop only sets bits.
  explicit BitTable(UProperty prop) : bits_(new uint64_t[kWords]()) {
    for (UChar32 c = 0; c <= 0x10FFFF; ++c)
      if (u_hasBinaryProperty(c, prop)) bits_[c >> 6] |= uint64_t{1} << (c & 63);
  }
  // The range check keeps the index inside the array; U+00E9 (233) is bit 41 of word 3.
  bool test(char32_t c) const { return c <= 0x10FFFF && ((bits_[c >> 6] >> (c & 63)) & 1); }

 private:
  static constexpr size_t kWords = (0x110000 + 63) / 64;
  std::unique_ptr<uint64_t[]> bits_;
};

}  // namespace

bool id_start_slow(char32_t c) {
  static const BitTable t(UCHAR_ID_START);
  return t.test(c);
}
bool id_continue_slow(char32_t c) {
  static const BitTable t(UCHAR_ID_CONTINUE);
  return t.test(c);
}
bool white_space_slow(char32_t c) {
  static const BitTable t(UCHAR_WHITE_SPACE);
  return t.test(c);
}

}  // namespace zek::unicode::detail
