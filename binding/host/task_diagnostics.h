#pragma once
// The diagnostics of one compile task: a handler installed on the worker thread around the
// pipeline, whose emitter writes into the task's buffer. Diagnostics always win: when an error
// was emitted, the buffered text replaces a result or is stacked above the pipeline's error.
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "common/diagnostics.h"
#include "common/source_files.h"
#include "records/error_reporters/bounded.h"
#include "records/error_reporters/graphical.h"
#include "records/task_support.h"

namespace zek::binding {

using records::run_guarded;
using records::TaskError;
using records::TaskResult;

// The task's byte buffer; the emitter appends under the lock, the task takes the text once.
class ErrorBuffer {
 public:
  void append(std::string_view text) {
    std::lock_guard lock(mu_);
    bytes_.append(text);
  }
  size_t size() {
    std::lock_guard lock(mu_);
    return bytes_.size();
  }
  std::string take() {
    std::lock_guard lock(mu_);
    return std::exchange(bytes_, {});
  }

 private:
  std::mutex mu_;
  std::string bytes_;
};

// The task's emitter: the graphical reporter with the colour the call chose, showing file
// names and excerpts from `map`, writing into `buffer`, within the bounds of a report.
std::unique_ptr<records::BoundedEmitter> make_task_emitter(std::shared_ptr<const SourceFileMap> map,
                                                          std::shared_ptr<ErrorBuffer> buffer,
                                                          const records::RendererSettings& colour);

// Runs `body` (returning TaskResult<T>) with a fresh task handler installed on this thread and
// inside the guard, then merges what the handler collected into the outcome. `colour` is the
// call's choice, made when it was called (records::make_graphical_reporter).
template <class F>
auto run_with_task_diagnostics(std::shared_ptr<const SourceFileMap> map, const records::RendererSettings& colour,
                               F&& body) -> decltype(body()) {
  auto buffer = std::make_shared<ErrorBuffer>();
  auto emitter = make_task_emitter(std::move(map), buffer, colour);
  records::BoundedEmitter& bounded = *emitter;
  DiagnosticHandler handler(std::move(emitter));
  auto outcome = [&] {
    DiagnosticHandler::Scope scope(handler);
    return run_guarded(std::forward<F>(body));
  }();
  if (!handler.has_errors()) return outcome;
  bounded.finish([&](std::string_view line) { buffer->append(line); });
  std::string text = buffer->take();
  if (outcome) return std::unexpected(TaskError::message(std::move(text)));
  outcome.error().context(std::move(text));
  return outcome;
}

}  // namespace zek::binding
