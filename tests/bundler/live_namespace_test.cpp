#include "bundler/live_namespace.h"

#include <gtest/gtest.h>

namespace zek::bundler {
namespace {

// A namespace lists its names as a sort of their UTF-16 code units does: bytes of UTF-8 order
// them so but where a character past U+FFFF meets one of U+E000 to U+FFFF.
TEST(LiveNamespace, NamesInUtf16Order) {
  struct Row {
    const char* a;
    const char* b;
    bool less;
  };
  const Row rows[] = {
      {"a", "b", true},
      {"b", "a", false},
      {"a", "a", false},
      {"a", "ab", true},
      {"ab", "a", false},
      {"B", "a", true},
      {"_", "a", true},
      {"$", "A", true},
      {"\xC3\xA9", "z", false},                 // é after z
      {"\xF0\x90\x80\x80", "\xEF\xBC\xA1", true},  // U+10000 (D800 DC00) before U+FF21
      {"\xEF\xBC\xA1", "\xF0\x90\x80\x80", false},
      {"\xE4\xB8\x80", "\xF0\x90\x80\x80", true},  // U+4E00 before U+10000
      {"x\xF0\x90\x80\x80", "x\xEE\x80\x80", true},  // U+10000 before U+E000, after a shared start
  };
  for (const Row& r : rows) EXPECT_EQ(utf16_less(r.a, r.b), r.less) << r.a << " < " << r.b;
}

}  // namespace
}  // namespace zek::bundler
