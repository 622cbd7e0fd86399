// Output source maps: Base64 VLQ, UTF-16 source columns, source names, the map of a print and
// its JSON.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "driver/input_source_map.h"
#include "driver/source_map.h"
#include "tests/driver/printed_points.h"

using namespace zek;
using namespace zek::driver;
using zek::testing::plain_lines;
using zek::testing::points_at;

namespace {

SourceFileRef add(SourceFileMap& files, SourceName name, std::string text) {
  auto f = files.new_source_file(std::move(name), std::move(text));
  EXPECT_TRUE(f);
  return *f;
}

TEST(SourceMap, Vlq) {
  struct Case {
    int64_t value;
    const char* text;
  } cases[] = {{0, "A"}, {1, "C"}, {-1, "D"}, {15, "e"}, {-15, "f"}, {16, "gB"}, {-17, "jB"}, {511, "+f"},
               {-511, "/f"}, {512, "ggB"}, {-512, "hgB"}, {1000, "w+B"},
               {2147483647, "+/////D"}, {-2147483648LL, "hgggggE"}};
  for (const Case& c : cases) {
    std::string out;
    append_vlq(out, c.value);
    EXPECT_EQ(out, c.text) << c.value;
  }
}

// Source columns count UTF-16 units: a 4-byte character is two, a 3-byte one is one.
TEST(SourceMap, Utf16Columns) {
  struct Case {
    const char* name;
    std::string text;
    uint32_t offset;
    uint32_t line, column;
  } cases[] = {
      {"ASCII", "abc def", 4, 0, 4},
      {"after an astral character", "\xF0\x9F\x98\x80x", 4, 0, 2},
      {"after a 3-byte character", "\xE4\xB8\xADx", 3, 0, 1},
      {"after a 2-byte character", "\xC3\xA9x", 2, 0, 1},
      {"second line", "\xF0\x9F\x98\x80\n\xF0\x9F\x98\x80\xF0\x9F\x98\x80" "b", 13, 1, 4},
      {"line start", "\xF0\x9F\x98\x80\nb", 5, 1, 0},
      {"end of text", "a\xF0\x9F\x98\x80", 5, 0, 3},
  };
  SourceFileMap files;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto f = add(files, SourceName::custom(c.name), c.text);
    Utf16Resolver r(*f);
    auto got = r.resolve(f->start_pos() + c.offset);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->first, c.line);
    EXPECT_EQ(got->second, c.column);
    // Asked in any order, the answer is the same.
    for (uint32_t back = 0; back <= c.offset; ++back) r.resolve(f->start_pos() + (c.offset - back));
    EXPECT_EQ(r.resolve(f->start_pos() + c.offset), got);
  }
}

// Over many lines, in and out of order: short steps and long jumps either way give what the
// line table and a count of UTF-16 units give, with multi-byte characters on some lines and
// an all-ASCII file.
TEST(SourceMap, Utf16ColumnsAcrossLongJumps) {
  for (const bool wide : {false, true}) {
    std::string text;
    for (int i = 0; i < 200; ++i) text += (wide && i % 3 == 0 ? "\xF0\x9F\x98\x80\xC3\xA9 line " : "plain line ") + std::to_string(i) + "\n";
    SourceFileMap files;
    auto f = add(files, SourceName::custom(wide ? "wide" : "ascii"), text);
    // The expected place of each byte offset that starts a character.
    auto expected = [&](uint32_t offset) {
      uint32_t line = 0, column = 0;
      for (uint32_t i = 0; i < offset;) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
          ++line, column = 0, ++i;
          continue;
        }
        const uint32_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        column += len == 4 ? 2 : 1;
        i += len;
      }
      return std::pair{line, column};
    };
    std::vector<uint32_t> offsets;
    for (uint32_t i = 0; i < text.size(); i += 7)
      if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) offsets.push_back(i);
    std::vector<uint32_t> order = offsets;  // forward in small steps
    for (size_t i = 0; i < offsets.size(); i += 37) order.push_back(offsets[offsets.size() - 1 - i]);  // long jumps back
    for (size_t i = 0; i < offsets.size(); i += 53) order.push_back(offsets[i]);  // long jumps forward
    Utf16Resolver r(*f);
    for (uint32_t offset : order) {
      auto got = r.resolve(f->start_pos() + offset);
      ASSERT_TRUE(got) << offset;
      EXPECT_EQ(*got, expected(offset)) << (wide ? "wide " : "ascii ") << offset;
    }
  }
}

