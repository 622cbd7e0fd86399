/*
 * Registers source texts in one shared 32-bit position space and turns positions back into files,
 * lines, columns and text. The map finds the file by binary search on start positions, then the
 * file finds the line by binary search on its line starts. Columns have to be counted character by
 * character, so long lines get recorded points to start from, and each thread carries its last
 * count forward. Line tables and column points are built on first use under once flags, while the
 * map's list of files is guarded by a reader-writer lock.
 */
#include "common/source_files.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <mutex>

#include <unicode/uchar.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "common/thread_context.h"
#include "common/utf8.h"

namespace zek {

// ---------------------------------------------------------------------------------------
// SourceName

std::string SourceName::display() const {
  switch (kind_) {
    case Kind::Real: {
      std::string out;
      out.reserve(text_.size());
      size_t i = 0;
      while (i < text_.size()) {
        size_t at = i;
        char32_t c = utf8::decode(text_, i);
        // The decoder gives U+FFFD for malformed bytes as well as for a real, three-byte U+FFFD in
        // the path. The test tells them apart: the real one is copied with its own bytes below, a
        // malformed one is replaced here.
        if (c == utf8::kReplacement && !(i - at == 3 && text_.compare(at, 3, "\xEF\xBF\xBD") == 0)) {
          utf8::append(out, utf8::kReplacement);
        } else {
          out.append(text_, at, i - at);
        }
      }
      return out;
    }
    case Kind::Custom: return text_;
    case Kind::Anon: return "<anon>";
  }
  return text_;
}

std::optional<std::string> SourceName::diagnostic_name() const {
  if (kind_ == Kind::Anon) return std::nullopt;
  return display();
}

// ---------------------------------------------------------------------------------------
// SourceFile

SourceFile::SourceFile(SourceName name, std::string text, SourcePos start)
    : name_(std::move(name)), text_(std::move(text)), start_(start) {}

const SourceFile::Lines& SourceFile::lines() const {
  // The method is const and files are shared between threads, so the mutable table is filled under
  // the once flag. Later callers see the finished table without taking a lock.
  std::call_once(lines_once_, [this] { scan_lines(); });
  return lines_;
}

void SourceFile::scan_lines() const {
  std::vector<SourcePos>& starts = lines_.starts;
  std::vector<MultiByteChar>& multibyte = lines_.multibyte;
  const size_t n = text_.size();
  const char* s = text_.data();
  // Room for lines of 32 bytes on average, as most source has: the table then grows at most
  // once or twice instead of from one line on.
  starts.reserve(n / 32 + 2);
  // The first line starts at the file's start even when the text is empty, so the table is never
  // empty; line_index relies on that. A text that ends in a line feed gets a last, empty line
  // starting at end_pos().
  starts.push_back(start_);
  // Sixteen or eight bytes at a time while they are ASCII: only the line feeds in a block need
  // a look. The first byte of a wider character drops to the byte-wise decode below.
  constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
  constexpr uint64_t kHigh = 0x8080808080808080ull;
  constexpr uint64_t kFeeds = 0x0A0A0A0A0A0A0A0Aull;
  size_t i = 0;
  while (i < n) {
#if defined(__SSE2__)
    if (i + 16 <= n) {
      __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
      // A set bit marks a byte of 0x80 or more. Such a block is left to the narrower steps below,
      // which may still take its first eight bytes at once.
      if (_mm_movemask_epi8(block) == 0) {
        auto feeds = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_set1_epi8('\n'))));
        while (feeds) {
          // One mask bit stands for one byte, and a line starts after its feed. With i = 16 and a
          // feed at byte 5 of the block, the new line starts at offset 16 + 5 + 1 = 22.
          size_t at = i + static_cast<size_t>(std::countr_zero(feeds)) + 1;
          starts.push_back(SourcePos(start_.value + static_cast<uint32_t>(at)));
          // Clears the lowest set bit, so feeds are taken from left to right and the starts stay
          // ascending, as the binary searches need.
          feeds &= feeds - 1;
        }
        i += 16;
        continue;
      }
    }
