// Chunks from blocks mapped from the system: aligned, reused from blocks in use before a block is
// mapped, their pages given back with them, and a block unmapped with its last chunk, whichever
// threads take and give them.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "common/system_blocks.h"

namespace zek {
namespace {

constexpr size_t kPerBlock = kSystemBlockBytes / kSystemChunkBytes;

uintptr_t block_of(void* chunk) { return reinterpret_cast<uintptr_t>(chunk) & ~(kSystemBlockBytes - 1); }

// Pages of the chunk the system holds in memory now.
size_t resident_pages(void* chunk) {
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  std::vector<unsigned char> in(kSystemChunkBytes / page);
  if (mincore(chunk, kSystemChunkBytes, in.data()) != 0) return SIZE_MAX;
  size_t n = 0;
  for (unsigned char c : in) n += c & 1;
  return n;
}

TEST(SystemBlocks, ChunksAreAlignedAndWholeBlocksGoBack) {
  const size_t mapped = system_block_bytes();
  const size_t taken = system_chunk_bytes_taken();
  system_chunk_peak_since_last();
  std::vector<void*> chunks;
  for (size_t i = 0; i < 3 * kPerBlock; ++i) {
    void* c = take_system_chunk();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(c) % kSystemChunkBytes, 0u);
    std::memset(c, static_cast<int>(i), kSystemChunkBytes);
    chunks.push_back(c);
  }
  EXPECT_EQ(system_chunk_bytes_taken(), taken + 3 * kPerBlock * kSystemChunkBytes);
  EXPECT_EQ(system_block_bytes(), mapped + 3 * kSystemBlockBytes);
  for (size_t i = 0; i < chunks.size(); ++i)
    EXPECT_EQ(static_cast<unsigned char*>(chunks[i])[kSystemChunkBytes - 1], static_cast<unsigned char>(i));
  for (void* c : chunks) give_system_chunk(c);
  EXPECT_EQ(system_chunk_bytes_taken(), taken);
  EXPECT_EQ(system_block_bytes(), mapped);
  // The most handed out at once since the last reading, then only what is handed out now.
  EXPECT_GE(system_chunk_peak_since_last(), taken + 3 * kPerBlock * kSystemChunkBytes);
  EXPECT_EQ(system_chunk_peak_since_last(), system_chunk_bytes_taken());
}

TEST(SystemBlocks, AChunkGivenBackLeavesMemoryAndIsTakenAgainFirst) {
  const size_t mapped = system_block_bytes();
  void* held = take_system_chunk();
  void* given = take_system_chunk();
  ASSERT_TRUE(held && given);
  ASSERT_EQ(block_of(held), block_of(given));
  std::memset(given, 7, kSystemChunkBytes);
  EXPECT_EQ(resident_pages(given) * static_cast<size_t>(sysconf(_SC_PAGESIZE)), kSystemChunkBytes);
  give_system_chunk(given);
  // Its block stays mapped for the chunk still held; its own pages are the system's again.
  EXPECT_EQ(system_block_bytes(), mapped + kSystemBlockBytes);
  EXPECT_EQ(resident_pages(given), 0u);
  // The next chunk comes from the block in use, its pages brought in and zero.
  void* again = take_system_chunk();
  EXPECT_EQ(block_of(again), block_of(held));
  EXPECT_EQ(system_block_bytes(), mapped + kSystemBlockBytes);
  EXPECT_GT(resident_pages(again), 0u);
  EXPECT_EQ(static_cast<unsigned char*>(again)[0], 0);
  give_system_chunk(again);
  give_system_chunk(held);
  EXPECT_EQ(system_block_bytes(), mapped);
}

TEST(SystemBlocks, ChunksTakenAndGivenOnManyThreads) {
  const size_t mapped = system_block_bytes();
  const size_t taken = system_chunk_bytes_taken();
  // Each thread gives back, at the end, the chunks another thread took.
  constexpr int kThreads = 8;
  std::vector<std::vector<void*>> took(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int round = 0; round < 20; ++round) {
        for (int i = 0; i < 10; ++i) {
          void* c = take_system_chunk();
          if (!c) return;
          *static_cast<int*>(c) = t;
          took[t].push_back(c);
        }
        // Half go back at once, the rest stay held.
        for (int i = 0; i < 5; ++i) {
          give_system_chunk(took[t].back());
          took[t].pop_back();
        }
      }
    });
  for (auto& th : threads) th.join();
  for (int t = 0; t < kThreads; ++t) {
    ASSERT_EQ(took[t].size(), 100u);
    for (void* c : took[t]) EXPECT_EQ(*static_cast<int*>(c), t);
  }
  threads.clear();
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (void* c : took[(t + 1) % kThreads]) give_system_chunk(c);
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(system_chunk_bytes_taken(), taken);
  EXPECT_EQ(system_block_bytes(), mapped);
}

}  // namespace
}  // namespace zek
