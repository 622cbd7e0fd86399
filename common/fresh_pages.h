#pragma once
// Fresh memory about to be written whole: its pages brought in at once.
#include <cstddef>

namespace zek {

// Brings in the memory pages of [p, p + bytes) ready for writing in one request to the system,
// where it has one (Linux 5.14 and later), instead of one fault per page at its first write: a
// trap into the system apiece, and in a virtual machine often into the host as well. For memory
// that no one has written yet (a block fresh from the system) and that is about to be written
// up to its end: pages already in are left as they are. Does nothing where the request fails.
void populate_for_writing(void* p, size_t bytes) noexcept;

}  // namespace zek
