// The freeing thread's tie to the host's environments (see binding/host/late_frees.h).
#include <absl/container/flat_hash_set.h>

#include <mutex>
#include <new>

#include "binding/tasks.h"

namespace zek::binding {
namespace {

std::mutex g_mutex;
// The environments whose teardown waits for the late frees; an environment leaves the set when
// it is torn down, so a new one made at the same address is registered afresh.
absl::flat_hash_set<napi_env>& watched() {
  static auto* envs = new absl::flat_hash_set<napi_env>();  // never destroyed: hooks may run during exit
  return *envs;
}

void at_teardown(void* arg) {
  {
    std::lock_guard lock(g_mutex);
    watched().erase(static_cast<napi_env>(arg));
  }
  wait_for_late_frees();
}

}  // namespace

void free_late_before_teardown(napi_env env) {
  std::lock_guard lock(g_mutex);
  try {
    if (!watched().insert(env).second) return;
  } catch (const std::bad_alloc&) {
    // No room to note the environment: it is tried again on its next call, and this call goes
    // ahead (its tree is still freed, only not waited for should the environment end first).
    return;
  }
  if (napi_add_env_cleanup_hook(env, at_teardown, env) != napi_ok) watched().erase(env);
}

}  // namespace zek::binding
