#pragma once
// Work on trees nested more deeply than a worker thread's stack holds. The walks and printers
// stop where the stack runs short, and the work fails with an error saying so ("too deeply
// nested..."); such work is done again on a large stack, where the walks take a higher depth
// limit. The parser's nesting limit, not a worker's stack, then bounds what compiles.
//
// The large stack is mapped for the call and released after it, and the calling thread itself
// switches onto it and back: the work stays on the thread the host gave it, with its own
// per-thread values.
#include <cstddef>
#include <functional>
#include <string_view>

namespace zek {

// The start of the errors of work stopped where the stack ran short.
inline constexpr std::string_view kTooDeeplyNestedText = "too deeply nested";
// The stack of deep work: the deepest nesting the parser accepts goes through every walk,
// lowering and print of every road in 8 MB; this is eight times that. It is no larger so that a
// long chain walked with a frame per link still runs out of it (a million links take more than
// 64 bytes each) and fails as it would anywhere: deep work is for nesting, not for chains. Only
// the pages touched are ever committed.
inline constexpr size_t kDeepWorkStack = size_t(64) << 20;

// Runs `f` on the calling thread with a stack of `bytes` mapped for the call, and returns when
// it has ended (an exception it throws is thrown on from here). False when no such stack could
// be mapped (then `f` has not run).
bool run_on_large_stack(size_t bytes, const std::function<void()>& f);

// Runs `f` as deep work: on a stack of kDeepWorkStack, where in_deep_work() holds. False when
// no such stack could be mapped.
bool run_deep_work(const std::function<void()>& f);
// Whether the calling thread does deep work.
bool in_deep_work();

}  // namespace zek
