/*
 * Keeps a process-wide no-colour flag beside the NO_COLOR variable; auto_no_color combines the
 * two.
 */
#include "common/color.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace zek {
namespace {
std::atomic<bool> g_no_color_requested{false};
}

void request_no_color() {
  if (g_no_color_requested.exchange(true)) return;
  ::setenv("NO_COLOR", "1", 1);
}

bool no_color_requested() { return g_no_color_requested.load(std::memory_order_relaxed); }

bool auto_no_color() {
  // The environment is read at the first call only; a later request still counts through the flag.
  static const bool from_env = [] {
    const char* v = std::getenv("NO_COLOR");
    return v != nullptr && std::strcmp(v, "1") == 0;
  }();
  return from_env || no_color_requested();
}

}  // namespace zek
