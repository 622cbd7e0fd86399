/*
 * Renders a diagnostic as "level[code]: message" and one "  = level: message" line per direct
 * child, then appends the whole block to the buffer in a single call.
 */
#include "binding/records/task_diagnostics.h"

namespace zek::binding {

void BufferEmitter::emit(const Diagnostic& diagnostic) {
  std::string text;
  text.append(level_word(diagnostic.level));
  if (diagnostic.code) {
    text += '[';
    text += diagnostic.code->text;
    text += ']';
  }
  text += ": ";
  text.append(diagnostic.first_message());
  text += '\n';
  for (const auto& child : diagnostic.children) {
    text += "  = ";
    text.append(level_word(child.level));
    text += ": ";
    text.append(child.first_message());
    text += '\n';
  }
  buffer_->append(text);
}

}  // namespace zek::binding
