#pragma once
// Output source maps: the points a printer's text writer recorded (common/source_map_entry.h)
// become a revision 3 source map, written as JSON.
//
//   SourceMap map = build_source_map(files, text, entries, config);
//   std::expected<std::string, ErrorChain> json = write_source_map_json(map);
//
// Columns in the map are UTF-16 code units, on the output side (counted here over the printed
// text, from the byte offsets the writer recorded, in one forward pass) and
// on the source side (resolved here from the file's table of multi-byte characters, walking
// it forward from the previous lookup, so a map over ordered points costs one pass over it).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include <absl/container/flat_hash_map.h>

#include "common/error_chain.h"
#include "common/json_writer.h"
#include "common/source_files.h"
#include "common/source_map_entry.h"
#include "utils/module_idents.h"

namespace zek::driver {

// Identifier names by the position they start at (ModuleIdentCollector's table).
using SourceMapNames = utils::NamesByPos;

struct SourceMapBuildConfig {
  // The names to record with mappings; none when nobody collected them.
  const SourceMapNames* names = nullptr;
  // The name written for every source file, when given.
  std::optional<std::string> file_name;
  // The directory source names are made relative to when no file name is given.
  std::optional<std::string> root;
  // Whether each source's text goes into "sourcesContent".
  bool inline_sources_content = false;
  // Whether a name is recorded only where the source text holds it at its position. A name in
  // a source map is the original name of the token at its place; an identifier a pass made
  // with the span of other source text (a runtime call standing for a body, a renamed
  // reference) would name that text wrongly.
  bool names_as_written = false;
};

// The digits of Base64 VLQ, by value.
inline constexpr std::string_view kVlqDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The Base64 VLQ form of one value, appended.
void append_vlq(std::string& out, int64_t value);

// The value a delta is written as: the sign goes into the lowest bit.
[[gnu::always_inline]] inline uint64_t vlq_value(int64_t value) {
  return value < 0 ? ((static_cast<uint64_t>(-(value + 1)) + 1) << 1) | 1 : static_cast<uint64_t>(value) << 1;
}

// The digits of a delta's value at `p` (at most 13): five bits per digit, lowest first, the
// sixth bit saying that more digits follow. Returns the end of what it wrote.
[[gnu::always_inline]] inline char* put_vlq_value(char* p, uint64_t v) {
  // Most deltas are small: one digit.
  if (v < 32) {
    *p = kVlqDigits[v];
    return p + 1;
  }
  // Most of the others: two.
  if (v < 1024) {
    p[0] = kVlqDigits[(v & 31) | 32];
    p[1] = kVlqDigits[v >> 5];
    return p + 2;
  }
  do {
    uint32_t digit = v & 31;
    v >>= 5;
    if (v) digit |= 32;
    *p++ = kVlqDigits[digit];
  } while (v);
  return p;
}

// A built map: sources (each with its content or none), names, and the encoded mappings.
struct SourceMap {
  std::vector<std::string> sources;
  // Each content is the text of one of `files` or one of `held`.
  std::vector<std::optional<std::string_view>> sources_content;
  std::vector<SourceFileRef> files;
  std::shared_ptr<const std::deque<std::string>> held;
  std::vector<std::string> names;
  // Base64 digits, ',' and ';'.
  std::string mappings;
};

// Collects sources, names and mappings; sources and names are kept once each (by text), and
// a mapping equal to the one before it is dropped. Mappings that come in output order (as the
// printers record them) are encoded as they come: a large print's map is then held as its
// text alone, never also as a table of every mapping. The first one that comes out of order
// turns the text back into the table, which build() sorts.
class SourceMapBuilder {
 private:
  // The encoding of a mapping at or after the last one, relative to the one before it.
  struct Encoder {
    uint32_t line = 0;
    int64_t column = 0, source = 0, src_line = 0, src_column = 0, name = 0;
    bool first_on_line = true;
  };

 public:
  SourceMapBuilder() = default;
  // The cursor points into the builder's own text.
  SourceMapBuilder(const SourceMapBuilder&) = delete;
  SourceMapBuilder& operator=(const SourceMapBuilder&) = delete;
  uint32_t add_source(std::string_view name);
  // The content of `source`, copied.
  void set_source_content(uint32_t source, std::string_view content);
  // The content of `source`: the text of `file`, which the map holds rather than a copy (a
  // large print's map would otherwise hold its sources twice).
  void set_source_file(uint32_t source, SourceFileRef file);
  bool has_source_content(uint32_t source) const;
  uint32_t add_name(std::string_view name);
  // A name whose text the builder holds under no index yet: its caller keeps one index per
  // text itself. (A builder takes its names either so or through add_name.)
  uint32_t add_new_name(std::string_view name) {
    names_.emplace_back(name);
    return static_cast<uint32_t>(names_.size() - 1);
  }
  size_t source_count() const { return sources_.size(); }
  // Room for `n` names in all.
  void reserve_names(size_t n) { names_.reserve(n); }

