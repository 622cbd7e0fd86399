#include "driver/source_map.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>

#include <emmintrin.h>
#include <unicode/utf8.h>

#include "common/json_writer.h"
#include "driver/input_source_map.h"

namespace zek::driver {

// ---- Base64 VLQ

void append_vlq(std::string& out, int64_t value) {
  char digits[16];
  out.append(digits, put_vlq_value(digits, vlq_value(value)));
}

// ---- builder

uint32_t SourceMapBuilder::add_source(std::string_view name) {
  // A print's map has one source: a short list is searched as it stands, and only a longer
  // one (a bundle's) is indexed.
  if (source_index_.empty()) {
    for (size_t i = 0; i < sources_.size(); ++i)
      if (sources_[i] == name) return static_cast<uint32_t>(i);
    if (sources_.size() >= kListedSources)
      for (size_t i = 0; i < sources_.size(); ++i) source_index_.emplace(sources_[i], static_cast<uint32_t>(i));
  }
  if (!source_index_.empty()) {
    auto [it, added] = source_index_.try_emplace(std::string(name), static_cast<uint32_t>(sources_.size()));
    if (!added) return it->second;
  }
  sources_.emplace_back(name);
  contents_.emplace_back();
  return static_cast<uint32_t>(sources_.size() - 1);
}

void SourceMapBuilder::set_source_content(uint32_t source, std::string_view content) {
  if (!held_) held_ = std::make_shared<std::deque<std::string>>();
  contents_.at(source) = held_->emplace_back(content);
}

void SourceMapBuilder::set_source_file(uint32_t source, SourceFileRef file) {
  contents_.at(source) = file->text();
  files_.push_back(std::move(file));
}

bool SourceMapBuilder::has_source_content(uint32_t source) const { return contents_.at(source).has_value(); }

uint32_t SourceMapBuilder::add_name(std::string_view name) {
  // Most named points repeat a name already kept: found without making a key first.
  if (auto found = name_index_.find(absl::string_view(name.data(), name.size())); found != name_index_.end())
    return found->second;
  auto [it, added] = name_index_.try_emplace(std::string(name), static_cast<uint32_t>(names_.size()));
  if (added) names_.emplace_back(name);
  return it->second;
}

void SourceMapBuilder::add_mapping(uint32_t out_line, uint32_t out_column, std::optional<Original> original) {
  const Mapping m = original ? Mapping{out_line, out_column, original->source, original->line, original->column,
                                       original->name ? *original->name : kNone}
                             : Mapping{out_line, out_column, kNone, 0, 0, kNone};
  add_mappings({&m, 1});
}

void SourceMapBuilder::reserve_mappings(size_t n) {
  reserved_ = n;
  if (ordered_) {
    // Most segments take fewer than eight bytes: room for that many up front, grown as needed.
    cursor_.reset();
    text_.reserve(n * 8);
  } else {
    mappings_.reserve(n);
  }
}

namespace {

// The text of the mappings is written through a local pointer into room made ahead, with the
// encoder's state in locals: a store through a char pointer could be a store into any member,
// which the compiler would otherwise read again after every digit.
struct SegmentRoom {
  explicit SegmentRoom(TextCursor& out) : out(out), p(out.p), end(out.end) {}
  // Room for a segment on line `out_line`, and the line breaks before it from line `line`.
  [[gnu::always_inline]] void make(uint32_t line, uint32_t out_line) {
    const size_t need = (out_line - line) + SourceMapBuilder::kSegmentRoom;
    if (static_cast<size_t>(end - p) < need) [[unlikely]] {
      out.p = p;
      out.reserve(need);
      p = out.p;
      end = out.end;
    }
  }
  void done() { out.p = p; }
  TextCursor& out;
  char* p;
  char* end;
};

}  // namespace

[[gnu::always_inline]] inline char* SourceMapBuilder::put_segment(char* p, Encoder& state, const Mapping& m) {
  p = put_separator(p, state, m.out_line);
  if (m.source != kNone) return put_sourced(p, state, m);
  p = put_vlq_value(p, vlq_value(int64_t(m.out_column) - state.column));
  state.column = m.out_column;
  return p;
}

const SourceMapBuilder::Mapping* SourceMapBuilder::encode_in_order(const Mapping* m, const Mapping* end) {
  if (!cursor_) cursor_.emplace(text_);
  SegmentRoom room(*cursor_);
  Encoder state = encoder_;
  // The last mapping taken: the member until one of these is.
  const Mapping* last = &last_;
  size_t count = count_;
  for (; m != end; ++m) {
    if (count != 0) {
      // A mapping equal to the one before is dropped; one that comes before it ends the order.
      if (m->out_line == last->out_line) {
        if (m->out_column < last->out_column) break;
        if (m->out_column == last->out_column && *last == *m) continue;
      } else if (m->out_line < last->out_line) {
        break;
      }
    }
    last = m;
    ++count;
    room.make(state.line, m->out_line);
    room.p = put_segment(room.p, state, *m);
  }
  room.done();
  encoder_ = state;
  last_ = *last;
  count_ = count;
  return m;
}

std::pair<char*, char*> SourceMapBuilder::more_room(TextCursor& cursor, char* p, size_t need) {
  cursor.p = p;
  cursor.reserve(need);
  return {cursor.p, cursor.end};
}

SourceMapBuilder::InOrder SourceMapBuilder::take_in_order() {
  InOrder taken;
  if (!ordered_) return taken;
  if (!cursor_) cursor_.emplace(text_);
  taken.cursor_ = &*cursor_;
  taken.p_ = cursor_->p;
  taken.end_ = cursor_->end;
  taken.state_ = encoder_;
  taken.first_ = count_ == 0;
  // After a mapping without a source the state does not hold the last mapping.
  if (count_ != 0 && last_.source != kNone) {
    taken.last_ = InOrder::place_key(last_.out_line, last_.out_column);
    taken.last_name_ = last_.name;
  }
  return taken;
}

void SourceMapBuilder::InOrder::put_first(uint32_t out_line, uint32_t out_column, uint32_t source, uint32_t line,
                                          uint32_t column, uint32_t name) {
  const Mapping m{out_line, out_column, source, line, column, name};
  const size_t need = (out_line - state_.line) + kSegmentRoom;
  if (static_cast<size_t>(end_ - p_) < need) std::tie(p_, end_) = more_room(*cursor_, p_, need);
  if (state_.line < out_line) p_ = put_line_breaks(p_, state_, out_line);
  state_.first_on_line = false;
  p_ = put_sourced(p_, state_, m);
  last_ = place_key(out_line, out_column);
  last_name_ = name;
  ++taken_;
  first_ = false;
}

SourceMapBuilder::InOrder SourceMapBuilder::add_late(InOrder taken, const Mapping& m) {
  put_back(taken);
  add_mappings({&m, 1});
  return take_in_order();
}

void SourceMapBuilder::put_back(InOrder taken) {
  if (taken.cursor_ == nullptr) return;
  cursor_->p = taken.p_;
  encoder_ = taken.state_;
  if (taken.taken_ == 0) return;
  // The last mapping had a source: the state holds its fields.
  const Encoder& e = taken.state_;
  last_ = Mapping{e.line, static_cast<uint32_t>(e.column), static_cast<uint32_t>(e.source),
                  static_cast<uint32_t>(e.src_line), static_cast<uint32_t>(e.src_column), taken.last_name_};
  count_ += taken.taken_;
}

void SourceMapBuilder::add_mappings(std::span<const Mapping> mappings) {
  const Mapping* m = mappings.data();
  const Mapping* const end = m + mappings.size();
  if (ordered_) {
    m = encode_in_order(m, end);
    if (m == end) return;
    // `m` comes before the last one.
    unorder();
  }
  for (; m != end; ++m) {
    if (count_ != 0 && last_ == *m) continue;
    last_ = *m;
    ++count_;
    mappings_.push_back(*m);
  }
}

void SourceMapBuilder::encode_table(std::string& out, std::span<const Mapping> mappings) {
  TextCursor cursor(out);
  cursor.reserve(mappings.size() * 8);
  SegmentRoom room(cursor);
  Encoder state;
  for (const Mapping& m : mappings) {
    room.make(state.line, m.out_line);
    room.p = put_segment(room.p, state, m);
  }
  room.done();
}

void SourceMapBuilder::unorder() {
  // The text holds what encode_in_order wrote: segments of one, four or five values, ","
  // between the segments of a line and ";" ending each line.
  ordered_ = false;
  cursor_.reset();
  mappings_.reserve(std::max(reserved_, count_ + 1));
  // The text is this builder's own, so it always reads; an index is only told apart from kNone.
  auto points = decode_mappings(text_, kNone, kNone);
  if (!points) unreachable("a source map builder's own mappings do not read");
  for (const InputSourceMap::Token& t : *points)
    mappings_.push_back(Mapping{t.dst_line, t.dst_column, t.source, t.src_line, t.src_column, t.name});
  std::string().swap(text_);
}

SourceMap SourceMapBuilder::build() {
  SourceMap map;
  if (ordered_) {
    cursor_.reset();
    map.mappings = std::move(text_);
  } else {
    // Points that came out of order are ordered here, those of one place as they came.
    std::stable_sort(mappings_.begin(), mappings_.end(), [](const Mapping& a, const Mapping& b) {
      return a.out_line != b.out_line ? a.out_line < b.out_line : a.out_column < b.out_column;
    });
    encode_table(map.mappings, mappings_);
  }
  map.sources = std::move(sources_);
  map.sources_content = std::move(contents_);
  map.files = std::move(files_);
  map.held = std::move(held_);
  map.names = std::move(names_);
  return map;
}

// ---- source names

namespace {

// The normalised components of a path: a "/" first for an absolute path, then the parts
// between separators without empty and "." parts, except a leading "." of a relative path.
std::vector<std::string_view> components(std::string_view path) {
  std::vector<std::string_view> out;
  const bool absolute = path.starts_with('/');
  if (absolute) out.push_back("/");
  size_t i = 0;
  bool first = true;
  while (i <= path.size()) {
    size_t end = path.find('/', i);
    if (end == std::string_view::npos) end = path.size();
    std::string_view part = path.substr(i, end - i);
    if (!part.empty() && (part != "." || (first && !absolute))) out.push_back(part);
    if (!part.empty() || i > 0) first = false;
    i = end + 1;
  }
  return out;
}

// The name relative to the root, or nothing where there is no such path (a ".." in the root
// that the name does not share).
std::optional<std::string> relative_to(std::string_view name, std::string_view root) {
  std::vector<std::string_view> a = components(name), b = components(root);
  std::vector<std::string_view> out;
  size_t i = 0, j = 0;
  for (;;) {
    const bool has_a = i < a.size(), has_b = j < b.size();
    if (!has_a && !has_b) break;
    if (!has_b) {
      out.insert(out.end(), a.begin() + i, a.end());
      break;
    }
    if (!has_a) {
      out.push_back("..");
      ++j;
      continue;
    }
    if (out.empty() && a[i] == b[j]) {
      ++i, ++j;
      continue;
    }
    if (b[j] == ".") {
      out.push_back(a[i]);
      ++i, ++j;
      continue;
    }
    if (b[j] == "..") return std::nullopt;
    for (; j < b.size(); ++j) out.push_back("..");
    out.insert(out.end(), a.begin() + i, a.end());
    break;
  }
  std::string text;
  for (size_t k = 0; k < out.size(); ++k) {
    if (k) text.push_back('/');
    text.append(out[k]);
  }
  return text;
}

}  // namespace

std::string source_map_file_name(const SourceMapBuildConfig& config, const SourceName& name) {
  if (config.file_name) return *config.file_name;
  if (config.root && name.is_real()) {
    const std::string& path = name.text();
    const bool name_abs = path.starts_with('/'), root_abs = config.root->starts_with('/');
    if (name_abs == root_abs) {
      if (auto rel = relative_to(path, *config.root)) return SourceName::real(*rel).display();
    } else if (name_abs) {
      return name.display();
    }
  }
  return name.display();
}

std::optional<std::string_view> source_map_name_for_pos(const SourceMapBuildConfig& config, SourcePos pos) {
  if (!config.names) return std::nullopt;
  const Atom* name = config.names->find(pos);
  if (!name) return std::nullopt;
  return name->str();
}

// ---- UTF-16 columns

namespace {

uint32_t utf16_offset_in(const std::vector<MultiByteChar>& chars, SourcePos pos, Utf16OffsetCache& cache) {
  if (cache.index > chars.size()) cache = Utf16OffsetCache{};
  if (pos.value >= cache.pos) {
    while (cache.index < chars.size() && chars[cache.index].pos < pos) {
      cache.offset += chars[cache.index].utf16_excess();
      ++cache.index;
    }
  } else {
    while (cache.index > 0 && chars[cache.index - 1].pos >= pos) {
      --cache.index;
      cache.offset -= chars[cache.index].utf16_excess();
    }
  }
  cache.pos = pos.value;
  return cache.offset;
}

}  // namespace

uint32_t utf16_column_offset(const SourceFile& file, SourcePos pos, Utf16OffsetCache& cache) {
  return utf16_offset_in(file.multibyte_chars(), pos, cache);
}

Utf16Resolver::Utf16Resolver(const SourceFile& file)
    : file_(&file), starts_(file.line_starts()), chars_(&file.multibyte_chars()), ascii_(chars_->empty()) {
  // On the first line.
  line_lo_ = starts_[0].value;
  line_hi_ = starts_.size() > 1 ? starts_[1].value : UINT32_MAX;
}

void Utf16Resolver::move_to(SourcePos pos) {
  const std::span<const SourcePos> starts = starts_;
  // Points mostly move on by a line or two; a longer way, forward or back, is searched for.
  constexpr size_t kSteps = 8;
  size_t steps = 0;
  while (line_ + 1 < starts.size() && starts[line_ + 1] <= pos && steps < kSteps) ++line_, ++steps;
  if (pos < starts[line_] || (line_ + 1 < starts.size() && starts[line_ + 1] <= pos))
    line_ = static_cast<size_t>(std::upper_bound(starts.begin(), starts.end(), pos) - starts.begin()) - 1;
  line_lo_ = starts[line_].value;
  // The last line holds every position from its start on (up to the file's end).
  line_hi_ = line_ + 1 < starts.size() ? starts[line_ + 1].value : UINT32_MAX;
}

uint32_t Utf16Resolver::utf16_excess(SourcePos line_start, SourcePos pos) {
  return utf16_offset_in(*chars_, pos, at_pos_) - utf16_offset_in(*chars_, line_start, at_line_start_);
}

// ---- the map of a print

namespace {

using Original = SourceMapBuilder::Original;
constexpr uint32_t kNone = SourceMapBuilder::kNone;

// The original place a point is mapped to; `source` kNone leaves the point out.
struct Placed {
  uint32_t source = kNone;
  uint32_t line = 0;
  uint32_t column = 0;
  uint32_t name = kNone;
};

// The output places of a text whose every line break is a "\n" and every byte one UTF-16 unit
// (no "\r", nothing of 0x80 and up), as most printed texts are: its line starts are found once,
// and a place is then its line's number and its distance from the line's start.
class AsciiOutputLines {
 public:
  // Nothing when the text is not such a text.
  static std::optional<AsciiOutputLines> of(std::string_view text) {
    const auto* data = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    AsciiOutputLines lines;
    std::vector<uint32_t>& starts = lines.starts_;
    // Printed lines are short (an indented statement or brace each): room for 16 bytes on
    // average, so that the table seldom grows. It lives only while the map is built.
    starts.reserve(n / 16 + 2);
    starts.push_back(0);
    // Sixteen bytes at a time: their high bits, and where they hold a "\n" or a "\r".
    const __m128i newline = _mm_set1_epi8('\n'), carriage = _mm_set1_epi8('\r');
    __m128i odd = _mm_setzero_si128();
    size_t i = 0;
    for (; i + 16 <= n; i += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
      odd = _mm_or_si128(odd, _mm_or_si128(v, _mm_cmpeq_epi8(v, carriage)));
      for (auto breaks = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, newline))); breaks;
           breaks &= breaks - 1)
        starts.push_back(static_cast<uint32_t>(i + std::countr_zero(breaks) + 1));
    }
    if (_mm_movemask_epi8(odd)) return std::nullopt;
    for (; i < n; ++i) {
      if (data[i] >= 0x80 || data[i] == '\r') return std::nullopt;
      if (data[i] == '\n') starts.push_back(static_cast<uint32_t>(i + 1));
    }
    // Past the last line: no offset reaches it.
    starts.push_back(UINT32_MAX);
    lines.next_start_ = starts[1];
    return lines;
  }

  // As OutputPlaces::at, for an offset of at most the text's length.
  [[gnu::always_inline]] OutputPlaces::Place at(size_t offset) {
    const uint32_t at = static_cast<uint32_t>(offset);
    if (at < line_start_) [[unlikely]] {
      line_ = static_cast<uint32_t>(std::upper_bound(starts_.begin(), starts_.end(), at) - starts_.begin()) - 1;
      line_start_ = starts_[line_];
      next_start_ = starts_[line_ + 1];
    }
    while (at >= next_start_) {
      ++line_;
      line_start_ = next_start_;
      next_start_ = starts_[line_ + 1];
    }
    return OutputPlaces::Place{line_, at - line_start_};
  }

 private:
  // Each line's first byte, then UINT32_MAX.
  std::vector<uint32_t> starts_;
  uint32_t line_ = 0;
  uint32_t line_start_ = 0;
  uint32_t next_start_ = 0;
};

