#include "driver/hash.h"

// The digest's own functions rather than the general digest interface: that one builds its
// implementation table the first time (some millions of instructions, once a process), and on
// every call allocates a context and counts references on the digest that all threads share.
// These hash with the same code and touch nothing but the caller's context.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/sha.h>

#include "common/diagnostics.h"

namespace zek::driver {

std::string hex_encode(std::string_view bytes) {
  unsigned char digest[SHA_DIGEST_LENGTH];
  SHA_CTX context;
  if (SHA1_Init(&context) != 1 || SHA1_Update(&context, bytes.data(), bytes.size()) != 1 ||
      SHA1_Final(digest, &context) != 1)
    internal_error("the SHA-1 digest could not be computed");
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out(2 * SHA_DIGEST_LENGTH, '\0');
  for (size_t i = 0; i < SHA_DIGEST_LENGTH; ++i) {
    out[2 * i] = kHex[digest[i] >> 4];
    out[2 * i + 1] = kHex[digest[i] & 0xF];
  }
  return out;
}

}  // namespace zek::driver
