// List buffers from the node pool: sizes on both sides of every class boundary, growth and
// shrinking, moves between lists, and freeing on another thread or after the allocating
// thread has ended.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "ast/box.h"
#include "ast/list_alloc.h"
#include "ast/node_pool.h"

namespace zek::ast {
namespace {

struct Small {
  int a = 0;
  int b = 0;
};
struct alignas(64) OverAligned {
  int v = 0;
};

bool pool_on() { return detail::kNodePoolEnabled; }

// Fills a buffer of `n` bytes with a pattern derived from `seed`, and checks it.
void fill(List<unsigned char>& l, size_t n, unsigned seed) {
  l.resize(n);
  for (size_t i = 0; i < n; ++i) l[i] = static_cast<unsigned char>(seed * 31 + i);
}
bool intact(const List<unsigned char>& l, unsigned seed) {
  for (size_t i = 0; i < l.size(); ++i)
    if (l[i] != static_cast<unsigned char>(seed * 31 + i)) return false;
  return true;
}

// Every buffer size from 1 byte to past the largest pooled block: buffers side by side never
// overlap, and each is aligned for the pool's widest node.
TEST(ListAlloc, BuffersOfEverySizeHoldTheirBytes) {
  std::vector<List<unsigned char>> lists;
  const size_t max = detail::kMaxPooledNode + 3 * detail::kNodeAlign;
  lists.reserve(max);
  for (size_t n = 1; n <= max; ++n) {
    List<unsigned char> l;
    l.reserve(n);
    ASSERT_EQ(l.capacity(), n);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(l.data()) % detail::kNodeAlign, 0u) << n;
    fill(l, n, static_cast<unsigned>(n));
    lists.push_back(std::move(l));
  }
  for (size_t n = 1; n <= max; ++n) EXPECT_TRUE(intact(lists[n - 1], static_cast<unsigned>(n))) << n;
}

// Buffers of a merged module's or a huge literal's size are mapped on their own: they hold
// their elements through growth, and the system has their pages back once the list lets go.
TEST(ListAlloc, LargeBuffersGoBackToTheSystem) {
#if !defined(__linux__) || defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "large lists use the ordinary heap in this build";
#else
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  std::vector<const void*> held;
  {
    List<uint32_t> l;
    for (uint32_t i = 0; i < (uint32_t{1} << 21); ++i) {
      if (l.size() == l.capacity() && l.capacity() * sizeof(uint32_t) >= kLargeBlockBytes) held.push_back(l.data());
      l.push_back(i * 3);
    }
    held.push_back(l.data());
    for (uint32_t i = 0; i < l.size(); ++i) ASSERT_EQ(l[i], i * 3);
  }
  ASSERT_GE(held.size(), 2u);
  for (const void* p : held) {
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % page, 0u);
    unsigned char in = 0;
    errno = 0;
    EXPECT_NE(mincore(const_cast<void*>(p), page, &in), 0);
    EXPECT_EQ(errno, ENOMEM);
  }
#endif
}

// Which sizes the pool takes: at the class boundaries, a freed block of the current chunk is
// handed out again for a buffer of its class and not for one of the next class; blocks past
// the largest class come from the heap and leave the pool's chunks alone.
TEST(ListAlloc, ClassBoundaries) {
  if (!pool_on()) GTEST_SKIP() << "lists use the ordinary heap in this build";
  struct Case {
    size_t freed, asked;
    bool reused;
  };
  const size_t a = detail::kNodeAlign;
  const size_t m = detail::kMaxPooledNode;
  const Case cases[] = {
      {1, 1, true},      {1, a, true},      {a, a + 1, false},     {a + 1, 2 * a, true},
      {2 * a, 2 * a + 1, false}, {m - a, m - a + 1, false}, {m - a + 1, m, true}, {m, m, true},
  };
  for (const Case& c : cases) {
    const unsigned char* freed;
    {
      List<unsigned char> tmp;
      tmp.reserve(c.freed);
      freed = tmp.data();
    }
    List<unsigned char> again;
    again.reserve(c.asked);
    EXPECT_EQ(again.data() == freed, c.reused) << c.freed << " then " << c.asked;
  }

  const size_t base = node_pool_bytes_in_use();
  {
    std::vector<List<unsigned char>> big(200);
    for (auto& l : big) fill(l, m + 1, 3);
    EXPECT_LE(node_pool_bytes_in_use(), base + detail::kChunkBytes);
    for (auto& l : big) EXPECT_TRUE(intact(l, 3));
  }
  {
    std::vector<List<unsigned char>> pooled(200);
    for (auto& l : pooled) fill(l, m, 4);
    EXPECT_GT(node_pool_bytes_in_use(), base + detail::kChunkBytes);
    for (auto& l : pooled) EXPECT_TRUE(intact(l, 4));
  }
  EXPECT_LE(node_pool_bytes_in_use(), base + detail::kChunkBytes);
}

