/*
 * Renders a chain of error messages as one text, choosing the layout by the number of causes and
 * keeping multi-line messages aligned under their first line.
 */
#include "common/error_chain.h"

#include <fmt/format.h>

namespace zek {
namespace {
// Appends `text`, indenting its continuation lines by `indent`.
void append_indented(std::string& out, std::string_view text, std::string_view indent) {
  size_t start = 0;
  while (true) {
    size_t nl = text.find('\n', start);
    // For the last line nl is npos, which substr takes as "up to the end".
    out.append(text.substr(start, nl == std::string_view::npos ? nl : nl - start));
    if (nl == std::string_view::npos) break;
    out += '\n';
    out.append(indent);
    start = nl + 1;
  }
}
}  // namespace

std::string ErrorChain::render() const {
  if (chain.empty()) return {};
  std::string out = chain.front();
  if (chain.size() == 1) return out;
  out += "\n\nCaused by:";
  if (chain.size() == 2) {
    out += "\n    ";
    append_indented(out, chain[1], "    ");
    return out;
  }
  for (size_t i = 1; i < chain.size(); ++i) {
    // Numbering starts at 0 for chain[1]. The prefix "    0: " is seven columns wide, hence the
    // seven blanks for continuation lines.
    out += fmt::format("\n{:>5}: ", i - 1);
    append_indented(out, chain[i], "       ");
  }
  return out;
}

}  // namespace zek
