// Keeping freed heap memory: once the module has set the heap's thresholds, a large block that a
// worker thread frees is there for its next call, which writes it without touching fresh pages.
#include "binding/host/heap_retention.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <thread>

#if defined(__GLIBC__)
#include <sys/resource.h>
#endif

namespace zek::binding {
namespace {

#if defined(__GLIBC__)
long thread_minor_faults() {
  rusage u{};
  getrusage(RUSAGE_THREAD, &u);
  return u.ru_minflt;
}

TEST(HeapRetention, AWorkersFreedBlocksServeItsNextCallWithoutFreshPages) {
  for (const char* name : {"MALLOC_TRIM_THRESHOLD_", "MALLOC_MMAP_THRESHOLD_", "GLIBC_TUNABLES"}) {
    if (std::getenv(name)) GTEST_SKIP() << name << " is set: the thresholds are the user's";
  }
  retain_freed_heap_memory();
  retain_freed_heap_memory();  // a second call changes nothing
  // Blocks of the sizes a large call frees (a long list, a result text), on a thread of its own
  // as on a worker: written, freed, then asked for and written again. Unkept, the second round
  // would touch every page afresh (the blocks unmapped, or the heap's top handed back).
  constexpr size_t kBlocks[] = {size_t{3} << 20, size_t{12} << 20, size_t{24} << 20};
  long second_round = -1;
  std::thread worker([&] {
    for (int round = 0; round < 2; ++round) {
      const long before = thread_minor_faults();
      for (size_t bytes : kBlocks) {
        char* p = static_cast<char*>(std::malloc(bytes));
        ASSERT_NE(p, nullptr);
        std::memset(p, round + 1, bytes);
        // The writes must happen, though nothing reads them before the block is freed.
        asm volatile("" : : "r"(p) : "memory");
        std::free(p);
      }
      if (round == 1) second_round = thread_minor_faults() - before;
    }
  });
  worker.join();
  // The first round touches about 10,000 pages; the second finds them all.
  EXPECT_LT(second_round, 100) << "page faults writing blocks the thread had just freed";
}
#endif

}  // namespace
}  // namespace zek::binding