// The rules both builders share: positions to files, sources added on first use, lines and
// UTF-16 columns. `place_entry(file, source, line, column, pos)` gives the original place of
// a resolved point (a Placed). Each point is resolved and, while the points come in output
// order, encoded at once, in this one loop; the builder takes the others.
template <typename Places, typename PlaceEntry>
SourceMap build_map_with(Places places, SourceMapBuilder& builder, const SourceFileMap& files, std::string_view text,
                         std::span<const SourceMapEntry> entries, const SourceMapBuildConfig& config,
                         PlaceEntry&& place_entry) {
  SourceFileRef file;
  // The positions `file` holds, from its start up to and including its end (none while there
  // is no file: a start past every position).
  uint64_t file_start = UINT64_MAX, file_size = 0;
  uint32_t file_source = 0;
  std::optional<Utf16Resolver> resolver;
  // The source of each file met: the first one apart, as most prints meet no other.
  const SourceFile* first_file = nullptr;
  uint32_t first_source = 0;
  absl::flat_hash_map<const SourceFile*, uint32_t> source_of_file;
  uint32_t last_source = kNone;
  SamePlacePoints seen;
  builder.reserve_mappings(entries.size());
  // Assigned, never made in place: the state is then the loop's own, held in registers.
  SourceMapBuilder::InOrder in_order;
  in_order = builder.take_in_order();
  for (const SourceMapEntry& entry : entries) {
    // A point past the text names no output place.
    if (entry.offset > text.size()) continue;
    const OutputPlaces::Place at = places.at(entry.offset);
    if (!seen.add(entry.pos, at)) continue;
    const uint32_t pos = entry.pos;
    // Every position outside the file of the point before: the reserved ones and 0 among them.
    if (pos - file_start > file_size) [[unlikely]] {
      if (pos >= SourcePos::kReservedStart) {
        // A generated node without a place of its own (the last position of all): the start of
        // the latest source. Before any source there is nothing it could name, so it is left
        // out, as are the other reserved positions.
        constexpr uint32_t kUnknownPos = 0xFFFFFFFFu;
        if (pos == kUnknownPos && last_source != kNone)
          in_order = builder.add_late(in_order, {at.line, at.column, last_source, 0, 0, kNone});
        continue;
      }
      if (pos == 0 && at.line == 0 && at.column == 0) continue;
      file = files.lookup_source_file(SourcePos(pos));
      if (!file) {
        file_start = UINT64_MAX;
        file_size = 0;
        continue;
      }
      uint32_t* source = &first_source;
      bool added = first_file == nullptr;
      if (added) {
        first_file = file.get();
      } else if (file.get() != first_file) {
        auto [it, added_here] = source_of_file.try_emplace(file.get(), 0);
        source = &it->second;
        added = added_here;
      }
      if (added) {
        *source = builder.add_source(source_map_file_name(config, file->name()));
        if (config.inline_sources_content && !builder.has_source_content(*source))
          builder.set_source_file(*source, file);
      }
      file_source = *source;
      file_start = file->start_pos().value;
      file_size = file->end_pos().value - file_start;
      resolver.emplace(*file);
    }
    const auto [line, column] = resolver->resolve_held(SourcePos(pos));
    const Placed placed = place_entry(*file, file_source, line, column, SourcePos(pos));
    if (placed.source == kNone) continue;
    last_source = placed.source;
    if (in_order.follows(at.line, at.column)) [[likely]] {
      in_order.put(at.line, at.column, placed.source, placed.line, placed.column, placed.name);
    } else if (in_order.at_last_place(at.line, at.column)) {
      if (!in_order.repeats(placed.source, placed.line, placed.column, placed.name))
        in_order.put(at.line, at.column, placed.source, placed.line, placed.column, placed.name);
    } else if (in_order.before_first()) {
      in_order.put_first(at.line, at.column, placed.source, placed.line, placed.column, placed.name);
    } else {
      in_order = builder.add_late(in_order, {at.line, at.column, placed.source, placed.line, placed.column, placed.name});
    }
  }
  builder.put_back(in_order);
  return builder.build();
}

