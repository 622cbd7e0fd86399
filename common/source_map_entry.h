#pragma once
// One point of a printed text's source map: a source position and the byte of the output text
// it landed at. Printers record these while they write, which costs a push and no counting;
// the map writer turns byte offsets into output lines and UTF-16 columns in one forward pass
// over the text (OutputPlaces), when it writes the map.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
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
  static uint64_t key(OutputPlaces::Place place) { return uint64_t{place.line} << 32 | place.column; }
  // The place of the group (none yet: no place has this key) and its first position.
  uint64_t place_ = UINT64_MAX;
  uint32_t first_ = 0;
  // The group's other positions (most places have one), when `more_place_` is its place: a new
  // group leaves them to be cleared by the first point that needs them.
  uint64_t more_place_ = UINT64_MAX;
  std::vector<uint32_t> more_;
  // A point at the group's place with another position than its first: whether it is new there.
  bool more_of(uint32_t pos);
};

// Defined here: the map writer calls both once a point.
namespace source_map_detail {

// The high bit of every byte of `x` that the count must look at closely: a byte of a
// multi-byte character (0x80 and up) or a control byte below 0x10 ("\n" and "\r" among
// them). Exact for each byte: no carry crosses from one byte into the next.
inline uint64_t close_look_bytes(uint64_t x) {
  const uint64_t upper_bits_set = (x & 0x7070707070707070ull) + 0x7F7F7F7F7F7F7F7Full;
  return (x | ~upper_bits_set) & 0x8080808080808080ull;
}

inline bool plain_byte(unsigned char b) { return static_cast<unsigned char>(b - 0x10) < 0x70; }

}  // namespace source_map_detail

// Nearly all printed text is printable ASCII, one unit a byte, and is skipped eight bytes at
// a time; line breaks and multi-byte characters are looked at one by one.
[[gnu::always_inline]] inline OutputPlaces::Place OutputPlaces::at(size_t offset) {
  using source_map_detail::close_look_bytes, source_map_detail::plain_byte;
  const size_t end = std::min(offset, text_.size());
  if (end < scanned_) {
    scanned_ = 0;
    line_ = 0;
    column_ = 0;
  }
  const unsigned char* data = reinterpret_cast<const unsigned char*>(text_.data());
  size_t i = scanned_;
  uint32_t line = line_;
  uint32_t column = column_;
  while (i < end) {
    const size_t run = i;
    while (i + 8 <= end) {
      uint64_t x;
      std::memcpy(&x, data + i, 8);
      if (const uint64_t look = close_look_bytes(x)) {
        i += static_cast<size_t>(std::countr_zero(look) / 8);
        goto close_look;
      }
      i += 8;
    }
    // The last few bytes before `end` in one word too, where the text goes on past them.
    if (i < end && i + 8 <= text_.size()) {
      uint64_t x;
      std::memcpy(&x, data + i, 8);
      const uint64_t look = close_look_bytes(x) & ((uint64_t{1} << (8 * (end - i))) - 1);
      i = look ? i + static_cast<size_t>(std::countr_zero(look) / 8) : end;
    } else {
      while (i < end && plain_byte(data[i])) ++i;
    }
  close_look:
    column += static_cast<uint32_t>(i - run);
    if (i == end) break;
    const unsigned char b = data[i];
    if (b == '\n') {
      // The second byte of "\r\n": the "\r" already ended the line.
      if (i == 0 || data[i - 1] != '\r') ++line;
      column = 0;
    } else if (b == '\r') {
      ++line;
      column = 0;
    } else {
      column += static_cast<uint32_t>((b & 0xC0) != 0x80) + (b >= 0xF0);
    }
    ++i;
  }
  line_ = line;
  column_ = column;
  scanned_ = end;
  return Place{line, column};
}

[[gnu::always_inline]] inline bool SamePlacePoints::add(uint32_t pos, OutputPlaces::Place place) {
  if (key(place) != place_) [[likely]] {
    place_ = key(place);
    first_ = pos;
    return true;
  }
  return pos != first_ && more_of(pos);
}

// Every point with its place, duplicates at one place left out, in recorded order: for tests
// and tools that read a writer's points; the map writer resolves as it goes instead.
std::vector<SourceMapPlace> resolve_source_map_places(std::string_view text, std::span<const SourceMapEntry> entries);

}  // namespace zek
