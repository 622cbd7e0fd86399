// Environment selection, define tables and the position space of an environment's files.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "binding/records/platform_env.h"

namespace zek::binding {
namespace {

// Checks how two flags and a platform string select an environment kind, what define table and
// file loader that kind brings, and how SourceSpace hands out position ranges to files. An
// environment is built on first use and then shared by all who select the same kind, so it can
// outlive the test that first asked for it. The loader and position tests construct their own
// objects and do not depend on that sharing.
TEST(PlatformEnv, SelectionTable) {
  struct Case {
    bool plain, app_x;
    const char* platform;
    EnvKind expected;
  };
  // The plain flag wins over everything, even an unknown platform. Otherwise the platform must
  // match exactly: lower case or a trailing space falls to Default, where app_x makes no
  // difference.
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
    EXPECT_EQ(select_platform_env(c.plain, c.app_x, c.platform)->kind, c.expected);
  }
}

TEST(PlatformEnv, SameSelectionSharesOneEnvironment) {
  auto a = select_platform_env(false, false, "APP-ANDROID");
  auto b = select_platform_env(false, false, "APP-ANDROID");
  EXPECT_EQ(a.get(), b.get());
  // Comments belong to the shared environment, so both holders see the same store.
  EXPECT_EQ(a->leading_comments.get(), b->leading_comments.get());
  EXPECT_NE(a.get(), select_platform_env(false, true, "APP-ANDROID").get());
}

TEST(PlatformEnv, BuiltOnceUnderConcurrentFirstUse) {
  std::vector<std::thread> threads;
  // The vector has its full size before any thread starts and each thread writes only its own
  // slot, so no lock is needed; the slots are read after all joins.
  std::vector<PlatformEnv*> seen(16);
  for (int i = 0; i < 16; ++i)
    threads.emplace_back([&, i] { seen[i] = platform_env(EnvKind::IosX).get(); });
  for (auto& t : threads) t.join();
  for (auto* p : seen) EXPECT_EQ(p, seen[0]);
}

TEST(PlatformEnv, DefineTables) {
  // No table and an empty table are different answers: Plain has none, Default has one without
  // entries.
  EXPECT_FALSE(define_table_for(EnvKind::Plain));
  EXPECT_TRUE(define_table_for(EnvKind::Default)->empty());

  auto base = platform_define_names();
  EXPECT_EQ(base.size(), 29u);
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
    // The Harmony kinds carry two entries more than the others, 31 against 29, and _NODE_JS_ is
    // one of them.
    EXPECT_EQ(t.size(), harmony ? 31u : 29u) << env_kind_name(c.kind);
    EXPECT_EQ(t.at("kivVersion"), "5.0");
    // Together with the name checks below, the matching count proves that no define outside the
    // list is true.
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
  EXPECT_NE(dynamic_cast<const PlainFileLoader*>(plain->loader.get()), nullptr);
  auto harmony = platform_env(EnvKind::Harmony);
  auto* pre = dynamic_cast<const PreprocessingFileLoader*>(harmony->loader.get());
  // The cast gives null for another loader type, so the test must stop here before using the
  // pointer.
  ASSERT_NE(pre, nullptr);
  EXPECT_EQ(pre->defines().at("_X_"), "true");
}

TEST(PlatformEnv, PlainLoaderReadsFilesAndDropsQuerySuffix) {
  PlainFileLoader loader;
  // The process id keeps test runs going on at the same time out of each other's directory.
  auto dir = std::filesystem::temp_directory_path() / ("zek_loader_test_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::string path = (dir / "page.zek").string();
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before it is read.
  std::ofstream(path) << "// #ifdef APP_IOS\nlet a = 1\n";
  EXPECT_TRUE(loader.exists(path + "?query"));
  auto text = loader.read(path + "?v=1");
  ASSERT_TRUE(text);
  // The #ifdef line comes back untouched, as this loader does no preprocessing.
  EXPECT_EQ(*text, "// #ifdef APP_IOS\nlet a = 1\n");
  EXPECT_EQ(loader.absolute(path + "?x"), path);
  std::filesystem::remove_all(dir);
  auto missing = loader.read("/nonexistent/zek/file.zek");
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error().find("/nonexistent/zek/file.zek"), std::string::npos);
}

TEST(SourceSpace, PositionsNeverWrap) {
  SourceSpace space(nullptr, 100);
  auto a = space.reserve(40);  // positions 1..41
  ASSERT_TRUE(a);
  EXPECT_EQ(a->start, 1u);
  EXPECT_EQ(a->generation, 0u);
  auto b = space.reserve(40);  // 42..82
  ASSERT_TRUE(b);
  EXPECT_EQ(b->start, 42u);
  auto c = space.reserve(40);  // would end at 123: a fresh map
  ASSERT_TRUE(c);
  EXPECT_EQ(c->start, 1u);
  EXPECT_EQ(c->generation, 1u);
  // Even a fresh map could not hold this one, since it would run from 1 to 101. The refusal also
  // leaves the current map as it was, which the next request relies on.
  EXPECT_FALSE(space.reserve(100));
  // The previous range ended at 41, so 58 more from 42 reach exactly 100, still in generation 1.
  auto exact = space.reserve(99 - 41);  // ends exactly at the limit
  ASSERT_TRUE(exact);
  EXPECT_EQ(exact->generation, 1u);
}

TEST(SourceSpace, FullSizeLimit) {
  SourceSpace space;
  auto big = space.reserve(uint64_t{3} << 30);
  ASSERT_TRUE(big);
  // The two sizes add up to 5 GiB, which in 32 bits would wrap to about 1 GiB and seem to fit; a
  // new map must start instead.
  auto next = space.reserve(uint64_t{2} << 30);
  ASSERT_TRUE(next);
  EXPECT_EQ(next->start, 1u);
  EXPECT_EQ(next->generation, 1u);
  // Starting at 1, this length would end at 2^32, one past the largest 32-bit position.
  EXPECT_FALSE(space.reserve(UINT32_MAX));
}

}  // namespace
}  // namespace zek::binding