template <typename PlaceEntry>
SourceMap build_map(SourceMapBuilder& builder, const SourceFileMap& files, std::string_view text,
                    std::span<const SourceMapEntry> entries, const SourceMapBuildConfig& config,
                    PlaceEntry&& place_entry) {
  if (auto lines = AsciiOutputLines::of(text))
    return build_map_with(std::move(*lines), builder, files, text, entries, config, place_entry);
  return build_map_with(OutputPlaces(text), builder, files, text, entries, config, place_entry);
}

uint32_t name_for_pos(SourceMapBuilder& builder, const SourceMapBuildConfig& config, SourcePos pos) {
  if (auto text = source_map_name_for_pos(config, pos)) return builder.add_name(*text);
  return kNone;
}

[[gnu::always_inline]] inline bool is_ident_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
         static_cast<unsigned char>(c) >= 0x80;
}

// A name's index in the map by its atom: the names of a print repeat, and an atom is found by
// identity without hashing its characters (two atoms of one text are one atom, so an atom not
// seen yet is a name not kept yet). The names met last are found in a small table by a few bits
// of their atom's word, the others in a hash map.
class NameIndex {
 public:
  explicit NameIndex(SourceMapBuilder& builder) : builder_(builder) {}
  [[gnu::always_inline]] uint32_t of(const Atom& atom) {
    Recent& recent = recent_[(atom.word() * 0x9E3779B97F4A7C15ull) >> (64 - kRecentBits)];
    if (recent.word == atom.word()) [[likely]] return recent.index;
    return of_slowly(atom, recent);
  }

