#include "codegen/text_writer.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace zek::codegen {

namespace {

constexpr uint64_t kHighBits = 0x8080808080808080ull;

// The high bit of every byte of `x` that the column count must look at closely: a byte of a
// multi-byte character (0x80 and up) or a control byte below 0x10 ('\n' and '\r' among them).
// Exact for each byte: no carry crosses from one byte into the next.
inline uint64_t close_look_bytes(uint64_t x) {
  const uint64_t upper_bits_set = (x & 0x7070707070707070ull) + 0x7F7F7F7F7F7F7F7Full;
  return (x | ~upper_bits_set) & kHighBits;
}

// Whether the last `n` (1 to 8) bytes before `end` are all printable ASCII; the eight bytes
// before `end` must be readable.
inline bool plain_tail(const char* end, size_t n) {
  uint64_t x;
  std::memcpy(&x, end - 8, 8);
  return (close_look_bytes(x) >> (8 * (8 - n))) == 0;
}

inline bool plain_byte(unsigned char b) { return static_cast<unsigned char>(b - 0x10) < 0x70; }

}  // namespace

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
  const size_t end = out_.size();
  if (end != scanned_) {
    // The usual few bytes since the last point: one load of the eight bytes that end there.
    const size_t n = end - scanned_;
    if (n <= 8 && end >= 8 && plain_tail(out_.data() + end, n)) {
      column_ += static_cast<uint32_t>(n);
      scanned_ = end;
    } else {
      scan(end);
    }
  }
  if (has_own_points_) {
    const SourceMapEntry& last = entries_->back();
    if (last.line == line_ && last.column == column_) return record_slow(pos);
  }
  has_own_points_ = true;
  entries_->push_back(SourceMapEntry{pos, line_, column_});
}

// Output points only move forward, so an equal (position, line, column) triple can only
// have been recorded at the current output point: the entries recorded there are the last
// ones of the list, and looking through them keeps each triple once, in first-recorded order.
void BasicTextWriter::record_slow(uint32_t pos) {
  for (size_t i = entries_->size(); i > first_entry_; --i) {
    const SourceMapEntry& e = (*entries_)[i - 1];
    if (e.line != line_ || e.column != column_) break;
    if (e.pos == pos) return;
  }
  entries_->push_back(SourceMapEntry{pos, line_, column_});
}

void BasicTextWriter::start_line() {
  out_.append(size_t(indent_) * 4, ' ');
  at_line_start_ = false;
  if (pending_pos_ != 0) {
    const uint32_t pos = pending_pos_;
    pending_pos_ = 0;
    record_point(pos);
  }
}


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
  out_.push_back('\n');
  at_line_start_ = true;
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