// A list grown one element at a time through every class and into the heap, then shrunk
// back, keeps its elements; dropping it gives its chunks back.
TEST(ListAlloc, GrowAndShrink) {
  const size_t base = node_pool_bytes_in_use();
  {
    List<Box<Small>> l;
    for (int i = 0; i < 5000; ++i) {
      l.push_back(Box<Small>(Small{i, -i}));
      ASSERT_EQ(l.front()->a, 0);
      ASSERT_EQ(l.back()->b, -i);
    }
    for (int i = 0; i < 5000; i += 37) EXPECT_EQ(l[i]->a, i);
    for (size_t keep : {size_t(3000), size_t(100), size_t(9), size_t(1), size_t(0)}) {
      l.resize(keep);
      l.shrink_to_fit();
      EXPECT_EQ(l.capacity(), keep);
      for (size_t i = 0; i < keep; ++i) EXPECT_EQ(l[i]->a, static_cast<int>(i));
    }
    List<uint16_t> words;
    for (uint16_t i = 0; i < 3000; ++i) words.insert(words.begin(), i);
    for (size_t i = 0; i < words.size(); ++i) EXPECT_EQ(words[i], 2999 - i);
    List<bool> flags(1000);
    for (size_t i = 0; i < flags.size(); i += 3) flags[i] = true;
    for (size_t i = 0; i < flags.size(); ++i) EXPECT_EQ(flags[i], i % 3 == 0);
  }
  if (pool_on()) {
    EXPECT_LE(node_pool_bytes_in_use(), base + detail::kChunkBytes);
  }
}

// Moves hand the buffer over without copying; copies and swaps keep both sides whole.
TEST(ListAlloc, MovesCopiesAndSwapsBetweenLists) {
  List<Box<Small>> a;
  for (int i = 0; i < 40; ++i) a.emplace_back(Small{i, i});
  const Box<Small>* buffer = a.data();

  List<Box<Small>> b(std::move(a));
  EXPECT_EQ(b.data(), buffer);
  EXPECT_TRUE(a.empty());

  List<Box<Small>> c;
  c.emplace_back(Small{-1, -1});
  c = std::move(b);
  EXPECT_EQ(c.data(), buffer);
  ASSERT_EQ(c.size(), 40u);

  List<Box<Small>> d = c;
  EXPECT_NE(d.data(), c.data());
  d[0]->a = 100;
  EXPECT_EQ(c[0]->a, 0);

  List<Box<Small>> e(3);
  std::swap(d, e);
  EXPECT_EQ(d.size(), 3u);
  ASSERT_EQ(e.size(), 40u);
  EXPECT_EQ(e[0]->a, 100);
  EXPECT_EQ(e[39]->b, 39);

  OptList<Box<Small>> opt;
  opt.emplace(std::move(e));
  EXPECT_EQ(opt->size(), 40u);
  EXPECT_EQ(opt->back()->a, 39);
}

TEST(ListAlloc, OverAlignedElementsKeepTheirAlignment) {
  List<OverAligned> l;
  for (int i = 0; i < 100; ++i) {
    l.push_back(OverAligned{i});
    ASSERT_EQ(reinterpret_cast<uintptr_t>(l.data()) % alignof(OverAligned), 0u);
  }
  for (int i = 0; i < 100; ++i) EXPECT_EQ(l[i].v, i);
}

// Lists built on one thread and freed on another, both while the builder still runs and
// after it has ended: the chunks come back once the last buffer in them is freed.
TEST(ListAlloc, FreedOnOtherThreads) {
  const size_t base = node_pool_bytes_in_use();
  constexpr int kLists = 4000;
  std::vector<List<Small>> built(kLists);
  std::vector<List<Small>> to_free_while_running(kLists);
  bool handed_over = false;
  {
    std::mutex m;
    std::condition_variable cv;
    bool freed = false;
    std::thread builder([&] {
      for (int i = 0; i < kLists; ++i) {
        for (int j = 0; j <= i % 50; ++j) {
          built[i].push_back(Small{i, j});
          to_free_while_running[i].push_back(Small{j, i});
        }
      }
      std::unique_lock lock(m);
      handed_over = true;
      cv.notify_all();
      cv.wait(lock, [&] { return freed; });
      // Builds more after its older buffers were freed elsewhere.
      List<Small> more(300);
      more[299].a = 5;
      EXPECT_EQ(more[299].a, 5);
    });
    std::thread freer([&] {
      std::unique_lock lock(m);
      cv.wait(lock, [&] { return handed_over; });
      for (int i = 0; i < kLists; ++i) {
        EXPECT_EQ(to_free_while_running[i].back().b, i);
        List<Small>().swap(to_free_while_running[i]);
      }
      freed = true;
      cv.notify_all();
    });
    freer.join();
    builder.join();
  }
  // The builder has ended; its buffers are read and freed here.
  for (int i = 0; i < kLists; ++i) {
    ASSERT_EQ(built[i].size(), static_cast<size_t>(i % 50 + 1));
    EXPECT_EQ(built[i].back().b, i % 50);
  }
  std::thread late([&] { built.clear(); });
  late.join();
  if (pool_on()) {
    EXPECT_LE(node_pool_bytes_in_use(), base + detail::kChunkBytes);
  }
}

}  // namespace
}  // namespace zek::ast
