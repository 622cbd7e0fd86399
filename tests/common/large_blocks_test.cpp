// Large buffers mapped apart: on both sides of the size where they leave the heap they hold
// their bytes, the large ones go back to the system as soon as they are freed (from any
// thread), and the hash tables built on them behave as the plain ones.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "common/large_blocks.h"
#include "common/large_tables.h"

namespace zek {
namespace {

#if defined(__linux__) && !defined(__SANITIZE_ADDRESS__)
constexpr bool kMapped = true;
#else
constexpr bool kMapped = false;
#endif

// Whether the system maps the first page at `p`.
bool mapped(const void* p) {
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  unsigned char in = 0;
  void* at = reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(p) & ~(page - 1));
  return mincore(at, page, &in) == 0 || errno != ENOMEM;
}

TEST(LargeBlocks, BuffersHoldTheirBytesAndLargeOnesGoBackWhenFreed) {
  struct Case {
    size_t bytes;
    bool apart;  // mapped on its own
  };
  const Case cases[] = {
      {1, false},
      {kLargeBlockBytes - 8, false},
      {kLargeBlockBytes, true},
      {kLargeBlockBytes + 8, true},
      {size_t{9} << 20, true},
  };
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  for (const Case& c : cases) {
    const void* at;
    {
      std::vector<uint64_t, LargeBlockAlloc<uint64_t>> v(c.bytes / sizeof(uint64_t) + (c.bytes % 8 != 0));
      for (size_t i = 0; i < v.size(); ++i) v[i] = i * 2654435761u;
      for (size_t i = 0; i < v.size(); ++i) ASSERT_EQ(v[i], i * 2654435761u) << c.bytes;
      at = v.data();
      if (kMapped && c.apart) {
        EXPECT_EQ(reinterpret_cast<uintptr_t>(at) % page, 0u) << c.bytes;
      }
    }
    if (kMapped && c.apart) {
      EXPECT_FALSE(mapped(at)) << c.bytes;
    }
  }
}

// A block taken on one thread and given back on another leaves no mapping behind.
TEST(LargeBlocks, FreedOnAnotherThread) {
  std::vector<char, LargeBlockAlloc<char>> v(size_t{3} << 20, 'x');
  const void* at = v.data();
  std::thread([moved = std::move(v)]() mutable {
    EXPECT_EQ(moved[moved.size() - 1], 'x');
    decltype(moved)().swap(moved);
  }).join();
  if (kMapped) {
    EXPECT_FALSE(mapped(at));
  }
}

// Tables grown past the size where their slots leave the heap, then shrunk by erasing: every
// key is found while it is in and missing once it is out.
TEST(LargeBlocks, HashTablesOnLargeBlocks) {
  LargeHashSet<uint64_t> set;
  LargeHashMap<uint64_t, std::string> map;
  const uint64_t n = 200000;
  for (uint64_t k = 0; k < n; ++k) {
    set.insert(k * 7);
    map.emplace(k * 7, std::to_string(k));
  }
  ASSERT_EQ(set.size(), n);
  for (uint64_t k = 0; k < n; k += 3) {
    set.erase(k * 7);
    map.erase(k * 7);
  }
  for (uint64_t k = 0; k < n; ++k) {
    const bool in = k % 3 != 0;
    ASSERT_EQ(set.contains(k * 7), in) << k;
    ASSERT_EQ(set.contains(k * 7 + 1), false) << k;
    auto it = map.find(k * 7);
    ASSERT_EQ(it != map.end(), in) << k;
    if (in) {
      ASSERT_EQ(it->second, std::to_string(k));
    }
  }
  LargeHashSet<uint64_t> copy = set;
  EXPECT_EQ(copy, set);
}

}  // namespace
}  // namespace zek
