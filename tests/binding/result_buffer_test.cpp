// The pool of result texts behind parse(): reuse, bounds, and results that do not depend on
// which text a call was written into.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "binding/records/parse_task.h"
#include "binding/records/platform_env.h"
#include "common/hygiene.h"

namespace zek::binding {
namespace {

TEST(ResultBuffers, GivenBackTextIsTakenAgainEmpty) {
  std::string text = take_result_buffer((3u << 20) + 12345);
  ASSERT_GE(text.capacity(), (3u << 20) + 12345);
  text.assign(1000, 'x');
  const size_t capacity = text.capacity();
  const char* data = text.data();
  give_back_result_buffer(std::move(text));
  // Asking for exactly that capacity picks the smallest text that fits.
  std::string again = take_result_buffer(capacity);
  EXPECT_TRUE(again.empty());
  EXPECT_EQ(again.capacity(), capacity);
  EXPECT_EQ(again.data(), data);
  give_back_result_buffer(std::move(again));
}

TEST(ResultBuffers, PoolStaysWithinItsBounds) {
  std::vector<std::string> texts;
  for (size_t i = 0; i < kResultPoolBuffers + 4; ++i) texts.push_back(take_result_buffer((1u << 20) + i));
  for (auto& t : texts) give_back_result_buffer(std::move(t));
  ResultBufferStats stats = result_buffer_stats();
  EXPECT_LE(stats.buffers, kResultPoolBuffers);
  EXPECT_LE(stats.bytes, kResultPoolBytes);
  // A text larger than the whole pool is freed, not kept (its capacity is never touched).
  std::string huge;
  huge.reserve(kResultPoolBytes + 1);
  give_back_result_buffer(std::move(huge));
  EXPECT_LE(result_buffer_stats().bytes, kResultPoolBytes);
  // A small request still gets a usable empty text.
  std::string small = take_result_buffer(16);
  EXPECT_TRUE(small.empty());
  EXPECT_GE(small.capacity(), 16u);
}

std::string corpus() {
  std::ifstream in(std::string(ZEK_FIXTURES_DIR) + "/parser/valid_corpus.ts");
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Parses `src` as the parse task does; returns a copy of the JSON and gives the pooled text
// back, as the binding does once the JavaScript string is made.
std::string parse_once(const std::string& src) {
  PlatformEnv env;
  env.sources = std::make_unique<EnvSourceMaps>([] { return nullptr; });
  env.hygiene = std::make_shared<HygieneGlobals>();
  auto input = register_source(env, std::nullopt, src);
  EXPECT_TRUE(input.has_value());
  auto json = run_parse(*input, ParseOptions{}, env);
  EXPECT_TRUE(json.has_value());
  if (!json) return {};
  std::string copy = *json;
  give_back_result_buffer(std::move(*json));
  return copy;
}

// Calls of different sizes in turn write into texts that held longer or shorter results
// before: every result is the same as the first one for its source.
TEST(ResultBuffers, ReusedTextsGiveIdenticalResults) {
  const std::string small = "let a = 1;\n";
  const std::string medium = corpus();
  std::string large;
  while (large.size() < (300u << 10)) large += medium;
  const std::string* sources[] = {&large, &small, &medium};
  std::vector<std::string> first;
  for (const std::string* s : sources) first.push_back(parse_once(*s));
  ASSERT_GT(first[0].size(), first[2].size());
  ASSERT_GT(first[2].size(), first[1].size());
  for (int round = 0; round < 3; ++round) {
    for (size_t i : {1, 0, 2, 1, 2, 0}) {
      std::string again = parse_once(*sources[i]);
      EXPECT_EQ(again.size(), first[i].size());
      EXPECT_TRUE(again == first[i]) << "source " << i << " round " << round;
    }
  }
}

}  // namespace
}  // namespace zek::binding
