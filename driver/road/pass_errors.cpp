/*
 * Sends a pass's diagnostics to the current handler and folds them into one error, worded by a
 * describer such as `with_place`.
 */
#include "driver/road/pass_errors.h"

#include <fmt/format.h>

namespace zek::driver::road {

std::string with_place(const SourceFileMap* files, const Diagnostic& d) {
  std::string message(d.first_message());
  auto span = d.span.primary_span();
  // A position of 0 counts as no place, so the message then goes out bare.
  if (!span || span->lo.value == 0 || !files) return message;
  auto loc = files->lookup_char_pos(span->lo);
  if (!loc) return message;
  // `col` counts from 0: a `col` of 4 prints as 5.
  return fmt::format("{} (at {}:{}:{})", message, loc->file->name().display(), loc->line, loc->col + 1);
}

std::expected<void, ErrorChain> refuse_with(const std::vector<Diagnostic>& errors, const DescribeDiagnostic& describe) {
  if (errors.empty()) return {};
  if (auto* handler = DiagnosticHandler::current())
    for (const auto& d : errors) handler->emit(d);
  return std::unexpected(ErrorChain::message(describe(errors.front())));
}

}  // namespace zek::driver::road
