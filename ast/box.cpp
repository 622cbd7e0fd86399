#include "ast/box.h"

#include <new>

namespace zek::ast::detail {

void defer_drop(ThreadState& ts, void* node, void (*run)(ThreadState&, void*)) {
  try {
    ts.drops.push_back({node, run});
  } catch (const std::bad_alloc&) {
    // Out of memory in a drop, which runs in destructors and must not fail: the node and all it
    // holds stay allocated rather than the process ending. Dropping it here instead would
    // recurse without bound down a deep tree.
    return;
  }
  ts.drop.pending = true;
}

void drain_drops(ThreadState& ts) noexcept {
  std::vector<DeferredDrop>& items = ts.drops;
  // The deferred nodes drop as nested drops, so none of them starts a drain of its own.
  ts.drop.depth = 1;
  while (!items.empty()) {
    DeferredDrop x = items.back();
    items.pop_back();
    x.run(ts, x.node);
  }
  ts.drop.pending = false;
  ts.drop.depth = 0;
}

void drain(ThreadState& ts, WorkList& w) {
  while (!w.items.empty()) {
    Deferred d = w.items.back();
    w.items.pop_back();
    d.run(ts, d.target, d.source);
  }
}

}  // namespace zek::ast::detail
