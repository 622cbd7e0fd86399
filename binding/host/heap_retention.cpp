#include "binding/host/heap_retention.h"

#include <cstdlib>
#include <mutex>
#include <string_view>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace zek::binding {
namespace {

#if defined(__GLIBC__)
// Where the adaptive thresholds end: the largest block the library still serves from a heap
// (half of a thread's heap), and twice that kept free at a heap's top.
constexpr int kMapFrom = 32 << 20;
constexpr int kTrimFrom = 64 << 20;

// The user has set one of the thresholds the library reads from the environment.
bool thresholds_set_by_user() {
  for (const char* name : {"MALLOC_TRIM_THRESHOLD_", "MALLOC_MMAP_THRESHOLD_", "MALLOC_TOP_PAD_", "MALLOC_MMAP_MAX_"}) {
    if (std::getenv(name)) return true;
  }
  const char* tunables = std::getenv("GLIBC_TUNABLES");
  if (!tunables) return false;
  const std::string_view t = tunables;
  for (std::string_view key : {"glibc.malloc.trim_threshold", "glibc.malloc.mmap_threshold", "glibc.malloc.top_pad",
                               "glibc.malloc.mmap_max"}) {
    if (t.find(key) != std::string_view::npos) return true;
  }
  return false;
}
#endif

}  // namespace

void retain_freed_heap_memory() {
#if defined(__GLIBC__)
  static std::once_flag once;
  std::call_once(once, [] {
    if (thresholds_set_by_user()) return;
    // Setting either one ends the adaptation of both, so both are set.
    mallopt(M_MMAP_THRESHOLD, kMapFrom);
    mallopt(M_TRIM_THRESHOLD, kTrimFrom);
  });
#endif
}

}  // namespace zek::binding