 private:
  // No atom's word is 0.
  struct Recent {
    uint64_t word = 0;
    uint32_t index = 0;
  };
  [[gnu::noinline]] uint32_t of_slowly(const Atom& atom, Recent& recent) {
    // Until two names meet in one slot, the small table holds every name kept so far: a name
    // whose slot is free is new. (A small module's few names then need no hash map.)
    if (!indexed_) {
      if (names_ == 0) builder_.reserve_names(kFirstNames);
      if (recent.word == 0) {
        ++names_;
        recent = Recent{atom.word(), builder_.add_new_name(atom.str())};
        return recent.index;
      }
      // From here on the table only keeps the names met last: the map takes them all.
      indexed_ = true;
      index_.reserve(std::max(kFirstNames, 2 * names_));
      for (const Recent& kept : recent_)
        if (kept.word != 0) index_.emplace(kept.word, kept.index);
    }
    auto [at, added] = index_.try_emplace(atom.word(), 0);
    if (added) at->second = builder_.add_new_name(atom.str());
    recent = Recent{atom.word(), at->second};
    return at->second;
  }
  static constexpr int kRecentBits = 7;
  static constexpr size_t kFirstNames = 64;
  std::array<Recent, size_t{1} << kRecentBits> recent_{};
  SourceMapBuilder& builder_;
  // Every name kept so far is in `index_` (else only in `recent_`, `names_` of them).
  bool indexed_ = false;
  size_t names_ = 0;
  absl::flat_hash_map<uint64_t, uint32_t> index_;
};