TEST(SourceMap, SourceNames) {
  struct Case {
    const char* name;
    SourceName file;
    std::optional<std::string> file_name, root;
    const char* want;
  } cases[] = {
      {"configured name", SourceName::real("/a/b/c.zek"), "given.zek", "/a", "given.zek"},
      {"under the root", SourceName::real("/a/b/c/d.zek"), std::nullopt, "/a/b", "c/d.zek"},
      {"beside the root", SourceName::real("/a/b/c/d.zek"), std::nullopt, "/a/x", "../b/c/d.zek"},
      {"root deeper", SourceName::real("/a/d.zek"), std::nullopt, "/a/b/c", "../../d.zek"},
      {"relative root, absolute file", SourceName::real("/a/b/d.zek"), std::nullopt, "a", "/a/b/d.zek"},
      {"absolute root, relative file", SourceName::real("b/d.zek"), std::nullopt, "/a", "b/d.zek"},
      {"relative both", SourceName::real("src/./x//y.zek"), std::nullopt, "src", "x/y.zek"},
      {"dot-dot in the root", SourceName::real("a/b.zek"), std::nullopt, "../q", "a/b.zek"},
      {"no root", SourceName::real("/a/b.zek"), std::nullopt, std::nullopt, "/a/b.zek"},
      {"custom name", SourceName::custom("input"), std::nullopt, "/a", "input"},
      {"anonymous", SourceName::anon(), std::nullopt, std::nullopt, "<anon>"},
  };
  for (const Case& c : cases) {
    SourceMapBuildConfig config;
    config.file_name = c.file_name;
    config.root = c.root;
    EXPECT_EQ(source_map_file_name(config, c.file), c.want) << c.name;
  }
}

TEST(SourceMap, MapOfAPrint) {
  SourceFileMap files;
  add(files, SourceName::real("/other.zek"), "x");
  auto f = add(files, SourceName::real("/src/a.zek"), "let \xF0\x9F\x98\x80x = 1;\ny");
  const uint32_t s = f->start_pos().value;
  SourceMapNames names;
  names.add(SourcePos(s + 8), Atom("x"));
  const std::string text = plain_lines();
  std::vector<SourceMapEntry> entries = points_at(text, {
      {0xFFFFFFFFu, 0, 0},             // before any source: nothing to name
      {s, 0, 0},                       // let
      {s, 0, 0},                       // recorded twice
      {SourcePos::kReservedStart, 0, 3},  // a synthetic node
      {s + 8, 0, 6},                   // x, after the emoji: UTF-16 column 6
      {s + 15, 1, 0},                  // y
      {0xFFFFFFFFu, 1, 2},             // the start of the latest source
  });
  SourceMapBuildConfig config;
  config.names = &names;
  config.root = "/src";
  config.inline_sources_content = true;
  auto json = write_source_map_json(build_source_map(files, text, entries, config));
  ASSERT_TRUE(json);
  EXPECT_EQ(*json,
            "{\"version\":3,\"sources\":[\"a.zek\"],\"sourcesContent\":[\"let \xF0\x9F\x98\x80x = 1;\\ny\"],"
            "\"names\":[\"x\"],\"mappings\":\"AAAA,MAAMA;AACN,EADA\"}");

  config.inline_sources_content = false;
  config.names = nullptr;
  config.file_name = "given.zek";
  json = write_source_map_json(build_source_map(files, text, entries, config));
  ASSERT_TRUE(json);
  EXPECT_EQ(*json, "{\"version\":3,\"sources\":[\"given.zek\"],\"names\":[],\"mappings\":\"AAAA,MAAM;AACN,EADA\"}");
}

