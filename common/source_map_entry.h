#pragma once
// One point of a printed text's source map: a source position and where it landed in the
// output. Printers record these while they write; the driver turns the list into a map.
#include <cstdint>

namespace zek {

struct SourceMapEntry {
  // Byte position in the source-file map's space; never 0 (0 means no position).
  uint32_t pos = 0;
  // Output line, from 0.
  uint32_t line = 0;
  // Output column, from 0, in UTF-16 code units.
  uint32_t column = 0;

  friend constexpr bool operator==(const SourceMapEntry&, const SourceMapEntry&) = default;
};

}  // namespace zek
