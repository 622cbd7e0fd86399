#pragma once
// One point of a printed text's source map: a source position and the byte of the output text
// it landed at. Printers record these while they write, which costs a push and no counting;
// the map writer turns byte offsets into output lines and UTF-16 columns in one forward pass
// over the text (OutputPlaces), when it writes the map.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace zek {

struct SourceMapEntry {
  // Byte position in the source-file map's space; never 0 (0 means no position).
  uint32_t pos = 0;
  // Byte offset in the printed text.
  uint32_t offset = 0;

  friend constexpr bool operator==(const SourceMapEntry&, const SourceMapEntry&) = default;
};

// A point with its output place resolved: the line (from 0) and the column (from 0, in UTF-16
// code units, the unit source maps count in).
struct SourceMapPlace {
  uint32_t pos = 0;
  uint32_t line = 0;
  uint32_t column = 0;

  friend constexpr bool operator==(const SourceMapPlace&, const SourceMapPlace&) = default;
};

// The line and UTF-16 column of byte offsets in one text, walking forward from the previous
// query: over points in output order the whole text is counted once. Line breaks are "\n",
// "\r\n" (once) and a lone "\r"; an offset between the "\r" and the "\n" of a pair is at the
// start of the next line already.
class OutputPlaces {
 public:
  explicit OutputPlaces(std::string_view text) : text_(text) {}
  struct Place {
    uint32_t line = 0;
    uint32_t column = 0;
  };
  // The place of `offset`, which is at most the text's length (a larger one is counted as the
  // end of the text). An offset before the previous one restarts the count from the text's start.
  Place at(size_t offset);

 private:
  std::string_view text_;
  size_t scanned_ = 0;
  uint32_t line_ = 0;
  uint32_t column_ = 0;
};

// Keeps each (position, line, column) once among the points recorded at one output place: two
// offsets can share a place (either side of the "\n" of a "\r\n" written in two pieces), and
// points of the same place come one after the other.
class SamePlacePoints {
 public:
  // Whether the point is new at its place; a point at a new place starts a new group.
  bool add(uint32_t pos, OutputPlaces::Place place);

 private:
  uint32_t line_ = UINT32_MAX;
  uint32_t column_ = UINT32_MAX;
  // The place's first position, and the others (most places have one).
  uint32_t first_ = 0;
  std::vector<uint32_t> more_;
};

// Every point with its place, duplicates at one place left out, in recorded order: for tests
// and tools that read a writer's points; the map writer resolves as it goes instead.
std::vector<SourceMapPlace> resolve_source_map_places(std::string_view text, std::span<const SourceMapEntry> entries);

}  // namespace zek
