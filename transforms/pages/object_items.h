#pragma once
// Reading the entries of an options object: the option readers skip spreads and look at
// properties only.
#include "ast/nodes.h"

namespace zek::pages {

// The property of an object entry; none for a spread.
inline const ast::Prop* prop_of(const ast::ObjectLitItem& item) {
  const auto* p = item.get_if<ast::Box<ast::Prop>>();
  return p ? &**p : nullptr;
}

}  // namespace zek::pages
