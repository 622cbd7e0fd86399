/*
 * Starts a detached POSIX thread with every signal blocked from its first instruction.
 */
#include "binding/host/background_thread.h"

#include <pthread.h>
#include <signal.h>

namespace zek::binding {

bool start_background_thread(void* (*main)(void*), void* arg, size_t stack_bytes) {
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return false;
  if (stack_bytes != 0) pthread_attr_setstacksize(&attr, stack_bytes);
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  sigset_t all, before;
  sigfillset(&all);
  // A new thread inherits its creator's mask, so the caller blocks signals before pthread_create
  // and restores its own mask afterwards, even on failure.
  pthread_sigmask(SIG_SETMASK, &all, &before);
  pthread_t thread;
  const bool ok = pthread_create(&thread, &attr, main, arg) == 0;
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  pthread_attr_destroy(&attr);
  return ok;
}

}  // namespace zek::binding
