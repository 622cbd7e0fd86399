#include "ast/box.h"

namespace zek::ast::detail {

WorkList& copy_work() {
  thread_local WorkList w;
  return w;
}
WorkList& drop_work() {
  thread_local WorkList w;
  return w;
}

void drain(WorkList& w) {
  while (!w.items.empty()) {
    Deferred d = w.items.back();
    w.items.pop_back();
    d.run(d.target, d.source);
  }
}

}  // namespace zek::ast::detail
