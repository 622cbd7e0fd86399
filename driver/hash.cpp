#include "driver/hash.h"

#include <openssl/evp.h>

#include "common/diagnostics.h"

namespace zek::driver {

namespace {

// The digest's implementation, looked up once: a lookup by name on every call takes the
// library's global store lock and costs more than hashing a small module.
const EVP_MD* sha1_digest() {
  static const EVP_MD* md = [] {
    const EVP_MD* fetched = EVP_MD_fetch(nullptr, "SHA1", nullptr);
    return fetched ? fetched : EVP_sha1();
  }();
  return md;
}

}  // namespace

std::string hex_encode(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, sha1_digest(), nullptr) != 1 || length != 20)
    internal_error("the SHA-1 digest could not be computed");
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out(2 * length, '\0');
  for (size_t i = 0; i < length; ++i) {
    out[2 * i] = kHex[digest[i] >> 4];
    out[2 * i + 1] = kHex[digest[i] & 0xF];
  }
  return out;
}

}  // namespace zek::driver
