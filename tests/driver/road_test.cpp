// The compile road's output paths: every option-made part is checked before anything is read
// or written (NUL bytes, extensions naming directories, names naming no file or the manifest,
// paths leaving their directories), with each target's empty-outFilename rule; and the Kotlin
// package names the package line can hold.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "driver/road/input_file.h"
#include "driver/road/road.h"
#include "driver/targets/kotlin/kotlin_entries.h"

namespace zek::driver {
namespace {

using road::EmptyOutFilename;
using namespace std::string_literals;

// Each row sets up one call of road::output_paths with the root fixed at /p. A good row compares
// both resulting paths, a bad one only the start of the error.
TEST(RoadOutputPaths, Table) {
  struct Case {
    // Decides what an outFilename of "" means: under Derive the name comes from the input, so
    // /p/a.zek gives /out/a.kt, while Refuse makes it an error.
    EmptyOutFilename empty;
    std::string filename;
    // Unset differs from "": with Refuse an unset name still derives a.cpp from the input, but ""
    // is refused.
    std::optional<std::string> out_filename;
    std::string out_dir;
    std::string extname;
    std::string source_map;
    std::string code_path;  // or the error's start
    std::string map_path;   // "" for none
    bool ok;
  };
  const auto D = EmptyOutFilename::Derive;
  const auto R = EmptyOutFilename::Refuse;
  // In the gen/A.zek row the extension is replaced by extname, the trailing slash of /out/ is not
  // doubled, and the map repeats the subdirectory: /maps/gen/A.cpp.map. The x/.manifest.kt row
  // becomes the manifest's name only once its extension is json, so the name must be checked after
  // the replacement too. Rows with a NUL need the s suffix, since a plain literal would end at the
  // NUL.
  const Case cases[] = {
      {D, "/p/a.zek", "", "/out", "kt", "", "/out/a.kt", "", true},
      {R, "/p/a.zek", "", "/out", "cpp", "", "outFilename `` is empty", "", false},
      {D, "/p/a.zek", "  ", "/out", "kt", "", "outFilename `  ` is empty", "", false},
      {R, "/p/a.zek", "gen/A.zek", "/out/", "cpp", "/maps/", "/out/gen/A.cpp", "/maps/gen/A.cpp.map", true},
      {R, "/p/a.zek", {}, "", "cpp", "", "a.cpp", "", true},
      {D, "/p/a.zek", ".", "/out", "kt", "", "outFilename `.` names a directory", "", false},
      {D, "/p/a.zek", "sub/", "/out", "kt", "", "outFilename `sub/` names a directory", "", false},
      {D, "/p/a.zek", "sub/.", "/out", "kt", "", "outFilename `sub/.` names a directory", "", false},
      {D, "/p/a.zek", ".manifest.json", "/out", "json", "", "outFilename `.manifest.json` is the manifest's", "", false},
      {D, "/p/a.zek", "x/.manifest.kt", "/out", "json", "", "output name `x/.manifest.json` is the manifest's", "",
       false},
      {D, "/p/a.zek", {}, "/out", "kt/../../escaped", "", "extname `kt/../../escaped` holds a path separator", "",
       false},
      {D, "/p/a.zek", {}, "/out", "kt\\x", "", "extname `kt\\x` holds a path separator", "", false},
      {D, "/p/a.zek", {}, "/out", "..", "", "extname `..` holds", "", false},
      {D, "/p/a.zek\0.zek"s, {}, "/out", "kt", "", "option `filename` holds a NUL byte", "", false},
      {D, "/p/a.zek", {}, "/out\0x"s, "kt", "", "option `outDir` holds a NUL byte", "", false},
      {D, "/p/a.zek", {}, "/out", "kt", "/m\0"s, "option `sourceMap` holds a NUL byte", "", false},
      {D, "/p/a.zek", {}, "/out", "k\0t"s, "", "option `extname` holds a NUL byte", "", false},
      {D, "/p/a.zek", "a\0b"s, "/out", "kt", "", "option `outFilename` holds a NUL byte", "", false},
      {R, "/p/a.zek", "/etc/a.cpp", "/out", "cpp", "", "outFilename `/etc/a.cpp` is absolute", "", false},
      {R, "/p/a.zek", "x/../../a", "/out", "cpp", "", "outFilename `x/../../a` climbs", "", false},
      {R, "/q/a.zek", {}, "/out", "cpp", "", "input file `/q/a.zek` is not inside root `/p`", "", false},
  };
  for (const auto& c : cases) {
    records::InputBaseOptions in;
    in.root = "/p";
    in.filename = c.filename;
    records::OutputBaseOptions out;
    out.out_filename = c.out_filename;
    out.out_dir = c.out_dir;
    out.extname = c.extname;
    out.source_map = c.source_map;
    auto r = road::output_paths(in, out, c.empty);
    if (!c.ok) {
      // The assertion leaves the test at once, because the next line reads an error that a
      // successful result does not have.
      ASSERT_FALSE(r) << c.code_path;
      EXPECT_TRUE(r.error().render().starts_with(c.code_path)) << r.error().render();
      continue;
    }
    ASSERT_TRUE(r) << c.code_path << ": " << r.error().render();
    EXPECT_EQ(r->code_path, c.code_path);
    // An absent map path and an empty one compare equal here.
    EXPECT_EQ(r->map_path.value_or(""), c.map_path);
  }
}

TEST(KotlinPackage, DottedIdentifiersOnly) {
  // The empty package passes. U+0660, a digit beyond ASCII, may follow a letter but is refused
  // below where it starts a segment, just as 1a is.
  for (const char* ok : {"", "a", "com.example.app", "_a.b2", "io.\u00e9t\u00e9", "a\u0660", "\u02b0a"})
    EXPECT_TRUE(check_kotlin_package(ok)) << ok;
  // Beyond ASCII only letters and digits: a no-break space, a symbol or an ideographic space
  // would break the package line as a blank does.
  for (const char* bad : {"a\nclass X", "a..b", ".a", "a.", "1a", "a.b-c", "a b", "a;b", "com.class", "a.in",
                          "a\u2028b", "a`b`", "a\u00a0b", "a\u20acb", "a\u3000b", "a.\u0660b", "a\u00b7\u00a0"})
    EXPECT_FALSE(check_kotlin_package(bad)) << bad;
  // The message quotes the name unchanged, line break included.
  EXPECT_TRUE(check_kotlin_package("a\nb").error().render().starts_with("package `a\nb` is not a Kotlin package name"));
}

TEST(RoadInputFile, OnlyRegularFiles) {
  namespace fs = std::filesystem;
  // The process id keeps test processes running at the same time out of each other's directory.
  fs::path dir = fs::temp_directory_path() / ("zek-input-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::string file = (dir / "a.zek").string();
  // The temporary stream closes at the end of this statement, so the text is written before the
  // checks run.
  std::ofstream(file) << "let a = 1\n";
  std::string fifo = (dir / "pipe.zek").string();
  // Without the pipe, its row would test a missing file, which is not refused.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  fs::create_symlink(fifo, dir / "link.zek");
  struct Case {
    std::string path;
    std::string refusal;  // the start of the reason, "" when the file may be read
  };
  // The refusal for the link names the link's own path, not the pipe's. The last row passes a
  // length of 2 because "\0x" would otherwise convert to an empty string, leaving the path of the
  // regular file.
  const Case cases[] = {
      {file, ""},
      {file + "?query", ""},
      // A missing file is the loader's to report.
      {(dir / "missing.zek").string(), ""},
      {fifo, "failed to read " + fifo + ": not a regular file"},
      {(dir / "link.zek").string(), "failed to read " + (dir / "link.zek").string() + ": not a regular file"},
      {dir.string(), "failed to read " + dir.string() + ": not a regular file"},
      {"/dev/zero", "failed to read /dev/zero: not a regular file"},
      {file + std::string("\0x", 2), "option `filename` holds a NUL byte"},
  };
  for (const auto& c : cases) {
    std::string why = road::refuse_input_file(c.path);
    // An empty refusal needs its own comparison: every string starts with "", so starts_with would
    // accept any reason.
    if (c.refusal.empty()) {
      EXPECT_EQ(why, "") << c.path;
    } else {
      EXPECT_TRUE(why.starts_with(c.refusal)) << c.path << ": " << why;
    }
  }
  // The loop uses only EXPECT checks, so a failing row still reaches this cleanup.
  fs::remove_all(dir);
}

}  // namespace
}  // namespace zek::driver