#endif
    if (i + 8 <= n) {
      uint64_t w;
      std::memcpy(&w, s + i, 8);
      if ((w & kHigh) == 0) {
        // The high bit of each byte equal to '\n', exactly (no borrow crosses bytes).
        uint64_t x = w ^ kFeeds;
        // A feed byte is 0 in x: 0 + 0x7F stays 0x7F and inverts to 0x80. For 'a' (0x61), x is
        // 0x6B, the sum 0xEA, the OR gives 0xFF and the result is 0. A byte's sum is at most 0xFE,
        // so nothing carries into the next byte.
        uint64_t feeds = ~(((x & kLow7) + kLow7) | x | kLow7);
        while (feeds) {
          // The marker is the top bit of its byte, so bit 47 gives 47 >> 3 = byte 5. Taking the
          // lowest byte as the first in the text relies on little-endian order.
          size_t at = i + (static_cast<size_t>(std::countr_zero(feeds)) >> 3) + 1;
          starts.push_back(SourcePos(start_.value + static_cast<uint32_t>(at)));
          feeds &= feeds - 1;
        }
        i += 8;
        continue;
      }
    }
    auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      ++i;
      if (b == '\n') starts.push_back(SourcePos(start_.value + static_cast<uint32_t>(i)));
      continue;
    }
    // Decoding moves i past the character, so its start is kept to get the length and the
    // position.
    size_t at = i;
    utf8::decode(text_, i);
    // A malformed byte decodes over one byte and is not a multi-byte character.
    if (size_t len = i - at; len > 1)
      multibyte.push_back(MultiByteChar{SourcePos(start_.value + static_cast<uint32_t>(at)), static_cast<uint8_t>(len)});
  }
}

namespace {

// Lines longer than this many bytes get points of column counts along them.
constexpr uint32_t kLongLineBytes = 4 * SourceFile::kColumnMarkBytes;

// One character counted: the counts move past it to `next`.
inline void count_char(SourceFile::ColumnCount& c, char32_t ch, size_t next) {
  // The count must stand at the start of the character just decoded, as its length is taken from
  // the old offset.
  const size_t len = next - c.offset;
  ++c.col;
  c.col_display += char_display_width(ch);
  // Two and three byte characters are one UTF-16 unit, so they add 1 and 2. A four-byte character
  // is a surrogate pair and adds 4 - 2 = 2. Single bytes, malformed ones included, add nothing.
  if (len > 1) c.excess += len == 4 ? 2 : static_cast<uint32_t>(len - 1);
  c.offset = static_cast<uint32_t>(next);
}

}  // namespace

const std::vector<SourceFile::ColumnCount>& SourceFile::column_marks() const {
  // This needs a flag of its own: the scan calls lines(), which goes through lines_once_, and
  // entering the same flag again from inside its call would deadlock.
  std::call_once(marks_once_, [this] { scan_column_marks(); });
  return column_marks_;
}

void SourceFile::scan_column_marks() const {
  const std::vector<SourcePos>& starts = lines().starts;
  const std::string_view text = text_;
  for (size_t k = 0; k < starts.size(); ++k) {
    const uint32_t lo = starts[k].value - start_.value;
    const uint32_t hi = k + 1 < starts.size() ? starts[k + 1].value - start_.value : static_cast<uint32_t>(text.size());
    // Only lines of more than 4 * 1024 = 4096 bytes, line feed included, get points.
    // column_start_before repeats this test and must agree with it.
    if (hi - lo <= kLongLineBytes) continue;
    ColumnCount c{lo, 0, 0, 0};
    uint32_t next_mark = lo + kColumnMarkBytes;
    while (c.offset < hi) {
      size_t i = c.offset;
      const char32_t ch = utf8::decode(text, i);
      count_char(c, ch, i);
      // A point falls on the first character boundary at or past the mark: a three-byte character
      // starting at byte 1023 puts it at 1026, and the next is due at 2050. None is recorded at
      // hi, because that offset is the next line's start, where this line's counts would be wrong.
      if (c.offset >= next_mark && c.offset < hi) {
        column_marks_.push_back(c);
        next_mark = c.offset + kColumnMarkBytes;
      }
    }
  }
}