// With names as written, a point is named only where the source text holds the whole name at
// the point's position.
TEST(SourceMap, NamesAsWritten) {
  SourceFileMap files;
  auto f = add(files, SourceName::real("/a.zek"), "foo(bar); foobar; abcdefg(x); abcdefgh; abcdefgh1 + 1; b");
  const uint32_t s = f->start_pos().value;
  struct Case {
    const char* name;
    uint32_t at;
    const char* word;
    bool named;
  } cases[] = {
      {"the name itself", 0, "foo", true},
      {"another name at the place", 4, "baz", false},
      {"a longer word holds it", 10, "foo", false},
      {"the whole word", 10, "foobar", true},
      {"a name that differs in its last byte", 4, "bat", false},
      {"a name of seven bytes", 18, "abcdefg", true},
      {"seven bytes of a longer word", 30, "abcdefg", false},
      {"a name of eight bytes", 30, "abcdefgh", true},
      {"eight bytes of a longer word", 40, "abcdefgh", false},
      {"at the end of the text", 55, "b", true},
      {"past the end of the text", 55, "bc", false},
  };
  for (const Case& c : cases) {
    SourceMapNames names;
    names.add(SourcePos(s + c.at), Atom(c.word));
    SourceMapBuildConfig config;
    config.names = &names;
    config.names_as_written = true;
    std::vector<SourceMapEntry> entries = {{s + c.at, 0}};
    SourceMap map = build_source_map(files, "x", entries, config);
    EXPECT_EQ(map.names.size(), c.named ? 1u : 0u) << c.name;
    config.names_as_written = false;
    EXPECT_EQ(build_source_map(files, "x", entries, config).names.size(), 1u) << c.name;
  }
}

// Segments of every kind and size encode the same through each way in: small and large
// deltas either way, mappings without a source, names, a repeated mapping, and mappings
// added out of order.
TEST(SourceMap, BuilderSegments) {
  SourceMapBuilder b;
  const uint32_t a = b.add_source("a.zek"), c = b.add_source("c.zek");
  const uint32_t n = b.add_name("n"), m = b.add_name("m");
  using O = SourceMapBuilder::Original;
  b.add_mapping(0, 0, O{a, 0, 0, n});
  b.add_mapping(0, 0, O{a, 0, 0, n});  // dropped: equal to the one before
  b.add_mapping(0, 15, O{a, 0, 16, {}});
  b.add_mapping(0, 16, std::nullopt);
  b.add_mapping(3, 1000, O{c, 70000, 5, m});
  b.add_mapping(1, 2, O{a, 1, 0, n});  // out of order: sorted in
  b.add_mapping(3, 1001, O{a, 2, 0, n});
  SourceMap map = b.build();
  EXPECT_EQ(map.mappings, "AAAAA,eAAgB,C;EAChBA;;w+BC+2oEKC,CD92oELD");
}

// Sources met again keep the index they got first, however many there are (a bundle's map has
// one a module).
TEST(SourceMap, SourcesMetAgain) {
  for (const uint32_t count : {1u, 8u, 9u, 40u}) {
    SourceMapBuilder b;
    for (uint32_t i = 0; i < count; ++i) EXPECT_EQ(b.add_source("s" + std::to_string(i) + ".zek"), i);
    for (uint32_t i = count; i-- > 0;) EXPECT_EQ(b.add_source("s" + std::to_string(i) + ".zek"), i) << count;
    EXPECT_EQ(b.add_source("new.zek"), count);
    EXPECT_EQ(b.add_source("s0.zek"), 0u);
    SourceMap map = b.build();
    ASSERT_EQ(map.sources.size(), count + 1);
    EXPECT_EQ(map.sources.back(), "new.zek");
  }
}

