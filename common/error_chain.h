#pragma once
// An error that travels up through the layers, gaining context messages on the way: the
// messages from the outermost context inwards, and the JSON text of the first JSON error
// record met in the chain (which then is the whole message a caller shows).
#include <optional>
#include <string>
#include <vector>

namespace zek {

struct ErrorChain {
  std::vector<std::string> chain;
  std::optional<std::string> json_text;

  static ErrorChain message(std::string text) {
    ErrorChain e;
    e.chain.push_back(std::move(text));
    return e;
  }
  // Stacks a context message above the chain.
  ErrorChain& context(std::string text) {
    chain.insert(chain.begin(), std::move(text));
    return *this;
  }
  // The outermost message; then, when there are causes, a blank line, "Caused by:" and one
  // entry per cause: indented by four blanks when there is one cause, numbered right-aligned
  // in five columns when there are several.
  std::string render() const;
};

}  // namespace zek
