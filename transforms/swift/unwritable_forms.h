#pragma once
// Forms of the source that Swift has no text for: generator functions and `yield`, `for await`,
// `delete`, holes in array literals, spread arguments, assignments used as values and the
// others below. The printer would write them as they stand, which no Swift compiler reads (or
// reads otherwise); each is refused at its place instead, as the Kotlin road refuses them.
#include <vector>

#include "ast/nodes.h"
#include "common/diagnostics.h"

namespace zek::swift {

std::vector<Diagnostic> refuse_forms_without_swift_text(const ast::Module& module);

}  // namespace zek::swift
