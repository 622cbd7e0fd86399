#include "binding/host/task_diagnostics.h"

#include "driver/error_reporters/graphical.h"

namespace zek::binding {

std::unique_ptr<driver::BoundedEmitter> make_task_emitter(std::shared_ptr<const SourceFileMap> map,
                                                          std::shared_ptr<ErrorBuffer> buffer) {
  auto graphical = std::make_unique<driver::GraphicalEmitter>(
      driver::make_graphical_reporter(driver::ColorMode::Auto), std::move(map),
      [buffer](std::string_view text) { buffer->append(text); });
  return std::make_unique<driver::BoundedEmitter>(std::move(graphical), [buffer] { return buffer->size(); });
}

}  // namespace zek::binding
