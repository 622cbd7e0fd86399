/*
 * Turns broken internal states into thrown exceptions, and reported diagnostics into counts and
 * emitter calls. A diagnostic is counted first, then filtered by the flags, then passed on under a
 * lock. The level words and the merged span list are what a renderer can read from it.
 */
#include "common/diagnostics.h"

#include <algorithm>

namespace zek {

void unreachable(std::string_view msg) {
  std::string text = "internal error: entered unreachable code";
  if (!msg.empty()) {
    text += ": ";
    text += msg;
  }
  throw InternalError(std::move(text));
}

void internal_error(std::string_view msg) { throw InternalError(std::string(msg)); }

std::string_view level_word(DiagnosticLevel level) {
  switch (level) {
    case DiagnosticLevel::Bug: return "bug";
    case DiagnosticLevel::Fatal: return "fatal";
    case DiagnosticLevel::PhaseFatal: return "phase_fatal";
    case DiagnosticLevel::Error: return "error";
    case DiagnosticLevel::Warning: return "warning";
    case DiagnosticLevel::Note: return "note";
    case DiagnosticLevel::Help: return "help";
    case DiagnosticLevel::Cancelled: return "cancelled";
    case DiagnosticLevel::FailureNote: return "failure_note";
  }
  // The switch has no default, so this is reached by a value outside the enumerators, such as one
  // made by a cast.
  unreachable("diagnostic level out of range");
}

std::vector<SpanLabel> MultiSpan::span_labels() const {
  std::vector<SpanLabel> out;
  // With primaries A, B and labels on B and C, the result is B (primary), C (not primary), then A
  // without text.
  out.reserve(labels_.size() + primary_spans_.size());
  auto is_primary = [&](const SourceSpan& s) {
    return std::find(primary_spans_.begin(), primary_spans_.end(), s) != primary_spans_.end();
  };
  for (const auto& [span, text] : labels_) out.push_back(SpanLabel{span, is_primary(span), text});
  for (const auto& span : primary_spans_) {
    bool labelled = std::any_of(labels_.begin(), labels_.end(), [&](const auto& l) { return l.first == span; });
    if (!labelled) out.push_back(SpanLabel{span, true, std::nullopt});
  }
  return out;
}

void DiagnosticHandler::emit(const Diagnostic& diagnostic) {
  // Counting comes before the early returns, so the totals include suppressed warnings and reports
  // made without an emitter.
  if (diagnostic.is_error()) error_count_.fetch_add(1, std::memory_order_relaxed);
  if (diagnostic.level == DiagnosticLevel::Warning) {
    warning_count_.fetch_add(1, std::memory_order_relaxed);
    if (!flags_.can_emit_warnings) return;
  }
  if (!emitter_) return;
  // The mutex is not recursive: an emitter must not report to this same handler from within its
  // emit.
  std::lock_guard lock(emit_mu_);
  emitter_->emit(diagnostic);
}

DiagnosticHandler& DiagnosticHandler::expect_current() {
  DiagnosticHandler* h = current();
  if (!h) internal_error("internal error: no diagnostic handler is installed on this thread");
  return *h;
}

}  // namespace zek
