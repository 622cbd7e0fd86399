#pragma once
// The configuration every printer reads.
#include <cstdint>

namespace zek::codegen {

struct EmitterConfig {
  // Identifiers and string and template text are written with non-ASCII characters escaped.
  bool ascii_only = false;
  // Optional spaces and line breaks are left out; raw literal text is not reused.
  bool minify = false;
  // The module printer skips the final commit of a held-back semicolon.
  bool omit_last_semi = false;
  // The output language level; literal and statement forms newer than it are avoided.
  uint8_t target = 9;
};

}  // namespace zek::codegen