// A print's first mapping takes no separator, only the line breaks before it: its map is the
// one a builder writes for the same mappings one by one.
TEST(SourceMap, FirstMappingOfAPrint) {
  SourceFileMap files;
  auto f = add(files, SourceName::real("a.zek"), "abcdefgh\nijklmnop\n");
  const uint32_t s = f->start_pos().value;
  const std::string text = plain_lines();
  for (const SourceMapPlace first : {SourceMapPlace{s + 2, 0, 0}, SourceMapPlace{s + 2, 0, 7},
                                     SourceMapPlace{s + 10, 3, 0}, SourceMapPlace{s + 10, 2, 5}}) {
    std::vector<SourceMapEntry> entries =
        points_at(text, {first, {s + 4, first.line, first.column + 3}, {s + 12, 5, 1}});
    SourceMap map = build_source_map(files, text, entries, {});
    SourceMapBuilder b;
    b.add_source("a.zek");
    using O = SourceMapBuilder::Original;
    const uint32_t first_line = first.pos == s + 2 ? 0 : 1, first_column = first.pos == s + 2 ? 2 : 1;
    b.add_mapping(first.line, first.column, O{0, first_line, first_column, {}});
    b.add_mapping(first.line, first.column + 3, O{0, 0, 4, {}});
    b.add_mapping(5, 1, O{0, 1, 3, {}});
    EXPECT_EQ(map.mappings, b.build().mappings) << first.line << ":" << first.column;
  }
}

// Points a writer recorded out of output order map as the same points recorded in order: the
// builder orders them before it writes their mappings (points in order are written as they
// come). A point repeated right after itself is still one mapping either way.
TEST(SourceMap, PointsOutOfOutputOrder) {
  SourceFileMap files;
  auto f = add(files, SourceName::real("a.zek"), "let a = b;\nfoo(bar);\n");
  const uint32_t s = f->start_pos().value;
  const std::string text = plain_lines();
  const std::vector<SourceMapEntry> in_order = points_at(text, {
      {s, 0, 0}, {s + 4, 0, 4}, {s + 4, 0, 4}, {s + 8, 0, 8}, {s + 11, 1, 0}, {s + 15, 1, 4}, {s + 15, 1, 6}, {s + 18, 2, 0}});
  std::vector<std::vector<SourceMapEntry>> orders = {
      {in_order[4], in_order[0], in_order[1], in_order[2], in_order[3], in_order[5], in_order[6], in_order[7]},
      {in_order[7], in_order[6], in_order[5], in_order[4], in_order[3], in_order[2], in_order[1], in_order[0]},
      {in_order[0], in_order[5], in_order[1], in_order[2], in_order[6], in_order[7], in_order[3], in_order[4]},
  };
  const std::string expected = build_source_map(files, text, in_order, {}).mappings;
  EXPECT_EQ(expected, "AAAA,IAAI,IAAI;AACR,IAAI,EAAA;AAAG");
  for (const auto& points : orders) EXPECT_EQ(build_source_map(files, text, points, {}).mappings, expected);
}

