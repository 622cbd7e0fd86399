// Environment selection, define tables and the position space of an environment's files.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <thread>
#include <vector>

#include "common/hygiene.h"
#include "loader/platform_env.h"

namespace zek::loader {
namespace {

// The plain flag wins over the platform and over app_x. Otherwise the platform text must match
// exactly, and app_x picks the X variant: a lower-case name or a trailing space ends in Default,
// even with app_x set.
TEST(PlatformEnv, SelectionTable) {
  struct Case {
    bool plain, app_x;
    const char* platform;
    EnvKind expected;
  };
  const Case cases[] = {
      {true, false, "APP-ANDROID", EnvKind::Plain},
      {true, true, "APP-IOS", EnvKind::Plain},
      {true, true, "anything", EnvKind::Plain},
      {false, false, "APP-ANDROID", EnvKind::Android},
      {false, true, "APP-ANDROID", EnvKind::AndroidX},
      {false, false, "APP-IOS", EnvKind::Ios},
      {false, true, "APP-IOS", EnvKind::IosX},
      {false, false, "APP-HARMONY", EnvKind::Harmony},
      {false, true, "APP-HARMONY", EnvKind::HarmonyX},
      {false, false, "app-ios", EnvKind::Default},
      {false, true, "APP-IOS ", EnvKind::Default},
      {false, true, "", EnvKind::Default},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(select_env_kind(c.plain, c.app_x, c.platform), c.expected)
        << c.plain << c.app_x << c.platform;
    // The environment handed out must carry the kind that the bare selection names, so the two
    // functions cannot drift apart.
    EXPECT_EQ(select_platform_env(c.plain, c.app_x, c.platform)->kind, c.expected);
  }
}

TEST(PlatformEnv, SameSelectionSharesOneEnvironment) {
  auto a = select_platform_env(false, false, "APP-ANDROID");
  auto b = select_platform_env(false, false, "APP-ANDROID");
  // Compares addresses, not contents: equal selections must lead to the very same object, as its
  // source map hands out positions for all its users.
  EXPECT_EQ(a.get(), b.get());
  EXPECT_NE(a.get(), select_platform_env(false, true, "APP-ANDROID").get());
}

// A call's copy places its files in the environment's map (positions stay unique over all calls)
// and makes its marks in a store of its own, which goes with the call.
TEST(PlatformEnv, ACallSharesTheSourceMapAndHasItsOwnHygiene) {
  auto shared = select_platform_env(true, false, "APP-ANDROID");
  PlatformEnv one = shared->for_call();
  PlatformEnv two = shared->for_call();
  EXPECT_EQ(one.kind, shared->kind);
  EXPECT_EQ(one.sources.get(), shared->sources.get());
  EXPECT_NE(one.hygiene.get(), shared->hygiene.get());
  EXPECT_NE(one.hygiene.get(), two.hygiene.get());
  auto a = register_source(one, "/a.zek", "let a = 1");
  auto b = register_source(two, "/b.zek", "let b = 2");
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->map, b->map);
  // The two files were registered through different copies, yet the second lies wholly behind the
  // first, because both copies point to one source map.
  EXPECT_GT(b->file->start_pos(), a->file->end_pos());
  // Taken before any mark is made, so a mark that landed in the shared store would show as a
  // difference below.
  const size_t marks = shared->hygiene->mark_count();
  {
    // HygieneMark::fresh() takes no store as an argument; it draws on the current one, which this
    // scope sets to the first copy's.
    HygieneGlobals::Scope scope(*one.hygiene);
    for (int i = 0; i < 100; ++i) HygieneMark::fresh();
  }
  EXPECT_EQ(shared->hygiene->mark_count(), marks);
  // Both copies start with the same number of marks, so the difference is exactly the 100 made in
  // the loop.
  EXPECT_EQ(one.hygiene->mark_count(), two.hygiene->mark_count() + 100);
  // The environment outlives this test and is shared with others in the process, so the files are
  // taken out of its map by hand.
  a->map->remove_source_file(a->file);
  b->map->remove_source_file(b->file);
}

TEST(PlatformEnv, BuiltOnceUnderConcurrentFirstUse) {
  std::vector<std::thread> threads;
  // Sized before the threads start: each thread writes just its own slot, so no lock is needed and
  // no reallocation can move the slots. They are read only after the joins.
  std::vector<PlatformEnv*> seen(16);
  for (int i = 0; i < 16; ++i)
    threads.emplace_back([&, i] { seen[i] = platform_env(EnvKind::IosX).get(); });
  for (auto& t : threads) t.join();
  for (auto* p : seen) EXPECT_EQ(p, seen[0]);
}

TEST(PlatformEnv, DefineTables) {
  // No table and an empty table are different answers: Plain has none, while Default has one
  // without a single name in it.
  EXPECT_FALSE(define_table_for(EnvKind::Plain));
  EXPECT_TRUE(define_table_for(EnvKind::Default)->empty());

  auto base = platform_define_names();
  EXPECT_EQ(base.size(), 29u);
  // Looking at begin() fixes the iteration order as well as the content: kivVersion comes first.
  EXPECT_EQ(base.begin()->first, "kivVersion");
  EXPECT_EQ(base.at("kivVersion"), "5.0");

  struct Expect {
    EnvKind kind;
    std::vector<const char*> truthy;
  };
  const Expect cases[] = {
      {EnvKind::Android, {"APP", "APP_ANDROID", "VUE3"}},
      {EnvKind::AndroidX, {"APP", "APP_ANDROID", "VUE3", "KIV_APP_X"}},
      {EnvKind::Ios, {"APP", "APP_IOS", "VUE3"}},
      {EnvKind::IosX, {"APP", "APP_IOS", "VUE3", "KIV_APP_X"}},
      {EnvKind::Harmony, {"APP", "APP_HARMONY", "VUE3", "_X_"}},
      {EnvKind::HarmonyX, {"APP", "APP_HARMONY", "VUE3", "_X_", "KIV_APP_X"}},
  };
  for (const auto& c : cases) {
    auto t = *define_table_for(c.kind);
    bool harmony = c.kind == EnvKind::Harmony || c.kind == EnvKind::HarmonyX;
    // The Harmony kinds carry two entries more than the other platforms, 31 against 29.
    EXPECT_EQ(t.size(), harmony ? 31u : 29u) << env_kind_name(c.kind);
    EXPECT_EQ(t.at("kivVersion"), "5.0");
    // The count and the name checks work together: if three values are true and the three listed
    // names are true, no other name can be. A define switched on by mistake would fail here
    // without being listed.
    size_t true_count = 0;
    for (auto& [k, v] : t) true_count += v == "true";
    EXPECT_EQ(true_count, c.truthy.size()) << env_kind_name(c.kind);
    for (const char* name : c.truthy) EXPECT_EQ(t.at(name), "true") << name;
    EXPECT_EQ(t.at("VUE2"), "false");
    if (harmony) EXPECT_EQ(t.at("_NODE_JS_"), "false");
    else EXPECT_FALSE(t.contains("_NODE_JS_"));
  }
}

TEST(PlatformEnv, LoadersFollowTheKind) {
  auto plain = platform_env(EnvKind::Plain);
  // The cast yields null unless the loader behind the interface is of the named type, so this
  // tells reading as it stands from reading through the preprocessor.
  EXPECT_NE(dynamic_cast<const PlainFileLoader*>(plain->sources->current()->loader()), nullptr);
  auto harmony = platform_env(EnvKind::Harmony);
  auto* pre = dynamic_cast<const PreprocessingFileLoader*>(harmony->sources->current()->loader());
  ASSERT_NE(pre, nullptr);
  EXPECT_EQ(pre->defines().at("_X_"), "true");
  EXPECT_NE(plain->hygiene.get(), harmony->hygiene.get());
}

TEST(PlatformEnv, PlainLoaderReadsFilesAndDropsQuerySuffix) {
  PlainFileLoader loader;
  // The process id in the name keeps test processes that run at the same time out of each other's
  // directory.
  auto dir = std::filesystem::temp_directory_path() / ("zek_loader_test_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::string path = (dir / "page.zek").string();
  // The stream is a temporary, closed at the end of this statement, so the text is on disk before
  // the read. The directive line is there to show that this loader hands it back untouched.
  std::ofstream(path) << "// #ifdef APP_IOS\nlet a = 1\n";
  EXPECT_TRUE(loader.file_exists(path + "?query"));
  auto text = loader.read_file(path + "?v=1");
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, "// #ifdef APP_IOS\nlet a = 1\n");
  EXPECT_EQ(loader.abs_path(path + "?x"), path);
  std::filesystem::remove_all(dir);
  auto missing = loader.read_file("/nonexistent/zek/file.zek");
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error().find("/nonexistent/zek/file.zek"), std::string::npos);
}

