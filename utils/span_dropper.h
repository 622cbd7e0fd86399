#pragma once
// SpanDropper erases the source positions of a subtree: every span ends with lo and hi 0 and,
// unless the keep flag is set, the empty hygiene context. Code inserted from parsed helper
// sources carries no positions, so source maps never point into text the user did not write.
#include "visit/visitors.h"

namespace zek::utils {

class SpanDropper : public visit::VisitMut {
 public:
  explicit SpanDropper(bool keep_contexts = false) : keep_contexts_(keep_contexts) {}
  void visit_mut_span(SourceSpan& s) override;

 private:
  bool keep_contexts_;
};

}  // namespace zek::utils
