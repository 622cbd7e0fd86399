// Node memory: chunks come back when their last node goes, from any thread, and a node
// freed while its chunk is still being carved is handed out again.
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "ast/box.h"
#include "ast/list_alloc.h"
#include "ast/node_pool.h"
#include "ast/node_pool_spares.h"

namespace zek::ast {
namespace ast_node_pool_test {

struct Small {
  int a = 0;
  int b = 0;
};
struct Big {
  char bytes[4096] = {};
};
struct ThrowsOnCopy {
  int v = 0;
  ThrowsOnCopy() = default;
  ThrowsOnCopy(const ThrowsOnCopy&) { throw std::runtime_error("copy"); }
  ThrowsOnCopy(ThrowsOnCopy&&) noexcept = default;
};

class NodePool : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!detail::kNodePoolEnabled) GTEST_SKIP() << "tree nodes use the ordinary heap in this build";
  }
};

TEST_F(NodePool, ChunksReturnWhenTheirNodesAreDropped) {
  const size_t base = node_pool_bytes_in_use();
  {
    std::vector<Box<Small>> boxes;
    for (int i = 0; i < 100000; ++i) boxes.emplace_back(Small{i, -i});
    EXPECT_GT(node_pool_bytes_in_use(), base + 10 * detail::kChunkBytes);
    for (int i = 0; i < 100000; i += 997) EXPECT_EQ(boxes[i]->a, i);
  }
  // Only the chunk this thread is still carving from may remain.
  EXPECT_LE(node_pool_bytes_in_use(), base + detail::kChunkBytes);
}

TEST_F(NodePool, NodesFreedOnAnotherThreadReleaseTheirChunks) {
  const size_t base = node_pool_bytes_in_use();
  std::vector<Box<Small>> boxes;
  std::thread t([&] {
    for (int i = 0; i < 50000; ++i) boxes.emplace_back(Small{i, i});
  });
  t.join();  // the thread has exited with its chunks still holding live nodes
  EXPECT_GT(node_pool_bytes_in_use(), base);
  for (int i = 0; i < 50000; i += 1009) EXPECT_EQ(boxes[i]->b, i);
  boxes.clear();
  EXPECT_LE(node_pool_bytes_in_use(), base + detail::kChunkBytes);
}

// A thread that only frees blocks (runs of them from chunk after chunk, outside any node
// drop) and then ends still gives every emptied chunk back.
TEST_F(NodePool, ThreadThatOnlyFreesReleasesChunksWhenItEnds) {
  Box<Small> keep(Small{1, 1});  // holds the chunk this thread carves from when base is taken
  const size_t base = node_pool_bytes_in_use();
  std::vector<List<Small>> lists(40000);
  for (auto& l : lists) l.resize(3);
  {
    // Leaves the chunk the lists end in, so that every list sits in a retired chunk.
    List<Box<Small>> more(9000);
  }
  std::thread t([&] {
    for (auto& l : lists) List<Small>().swap(l);
  });
  t.join();
  // The chunk of `keep` and the one this thread carves from now.
  EXPECT_LE(node_pool_bytes_in_use(), base + detail::kChunkBytes);
  EXPECT_EQ(keep->a, 1);
}

// A thread keeps as many spare chunks as it has had in use at once, as far as the bound of all
// threads' spares allows: a tree within it is held whole for the next one, and the bound holds
// whatever the tree.
TEST_F(NodePool, ThreadKeepsSpareChunksForItsLargestTree) {
  struct Node {
    char bytes[detail::kMaxPooledNode] = {};
  };
  const size_t per_chunk = (detail::kChunkBytes - detail::kChunkHeaderBytes) / sizeof(Node);
  // All threads together keep at most this many (32 MiB).
  const size_t bound = 512;
  for (size_t chunks : {100, 400, 800, 2100}) {
    const struct {
      size_t chunks;
    } c{chunks};
    const size_t others = node_pool_all_spare_bytes() / detail::kChunkBytes;
    ASSERT_LE(others, bound);
    size_t kept = 0, kept_after_second = 0;
    std::thread t([&] {
      for (size_t* out : {&kept, &kept_after_second}) {
        std::vector<Box<Node>> tree;
        tree.reserve(c.chunks * per_chunk);
        for (size_t i = 0; i < c.chunks * per_chunk; ++i) tree.emplace_back(Node{});
        tree.clear();
        *out = node_pool_spare_bytes() / detail::kChunkBytes;
      }
    });
    t.join();
    EXPECT_GE(kept, std::min(c.chunks - 2, bound - others)) << c.chunks;
    EXPECT_LE(kept, std::min(c.chunks + 2, bound - others)) << c.chunks;
    // The second tree of the same size is carved from the kept chunks.
    EXPECT_EQ(kept_after_second, kept) << c.chunks;
  }
}

