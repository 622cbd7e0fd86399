#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string_view>
#include <vector>
#include <thread>
#include <tuple>

#include "common/source_files.h"
#include "common/utf8.h"

namespace zek {
namespace {

SourceFileRef add(SourceFileMap& map, std::string name, std::string text) {
  auto f = map.new_source_file(SourceName::real(std::move(name)), std::move(text));
  EXPECT_TRUE(f.has_value());
  return f.value_or(nullptr);
}

TEST(SourceFileMap, PositionsOfConsecutiveFiles) {
  SourceFileMap map;
  EXPECT_EQ(map.next_start_pos(), SourcePos(1));
  auto a = add(map, "a.zek", "abc");   // 1..4
  auto b = add(map, "b.zek", "");      // 5
  auto c = add(map, "c.zek", "xy\n");  // 6..9
  EXPECT_EQ(a->start_pos(), SourcePos(1));
  EXPECT_EQ(a->end_pos(), SourcePos(4));
  EXPECT_EQ(b->start_pos(), SourcePos(5));
  EXPECT_EQ(b->end_pos(), SourcePos(5));
  EXPECT_EQ(c->start_pos(), SourcePos(6));
  EXPECT_EQ(map.next_start_pos(), SourcePos(10));
  EXPECT_EQ(map.file_count(), 3u);

  const std::pair<uint32_t, const SourceFile*> lookups[] = {
      {0, nullptr}, {1, a.get()}, {3, a.get()}, {4, a.get()}, {5, b.get()},
      {6, c.get()}, {9, c.get()}, {10, nullptr}, {0xFFFFFFFFu, nullptr},
  };
  for (auto [pos, file] : lookups) EXPECT_EQ(map.lookup_source_file(SourcePos(pos)).get(), file) << pos;
}

TEST(SourceFileMap, RemovedFilesAreNoLongerFound) {
  // Each row removes some of four files (an empty one among them), one by one and all at once;
  // the others keep their positions, the removed ones' positions miss, and no position is handed
  // out again.
  struct Case {
    std::vector<size_t> removed;
  };
  const Case cases[] = {{{}}, {{0}}, {{1}}, {{3}}, {{1, 2}}, {{0, 1, 2, 3}}, {{2, 2}}};
  for (const auto& c : cases) {
    for (const bool together : {false, true}) {
      SourceFileMap map;
      std::vector<SourceFileRef> files = {add(map, "a", "abc"), add(map, "b", ""), add(map, "c", "xy\n"),
                                          add(map, "d", "0123456789")};
      const SourcePos next = map.next_start_pos();
      if (together) {
        std::vector<SourceFileRef> removed = {nullptr};
        for (size_t i : c.removed) removed.push_back(files[i]);
        map.remove_source_files(removed);
      } else {
        for (size_t i : c.removed) map.remove_source_file(files[i]);
        map.remove_source_file(nullptr);
      }
      std::vector<bool> gone(files.size());
      for (size_t i : c.removed) gone[i] = true;
      size_t kept = 0;
      for (size_t i = 0; i < files.size(); ++i) {
        const SourceFile* want = gone[i] ? nullptr : files[i].get();
        kept += !gone[i];
        EXPECT_EQ(map.lookup_source_file(files[i]->start_pos()).get(), want) << i;
        EXPECT_EQ(map.lookup_source_file(files[i]->end_pos()).get(), want) << i;
        EXPECT_EQ(map.lookup_char_pos(files[i]->start_pos()).has_value(), !gone[i]) << i;
        // A handle still held keeps the text.
        EXPECT_EQ(files[i]->text().size(), std::vector<size_t>({3, 0, 3, 10})[i]);
      }
      EXPECT_EQ(map.file_count(), kept);
      EXPECT_EQ(map.next_start_pos(), next);
      EXPECT_EQ(add(map, "e", "z")->start_pos(), next);
    }
  }
}

TEST(SourceFileMap, RemovingLetsGoOfTheText) {
  SourceFileMap map;
  std::weak_ptr<const SourceFile> watched;
  {
    SourceFileRef f = add(map, "a", std::string(1000, 'x'));
    watched = f;
    map.remove_source_file(f);
    EXPECT_FALSE(watched.expired());  // the caller's handle still holds it
  }
  EXPECT_TRUE(watched.expired());
  // A file of another map with the same positions is not this map's to remove.
  SourceFileMap other;
  SourceFileRef mine = add(map, "b", "abc");
  SourceFileRef theirs = add(other, "b", "abc");
  map.remove_source_file(theirs);
  map.remove_source_files({theirs});
  EXPECT_EQ(map.lookup_source_file(mine->start_pos()), mine);
}

TEST(SourceFileMap, LineAndColumnLookups) {
  SourceFileMap map;
  // Lines: "ab" | "\tc\r" (CRLF) | "" | "\xE4\xB8\xAD\xF0\x9F\x98\x80z" (wide CJK, 4-byte emoji) | "e\xCC\x81x"
  std::string text = "ab\n\tc\r\n\n\xE4\xB8\xAD\xF0\x9F\x98\x80z\ne\xCC\x81x";
  auto f = add(map, "f.zek", text);
  ASSERT_EQ(f->line_count(), 5u);
  uint32_t s = f->start_pos().value;
  struct Case {
    uint32_t offset, line, col, col_display, col_byte, col_utf16;
  };
  const Case cases[] = {
      {0, 1, 0, 0, 0, 0},     // file start
      {2, 1, 2, 2, 2, 2},     // the line feed belongs to its line
      {3, 2, 0, 0, 0, 0},     // after "\n"
      {4, 2, 1, 4, 1, 1},     // after a tab: display 4
      {6, 2, 3, 5, 3, 3},     // the "\n" of "\r\n": the CR counts 0 display
      {7, 3, 0, 0, 0, 0},     // empty line
      {8, 4, 0, 0, 0, 0},
      {11, 4, 1, 2, 3, 1},    // after a 3-byte wide character
      {15, 4, 2, 4, 7, 3},    // after a 4-byte character: two UTF-16 units
      {17, 5, 0, 0, 0, 0},
      {20, 5, 2, 1, 3, 2},    // after e and a combining acute accent (zero width)
      {21, 5, 3, 2, 4, 3},    // end of file
  };
  for (const auto& c : cases) {
    auto loc = map.lookup_char_pos(SourcePos(s + c.offset));
    ASSERT_TRUE(loc) << c.offset;
    EXPECT_EQ(loc->file, f);
    EXPECT_EQ(loc->line, c.line) << c.offset;
    EXPECT_EQ(loc->col, c.col) << c.offset;
    EXPECT_EQ(loc->col_display, c.col_display) << c.offset;
    EXPECT_EQ(loc->col_byte, c.col_byte) << c.offset;
    EXPECT_EQ(loc->col_utf16, c.col_utf16) << c.offset;
    auto line = map.lookup_line(SourcePos(s + c.offset));
    ASSERT_TRUE(line);
    EXPECT_EQ(line->second, c.line);
  }
  EXPECT_FALSE(map.lookup_char_pos(SourcePos(0)));
  EXPECT_FALSE(map.lookup_char_pos(SourcePos(s + 22)));
  EXPECT_FALSE(map.lookup_line(SourcePos(0)));

  EXPECT_EQ(f->line_text(0), "ab");
  EXPECT_EQ(f->line_text(1), "\tc");  // carriage return before the line feed dropped
  EXPECT_EQ(f->line_text(2), "");
  EXPECT_EQ(f->line_text(4), "e\xCC\x81x");
  EXPECT_FALSE(f->line_text(5));
  auto bounds = f->line_bounds(1);
  ASSERT_TRUE(bounds);
  EXPECT_EQ(bounds->first, SourcePos(s + 3));
  EXPECT_EQ(bounds->second, SourcePos(s + 6));
  EXPECT_EQ(f->line_bounds(4)->second, f->end_pos());

  ASSERT_EQ(f->multibyte_chars().size(), 3u);
  EXPECT_EQ(f->multibyte_chars()[0], (MultiByteChar{SourcePos(s + 8), 3}));
  EXPECT_EQ(f->multibyte_chars()[1], (MultiByteChar{SourcePos(s + 11), 4}));
  EXPECT_EQ(f->multibyte_chars()[2], (MultiByteChar{SourcePos(s + 18), 2}));
}

// The line and wide-character tables against a byte-by-byte reading, over texts that put line
// feeds, wide characters (whole, cut short and malformed) at every offset of the eight-byte
// words the constructor scans, and past the end of the last whole word.
TEST(SourceFileMap, LineTablesAgreeWithAByteWiseReading) {
  const std::string_view pieces[] = {"a", "bc", "\n", "\r\n", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80",
                                     "\xFF", "\xC3", "\xE2\x82", "xxxxxxx"};
  uint32_t seed = 12345;
  auto next = [&] {
    seed = seed * 1103515245u + 12345u;
    return seed >> 16;
  };
  SourceFileMap map;
  for (int round = 0; round < 400; ++round) {
    std::string text;
    size_t count = next() % 40;
    for (size_t k = 0; k < count; ++k) text += pieces[next() % std::size(pieces)];
    auto f = add(map, "t.zek", text);
    ASSERT_TRUE(f);
    const uint32_t s = f->start_pos().value;
    std::vector<SourcePos> lines{SourcePos(s)};
    std::vector<MultiByteChar> wide;
    for (size_t i = 0; i < text.size();) {
      size_t at = i;
      char32_t c = utf8::decode(text, i);
      if (c == '\n') lines.push_back(SourcePos(s + static_cast<uint32_t>(i)));
      if (i - at > 1) wide.push_back(MultiByteChar{SourcePos(s + static_cast<uint32_t>(at)), static_cast<uint8_t>(i - at)});
    }
    EXPECT_EQ(f->line_starts(), lines) << round;
    EXPECT_EQ(f->multibyte_chars(), wide) << round;
  }
}

// The line table is made on first use: threads that all ask a fresh file at once (through
// every reading that needs it) see one complete table.
TEST(SourceFileMap, LineTableMadeOnceUnderConcurrentFirstUse) {
  std::string text;
  for (int i = 0; i < 3000; ++i) text += (i % 7 == 0 ? "\xC3\xA9 line\n" : "some text\n");
  SourceFileMap map;
  for (int round = 0; round < 20; ++round) {
    auto f = add(map, "t.zek", text);
    ASSERT_TRUE(f);
    const uint32_t s = f->start_pos().value;
    std::vector<std::thread> threads;
    std::vector<int> ok(8, 0);
    for (int t = 0; t < 8; ++t) {
      threads.emplace_back([&, t] {
        bool good = true;
        switch (t % 4) {
          case 0: good = f->line_count() == 3001; break;
          case 1: good = f->line_index(SourcePos(s + 10)) == std::optional<size_t>(1); break;
          case 2: good = f->multibyte_chars().size() == 429; break;
          default: good = map.lookup_char_pos(SourcePos(s + 12))->line == 2; break;
        }
        good = good && f->line_starts().size() == 3001 && f->line_text(3000) == std::optional<std::string_view>("");
        ok[t] = good ? 1 : 0;
      });
    }
    for (auto& th : threads) th.join();
    for (int t = 0; t < 8; ++t) EXPECT_EQ(ok[t], 1) << "thread " << t << " round " << round;
  }
}

TEST(SourceFileMap, LoneCarriageReturnIsNotALineBreak) {
  SourceFileMap map;
  auto f = add(map, "cr.zek", "a\rb\n\nc");
  EXPECT_EQ(f->line_count(), 3u);
  EXPECT_EQ(map.lookup_char_pos(SourcePos(f->start_pos().value + 2))->line, 1u);
  // A file ending in a line feed has an empty last line.
  auto g = add(map, "nl.zek", "x\n");
  EXPECT_EQ(g->line_count(), 2u);
  EXPECT_EQ(map.lookup_char_pos(g->end_pos())->line, 2u);
}

TEST(SourceFileMap, MalformedBytesCountOneColumnEach) {
  SourceFileMap map;
  auto f = add(map, "bad.zek", "\xFF\xC3x");
  EXPECT_TRUE(f->multibyte_chars().empty());
  auto loc = map.lookup_char_pos(f->end_pos());
  EXPECT_EQ(loc->col, 3u);
  EXPECT_EQ(loc->col_display, 3u);
  EXPECT_EQ(loc->col_utf16, 3u);
}

TEST(SourceFileMap, PositionInsideACharacter) {
  SourceFileMap map;
  auto f = add(map, "mid.zek", "\xF0\x9F\x98\x80");
  auto loc = map.lookup_char_pos(f->start_pos() + 1);
  ASSERT_TRUE(loc);
  EXPECT_EQ(loc->col_byte, 1u);
  EXPECT_LE(loc->col_utf16, loc->col_byte);
  EXPECT_EQ(map.lookup_char_pos(f->end_pos())->col_utf16, 2u);
}

// Columns counted afresh from the line start, the way a reader would: the reference for the
// lookups that carry their count over from the previous one.
SourceLoc counted_from_line_start(const SourceFile& f, SourcePos pos) {
  size_t line = *f.line_index(pos);
  size_t i = f.line_starts()[line].value - f.start_pos().value;
  const size_t stop = pos.value - f.start_pos().value;
  SourceLoc loc;
  loc.line = static_cast<uint32_t>(line + 1);
  loc.col_byte = static_cast<uint32_t>(stop - i);
  uint32_t excess = 0;
  while (i < stop) {
    size_t at = i;
    char32_t c = utf8::decode(f.text(), i);
    ++loc.col;
    loc.col_display += char_display_width(c);
    if (i - at > 1 && i <= stop) excess += i - at == 4 ? 2 : static_cast<uint32_t>(i - at - 1);
  }
  loc.col_utf16 = loc.col_byte - excess;
  return loc;
}

TEST(SourceFileMap, LookupsInAnyOrderAgreeWithAFreshCount) {
  SourceFileMap map;
  // ASCII, a two-byte letter, a wide three-byte character, an astral emoji, a tab, a
  // malformed byte, and a second line; a second file with astral characters only.
  auto a = add(map, "a.zek", "ab\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80\tq\xFFz\n\xF0\x9F\x98\x80x\xC3\xA9");
  auto b = add(map, "b.zek", "\xF0\x90\x80\x80\xF0\x90\x80\x81!");
  std::vector<std::pair<SourceFileRef, uint32_t>> probes;
  for (const auto& f : {a, b})
    for (uint32_t off = 0; off <= f->text().size(); ++off) probes.push_back({f, off});
  auto check = [&](const std::vector<std::pair<SourceFileRef, uint32_t>>& order, const char* name) {
    for (const auto& [f, off] : order) {
      SourcePos pos = f->start_pos() + off;
      auto got = map.lookup_char_pos(pos);
      ASSERT_TRUE(got) << name << " offset " << off;
      SourceLoc want = counted_from_line_start(*f, pos);
      EXPECT_EQ(got->file, f) << name << " offset " << off;
      EXPECT_EQ(std::tuple(got->line, got->col, got->col_display, got->col_byte, got->col_utf16),
                std::tuple(want.line, want.col, want.col_display, want.col_byte, want.col_utf16))
          << name << " offset " << off;
    }
  };
  check(probes, "forward");
  check({probes.rbegin(), probes.rend()}, "backward");
  std::vector<std::pair<SourceFileRef, uint32_t>> interleaved;
  for (size_t i = 0; i < probes.size(); ++i) {
    interleaved.push_back(probes[i]);
    interleaved.push_back(probes[probes.size() - 1 - i]);
  }
  check(interleaved, "interleaved");
  // The astral characters of the second file are two UTF-16 units each.
  EXPECT_EQ(map.lookup_char_pos(b->end_pos())->col_utf16, 5u);
}

// On lines long enough for the points of column counts (past 4 KB), lookups that start from
// the nearest point give what a count from the line's start gives, in any order, and the
// boundary at a display column is the first one at or past it.
TEST(SourceFileMap, LongLinesCountFromTheirPoints) {
  SourceFileMap map;
  std::string line;
  const char* pieces[] = {"ab", "\xC3\xA9", "\xE4\xB8\xAD", "\xF0\x9F\x98\x80", "\t", "\xFF", "e\xCC\x81"};
  for (size_t i = 0; line.size() < 9000; ++i) line += pieces[(i * 5 + i / 4) % 7];
  auto f = add(map, "long.zek", "x\n" + line + "\n" + line.substr(0, 3000));
  std::vector<uint32_t> offsets;
  for (uint32_t off = 0; off <= f->text().size(); off += 7) offsets.push_back(off);
  for (int round = 0; round < 2; ++round) {
    for (size_t k = 0; k < offsets.size(); ++k) {
      // Forward, then jumping between the two ends.
      const uint32_t off = round == 0 ? offsets[k] : offsets[k % 2 ? offsets.size() - 1 - k / 2 : k / 2];
      SourcePos pos = f->start_pos() + off;
      auto got = map.lookup_char_pos(pos);
      ASSERT_TRUE(got) << off;
      SourceLoc want = counted_from_line_start(*f, pos);
      EXPECT_EQ(std::tuple(got->line, got->col, got->col_display, got->col_byte, got->col_utf16),
                std::tuple(want.line, want.col, want.col_display, want.col_byte, want.col_utf16))
          << "round " << round << " offset " << off;
    }
  }
  const uint32_t line_start = 2, line_end = 2 + static_cast<uint32_t>(line.size());
  const uint32_t line_w = counted_from_line_start(*f, f->start_pos() + line_end).col_display;
  for (uint32_t col : {0u, 1u, 100u, 2500u, 5000u, line_w - 1, line_w, line_w + 10}) {
    SourceFile::ColumnCount c = f->boundary_at_display_col(1, col);
    const SourcePos at = f->start_pos() + c.offset;
    EXPECT_EQ(c.col_display, counted_from_line_start(*f, at).col_display) << col;
    EXPECT_TRUE(c.col_display >= col || c.offset == line_end) << col;
    // The boundary before it (if any on the line) is short of the column.
    if (c.offset > line_start) {
      uint32_t prev = c.offset - 1;
      while (prev > line_start && (static_cast<unsigned char>(f->text()[prev]) & 0xC0) == 0x80) --prev;
      EXPECT_LT(counted_from_line_start(*f, f->start_pos() + prev).col_display, col) << col;
    }
  }
}

TEST(SourceFileMap, ByteOrderMarkIsDropped) {
  SourceFileMap map;
  auto f = add(map, "bom.zek", "\xEF\xBB\xBFlet");
  EXPECT_EQ(f->text(), "let");
  EXPECT_EQ(f->end_pos(), SourcePos(4));
}

TEST(SourceFileMap, SpanToSnippet) {
  SourceFileMap map;
  auto a = add(map, "a.zek", "let x = 1;");
  auto b = add(map, "b.zek", "foo");
  uint32_t s = a->start_pos().value;
  struct Case {
    SourceSpan span;
    std::optional<std::string_view> text;
  };
  const Case cases[] = {
      {SourceSpan::from(s + 4, s + 5), "x"},
      {SourceSpan::from(s, s + 10), "let x = 1;"},
      {SourceSpan::from(s + 3, s + 3), ""},
      {SourceSpan::from(s + 10, s + 10), ""},  // end of file
      {SourceSpan::dummy(), std::nullopt},
      {SourceSpan::from(s + 8, b->start_pos().value + 1), std::nullopt},  // across files
      {SourceSpan::from(b->start_pos().value, b->end_pos().value), "foo"},
      {SourceSpan::from(b->end_pos().value + 1, b->end_pos().value + 2), std::nullopt},
      {SourceSpan::from(0xFFFEFFFFu, 0xFFFEFFFFu), std::nullopt},  // synthetic
  };
  for (const auto& c : cases) {
    auto snippet = map.span_to_snippet(c.span);
    ASSERT_EQ(snippet.has_value(), c.text.has_value()) << c.span.lo.value << ".." << c.span.hi.value;
    if (snippet) {
      EXPECT_EQ(snippet->text, *c.text);
    }
  }
}

TEST(SourceFileMap, PositionSpaceNeverWraps) {
  constexpr uint32_t kReserved = SourceFileMap::kReservedPosStart;
  EXPECT_TRUE(SourcePos(kReserved).is_reserved());
  EXPECT_TRUE(SourcePos(0xFFFFFFFFu).is_reserved());
  EXPECT_FALSE(SourcePos(kReserved - 1).is_reserved());
  SourceFileMap map(nullptr, kReserved - 10);
  // 9 bytes end at kReserved - 1: the last position that may be handed out.
  auto f = map.new_source_file(SourceName::anon(), "123456789");
  ASSERT_TRUE(f);
  EXPECT_EQ((*f)->end_pos(), SourcePos(kReserved - 1));
  EXPECT_EQ(map.next_start_pos(), SourcePos(kReserved));
  // Even an empty file would sit on a reserved position.
  auto g = map.new_source_file(SourceName::anon(), "");
  ASSERT_FALSE(g);
  EXPECT_EQ(g.error(), SourceFileError::PositionSpaceExhausted);
  EXPECT_EQ(map.file_count(), 1u);

  SourceFileMap near_end(nullptr, kReserved - 5);
  auto too_long = near_end.new_source_file(SourceName::anon(), std::string(5, 'x'));
  EXPECT_FALSE(too_long);
  EXPECT_EQ(near_end.next_start_pos(), SourcePos(kReserved - 5));  // a failure changes nothing
  EXPECT_TRUE(near_end.new_source_file(SourceName::anon(), std::string(4, 'x')));
}

TEST(SourceName, DisplayAndDiagnosticName) {
  struct Case {
    SourceName name;
    std::string display;
    std::optional<std::string> diagnostic;
  };
  const Case cases[] = {
      {SourceName::real("/a/b.zek"), "/a/b.zek", "/a/b.zek"},
      {SourceName::real("/a/\xFF.zek"), "/a/\xEF\xBF\xBD.zek", "/a/\xEF\xBF\xBD.zek"},
      {SourceName::real("/a/\xEF\xBF\xBD"), "/a/\xEF\xBF\xBD", "/a/\xEF\xBF\xBD"},
      {SourceName::custom("$name"), "$name", "$name"},
      {SourceName::anon(), "<anon>", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.name.display(), c.display);
    EXPECT_EQ(c.name.diagnostic_name(), c.diagnostic);
  }
  EXPECT_NE(SourceName::real("x"), SourceName::custom("x"));
  EXPECT_EQ(SourceName(), SourceName::anon());
}

TEST(CharDisplayWidth, Table) {
  const std::pair<char32_t, uint32_t> cases[] = {
      {U'a', 1}, {U'\t', 4}, {U'\r', 0}, {0x7F, 0}, {0x0301, 0} /* combining acute */,
      {0x200B, 0} /* zero-width space */, {0x00AD, 1} /* soft hyphen */, {0x4E2D, 2} /* CJK */,
      {0xFF21, 2} /* full-width A */, {0x1F600, 2} /* emoji */, {0x00E9, 1}, {0x1160, 0},
  };
  for (auto [c, w] : cases) EXPECT_EQ(char_display_width(c), w) << std::hex << static_cast<uint32_t>(c);
}

class MemoryLoader : public FileLoader {
 public:
  explicit MemoryLoader(std::map<std::string, std::string> files) : files_(std::move(files)) {}
  bool file_exists(const std::string& path) const override { return files_.contains(path); }
  std::optional<std::string> abs_path(const std::string& path) const override { return path; }
  std::expected<std::string, std::string> read_file(const std::string& path) const override {
    auto it = files_.find(path);
    if (it == files_.end()) return std::unexpected("cannot read " + path);
    return it->second;
  }

