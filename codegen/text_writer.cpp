#include "codegen/text_writer.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace zek::codegen {

BasicTextWriter::BasicTextWriter(std::string& out, std::vector<SourceMapEntry>* entries,
                                 WriterDialect dialect)
    : out_(out),
      entries_(entries),
      first_entry_(entries ? entries->size() : 0),
      base_(out.size()),
      scanned_(out.size()),
      dialect_(dialect) {}

std::pair<size_t, size_t> count_line_breaks(std::string_view text) {
  size_t count = 0, after = 0;
  const char* p = text.data();
  size_t n = text.size();
  for (size_t i = 0; i < n; ++i) {
    char c = p[i];
    if (c == '\n') {
      ++count;
      after = i + 1;
    } else if (c == '\r' && (i + 1 == n || p[i + 1] != '\n')) {
      ++count;
      after = i + 1;
    }
  }
  return {count, after};
}

void BasicTextWriter::record_point(uint32_t pos) {
  sync();
  // A point at the place of the last one may repeat it; elsewhere the place is new, but for
  // a column 0 that a "\r" and then a "\n" written apart both lead to.
  if (out_.size() == last_point_at_ || (column_ == 0 && last_point_at_ != SIZE_MAX)) [[unlikely]] {
    return record_slow(pos);
  }
  last_point_at_ = out_.size();
  push_point(pos);
}

// The list's growth is a call of its own, so that appending to a list with room (the common
// case) needs no registers saved.
void BasicTextWriter::push_point(uint32_t pos) {
  std::vector<SourceMapEntry>& v = *entries_;
  if (v.size() == v.capacity()) [[unlikely]] return grow_points(pos);
  v.push_back(SourceMapEntry{pos, line_, column_});
}

void BasicTextWriter::grow_points(uint32_t pos) { entries_->push_back(SourceMapEntry{pos, line_, column_}); }

// Output points only move forward, so an equal (position, line, column) triple can only
// have been recorded at the current output point: the entries recorded there are the last
// ones of the list, and looking through them keeps each triple once, in first-recorded order.
void BasicTextWriter::record_slow(uint32_t pos) {
  for (size_t i = entries_->size(); i > first_entry_; --i) {
    const SourceMapEntry& e = (*entries_)[i - 1];
    if (e.line != line_ || e.column != column_) break;
    if (e.pos == pos) return;
  }
  last_point_at_ = out_.size();
  push_point(pos);
}

void BasicTextWriter::start_line() {
  const size_t width = size_t(indent_) * 4;
  const bool counted = scanned_ == out_.size();
  out_.append(width, ' ');
  at_line_start_ = false;
  if (!entries_) return;
  if (counted) {
    column_ += static_cast<uint32_t>(width);
    scanned_ = out_.size();
  }
  if (pending_pos_ != 0) {
    const uint32_t pos = pending_pos_;
    pending_pos_ = 0;
    record_point(pos);
  }
}

namespace {

inline bool plain_byte(unsigned char b) { return static_cast<unsigned char>(b - 0x10) < 0x70; }

}  // namespace

// Counts the text written since the last count: line breaks ("\n", "\r\n" once, a lone "\r")
// and the UTF-16 length of what follows the last one. Nearly all of it is printable ASCII, one
// unit a byte, and is skipped eight bytes at a time.
void BasicTextWriter::scan(size_t end) const {
  const unsigned char* data = reinterpret_cast<const unsigned char*>(out_.data());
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
      if (i == base_ || data[i - 1] != '\r') ++line;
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
  if (!entries_) {
    out_.push_back('\n');
    return {};
  }
  // The line is counted here, so the next line's points count only their own text.
  sync();
  const bool after_cr = out_.size() > base_ && out_.back() == '\r';
  out_.push_back('\n');
  if (!after_cr) ++line_;
  column_ = 0;
  scanned_ = out_.size();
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