TEST(PlatformEnv, PlainLoaderRefusesTextThatIsNotUtf8) {
  PlainFileLoader loader;
  auto dir = std::filesystem::temp_directory_path() / ("zek_loader_utf8_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // A \x escape runs on for as long as hex digits follow. Here a backslash, a quote or the end of
  // the literal stops each one; a new case with a letter from a to f right after an escape has to
  // split the literal.
  const std::pair<const char*, std::string> cases[] = {
      {"stray byte", "let s = \"a\xFF\"\n"},
      {"cut sequence at the end", "let s = 1 // \xE2\x82"},
      {"surrogate", "let s = \"\xED\xA0\x80\"\n"},
      {"overlong", "let s = \"\xC0\xAF\"\n"},
  };
  int i = 0;
  for (const auto& [name, text] : cases) {
    std::string path = (dir / ("bad" + std::to_string(i++) + ".zek")).string();
    // Binary mode writes the bytes exactly as listed, with no newline translation.
    std::ofstream(path, std::ios::binary) << text;
    auto read = loader.read_file(path);
    ASSERT_FALSE(read) << name;
    EXPECT_EQ(read.error(), "failed to read " + path + ": stream did not contain valid UTF-8") << name;
  }
  std::string good = (dir / "good.zek").string();
  // Valid sequences of two, four and three bytes. The last is U+FFFD itself: a replacement
  // character that really stands in the file must not be taken for a sign of failed decoding.
  std::ofstream(good, std::ios::binary) << "let s = \"\xC3\xBC \xF0\x9F\x98\x80 \xEF\xBF\xBD\"\n";
  EXPECT_TRUE(loader.read_file(good));
  std::filesystem::remove_all(dir);
}

TEST(PlatformEnv, LoadersTakeNoPathWithANulByte) {
  auto dir = std::filesystem::temp_directory_path() / ("zek_loader_nul_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::string path = (dir / "a.zek").string();
  std::ofstream(path, std::ios::binary) << "let a = 1\n";
  // The system sees the name only up to the NUL byte: a.zek, which is not the file named.
  const std::string nul = path + std::string(1, '\0') + ".json";
  PlainFileLoader plain;
  PreprocessingFileLoader preprocessing(*define_table_for(EnvKind::Android));
  // Both loaders go through the same interface and the same checks. The plain path is tested
  // first, so that a refusal of the longer name cannot come from a file that is simply absent.
  const FileLoader* loaders[] = {&plain, &preprocessing};
  for (const FileLoader* loader : loaders) {
    EXPECT_TRUE(loader->file_exists(path));
    EXPECT_FALSE(loader->file_exists(nul));
    auto read = loader->read_file(nul);
    // The streamed part is evaluated only when the expectation fails, which is when the read did
    // give a text, so the dereference is valid there.
    EXPECT_FALSE(read) << *read;
  }
  std::filesystem::remove_all(dir);
}

TEST(PlatformEnv, LoadingTheInputOfATask) {
  auto dir = std::filesystem::temp_directory_path() / ("zek_source_test_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::string path = (dir / "a.zek").string();
  std::ofstream(path) << "let a = 1";
  auto plain = platform_env(EnvKind::Plain);

  // Given content is registered as it is, under the file name, without touching the disk.
  auto given = load_source(*plain, "/nowhere/b.zek", std::string("// #ifdef APP\nx"));
  ASSERT_TRUE(given);
  EXPECT_EQ(given->file->name(), SourceName::real("/nowhere/b.zek"));
  EXPECT_EQ(given->file->text(), "// #ifdef APP\nx");
  // An empty string is still given content: it registers an empty file, although /nowhere/c.zek
  // does not exist. Only std::nullopt asks for a read from disk.
  auto empty = load_source(*plain, "/nowhere/c.zek", std::string());
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->file->text(), "");

  auto read = load_source(*plain, path, std::nullopt);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->file->text(), "let a = 1");
  EXPECT_EQ(read->file->name(), SourceName::real(path));
  // Later sources take later positions of the same environment's map.
  auto again = load_source(*plain, path, std::nullopt);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->map, read->map);
  // One position is left between neighbours, so the end of one file is never also the start of the
  // next, and a position names a single file.
  EXPECT_EQ(again->file->start_pos().value, read->file->end_pos().value + 1);

  auto missing = load_source(*plain, "/nowhere/missing.zek", std::nullopt);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "failed to read /nowhere/missing.zek: No such file or directory");

  // Preprocessing environments read through the preprocessor: one output line per line.
  auto android = load_source(*platform_env(EnvKind::Android), path, std::nullopt);
  ASSERT_TRUE(android);
  // The file on disk has no newline at its end; the preprocessor ends each line it puts out with
  // one, so the text is one byte longer than the plain read above.
  EXPECT_EQ(android->file->text(), "let a = 1\n");

  auto anonymous = register_source(*plain, std::nullopt, "code");
  ASSERT_TRUE(anonymous);
  EXPECT_EQ(anonymous->file->name(), SourceName::anon());
  std::filesystem::remove_all(dir);
}

