// Source-map points land on the tokens they name; columns count UTF-16 units.
#include <gtest/gtest.h>

#include "common/source_map_entry.h"
#include "cpp_print_support.h"

namespace zek::cpp_test {
namespace {

TEST(CppSourceMap, PointsLandOnTheirTokens) {
  // The snippet is short enough to pick needles whose first occurrence is the intended token: "c)"
  // finds the argument, where "c" alone would hit `const`.
  const char* src = "const v = a.b(c);\nif (v) { g(1 + x); }";
  const Printed p = print_module(src);
  ASSERT_EQ(p.text, "const auto v = a->b(c);\nif (v) {\n    g(1 + x);\n}\n");
  const struct {
    const char* in_source;
    const char* in_text;
  } points[] = {{"const", "const"}, {"v =", "v ="}, {"a.b", "a->b"}, {"b(c", "b(c"}, {"c)", "c)"},
                {"if", "if"},   {"g(", "g("},   {"1 +", "1 +"},  {"+ x", "+ x"}, {"x)", "x)"}};
  // The pairs differ only where the printer rewrites, as in `a.b` to `a->b`.
  for (const auto& pt : points) {
    EXPECT_TRUE(has_point(p, pos_of(p, src, pt.in_source), pt.in_text)) << pt.in_source;
  }
}

TEST(CppSourceMap, ColumnsCountUtf16Units) {
  const char* src = "f(\"\xe4\xb8\xad\xf0\x9f\x98\x80\", x);";
  const Printed p = print_module(src);
  ASSERT_EQ(p.text, "f(\"\xe4\xb8\xad\xf0\x9f\x98\x80\", x);\n");
  const uint32_t x = pos_of(p, src, "x)");
  // Without this flag the test would pass when no place matches x at all.
  bool found = false;
  for (const SourceMapPlace& place : resolve_source_map_places(p.text, p.entries)) {
    if (place.pos != x) continue;
    found = true;
    // f ( " 中 😀 " , blank: the 😀 counts two units.
    EXPECT_EQ(place.line, 0u);
    // Counted from 0, x is at column 9 but at byte 13, so a column counted in bytes would show
    // here.
    EXPECT_EQ(place.column, 9u);
  }
  EXPECT_TRUE(found);
}

}  // namespace
}  // namespace zek::cpp_test
