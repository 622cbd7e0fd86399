// A call's late free, queued on the host's worker pool (see binding/host/late_frees.h).
//
// When an environment is torn down (a worker thread that ends or is terminated), Node first
// runs its loop until every piece of work queued on the pool has run and been completed, and
// only then its cleanup hooks, the last of which frees the environment, finalizing what it
// still holds: a free queued from a call's completion is run and completed within that wait,
// while the environment stands. So nothing of ours waits for it, and a tree is freed however
// its environment ends (a process that exits stops its pool once the work it holds has run).
// What finalizers queue is another matter: they also run after the wait, and work queued then
// would be completed on an environment already freed. So an environment is known to be live
// from the module's start in it to its first cleanup hook, which runs before the environment's
// own; outside that, nothing is queued.
#include <absl/container/flat_hash_set.h>

#include <memory>
#include <mutex>
#include <utility>

#include "binding/napi_support.h"

namespace zek::binding {
namespace {

std::mutex g_mutex;
// The live environments (keyed by address: one torn down leaves the set before a new one can
// be made at its address).
absl::flat_hash_set<napi_env>& live_envs() {
  static auto* envs = new absl::flat_hash_set<napi_env>();  // never destroyed: hooks may run during exit
  return *envs;
}

bool is_live(napi_env env) {
  std::lock_guard lock(g_mutex);
  return live_envs().contains(env);
}

void forget_environment(void* env) {
  std::lock_guard lock(g_mutex);
  live_envs().erase(static_cast<napi_env>(env));
}

struct QueuedFree {
  LateFree late;
  napi_async_work work = nullptr;
};

void run_free(napi_env, void* data) {
  ready_thread_locals();
  static_cast<QueuedFree*>(data)->late.run();
}

void free_done(napi_env env, napi_status, void* data) {
  // Cancelled or not, what it holds goes here at the latest.
  std::unique_ptr<QueuedFree> queued(static_cast<QueuedFree*>(data));
  napi_delete_async_work(env, queued->work);
}

}  // namespace

void watch_environment(napi_env env) noexcept {
  std::lock_guard lock(g_mutex);
  try {
    if (!live_envs().insert(env).second) return;
  } catch (...) {
    // No room to note it: its late frees are freed where they are, on its JavaScript thread.
    return;
  }
  if (napi_add_env_cleanup_hook(env, forget_environment, env) != napi_ok) live_envs().erase(env);
}

void queue_late_free(napi_env env, LateFree late) noexcept {
  if (late.empty()) return;
  if (!is_live(env)) {
    // A finalizer run as the environment is freed (or one never noted): a trim alone is let go,
    // the memory staying with the allocator as it would without the request; a leaving is
    // freed here, as `late` goes.
    if (!late.holds_leaving()) return;
    late.run();
    return;
  }
  std::unique_ptr<QueuedFree> queued;
  try {
    queued = std::make_unique<QueuedFree>();
  } catch (...) {
    return;  // no room for the work: `late` is run here, as it goes
  }
  queued->late = std::move(late);
  napi_value name = nullptr;
  if (napi_create_string_utf8(env, "zekLateFree", NAPI_AUTO_LENGTH, &name) != napi_ok ||
      napi_create_async_work(env, nullptr, name, run_free, free_done, queued.get(), &queued->work) != napi_ok) {
    return;  // likewise, as `queued` goes
  }
  if (napi_queue_async_work(env, queued->work) != napi_ok) {
    napi_delete_async_work(env, queued->work);
    return;
  }
  queued.release();  // the work's until its completion
}

}  // namespace zek::binding