// A print's points pass to the builder in blocks: the map of many points (a few blocks' worth,
// repeats among them) is the one of the same mappings added one by one, also where a point
// out of order falls inside a later block or at its first place.
TEST(SourceMap, ManyPointsInBlocks) {
  // Source line i is "x<i> = y;", printed as "val x<i> = y"; each line has points at the
  // printed line's start, at the name (twice) and at "y".
  struct Point {
    uint32_t out_line, out_column, line, column;
  };
  SourceFileMap files;
  std::string source, text;
  std::vector<Point> points;
  for (uint32_t line = 0; line < 300; ++line) {
    const std::string x = "x" + std::to_string(line);
    source += x + " = y;\n";
    text += "val " + x + " = y\n";
    const uint32_t y = static_cast<uint32_t>(x.size()) + 3;
    for (const auto& [out_column, column] : {std::pair{0u, 0u}, {4u, 0u}, {4u, 0u}, {y + 4, y}})
      points.push_back({line, out_column, line, column});
  }
  auto f = add(files, SourceName::real("a.zek"), source);
  std::vector<uint32_t> out_starts = {0}, starts = {f->start_pos().value};
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\n') out_starts.push_back(static_cast<uint32_t>(i + 1));
  for (size_t i = 0; i < source.size(); ++i)
    if (source[i] == '\n') starts.push_back(f->start_pos().value + static_cast<uint32_t>(i + 1));
  std::vector<SourceMapEntry> in_order;
  SourceMapBuilder one_by_one;
  one_by_one.add_source("a.zek");
  for (const Point& p : points) {
    in_order.push_back({starts[p.line] + p.column, out_starts[p.out_line] + p.out_column});
    one_by_one.add_mapping(p.out_line, p.out_column, SourceMapBuilder::Original{0, p.line, p.column, std::nullopt});
  }
  const std::string expected = one_by_one.build().mappings;
  EXPECT_EQ(build_source_map(files, text, in_order, {}).mappings, expected);
  // Each a line's last point, which is recorded after the next line's first.
  for (size_t late : {size_t(255), size_t(299), size_t(699), in_order.size() - 5}) {
    std::vector<SourceMapEntry> entries = in_order;
    std::swap(entries[late], entries[late + 1]);
    EXPECT_EQ(build_source_map(files, text, entries, {}).mappings, expected) << late;
  }
}

// Points that jump far through a large source make segments longer than the room taken for a
// segment on average: the encoding grows as it goes, on one line (after commas) and across lines
// (after line breaks), and stays the one of the same mappings added one by one.
TEST(SourceMap, SegmentsLongerThanTheirRoom) {
  constexpr uint32_t kLines = 1500, kWidth = 1100, kPoints = 600;
  SourceFileMap files;
  std::string source;
  for (uint32_t line = 0; line < kLines; ++line) source += std::string(kWidth - 1, 'a') + "\n";
  auto f = add(files, SourceName::real("a.zek"), source);
  for (const bool one_line : {true, false}) {
    std::string text;
    std::vector<SourceMapEntry> entries;
    SourceMapBuilder one_by_one;
    one_by_one.add_source("a.zek");
    for (uint32_t i = 0; i < kPoints; ++i) {
      const uint32_t line = (i * 773) % kLines, column = (i * 389) % (kWidth - 1);
      const uint32_t out_line = one_line ? 0 : i, out_column = one_line ? i : 0;
      entries.push_back({f->start_pos().value + line * kWidth + column, static_cast<uint32_t>(text.size())});
      text += one_line ? "x" : "x\n";
      one_by_one.add_mapping(out_line, out_column, SourceMapBuilder::Original{0, line, column, std::nullopt});
    }
    const std::string expected = one_by_one.build().mappings;
    EXPECT_GT(expected.size(), size_t{kPoints} * 8) << one_line;
    EXPECT_EQ(build_source_map(files, text, entries, {}).mappings, expected) << one_line;
  }
}

