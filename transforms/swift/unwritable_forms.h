#pragma once
// Forms of the source that Swift has no text for: generator functions and `yield`, `for await`,
// `delete`, holes in array literals, spread arguments, assignments used as values and the
// others below. The printer would write them as they stand, which no Swift compiler reads (or
// reads otherwise); each is refused at its place instead, as the Kotlin road refuses them.
#include <vector>

#include "ast/nodes.h"
#include "common/diagnostics.h"

namespace zek::utils {
class NamesByPos;
}

namespace zek::swift {

std::vector<Diagnostic> refuse_forms_without_swift_text(const ast::Module& module);
// The same walk, which also notes in `names` the source-map names of the module (those
// utils::ModuleIdentCollector reads) on its way: the walk is the last over the finished tree
// and changes no name, so a module it refuses nothing of has them all.
std::vector<Diagnostic> refuse_forms_without_swift_text(const ast::Module& module, utils::NamesByPos& names);

}  // namespace zek::swift