// The offset must not lie before the line's start, since the distances are unsigned.
SourceFile::ColumnCount SourceFile::column_start_before(size_t index, uint32_t offset) const {
  const std::vector<SourcePos>& starts = lines().starts;
  ColumnCount line_start{starts[index].value - start_.value, 0, 0, 0};
  const uint32_t line_end =
      index + 1 < starts.size() ? starts[index + 1].value - start_.value : static_cast<uint32_t>(text_.size());
  // Short lines, and places within the first 1024 bytes of a long one, return before
  // column_marks() is called, so they never trigger the scan for points.
  if (line_end - line_start.offset <= kLongLineBytes || offset - line_start.offset < kColumnMarkBytes) return line_start;
  const auto& marks = column_marks();
  auto it = std::upper_bound(marks.begin(), marks.end(), offset,
                             [](uint32_t o, const ColumnCount& m) { return o < m.offset; });
  // The points of all long lines share one list. The one found may belong to an earlier line, for
  // example when offset is 1025 bytes in and this line's first point is at 1026; its counts don't
  // apply here.
  if (it == marks.begin() || std::prev(it)->offset < line_start.offset) return line_start;
  return *std::prev(it);
}

SourceFile::ColumnCount SourceFile::count_columns(ColumnCount from, uint32_t offset) const {
  const std::string_view text = text_;
  while (from.offset < offset) {
    size_t i = from.offset;
    char32_t ch = utf8::decode(text, i);
    // The offset lies inside this character, so the count stays at the character's start, a
    // boundary from which counting can go on.
    if (i > offset) break;
    count_char(from, ch, i);
  }
  return from;
}

uint32_t SourceFile::display_col(SourcePos pos) const {
  auto idx = line_index(pos);
  if (!idx) return 0;
  const uint32_t offset = pos.value - start_.value;
  return count_columns(column_start_before(*idx, offset), offset).col_display;
}

// The index must name an existing line; it is not checked here.
SourceFile::ColumnCount SourceFile::boundary_at_display_col(size_t index, uint32_t col) const {
  const std::vector<SourcePos>& starts = lines().starts;
  const uint32_t lo = starts[index].value - start_.value;
  // Leaves out the line feed, so the result never passes onto the next line. A line of 4097 bytes
  // with its feed has 4096 here and is counted from its start, although points exist for it.
  const uint32_t hi = index + 1 < starts.size() ? starts[index + 1].value - start_.value - 1
                                               : static_cast<uint32_t>(text_.size());
  ColumnCount c{lo, 0, 0, 0};
  if (hi - lo > kLongLineBytes) {
    // The last point on the line not past the column; display columns grow along a line.
    const auto& marks = column_marks();
    auto first = std::lower_bound(marks.begin(), marks.end(), lo,
                                  [](const ColumnCount& m, uint32_t o) { return m.offset < o; });
    auto last = std::lower_bound(first, marks.end(), hi, [](const ColumnCount& m, uint32_t o) { return m.offset < o; });
    auto it = std::upper_bound(first, last, col, [](uint32_t v, const ColumnCount& m) { return v < m.col_display; });
    if (it != first) c = *std::prev(it);
  }
  const std::string_view text = text_;
  // A wide character or tab can carry the count past the target: asking for column 2 on a line
  // that starts with a tab gives the boundary after it, at column 4.
  while (c.offset < hi && c.col_display < col) {
    size_t i = c.offset;
    const char32_t ch = utf8::decode(text, i);
    count_char(c, ch, i);
  }
  return c;
}

