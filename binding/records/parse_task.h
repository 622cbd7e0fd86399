#pragma once
// The worker-thread half of parse(): parse one registered source under a diagnostic handler
// of its own and return the module as syntax-tree JSON, or the failure with the rendered
// diagnostics (graphical text, or the first JSON error record when errorFormat is "json").
#include <cstddef>
#include <string>

#include "binding/records/options.h"
#include "binding/records/platform_env.h"
#include "binding/records/task_support.h"

namespace zek::binding {

TaskResult<std::string> run_parse(const SourceInput& source, const ParseOptions& options, PlatformEnv& env);

// The texts the results are written into, kept between calls: a large result costs more in
// first touches of fresh memory pages than in writing, so a call takes an empty text whose
// pages an earlier call has already touched, and the caller gives it back once the result has
// been copied out. The pool is process-wide and thread-safe, and bounded in count and bytes;
// a text given back past the bounds is freed.
// At most this many texts and this much memory in all stay in the pool. A text counts by the
// pages it may hold: for a large text, what its last result wrote (the rest of its capacity is
// handed back to the system when it returns), for a small one its whole block. Lent results
// come back in batches, when the engine collects (about every 64 MB of results it is told
// of), and a batch kept whole serves the calls up to the next collection with memory already
// touched.
inline constexpr size_t kResultPoolBuffers = 256;
inline constexpr size_t kResultPoolBytes = size_t{64} << 20;
std::string take_result_buffer(size_t capacity_hint);
void give_back_result_buffer(std::string&& text);
// The texts and bytes of memory the pool holds now (for tests).
struct ResultBufferStats {
  size_t buffers = 0;
  size_t bytes = 0;
};
ResultBufferStats result_buffer_stats();

}  // namespace zek::binding