// Mappings that come in output order are encoded as they come; the first one out of order
// turns what was encoded back into mappings. Whatever came before it (segments of one, four and
// five values, empty lines, values of many digits and deltas either way, the largest values),
// the map is the one of the same mappings added in order.
TEST(SourceMap, BuilderMappingsOutOfOrder) {
  using O = SourceMapBuilder::Original;
  struct M {
    uint32_t line, column;
    std::optional<O> original;
  };
  constexpr uint32_t kBig = 0x7FFFFFFFu;
  const std::vector<M> in_order = {
      {0, 0, O{0, 0, 0, 0}},       {0, 7, std::nullopt},          {0, 9, O{1, 3, 2, {}}},
      {2, 1, O{0, 900, 70000, 1}}, {2, 40, O{1, 0, 0, 0}},        {5, 0, std::nullopt},
      {5, 3, O{0, 2, 1, {}}},      {9, kBig, O{1, kBig, kBig, 1}}, {12, 4, O{0, 0, 0, 0}},
  };
  // The mappings from each one on are added first, then those before it: the first of these is
  // the first out of order, after encoded mappings of every kind.
  for (size_t moved = 1; moved < in_order.size(); ++moved) {
    auto build = [&](bool reorder) {
      SourceMapBuilder b;
      b.add_source("a.zek");
      b.add_source("b.zek");
      b.add_name("n");
      b.add_name("m");
      std::vector<M> list = in_order;
      if (reorder) std::rotate(list.begin(), list.begin() + moved, list.end());
      for (const M& m : list) b.add_mapping(m.line, m.column, m.original);
      return b.build().mappings;
    };
    EXPECT_EQ(build(true), build(false)) << moved;
  }
}

// Several files: each is one source, added on first use; points jump between them.
TEST(SourceMap, PointsAcrossFiles) {
  SourceFileMap files;
  auto a = add(files, SourceName::real("a.zek"), "aa");
  auto b = add(files, SourceName::real("b.zek"), "bb");
  const std::string text = plain_lines();
  std::vector<SourceMapEntry> entries =
      points_at(text, {{b->start_pos().value + 1, 0, 0}, {a->start_pos().value, 0, 4}, {b->start_pos().value, 0, 8}});
  auto json = write_source_map_json(build_source_map(files, text, entries, {}));
  ASSERT_TRUE(json);
  EXPECT_EQ(*json, "{\"version\":3,\"sources\":[\"b.zek\",\"a.zek\"],\"names\":[],\"mappings\":\"AAAC,ICAD,IDAA\"}");
}

// A point whose position no file holds (a file taken out of the map) is left out, and the
// points after it find their own files again, with names: one in the file before it and one in
// a file that lies before that one.
TEST(SourceMap, PointsAfterOneWithoutAFile) {
  SourceFileMap files;
  auto c = add(files, SourceName::real("c.zek"), "cc");
  auto a = add(files, SourceName::real("a.zek"), "let a = 1;\nlet b = 2;\n");
  auto gone = add(files, SourceName::real("gone.zek"), "gone");
  files.remove_source_file(gone);
  const uint32_t at_a = a->start_pos().value;
  SourceMapNames names;
  names.add(SourcePos(at_a + 4), Atom("a"));
  names.add(SourcePos(at_a + 15), Atom("b"));
  names.add(c->start_pos(), Atom("cc"));
  SourceMapBuildConfig config;
  config.names = &names;
  config.names_as_written = true;
  const std::string text = plain_lines();
  std::vector<SourceMapEntry> entries = points_at(text, {{at_a + 4, 0, 0},
                                                         {gone->start_pos().value + 1, 0, 4},
                                                         {c->start_pos().value, 0, 8},
                                                         {gone->start_pos().value, 0, 12},
                                                         {at_a + 15, 0, 16}});
  auto json = write_source_map_json(build_source_map(files, text, entries, config));
  ASSERT_TRUE(json);
  EXPECT_EQ(*json, "{\"version\":3,\"sources\":[\"a.zek\",\"c.zek\"],\"names\":[\"a\",\"cc\",\"b\"],"
                   "\"mappings\":\"AAAIA,QCAJC,QDCIC\"}");
}

