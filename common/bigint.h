#pragma once
// The value of a BigInt literal: a sign and a magnitude as 64-bit limbs, least significant
// first. Arithmetic and text conversion go through GMP in bigint.cpp.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zek {

enum class BigIntSign : uint8_t { Minus, NoSign, Plus };

struct BigIntValue {
  BigIntSign sign = BigIntSign::NoSign;
  std::vector<uint64_t> limbs;  // magnitude, least significant limb first, no high zero limbs

  // Parses digits (no prefix, no separators) in radix 2, 8, 10 or 16 as a non-negative value.
  static std::optional<BigIntValue> from_digits(std::string_view digits, int radix);
  static BigIntValue from_u64(uint64_t v);
  std::string to_decimal() const;
  bool is_zero() const { return sign == BigIntSign::NoSign; }
  // Equal when signs agree and, unless the sign is zero, the limbs agree.
  friend bool operator==(const BigIntValue& a, const BigIntValue& b) {
    if (a.sign != b.sign) return false;
    return a.sign == BigIntSign::NoSign || a.limbs == b.limbs;
  }
};

}  // namespace zek