// Frees that go back and forth between chunks (a rewritten tree holds the parse's nodes and
// a pass's side by side): within one drop, outside any drop, and on a thread that only frees
// and then ends, for two chunks and for many. A
// chunk comes back once its last node is freed and not before: nodes still live keep their
// values until they go too.
TEST_F(NodePool, FreesAlternatingBetweenChunksReleaseEveryChunk) {
  const size_t per_chunk = (detail::kChunkBytes - detail::kChunkHeaderBytes) / 16;
  enum class Where { OneDrop, NoDrop, ThreadThatEnds };
  for (size_t chunks : {2, 3, 8, 9, 17}) {
    for (Where where : {Where::OneDrop, Where::NoDrop, Where::ThreadThatEnds}) {
      Box<Small> keep(Small{1, 1});
      const size_t base = node_pool_bytes_in_use();
      std::vector<Box<Small>> made;
      made.reserve(chunks * per_chunk);
      for (size_t i = 0; i < chunks * per_chunk; ++i) made.emplace_back(Small{static_cast<int>(i), 0});
      {
        List<Box<Small>> more(per_chunk + 1);  // every node made sits in a retired chunk
      }
      // Round robin over the chunks: one node of each in turn.
      std::vector<Box<Small>> first_half, second_half;
      for (size_t k = 0; k < per_chunk; ++k)
        for (size_t c = 0; c < chunks; ++c)
          (k < per_chunk / 2 ? first_half : second_half).push_back(std::move(made[c * per_chunk + k]));
      auto free_all = [&](std::vector<Box<Small>>& boxes) {
        if (where == Where::OneDrop) {
          DropBatch batch;
          boxes.clear();
        } else {
          boxes.clear();
        }
      };
      auto run = [&] {
        free_all(first_half);
        for (size_t i = 0; i < second_half.size(); i += 101)
          EXPECT_EQ(second_half[i]->a % static_cast<int>(per_chunk), static_cast<int>(i / chunks + per_chunk / 2));
        free_all(second_half);
      };
      if (where == Where::ThreadThatEnds) {
        std::thread t(run);
        t.join();
      } else {
        run();
      }
      EXPECT_LE(node_pool_bytes_in_use(), base + detail::kChunkBytes) << chunks << " chunks";
      EXPECT_EQ(keep->a, 1);
    }
  }
}

// While recycling, the room of nodes freed in retired chunks goes to the next nodes of its size
// before any fresh chunk is taken; what is left in the lists when the scope ends goes back to its
// chunks, which come back once their last node goes. Nodes still live keep their values.
TEST_F(NodePool, RecyclingFillsFreedRoomOfOldChunksFirst) {
  const size_t per_chunk = (detail::kChunkBytes - detail::kChunkHeaderBytes) / 16;
  struct Case {
    const char* what;
    size_t chunks;
    size_t every;   // every `every`-th node of the old chunks is freed
    size_t remade;  // nodes made again while recycling, per node freed (1: all; 0: none)
  };
  const Case cases[] = {
      {"every other node, all made again", 8, 2, 1},
      {"every node, all made again", 4, 1, 1},
      {"past the lists' bound, none made again", 3 * detail::kMaxRecycled / per_chunk + 1, 1, 0},
      {"every third node, none made again", 8, 3, 0},
  };
  for (const Case& c : cases) {
    const size_t base = node_pool_bytes_in_use();
    {
      std::vector<std::optional<Box<Small>>> made;
      made.reserve(c.chunks * per_chunk);
      for (size_t i = 0; i < c.chunks * per_chunk; ++i) made.emplace_back(Small{static_cast<int>(i), 0});
      {
        List<Box<Small>> more(per_chunk + 1);  // every node made sits in a retired chunk
      }
      std::vector<Box<Small>> remade;
      {
        RecycledNodes recycling;
        size_t freed = 0;
        for (size_t i = 0; i < made.size(); i += c.every, ++freed) made[i].reset();
        const size_t held = node_pool_bytes_in_use();
        for (size_t i = 0; i < freed * c.remade; ++i) remade.emplace_back(Small{-1, static_cast<int>(i)});
        if (c.remade != 0) {
          EXPECT_LE(node_pool_bytes_in_use(), held + detail::kChunkBytes) << c.what;
        }
      }
      for (size_t i = 0; i < made.size(); i += 97) {
        if (i % c.every != 0) {
          EXPECT_EQ((*made[i])->a, static_cast<int>(i)) << c.what;
        }
      }
      for (size_t i = 0; i < remade.size(); i += 89) EXPECT_EQ(remade[i]->b, static_cast<int>(i)) << c.what;
    }
    EXPECT_LE(node_pool_bytes_in_use(), base + detail::kChunkBytes) << c.what;
  }
}

TEST_F(NodePool, FreedNodeOfTheCurrentChunkIsReused) {
  Box<Small> keep(Small{1, 2});
  const Small* first;
  {
    Box<Small> tmp(Small{3, 4});
    first = tmp.get();
  }
  Box<Small> again(Small{5, 6});
  EXPECT_EQ(again.get(), first);
  EXPECT_EQ(keep->a, 1);
  EXPECT_EQ(again->b, 6);
}

