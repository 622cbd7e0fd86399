#pragma once
// The declaration module of a Kotlin bundle: the object-type aliases a module exports under
// their own name (export { N as N }), with every alias they reference, each without its
// __$originalPosition member.
#include <optional>

#include "ast/nodes.h"

namespace zek::transforms {

// Replaces `out` with the declaration module when some alias qualifies; leaves it otherwise.
void collect_exported_type_literals(const ast::Module& module, std::optional<ast::Module>& out);

}  // namespace zek::transforms
