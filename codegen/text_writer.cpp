#include "codegen/text_writer.h"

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
  thread_local std::array<std::string, kEmitErrorSlots> slots;
  thread_local size_t next = 0;
  std::string& slot = slots[next];
  next = (next + 1) % kEmitErrorSlots;
  slot = std::move(text);
  message = slot.c_str();
}

BasicTextWriter::BasicTextWriter(std::string& out, std::vector<SourceMapEntry>* entries,
                                 WriterDialect dialect)
    : out_(out),
      entries_(entries),
      first_entry_(entries ? entries->size() : 0),
      dialect_(dialect) {}

void BasicTextWriter::record_point(uint32_t pos) { push_point(pos); }

void BasicTextWriter::push_point(uint32_t pos) {
  const size_t at = out_.size();
  std::vector<SourceMapEntry>& v = *entries_;
  // A point at the place of the last one may repeat it (mostly the very last point); a point
  // beyond what an offset can hold is not kept (the print then fails, see points_overflowed).
  if (at == last_point_at_) [[unlikely]] {
    if (v.back().pos == pos) return;
    return record_slow(pos);
  }
  if (at > UINT32_MAX || v.size() == v.capacity()) [[unlikely]]
    return record_slow(pos);
  last_point_at_ = at;
  v.push_back(SourceMapEntry{pos, static_cast<uint32_t>(at)});
}

void BasicTextWriter::append_any(std::string_view text) {
  const size_t len = out_.size();
  if (text.size() > out_.capacity() - len) [[unlikely]] grow(text.size());
  out_.resize_and_overwrite(len + text.size(), [&](char* p, size_t n) noexcept {
    std::memcpy(p + len, text.data(), text.size());
    return n;
  });
}

void BasicTextWriter::grow(size_t more) {
  out_.reserve(std::max(out_.capacity() * 2, out_.size() + more));
}

void BasicTextWriter::write_with_points(SourceSpan span, std::string_view text) {
  if (at_line_start_) start_line();
  if (span.lo.value != 0) push_point(span.lo.value);
  append(text);
  if (span.hi.value != 0) push_point(span.hi.value);
}

// Output offsets only move forward, so an equal (position, offset) pair can only have been
// recorded at the current output point: the entries recorded there are the last ones of the
// list, and looking through them keeps each pair once, in first-recorded order. The list's
// growth is here too, so that appending to a list with room needs no registers saved.
void BasicTextWriter::record_slow(uint32_t pos) {
  const size_t at = out_.size();
  if (at > UINT32_MAX) {
    points_overflowed_ = true;
    return;
  }
  if (at == last_point_at_) {
    for (size_t i = entries_->size(); i > first_entry_; --i) {
      const SourceMapEntry& e = (*entries_)[i - 1];
      if (e.offset != at) break;
      if (e.pos == pos) return;
    }
  }
  last_point_at_ = at;
  entries_->push_back(SourceMapEntry{pos, static_cast<uint32_t>(at)});
}

void BasicTextWriter::start_line() {
  out_.append(size_t(indent_) * 4, ' ');
  at_line_start_ = false;
  if (pending_pos_ != 0) {
    const uint32_t pos = pending_pos_;
    pending_pos_ = 0;
    record(SourcePos(pos));
  }
}

void BasicTextWriter::reserve_for(SourceSpan module, size_t text_eighths) {
  // About one point for every five source bytes; the room is taken at once, which spares the
  // copies and the peak of growing step by step. A module built by passes may carry any span,
  // so the estimate is capped.
  constexpr size_t kMaxEstimate = size_t(32) << 20;
  if (module.lo.value == 0 || module.lo.is_reserved() || module.hi.value <= module.lo.value) return;
  const size_t source = std::min<size_t>(module.hi.value - module.lo.value, kMaxEstimate);
  out_.reserve(out_.size() + source * text_eighths / 8);
  if (entries_) entries_->reserve(entries_->size() + source / 4);
}

EmitResult BasicTextWriter::write_line() {
  pending_pos_ = 0;
  if (at_line_start_) return {};
  at_line_start_ = true;
  out_.push_back('\n');
  return {};
}

EmitResult BasicTextWriter::write_operator(std::string_view text, OptSpan span) {
  if (dialect_ == WriterDialect::Kotlin) {
    if (text == "&") text = "and";
    else if (text == "|") text = "or";
    else if (text == "^") text = "xor";
    else if (text == "<<") text = "shl";
    else if (text == ">>") text = "shr";
    else if (text == ">>>") text = "ushr";
  }
  return write(span, text);
}

}  // namespace zek::codegen
