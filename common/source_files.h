#pragma once
// The source-file map: the registry of loaded source files.
//
// Every file occupies a range of the map's 32-bit position space: its start position, then
// one position per byte, then its end position (start + length, the position just past the
// last byte). Position 0 means "no position", so the first file starts at 1, and every file
// starts one after the previous file's end. Positions from kReservedPosStart upwards are
// never handed out: printers and source maps use them for synthetic nodes.
//
// A map is shared by reference count between tasks and threads. Registering a file takes
// the map's lock; lookups take it shared. Registered files are immutable and stay alive as
// long as the map or any handle to them.
//
// Lines end at line feeds only ("\r\n" ends at its "\n"; a lone carriage return does not end
// a line), so line numbers agree with the excerpts that the diagnostic reporters cut at line
// feeds.
#include <cstdint>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/span.h"

namespace zek {

// The name of a source file: a real path, a custom name, or anonymous.
class SourceName {
 public:
  enum class Kind : uint8_t { Real, Custom, Anon };

  SourceName() = default;  // anonymous
  static SourceName real(std::string path) { return SourceName(Kind::Real, std::move(path)); }
  static SourceName custom(std::string name) { return SourceName(Kind::Custom, std::move(name)); }
  static SourceName anon() { return SourceName(); }

  Kind kind() const { return kind_; }
  bool is_real() const { return kind_ == Kind::Real; }
  // The path of a real file, the name of a custom one, empty for an anonymous file.
  const std::string& text() const { return text_; }
  // The display form: a real path with bytes that are not UTF-8 replaced by U+FFFD, a
  // custom name as given, "<anon>" for an anonymous file.
  std::string display() const;
  // The name that diagnostics show: the display form, or nothing for an anonymous file.
  std::optional<std::string> diagnostic_name() const;

  friend bool operator==(const SourceName&, const SourceName&) = default;

 private:
  SourceName(Kind k, std::string t) : kind_(k), text_(std::move(t)) {}
  Kind kind_ = Kind::Anon;
  std::string text_;
};

// A character of more than one byte: its position and its UTF-8 length (2 to 4).
struct MultiByteChar {
  SourcePos pos;
  uint8_t bytes = 0;
  // How many more UTF-8 bytes than UTF-16 units the character has.
  uint32_t utf16_excess() const { return bytes == 4 ? 2u : bytes - 1u; }
  friend bool operator==(const MultiByteChar&, const MultiByteChar&) = default;
};

class SourceFile {
 public:
  SourceFile(SourceName name, std::string text, SourcePos start);

  const SourceName& name() const { return name_; }
  std::string_view text() const { return text_; }
  SourcePos start_pos() const { return start_; }
  // The position just past the last byte; equal to start_pos() for an empty file.
  SourcePos end_pos() const { return SourcePos(start_.value + static_cast<uint32_t>(text_.size())); }
  bool contains(SourcePos pos) const { return pos >= start_ && pos <= end_pos(); }

  // Start positions of the lines, ascending; the first is start_pos(). An empty file has one
  // (empty) line.
  const std::vector<SourcePos>& line_starts() const { return lines().starts; }
  size_t line_count() const { return lines().starts.size(); }
  // Every character of two or more bytes, in order.
  const std::vector<MultiByteChar>& multibyte_chars() const { return lines().multibyte; }

  // The 0-based index of the line holding pos, or nothing when pos is outside the file.
  std::optional<size_t> line_index(SourcePos pos) const;
  // The start of line `index` and the position of its end (the line feed, or end_pos() for
  // the last line); nothing when there is no such line.
  std::optional<std::pair<SourcePos, SourcePos>> line_bounds(size_t index) const;
  // The text of line `index` without its line feed (a carriage return before the line feed
  // is dropped too); nothing when there is no such line.
  std::optional<std::string_view> line_text(size_t index) const;
  // The text from lo to hi (both inside this file, lo <= hi).
  std::optional<std::string_view> text_between(SourcePos lo, SourcePos hi) const;

  // Columns of a character boundary on its line, counted from the line's start: characters
  // (malformed bytes count one each), display columns (see char_display_width) and UTF-8
  // bytes beyond UTF-16 units. `offset` is the boundary's byte offset in the text.
  struct ColumnCount {
    uint32_t offset = 0;
    uint32_t col = 0;
    uint32_t col_display = 0;
    uint32_t excess = 0;
  };
  // The counts at the nearest point at or before `offset` (a byte offset in the text) from
  // which counting may start: the start of line `index` (which holds the offset) or, on a long
  // line, the last of the points recorded along it every kColumnMarkBytes bytes. Reports on a
  // long line then count the columns of each place from near it, not from the line's start.
  ColumnCount column_start_before(size_t index, uint32_t offset) const;
  // Counts on from `from` over the characters that start before `offset` (on from's line).
  // A character that straddles `offset` is not counted.
  ColumnCount count_columns(ColumnCount from, uint32_t offset) const;
  // The display column of pos on its line; 0 outside the file.
  uint32_t display_col(SourcePos pos) const;
  // The first character boundary of line `index` at or past display column `col` (the line's
  // end when the line is narrower), with its columns.
  ColumnCount boundary_at_display_col(size_t index, uint32_t col) const;
  static constexpr uint32_t kColumnMarkBytes = 1024;

