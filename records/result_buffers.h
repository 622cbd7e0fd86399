#pragma once
// The blocks that result texts are written into, kept between calls: a large result costs more
// in first touches of fresh memory pages than in writing, so a call takes an empty text whose
// pages an earlier call has already touched, and gives it back once the result has been copied
// out or the JavaScript string that borrowed it has been collected. The pool gives the system
// no hints about its blocks. Two kinds are kept: the
// UTF-8 texts results are written in, and the UTF-16 texts large results that are not ASCII
// are turned into for the engine. The pool is process-wide and thread-safe, and bounded in
// count and bytes; a text given back to a full pool takes the place of the texts given back
// before it, oldest first, which are freed (one larger than the bounds allow is freed itself).
#include <cstddef>
#include <string>

namespace zek::records {

// A text counts by its whole block. At most kResultPoolBuffers texts of each kind stay; in bytes
// the pool keeps what the module may keep between calls (common/kept_memory.h, 64 MB) less what
// the syntax tree's spare chunks keep, and it makes way for those when they need room, oldest
// texts first. So between two collections of the engine, which give back the strings lent to it
// in batches of about 64 MB, the pool can keep a batch's texts for the calls that follow. A text
// larger than kLargestPooledText is never kept. The texts let go are freed, as any memory, to the
// C library, which gives back to the system what its own rules say.
inline constexpr size_t kResultPoolBuffers = 1024;
inline constexpr size_t kLargestPooledText = size_t{32} << 20;
// The source texts that calls copy out of the engine's strings on the JavaScript thread are
// kept in the same pool, in a list of their own holding at most this much: a fresh block for
// each call would be taken from the allocator's heap on that thread and touched afresh there,
// and it is freed on a worker, where the allocator hands its pages back to the system.
inline constexpr size_t kSourcePoolBytes = size_t{2} << 20;

// A result text taken holds at least `capacity_hint` bytes and, when it comes from the pool, at
// most half as much again: a result that fills too little of its block is copied, not lent.
std::string take_result_buffer(size_t capacity_hint);
void give_back_result_buffer(std::string&& text);
// The same for UTF-16 texts (`capacity_hint` in units).
std::u16string take_wide_buffer(size_t capacity_hint);
void give_back_wide_buffer(std::u16string&& text);
// The same for source texts (kSourcePoolBytes).
std::string take_source_buffer(size_t capacity_hint);
void give_back_source_buffer(std::string&& text);

// What the pool holds now, both kinds together (for tests).
struct ResultBufferStats {
  size_t buffers = 0;      // texts
  size_t bytes = 0;         // bytes of memory they may hold
  size_t source_bytes = 0;  // the share of `bytes` in source texts
  size_t room = 0;          // the most the pool may hold now: what the tree's spare chunks leave
};
ResultBufferStats result_buffer_stats();

}  // namespace zek::records
