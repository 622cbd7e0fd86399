// The declaration files of artifacts, read at every Kotlin compile: a file whose text has not
// changed gives the result kept from the last read; any change of text, a file gone or broken,
// and another environment read it afresh.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/diagnostics.h"
#include "driver/targets/kotlin/declaration_cache.h"

namespace zek::driver {
namespace {

// The object types as "Name:member count" in order; "null" for no result.
std::string summary(const std::shared_ptr<const DeclaredObjectTypes>& types) {
  if (!types) return "null";
  std::string out;
  for (const auto& [name, members] : *types) out += std::string(name.str()) + ":" + std::to_string(members.size()) + " ";
  return out;
}

TEST(DeclarationFileCache, KeptWhileTheTextStaysTheSame) {
  char dir_template[] = "/tmp/zek-declarations-XXXXXX";
  ASSERT_NE(mkdtemp(dir_template), nullptr);
  const std::string path = std::string(dir_template) + "/video.d.zek";
  auto plain = loader::platform_env(loader::EnvKind::Plain);
  auto other = loader::platform_env(loader::EnvKind::Default);
  DiagnosticHandler handler(std::make_unique<CollectingEmitter>());
  DiagnosticHandler::Scope scope(handler);

  struct Step {
    const char* what;
    std::optional<std::string> text;  // written before the read; none removes the file
    loader::PlatformEnv* env;
    std::string want;
    bool kept;  // the result is the one of the step before
  };
  const std::vector<Step> steps = {
      {"first read", "export type Options = { src: string; loop?: boolean }\n", plain.get(), "Options:2 ", false},
      {"same text", "export type Options = { src: string; loop?: boolean }\n", plain.get(), "Options:2 ", true},
      {"same length, other text", "export type Options = { src: string; lap?: boolean; }\n", plain.get(),
       "Options:2 ", false},
      {"a type added", "export type Options = { src: string }\nexport type Size = { w: number; h: number }\n",
       plain.get(), "Options:1 Size:2 ", false},
      {"another environment", "export type Options = { src: string }\nexport type Size = { w: number; h: number }\n",
       other.get(), "Options:1 Size:2 ", false},
      {"broken", "export type = {", plain.get(), "null", false},
      {"still broken", "export type = {", plain.get(), "null", true},
      {"mended", "export type Options = { src: string }\n", plain.get(), "Options:1 ", false},
      {"gone", std::nullopt, plain.get(), "null", false},
      {"back", "export type Options = { src: string }\n", plain.get(), "Options:1 ", false},
  };
  std::shared_ptr<const DeclaredObjectTypes> last;
  for (const auto& step : steps) {
    if (step.text) std::ofstream(path, std::ios::trunc) << *step.text;
    else std::filesystem::remove(path);
    auto types = declaration_file_object_types(*step.env, path);
    EXPECT_EQ(summary(types), step.want) << step.what;
    if (types && last) {
      EXPECT_EQ(types == last, step.kept) << step.what;
    }
    last = types;
  }
  EXPECT_FALSE(handler.has_errors());
  std::filesystem::remove_all(dir_template);
}

// The kept texts are bounded in bytes: a large file is read afresh each time, a small one still
// kept beside it.
TEST(DeclarationFileCache, LargeFilesAreNotKept) {
  char dir_template[] = "/tmp/zek-declarations-XXXXXX";
  ASSERT_NE(mkdtemp(dir_template), nullptr);
  const std::string small = std::string(dir_template) + "/small.d.zek";
  const std::string large = std::string(dir_template) + "/large.d.zek";
  std::ofstream(small) << "export type Options = { src: string }\n";
  {
    std::ofstream out(large);
    for (int i = 0; i < 8000; ++i) out << "export type T" << i << " = { name: string; size: number }\n";
  }
  ASSERT_GT(std::filesystem::file_size(large), size_t{300} << 10);
  auto plain = loader::platform_env(loader::EnvKind::Plain);
  DiagnosticHandler handler(std::make_unique<CollectingEmitter>());
  DiagnosticHandler::Scope scope(handler);
  auto small_first = declaration_file_object_types(*plain, small);
  auto large_first = declaration_file_object_types(*plain, large);
  ASSERT_TRUE(small_first && large_first);
  EXPECT_EQ(large_first->size(), 8000u);
  auto large_again = declaration_file_object_types(*plain, large);
  ASSERT_TRUE(large_again);
  EXPECT_NE(large_again, large_first);
  EXPECT_EQ(summary(large_again), summary(large_first));
  EXPECT_EQ(declaration_file_object_types(*plain, small), small_first);
  std::filesystem::remove_all(dir_template);
}

// The path is an option's text: what is no regular file is passed over as a missing file is,
// without reading it (a FIFO would hold the thread until a writer came, a device never ends).
TEST(DeclarationFileCache, OnlyRegularFilesAreRead) {
  char dir_template[] = "/tmp/zek-declarations-XXXXXX";
  ASSERT_NE(mkdtemp(dir_template), nullptr);
  const std::string fifo = std::string(dir_template) + "/pipe.d.zek";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  auto plain = loader::platform_env(loader::EnvKind::Plain);
  DiagnosticHandler handler(std::make_unique<CollectingEmitter>());
  DiagnosticHandler::Scope scope(handler);
  for (const std::string& path : {std::string("/dev/null"), std::string(dir_template), fifo})
    EXPECT_EQ(summary(declaration_file_object_types(*plain, path)), "null") << path;
  std::filesystem::remove_all(dir_template);
}

}  // namespace
}  // namespace zek::driver
