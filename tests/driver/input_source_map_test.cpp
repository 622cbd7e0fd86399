// Input source maps (reading, token lookup, finding them beside or inside a source) and the
// bundle map that composes a print's points through them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <absl/strings/escaping.h>

#include "common/json_writer.h"
#include "driver/input_source_map.h"
#include "driver/source_map.h"
#include "tests/driver/printed_points.h"

using namespace zek;
using namespace zek::driver;
using zek::testing::plain_lines;
using zek::testing::points_at;

namespace {

using Token = InputSourceMap::Token;
// Marks a token's missing part. With no source, the token's original line and column stay 0; with
// no name, only the name field holds it.
constexpr uint32_t kNone = InputSourceMap::kNone;

// A map of one original file: line 0 maps columns 0 and 4 (the second with a name), line 1
// maps column 4; line 2 has a segment without a source.
constexpr const char* kGeneratedMap =
    R"({"version":3,"sources":["orig.zek"],"sourcesContent":["ORIG"],"names":["alpha"],"mappings":"AAGE,IAAIA;IAEN;E"})";

// The base64 keeps the JSON on one line and carries bytes that are not valid UTF-8 unchanged. No
// line break is added at the end, so a caller decides whether the comment ends the text;
// FindsTheMap tests both.
std::string inline_comment(std::string_view map_json) {
  return "//# sourceMappingURL=data:application/json;charset=utf-8;base64," + absl::Base64Escape(std::string(map_json));
}

// The first map fixes the exact tokens and then looks up places around them; the second has
// segments that need sorting. Each lookup answers with the last token at or before the asked
// place, even when that token stands on an earlier line.
TEST(InputSourceMap, DecodesTokensAndLooksThemUp) {
  auto map = InputSourceMap::from_json(kGeneratedMap);
  ASSERT_TRUE(map) << map.error().render();
  EXPECT_EQ(map->sources(), std::vector<std::string>{"orig.zek"});
  EXPECT_EQ(map->sources_content()[0], "ORIG");
  EXPECT_EQ(map->names(), std::vector<std::string>{"alpha"});
  EXPECT_EQ(map->tokens(), (std::vector<Token>{{0, 0, 0, 3, 2, kNone},
                                               {0, 4, 0, 3, 6, 0},
                                               {1, 4, 0, 5, 0, kNone},
                                               {2, 2, kNone, 0, 0, kNone}}));
  struct Case {
    uint32_t line, column;
    int token;  // index into tokens(), -1 for none
  } cases[] = {{0, 0, 0}, {0, 3, 0}, {0, 4, 1}, {0, 900, 1}, {1, 0, 1}, {1, 4, 2}, {2, 1, 2}, {7, 7, 3}};
  // The comparison is of addresses: a lookup points into the map's own token list, so the result
  // is good only while that map lives unchanged.
  for (const Case& c : cases) {
    const Token* t = map->lookup_token(c.line, c.column);
    if (c.token < 0) EXPECT_EQ(t, nullptr);
    else EXPECT_EQ(t, &map->tokens()[c.token]) << c.line << ":" << c.column;
  }

  // Segments out of column order are found in output order; "sourceRoot" goes in front of
  // every source; a null content is none.
  map = InputSourceMap::from_json(
      R"({"version":3,"sourceRoot":"src","sources":["a.ts","b.ts"],"sourcesContent":[null,"B"],"names":[],"mappings":"KAAA,LCAA,KDAA"})");
  ASSERT_TRUE(map) << map.error().render();
  EXPECT_EQ(map->sources(), (std::vector<std::string>{"src/a.ts", "src/b.ts"}));
  EXPECT_EQ(map->sources_content(), (std::vector<std::optional<std::string>>{std::nullopt, "B"}));
  // Two segments share column 5 and both stay; sorting does not merge equal places.
  EXPECT_EQ(map->tokens(), (std::vector<Token>{{0, 0, 1, 0, 0, kNone}, {0, 5, 0, 0, 0, kNone}, {0, 5, 0, 0, 0, kNone}}));
  // Column 4 lies between the tokens at 0 and 5, so the answer is the one at 0, from b.ts. In the
  // order of the text the segment for column 5 comes first, and a search over unsorted tokens
  // could miss this.
  EXPECT_EQ(map->lookup_token(0, 4)->source, 1u);
}

// Broken maps are errors, never crashes; loading one inline gives no map.
TEST(InputSourceMap, MalformedMapsAreErrors) {
  // Sources and names are pasted in as raw JSON, so a case can give them a wrong type. With the
  // defaults there is one source and no name, which makes source index 1 and name index 0 already
  // out of range.
  auto with = [](std::string mappings, std::string sources = R"(["a"])", std::string names = "[]") {
    return R"({"version":3,"sources":)" + sources + R"(,"names":)" + names + R"(,"mappings":")" + mappings + "\"}";
  };
  struct Case {
    const char* name;
    std::string json;
    // A part of the rendered error, found anywhere in it, so a case does not depend on the wording
    // around it.
    const char* error;
  } cases[] = {
      {"not JSON", "{\"version\":3,", "parse error"},
      {"trailing text", with("AAAA") + " x", "parse error"},
      {"not an object", "[1,2]", "a source map must be a JSON object"},
      {"nested too deeply", std::string(100000, '[') + std::string(100000, ']'), "nested too deeply"},
      {"deep inside the map", R"({"version":3,"x":)" + std::string(5000, '[') + std::string(5000, ']') + "}",
       "nested too deeply"},
      {"not UTF-8", with("AAAA", "[\"a\xFF\"]"), "parse error"},
      {"other version", R"({"version":2,"sources":[],"mappings":""})", "unsupported source map version"},
      {"index map", R"({"version":3,"sections":[]})", "indexed source maps are not supported"},
      {"no mappings", R"({"version":3,"sources":[]})", "\"mappings\" must be a string"},
      {"sources not a list", R"({"version":3,"sources":"a","mappings":""})", "\"sources\" must be an array"},
      {"a source that is a number", with("", "[1]"), "a source name must be a string"},
      {"a name that is a number", with("", "[]", "[1]"), "a name must be a string"},
      {"content that is a number", R"({"version":3,"sources":["a"],"sourcesContent":[1],"mappings":""})",
       "a source content must be a string"},
      {"bad digit", with("AA!A"), "invalid mappings character \"!\""},
      {"value cut off", with("AAAg"), "mappings end inside a value"},
      {"two fields", with("AA"), "a mapping segment has 2 fields"},
      {"three fields", with("AAA"), "a mapping segment has 3 fields"},
      {"six fields", with("AAAAAA"), "a mapping segment has more than 5 fields"},
      {"endless continuation", with(std::string(10000, 'g') + "A"), "mappings value out of range"},
      {"value over 32 bits", with("gggggggE"), "mappings value out of range"},
      {"value of 2^32", with("ggggggI"), "mappings value out of range"},
      {"column over 32 bits", with("+/////H,+/////H"), "mapping column out of range"},
      {"negative column", with("D"), "mapping column out of range"},
      {"negative source", with("ADAA"), "mapping source index out of range"},
      {"source past the list", with("ACAA"), "mapping source index out of range"},
      {"source with no sources", with("AAAA", "[]"), "mapping source index out of range"},
      {"negative line", with("AADA"), "mapping source place out of range"},
      {"name past the list", with("AAAAA"), "mapping name index out of range"},
  };
  // Each broken map goes in twice: straight to the reader, which must name the fault, and then as
  // the inline map of a source file, where it must not yield a map.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto map = InputSourceMap::from_json(c.json);
    ASSERT_FALSE(map);
    EXPECT_NE(map.error().render().find(c.error), std::string::npos) << map.error().render();

