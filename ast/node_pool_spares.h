#pragma once
// Spare chunks of the node pool (ast/node_pool.h) shared between threads.
//
// A thread keeps the chunks it empties as its own spares, for its next tree. A thread that frees
// trees other threads built (so that they need not wait for the freeing) would keep chunks it
// never carves from, while the building threads fault fresh memory in for every tree. Such a
// thread gives its emptied chunks to all instead: any thread that has no spare of its own takes
// them before it asks the system.
#include <cstddef>

namespace zek::ast {

// From now on, the chunks the calling thread empties go to the shared spares (at most as many
// as a thread keeps of its own; the rest go back to the system).
void give_freed_chunks_to_all();

// The same for as long as it lives, for a thread that builds trees of its own too and frees one
// that another thread built: after it, the thread keeps what it empties as before.
class FreedChunksToAll {
 public:
  FreedChunksToAll();
  ~FreedChunksToAll();
  FreedChunksToAll(const FreedChunksToAll&) = delete;
  FreedChunksToAll& operator=(const FreedChunksToAll&) = delete;

 private:
  bool saved_;
};

// Bytes of chunks in the shared spares. For measurements.
size_t node_pool_shared_spare_bytes();
// Bytes of room for spare chunks that all threads hold, the shared spares included: the spares,
// the spares taken back into use, and the room of spares given back. At most 32 MiB. For
// measurements.
size_t node_pool_all_spare_bytes();

}  // namespace zek::ast
