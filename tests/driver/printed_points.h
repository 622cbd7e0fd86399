#pragma once
// Hand-made source-map points for the map tests: a printed text of plain lines, and points
// given by their output line and column in it.
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "common/source_map_entry.h"

namespace zek::testing {

// Eight lines of 40 plain characters each.
inline std::string plain_lines() {
  std::string text;
  for (int i = 0; i < 8; ++i) text.append(40, 'a').push_back('\n');
  return text;
}

// The points at those places of a text of plain lines, as the writer records them (byte offsets).
inline std::vector<SourceMapEntry> points_at(std::string_view text, std::initializer_list<SourceMapPlace> places) {
  std::vector<SourceMapEntry> out;
  for (const SourceMapPlace& p : places) {
    size_t offset = 0;
    for (uint32_t line = 0; line < p.line; ++line) offset = text.find('\n', offset) + 1;
    out.push_back(SourceMapEntry{p.pos, static_cast<uint32_t>(offset + p.column)});
  }
  return out;
}

}  // namespace zek::testing
