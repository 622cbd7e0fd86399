#include "ast/box.h"

namespace zek::ast::detail {

WorkList& copy_work() {
  thread_local WorkList w;
  return w;
}

namespace {
std::vector<Deferred>& deferred_drops() {
  thread_local std::vector<Deferred> items;
  return items;
}
}  // namespace

void defer_drop(void* node, void (*run)(void*, const void*)) {
  deferred_drops().push_back({node, nullptr, run});
  tl_drop.pending = true;
}

void drain_drops() noexcept {
  DropState& d = tl_drop;
  std::vector<Deferred>& items = deferred_drops();
  // The deferred nodes drop as nested drops, so none of them starts a drain of its own.
  d.depth = 1;
  while (!items.empty()) {
    Deferred x = items.back();
    items.pop_back();
    x.run(x.target, x.source);
  }
  d.pending = false;
  d.depth = 0;
}

void drain(WorkList& w) {
  while (!w.items.empty()) {
    Deferred d = w.items.back();
    w.items.pop_back();
    d.run(d.target, d.source);
  }
}

}  // namespace zek::ast::detail