TEST(EnvSourceMaps, PositionsNeverWrap) {
  auto plain = [] { return std::make_unique<PlainFileLoader>(); };
  // The first map starts 100 positions before the reserved range.
  uint32_t start = SourceFileMap::kReservedPosStart - 100;
  EnvSourceMaps maps(plain, start);
  auto first = maps.current();
  auto a = maps.add(SourceName::anon(), std::string(40, 'a'));  // start .. start+40
  ASSERT_TRUE(a);
  EXPECT_EQ(a->file->start_pos().value, start);
  auto b = maps.add(SourceName::anon(), std::string(40, 'b'));  // start+41 .. start+81
  ASSERT_TRUE(b);
  EXPECT_EQ(b->map, first);
  EXPECT_EQ(maps.generation(), 0u);
  // Would reach the reserved range: a fresh map takes it from position 1.
  auto c = maps.add(SourceName::real("/c.zek"), std::string(40, 'c'));
  ASSERT_TRUE(c);
  // After b, the next free position is start+82, and 40 bytes from there would end at start+122,
  // beyond the reserved range that begins at start+100.
  EXPECT_EQ(c->file->start_pos().value, 1u);
  EXPECT_EQ(c->file->text(), std::string(40, 'c'));
  EXPECT_EQ(c->file->name().text(), "/c.zek");
  EXPECT_NE(c->map, first);
  EXPECT_EQ(maps.generation(), 1u);
  // Files of the earlier map stay readable through the map their task holds.
  EXPECT_EQ(first->lookup_source_file(b->file->start_pos()), b->file);
  EXPECT_EQ(a->file->end_pos().value, start + 40);
}