// Whether `file`'s text holds the whole word `atom` at `pos`, for a name longer than an atom's
// word holds or near the text's end.
bool written_at_slowly(const SourceFile& file, SourcePos pos, const Atom& atom) {
  const std::string_view whole = file.text();
  const size_t at = pos.value - file.start_pos().value;
  const std::string_view name = atom.str();
  const std::string_view text(whole.data() + at, whole.size() - at);
  if (text.size() < name.size()) return false;
  // Names are short: compared here rather than through a call.
  for (size_t i = 0; i < name.size(); ++i)
    if (text[i] != name[i]) return false;
  return text.size() == name.size() || !is_ident_char(text[name.size()]);
}

// Whether `file`'s text holds the whole word `atom` at `pos`.
[[gnu::always_inline]] inline bool written_at(const SourceFile& file, SourcePos pos, const Atom& atom) {
  // The file holds `pos`: the rest of its text from there.
  const std::string_view whole = file.text();
  const size_t at = pos.value - file.start_pos().value;
  // Most names are short enough to be held in their atom's word: compared with the eight bytes
  // at `pos` at once, the byte after the name among them.
  if (atom.kind() == Atom::Kind::Inline && at + 8 <= whole.size()) [[likely]] {
    uint64_t bytes;
    std::memcpy(&bytes, whole.data() + at, 8);
    const size_t n = atom.inline_size();
    return ((bytes ^ atom.inline_bytes()) & ((uint64_t{1} << (8 * n)) - 1)) == 0 &&
           !is_ident_char(static_cast<char>(bytes >> (8 * n)));
  }
  return written_at_slowly(file, pos, atom);
}

}  // namespace

