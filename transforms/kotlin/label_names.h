#pragma once
// Labels that the Kotlin passes make (`switchN`, `loopN`) must not be names the module already
// uses as labels: a made label equal to a label of the source would capture the source's
// `break`/`continue` of that name, or be captured by it. Each made label takes the next number
// whose name no label of the module holds. The module's labels are gathered once, on the first
// label made, so modules that need none pay nothing.
#include <optional>
#include <string_view>

#include <absl/container/flat_hash_set.h>

#include "ast/nodes.h"

namespace zek::kotlin {

class LabelNames {
 public:
  explicit LabelNames(ast::Module& module) : module_(module) {}
  // `base` followed by the next free number (counting on across every base asked for).
  Atom make(std::string_view base);

 private:
  ast::Module& module_;
  std::optional<absl::flat_hash_set<Atom>> taken_;
  int made_ = 0;
};

}  // namespace zek::kotlin
