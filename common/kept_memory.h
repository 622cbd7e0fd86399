#pragma once
// What the module keeps between calls, over all its pools together (the spare chunks of the
// syntax tree's nodes and the pool of result texts), is bounded by kKeptBytes: the module is a
// guest in its host's process. A pool reserves a block's bytes here before it keeps the block
// and gives them back when it lets the block go.
//
// One pool, the result texts', can make room on request, oldest texts first; the tree's spare
// chunks are kept per thread and cannot. So the result texts may take whatever the spare chunks
// leave, and the spare chunks, within their own bound, take back from the result texts.
#include <cstddef>

namespace zek {

inline constexpr size_t kKeptBytes = size_t{64} << 20;

// Reserves `bytes` of the bound; false (and nothing reserved) when that would pass it.
bool reserve_kept(size_t bytes) noexcept;
// The same, but when the bound is reached first asks the pool that can make room for it.
bool reserve_kept_making_room(size_t bytes) noexcept;
void release_kept(size_t bytes) noexcept;
// The bytes reserved now, by all pools.
size_t kept_bytes() noexcept;

// How the pool that can make room does so: lets go of at least `bytes` of what it keeps if it
// can (releasing them here) and returns how many it let go. Called on any thread, never while
// the caller holds a lock of that pool's.
using KeptRoomMaker = size_t (*)(size_t bytes) noexcept;
void set_kept_room_maker(KeptRoomMaker make_room) noexcept;

// Asks for the C library's free memory to be handed back to the system: for a call that has
// just freed much of it in the middle of its work (a large module's pass tables, before its
// print, whose text is a block of its own and takes none of that room). Called on a worker
// thread, never on the host's JavaScript thread. The host layer says how (set_heap_trimmer);
// without one, nothing happens.
using HeapTrimmer = void (*)() noexcept;
void set_heap_trimmer(HeapTrimmer trim) noexcept;
void trim_heap_soon() noexcept;

}  // namespace zek