SourceMap build_source_map(const SourceFileMap& files, std::string_view text, std::span<const SourceMapEntry> entries,
                           const SourceMapBuildConfig& config) {
  SourceMapBuilder builder;
  NameIndex name_index(builder);
  const SourceMapNames* const names = config.names;
  const bool as_written = config.names_as_written;
  return build_map(builder, files, text, entries, config,
                   [&](const SourceFile& file, uint32_t source, uint32_t line, uint32_t column,
                       SourcePos pos) __attribute__((always_inline)) {
                     uint32_t name = kNone;
                     if (names) {
                       if (const Atom* found = names->find(pos)) {
                         if (!as_written || written_at(file, pos, *found)) name = name_index.of(*found);
                       }
                     }
                     return Placed{source, line, column, name};
                   });
}

SourceMap build_bundle_source_map(const SourceFileMap& files, std::string_view text,
                                  std::span<const SourceMapEntry> entries, const SourceMapBuildConfig& config) {
  // One load per file name for the whole map, failures remembered as no map. Each input
  // map's sources enter the builder on first use.
  struct Loaded {
    std::optional<InputSourceMap> map;
    std::vector<uint32_t> builder_source;  // per input source: its index here, or kNone
  };
  absl::flat_hash_map<std::pair<SourceName::Kind, std::string>, Loaded> loaded;
  const SourceFile* current_file = nullptr;
  Loaded* current = nullptr;
  SourceMapBuilder builder;
  return build_map(
      builder, files, text, entries, config,
      [&](const SourceFile& file, uint32_t source, uint32_t line, uint32_t column, SourcePos pos) -> Placed {
        if (current_file != &file) {
          current_file = &file;
          auto [it, added] = loaded.try_emplace(std::pair{file.name().kind(), file.name().text()});
          if (added) {
            if (auto outcome = load_input_source_map(file); outcome && *outcome) {
              it->second.map = std::move(**outcome);
              it->second.builder_source.assign(it->second.map->sources().size(), InputSourceMap::kNone);
            }
          }
          current = &it->second;
        }
        if (!current->map) return Placed{source, line, column, name_for_pos(builder, config, pos)};
        const InputSourceMap& map = *current->map;
        const InputSourceMap::Token* token = map.lookup_token(line, column);
        if (!token || token->dst_line != line) return {};
        // A segment without a source says that its output has no original place: mapping it to
        // the generated file at the segment's (absent) source place would point at nothing.
        if (token->source == InputSourceMap::kNone) return {};
        uint32_t& composed = current->builder_source[token->source];
        if (composed == InputSourceMap::kNone) {
          composed = builder.add_source(map.sources()[token->source]);
          const auto& content = map.sources_content()[token->source];
          if (config.inline_sources_content && content && !builder.has_source_content(composed))
            builder.set_source_content(composed, *content);
        }
        const uint32_t name = token->name != InputSourceMap::kNone ? builder.add_name(map.names()[token->name])
                                                                    : name_for_pos(builder, config, pos);
        return Placed{composed, token->src_line, token->src_column, name};
      });
}

