// Runs a test body on a thread of its own whose stack has a chosen size: a worker thread's
// small stack for the depth limits, or a large one where only the nesting limit may end a
// reading.
#pragma once

#include <gtest/gtest.h>
#include <pthread.h>

#include <cstddef>

namespace zek::testing {

template <typename F>
void run_on_stack(size_t bytes, F f) {
  pthread_attr_t attr;
  ASSERT_EQ(pthread_attr_init(&attr), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attr, bytes), 0);
  pthread_t thread;
  auto run = [](void* p) -> void* {
    (*static_cast<F*>(p))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attr, run, &f), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
}

}  // namespace zek::testing
