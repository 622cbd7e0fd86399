/*
 * Converts between BigIntValue and GMP integers: digits are parsed into an Mpz and exported as
 * limbs, and limbs are imported again to print decimal. Zero is produced as NoSign with no limbs.
 */
#include "common/bigint.h"

#include <gmp.h>

#include <memory>

namespace zek {
namespace {
struct Mpz {
  mpz_t v;
  Mpz() { mpz_init(v); }
  ~Mpz() { mpz_clear(v); }
  Mpz(const Mpz&) = delete;
  Mpz& operator=(const Mpz&) = delete;
};

BigIntValue from_mpz(const mpz_t v) {
  BigIntValue out;
  int s = mpz_sgn(v);
  if (s == 0) return out;
  out.sign = s < 0 ? BigIntSign::Minus : BigIntSign::Plus;
  // Bits round up to whole limbs: 64 bits give (64 + 63) / 64 = 1 limb, 65 bits give 2.
  size_t count = (mpz_sizeinbase(v, 2) + 63) / 64;
  out.limbs.resize(count);
  size_t written = 0;
  mpz_export(out.limbs.data(), &written, -1, sizeof(uint64_t), 0, 0, v);
  out.limbs.resize(written);
  return out;
}
}  // namespace

std::optional<BigIntValue> BigIntValue::from_digits(std::string_view digits, int radix) {
  if (digits.empty()) return std::nullopt;
  std::string s(digits);
  Mpz z;
  if (mpz_set_str(z.v, s.c_str(), radix) != 0) return std::nullopt;
  return from_mpz(z.v);
}

BigIntValue BigIntValue::from_u64(uint64_t v) {
  BigIntValue out;
  if (v == 0) return out;
  out.sign = BigIntSign::Plus;
  out.limbs.push_back(v);
  return out;
}

std::string BigIntValue::to_decimal() const {
  if (sign == BigIntSign::NoSign) return "0";
  Mpz z;
  mpz_import(z.v, limbs.size(), -1, sizeof(uint64_t), 0, 0, limbs.data());
  if (sign == BigIntSign::Minus) mpz_neg(z.v, z.v);
  // Given a null buffer, GMP allocates the text with malloc by default, hence free as the deleter.
  std::unique_ptr<char, void (*)(void*)> buf(mpz_get_str(nullptr, 10, z.v), free);
  return std::string(buf.get());
}

}  // namespace zek
