// The library's per-thread state: threads that parse, copy, compare, print and drop at the same
// time each work in their own blocks and give the same text as one thread alone, and a thread's
// blocks are freed when it ends, also a block made again while the thread is ending.
#include <gtest/gtest.h>
#include <malloc.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <latch>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ast/equality.h"
#include "ast/node_pool.h"
#include "common/thread_context.h"
#include "print_support.h"

namespace zek::codegen::testing {
namespace {

std::string corpus() {
  std::ifstream in(std::filesystem::path(ZEK_FIXTURES_DIR) / "parser" / "valid_corpus.ts", std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

struct Outcome {
  std::string text;
  size_t points = 0;
  bool copy_equal = false;
  bool copy_equal_ignoring_spans = false;
};

// Everything that keeps per-thread state: the lexer's tables, the parser's scratch lists, the
// node pool, a deep copy, both equalities, the printer's stack guard, and the drops.
Outcome work(const std::string& src) {
  PrintOptions opts;
  opts.source_map = true;
  ParsedSource parsed = parse_source(src, opts);
  Outcome out;
  if (!parsed.errors.empty() || !parsed.module) {
    out.text = "parse errors: " + parsed.errors;
    return out;
  }
  ast::Module copy = *parsed.module;
  out.copy_equal = copy == *parsed.module;
  out.copy_equal_ignoring_spans = ast::equals_ignoring_spans(copy, *parsed.module);
  Printed printed = print_parsed(parsed, opts);
  out.text = printed.print_error ? "print error: " + *printed.print_error : printed.text;
  out.points = printed.entries.size();
  return out;
}

TEST(ThreadBlocks, CallsOnSeveralThreadsAtOnceGiveTheSameText) {
  const std::string src = corpus();
  ASSERT_FALSE(src.empty());
  const Outcome expected = work(src);
  ASSERT_TRUE(expected.copy_equal);
  ASSERT_TRUE(expected.copy_equal_ignoring_spans);
  ASSERT_GT(expected.points, 0u);

  constexpr int kThreads = 8;
  constexpr int kRounds = 4;
  std::latch start(kThreads);
  std::vector<std::vector<Outcome>> got(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      start.arrive_and_wait();
      for (int r = 0; r < kRounds; ++r) got[t].push_back(work(src));
    });
  }
  for (auto& th : threads) th.join();
  for (int t = 0; t < kThreads; ++t) {
    ASSERT_EQ(got[t].size(), size_t(kRounds));
    for (const Outcome& o : got[t]) {
      EXPECT_EQ(o.text, expected.text) << "thread " << t;
      EXPECT_EQ(o.points, expected.points) << "thread " << t;
      EXPECT_TRUE(o.copy_equal) << "thread " << t;
      EXPECT_TRUE(o.copy_equal_ignoring_spans) << "thread " << t;
    }
  }
}

// Destroyed when its thread ends, after the blocks made after it: dropping its tree then needs
// the node pool's block again.
struct HeldUntilExit {
  std::optional<ast::Module> module;
};

size_t heap_in_use() {
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

TEST(ThreadBlocks, AThreadsBlocksAreFreedWhenItEnds) {
  const std::string src = corpus();
  // A first thread makes whatever is made once per process (atoms, tables).
  std::thread([&] { work(src); }).join();
  // (Reading the pool's figure makes this thread's block of it, so it is read first.)
  const size_t nodes = ast::node_pool_bytes_in_use();
  const size_t blocks = live_thread_blocks();
  const size_t heap = heap_in_use();

  for (bool hold : {false, true}) {
    for (int i = 0; i < 100; ++i) {
      std::thread([&] {
        // Made before any block of this thread, so destroyed after all of them.
        thread_local HeldUntilExit held;
        HeldUntilExit& h = held;
        if (hold) h.module = parse_source(src).module;
        EXPECT_EQ(work(src).copy_equal, true);
        EXPECT_GT(live_thread_blocks(), blocks);
      }).join();
      ASSERT_EQ(live_thread_blocks(), blocks) << "hold " << hold << ", thread " << i;
      ASSERT_EQ(ast::node_pool_bytes_in_use(), nodes) << "hold " << hold << ", thread " << i;
    }
  }
  // Each thread kept at least a spare chunk of nodes and its lists' buffers until it ended:
  // 200 threads that kept them would hold more than 12 MB.
  EXPECT_LT(heap_in_use(), heap + (size_t(4) << 20));
}

}  // namespace
}  // namespace zek::codegen::testing