TEST_F(NodePool, LargeNodesAndFailedCopiesLeakNothing) {
  const size_t base = node_pool_bytes_in_use();
  {
    Box<Big> big;
    big->bytes[4095] = 7;
    Box<Big> copy = big;
    EXPECT_EQ(copy->bytes[4095], 7);
  }
  Box<ThrowsOnCopy> src;
  for (int i = 0; i < 20000; ++i) {
    EXPECT_THROW({ Box<ThrowsOnCopy> c = src; }, std::runtime_error);
  }
  EXPECT_LE(node_pool_bytes_in_use(), base + detail::kChunkBytes);
}

// A thread that frees other threads' trees gives the chunks it empties to all: they wait in the
// shared spares (no more than a thread keeps of its own; the rest go back to the heap), and a
// thread without spares of its own carves its next tree from them instead of fresh memory.
TEST_F(NodePool, ChunksFreedForOtherThreadsAreSharedWithinBounds) {
  struct Node {
    char bytes[detail::kMaxPooledNode] = {};
  };
  const size_t per_chunk = (detail::kChunkBytes - detail::kChunkHeaderBytes) / sizeof(Node);
  auto build = [&](size_t chunks) {
    std::vector<Box<Node>> tree;
    tree.reserve(chunks * per_chunk);
    for (size_t i = 0; i < chunks * per_chunk; ++i) tree.emplace_back(Node{});
    return tree;
  };
  const size_t bound = 512;  // what all threads together keep at most
  for (size_t chunks : {40, 300, 2200}) {
    const size_t in_use = node_pool_bytes_in_use();
    // The room the other threads hold, read before the tree takes chunks (which bring their room
    // along) from the shared spares.
    const size_t others =
        (node_pool_all_spare_bytes() - node_pool_shared_spare_bytes()) / detail::kChunkBytes;
    std::vector<Box<Node>> tree;
    std::thread([&] { tree = build(chunks); }).join();
    const size_t shared_before = node_pool_shared_spare_bytes() / detail::kChunkBytes;
    std::thread([&] {
      give_freed_chunks_to_all();
      tree.clear();
      tree.shrink_to_fit();
    }).join();
    const size_t shared = node_pool_shared_spare_bytes() / detail::kChunkBytes;
    EXPECT_GE(shared, std::min(shared_before + chunks - 1, bound - others)) << chunks;
    EXPECT_LE(shared + others, bound) << chunks;
    EXPECT_LE(node_pool_bytes_in_use(), in_use + detail::kChunkBytes) << chunks;
    // A fresh thread's tree takes its chunks from the shared spares.
    size_t taken_spares = 0;
    std::thread([&] {
      auto next = build(std::min<size_t>(chunks, 30));
      taken_spares = node_pool_spare_bytes() / detail::kChunkBytes;
    }).join();
    const size_t shared_after = node_pool_shared_spare_bytes() / detail::kChunkBytes;
    EXPECT_LT(shared_after, shared) << chunks;
    EXPECT_LT(taken_spares, 32u) << chunks;  // only what it took and did not use
  }
}

// A worker that builds tree after tree while another thread frees each of them (as the host's
// pool does with a call's tree): every tree after the first is carved from the chunks the one
// before it left in the shared spares, however many trees go by, for trees of a few chunks and of
// most of what all threads may keep.
TEST_F(NodePool, TreesFreedByAnotherThreadComeBackCallAfterCall) {
  struct Node {
    char bytes[detail::kMaxPooledNode] = {};
  };
  const size_t per_chunk = (detail::kChunkBytes - detail::kChunkHeaderBytes) / sizeof(Node);
  const size_t bound = 512;  // what all threads together keep at most
  for (size_t chunks : {8, 120, 300}) {
    const size_t others =
        (node_pool_all_spare_bytes() - node_pool_shared_spare_bytes()) / detail::kChunkBytes;
    ASSERT_LT(others + chunks + 2, bound) << chunks;
    std::vector<size_t> shared_after;
    std::thread worker([&] {
      for (int round = 0; round < 5; ++round) {
        std::vector<Box<Node>> tree;
        tree.reserve(chunks * per_chunk);
        for (size_t i = 0; i < chunks * per_chunk; ++i) tree.emplace_back(Node{});
        std::thread([&] {
          give_freed_chunks_to_all();
          tree.clear();
          tree.shrink_to_fit();
        }).join();
        shared_after.push_back(node_pool_shared_spare_bytes() / detail::kChunkBytes);
      }
    });
    worker.join();
    for (size_t round = 0; round < shared_after.size(); ++round) {
      EXPECT_GE(shared_after[round], chunks - 1) << chunks << " round " << round;
      EXPECT_LE(shared_after[round] + others, bound) << chunks << " round " << round;
    }
    EXPECT_LE(node_pool_all_spare_bytes() / detail::kChunkBytes, bound) << chunks;
  }
}

}  // namespace
}  // namespace zek::ast