  struct Original {
    uint32_t source;
    uint32_t line;    // 0-based
    uint32_t column;  // 0-based, UTF-16 units
    std::optional<uint32_t> name;
    friend bool operator==(const Original&, const Original&) = default;
  };
  // A mapping from an output line and column (0-based, UTF-16) to a source place, or to none.
  void add_mapping(uint32_t out_line, uint32_t out_column, std::optional<Original> original);

  SourceMap build();

  // Room for `n` mappings in all.
  void reserve_mappings(size_t n);

  // No source (a mapping without an original place) or no name.
  static constexpr uint32_t kNone = UINT32_MAX;
  // A mapping with the original place's fields as they are.
  struct Mapping {
    uint32_t out_line;
    uint32_t out_column;
    uint32_t source;  // kNone: no original place (and the next three are unused)
    uint32_t line;
    uint32_t column;
    uint32_t name;  // kNone: none
    friend bool operator==(const Mapping&, const Mapping&) = default;
  };
  // add_mapping for mappings in the order they come, taken as add_mapping would one by one.
  void add_mappings(std::span<const Mapping> mappings);

  // The encoding of mappings in output order, taken out of the builder by a loop that makes
  // them (the map of a print, which encodes each point as it resolves it) and put back when the
  // loop ends or a mapping does not follow the last one. Held in the loop's locals, the state
  // stays in registers: a store into the text could be a store into the builder, whose fields
  // the compiler would otherwise read again after every digit.
  class InOrder {
   public:
    // Whether a mapping at this output place comes after every mapping so far, or is at the last
    // one's place: never before the first mapping, after one without a source, nor once the
    // mappings are a table. A mapping at neither goes to add_late (it comes before the last one).
    [[gnu::always_inline]] bool follows(uint32_t out_line, uint32_t out_column) const {
      return place_key(out_line, out_column) > last_;
    }
    [[gnu::always_inline]] bool at_last_place(uint32_t out_line, uint32_t out_column) const {
      return place_key(out_line, out_column) == last_;
    }
    // Whether a mapping at the last one's place is the last one again, which is dropped.
    [[gnu::always_inline]] bool repeats(uint32_t source, uint32_t line, uint32_t column, uint32_t name) const {
      return source == state_.source && line == state_.src_line && column == state_.src_column && name == last_name_;
    }
    // Encodes a mapping with an original place that follows(), or is at the last place and does
    // not repeat the last one.
    [[gnu::always_inline]] void put(uint32_t out_line, uint32_t out_column, uint32_t source, uint32_t line,
                                    uint32_t column, uint32_t name) {
      const Mapping m{out_line, out_column, source, line, column, name};
      // After the first mapping of all (which goes the builder's way), a segment follows the
      // line breaks before it or a comma. Most follow a comma: their room is a fixed amount,
      // and only a new line's counts its breaks.
      if (state_.line < out_line) {
        const size_t need = (out_line - state_.line) + kSegmentRoom;
        if (static_cast<size_t>(end_ - p_) < need) [[unlikely]] std::tie(p_, end_) = more_room(*cursor_, p_, need);
        p_ = put_line_breaks(p_, state_, out_line);
      } else {
        if (end_ - p_ < static_cast<ptrdiff_t>(kSegmentRoom)) [[unlikely]]
          std::tie(p_, end_) = more_room(*cursor_, p_, kSegmentRoom);
        *p_++ = ',';
      }
      p_ = put_sourced(p_, state_, m);
      last_ = place_key(out_line, out_column);
      last_name_ = name;
      ++taken_;
    }
    // Whether no mapping is encoded yet (the builder took none): the first one goes to put_first.
    bool before_first() const { return first_; }
    // put for the first mapping of all, which only its line breaks come before.
    [[gnu::noinline]] void put_first(uint32_t out_line, uint32_t out_column, uint32_t source, uint32_t line,
                                     uint32_t column, uint32_t name);