// The printed text's lines and UTF-16 columns are counted from the byte offsets of the points:
// a 4-byte character is two units, a 2-byte one is one, "\r\n" ends one line; a point past the
// text and a second point of a position at one place are left out.
TEST(SourceMap, OutputPlacesOfByteOffsets) {
  SourceFileMap files;
  auto f = add(files, SourceName::real("a.zek"), "x y z");
  const uint32_t s = f->start_pos().value;
  const std::string text = "\xC3\xA9\xF0\x9F\x98\x80x\r\ny z";
  std::vector<SourceMapEntry> entries = {{s, 6}, {s + 2, 9}, {s + 2, 9}, {s + 4, 11}, {s + 4, 13}};
  auto json = write_source_map_json(build_source_map(files, text, entries, {}));
  ASSERT_TRUE(json);
  EXPECT_EQ(*json, "{\"version\":3,\"sources\":[\"a.zek\"],\"names\":[],\"mappings\":\"GAAA;AAAE,EAAE\"}");
}

// Points of one place keep each position once; a position seen at the place before is new at
// the next place, after a place where none repeated too.
TEST(SourceMap, PointsRepeatedAtOnePlace) {
  const std::string text = "abcdefgh";
  const std::vector<SourceMapEntry> entries = {{7, 0}, {8, 0}, {7, 0}, {8, 0}, {9, 4}, {8, 4}, {8, 4}, {7, 4},
                                               {5, 6}, {8, 6}, {5, 6}, {8, 6}};
  EXPECT_EQ(resolve_source_map_places(text, entries),
            (std::vector<SourceMapPlace>{{7, 0, 0}, {8, 0, 0}, {9, 0, 4}, {8, 0, 4}, {7, 0, 4}, {5, 0, 6}, {8, 0, 6}}));
}

// A point at the place of the mapping before that maps where it does (a generated node at the
// start of its source, after the source's first point) adds nothing; one that maps elsewhere,
// or comes back to a place before, is a mapping of its own, in output order.
TEST(SourceMap, PointsAtThePlaceOfTheMappingBefore) {
  SourceFileMap files;
  auto f = add(files, SourceName::real("a.zek"), "let a = b;\n");
  const uint32_t s = f->start_pos().value;
  const std::string text = plain_lines();
  struct Case {
    const char* name;
    std::vector<SourceMapEntry> entries;
    const char* mappings;
  } cases[] = {
      {"the same original place", points_at(text, {{s, 0, 4}, {0xFFFFFFFFu, 0, 4}, {s + 4, 0, 8}}), "IAAA,IAAI"},
      {"another original place", points_at(text, {{s, 0, 4}, {s + 4, 0, 4}, {s + 8, 0, 8}}), "IAAA,AAAI,IAAI"},
      {"back to a place before", points_at(text, {{s, 0, 4}, {s + 8, 0, 8}, {s + 4, 0, 6}, {0xFFFFFFFFu, 0, 8}}),
       "IAAA,EAAI,EAAI,AAAR"},
  };
  for (const Case& c : cases) EXPECT_EQ(build_source_map(files, text, c.entries, {}).mappings, c.mappings) << c.name;
}

