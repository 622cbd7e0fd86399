#pragma once
// The content hash of printed code: the SHA-1 digest of its bytes as 40 lower-case hexadecimal
// digits. It is the `hash` of a code result and the per-file digest the manifest remembers.
#include <string>
#include <string_view>

namespace zek::driver {

std::string hex_encode(std::string_view bytes);

}  // namespace zek::driver