   private:
    friend class SourceMapBuilder;
    // Output places in order as numbers.
    static uint64_t place_key(uint32_t line, uint32_t column) { return uint64_t{line} << 32 | column; }
    TextCursor* cursor_ = nullptr;
    char* p_ = nullptr;
    char* end_ = nullptr;
    Encoder state_;
    // The last mapping's place (UINT64_MAX: none yet, one without a source, or the mappings are
    // a table) and name; the rest of it is in the state.
    uint64_t last_ = UINT64_MAX;
    uint32_t last_name_ = kNone;
    size_t taken_ = 0;
    bool first_ = false;
  };
  InOrder take_in_order();
  void put_back(InOrder taken);
  // A mapping that comes before the last one, or any other, added as add_mappings adds it while
  // the encoding is taken: the encoding as it is after it.
  [[gnu::noinline]] InOrder add_late(InOrder taken, const Mapping& m);

  // Room for the separator and the five values of at most 13 digits of one segment.
  static constexpr size_t kSegmentRoom = 1 + 5 * 13;

 private:
  // The room of `cursor`, written up to `p`, grown for `need` more bytes: the new `p` and end.
  static std::pair<char*, char*> more_room(TextCursor& cursor, char* p, size_t need);
  // The segment of `m` at `p`, after the mapping `state` describes, which is at or before it:
  // the line breaks or the comma before it, then its values (of a mapping with a source, in
  // put_sourced).
  static char* put_segment(char* p, Encoder& state, const Mapping& m);
  static char* put_separator(char* p, Encoder& state, uint32_t out_line);
  static char* put_line_breaks(char* p, Encoder& state, uint32_t out_line);
  static char* put_sourced(char* p, Encoder& state, const Mapping& m);
  // Encodes mappings from `m` on while they come in output order; returns the first that does
  // not (or `end`).
  const Mapping* encode_in_order(const Mapping* m, const Mapping* end);
  // The mappings of a table, sorted, into `out`.
  static void encode_table(std::string& out, std::span<const Mapping> mappings);
  // A mapping came before the last one: the mappings encoded so far become the table again.
  void unorder();

  std::vector<std::string> sources_;
  std::vector<std::optional<std::string_view>> contents_;
  std::vector<SourceFileRef> files_;
  std::shared_ptr<std::deque<std::string>> held_;
  // The sources by name, once there are kListedSources of them (fewer are searched in order).
  absl::flat_hash_map<std::string, uint32_t> source_index_;
  static constexpr size_t kListedSources = 8;
  std::vector<std::string> names_;
  absl::flat_hash_map<std::string, uint32_t> name_index_;
  // Every mapping so far in output order: encoded in `text_`. Else they are in `mappings_`.
  bool ordered_ = true;
  std::string text_;
  // Writes into `text_` while mappings are encoded as they come.
  std::optional<TextCursor> cursor_;
  Encoder encoder_;
  std::vector<Mapping> mappings_;
  Mapping last_{};
  size_t count_ = 0;
  size_t reserved_ = 0;
};

// Defined here: a print's map builder calls them once a point.
[[gnu::always_inline]] inline char* SourceMapBuilder::put_line_breaks(char* p, Encoder& state, uint32_t out_line) {
  const size_t breaks = out_line - state.line;
  // Mostly one line on: no call for that.
  if (breaks == 1) *p++ = ';';
  else p = static_cast<char*>(std::memset(p, ';', breaks)) + breaks;
  state.line = out_line;
  state.column = 0;
  return p;
}

[[gnu::always_inline]] inline char* SourceMapBuilder::put_separator(char* p, Encoder& state, uint32_t out_line) {
  if (state.line < out_line) p = put_line_breaks(p, state, out_line);
  else if (!state.first_on_line) *p++ = ',';
  state.first_on_line = false;
  return p;
}

[[gnu::always_inline]] inline char* SourceMapBuilder::put_sourced(char* p, Encoder& state, const Mapping& m) {
  const uint64_t column = vlq_value(int64_t(m.out_column) - state.column);
  const uint64_t source = vlq_value(int64_t(m.source) - state.source);
  const uint64_t src_line = vlq_value(int64_t(m.line) - state.src_line);
  const uint64_t src_column = vlq_value(int64_t(m.column) - state.src_column);
  // Mostly a digit each.
  if ((column | source | src_line | src_column) < 32) {
    p[0] = kVlqDigits[column];
    p[1] = kVlqDigits[source];
    p[2] = kVlqDigits[src_line];
    p[3] = kVlqDigits[src_column];
    p += 4;
  } else {
    p = put_vlq_value(p, column);
    p = put_vlq_value(p, source);
    p = put_vlq_value(p, src_line);
    p = put_vlq_value(p, src_column);
  }
  state.column = m.out_column;
  state.source = m.source;
  state.src_line = m.line;
  state.src_column = m.column;
  if (m.name != kNone) {
    p = put_vlq_value(p, vlq_value(int64_t(m.name) - state.name));
    state.name = m.name;
  }
  return p;
}

// The text written in "sources" for a file: the configured file name; else, with a root and
// a real path, the path relative to the root; else the file's display name.
std::string source_map_file_name(const SourceMapBuildConfig& config, const SourceName& name);

// The name recorded for a position, if any.
std::optional<std::string_view> source_map_name_for_pos(const SourceMapBuildConfig& config, SourcePos pos);

// UTF-8 bytes beyond UTF-16 units of the multi-byte characters before `pos` in `file`. The
// cache makes a query cost only the characters between it and the previous one.
struct Utf16OffsetCache {
  size_t index = 0;     // multi-byte characters before `pos`
  uint32_t pos = 0;     // the position of the last query (0: none yet)
  uint32_t offset = 0;  // its result
};
uint32_t utf16_column_offset(const SourceFile& file, SourcePos pos, Utf16OffsetCache& cache);

// Resolves positions to (0-based line, UTF-16 column) in one file, walking forward from the
// previous query: linear over a whole print whose points come in order.
class Utf16Resolver {
 public:
  explicit Utf16Resolver(const SourceFile& file);
  // Nothing when the position lies on no line of the file.
  std::optional<std::pair<uint32_t, uint32_t>> resolve(SourcePos pos) {
    if (!file_->contains(pos)) return std::nullopt;
    return resolve_held(pos);
  }
  // The same for a position the file holds.
  std::pair<uint32_t, uint32_t> resolve_held(SourcePos pos);

