/*
 * Clears the positions of each span visited, and by default its context.
 */
#include "utils/span_dropper.h"

namespace zek::utils {

void SpanDropper::visit_mut_span(SourceSpan& s) {
  s.lo = SourcePos();
  s.hi = SourcePos();
  if (!keep_contexts_) s.ctxt = HygieneContext::empty();
}

}  // namespace zek::utils