 private:
  // The line table and the wide characters are found on first use, by whichever thread asks
  // first: most texts are parsed and never reported on, and then never need them.
  struct Lines {
    std::vector<SourcePos> starts;
    std::vector<MultiByteChar> multibyte;
  };
  const Lines& lines() const;
  void scan_lines() const;
  // The points along long lines (see column_start_before), in text order, found on first use.
  const std::vector<ColumnCount>& column_marks() const;
  void scan_column_marks() const;

  SourceName name_;
  std::string text_;
  SourcePos start_;
  mutable std::once_flag lines_once_;
  mutable Lines lines_;
  mutable std::once_flag marks_once_;
  mutable std::vector<ColumnCount> column_marks_;
};

using SourceFileRef = std::shared_ptr<const SourceFile>;

// A position resolved to its file, line and columns.
struct SourceLoc {
  SourceFileRef file;
  uint32_t line = 0;         // 1-based
  uint32_t col = 0;          // 0-based, in characters (malformed bytes count one each)
  uint32_t col_display = 0;  // 0-based display column: zero-width 0, wide 2, tab 4, others 1
  uint32_t col_byte = 0;     // 0-based, in bytes
  uint32_t col_utf16 = 0;    // 0-based, in UTF-16 code units
};

// Source text borrowed from a file; the handle keeps the text alive.
struct SpanText {
  SourceFileRef file;
  std::string_view text;
};

// Display width of one character: 0 for zero-width characters (combining and enclosing
// marks, format characters except the soft hyphen, control characters, Hangul medial
// vowels and final consonants), 2 for wide and full-width characters, 4 for a tab, 1
// otherwise.
uint32_t char_display_width(char32_t c);

enum class SourceFileError : uint8_t {
  // The file does not fit into what is left of the 32-bit position space; start a new map.
  PositionSpaceExhausted,
};
std::string_view source_file_error_text(SourceFileError e);

// How a map reads files by path. Implementations must be safe for concurrent use.
class FileLoader {
 public:
  virtual ~FileLoader() = default;
  virtual bool file_exists(const std::string& path) const = 0;
  // The absolute form of the path, or nothing when it cannot be made.
  virtual std::optional<std::string> abs_path(const std::string& path) const = 0;
  // The text of the file, or an error text.
  virtual std::expected<std::string, std::string> read_file(const std::string& path) const = 0;
};

class SourceFileMap {
 public:
  // First position that is never handed out (2^32 - 65537); positions at and above it are
  // reserved for synthetic nodes.
  static constexpr uint32_t kReservedPosStart = SourcePos::kReservedStart;

  explicit SourceFileMap(std::unique_ptr<FileLoader> loader = nullptr) : loader_(std::move(loader)) {}
  // A map whose first file starts at `first_start` (0 counts as 1); lets tests reach the end
  // of the position space without gigabytes of text.
  SourceFileMap(std::unique_ptr<FileLoader> loader, uint32_t first_start);
  SourceFileMap(const SourceFileMap&) = delete;
  SourceFileMap& operator=(const SourceFileMap&) = delete;

  // Registers a text under a name at the next free positions. A leading byte-order mark is
  // dropped. Fails when the file would reach the reserved positions.
  std::expected<SourceFileRef, SourceFileError> new_source_file(SourceName name, std::string text);

  // Reads a file through the loader and registers it under its real path. Errors are texts:
  // no loader, the loader's read error, or the position-space error.
  std::expected<SourceFileRef, std::string> load_file(const std::string& path);
  const FileLoader* loader() const { return loader_.get(); }

  // The file whose range holds pos; null for position 0 and positions past the last file.
  SourceFileRef lookup_source_file(SourcePos pos) const;
  // Line (1-based) and columns of pos; nothing when no file holds it. Each thread carries the
  // column count of its last lookup forward, so lookups in increasing order along a line cost
  // only the text between them; any order gives the same result.
  std::optional<SourceLoc> lookup_char_pos(SourcePos pos) const;
  // The 1-based line of pos with its file, without computing columns.
  std::optional<std::pair<SourceFileRef, uint32_t>> lookup_line(SourcePos pos) const;
  // The source text of a span; nothing for a dummy span, a span outside every file or a
  // span whose ends lie in different files.
  std::optional<SpanText> span_to_snippet(SourceSpan span) const;

  // Takes a file out of the map once its user is done with it: lookups no longer find it and
  // the map lets go of its text (handles still held keep it alive). Its positions are never
  // handed out again, so a position kept from it can only miss, never name another file.
  // A file this map does not hold is left alone.
  void remove_source_file(const SourceFileRef& file);
  // remove_source_file of each of `files`, in one pass over the map's list.
  void remove_source_files(const std::vector<SourceFileRef>& files);

  // The registered files in position order.
  std::vector<SourceFileRef> files() const;
  size_t file_count() const;
  // Where the next registered file will start.
  SourcePos next_start_pos() const;

 private:
  std::unique_ptr<FileLoader> loader_;
  mutable std::shared_mutex mu_;
  std::vector<SourceFileRef> files_;  // ascending start positions
  uint32_t next_start_ = 1;
};

}  // namespace zek