 private:
  const SourceFile* file_;
  // The file's line starts and multi-byte characters, looked up once.
  std::span<const SourcePos> starts_;
  const std::vector<MultiByteChar>* chars_;
  // The file has no multi-byte characters.
  bool ascii_;
  size_t line_ = 0;
  // The positions of line `line_`: from its start up to (not including) the next line's.
  uint32_t line_lo_ = 0;
  uint32_t line_hi_ = 0;
  // Moves `line_` to the line of `pos`.
  void move_to(SourcePos pos);
  // UTF-8 bytes beyond UTF-16 units of the multi-byte characters from the line's start to `pos`.
  uint32_t utf16_excess(SourcePos line_start, SourcePos pos);
  Utf16OffsetCache at_line_start_;
  Utf16OffsetCache at_pos_;
};

// Defined here: the map builders call it once a point.
[[gnu::always_inline]] inline std::pair<uint32_t, uint32_t> Utf16Resolver::resolve_held(SourcePos pos) {
  // Most points are on the line of the point before, most others on the next line.
  if (pos.value < line_lo_ || pos.value >= line_hi_) [[unlikely]] {
    if (pos.value >= line_hi_ && line_ + 2 < starts_.size() && pos < starts_[line_ + 2]) {
      ++line_;
      line_lo_ = line_hi_;
      line_hi_ = starts_[line_ + 1].value;
    } else {
      move_to(pos);
    }
  }
  const SourcePos line_start(line_lo_);
  const uint32_t bytes = pos.value - line_start.value;
  // An ASCII file has no columns to correct.
  if (ascii_) return std::pair{static_cast<uint32_t>(line_), bytes};
  return std::pair{static_cast<uint32_t>(line_), bytes - utf16_excess(line_start, pos)};
}

// The map of a printed text from the points its writer recorded while writing it. Points at the
// same output place (line and column) keep each position once; a point past the text is left out.
SourceMap build_source_map(const SourceFileMap& files, std::string_view text, std::span<const SourceMapEntry> entries,
                           const SourceMapBuildConfig& config);

// The map of a bundle's print. The rules are those of build_source_map; besides, each file's
// input source map (load_input_source_map, read once per file name; a file whose map cannot
// be found or read is mapped to itself) moves every point of that file on to the place the
// input map gives for it: its source, line, column and name (the identifier at the point when
// the input map names none), with the source's content from the input map when contents are
// inlined. A point for which the input map has no segment on the same line, or only one
// without a source, is left out.
SourceMap build_bundle_source_map(const SourceFileMap& files, std::string_view text,
                                  std::span<const SourceMapEntry> entries, const SourceMapBuildConfig& config);

// The map as JSON: {"version":3,"sources":[...],"sourcesContent":[...],"names":[...],
// "mappings":"..."}, no white space, "sourcesContent" only when some source has content.
// Fails with "source map is not utf-8" when the text would not be UTF-8 (a source content
// or name with bytes that are not).
std::expected<std::string, ErrorChain> write_source_map_json(const SourceMap& map);

// Moves every mapping of a map that write_source_map_json wrote `lines` lines down, for text
// written before the code it maps.
void shift_source_map_lines(std::string& json, size_t lines);

}  // namespace zek::driver
