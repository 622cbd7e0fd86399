// The task entries run without Node: the Kotlin and Swift code entries return their text, and a
// pipeline not built yet says so instead of failing in some other way.
#include <gtest/gtest.h>

#include <atomic>

#include "common/diagnostics.h"
#include "common/hygiene.h"
#include "common/kept_memory.h"
#include "driver/entries/task_entries.h"
#include "driver/road/dead_code.h"
#include "transforms/optimization/dce.h"

using namespace zek;
using namespace zek::loader;
using namespace zek::records;

namespace {

PlatformEnv test_env() {
  PlatformEnv env;
  env.sources = std::make_unique<EnvSourceMaps>([] { return nullptr; });
  env.hygiene = std::make_shared<HygieneGlobals>();
  return env;
}

TEST(TaskEntries, ReachableWithoutNode) {
  PlatformEnv env = test_env();
  auto input = register_source(env, std::nullopt, "let a = 1;");
  ASSERT_TRUE(input);
  // A compile task runs under the task's handler.
  DiagnosticHandler handler(std::make_unique<CollectingEmitter>());
  DiagnosticHandler::Scope scope(handler);
  KotlinOptions options;
  auto code = driver::compile_kotlin_code(options, env, *input);
  ASSERT_TRUE(code) << code.error().render();
  EXPECT_EQ(code->code, "var a: Number = 1\n");

  SwiftOptions swift;
  auto swift_code = driver::compile_swift_code(swift, env, *input);
  ASSERT_TRUE(swift_code) << swift_code.error().render();
  EXPECT_EQ(swift_code->code, "var a: NSNumber = 1\n");
}

// With somewhere to leave it, a Kotlin compile hands its tree over instead of freeing it, and
// gives the same text; a failed compile leaves nothing.
TEST(TaskEntries, KotlinCompilesLeaveTheirTreeWhenAsked) {
  struct Case {
    const char* source;
    const char* code;  // null: the compile fails
    bool comments;
  } cases[] = {
      {"let a = 1;", "var a: Number = 1\n", false},
      {"// kept\nlet b = 2;", "// kept\nvar b: Number = 2\n", true},
      {"let = ;", nullptr, false},
  };
  PlatformEnv env = test_env();
  DiagnosticHandler handler(std::make_unique<CollectingEmitter>());
  DiagnosticHandler::Scope scope(handler);
  for (const Case& c : cases) {
    auto input = register_source(env, std::nullopt, c.source);
    ASSERT_TRUE(input);
    KotlinOptions options;
    options.input.comments = c.comments;
    auto freed_here = driver::compile_kotlin_code(options, env, *input);
    std::unique_ptr<Leftovers> left;
    auto leaving = driver::compile_kotlin_code(options, env, *input, &left);
    if (!c.code) {
      EXPECT_FALSE(freed_here) << c.source;
      EXPECT_FALSE(leaving) << c.source;
      EXPECT_EQ(left, nullptr) << c.source;
      continue;
    }
    ASSERT_TRUE(freed_here) << freed_here.error().render();
    ASSERT_TRUE(leaving) << leaving.error().render();
    EXPECT_EQ(freed_here->code, c.code);
    EXPECT_EQ(leaving->code, c.code);
    EXPECT_NE(left, nullptr) << c.source;
  }
}

// The roads that end with the dead-code elimination keep its tables for the thread's next call
// only when they are a small module's: a large module's go before its print, which would hold
// them beside the text.
TEST(TaskEntries, OnlyASmallModuleLeavesItsDeadCodeTables) {
  auto module_of = [](int functions) {
    std::string text;
    for (int i = 0; i < functions; ++i)
      text += "function f" + std::to_string(i) + "(a: number): number { return a + " + std::to_string(i) + "; }\n";
    return text + "export const kept = f0(1);\n";
  };
  struct Case {
    const char* road;
    int functions;
    bool kept;  // the tables stay for the next call
  } cases[] = {
      {"ArkTS", 20, true},
      {"ArkTS", 6000, false},
      {"C++", 20, true},
      {"C++", 6000, false},
  };
  PlatformEnv env = test_env();
  DiagnosticHandler handler(std::make_unique<CollectingEmitter>());
  DiagnosticHandler::Scope scope(handler);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.road << " with " << c.functions << " functions");
    opt::drop_dce_spares_over(0);
    const std::string text = module_of(c.functions);
    if (std::string_view(c.road) == "ArkTS") {
      auto input = register_source(env, std::nullopt, text);
      ASSERT_TRUE(input);
      ArkTSOptions options;
      auto code = driver::compile_arkts_code(options, env, *input);
      ASSERT_TRUE(code) << code.error().render();
    } else {
      CppCodeOptions options{.code = text, .treeshake = true};
      auto input = register_source(env, std::nullopt, text);
      ASSERT_TRUE(input);
      auto code = driver::compile_cpp_code(options, env, *input);
      ASSERT_TRUE(code) << code.error().render();
    }
    if (c.kept) {
      EXPECT_GT(opt::dce_spare_bytes(), 0u);
    } else {
      EXPECT_EQ(opt::dce_spare_bytes(), 0u);
    }
  }
  opt::drop_dce_spares_over(0);
}

// A compile of a large module asks for the C library's heap to be trimmed once its passes are
// done (their tables freed, the print about to write into a block of its own); a small one's
// leaves the heap to be reused by the next call.
std::atomic<int> g_trims{0};

TEST(TaskEntries, OnlyALargeModuleHasTheHeapTrimmedAfterItsPasses) {
  struct Case {
    size_t bytes;
    int trims;
  } cases[] = {{1000, 0}, {(size_t{1} << 20) + 1000, 1}};
  PlatformEnv env = test_env();
  DiagnosticHandler handler(std::make_unique<CollectingEmitter>());
  DiagnosticHandler::Scope scope(handler);
  set_heap_trimmer([]() noexcept { ++g_trims; });
  for (const Case& c : cases) {
    std::string text;
    for (int i = 0; text.size() < c.bytes; ++i) text += "export const v" + std::to_string(i) + " = " + std::to_string(i) + ";\n";
    auto input = register_source(env, std::nullopt, text);
    ASSERT_TRUE(input);
    g_trims = 0;
    ArkTSOptions options;
    auto code = driver::compile_arkts_code(options, env, *input);
    ASSERT_TRUE(code) << code.error().render();
    EXPECT_EQ(g_trims, c.trims) << text.size() << " bytes";
  }
  set_heap_trimmer(nullptr);
}

}  // namespace
