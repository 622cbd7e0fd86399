#pragma once
// Starting the module's own long-lived thread (the late freeing thread).
#include <cstddef>

namespace zek::binding {

// Starts a detached thread running `main(arg)`, with all signals blocked in it (signals are the
// JavaScript thread's business) and, when `stack_bytes` is not 0, a stack of that size. False
// when the thread could not be started; the caller then does the work itself.
bool start_background_thread(void* (*main)(void*), void* arg, size_t stack_bytes = 0);

}  // namespace zek::binding
