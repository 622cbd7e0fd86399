/*
 * Keeps comments in two maps keyed by position, changed only under the lock. An add updates one
 * map, that side's filter and the shared ordered position list, then publishes the new count for
 * the lock-free empty check. A take removes the map entry and republishes the count but leaves the
 * filter and the list alone, so both may name positions that hold nothing and queries look in the
 * maps again.
 */
#include "common/comments.h"

#include <algorithm>

namespace zek {

void CommentStore::add_leading(SourcePos pos, Comment c) {
  std::lock_guard lock(mu_);
  leading_[pos.value].push_back(std::move(c));
  leading_filter_.add(pos.value);
  note_position(pos.value);
  count_positions();
}
void CommentStore::add_trailing(SourcePos pos, Comment c) {
  std::lock_guard lock(mu_);
  trailing_[pos.value].push_back(std::move(c));
  trailing_filter_.add(pos.value);
  note_position(pos.value);
  count_positions();
}
void CommentStore::add_leading_list(SourcePos pos, std::vector<Comment> list) {
  std::lock_guard lock(mu_);
  // An empty list still creates an entry here, which counts towards positions_ although has_locked
  // and next_held_locked treat it as holding nothing.
  auto& v = leading_[pos.value];
  leading_filter_.add(pos.value);
  note_position(pos.value);
  for (auto& c : list) v.push_back(std::move(c));
  count_positions();
}
void CommentStore::add_trailing_list(SourcePos pos, std::vector<Comment> list) {
  std::lock_guard lock(mu_);
  auto& v = trailing_[pos.value];
  trailing_filter_.add(pos.value);
  note_position(pos.value);
  for (auto& c : list) v.push_back(std::move(c));
  count_positions();
}
bool CommentStore::has_locked(const Map& map, SourcePos pos) const {
  std::lock_guard lock(mu_);
  auto it = map.find(pos.value);
  return it != map.end() && !it->second.empty();
}
std::vector<Comment> CommentStore::get_locked(const Map& map, SourcePos pos) const {
  std::lock_guard lock(mu_);
  auto it = map.find(pos.value);
  return it == map.end() ? std::vector<Comment>{} : it->second;
}
std::optional<std::vector<Comment>> CommentStore::take_locked(Map& map, SourcePos pos) {
  std::lock_guard lock(mu_);
  auto it = map.find(pos.value);
  if (it == map.end()) return std::nullopt;
  auto v = std::move(it.value());
  // No one walks the maps, so their order never shows: the quick erase keeps a take O(1).
  map.unordered_erase(it);
  count_positions();
  return v;
}
uint32_t CommentStore::next_held_locked(uint32_t pos) const {
  std::lock_guard lock(mu_);
  auto held = [](const Map& map, uint32_t at) {
    auto it = map.find(at);
    return it != map.end() && !it->second.empty();
  };
  // Positions whose comments were taken stay in the list, so each candidate is looked up in the
  // maps until one holds some.
  for (auto it = std::lower_bound(positions_in_order_.begin(), positions_in_order_.end(), pos);
       it != positions_in_order_.end(); ++it) {
    if (held(leading_, *it) || held(trailing_, *it)) return *it;
  }
  return UINT32_MAX;
}
void CommentStore::note_position(uint32_t pos) {
  additions_.fetch_add(1, std::memory_order_release);
  if (positions_in_order_.empty() || positions_in_order_.back() < pos) {
    positions_in_order_.push_back(pos);
    return;
  }
  auto it = std::lower_bound(positions_in_order_.begin(), positions_in_order_.end(), pos);
  // The last position is at least pos here, so the search cannot reach end(). With 10 and 30
  // listed, 20 goes in before 30, and a second 30 changes nothing.
  if (*it != pos) positions_in_order_.insert(it, pos);
}
void CommentStore::clear() {
  std::lock_guard lock(mu_);
  leading_.clear();
  trailing_.clear();
  positions_in_order_.clear();
  leading_filter_.reset();
  trailing_filter_.reset();
  count_positions();
}

// A position in both maps counts twice, which is harmless to empty(), as it only tests for zero.
void CommentStore::count_positions() { positions_.store(leading_.size() + trailing_.size(), std::memory_order_release); }

}  // namespace zek
