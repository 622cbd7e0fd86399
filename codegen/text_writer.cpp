#include "codegen/text_writer.h"

#include "codegen/thread_state.h"
#include "common/diagnostics.h"

#include <algorithm>
#include <array>
#include <type_traits>
#include <bit>
#include <cstring>

namespace zek::codegen {

static_assert(std::is_trivially_copy_constructible_v<EmitResult> && std::is_trivially_move_constructible_v<EmitResult> &&
                  std::is_trivially_destructible_v<EmitResult> && sizeof(EmitResult) <= 16,
              "a printing step's result must fit in two registers");

EmitError::EmitError(std::string text) {
  ThreadState& ts = thread_state();
  std::string& slot = ts.emit_errors[ts.next_emit_error];
  ts.next_emit_error = (ts.next_emit_error + 1) % kEmitErrorSlots;
  slot = std::move(text);
  message = slot.c_str();
}

BasicTextWriter::BasicTextWriter(std::string& out, std::vector<SourceMapEntry>* entries,
                                 WriterDialect dialect)
    : out_(out),
      entries_(entries),
      first_entry_(entries ? entries->size() : 0),
      dialect_(dialect) {}

void BasicTextWriter::grow(size_t more) {
  out_.reserve(std::max(out_.capacity() * 2, out_.size() + more));
}

void BasicTextWriter::append_grown(const char* data, size_t size) {
  grow(size);
  append(data, size);
}

void BasicTextWriter::write_general(std::string_view text, const SourceSpan* span) {
  const bool fresh = at_line_start_;
  const size_t spaces = fresh ? size_t(indent_) * 4 : 0;
  const size_t n = text.size();
  const size_t len = out_.size();
  const size_t at = len + spaces;
  // Shallow indentation is one fixed-width store of the whole run of spaces, which may reach
  // into the text's place (the text is copied over it) or past it: the room covers the run.
  const size_t room = fresh ? std::max(at + n, len + kSpaceRun.size()) : at + n;
  if (room > out_.capacity()) [[unlikely]] grow(room - len);
  out_.resize_and_overwrite(room, [&](char* p, size_t) noexcept {
    if (fresh) {
      if (spaces <= kSpaceRun.size()) [[likely]] {
        std::memcpy(p + len, kSpaceRun.data(), kSpaceRun.size());
      } else {
        std::memset(p + len, ' ', spaces);
      }
    }
    copy_bytes(p + at, text.data(), n);
    return at + n;
  });
  if (fresh) {
    at_line_start_ = false;
    take_waiting_point(at);
  }
  if (span) push_span_points(*span, at, n);
}

// Most lines start shallow with a short text and room taken: the indentation is one
// fixed-width store and the text a few more, and the line's waiting position is recorded last
// (its rare out-of-line step is then the function's last call). (Flattened: the string's and
// the point list's steps are inlined here, where the compiler would call them.)
[[gnu::flatten]] void BasicTextWriter::write_line_start(std::string_view text) {
  const size_t spaces = size_t(indent_) * 4;
  const size_t n = text.size();
  const size_t len = out_.size();
  const size_t room = len + kSpaceRun.size() + n;
  if (spaces > kSpaceRun.size() || n > kShortCopy || room > out_.capacity()) [[unlikely]]
    return write_general(text, nullptr);
  const size_t at = len + spaces;
  out_.resize_and_overwrite(room, [&](char* p, size_t) noexcept {
    std::memcpy(p + len, kSpaceRun.data(), kSpaceRun.size());
    copy_bytes(p + at, text.data(), n);
    return at + n;
  });
  at_line_start_ = false;
  const uint32_t pos = pending_pos_;
  if (pos == 0) return;
  pending_pos_ = 0;
  if (entries_) push_point(pos, at);
}

// Mostly a short text within a line, with room taken, whose span has both ends: the text is
// a few stores, and both points are appended at once when the list has room for them and the
// first is at a new place; anything else takes the general steps.
[[gnu::flatten]] void BasicTextWriter::write_with_points(SourceSpan span, std::string_view text) {
  const size_t n = text.size();
  const size_t at = out_.size();
  if (at_line_start_ || n > kShortCopy || at + n > out_.capacity()) [[unlikely]]
    return write_general(text, &span);
  copy_bytes(extend(n), text.data(), n);
  push_span_pair(span, at, n);
}

void BasicTextWriter::push_span_points(SourceSpan span, size_t at, size_t n) {
  if (span.lo.value != 0) push_point(span.lo.value, at);
  if (span.hi.value != 0) push_point(span.hi.value, at + n);
}

// Output offsets only move forward, so an equal (position, offset) pair can only have been
// recorded at the current output point: the entries recorded there are the last ones of the
// list, and looking through them keeps each pair once, in first-recorded order.
//
// Mostly a point at the place of the last one (which push_point found to hold another
// position) where that one is the only entry there and the run's point room lasts: a new pair,
// stored here in a step that needs no registers saved. Anything else takes record_general.
void BasicTextWriter::record_slow(uint32_t pos, size_t at) {
  if (pt_ != pt_end_) [[likely]] {
    // At a line start no point may stand at the last point's place (see last_point_at_).
    const size_t n = size_t(pt_ - entries_->data());
    if (n > first_entry_ && pt_[-1].offset == at) {
      // Mostly the very last point again.
      if (pt_[-1].pos == pos) return;
      if (n < first_entry_ + 2 || pt_[-2].offset != at) {
        *pt_++ = SourceMapEntry{pos, static_cast<uint32_t>(at)};
        return;
      }
    }
  }
  record_general(pos, at);
}

// The list's growth is here too, so that appending to a list with room needs no registers saved.
void BasicTextWriter::record_general(uint32_t pos, size_t at) {
  if (at > UINT32_MAX) {
    points_overflowed_ = true;
    if (waiting_at_ == at) waiting_at_ = SIZE_MAX;
    return;
  }
  if (at == last_point_at_) {
    const SourceMapEntry* own = entries_->data() + first_entry_;
    for (const SourceMapEntry* e = entries_->data() + point_count(); e > own; --e) {
      if (e[-1].offset != at) break;
      if (e[-1].pos == pos) return;
    }
  }
  last_point_at_ = at;
  append_point(SourceMapEntry{pos, static_cast<uint32_t>(at)});
}

namespace {
// The point room a run takes at a time: the list's length grows by this many empty points
// (copied from a block of them, which warms the lines the points are then written to), within
// its capacity.
constexpr size_t kPointChunk = 256;
const SourceMapEntry kNoPoints[kPointChunk] = {};

// Lengthens the list by empty points up to `size`, or less where its capacity ends.
void add_point_room(std::vector<SourceMapEntry>& v, size_t size) {
  const size_t more = std::min(v.capacity(), size) - v.size();
  v.insert(v.end(), kNoPoints, kNoPoints + more);
}
}  // namespace

void BasicTextWriter::append_point(SourceMapEntry e) {
  std::vector<SourceMapEntry>& v = *entries_;
  if (runs_ == 0) return v.push_back(e);
  const size_t used = size_t(pt_ - v.data());
  if (used == v.size()) {
    // The room is used up: another chunk, the capacity doubling when it runs out.
    if (used == v.capacity()) v.reserve(std::max(v.capacity() * 2, used + kPointChunk));
    add_point_room(v, used + kPointChunk);
  }
  v[used] = e;
  pt_ = v.data() + used + 1;
  adopt_point_room();
}

void BasicTextWriter::adopt_point_room() {
  pt_end_ = room_ <= UINT32_MAX ? entries_->data() + entries_->size() : pt_;
}

// ---- runs
namespace {
// Sets a text's length without touching its bytes (within its capacity).
void set_length(std::string& s, size_t n) {
  s.resize_and_overwrite(n, [](char*, size_t m) noexcept { return m; });
}
}  // namespace

void BasicTextWriter::take_room() {
  pos_ = out_.size();
  adopt_room();
  text_at_ = SIZE_MAX;
  if (entries_) {
    // The point room: a chunk of the list's capacity, where it has any.
    std::vector<SourceMapEntry>& v = *entries_;
    const size_t used = v.size();
    add_point_room(v, used + kPointChunk);
    pt_ = v.data() + used;
    adopt_point_room();
  }
  if (!at_line_start_) return;
  line_start_ = pos_;
  place_indent();
  const uint32_t pos = pending_pos_;
  pending_pos_ = 0;
  if (entries_ && pos != 0) set_waiting_point(pos);
}

void BasicTextWriter::give_back_room() {
  if (entries_) {
    // The list is cut to its points, and written as a list again.
    entries_->resize(size_t(pt_ - entries_->data()));
    pt_ = pt_end_ = nullptr;
  }
  at_line_start_ = pos_ == text_at_;
  if (at_line_start_) {
    // The line's indentation goes, and its waiting position waits again; no point stands at
    // or after the line start, which the text no longer reaches.
    if (waiting_at_ == pos_) {
      pending_pos_ = entries_->back().pos;
      drop_waiting_point();
    }
    last_point_at_ = SIZE_MAX;
    pos_ = line_start_;
  }
  set_length(out_, pos_);
  base_ = nullptr;
  pos_ = 0;
  room_ = 0;
  text_at_ = SIZE_MAX;
}

void BasicTextWriter::adopt_room() {
  set_length(out_, out_.capacity());
  base_ = out_.data();
  room_ = out_.size();
}

void BasicTextWriter::make_room(size_t total) {
  if (total <= room_) return;
  // Only the text written so far is copied into the new room, and at a line start the spaces
  // that a change of level may take.
  set_length(out_, pos_ == text_at_ ? std::min(room_, std::max(pos_, line_start_ + kSpaceRun.size())) : pos_);
  out_.reserve(std::max(room_ * 2, total));
  adopt_room();
  if (entries_) adopt_point_room();
}

void BasicTextWriter::place_indent() {
  const size_t spaces = size_t(indent_) * 4;
  make_room(line_start_ + std::max(spaces, kSpaceRun.size()));
  if (spaces <= kSpaceRun.size()) [[likely]] {
    std::memcpy(base_ + line_start_, kSpaceRun.data(), kSpaceRun.size());
  } else {
    std::memset(base_ + line_start_, ' ', spaces);
  }
  pos_ = text_at_ = last_point_at_ = line_start_ + spaces;
}

void BasicTextWriter::reindent_slow() {
  const size_t was = pos_;
  place_indent();
  if (waiting_at_ != was) return;
  // The waiting point moves with the line's text.
  if (pos_ > UINT32_MAX) [[unlikely]] {
    drop_waiting_point();
    points_overflowed_ = true;
    return;
  }
  pt_[-1].offset = static_cast<uint32_t>(pos_);
  waiting_at_ = last_point_at_ = pos_;
}

// Nothing else is recorded at a line start, so a point there is at a new place (a point that
// the list cannot hold clears waiting_at_ again, see record_slow).
void BasicTextWriter::set_waiting_point(uint32_t pos) {
  if (waiting_at_ == pos_) {
    if (pos == 0) return drop_waiting_point();
    pt_[-1].pos = pos;
    return;
  }
  if (pos == 0) return;
  waiting_at_ = pos_;
  store_point(pos, pos_);
}

// Nothing else is recorded at a line start, so a point there that does not replace the
// waiting one is at a new place.
void BasicTextWriter::line_start_point(uint32_t pos, size_t at) {
  if (waiting_at_ == at) {
    pt_[-1].pos = pos;
    return;
  }
  waiting_at_ = at;
  store_point(pos, at);
}

// Away from a line start, the last point's place holds the list's last point (this writer's):
// mostly a point at a node's start, met again at its first text.
void BasicTextWriter::point_at_last(uint32_t pos, size_t at) {
  if (at == text_at_) return line_start_point(pos, at);
  if (pt_[-1].pos == pos) return;
  record_slow(pos, at);
}

// Nothing is recorded at or after the waiting point's place but the point itself, so no point
// is found there again.
void BasicTextWriter::drop_waiting_point() {
  if (runs_ != 0) {
    --pt_;
  } else {
    entries_->pop_back();
  }
  waiting_at_ = SIZE_MAX;
  // Still at the line start.
  last_point_at_ = text_at_;
}

void BasicTextWriter::run_write_general(std::string_view text, const SourceSpan* span) {
  if (text.empty()) return;
  if (runs_ == 0) [[unlikely]] internal_error("the text writer was written through a run that is not open");
  const size_t n = text.size();
  const size_t at = pos_;
  make_room(at + n);
  copy_bytes(base_ + at, text.data(), n);
  pos_ = at + n;
  if (span) push_span_points(*span, at, n);
}

void BasicTextWriter::run_word_slow(uint64_t bytes, size_t n) {
  char text[8];
  std::memcpy(text, &bytes, 8);
  run_write_general(std::string_view(text, n), nullptr);
}

void BasicTextWriter::run_newline() {
  if (runs_ == 0) [[unlikely]] internal_error("the text writer was written through a run that is not open");
  make_room(pos_ + 1);
  base_[pos_++] = '\n';
  line_start_ = pos_;
  place_indent();
}

// Mostly a short text whose span has both ends: the text is a few stores, and both points are
// appended at once when the list has room for them and the first is at a new place; anything
// else takes the general steps.
void BasicTextWriter::run_write_with_points(SourceSpan span, std::string_view text) {
  const size_t n = text.size();
  const size_t at = pos_;
  // Everything else takes one out-of-line step, so that this one saves no registers. (Within
  // the point room every offset in the text's room fits a point.)
  if (n - 1 >= kShortCopy || at + n > room_ || span.lo.value == 0 || span.hi.value == 0 || at == last_point_at_ ||
      pt_end_ - pt_ < 2) [[unlikely]]
    return run_write_spanned_slow(span, text);
  copy_short(base_ + at, text.data(), n);
  pos_ = at + n;
  last_point_at_ = at + n;
  pt_[0] = SourceMapEntry{span.lo.value, static_cast<uint32_t>(at)};
  pt_[1] = SourceMapEntry{span.hi.value, static_cast<uint32_t>(at + n)};
  pt_ += 2;
}

// Mostly a text after a point at the same place (a node's start, then its first text): the
// text, then the span's ends one by one.
void BasicTextWriter::run_write_spanned_slow(SourceSpan span, std::string_view text) {
  const size_t n = text.size();
  const size_t at = pos_;
  if (n - 1 >= kShortCopy || at + n > room_) return run_write_general(text, &span);
  copy_short(base_ + at, text.data(), n);
  pos_ = at + n;
  push_span_points(span, at, n);
}

void BasicTextWriter::reserve_for(SourceSpan module, size_t text_eighths) {
  // About one point for every five source bytes; the room is taken at once, which spares the
  // copies and the peak of growing step by step. A module built by passes may carry any span,
  // so the estimate is capped.
  constexpr size_t kMaxEstimate = size_t(32) << 20;
  if (module.lo.value == 0 || module.lo.is_reserved() || module.hi.value <= module.lo.value) return;
  const size_t source = std::min<size_t>(std::max<size_t>(module.hi.value - module.lo.value, source_bytes_), kMaxEstimate);
  const size_t more = source * text_eighths / 8;
  if (runs_ != 0) {
    make_room(pos_ + more);
  } else {
    out_.reserve(out_.size() + more);
  }
  if (!entries_) return;
  const size_t points = point_count();
  // A small module has more points for its size (short lines, each name a point): a list grown
  // for them would take a block of a whole chunk of points more.
  entries_->reserve(points + source / 4 + kPointChunk / 4);
  if (runs_ != 0) {
    pt_ = entries_->data() + points;
    adopt_point_room();
  }
}

std::string_view BasicTextWriter::kotlin_operator_text(std::string_view text) {
  if (text == "&") return "and";
  if (text == "|") return "or";
  if (text == "^") return "xor";
  if (text == "<<") return "shl";
  if (text == ">>") return "shr";
  if (text == ">>>") return "ushr";
  return text;
}

EmitResult BasicTextWriter::write_kotlin_operator(std::string_view text, OptSpan span) {
  return write(span, kotlin_operator_text(text));
}

}  // namespace zek::codegen
