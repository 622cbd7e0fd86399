#pragma once
// What the component transforms cannot accept in an options object (a key without text,
// props or watch written as something other than an object, ...). Each is an error at the
// place of the entry it was found in; the builders note it and go on, and the transform's
// caller fails the module's compile with the first one. Nothing here stops the host.
#include <optional>
#include <string>
#include <vector>

#include "ast/nodes.h"
#include "common/diagnostics.h"

namespace zek::components {

inline constexpr const char* kKeyWithoutText = "not implemented: props key only support string-based syntax";

class Refusals {
 public:
  void add(std::string message, SourceSpan span) { list_.push_back(Diagnostic::error(std::move(message)).with_span(span)); }
  bool any() const { return !list_.empty(); }
  const std::vector<Diagnostic>& list() const { return list_; }
  // The first refusal, when there is one.
  std::optional<Diagnostic> first() const {
    if (list_.empty()) return std::nullopt;
    return list_.front();
  }

 private:
  std::vector<Diagnostic> list_;
};

// The text of an options key (a name, a string, a computed string literal); any other key is
// refused at `span` and gives nothing.
std::optional<std::string> key_text_or_refuse(const ast::PropKey& key, SourceSpan span, Refusals& refusals);

}  // namespace zek::components
