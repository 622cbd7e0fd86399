#pragma once
// A bound on the diagnostics one report renders: past a number of diagnostics or of bytes of
// rendered text, further diagnostics are counted instead of rendered, and one closing line
// says how many were left out. The last diagnostic is rendered after that line all the same:
// a failed parse reports the error it stopped at last, after the errors it went on past.
// Without the bound, input that gives many diagnostics on long lines could make a report far
// larger than the input.
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <string>

#include "common/diagnostics.h"

namespace zek::records {

inline constexpr size_t kMaxRenderedDiagnostics = 100;
inline constexpr size_t kMaxReportBytes = size_t{1} << 20;

class BoundedEmitter final : public DiagnosticEmitter {
 public:
  // `written` tells the wrapper how much text the inner emitter has written so far.
  BoundedEmitter(std::unique_ptr<DiagnosticEmitter> inner, std::function<size_t()> written)
      : inner_(std::move(inner)), written_(std::move(written)) {}
  void emit(const Diagnostic& diagnostic) override;
  // Ends the report: when diagnostics were held back, writes the closing line through
  // `append` and renders the last one. Call once, after the last diagnostic.
  void finish(const std::function<void(std::string_view)>& append);
  // How many diagnostics were left out of the report.
  size_t left_out() const { return held_ ? held_back_ - 1 : 0; }

 private:
  std::unique_ptr<DiagnosticEmitter> inner_;
  std::function<size_t()> written_;
  size_t rendered_ = 0;
  size_t held_back_ = 0;
  std::optional<Diagnostic> held_;  // the last diagnostic held back
};

}  // namespace zek::records
