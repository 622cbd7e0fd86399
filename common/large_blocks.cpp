#include "common/large_blocks.h"

#include <new>

#if defined(__linux__) && !defined(__SANITIZE_ADDRESS__)
#include <sys/mman.h>
#define ZEK_MAP_LARGE_BLOCKS 1
#endif

namespace zek {

void* take_large_block(size_t bytes) {
#if defined(ZEK_MAP_LARGE_BLOCKS)
  void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  return p;
#else
  // Address-checked builds keep the heap, whose checks catch a use after free.
  return ::operator new(bytes);
#endif
}

void give_large_block(void* p, size_t bytes) noexcept {
#if defined(ZEK_MAP_LARGE_BLOCKS)
  munmap(p, bytes);
#else
  (void)bytes;
  ::operator delete(p);
#endif
}

}  // namespace zek