TEST(EnvSourceMaps, ByteOrderMarkDoesNotCount) {
  auto plain = [] { return std::make_unique<PlainFileLoader>(); };
  uint32_t start = SourceFileMap::kReservedPosStart - 10;
  EnvSourceMaps maps(plain, start);
  // 9 bytes of text after the mark end at start + 9, just below the reserved range.
  auto a = maps.add(SourceName::anon(), "\xEF\xBB\xBF" + std::string(9, 'x'));
  ASSERT_TRUE(a);
  // With the three bytes of the mark counted, the text would end at start+12 and cross the limit
  // at start+10, forcing a new map. Generation 0 shows that the mark is gone before the range is
  // checked.
  EXPECT_EQ(maps.generation(), 0u);
  EXPECT_EQ(a->file->text(), std::string(9, 'x'));
}

TEST(CallSource, TakesTheFileOutOfItsMapWhenDone) {
  EnvSourceMaps maps([] { return std::make_unique<PlainFileLoader>(); });
  auto kept = maps.add(SourceName::anon(), "let a = 1;");
  ASSERT_TRUE(kept);
  SourcePos pos;
  // A weak pointer watches the file without keeping it alive, so it can show after the block that
  // no owner is left.
  std::weak_ptr<const SourceFile> watched;
  {
    auto in = maps.add(SourceName::real("b.ts"), "let b = 2;");
    ASSERT_TRUE(in);
    // CallSource takes over the input, and its destructor at the end of the block takes the file
    // out of the map. The position is copied out before that, as it is needed for the lookup
    // afterwards.
    CallSource held(std::move(*in));
    pos = held.input().file->start_pos();
    watched = held.input().file;
    EXPECT_TRUE(maps.current()->lookup_source_file(pos));
  }
  EXPECT_FALSE(maps.current()->lookup_source_file(pos));
  EXPECT_TRUE(watched.expired());
  // Removal concerns the one file only: its neighbour in the same map is still found at its old
  // position.
  EXPECT_EQ(maps.current()->lookup_source_file(kept->file->start_pos()), kept->file);
  EXPECT_EQ(maps.current()->file_count(), 1u);
}

