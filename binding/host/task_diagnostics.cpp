/*
 * Builds a task's emitter as two layers: a graphical renderer that appends to the buffer, inside a
 * bound that can ask how much the buffer holds.
 */
#include "binding/host/task_diagnostics.h"

#include "records/error_reporters/graphical.h"

namespace zek::binding {

std::unique_ptr<records::BoundedEmitter> make_task_emitter(std::shared_ptr<const SourceFileMap> map,
                                                          std::shared_ptr<ErrorBuffer> buffer,
                                                          const records::RendererSettings& colour) {
  auto graphical = std::make_unique<records::GraphicalEmitter>(
      colour, std::move(map),
      [buffer](std::string_view text) { buffer->append(text); });
  // Both lambdas copy the shared_ptr, so the buffer lives as long as the emitter.
  return std::make_unique<records::BoundedEmitter>(std::move(graphical), [buffer] { return buffer->size(); });
}

}  // namespace zek::binding
