/*
 * Tests the three text forms of a double (display, js and debug) and the split into shortest
 * digits that is checked beside them. A table pins the exact text on both sides of the points
 * where a form changes its notation, and a random test then parses every form back to the same
 * value.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "common/numbers.h"

namespace zek {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// One value with its expected text in each form; a null display skips that column.
struct Row {
  double value;
  const char* display;
  const char* js;
  const char* debug;
};

// In these rows js turns to an exponent from 1e21 up and below 1e-6, debug from 1e16 up and below
// 1e-4, and display writes all digits out. Only js drops the sign of -0.
const Row kRows[] = {
    {0.0, "0", "0", "0.0"},
    {-0.0, "-0", "0", "-0.0"},
    {1.0, "1", "1", "1.0"},
    {100.0, "100", "100", "100.0"},
    {0.5, "0.5", "0.5", "0.5"},
    {-2.5, "-2.5", "-2.5", "-2.5"},
    {123.25, "123.25", "123.25", "123.25"},
    {0.1 + 0.2, "0.30000000000000004", "0.30000000000000004", "0.30000000000000004"},
    {1e21, "1000000000000000000000", "1e+21", "1e21"},
    {1e20, "100000000000000000000", "100000000000000000000", "1e20"},
    {1e16, "10000000000000000", "10000000000000000", "1e16"},
    {9999999999999998.0, "9999999999999998", "9999999999999998", "9999999999999998.0"},
    {1.5e300, nullptr, "1.5e+300", "1.5e300"},  // display checked below
    {1e-7, "0.0000001", "1e-7", "1e-7"},
    {1.5e-7, "0.00000015", "1.5e-7", "1.5e-7"},
    {1e-6, "0.000001", "0.000001", "1e-6"},
    {1e-4, "0.0001", "0.0001", "0.0001"},
    {9e-5, "0.00009", "0.00009", "9e-5"},
    {5e-324, nullptr, "5e-324", "5e-324"},
    {1.7976931348623157e308, nullptr, "1.7976931348623157e+308", "1.7976931348623157e308"},
    {-1e21, "-1000000000000000000000", "-1e+21", "-1e21"},
    {123456789012345680000.0, "123456789012345680000", "123456789012345680000", "1.2345678901234568e20"},
    {kInf, "Infinity", "Infinity", "inf"},
    {-kInf, "-Infinity", "-Infinity", "-inf"},
    {kNaN, "NaN", "NaN", "NaN"},
};

TEST(NumberText, Table) {
  for (const auto& r : kRows) {
    if (r.display) {
      EXPECT_EQ(number_display(r.value), r.display) << r.js;
    }
    EXPECT_EQ(number_js_string(r.value), r.js) << r.js;
    EXPECT_EQ(number_debug_text(r.value), r.debug) << r.js;
  }
  // 1.5e300 has 301 digits: 15 and then 299 zeros.
  EXPECT_EQ(number_display(1.5e300), "15" + std::string(299, '0'));
  // The smallest subnormal: 323 zeros after the point, then 5.
  EXPECT_EQ(number_display(5e-324), "0." + std::string(323, '0') + "5");
}

TEST(NumberText, ShortestDigits) {
  // The value is 0.digits times ten to the power of point: 1200 is 0.12 * 10^4, and 0.015 is 0.15
  // * 10^-1.
  struct Case {
    double value;
    bool negative;
    const char* digits;
    int point;
  };
  const Case cases[] = {
      {0.0, false, "0", 1}, {-0.0, true, "0", 1}, {1.0, false, "1", 1}, {1200.0, false, "12", 4},
      {0.015, false, "15", -1}, {-3.25, true, "325", 1},
  };
  for (const auto& c : cases) {
    ShortestDigits d = shortest_digits(c.value);
    EXPECT_EQ(d.negative, c.negative) << c.value;
    EXPECT_EQ(d.digits, c.digits) << c.value;
    EXPECT_EQ(d.point, c.point) << c.value;
  }
}

TEST(NumberText, EveryFormReadsBack) {
  // The fixed seed gives the same values on every run.
  std::mt19937_64 rng(42);
  for (int i = 0; i < 20000; ++i) {
    uint64_t bits = rng();
    double v;
    // Random bits rather than random numbers, so that exponents of every size turn up; infinities
    // and NaNs are skipped.
    std::memcpy(&v, &bits, sizeof v);
    if (!std::isfinite(v)) continue;
    for (const std::string& text : {number_display(v), number_js_string(v), number_debug_text(v)}) {
      double back = 0;
      auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), back);
      ASSERT_EQ(ec, std::errc()) << text;
      // The parse must use up the whole text, with nothing left over.
      ASSERT_EQ(p, text.data() + text.size()) << text;
      if (v != 0) {
        // Compared exactly, with no tolerance: however short the text, it must still name this
        // very double.
        ASSERT_EQ(back, v) << text;
      }
    }
  }
}

}  // namespace
}  // namespace zek