TEST(EnvSourceMaps, ConcurrentRegistrationKeepsRangesApart) {
  EnvSourceMaps maps([] { return std::make_unique<PlainFileLoader>(); });
  std::vector<std::thread> threads;
  std::vector<std::vector<SourceInput>> got(8);
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 50; ++i) {
        // Lengths run from 1 to 57 bytes and differ between threads, so the ranges cannot line up
        // by luck.
        auto in = maps.add(SourceName::anon(), std::string(t + i + 1, 'x'));
        // Inside the lambda a failed assertion leaves only this thread's function; the total of
        // 400 files checked below would then fall short and stop the test.
        ASSERT_TRUE(in);
        got[t].push_back(*in);
      }
    });
  }
  for (auto& th : threads) th.join();
  auto files = maps.current()->files();
  ASSERT_EQ(files.size(), 400u);
  // Eight threads with 50 files each make 400. Each file must start one past the end of the one
  // before it, which rules out overlaps and lost ranges alike, whatever order the threads ran in.
  for (size_t i = 1; i < files.size(); ++i) {
    EXPECT_EQ(files[i]->start_pos().value, files[i - 1]->end_pos().value + 1);
  }
}

TEST(PlatformEnv, PreprocessingLoadersUseTheirPlatformsDefines) {
  auto dir = std::filesystem::temp_directory_path() / ("zek_pre_env_test_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::string path = (dir / "p.zek").string();
  // Three blocks of three lines. The conditions write APP-IOS and APP-HARMONY with a hyphen, while
  // the define tables spell these names with an underscore; the rows below expect the hyphenated
  // form to hold on its own platform.
  std::ofstream(path) << "// #ifdef KIV_APP_X\nx\n// #endif\n// #ifdef APP-IOS\ni\n// #endif\n"
                         "// #ifdef APP-HARMONY\nh\n// #endif\n";
  struct Case {
    EnvKind kind;
    const char* text;  // what the read yields, or the start of the error after the path
  };
  const Case cases[] = {
      {EnvKind::AndroidX, "\nx\n\n\n\n\n\n\n\n"},
      {EnvKind::IosX, "\nx\n\n\ni\n\n\n\n\n"},
      {EnvKind::Harmony, "\n\n\n\n\n\n\nh\n\n"},
  };
  for (const auto& c : cases) {
    auto* loader = platform_env(c.kind)->sources->current()->loader();
    auto text = loader->read_file(path + "?query=1");
    ASSERT_TRUE(text) << env_kind_name(c.kind) << ": " << text.error();
    EXPECT_EQ(*text, c.text) << env_kind_name(c.kind);
  }
  // The default table defines nothing, so a condition naming a define fails the read cleanly.
  auto failed = platform_env(EnvKind::Default)->sources->current()->loader()->read_file(path);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "failed to read " + path + ": " + path +
                                ":1: cannot evaluate the condition `KIV_APP_X`: unknown name `KIV_APP_X`");
  auto missing = platform_env(EnvKind::Android)->sources->current()->loader()->read_file("/nowhere/x.zek");
  ASSERT_FALSE(missing);
  // The reason is worded by the preprocessor here, unlike the plain loader, which passes on the
  // system's error text.
  EXPECT_EQ(missing.error(), "failed to read /nowhere/x.zek: /nowhere/x.zek not found");
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace zek::loader
