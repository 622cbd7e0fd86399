#pragma once
// Alias inlining: the constant aliases the bundler wrote while merging (`const a = b`, a
// declaration in the bundler's injected context binding one name to another) give way to
// what they stand for. A read-only walk collects them from the statements of the item lists
// (not from blocks, functions or types, which the bundler never writes them into); every item
// list is then rewritten on the pool, one list per job: each use of an alias names the end of
// its chain, the alias declarators go, a declaration left without declarators becomes an
// empty statement, and the empty statements of item lists go.
//
// A chain is followed to its end; aliases that lead round in a cycle are left as they are.
// A second alias of one name stops the run. Where a rewrite's walk stopped because its
// thread's stack ran short, the place it stopped at (position 0 where unknown): the lists are
// then not whole. Nothing when every list was rewritten whole.
#include <optional>

#include "ast/nodes.h"
#include "bundler/bundler.h"

namespace zek::bundler {

std::optional<SourcePos> inline_aliases(HygieneContext injected, MergedModules& record);

}  // namespace zek::bundler