 private:
  std::map<std::string, std::string> files_;
};

TEST(SourceFileMap, LoadFileThroughLoader) {
  SourceFileMap map(std::make_unique<MemoryLoader>(std::map<std::string, std::string>{{"/m.zek", "a\nb"}}));
  auto f = map.load_file("/m.zek");
  ASSERT_TRUE(f);
  EXPECT_EQ((*f)->name(), SourceName::real("/m.zek"));
  EXPECT_EQ((*f)->line_count(), 2u);
  auto missing = map.load_file("/none.zek");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "cannot read /none.zek");
  SourceFileMap no_loader;
  EXPECT_FALSE(no_loader.load_file("/m.zek"));
}

TEST(SourceFileMap, ConcurrentRegistrationAndLookup) {
  SourceFileMap map;
  constexpr int kThreads = 4;
  constexpr int kFiles = 200;
  std::vector<std::thread> threads;
  std::vector<std::vector<SourceFileRef>> added(kThreads);
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kFiles; ++i) {
        std::string text = "t" + std::to_string(t) + "\nfile " + std::to_string(i);
        auto f = map.new_source_file(SourceName::custom(std::to_string(t) + "/" + std::to_string(i)), text);
        ASSERT_TRUE(f);
        added[t].push_back(*f);
        // Lookups of files registered so far, concurrently with other threads adding.
        auto& probe = added[t][i / 2];
        auto loc = map.lookup_char_pos(probe->start_pos() + 3);
        ASSERT_TRUE(loc);
        EXPECT_EQ(loc->file, probe);
        EXPECT_EQ(loc->line, 2u);
      }
    });
  }
  for (auto& th : threads) th.join();
  auto files = map.files();
  ASSERT_EQ(files.size(), size_t{kThreads * kFiles});
  for (size_t i = 1; i < files.size(); ++i)
    EXPECT_EQ(files[i]->start_pos().value, files[i - 1]->end_pos().value + 1);
}

}  // namespace
}  // namespace zek
