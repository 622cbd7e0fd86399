// Deep work runs on a stack mapped for it, on the calling thread itself.
#include "common/deep_work.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <cstdint>
#include <stdexcept>

#include "common/thread_context.h"

namespace zek {
namespace {

// Recursion whose frames cannot be folded away: about `depth` kilobytes of stack.
[[gnu::noinline]] uint32_t descend(uint32_t depth) {
  volatile char frame[1024];
  frame[0] = static_cast<char>(depth);
  if (depth == 0) return static_cast<unsigned char>(frame[0]);
  return descend(depth - 1) + frame[0] - static_cast<char>(depth) + 1;
}

thread_local int g_marker = 0;

TEST(DeepWork, RunsOnTheCallingThreadWithItsValuesAndALargeStack) {
  const pthread_t caller = pthread_self();
  g_marker = 7;
  const ThreadStack own = thread_stack();
  bool same_thread = false, deep = false;
  int marker = 0;
  ThreadStack seen;
  uint32_t reached = 0;
  ASSERT_TRUE(run_deep_work([&] {
    same_thread = pthread_equal(pthread_self(), caller) != 0;
    marker = g_marker;
    deep = in_deep_work();
    seen = thread_stack();
    // Forty megabytes of frames: more than a worker thread's stack holds.
    reached = descend(40 * 1024);
  }));
  EXPECT_TRUE(same_thread);
  EXPECT_EQ(marker, 7);
  EXPECT_TRUE(deep);
  EXPECT_GE(seen.size, kDeepWorkStack);
  EXPECT_EQ(reached, 40u * 1024);
  // Back on the thread's own stack, with its own bounds.
  EXPECT_FALSE(in_deep_work());
  EXPECT_EQ(thread_stack().low, own.low);
  EXPECT_EQ(thread_stack().size, own.size);
}

TEST(DeepWork, AnExceptionIsThrownOnFromTheCaller) {
  EXPECT_THROW(run_deep_work([] { throw std::runtime_error("thrown on the large stack"); }), std::runtime_error);
  EXPECT_FALSE(in_deep_work());
}

TEST(DeepWork, LargeStacksNest) {
  bool inner_deep = false, outer_deep_after = false;
  ASSERT_TRUE(run_deep_work([&] {
    ASSERT_TRUE(run_on_large_stack(size_t(1) << 20, [&] { inner_deep = in_deep_work(); }));
    outer_deep_after = in_deep_work();
  }));
  EXPECT_TRUE(inner_deep);
  EXPECT_TRUE(outer_deep_after);
  bool plain = true;
  ASSERT_TRUE(run_on_large_stack(size_t(1) << 20, [&] { plain = in_deep_work(); }));
  EXPECT_FALSE(plain);
}

}  // namespace
}  // namespace zek
