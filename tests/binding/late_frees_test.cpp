// Late frees: at most kMaxLateFrees leavings are held at a time, a refused one stays with its
// caller, each is freed exactly once however it goes (run, destroyed, moved over) and gives its
// place back, and a tree freed on a thread that did not build it goes to the shared spares
// without changing what that thread keeps of its own later.
#include "binding/host/late_frees.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "ast/box.h"
#include "ast/node_pool.h"
#include "ast/node_pool_spares.h"

namespace zek::binding {
namespace {

struct Probe final : Leftovers {
  explicit Probe(int& frees) : frees_(frees) {}
  ~Probe() override { ++frees_; }
  int& frees_;
};

std::unique_ptr<Leftovers> probe(int& frees) { return std::make_unique<Probe>(frees); }

TEST(LateFrees, HoldsAtMostTheBoundAndFreesEachOnceHoweverItGoes) {
  // How the first held one goes; afterwards its place must be free again.
  enum class Ending { kRun, kDestroyed, kMovedOver, kMovedAwayThenRun };
  for (Ending ending : {Ending::kRun, Ending::kDestroyed, Ending::kMovedOver, Ending::kMovedAwayThenRun}) {
    SCOPED_TRACE(static_cast<int>(ending));
    int frees = 0;
    std::vector<LateFree> held;
    for (size_t i = 0; i < kMaxLateFrees; ++i) {
      auto left = probe(frees);
      held.push_back(LateFree::take(left));
      ASSERT_TRUE(held.back().holds_leaving()) << i;
      EXPECT_EQ(left, nullptr);
    }
    auto over = probe(frees);
    LateFree refused = LateFree::take(over);
    EXPECT_TRUE(refused.empty());
    ASSERT_NE(over, nullptr);  // still the caller's
    std::unique_ptr<Leftovers> none;
    EXPECT_TRUE(LateFree::take(none).empty());

    switch (ending) {
      case Ending::kRun:
        held[0].run();
        EXPECT_TRUE(held[0].empty());
        held[0].run();  // nothing more to free
        break;
      case Ending::kDestroyed:
        held.erase(held.begin());
        break;
      case Ending::kMovedOver:
        held[0] = LateFree();
        break;
      case Ending::kMovedAwayThenRun: {
        LateFree moved = std::move(held[0]);
        EXPECT_TRUE(held[0].empty());
        moved.run();
        break;
      }
    }
    EXPECT_EQ(frees, 1);
    LateFree again = LateFree::take(over);
    EXPECT_TRUE(again.holds_leaving());
    EXPECT_EQ(over, nullptr);
    again.run();
    held.clear();
    EXPECT_EQ(frees, static_cast<int>(kMaxLateFrees) + 1);
    // Every place is back.
    for (size_t i = 0; i < kMaxLateFrees; ++i) {
      auto left = probe(frees);
      held.push_back(LateFree::take(left));
      EXPECT_TRUE(held.back().holds_leaving()) << i;
    }
    held.clear();
  }
}

TEST(LateFrees, ATrimAloneHoldsNoPlace) {
  std::vector<LateFree> trims(kMaxLateFrees + 2);
  for (LateFree& t : trims) {
    EXPECT_TRUE(t.empty());
    t.ask_trim();
    EXPECT_FALSE(t.empty());
    EXPECT_FALSE(t.holds_leaving());
  }
  int frees = 0;
  auto left = probe(frees);
  LateFree late = LateFree::take(left);
  EXPECT_TRUE(late.holds_leaving());
  late.ask_trim();
  late.run();
  EXPECT_TRUE(late.empty());
  EXPECT_EQ(frees, 1);
  for (LateFree& t : trims) {
    t.run();
    EXPECT_TRUE(t.empty());
  }
}

// A tree of whole chunks, built on one thread and left to be freed on another.
struct Tree final : Leftovers {
  struct Node {
    char bytes[ast::detail::kMaxPooledNode] = {};
  };
  std::vector<ast::Box<Node>> nodes;
};

TEST(LateFrees, ATreeFreedOnAnotherThreadGoesToAllAndTheThreadKeepsItsOwnAfterwards) {
  if (!ast::detail::kNodePoolEnabled) GTEST_SKIP() << "tree nodes use the ordinary heap in this build";
  const size_t per_chunk = (ast::detail::kChunkBytes - ast::detail::kChunkHeaderBytes) / sizeof(Tree::Node);
  auto build = [&](size_t chunks) {
    auto tree = std::make_unique<Tree>();
    tree->nodes.reserve(chunks * per_chunk);
    for (size_t i = 0; i < chunks * per_chunk; ++i) tree->nodes.emplace_back(Tree::Node{});
    return tree;
  };
  std::unique_ptr<Leftovers> left;
  std::thread([&] { left = build(20); }).join();
  LateFree late = LateFree::take(left);
  ASSERT_TRUE(late.holds_leaving());
  const size_t shared_before = ast::node_pool_shared_spare_bytes();
  size_t shared_after_free = 0, own_after_free = 0, own_before_own_free = 0, own_after_own_free = 0;
  std::thread([&] {
    late.run();
    shared_after_free = ast::node_pool_shared_spare_bytes();
    own_after_free = ast::node_pool_spare_bytes();
    // This thread's own tree, built and freed here, comes back to its own spares.
    auto own = build(40);
    own_before_own_free = ast::node_pool_spare_bytes();
    own.reset();
    own_after_own_free = ast::node_pool_spare_bytes();
  }).join();
  EXPECT_GT(shared_after_free, shared_before);
  EXPECT_EQ(own_after_free, 0u);
  EXPECT_GT(own_after_own_free, own_before_own_free);
}

}  // namespace
}  // namespace zek::binding