    SourceFileMap files;
    // A custom name has no .map looked up beside it, so nothing on disk can stand in for the
    // broken inline map.
    auto file = files.new_source_file(SourceName::custom("gen.js"), "x;\n" + inline_comment(c.json));
    ASSERT_TRUE(file);
    auto loaded = load_input_source_map(**file);
    // Both a failed load and a successful one without a map pass here; the exact fault is checked
    // only on the direct read above.
    EXPECT_TRUE(!loaded || !*loaded);
  }
}

// A folder of its own per test run, removed at the end.
class TempDir {
 public:
  // The process id and the test's name keep runs side by side, and the tests within one run, out
  // of each other's folders. The name comes from the running test, so an object of this class must
  // be made inside a test body.
  TempDir() {
    path_ = std::filesystem::temp_directory_path() /
            ("zek-input-map-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A folder left by an ended process with the same id would otherwise stay, and mkfifo fails
    // where its path already exists.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_ / "sub" / "maps");
  }
  // Removal deletes a symbolic link itself and does not follow it, so the link to /dev/zero goes
  // and the device stays.
  ~TempDir() { std::filesystem::remove_all(path_); }
  const std::filesystem::path& path() const { return path_; }
  // The stream is a temporary, closed at the end of the statement, so the text is in the file
  // before the next call reads it. The parent folder must exist already; a failed open is not
  // reported here.
  void write(const std::string& relative, std::string_view text) const {
    std::ofstream(path_ / relative, std::ios::binary) << text;
  }

 private:
  std::filesystem::path path_;
};

// The source's name tells which map was found, as the mappings are the same in each. It is put in
// without escaping, so it must hold no quote or backslash.
std::string map_of(std::string_view source) {
  return R"({"version":3,"sources":[")" + std::string(source) + R"("],"names":[],"mappings":"AAAA"})";
}

// Each case loads the map for one source name and text and expects a map, no map or an error. An
// inline map goes before a .map beside the source, the last comment counts, and an inline map that
// cannot be decoded falls back to the .map beside. A .map beside that is itself broken is an
// error.
TEST(InputSourceMap, FindsTheMap) {
  TempDir dir;
  dir.write("sub/beside.js.map", map_of("beside"));
  dir.write("sub/maps/named.map", map_of("named"));
  dir.write("sub/other.map", map_of("other"));
  // This one is a well-formed map outside "sub", so the cases that point to it by a parent folder
  // or an absolute path can only fail for the path, not for the content.
  dir.write("secret.map", map_of("outside"));
  dir.write("sub/broken.js.map", "{");
  // Beside these sources stand a FIFO, a device and a folder: none is read (a FIFO would hold the
  // thread, /dev/zero would be read without end).
  ASSERT_EQ(::mkfifo((dir.path() / "sub/fifo.js.map").c_str(), 0600), 0);
  std::filesystem::create_symlink("/dev/zero", dir.path() / "sub/device.js.map");
  std::filesystem::create_directory(dir.path() / "sub/folder.js.map");
  const std::string inline_map = inline_comment(map_of("inline"));
  const std::string secret = (dir.path() / "secret.map").string();

  struct Case {
    const char* name;
    SourceName file;
    // A final line break matters for a named file but not for an inline map: with one after
    // "other.map", sub/beside.js gets the map beside it and sub/none.js, with nothing beside, gets
    // an error.
    std::string text;
    // When both this and the error are null, the load must succeed and hold no map.
    const char* source;  // the map's only source, or null for no map
    // Compared with the start of the rendered error. The entries ending in a line break also
    // require the first line to end there, with the causes on the lines below.
    const char* error;   // the error's message, when the outcome is one
    const char* cause = nullptr;  // a text the error's causes hold
  } cases[] = {
      {"nothing", SourceName::real("sub/none.js"), "x", nullptr, nullptr},
      {"a .map beside", SourceName::real("sub/beside.js"), "x", "beside", nullptr},
      {"inline, last line", SourceName::real("sub/none.js"), "x;\n" + inline_map, "inline", nullptr},
      {"inline, final line break", SourceName::real("sub/none.js"), "x;\n" + inline_map + "\n", "inline", nullptr},
      {"inline before a .map beside", SourceName::real("sub/beside.js"), inline_map, "inline", nullptr},
      {"inline under a custom name", SourceName::custom("gen"), inline_map, "inline", nullptr},
      {"custom name, no inline map", SourceName::custom("gen"), "x", nullptr, nullptr},
      {"named file", SourceName::real("sub/none.js"), "//# sourceMappingURL=other.map", "other", nullptr},
      {"named file below", SourceName::real("sub/none.js"), "//# sourceMappingURL=maps/named.map", "named", nullptr},
      {"named file, then a line break", SourceName::real("sub/beside.js"), "//# sourceMappingURL=other.map\n", "beside",
       nullptr},
      {"named file, then a line break, nothing beside", SourceName::real("sub/none.js"),
       "//# sourceMappingURL=other.map\n", nullptr, "failed to find input source map file"},
      {"the last of two comments", SourceName::real("sub/none.js"),
       inline_map + "\n//# sourceMappingURL=maps/named.map", "named", nullptr},
      {"bad base64, .map beside", SourceName::real("sub/beside.js"),
       "//# sourceMappingURL=data:application/json;base64,@@@@", "beside", nullptr},
      {"a broken .map beside", SourceName::real("sub/broken.js"), "x", nullptr, "failed to read input source map\n"},
      {"a FIFO beside", SourceName::real("sub/fifo.js"), "x", nullptr, "failed to read input source map\n",
       "not a regular file"},
      {"a device beside", SourceName::real("sub/device.js"), "x", nullptr, "failed to read input source map\n",
       "not a regular file"},
      {"a folder beside", SourceName::real("sub/folder.js"), "x", nullptr, "failed to read input source map\n",
       "not a regular file"},
      {"a FIFO named", SourceName::real("sub/none.js"), "//# sourceMappingURL=fifo.js.map", nullptr,
       "failed to read input source map\n", "not a regular file"},
      {"a parent folder", SourceName::real("sub/beside.js"), "//# sourceMappingURL=../secret.map", nullptr,
       "refused input source map path"},
      {"an absolute path", SourceName::real("sub/beside.js"), "//# sourceMappingURL=" + secret, nullptr,
       "refused input source map path"},
      {"the root", SourceName::real("/"), "x", nullptr, "unexpected: root directory is given as a input file"},
      {"an empty path", SourceName::real(""), "x", nullptr, "unexpected: root directory is given as a input file"},
  };
  // Sources are named relative to the folder, as a bundle's relative inputs are.
  struct Chdir {
    // This initializer runs before the constructor's body, so it holds the old folder and not the
    // new one.
    std::filesystem::path back = std::filesystem::current_path();
    explicit Chdir(const std::filesystem::path& to) { std::filesystem::current_path(to); }
    // Locals are destroyed in reverse order, so the working folder is set back before TempDir
    // removes the folder it pointed to. The working folder belongs to the whole process, and
    // without this later tests would start in a deleted one.
    ~Chdir() { std::filesystem::current_path(back); }
  } chdir(dir.path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SourceFileMap files;
    auto file = files.new_source_file(c.file, c.text);
    ASSERT_TRUE(file);
    // The outcome has two layers: the outer one is an error or a value, and the value may be empty
    // when the source has no map. Both must be tested before the map is used.
    InputSourceMapOutcome got = load_input_source_map(**file);
    if (c.error) {
      ASSERT_FALSE(got);
      EXPECT_TRUE(got.error().render().starts_with(c.error)) << got.error().render();
      if (c.cause) {
        EXPECT_NE(got.error().render().find(c.cause), std::string::npos) << got.error().render();
      }
    } else if (c.source) {
      ASSERT_TRUE(got && *got) << (got ? "no map" : got.error().render());
      EXPECT_EQ((*got)->sources(), std::vector<std::string>{c.source});
    } else {
      ASSERT_TRUE(got) << got.error().render();
      EXPECT_FALSE(*got);
    }
  }
}

// A bundle over a generated file with an inline map and a plain file: the generated file's
// points move to the original through its map.
TEST(BundleSourceMap, ComposesThroughInputMaps) {
  SourceFileMap files;
  const std::string gen_text = "let a = 1;\nlet bb = 2;\n" + inline_comment(kGeneratedMap);
  auto gen = *files.new_source_file(SourceName::custom("gen.js"), gen_text);
  auto plain = *files.new_source_file(SourceName::custom("a.zek"), "x = y");
  auto broken = *files.new_source_file(SourceName::custom("broken.js"), "z;\n" + inline_comment("{\"version\":3"));
  const uint32_t g = gen->start_pos().value, a = plain->start_pos().value, b = broken->start_pos().value;
  SourceMapNames names;
  // The identifier at g + 4 also has a name of its own, to show which one wins: its segment names
  // "alpha", and that is the name expected. The segment for "bb" has no name, so there the
  // identifier's own is used.
  names.add(SourcePos(g + 4), Atom("a"));
  names.add(SourcePos(g + 15), Atom("bb"));

  const std::string text = plain_lines();
  // Ten points go in and eight tokens come out. The point at g + 11 finds only a segment of an
  // earlier line, and the one at g + 25 a segment without a source; both are dropped. The point at
  // g + 8 takes the segment's original place 3:6 as it stands, without adding the 4 columns
  // between them.
  std::vector<SourceMapEntry> entries = points_at(text, {
      {g, 0, 0},            // "let" at 0:0 -> orig 3:2
      {g + 4, 0, 4},        // "a" at 0:4 -> orig 3:6, the map's name
      {g + 8, 0, 8},        // "1" at 0:8 -> the segment at 0:4
      {g + 11, 1, 0},       // "let" at 1:0: the segment before it is on line 0, left out
      {g + 15, 1, 4},       // "bb" at 1:4 -> orig 5:0, the identifier's own name
      {0xFFFFFFFFu, 1, 7},  // the start of the latest source
      {g + 25, 1, 9},       // line 2, column 2: a segment without a source, left out
      {a, 2, 0},            // a file without an input map maps to itself
      {a + 4, 2, 4},
      {b, 3, 0},  // so does a file whose map is broken
  });
  SourceMapBuildConfig config;
  // The config holds a pointer, so the names must outlive both builds below.
  config.names = &names;
  config.inline_sources_content = true;
  auto json = write_source_map_json(build_bundle_source_map(files, text, entries, config));
  ASSERT_TRUE(json) << json.error().render();

  // The expected contents are escaped by the JSON writer, since the texts of gen.js and broken.js
  // hold line breaks.
  std::string gen_json;
  append_json_string(gen_json, gen_text);
  std::string broken_json;
  append_json_string(broken_json, broken->text());
  // gen.js is listed with its content although no token points to it, so orig.zek has index 1. The
  // content "ORIG" comes out of the input map, as that source is not among the files.
  EXPECT_EQ(*json, "{\"version\":3,\"sources\":[\"gen.js\",\"orig.zek\",\"a.zek\",\"broken.js\"],\"sourcesContent\":[" +
                       gen_json + ",\"ORIG\",\"x = y\"," + broken_json +
                       "],\"names\":[\"alpha\",\"bb\"],\"mappings\":\"ACGE,IAAIA,IAAAA;IAENC,GALA;ACAA,IAAI;ACAJ\"}");

  // Reading the output back checks the mappings as places, and ties the writer and the reader to
  // the same format.
  auto decoded = InputSourceMap::from_json(*json);
  ASSERT_TRUE(decoded) << decoded.error().render();
  EXPECT_EQ(decoded->tokens(), (std::vector<Token>{{0, 0, 1, 3, 2, kNone},
                                                   {0, 4, 1, 3, 6, 0},
                                                   {0, 8, 1, 3, 6, 0},
                                                   {1, 4, 1, 5, 0, 1},
                                                   {1, 7, 1, 0, 0, kNone},
                                                   {2, 0, 2, 0, 0, kNone},
                                                   {2, 4, 2, 0, 4, kNone},
                                                   {3, 0, 3, 0, 0, kNone}}));

  // Without inlined contents there is no "sourcesContent", and the input map's content is
  // not taken either.
  config.inline_sources_content = false;
  json = write_source_map_json(build_bundle_source_map(files, text, entries, config));
  ASSERT_TRUE(json);
  EXPECT_EQ(json->find("sourcesContent"), std::string::npos);
}

// Each input map is read once per file name; a source named by two input maps is one source,
// whose content comes from the first.
TEST(BundleSourceMap, InputSourcesAreSharedAcrossFiles) {
  SourceFileMap files;
  auto one = *files.new_source_file(
      SourceName::custom("one.js"),
      inline_comment(R"({"version":3,"sources":["shared.ts"],"sourcesContent":["FIRST"],"names":[],"mappings":"AAAA"})"));
  auto two = *files.new_source_file(
      SourceName::custom("two.js"),
      inline_comment(R"({"version":3,"sources":["shared.ts"],"sourcesContent":["SECOND"],"names":[],"mappings":"AAEA"})"));
  const std::string text = plain_lines();
  // The third point is at column 1 of one.js, whose map has a segment only at column 0, so it
  // lands on that segment's place. It also returns to one.js after two.js, so the shared source
  // must keep its index.
  std::vector<SourceMapEntry> entries = points_at(
      text, {{one->start_pos().value, 0, 0}, {two->start_pos().value, 0, 3}, {one->start_pos().value + 1, 0, 6}});
  SourceMapBuildConfig config;
  config.inline_sources_content = true;
  auto json = write_source_map_json(build_bundle_source_map(files, text, entries, config));
  ASSERT_TRUE(json);
  auto decoded = InputSourceMap::from_json(*json);
  ASSERT_TRUE(decoded);
  // shared.ts is listed once, at its first use. two.js still gets an entry of its own after it,
  // though its one point goes to shared.ts.
  EXPECT_EQ(decoded->sources(), (std::vector<std::string>{"one.js", "shared.ts", "two.js"}));
  EXPECT_EQ(decoded->sources_content()[1], "FIRST");
  EXPECT_EQ(decoded->tokens(), (std::vector<Token>{{0, 0, 1, 0, 0, kNone}, {0, 3, 1, 2, 0, kNone}, {0, 6, 1, 0, 0, kNone}}));
}

}  // namespace