// The names of a large print: many more than are met in a row, each met again after many others.
// Each mapping names the identifier at its point, read back by the decoder of input maps.
TEST(SourceMap, ManyNamesMetAgain) {
  // A few names (each still alone in the builder's table of names met last), and many.
  for (const uint32_t kNames : {3u, 600u}) {
    std::string source;
    std::vector<uint32_t> at;
    for (uint32_t i = 0; i < kNames; ++i) {
      at.push_back(static_cast<uint32_t>(source.size()));
      source += (i % 3 == 0 ? "a_long_name_" : "n") + std::to_string(i) + " ";
    }
    SourceFileMap files;
    auto f = add(files, SourceName::real("a.zek"), source);
    const uint32_t s = f->start_pos().value;
    SourceMapNames names;
    for (uint32_t i = 0; i < kNames; ++i) {
      const std::string word = (i % 3 == 0 ? "a_long_name_" : "n") + std::to_string(i);
      names.add(SourcePos(s + at[i]), Atom(word));
    }
    // Each name in turn, then each again from the last, each point on a line of its own.
    std::vector<uint32_t> order;
    for (uint32_t i = 0; i < kNames; ++i) order.push_back(i);
    for (uint32_t i = kNames; i-- > 0;) order.push_back(i);
    std::string text;
    std::vector<SourceMapEntry> entries;
    for (uint32_t i : order) {
      entries.push_back({s + at[i], static_cast<uint32_t>(text.size())});
      text += "x\n";
    }
    SourceMapBuildConfig config;
    config.names = &names;
    config.names_as_written = true;
    SourceMap map = build_source_map(files, text, entries, config);
    ASSERT_EQ(map.names.size(), kNames);
    auto tokens = decode_mappings(map.mappings, map.sources.size(), map.names.size());
    ASSERT_TRUE(tokens);
    ASSERT_EQ(tokens->size(), order.size());
    for (size_t k = 0; k < order.size(); ++k) {
      const uint32_t i = order[k];
      ASSERT_NE((*tokens)[k].name, InputSourceMap::kNone) << k;
      EXPECT_EQ(map.names[(*tokens)[k].name], (i % 3 == 0 ? "a_long_name_" : "n") + std::to_string(i)) << k;
    }
  }
}

// The output place of every byte offset of a printed text, against a count made here one
// character at a time. Texts of ASCII lines broken by "\n" alone take a way of their own: each
// is also tried with a "\r" or a character beyond ASCII at its end, which send it the other way.
TEST(SourceMap, OutputPlaceOfEveryOffset) {
  const std::vector<std::string> texts = {
      "",
      "a",
      "\n",
      "\n\nab",
      "ab\n",
      "ab\ncd\n\nefg",
      std::string(15, 'x') + "\n" + std::string(16, 'y') + "\n" + std::string(17, 'z'),
      std::string(40, 'q') + "\n\t" + std::string(33, 'r') + "\n",
  };
  for (const std::string& base : texts) {
    for (const std::string tail : {"", "\r\n", "\xC3\xA9"}) {
      const std::string text = base + tail;
      SourceFileMap files;
      auto f = add(files, SourceName::real("a.zek"), std::string(text.size() + 1, 'x'));
      const uint32_t s = f->start_pos().value;
      // A point at every offset, each with a source position of its own (the first past 0,
      // which a point at the text's start leaves out).
      std::vector<SourceMapEntry> entries;
      std::vector<std::pair<uint32_t, uint32_t>> expected;
      uint32_t line = 0, column = 0;
      for (uint32_t at = 0; at <= text.size(); ++at) {
        entries.push_back({s + at + 1, at});
        // An offset between a "\r" and its "\n" is on the next line already.
        expected.emplace_back(line, column);
        if (at == text.size()) break;
        const unsigned char c = text[at];
        if (c == '\r' || (c == '\n' && (at == 0 || text[at - 1] != '\r'))) ++line, column = 0;
        else if (c != '\n' && (c & 0xC0) != 0x80) ++column;
      }
      const SourceMap map = build_source_map(files, text, entries, {});
      auto tokens = decode_mappings(map.mappings, 1, 0);
      ASSERT_TRUE(tokens) << text;
      std::vector<std::pair<uint32_t, uint32_t>> places;
      for (const auto& t : *tokens) places.emplace_back(t.dst_line, t.dst_column);
      EXPECT_EQ(places, expected) << ::testing::PrintToString(text);
    }
  }
}

TEST(SourceMap, TextThatIsNotUtf8IsAnError) {
  SourceFileMap files;
  auto f = add(files, SourceName::real("bad.zek"), "a\xFF");
  SourceMapBuildConfig config;
  config.inline_sources_content = true;
  std::vector<SourceMapEntry> entries = {{f->start_pos().value, 0}};
  auto json = write_source_map_json(build_source_map(files, "a", entries, config));
  ASSERT_FALSE(json);
  EXPECT_EQ(json.error().render(), "source map is not utf-8");
}

}  // namespace
