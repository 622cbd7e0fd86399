// The task entries run without Node: the parse entry returns the tree's JSON, the Kotlin code
// entry the Kotlin text, and a pipeline not built yet says so instead of failing in some other
// way.
#include <gtest/gtest.h>

#include "common/diagnostics.h"
#include "common/hygiene.h"
#include "driver/pipelines/task_entries.h"

using namespace zek;
using namespace zek::binding;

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
  auto json = driver::parse_to_json(*input, ParseOptions{}, env);
  ASSERT_TRUE(json);
  EXPECT_NE(json->find("\"type\":\"Module\""), std::string::npos);

  // A compile task runs under the task's handler.
  DiagnosticHandler handler(std::make_unique<CollectingEmitter>());
  DiagnosticHandler::Scope scope(handler);
  KotlinOptions options;
  auto code = driver::compile_kotlin_code(options, env, *input);
  ASSERT_TRUE(code) << code.error().render();
  EXPECT_EQ(code->code, "var a: Number = 1\n");

  SwiftOptions swift;
  auto swift_code = driver::compile_swift_code(swift, env, *input);
  ASSERT_FALSE(swift_code);
  EXPECT_EQ(swift_code.error().render(),
            "toSwiftCode is not available in this build: the Swift compile pipeline is not built yet");
}

}  // namespace
