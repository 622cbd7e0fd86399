/*
 * Passes diagnostics to the inner emitter until a limit is reached, then counts them and keeps
 * just the newest for `finish` to render.
 */
#include "records/error_reporters/bounded.h"

namespace zek::records {

void BoundedEmitter::emit(const Diagnostic& diagnostic) {
  // Once one is held back all later ones are, which keeps the report in order.
  if (held_back_ > 0 || rendered_ >= kMaxRenderedDiagnostics || written_() >= kMaxReportBytes) {
    ++held_back_;
    held_ = diagnostic;
    return;
  }
  ++rendered_;
  inner_->emit(diagnostic);
}

void BoundedEmitter::finish(const std::function<void(std::string_view)>& append) {
  if (!held_) return;
  if (size_t n = left_out(); n > 0) {
    append("  ... and " + std::to_string(n) + (n == 1 ? " more diagnostic" : " more diagnostics") + ", not shown\n");
  }
  inner_->emit(*held_);
  held_.reset();
}

}  // namespace zek::records
