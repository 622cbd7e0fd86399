// Output writing into a temporary directory: names, maps, declarations, chunks, the manifest,
// the write-if-changed cases and refused paths.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "driver/hash.h"
#include "driver/road/output_writer.h"

namespace zek::driver {
namespace {

namespace fs = std::filesystem;
using records::CodeChunk;
using records::CodeOutput;

// Gives a test its own directory, named after the process and the test, so that test processes
// running side by side do not meet. The members are public because the lambdas in the case tables
// reach them through an `OutputWriter&`.
class OutputWriter : public ::testing::Test {
 public:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("zek_out_" + std::to_string(::getpid()) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an earlier run may have left but does not make the directory: the writer has to
    // make it, and the test of refused names relies on it being absent.
    fs::remove_all(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string p(const std::string& rel) const { return (dir_ / rel).string(); }
  // Reads the bytes unchanged. A file that cannot be opened gives an empty string, so a comparison
  // with non-empty text also proves that the file is there.
  static std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  static CodeOutput code(std::string text) {
    CodeOutput o;
    // The digest is taken before the next line moves the text away.
    o.hash = hex_encode(text);
    o.code = std::move(text);
    return o;
  }
  // Builds a request for `pages/index.kt` under `out/`. It keeps a pointer to `out`, not a copy,
  // so `out` must outlive the request, and changes made to it later are seen by the next
  // `update_manifest`.
  ManifestWrite request(const CodeOutput& out, bool split = true) {
    ManifestWrite w;
    w.output_name = "pages/index.kt";
    w.output = &out;
    w.code_path = p("out/pages/index.kt");
    w.split = split;
    w.compiler_version = "4.0";
    return w;
  }

  fs::path dir_;
};

// Despite its name, `hex_encode` gives the SHA-1 digest of the text in hex, not the text's bytes
// in hex. The same digest is what the manifest stores under its `md5` key.
TEST(Hash, Sha1HexDigests) {
  struct Case {
    const char* text;
    const char* digest;
  };
  const Case cases[] = {
      {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {"The quick brown fox jumps over the lazy dog", "2fd4e1c67a2d28fced849ee1bb76e7391b93eb12"},
  };
  for (const auto& c : cases) EXPECT_EQ(hex_encode(c.text), c.digest) << c.text;
}

TEST_F(OutputWriter, FirstCompileWritesEverythingAndTheManifest) {
  CodeOutput out = code("class A\n");
  out.map = "{\"version\":3}";
  out.declaration = "declare class A";
  // Inserted out of alphabetical order on purpose: the result must still begin with `z-el`, so the
  // order of insertion is kept.
  out.custom_elements.insert_or_assign("z-el", "Z");
  out.custom_elements.insert_or_assign("a-el", "A");
  CodeOutput chunk = code("class Chunk\n");
  chunk.map = "{\"chunk\":1}";
  // The chunk is copied in, which leaves `chunk.hash` usable for the expected manifest below.
  out.chunks.push_back(CodeChunk{"sub/Chunk.kt", "Chunk", chunk});
  auto w = request(out);
  // The chunk's map has no path of its own: it goes beside this one, under the chunk's name, so
  // `sub/Chunk.kt` gets `maps/pages/sub/Chunk.kt.map`.
  w.map_path = p("maps/pages/index.kt.map");
  auto r = update_manifest(w);
  ASSERT_TRUE(r) << r.error().render();
  EXPECT_EQ(r->filename, "pages/index.kt");
  // Changed files are named relative to the directory of the code file, with the main file first,
  // whereas `filename` keeps the whole output name.
  EXPECT_EQ(r->changed, (std::vector<std::string>{"index.kt", "sub/Chunk.kt"}));
  EXPECT_EQ(r->chunks, (std::vector<std::string>{"sub/Chunk.kt"}));
  ASSERT_EQ(r->custom_elements.size(), 2u);
  EXPECT_EQ(r->custom_elements.begin()->first, "z-el");
  EXPECT_EQ(read(p("out/pages/index.kt")), "class A\n");
  EXPECT_EQ(read(p("maps/pages/index.kt.map")), "{\"version\":3}");
  // The declaration stands beside the code, with `.d.zek` in place of `.kt`.
  EXPECT_EQ(read(p("out/pages/index.d.zek")), "declare class A");
  EXPECT_EQ(read(p("out/pages/sub/Chunk.kt")), "class Chunk\n");
  EXPECT_EQ(read(p("maps/pages/sub/Chunk.kt.map")), "{\"chunk\":1}");
  EXPECT_EQ(read(p("out/pages/.manifest.json")),
            "{\n"
            "  \"version\": \"1\",\n"
            "  \"env\": {\n"
            "    \"vapor\": false,\n"
            "    \"compiler_version\": \"4.0\"\n"
            "  },\n"
            "  \"files\": {\n"
            "    \"index.kt\": {\n"
            "      \"md5\": \"" + out.hash + "\",\n"
            "      \"class\": \"\"\n"
            "    },\n"
            "    \"sub/Chunk.kt\": {\n"
            "      \"md5\": \"" + chunk.hash + "\",\n"
            "      \"class\": \"Chunk\"\n"
            "    }\n"
            "  }\n"
            "}");
  // No temporary files stay behind.
  for (const auto& e : fs::recursive_directory_iterator(dir_))
    EXPECT_EQ(e.path().string().find(".tmp"), std::string::npos) << e.path();
}

// Compiles in flight that write into one directory, some naming it another way: each rewrites
// its own file many times, and the manifest ends with every file at its last digest.
TEST_F(OutputWriter, CompilesInFlightIntoOneDirectoryKeepEveryEntry) {
  constexpr int kThreads = 8;
  constexpr int kRounds = 25;
  // The round is part of the text, so the digest changes with each round and a lost update shows
  // as an older digest.
  auto text = [](int i, int round) { return "class C" + std::to_string(i) + " // " + std::to_string(round) + "\n"; };
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  // `i` is captured by value because the loop goes on changing it while the threads run.
  for (int i = 0; i < kThreads; ++i)
    threads.emplace_back([&, i] {
      for (int round = 0; round < kRounds; ++round) {
        CodeOutput out = code(text(i, round));
        ManifestWrite w = request(out);
        w.output_name = "pages/c" + std::to_string(i) + ".kt";
        // Odd threads write through `out/./pages` and even ones through `out/pages`. Both spell
        // the same directory, so updates of its one manifest must be kept apart by the place
        // itself and not by the text of the path.
        w.code_path = p(std::string(i % 2 ? "out/./pages/c" : "out/pages/c") + std::to_string(i) + ".kt");
        if (!update_manifest(w)) ++failures;
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(failures.load(), 0);
  std::string manifest = read(p("out/pages/.manifest.json"));
  for (int i = 0; i < kThreads; ++i) {
    // The entry must carry the digest of the last round, 24: for thread 3 that is the digest of
    // "class C3 // 24" and a line break.
    std::string entry = "\"c" + std::to_string(i) + ".kt\": {\n      \"md5\": \"" + hex_encode(text(i, kRounds - 1)) + "\"";
    EXPECT_NE(manifest.find(entry), std::string::npos) << i << "\n" << manifest;
  }
}

// Compiles once, applies one change to the disk, the output or the request, compiles again and
// checks which files the second call reports as changed. The contents must be right afterwards
// whether or not a file was written again.
TEST_F(OutputWriter, WriteIfChanged) {
  struct Case {
    const char* name;
    // What happens between the first and the second call.
    std::function<void(OutputWriter&, CodeOutput&, ManifestWrite&)> change;
    std::vector<std::string> changed;
  };
  const Case cases[] = {
      {"identical compile writes nothing", [](auto&, auto&, auto&) {}, {}},
      {"deleted output is written", [](OutputWriter& t, auto&, auto&) { fs::remove(t.p("out/pages/index.kt")); },
       {"index.kt"}},
      {"altered output is written",
       [](OutputWriter& t, auto&, auto&) { std::ofstream(t.p("out/pages/index.kt")) << "edited"; }, {"index.kt"}},
      {"changed banner is written", [](auto&, auto&, ManifestWrite& w) { w.banner = "// banner"; }, {"index.kt"}},
      {"changed footer is written", [](auto&, auto&, ManifestWrite& w) { w.footer = "// end"; }, {"index.kt"}},
      {"newly asked-for map is written",
       [](OutputWriter& t, CodeOutput& o, ManifestWrite& w) {
         // The first compile had no map, so the code file counts as changed although its text and
         // digest are the same.
         o.map = "{}";
         w.map_path = t.p("maps/index.kt.map");
       },
       {"index.kt"}},
      {"newly given declaration is written", [](auto&, CodeOutput& o, auto&) { o.declaration = "declare x"; },
       {"index.kt"}},
      {"deleted chunk alone is written",
       [](OutputWriter& t, auto&, auto&) { fs::remove(t.p("out/pages/Chunk.kt")); }, {"Chunk.kt"}},
      {"other compiler version rewrites all", [](auto&, auto&, ManifestWrite& w) { w.compiler_version = "5"; },
       {"index.kt", "Chunk.kt"}},
      {"other vapor rewrites all", [](auto&, auto&, ManifestWrite& w) { w.vapor = true; },
       {"index.kt", "Chunk.kt"}},
      {"invalid manifest rewrites all",
       [](OutputWriter& t, auto&, auto&) { std::ofstream(t.p("out/pages/.manifest.json")) << "{\"version\": 1,"; },
       {"index.kt", "Chunk.kt"}},
      {"manifest of another shape rewrites all",
       [](OutputWriter& t, auto&, auto&) { std::ofstream(t.p("out/pages/.manifest.json")) << "[1, 2]"; },
       {"index.kt", "Chunk.kt"}},
      {"changed code is written",
       [](auto&, CodeOutput& o, auto&) {
         o.code = "class B\n";
         o.hash = hex_encode(o.code);
       },
       {"index.kt"}},
  };
  for (const auto& c : cases) {
    fs::remove_all(dir_);
    CodeOutput out = code("class A\n");
    out.chunks.push_back(CodeChunk{"Chunk.kt", "Chunk", code("class Chunk\n")});
    auto w = request(out);
    ASSERT_TRUE(update_manifest(w)) << c.name;
    auto manifest_before = read(p("out/pages/.manifest.json"));
    // The time is kept besides the text because a manifest written again with equal contents would
    // show only there.
    auto time_before = fs::last_write_time(p("out/pages/.manifest.json"));
    c.change(*this, out, w);
    w.output = &out;
    auto r = update_manifest(w);
    ASSERT_TRUE(r) << c.name << ": " << r.error().render();
    EXPECT_EQ(r->changed, c.changed) << c.name;
    if (c.changed.empty()) {
      EXPECT_EQ(read(p("out/pages/.manifest.json")), manifest_before);
      EXPECT_EQ(fs::last_write_time(p("out/pages/.manifest.json")), time_before);
    }
    // A banner is followed by a line break and a footer preceded by one: the code "class A\n" with
    // the footer "// end" becomes "class A\n\n// end".
    std::string expected_main = (w.banner ? *w.banner + "\n" : "") + out.code + (w.footer ? "\n" + *w.footer : "");
    EXPECT_EQ(read(p("out/pages/index.kt")), expected_main) << c.name;
    if (out.map) {
      EXPECT_EQ(read(*w.map_path), *out.map) << c.name;
    }
    if (out.declaration) { EXPECT_EQ(read(p("out/pages/index.d.zek")), *out.declaration) << c.name; }
    // Chunks carry neither banner nor footer, so this text holds in the banner and footer cases
    // too.
    EXPECT_EQ(read(p("out/pages/Chunk.kt")), "class Chunk\n") << c.name;
    // The manifest stores the digest of the code alone, whatever banner or footer.
    auto m = read_manifest(read(p("out/pages/.manifest.json")));
    ASSERT_TRUE(m) << c.name;
    EXPECT_EQ(m->files.at("index.kt").at("md5"), out.hash) << c.name;
  }
}

// The banner's lines stand before the code, so the written map points that many lines lower;
// the map an unchanged compile would write again is the shifted one.
TEST_F(OutputWriter, ABannerMovesTheMapDown) {
  struct Case {
    const char* banner;
    const char* mappings;
    const char* written;
  };
  // In `mappings` a semicolon ends a generated line, so the shift is one semicolon per line above
  // the code. That is the banner's line breaks plus the one written after it: two lines give 2, a
  // banner ending in a line break also gives 2, and an empty banner still gives 1.
  const Case cases[] = {
      {"// one line", "AAAA;AACA", ";AAAA;AACA"},
      {"// two\n// lines", "AAAA,EAAE;;AACA", ";;AAAA,EAAE;;AACA"},
      {"// ends with a line break\n", ";AAAA", ";;;AAAA"},
      {"", "", ";"},
  };
  for (const auto& c : cases) {
    fs::remove_all(dir_);
    CodeOutput out = code("class A\n");
    // The source text quoted in `sourcesContent` itself contains an escaped "mappings" key. It
    // must come through unchanged, with only the real field shifted.
    const std::string map_of = std::string("{\"version\":3,\"sources\":[\"a.zek\"],\"sourcesContent\":[\"\\\"mappings\\\":\\\"\"],") +
                               "\"names\":[],\"mappings\":\"";
    out.map = map_of + c.mappings + "\"}";
    auto w = request(out, true);
    w.map_path = p("maps/index.kt.map");
    w.banner = c.banner;
    auto r = update_manifest(w);
    ASSERT_TRUE(r) << c.banner;
    EXPECT_EQ(read(p("maps/index.kt.map")), map_of + c.written + "\"}") << c.banner;
    // `out.map` still holds the unshifted map. Comparing that with the file on disk would report a
    // change on each compile, so nothing may be reported here.
    r = update_manifest(w);
    ASSERT_TRUE(r) << c.banner;
    EXPECT_TRUE(r->changed.empty()) << c.banner;
  }
}

TEST_F(OutputWriter, WithoutAManifestEveryFileIsWrittenEveryTime) {
  // The two ways to go without a manifest: not splitting at all, and splitting with the manifest
  // turned off.
  for (auto [split, disable] : {std::pair{false, false}, std::pair{true, true}}) {
    fs::remove_all(dir_);
    CodeOutput out = code("x");
    auto w = request(out, split);
    w.disable_split_manifest = disable;
    // The second round repeats the request unchanged. With a manifest it would report nothing;
    // without one the file is reported again.
    for (int i = 0; i < 2; ++i) {
      auto r = update_manifest(w);
      ASSERT_TRUE(r);
      EXPECT_EQ(r->changed, (std::vector<std::string>{"index.kt"}));
    }
    EXPECT_FALSE(fs::exists(p("out/pages/.manifest.json")));
  }
}

TEST_F(OutputWriter, RefusedChunkNamesWriteNothing) {
  // An absolute path, a climb, a climb hidden behind a step down (`a/..` cancels out and the next
  // `..` leaves the directory) and an empty name.
  for (const char* name : {"/etc/evil.kt", "../evil.kt", "a/../../evil.kt", ""}) {
    fs::remove_all(dir_);
    CodeOutput out = code("x");
    out.chunks.push_back(CodeChunk{name, "E", code("y")});
    auto r = update_manifest(request(out));
    ASSERT_FALSE(r) << name;
    EXPECT_NE(r.error().render().find("chunk name"), std::string::npos) << r.error().render();
    // The main file's own name is fine, so the missing directory shows that chunk names are
    // checked before anything is written.
    EXPECT_FALSE(fs::exists(dir_)) << name;
  }
}

TEST(OutputNames, Checked) {
  // Dots inside a longer component, as in `a..b.kt` or `..a`, do not climb; only a component that
  // is exactly `..` does.
  for (const char* ok : {"a.kt", "pages/index.kt", "./a.kt", "a..b.kt", "..a/b.kt"})
    EXPECT_TRUE(check_output_name(ok, "outFilename")) << ok;
  // Besides climbing and absolute paths, names that end in a directory (`a/`, `a/.`, `a/..`) are
  // refused, and so is the manifest's own name at any depth, which would collide with the
  // manifest.
  for (const char* bad : {"", "/a.kt", "..", "../a.kt", "a/../../b.kt", "a/..", ".", "a/", "a/.", ".manifest.json",
                          "sub/.manifest.json"})
    EXPECT_FALSE(check_output_name(bad, "outFilename")) << bad;
  EXPECT_EQ(check_output_name("../a.kt", "outFilename").error().render(),
            "outFilename `../a.kt` climbs out of its directory with \"..\": outputs are written inside the output "
            "directory");
}

// Every file and directory below `dir`, with the files' texts.
std::map<std::string, std::string> tree_of(const fs::path& dir) {
  std::map<std::string, std::string> tree;
  // A directory that does not exist gives the same empty map as an empty one.
  if (!fs::exists(dir)) return tree;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    std::string rel = fs::relative(e.path(), dir).string();
    if (e.is_directory()) {
      // The trailing slash tells a directory from an empty file of the same name and makes empty
      // directories show up in the comparison.
      tree[rel + "/"] = "";
    } else {
      std::ifstream in(e.path(), std::ios::binary);
      std::stringstream ss;
      ss << in.rdbuf();
      tree[rel] = ss.str();
    }
  }
  return tree;
}

// A write that fails on the way (a directory that cannot be made, a directory where a file
// goes) leaves the disk as it was: no code file without its map, no directories made for
// nothing, and the files of the last compile untouched.
TEST_F(OutputWriter, AFailedWriteLeavesTheDiskAsItWas) {
  struct Case {
    const char* name;
    bool compiled_before;
    // `block` runs before the snapshot of the disk and `ask` after it, so the obstacle is part of
    // what must be left in place, and `ask` changes only the request.
    std::function<void(OutputWriter&)> block;
    std::function<void(OutputWriter&, CodeOutput&, ManifestWrite&)> ask;
  };
  const auto with_map = [](OutputWriter& t, CodeOutput& o, ManifestWrite& w) {
    o.map = "{\"version\":3}";
    w.map_path = t.p("maps/deep/index.kt.map");
  };
  const auto blocked_maps = [](OutputWriter& t) {
    // The directory has to be made first: opening a file for writing does not create its parents.
    fs::create_directories(t.dir_);
    std::ofstream(t.p("maps")) << "a file where the map directory should be";
  };
  const Case cases[] = {
      {"map directory blocked on a first compile", false, blocked_maps, with_map},
      {"map directory blocked on a changed compile", true,
       [](OutputWriter& t) {
         // The earlier compile made `maps` a directory, which has to go before a file can take its
         // name.
         fs::remove_all(t.p("maps"));
         std::ofstream(t.p("maps")) << "a file where the map directory should be";
       },
       [&](OutputWriter& t, CodeOutput& o, ManifestWrite& w) {
         with_map(t, o, w);
         o.code = "class B\n";
         o.hash = hex_encode(o.code);
       }},
      {"chunk directory blocked", false,
       [](OutputWriter& t) {
         fs::create_directories(t.p("out/pages"));
         std::ofstream(t.p("out/pages/sub")) << "a file where the chunk directory should be";
       },
       [](OutputWriter&, CodeOutput& o, ManifestWrite&) {
         o.chunks.push_back(CodeChunk{"sub/Chunk.kt", "Chunk", code("class Chunk\n")});
       }},
      {"a directory where the code file goes", false,
       [](OutputWriter& t) { fs::create_directories(t.p("out/pages/index.kt")); }, with_map},
  };
  for (const auto& c : cases) {
    fs::remove_all(dir_);
    CodeOutput out = code("class A\n");
    auto w = request(out);
    if (c.compiled_before) {
      // A map unlike the one asked for later, so that writing over it would show in the
      // comparison.
      out.map = "{\"version\":3,\"old\":1}";
      w.map_path = p("maps/deep/index.kt.map");
      ASSERT_TRUE(update_manifest(w)) << c.name;
    }
    c.block(*this);
    const auto before = tree_of(dir_);
    c.ask(*this, out, w);
    w.output = &out;
    auto r = update_manifest(w);
    ASSERT_FALSE(r) << c.name;
    EXPECT_EQ(tree_of(dir_), before) << c.name << ": " << r.error().render();
  }
}

// A FIFO where the manifest or a remembered output goes is not read (it would hold the thread
// until a writer came): it counts as a file that is not there, and the output is written over it.
TEST_F(OutputWriter, WhatIsNoRegularFileIsWrittenOver) {
  for (const char* name : {".manifest.json", "index.kt"}) {
    fs::remove_all(dir_);
    CodeOutput out = code("class A\n");
    auto w = request(out);
    ASSERT_TRUE(update_manifest(w)) << name;
    // `mkfifo` fails where something already exists, so the regular file is removed first.
    fs::remove(p(std::string("out/pages/") + name));
    ASSERT_EQ(::mkfifo(p(std::string("out/pages/") + name).c_str(), 0600), 0) << name;
    auto r = update_manifest(w);
    ASSERT_TRUE(r) << name << ": " << r.error().render();
    // Both cases report the code file: without a readable manifest there is no digest to compare
    // with, and without a regular output file there is nothing to keep.
    EXPECT_EQ(r->changed, (std::vector<std::string>{"index.kt"})) << name;
    EXPECT_TRUE(fs::is_regular_file(p(std::string("out/pages/") + name))) << name;
    EXPECT_EQ(read(p("out/pages/index.kt")), "class A\n") << name;
    EXPECT_TRUE(read_manifest(read(p("out/pages/.manifest.json")))) << name;
  }
}

TEST_F(OutputWriter, UnwritableOutputFailsWithTheError) {
  fs::create_directories(dir_);
  // With a file named `out`, the directory `out/pages` cannot be made, so the write fails and the
  // error must mention the path.
  std::ofstream(p("out")) << "a file where the directory should be";
  CodeOutput out = code("x");
  auto r = update_manifest(request(out));
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().render().find("out"), std::string::npos);
}

}  // namespace
}  // namespace zek::driver
