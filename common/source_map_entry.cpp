#include "common/source_map_entry.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace zek {

namespace {

// The high bit of every byte of `x` that the count must look at closely: a byte of a
// multi-byte character (0x80 and up) or a control byte below 0x10 ("\n" and "\r" among
// them). Exact for each byte: no carry crosses from one byte into the next.
inline uint64_t close_look_bytes(uint64_t x) {
  const uint64_t upper_bits_set = (x & 0x7070707070707070ull) + 0x7F7F7F7F7F7F7F7Full;
  return (x | ~upper_bits_set) & 0x8080808080808080ull;
}

inline bool plain_byte(unsigned char b) { return static_cast<unsigned char>(b - 0x10) < 0x70; }

}  // namespace

// Nearly all printed text is printable ASCII, one unit a byte, and is skipped eight bytes at
// a time; line breaks and multi-byte characters are looked at one by one.
OutputPlaces::Place OutputPlaces::at(size_t offset) {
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
    while (i < end && plain_byte(data[i])) ++i;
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

bool SamePlacePoints::add(uint32_t pos, OutputPlaces::Place place) {
  if (place.line != line_ || place.column != column_) {
    line_ = place.line;
    column_ = place.column;
    first_ = pos;
    more_.clear();
    return true;
  }
  if (pos == first_ || std::find(more_.begin(), more_.end(), pos) != more_.end()) return false;
  more_.push_back(pos);
  return true;
}

std::vector<SourceMapPlace> resolve_source_map_places(std::string_view text, std::span<const SourceMapEntry> entries) {
  OutputPlaces places(text);
  SamePlacePoints seen;
  std::vector<SourceMapPlace> out;
  out.reserve(entries.size());
  for (const SourceMapEntry& e : entries) {
    const OutputPlaces::Place p = places.at(e.offset);
    if (seen.add(e.pos, p)) out.push_back(SourceMapPlace{e.pos, p.line, p.column});
  }
  return out;
}

}  // namespace zek
