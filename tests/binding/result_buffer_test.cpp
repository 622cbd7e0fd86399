// The pool of result texts behind parse(): reuse, bounds, and results that do not depend on
// which text a call was written into.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ast/node_pool_spares.h"
#include "binding/host/parse_task.h"
#include "common/kept_memory.h"
#include "common/hygiene.h"
#include "common/json_writer.h"
#include "loader/platform_env.h"

namespace zek::binding {
namespace {

using namespace records;
using namespace loader;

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
  EXPECT_LE(stats.bytes, stats.room);
  EXPECT_LE(kept_bytes(), kKeptBytes);
  // A text larger than the pool keeps any is freed, not kept.
  std::string huge;
  huge.assign(kLargestPooledText + 1, 'x');
  const size_t before = result_buffer_stats().buffers;
  give_back_result_buffer(std::move(huge));
  EXPECT_EQ(result_buffer_stats().buffers, before);
  EXPECT_LE(result_buffer_stats().bytes, result_buffer_stats().room);
  // A small request still gets a usable empty text.
  std::string small = take_result_buffer(16);
  EXPECT_TRUE(small.empty());
  EXPECT_GE(small.capacity(), 16u);
}

// Empties the pool, so that a test sees only the texts it gives back. A call takes no text of
// more than half as much again as it asks for: the sizes asked for step by that much.
void drain_pool() {
  while (result_buffer_stats().buffers > 0) {
    for (size_t units = 1; units <= kLargestPooledText; units += units / 2 + 1) {
      (void)take_result_buffer(units);
      (void)take_wide_buffer(units);
      (void)take_source_buffer(units);
    }
  }
}

TEST(ResultBuffers, SourceTextsAreKeptApartWithinTheirShare) {
  drain_pool();
  constexpr size_t kUnits = 20000;
  // A source text given back goes to the sources only: a result never gets its block.
  std::string source = take_source_buffer(kUnits);
  source.assign(100, 'x');
  const char* data = source.data();
  give_back_source_buffer(std::move(source));
  std::string result = take_result_buffer(kUnits);
  EXPECT_NE(result.data(), data);
  std::string again = take_source_buffer(kUnits);
  EXPECT_EQ(again.data(), data);
  EXPECT_TRUE(again.empty());
  give_back_source_buffer(std::move(again));
  give_back_result_buffer(std::move(result));
  drain_pool();
  // Twice their share given back at once: about the share is kept, and no more.
  std::vector<std::string> texts;
  for (size_t i = 0; i < 2 * kSourcePoolBytes / kUnits; ++i) texts.push_back(take_source_buffer(kUnits));
  for (auto& t : texts) give_back_source_buffer(std::move(t));
  const ResultBufferStats stats = result_buffer_stats();
  EXPECT_LE(stats.bytes, kSourcePoolBytes);
  EXPECT_GT(stats.bytes, kSourcePoolBytes - 2 * (kUnits + 1));
  EXPECT_EQ(stats.source_bytes, stats.bytes);
  drain_pool();
}

TEST(ResultBuffers, TheResultsLentBetweenTwoCollectionsAreKeptWhole) {
  // The engine gives lent strings back when it collects: the results of many calls come back
  // at once, and as many of them as the pool holds are kept for the calls that follow, down to
  // the smallest lent result (64 KB) and up to a typical call's.
  for (size_t units : {size_t{64} << 10, size_t{224} << 10}) {
    SCOPED_TRACE(units);
    drain_pool();
    const size_t batch = result_buffer_stats().room / (units + 1);
    std::vector<std::string> texts;
    for (size_t i = 0; i < batch; ++i) texts.push_back(take_result_buffer(units));
    for (auto& t : texts) give_back_result_buffer(std::move(t));
    EXPECT_EQ(result_buffer_stats().buffers, batch);
    drain_pool();
  }
}

TEST(ResultBuffers, ATextTooSmallIsLeftForACallItFits) {
  // Calls of two sizes in turn: a call larger than every pooled text gets a text of the
  // capacity it asked for (a text grown from a smaller one would take twice that one's
  // capacity, and a result that fills too little of its text is copied instead of lent), and
  // the smaller text stays for the next smaller call.
  drain_pool();
  const size_t smaller = size_t{224} << 10, larger = size_t{281} << 10;
  std::string a = take_result_buffer(smaller);
  const char* a_data = a.data();
  give_back_result_buffer(std::move(a));
  std::string b = take_result_buffer(larger);
  EXPECT_GE(b.capacity(), larger);
  EXPECT_LT(b.capacity(), 2 * smaller);
  EXPECT_EQ(result_buffer_stats().buffers, 1u);
  std::string again = take_result_buffer(smaller);
  EXPECT_EQ(static_cast<const void*>(again.data()), static_cast<const void*>(a_data));
  // The larger text serves either size.
  give_back_result_buffer(std::move(b));
  std::string either = take_result_buffer(smaller);
  EXPECT_GE(either.capacity(), larger);
  give_back_result_buffer(std::move(again));
  give_back_result_buffer(std::move(either));
  // The same for UTF-16 texts.
  std::u16string w = take_wide_buffer(smaller);
  give_back_wide_buffer(std::move(w));
  std::u16string wl = take_wide_buffer(larger);
  EXPECT_LT(wl.capacity(), 2 * smaller);
  give_back_wide_buffer(std::move(wl));
  drain_pool();
}

// A text of more than half as much again as a call asks for is left for a call it suits: a
// result would fill so little of it that the result would be copied to the engine rather than
// lent. Source texts, which are never lent, serve any smaller call.
TEST(ResultBuffers, ATextFarLargerThanAskedIsLeftForACallItSuits) {
  drain_pool();
  const size_t large = size_t{4} << 20;
  std::string a = take_result_buffer(large);
  const char* a_data = a.data();
  give_back_result_buffer(std::move(a));
  for (const size_t asked : {size_t{64} << 10, size_t{1} << 20, size_t{2} << 20}) {
    std::string fresh = take_result_buffer(asked);
    EXPECT_NE(fresh.data(), a_data) << asked;
    EXPECT_LT(fresh.capacity(), large) << asked;
    EXPECT_EQ(result_buffer_stats().buffers, 1u) << asked;
  }
  std::string again = take_result_buffer(large / 4 * 3);
  EXPECT_EQ(again.data(), a_data);
  give_back_result_buffer(std::move(again));
  drain_pool();
  std::u16string w = take_wide_buffer(large);
  const char16_t* w_data = w.data();
  give_back_wide_buffer(std::move(w));
  EXPECT_NE(take_wide_buffer(large / 4).data(), w_data);
  EXPECT_EQ(take_wide_buffer(large / 4 * 3).data(), w_data);
  std::string source = take_source_buffer(kSourcePoolBytes - 64);
  const char* s_data = source.data();
  give_back_source_buffer(std::move(source));
  EXPECT_EQ(take_source_buffer(4096).data(), s_data);
  drain_pool();
}

TEST(ResultBuffers, AmongTextsOfOneSizeTheOneGivenBackLastIsTakenFirst) {
  drain_pool();
  for (size_t units : {size_t{8} << 10, size_t{200} << 10}) {
    SCOPED_TRACE(units);
    std::vector<std::string> texts;
    for (int i = 0; i < 3; ++i) texts.push_back(take_result_buffer(units));
    for (auto& t : texts) t.assign(units / 2, 'x');
    std::vector<const char*> order;
    for (auto& t : texts) {
      order.push_back(t.data());
      give_back_result_buffer(std::move(t));
    }
    for (size_t i = order.size(); i-- > 0;) {
      std::string again = take_result_buffer(units);
      EXPECT_EQ(static_cast<const void*>(again.data()), static_cast<const void*>(order[i])) << i;
      texts[i] = std::move(again);
    }
    for (auto& t : texts) give_back_result_buffer(std::move(t));
    drain_pool();
  }
}

// Large results, which the engine gives back in batches, are kept after small ones filled the
// pool: they take the place of the oldest small ones.
TEST(ResultBuffers, LargeTextsAreKeptAfterSmallOnesFilledThePool) {
  drain_pool();
  // Two large results of each kind (4 MB blocks), written while the small texts are in use.
  std::vector<std::string> narrow;
  std::vector<std::u16string> wide;
  for (int i = 0; i < 2; ++i) {
    narrow.push_back(take_result_buffer(4u << 20));
    narrow.back().assign(3u << 20, 'n');
    wide.push_back(take_wide_buffer(2u << 20));
    wide.back().assign(1u << 20, u'w');
  }
  std::vector<std::string> small;
  const size_t room = result_buffer_stats().room;
  for (size_t i = 0; i < room / (1u << 20) + 8; ++i) small.push_back(take_result_buffer(1u << 20));
  for (auto& t : small) give_back_result_buffer(std::move(t));
  const ResultBufferStats filled = result_buffer_stats();
  EXPECT_GT(filled.bytes, room - (2u << 20));
  // The large ones come back at once: all four are kept.
  std::vector<const void*> large;
  for (auto& t : narrow) {
    large.push_back(t.data());
    give_back_result_buffer(std::move(t));
  }
  for (auto& t : wide) {
    large.push_back(t.data());
    give_back_wide_buffer(std::move(t));
  }
  EXPECT_LE(result_buffer_stats().bytes, room);
  EXPECT_EQ(static_cast<const void*>(take_result_buffer(4u << 20).data()), large[1]);
  EXPECT_EQ(static_cast<const void*>(take_result_buffer(4u << 20).data()), large[0]);
  EXPECT_EQ(static_cast<const void*>(take_wide_buffer(2u << 20).data()), large[3]);
  EXPECT_EQ(static_cast<const void*>(take_wide_buffer(2u << 20).data()), large[2]);
  drain_pool();
}

// A text given back to a full pool takes the place of the results given back before it, of
// either kind, oldest first, and of only as many as make room for it: after a run of calls of
// one size, the texts of the larger size the calls now ask for are kept, not freed while the
// pool holds texts too small for them.
TEST(ResultBuffers, ATextGivenBackToAFullPoolTakesThePlaceOfTheOldest) {
  drain_pool();
  const size_t smaller = size_t{224} << 10, larger = size_t{281} << 10;
  // Taken before the pool fills, so that they are not taken from it.
  std::vector<std::string> bigger;
  for (int i = 0; i < 3; ++i) bigger.push_back(take_result_buffer(larger));
  std::u16string wide = take_wide_buffer(larger / 2);
  std::vector<std::string> texts;
  const size_t room = result_buffer_stats().room;
  for (size_t i = 0; i < room / (smaller + 1); ++i) texts.push_back(take_result_buffer(smaller));
  std::vector<const char*> order;
  for (auto& t : texts) {
    order.push_back(t.data());
    give_back_result_buffer(std::move(t));
  }
  ASSERT_GT(result_buffer_stats().bytes + (larger + 1), room);
  std::vector<const void*> kept;
  for (auto& t : bigger) {
    kept.push_back(t.data());
    give_back_result_buffer(std::move(t));
    const ResultBufferStats now = result_buffer_stats();
    EXPECT_LE(now.bytes, room);
    EXPECT_GT(now.bytes + (smaller + 1), room);
  }
  const void* wide_data = wide.data();
  give_back_wide_buffer(std::move(wide));
  EXPECT_LE(result_buffer_stats().bytes, room);
  EXPECT_EQ(static_cast<const void*>(take_wide_buffer(larger / 2).data()), wide_data);
  for (size_t i = kept.size(); i-- > 0;) {
    std::string again = take_result_buffer(larger);
    EXPECT_EQ(static_cast<const void*>(again.data()), kept[i]) << i;
  }
  // The newest of the smaller texts are still there, the oldest are gone.
  std::vector<const char*> left;
  while (result_buffer_stats().buffers > 0) left.push_back(take_result_buffer(smaller).data());
  ASSERT_FALSE(left.empty());
  EXPECT_EQ(left.front(), order.back());
  EXPECT_EQ(std::count(left.begin(), left.end(), order.front()), 0);
  EXPECT_LT(left.size(), order.size());
  drain_pool();
}

// Both kinds of text come back empty, in the same block, and whole.
TEST(ResultBuffers, WideTextsAreTakenAgainLikeNarrowOnes) {
  drain_pool();
  for (size_t units : {size_t{3000}, size_t{100} << 10, size_t{3} << 20}) {
    SCOPED_TRACE(units);
    std::u16string text = take_wide_buffer(units);
    ASSERT_GE(text.capacity(), units);
    text.assign(units / 3, u'\u4E16');
    const char16_t* data = text.data();
    const size_t capacity = text.capacity();
    give_back_wide_buffer(std::move(text));
    EXPECT_EQ(result_buffer_stats().buffers, 1u);
    std::u16string again = take_wide_buffer(units);
    EXPECT_TRUE(again.empty());
    EXPECT_EQ(again.data(), data);
    again.assign(capacity, u'\u00E9');
    EXPECT_EQ(again.find_first_not_of(u'\u00E9'), std::u16string::npos);
    give_back_wide_buffer(std::move(again));
    drain_pool();
  }
  // A narrow request does not take a wide text, nor the other way round.
  give_back_wide_buffer(take_wide_buffer(1u << 20));
  std::string narrow = take_result_buffer(16);
  EXPECT_EQ(result_buffer_stats().buffers, 1u);
  give_back_result_buffer(std::move(narrow));
  drain_pool();
}


std::string corpus() {
  std::ifstream in(ZEK_FIXTURES_DIR "/parser/valid_corpus.ts");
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

// The result texts and the tree's spare chunks share what the module keeps between calls: the
// texts fill the room the chunks leave, and the chunks of a tree larger than any before take
// room back from the oldest texts; together they never keep more than the bound.
TEST(ResultBuffers, TheTreesSpareChunksTakeRoomBackFromTheTexts) {
  drain_pool();
  const size_t units = size_t{1} << 20;
  std::vector<std::string> texts;
  for (size_t i = 0; i < kKeptBytes / units + 4; ++i) texts.push_back(take_result_buffer(units));
  for (auto& t : texts) give_back_result_buffer(std::move(t));
  const ResultBufferStats filled = result_buffer_stats();
  EXPECT_GT(filled.bytes + (units + 1), filled.room);
  EXPECT_EQ(kept_bytes(), filled.bytes + ast::node_pool_all_spare_bytes());
  EXPECT_LE(kept_bytes(), kKeptBytes);
  // One item whose tree takes about 20 MB, more than this thread has held at once before (it
  // keeps as many spare chunks as that; the items of a module are freed as they are written).
  std::string source = "function f() {\n";
  while (source.size() < (1u << 20)) source += "  let a = [1, 2, 3].map((x) => x * 2 + g(x, \"s\"));\n";
  source += "}\n";
  const std::string json = parse_once(source);
  ASSERT_FALSE(json.empty());
  // Kept though the texts had filled the room.
  const size_t spares_after = ast::node_pool_all_spare_bytes();
  EXPECT_GE(spares_after, 16u << 20);
  const ResultBufferStats after = result_buffer_stats();
  EXPECT_EQ(after.room, kKeptBytes - spares_after);
  EXPECT_GT(after.bytes + (units + 1), after.room);
  EXPECT_EQ(kept_bytes(), after.bytes + spares_after);
  EXPECT_LE(kept_bytes(), kKeptBytes);
  // The texts kept are the newest: a text given back now takes the place of the oldest again,
  // not of a spare chunk.
  give_back_result_buffer(take_result_buffer(units * 2));
  EXPECT_EQ(ast::node_pool_all_spare_bytes(), spares_after);
  EXPECT_LE(kept_bytes(), kKeptBytes);
  drain_pool();
}

}  // namespace
}  // namespace zek::binding
