// The pool of result texts behind parse(): reuse, bounds, and results that do not depend on
// which text a call was written into.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "binding/host/parse_task.h"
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
  EXPECT_LE(stats.bytes, kResultPoolBytes);
  EXPECT_LE(stats.small_bytes, kResultPoolSmallBytes);
  // A text that wrote more than the whole pool may hold is freed, not kept.
  std::string huge;
  huge.assign(kResultPoolBytes + 1, 'x');
  give_back_result_buffer(std::move(huge));
  EXPECT_LE(result_buffer_stats().bytes, kResultPoolBytes);
  // A small request still gets a usable empty text.
  std::string small = take_result_buffer(16);
  EXPECT_TRUE(small.empty());
  EXPECT_GE(small.capacity(), 16u);
}

// Empties the pool, so that a test sees only the texts it gives back.
void drain_pool() {
  while (result_buffer_stats().buffers > 0) {
    (void)take_result_buffer(0);
    (void)take_wide_buffer(0);
  }
}

TEST(ResultBuffers, TheResultsLentBetweenTwoCollectionsAreKeptWhole) {
  // The engine gives lent strings back when it collects, about every kResultPoolSmallBytes of
  // them: the results of that many calls come back at once, and all of them are kept for the
  // calls that follow, down to the smallest lent result (64 KB) and up to a typical call's.
  for (size_t units : {size_t{64} << 10, size_t{224} << 10}) {
    SCOPED_TRACE(units);
    drain_pool();
    const size_t batch = kResultPoolSmallBytes / (units + 1);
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

// A large text counts by what its result wrote, not by its capacity: a generous reservation
// that one result barely used is kept even past the pool's bound, and its capacity serves a
// larger result later (pages given back to the system come back as fresh zero pages).
TEST(ResultBuffers, LargeTextCountsByWhatItWrote) {
  drain_pool();
  const size_t capacity = kResultPoolBytes + (8u << 20);
  struct Case {
    size_t written;
    bool kept;
  } cases[] = {{0, true}, {1000, true}, {(5u << 20) + 7, true}, {kResultPoolBytes + (1u << 20), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    std::string text = take_result_buffer(capacity);
    ASSERT_GE(text.capacity(), capacity);
    text.assign(c.written, 'a');
    give_back_result_buffer(std::move(text));
    ResultBufferStats stats = result_buffer_stats();
    EXPECT_EQ(stats.buffers, c.kept ? 1u : 0u);
    // What was written, rounded up to a huge page at most.
    if (c.kept) {
      EXPECT_LE(stats.bytes, c.written + (2u << 20) + 1);
    }
    drain_pool();
  }
  // A text whose spare pages went back is whole again: filled to its capacity, it reads back.
  std::string text = take_result_buffer(capacity);
  text.assign(1000, 'a');
  const size_t cap = text.capacity();
  give_back_result_buffer(std::move(text));
  std::string again = take_result_buffer(capacity);
  ASSERT_EQ(again.capacity(), cap);
  EXPECT_TRUE(again.empty());
  again.assign(cap, 'b');
  EXPECT_EQ(again.find_first_not_of('b'), std::string::npos);
  give_back_result_buffer(std::move(again));
  drain_pool();
}

// A call takes the large text that spares it the most first touches of memory: among texts
// that fit, the one holding the most pages (up to what the call asks for) before the one given
// back last, and a text used as a short scratch after a long result keeps the pages it held.
TEST(ResultBuffers, TheTextHoldingTheMostPagesIsTakenFirst) {
  // A new text's block may be memory the process used before: its pages are handed back first,
  // so that the text holds what the case writes.
  auto fresh = [](size_t units) {
    std::string text = take_result_buffer(units);
    release_spare_pages(text);
    return text;
  };
  const size_t units = size_t{40} << 20;
  struct Case {
    size_t first_wrote, last_wrote;  // given back in this order
    bool takes_first;
  } cases[] = {
      {24u << 20, 1000, true},  // the last one's spare pages went back
      {1000, 24u << 20, false},
      {units, units, false},  // both as many as asked for: the one given back last
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first_wrote);
    drain_pool();
    std::string first = fresh(units), last = fresh(units);
    first.assign(c.first_wrote, 'f');
    last.assign(c.last_wrote, 'l');
    const char* first_data = first.data();
    const char* last_data = last.data();
    give_back_result_buffer(std::move(first));
    give_back_result_buffer(std::move(last));
    std::string taken = take_result_buffer(units);
    EXPECT_EQ(static_cast<const void*>(taken.data()),
              static_cast<const void*>(c.takes_first ? first_data : last_data));
    give_back_result_buffer(std::move(taken));
  }
  drain_pool();
  // A long result, then short uses of the same text: the pages of the long one stay.
  std::string text = fresh(units);
  text.assign(24u << 20, 'a');
  give_back_result_buffer(std::move(text));
  const size_t held = result_buffer_stats().bytes;
  EXPECT_GE(held, 24u << 20);
  EXPECT_LE(held, (26u << 20) + 1);
  for (size_t wrote : {size_t{1000}, size_t{0}}) {
    std::string again = take_result_buffer(units);
    again.assign(wrote, 'b');
    give_back_result_buffer(std::move(again));
    EXPECT_EQ(result_buffer_stats().bytes, held) << wrote;
  }
  // A text that comes back in a block of its own (it grew) counts by what it wrote there.
  std::string grown = take_result_buffer(units);
  grown.reserve(2 * grown.capacity());
  release_spare_pages(grown);
  grown.assign(1000, 'c');
  give_back_result_buffer(std::move(grown));
  EXPECT_LT(result_buffer_stats().bytes, held);
  drain_pool();
}

// Small blocks are kept up to their own share of the pool; large results, which the engine
// gives back in batches, are kept past it, up to the whole pool.
TEST(ResultBuffers, LargeTextsAreKeptPastTheShareOfSmallOnes) {
  drain_pool();
  // Two large results of each kind, written while the small texts are in use.
  std::vector<std::string> narrow;
  std::vector<std::u16string> wide;
  for (int i = 0; i < 2; ++i) {
    narrow.push_back(take_result_buffer(8u << 20));
    narrow.back().assign(5u << 20, 'n');
    wide.push_back(take_wide_buffer(4u << 20));
    wide.back().assign(3u << 20, u'w');
  }
  std::vector<std::string> small;
  for (size_t i = 0; i < kResultPoolSmallBytes / (1u << 20) + 8; ++i) small.push_back(take_result_buffer(1u << 20));
  for (auto& t : small) give_back_result_buffer(std::move(t));
  const ResultBufferStats filled = result_buffer_stats();
  EXPECT_LE(filled.small_bytes, kResultPoolSmallBytes);
  EXPECT_GT(filled.small_bytes, kResultPoolSmallBytes - (2u << 20));
  // The large ones come back at once: all four are kept.
  for (auto& t : narrow) give_back_result_buffer(std::move(t));
  for (auto& t : wide) give_back_wide_buffer(std::move(t));
  const ResultBufferStats stats = result_buffer_stats();
  EXPECT_EQ(stats.buffers, filled.buffers + 4);
  EXPECT_EQ(stats.small_bytes, filled.small_bytes);
  EXPECT_GT(stats.bytes, kResultPoolSmallBytes + (20u << 20));
  EXPECT_LE(stats.bytes, kResultPoolBytes);
  drain_pool();
}

// Both kinds of text come back empty, in the same block, and whole: the spare pages of a
// large block that went back to the system read as fresh memory once written again.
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

// The flags of the mapping that holds `at`, as the system lists them ("rd wr mr mw me ac ..."),
// or an empty text when they cannot be read.
std::string mapping_flags(const void* at) {
  std::ifstream maps("/proc/self/smaps");
  const auto addr = reinterpret_cast<uintptr_t>(at);
  bool inside = false;
  for (std::string line; std::getline(maps, line);) {
    unsigned long lo = 0, hi = 0;
    if (std::sscanf(line.c_str(), "%lx-%lx ", &lo, &hi) == 2 && line.find(':') > line.find(' ')) {
      inside = addr >= lo && addr < hi;
    } else if (inside && line.rfind("VmFlags:", 0) == 0) {
      return line.substr(8) + " ";
    }
  }
  return "";
}

// A large block may be touched in huge pages while the call that took it fresh writes it, but
// no block in the pool, nor one taken from it again, keeps the hint: where the system has no
// free huge page, a later touch under the hint would wait for it to compact memory.
TEST(ResultBuffers, NoPooledTextIsHintedForHugePages) {
  drain_pool();
  auto hinted = [](const void* at) { return mapping_flags(at).find(" hg ") != std::string::npos; };
  for (size_t units : {size_t{40} << 20, size_t{100} << 20}) {
    SCOPED_TRACE(units);
    std::string text = take_result_buffer(units);
    std::u16string wide = take_wide_buffer(units / 2);
    text.assign(units / 2, 'a');
    wide.assign(units / 4, u'\u4E16');
    const char* data = text.data();
    const char16_t* wide_data = wide.data();
    give_back_result_buffer(std::move(text));
    give_back_wide_buffer(std::move(wide));
    ASSERT_EQ(result_buffer_stats().buffers, 2u);
    EXPECT_FALSE(hinted(data + units / 2));
    EXPECT_FALSE(hinted(wide_data + units / 4));
    std::string again = take_result_buffer(units);
    ASSERT_EQ(again.data(), data);
    again.assign(units, 'b');
    EXPECT_FALSE(hinted(data + units / 2));
    EXPECT_EQ(again.find_first_not_of('b'), std::string::npos);
    give_back_result_buffer(std::move(again));
    drain_pool();
  }
}

long page_faults_of_this_thread() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return usage.ru_minflt;
}

// Starting a child process copies this one's memory lazily, marking its pages to be copied on
// their next write; a large text lying in the pool is left out of the copy, so that writing it
// again once taken costs no page faults (a fault per page otherwise, as in fresh memory).
TEST(ResultBuffers, APooledTextIsWrittenWithoutFaultsAfterAChildProcessStarts) {
  constexpr size_t kUnits = size_t{8} << 20;
  auto start_child = [] {
    const pid_t child = fork();
    if (child == 0) _exit(0);
    ASSERT_GT(child, 0);
    int status = 0;
    waitpid(child, &status, 0);
  };
  drain_pool();
  std::string text = take_result_buffer(kUnits);
  text.assign(kUnits, 'a');
  const char* data = text.data();
  give_back_result_buffer(std::move(text));
  std::u16string wide = take_wide_buffer(kUnits / 2);
  wide.assign(kUnits / 2, u'\u4E16');
  const char16_t* wide_data = wide.data();
  give_back_wide_buffer(std::move(wide));
  start_child();
  std::string again = take_result_buffer(kUnits);
  std::u16string wide_again = take_wide_buffer(kUnits / 2);
  ASSERT_EQ(again.data(), data);
  ASSERT_EQ(wide_again.data(), wide_data);
  const long before = page_faults_of_this_thread();
  again.assign(kUnits, 'b');
  wide_again.assign(kUnits / 2, u'\u00E9');
  EXPECT_LT(page_faults_of_this_thread() - before, 16);
  EXPECT_EQ(again.find_first_not_of('b'), std::string::npos);
  EXPECT_EQ(wide_again.find_first_not_of(u'\u00E9'), std::u16string::npos);
  // Taken out of the pool, a text is copied into a child as any memory is.
  auto left_out = [](const void* at) { return mapping_flags(at).find(" wf ") != std::string::npos; };
  EXPECT_FALSE(left_out(data + kUnits / 2));
  give_back_result_buffer(std::move(again));
  EXPECT_TRUE(left_out(data + kUnits / 2));
  give_back_wide_buffer(std::move(wide_again));
  drain_pool();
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