// ---- JSON

namespace {

bool is_utf8(std::string_view s) {
  // Names and most texts are ASCII: skipped eight bytes at a time, up to the first byte that
  // is not (which starts a character, or is no UTF-8).
  size_t ascii = 0;
  for (uint64_t w; ascii + 8 <= s.size(); ascii += 8) {
    std::memcpy(&w, s.data() + ascii, 8);
    if (w & 0x8080808080808080ull) break;
  }
  while (ascii < s.size() && static_cast<uint8_t>(s[ascii]) < 0x80) ++ascii;
  if (ascii == s.size()) return true;
  int32_t i = static_cast<int32_t>(ascii);
  const int32_t n = static_cast<int32_t>(s.size());
  const auto* bytes = reinterpret_cast<const uint8_t*>(s.data());
  while (i < n) {
    UChar32 c;
    U8_NEXT(bytes, i, n, c);
    if (c < 0) return false;
  }
  return true;
}

}  // namespace

std::expected<std::string, ErrorChain> write_source_map_json(const SourceMap& map) {
  for (const auto& s : map.sources)
    if (!is_utf8(s)) return std::unexpected(ErrorChain::message("source map is not utf-8"));
  for (const auto& s : map.names)
    if (!is_utf8(s)) return std::unexpected(ErrorChain::message("source map is not utf-8"));
  for (const auto& c : map.sources_content)
    if (c && !is_utf8(*c)) return std::unexpected(ErrorChain::message("source map is not utf-8"));
  std::string out;
  // Room for the mappings, which make most of the text, and the rest of a small map.
  out.reserve(map.mappings.size() + 256);
  {
    // The members come in one order and the marks between them are fixed: written through one
    // cursor, a small map costs its strings and little more.
    TextCursor w(out);
    w.append("{\"version\":3,\"sources\":");
    append_json_string_list(w, map.sources);
    if (std::any_of(map.sources_content.begin(), map.sources_content.end(), [](const auto& c) { return c.has_value(); })) {
      w.append(",\"sourcesContent\":[");
      for (size_t i = 0; i < map.sources_content.size(); ++i) {
        if (i != 0) w.put(',');
        if (const auto& c = map.sources_content[i]) append_json_string(w, *c);
        else w.append("null");
      }
      w.put(']');
    }
    w.append(",\"names\":");
    append_json_string_list(w, map.names);
    // Base64 digits, ',' and ';' only.
    w.append(",\"mappings\":\"");
    w.append(map.mappings);
    w.append("\"}");
  }
  return out;
}

void shift_source_map_lines(std::string& json, size_t lines) {
  // "mappings" is the last member and its value holds no quotation mark, so its last
  // occurrence is the key. Each ';' before the first group starts a line without mappings;
  // every other field of a segment counts from the one before it, lines apart or not.
  constexpr std::string_view kKey = "\"mappings\":\"";
  const size_t at = json.rfind(kKey);
  if (at == std::string::npos) return;
  json.insert(at + kKey.size(), lines, ';');
}

}  // namespace zek::driver
