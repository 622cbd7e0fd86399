// Fold of blocks nested as deep as the parser accepts and deeper, on a worker-sized stack:
// the fold ends, or stops at its depth guard with "too deeply nested", never overflowing the
// stack; with and without overridden methods.
#include <gtest/gtest.h>

#include "tests/support/nested_tree.h"
#include "tests/support/run_on_stack.h"
#include "visit/visitors.h"

using namespace zek::ast;
using namespace zek::visit;

using zek::testing::nested_blocks;

namespace visit_deep_nesting_test {

constexpr size_t kWorkerStack = size_t{2} << 20;

struct KeepsAll : Fold {};
struct CountsBlocks : Fold {
  long blocks = 0;
  BlockStmt fold_block_stmt(BlockStmt n) override {
    ++blocks;
    return fold_children_with(std::move(n), *this);
  }
};

TEST(DeepNesting, FoldEndsOrStopsAtTheGuard) {
  struct Case {
    int depth;
    bool ends;  // the fold reaches the innermost block
  };
  for (const Case c : {Case{700, true}, Case{1000, true}, Case{4000, false}, Case{20000, false}}) {
    Stmt tree = nested_blocks(c.depth);
    bool keeps_too_deep = false, counts_too_deep = false, thread_flag = false;
    long blocks = 0;
    zek::testing::run_on_stack(kWorkerStack, [&] {
      KeepsAll keeps;
      tree = fold_with(std::move(tree), keeps);
      keeps_too_deep = keeps.walk_too_deep();
      CountsBlocks counts;
      tree = fold_with(std::move(tree), counts);
      counts_too_deep = counts.walk_too_deep();
      blocks = counts.blocks;
      thread_flag = take_walk_too_deep();
    });
    EXPECT_EQ(keeps_too_deep, !c.ends) << c.depth;
    EXPECT_EQ(counts_too_deep, !c.ends) << c.depth;
    EXPECT_EQ(thread_flag, !c.ends) << c.depth;
    if (c.ends) EXPECT_EQ(blocks, c.depth + 1);
    else EXPECT_LT(blocks, c.depth + 1);
  }
}

}  // namespace