std::optional<size_t> SourceFile::line_index(SourcePos pos) const {
  if (!contains(pos)) return std::nullopt;
  const std::vector<SourcePos>& starts = lines().starts;
  // Finds the first line starting after pos; the line before it holds pos. With starts 1, 5 and 9,
  // position 5 finds index 2 and gives 1. The first start is never past pos, so the subtraction
  // cannot go below 0. A line feed belongs to the line it ends.
  auto it = std::upper_bound(starts.begin(), starts.end(), pos);
  return static_cast<size_t>(it - starts.begin()) - 1;
}

std::optional<std::pair<SourcePos, SourcePos>> SourceFile::line_bounds(size_t index) const {
  const std::vector<SourcePos>& starts = lines().starts;
  if (index >= starts.size()) return std::nullopt;
  SourcePos lo = starts[index];
  SourcePos hi = index + 1 < starts.size() ? starts[index + 1] - 1 : end_pos();
  return std::pair{lo, hi};
}

std::optional<std::string_view> SourceFile::line_text(size_t index) const {
  auto bounds = line_bounds(index);
  if (!bounds) return std::nullopt;
  std::string_view line = *text_between(bounds->first, bounds->second);
  // Only a line that ends in a line feed loses its carriage return: "a\r\n" gives "a", while a
  // last line "a\r" keeps both characters.
  if (index + 1 < line_count() && !line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

std::optional<std::string_view> SourceFile::text_between(SourcePos lo, SourcePos hi) const {
  // hi is exclusive and may be end_pos(), so lo == hi gives an empty text rather than nothing. The
  // view borrows from this file and is valid only while the file lives.
  if (lo > hi || !contains(lo) || !contains(hi)) return std::nullopt;
  return std::string_view(text_).substr(lo.value - start_.value, hi.value - lo.value);
}

// ---------------------------------------------------------------------------------------
// Display width

uint32_t char_display_width(char32_t c) {
  if (c == '\t') return 4;
  if (c < 0x20 || c == 0x7F) return 0;
  if (c < 0x7F) return 1;
  // The soft hyphen has to be handled before the category switch, where it counts as a format
  // character and would get width 0.
  if (c == 0xAD) return 1;
  // These Hangul vowels and final consonants are letters by category, so the switch below would
  // not catch them.
  if (c >= 0x1160 && c <= 0x11FF) return 0;
  auto cp = static_cast<UChar32>(c);
  switch (u_charType(cp)) {
    case U_NON_SPACING_MARK:
    case U_ENCLOSING_MARK:
    case U_FORMAT_CHAR:
    case U_CONTROL_CHAR:
      return 0;
    default:
      break;
  }
  int eaw = u_getIntPropertyValue(cp, UCHAR_EAST_ASIAN_WIDTH);
  if (eaw == U_EA_WIDE || eaw == U_EA_FULLWIDTH) return 2;
  return 1;
}

// ---------------------------------------------------------------------------------------
// SourceFileMap

std::string_view source_file_error_text(SourceFileError e) {
  switch (e) {
    case SourceFileError::PositionSpaceExhausted:
      return "the source file does not fit into the source-file map's position space";
  }
  return "source-file map error";
}

std::expected<SourceFileRef, SourceFileError> SourceFileMap::new_source_file(SourceName name, std::string text) {
  // Done before the size is taken, so positions and byte offsets count from the first byte after
  // the mark.
  if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
  std::unique_lock lock(mu_);
  const uint64_t start = next_start_;
  // The sum is made in 64 bits, so a huge text cannot wrap around and pass the check below.
  const uint64_t end = start + text.size();
  if (end >= kReservedPosStart) return std::unexpected(SourceFileError::PositionSpaceExhausted);
  auto file = std::make_shared<const SourceFile>(std::move(name), std::move(text),
                                                 SourcePos(static_cast<uint32_t>(start)));
  files_.push_back(file);
  // The end position belongs to this file, so the next one starts after it: 10 bytes at 1 end at
  // 11, and the next file starts at 12. An empty file uses one position too. Range and list entry
  // are taken under the same lock, which keeps files_ ascending.
  next_start_ = static_cast<uint32_t>(end + 1);
  return file;
}

std::expected<SourceFileRef, std::string> SourceFileMap::load_file(const std::string& path) {
  if (!loader_) return std::unexpected(std::string("no file loader for ") + path);
  // The read happens without the map's lock, so lookups are not held up by it. Loading the same
  // path twice registers two files.
  auto text = loader_->read_file(path);
  if (!text) return std::unexpected(std::move(text.error()));
  auto file = new_source_file(SourceName::real(path), std::move(*text));
  if (!file) return std::unexpected(std::string(source_file_error_text(file.error())));
  return *file;
}

void SourceFileMap::remove_source_file(const SourceFileRef& file) {
  if (!file) return;
  std::unique_lock lock(mu_);
  auto it = std::lower_bound(files_.begin(), files_.end(), file->start_pos(),
                             [](const SourceFileRef& f, SourcePos p) { return f->start_pos() < p; });
  // A file of another map can have the same start position, so the handle itself must match before
  // anything is erased.
  if (it != files_.end() && *it == file) files_.erase(it);
}

void SourceFileMap::remove_source_files(const std::vector<SourceFileRef>& files) {
  std::vector<const SourceFile*> gone;
  gone.reserve(files.size());
  for (const SourceFileRef& f : files)
    if (f) gone.push_back(f.get());
  // Sorted for the binary search below, and before the lock is taken to keep the locked part
  // short. Null handles were dropped above, and duplicates do no harm.
  std::sort(gone.begin(), gone.end());
  std::unique_lock lock(mu_);
  std::erase_if(files_, [&](const SourceFileRef& f) { return std::binary_search(gone.begin(), gone.end(), f.get()); });
}

SourceFileMap::SourceFileMap(std::unique_ptr<FileLoader> loader, uint32_t first_start)
    : loader_(std::move(loader)), next_start_(first_start == 0 ? 1 : first_start) {}

SourceFileRef SourceFileMap::lookup_source_file(SourcePos pos) const {
  if (pos.is_dummy()) return nullptr;
  std::shared_lock lock(mu_);
  auto it = std::upper_bound(files_.begin(), files_.end(), pos,
                             [](SourcePos p, const SourceFileRef& f) { return p < f->start_pos(); });
  if (it == files_.begin()) return nullptr;
  const SourceFileRef& f = *(it - 1);
  // The nearest start at or before pos is not enough: pos may lie past the last file or in the
  // range of a removed one. The handle is copied while the lock is still held.
  return f->contains(pos) ? f : nullptr;
}

std::optional<std::pair<SourceFileRef, uint32_t>> SourceFileMap::lookup_line(SourcePos pos) const {
  SourceFileRef f = lookup_source_file(pos);
  if (!f) return std::nullopt;
  auto idx = f->line_index(pos);
  if (!idx) return std::nullopt;
  return std::pair{std::move(f), static_cast<uint32_t>(*idx + 1)};
}

namespace {

bool same_file(const std::weak_ptr<const SourceFile>& a, const SourceFileRef& b) {
  // Compares ownership, so the weak handle need not be locked. While it exists its control block
  // stays allocated, so a new file cannot be taken for one that is gone.
  return !a.owner_before(b) && !b.owner_before(a);
}

}  // namespace

std::optional<SourceLoc> SourceFileMap::lookup_char_pos(SourcePos pos) const {
  SourceFileRef f = lookup_source_file(pos);
  if (!f) return std::nullopt;
  // The file was found by contains(pos), so it has a line for pos.
  size_t idx = *f->line_index(pos);
  const SourcePos line_start = f->line_starts()[idx];
  const std::string_view text = f->text();
  const size_t stop = pos.value - f->start_pos().value;

  ColumnCursor& cursor = common_thread_state().cursor;
  // The carried count is usable only on the same line of the same file and not past pos, as
  // counting only goes forward.
  const bool carry = same_file(cursor.file, f) && cursor.line == idx && cursor.offset <= stop;
  if (!carry || stop - cursor.offset > SourceFile::kColumnMarkBytes) {
    // Counting starts from the line's start or, on a long line, from the nearest point
    // recorded before pos, unless the carried count is nearer.
    SourceFile::ColumnCount from = f->column_start_before(idx, static_cast<uint32_t>(stop));
    // A carried count at 3000 with pos at 9000 on a long ASCII line starting at 0 moves up to the
    // point at 8192. On a short line the candidate is the line's start, so a usable carried count
    // is kept.
    if (!carry || from.offset > cursor.offset) {
      cursor.file = f;
      cursor.line = idx;
      cursor.offset = from.offset;
      cursor.col = from.col;
      cursor.col_display = from.col_display;
      cursor.excess = from.excess;
    }
  }
  SourceLoc loc;
  loc.line = static_cast<uint32_t>(idx + 1);
  loc.col_byte = pos.value - line_start.value;
  while (cursor.offset < stop) {
    size_t i = cursor.offset;
    char32_t c = utf8::decode(text, i);
    if (i > stop) {
      // A character that straddles pos (pos inside its bytes) counts as one character and
      // its bytes before pos as UTF-16 units, so the UTF-16 column never exceeds the byte
      // column. The cursor stays at the character's start, a boundary.
      loc.col = cursor.col + 1;
      loc.col_display = cursor.col_display + char_display_width(c);
      // For pos two bytes into a four-byte character at the line's start, the byte column is 2,
      // the excess 0 and the UTF-16 column 2, while the character column is 1.
      loc.col_utf16 = loc.col_byte - cursor.excess;
      loc.file = std::move(f);
      return loc;
    }
    const size_t len = i - cursor.offset;
    ++cursor.col;
    cursor.col_display += char_display_width(c);
    // Must follow the same rule as count_char, because the cursor may go on from counts made
    // there.
    if (len > 1) cursor.excess += len == 4 ? 2 : static_cast<uint32_t>(len - 1);
    cursor.offset = i;
  }
  loc.col = cursor.col;
  loc.col_display = cursor.col_display;
  // Just after a leading two-byte character the byte column is 2 and the excess 1, which gives
  // UTF-16 column 1.
  loc.col_utf16 = loc.col_byte - cursor.excess;
  loc.file = std::move(f);
  return loc;
}

std::optional<SpanText> SourceFileMap::span_to_snippet(SourceSpan span) const {
  if (span.is_dummy()) return std::nullopt;
  SourceFileRef f = lookup_source_file(span.lo);
  // Both ends must lie in the file found for lo. A reversed span passes this test and is turned
  // away by text_between.
  if (!f || !f->contains(span.hi)) return std::nullopt;
  auto text = f->text_between(span.lo, span.hi);
  if (!text) return std::nullopt;
  return SpanText{std::move(f), *text};
}

std::vector<SourceFileRef> SourceFileMap::files() const {
  std::shared_lock lock(mu_);
  // Returns a copy, so the caller can walk the list without the lock, and its handles keep the
  // files alive even if they are removed meanwhile.
  return files_;
}

size_t SourceFileMap::file_count() const {
  std::shared_lock lock(mu_);
  return files_.size();
}

SourcePos SourceFileMap::next_start_pos() const {
  std::shared_lock lock(mu_);
  // Only a snapshot: another thread may register a file as soon as the lock is released.
  return SourcePos(next_start_);
}

}  // namespace zek
