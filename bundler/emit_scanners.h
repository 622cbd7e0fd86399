#pragma once
// Read-only scans of a finished bundle whose results the bundle print keeps beside the text.
#include <string>
#include <vector>

#include "ast/nodes.h"
#include "visit/visitors.h"

namespace zek::bundler {

// The alias names under which a bundle re-exports bindings (export { a as b }), in source
// order, namespace bodies included. Specifiers without an alias or with a string alias, and
// every other export form, give nothing.
class ArkTsEmitScanner final : public visit::Visit {
 public:
  std::vector<std::string> export_aliases;

  void visit_named_export(const ast::NamedExport& n) override;
};

}  // namespace zek::bundler
