#pragma once
// Chunks of memory that go back to the system when they are no longer used, whichever thread
// took or gave them.
//
// The syntax tree's nodes are carved from 64 KiB chunks (ast/node_pool.h). Taken from the C
// library's heap, a chunk freed after a call stays in the heap of the thread that freed it, and
// a host that ran a large call on each of its worker threads held one call's tree per thread
// long after the calls were done. These chunks come instead from blocks of kSystemBlockBytes
// mapped from the system, aligned to their size. A chunk given back gives its pages back to the
// system at once, and its block is unmapped as soon as every chunk of it is given back. A new
// chunk is taken from a block that is already partly in use before a block is mapped.
//
// The pages of a chunk taken are brought in at once, in one request to the system, rather than
// one fault a page at their first writes. (The node pool keeps its own spare chunks for reuse,
// within the bound of what the module keeps between calls: chunks come here only past that.)
#include <cstddef>

namespace zek {

inline constexpr size_t kSystemChunkBytes = size_t{64} << 10;
inline constexpr size_t kSystemBlockBytes = size_t{2} << 20;

// A chunk of kSystemChunkBytes aligned to its size, or null when the system gives no memory.
// Thread-safe.
void* take_system_chunk() noexcept;
// Gives back a chunk that take_system_chunk returned, from any thread. Thread-safe.
void give_system_chunk(void* chunk) noexcept;

// Bytes of blocks mapped now, and bytes of their chunks handed out. For measurements and tests.
size_t system_block_bytes() noexcept;
size_t system_chunk_bytes_taken() noexcept;
// The most bytes of chunks handed out at once since the last call of this function (or the
// start), over all threads; the count starts again from what is handed out now.
size_t system_chunk_peak_since_last() noexcept;

}  // namespace zek
