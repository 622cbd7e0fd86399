/*
 * Resolves recorded points to lines and columns in entry order, dropping a position repeated at
 * the same place.
 */
#include "common/source_map_entry.h"

namespace zek {

// With positions 5, 7, 7 at one place, add keeps 5 itself; the first 7 is stored here, the second
// rejected.
bool SamePlacePoints::more_of(uint32_t pos) {
  if (more_place_ != place_) {
    more_place_ = place_;
    more_.clear();
  }
  if (std::find(more_.begin(), more_.end(), pos) != more_.end()) return false;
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
