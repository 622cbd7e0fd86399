#include "codegen/text_writer.h"

#include <cstring>

namespace zek::codegen {

BasicTextWriter::BasicTextWriter(std::string& out, std::vector<SourceMapEntry>* entries,
                                 WriterDialect dialect)
    : out_(out),
      entries_(entries),
      first_entry_(entries ? entries->size() : 0),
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

// Output points only move forward, so an equal (position, line, column) triple can only
// have been recorded at the current output point: the entries recorded there are the last
// ones of the list, and looking through them keeps each triple once, in first-recorded order.
void BasicTextWriter::record_slow(SourcePos pos) {
  for (size_t i = entries_->size(); i > first_entry_; --i) {
    const SourceMapEntry& e = (*entries_)[i - 1];
    if (e.line != line_ || e.column != column_) break;
    if (e.pos == pos.value) return;
  }
  entries_->push_back(SourceMapEntry{pos.value, line_, column_});
}

void BasicTextWriter::start_line() {
  static constexpr char kSpaces[] = "                                                                ";
  size_t width = size_t(indent_) * 4;
  for (size_t left = width; left > 0;) {
    size_t n = left < sizeof(kSpaces) - 1 ? left : sizeof(kSpaces) - 1;
    out_.append(kSpaces, n);
    left -= n;
  }
  at_line_start_ = false;
  if (entries_) {
    column_ += static_cast<uint32_t>(width);
    if (pending_pos_) record(*pending_pos_);
  }
  pending_pos_.reset();
}

// One pass over the text: line breaks ("\n", "\r\n" once, a lone "\r") and the UTF-16 length
// of what follows the last one.
void BasicTextWriter::advance_text(std::string_view text) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  // Nearly all text is printable ASCII, one UTF-16 unit a byte: skip that prefix eight bytes
  // at a time, then a byte at a time, and read the rest (from the first byte that may be a
  // line break or part of a multi-byte character) closely.
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  constexpr uint64_t kHigh = 0x8080808080808080ull;
  size_t i = 0;
  while (i + 8 <= n) {
    uint64_t x;
    std::memcpy(&x, p + i, 8);
    // A byte at or above 0x80, or below 0x10 ('\n' and '\r' among them).
    if (((x - kOnes * 0x10) & ~x & kHigh) | (x & kHigh)) break;
    i += 8;
  }
  while (i < n && static_cast<unsigned char>(p[i] - 0x10) < 0x70) ++i;
  uint32_t line = line_, column = column_ + static_cast<uint32_t>(i);
  for (; i < n; ++i) {
    unsigned char b = p[i];
    if (b == '\n' || (b == '\r' && (i + 1 == n || p[i + 1] != '\n'))) {
      ++line;
      column = 0;
    } else if (b != '\r') {
      column += static_cast<uint32_t>((b & 0xC0) != 0x80) + (b >= 0xF0);
    }
  }
  line_ = line;
  column_ = column;
}

// A literal's start lands on its first character, after the indentation of a fresh line,
// like every other point: a map never points into indentation.
EmitResult BasicTextWriter::write_literal(std::string_view text, SourceSpan span) {
  if (text.empty()) return {};
  if (at_line_start_) start_line();
  record(span.lo);
  out_.append(text);
  if (entries_) {
    advance(text);
    record(span.hi);
  }
  return {};
}

EmitResult BasicTextWriter::write_line() {
  pending_pos_.reset();
  if (at_line_start_) return {};
  out_.push_back('\n');
  if (entries_) {
    ++line_;
    column_ = 0;
  }
  at_line_start_ = true;
  return {};
}

EmitResult BasicTextWriter::add_source_pos(SourcePos pos) {
  if (!entries_) return {};
  if (at_line_start_) {
    pending_pos_ = pos;
  } else {
    record(pos);
  }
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
