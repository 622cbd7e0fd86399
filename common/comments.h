#pragma once
// The comment store: leading and trailing comments keyed by source position. The lexer
// fills it; passes and printers read it. One store is shared by the tasks of a platform
// environment, so every operation that reads or changes the maps takes the store's lock.
//
// Printers ask for comments at nearly every position they print, and almost every answer is
// "none". A lock-free filter of the positions that were ever given comments answers most of
// those queries without the lock: a position the filter has never seen has no comments.
#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include <tsl/ordered_map.h>

#include "common/shared_text.h"
#include "common/span.h"

namespace zek {

enum class CommentKind : uint8_t { Line, Block };

struct Comment {
  CommentKind kind = CommentKind::Line;
  SourceSpan span;
  SharedText text;  // without the comment markers
};

class CommentStore {
 public:
  void add_leading(SourcePos pos, Comment c);
  void add_trailing(SourcePos pos, Comment c);
  void add_leading_list(SourcePos pos, std::vector<Comment> list);
  void add_trailing_list(SourcePos pos, std::vector<Comment> list);
  // The "nothing here" answers are inline: they cost a load and a test.
  bool has_leading(SourcePos pos) const {
    return leading_filter_.may_contain(pos.value) && has_locked(leading_, pos);
  }
  bool has_trailing(SourcePos pos) const {
    return trailing_filter_.may_contain(pos.value) && has_locked(trailing_, pos);
  }
  std::vector<Comment> get_leading(SourcePos pos) const {
    if (!leading_filter_.may_contain(pos.value)) return {};
    return get_locked(leading_, pos);
  }
  std::vector<Comment> get_trailing(SourcePos pos) const {
    if (!trailing_filter_.may_contain(pos.value)) return {};
    return get_locked(trailing_, pos);
  }
  std::optional<std::vector<Comment>> take_leading(SourcePos pos) {
    if (!leading_filter_.may_contain(pos.value)) return std::nullopt;
    return take_locked(leading_, pos);
  }
  std::optional<std::vector<Comment>> take_trailing(SourcePos pos) {
    if (!trailing_filter_.may_contain(pos.value)) return std::nullopt;
    return take_locked(trailing_, pos);
  }
  // The first position from `pos` on that holds comments now (UINT32_MAX: none). A printer
  // that finds none in a node's span prints the node as it prints without a store.
  uint32_t next_held_from(SourcePos pos) const {
    if (empty()) return UINT32_MAX;
    return next_held_locked(pos.value);
  }
  // How many times comments were added: an answer about the positions that hold
  // comments stays true while this count is unchanged (taking comments only makes it truer).
  uint64_t additions() const { return additions_.load(std::memory_order_acquire); }
  void clear();
  // Whether no position holds comments now (one atomic load, no lock): a printer that finds
  // the store empty skips every comment step.
  bool empty() const { return positions_.load(std::memory_order_acquire) == 0; }

 private:
  // One bit per hashed position, set (under the lock) when the position gets an entry and
  // cleared only by clear(). A clear bit means the position has no entry; a set bit may be a
  // collision or a taken entry, and the query then looks in the map under the lock. A bit is
  // set before the lock is released, so a query that misses it is ordered before that add.
  class PosFilter {
   public:
    void add(uint32_t pos) {
      const uint32_t h = hash(pos);
      words_[h >> 6].fetch_or(uint64_t(1) << (h & 63), std::memory_order_release);
    }
    bool may_contain(uint32_t pos) const {
      const uint32_t h = hash(pos);
      return (words_[h >> 6].load(std::memory_order_acquire) >> (h & 63)) & 1;
    }
    void reset() {
      for (auto& w : words_) w.store(0, std::memory_order_release);
    }

   private:
    static constexpr uint32_t kBits = 1u << 15;
    static uint32_t hash(uint32_t pos) { return (pos * 0x9E3779B1u) >> (32 - 15); }
    std::array<std::atomic<uint64_t>, kBits / 64> words_{};
  };

  using Map = tsl::ordered_map<uint32_t, std::vector<Comment>>;
  bool has_locked(const Map& map, SourcePos pos) const;
  std::vector<Comment> get_locked(const Map& map, SourcePos pos) const;
  std::optional<std::vector<Comment>> take_locked(Map& map, SourcePos pos);
  uint32_t next_held_locked(uint32_t pos) const;
  // Notes that `pos` was given comments (under the lock).
  void note_position(uint32_t pos);

  // Publishes the count of positions in both maps; every change calls it under the lock.
  void count_positions();

  mutable std::mutex mu_;
  // The positions in both maps, as of the last change.
  std::atomic<size_t> positions_{0};
  std::atomic<uint64_t> additions_{0};
  Map leading_;
  Map trailing_;
  // Every position ever given comments (until clear()), in increasing order and once each: the
  // range query looks up the few that fall in its range. The lexer adds in source order, so a
  // new position mostly goes at the end.
  std::vector<uint32_t> positions_in_order_;
  PosFilter leading_filter_;
  PosFilter trailing_filter_;
};

}  // namespace zek
