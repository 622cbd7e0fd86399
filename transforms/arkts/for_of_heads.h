#pragma once
// ArkTS binds one name at a time, and a loop over pairs (`for (const [k, v] of map)`) is
// everyday code: a `for ... of` whose head binds an array of plain names becomes a loop over
// one name whose body first binds each name to its element, as the bundles' destructuring
// lowering reads elements: `for (const _k_v of map) { const k = _k_v[0], v = _k_v[1]; ... }`.
// The loop's name is one the loop does not read otherwise. Any other pattern is left to the
// refusal of the forms ArkTS has no text for.
#include "ast/nodes.h"

namespace zek::arkts {

// The loop `n` (a `for ... of`) with such a head lowered, in place; any other stays.
void lower_pair_loop_head(ast::ForOfStmt& n);

}  // namespace zek::arkts
