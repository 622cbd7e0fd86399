#pragma once
// The step after the chain of the roads that end with dead-code elimination: every
// identifier's hygiene context becomes the empty one (the passes' renames are settled, and the
// elimination then reads names as the printer writes them), then the eliminator runs until an
// iteration changes nothing.
#include "ast/nodes.h"
#include "common/hygiene.h"

namespace zek::driver::road {

void reset_contexts(ast::Module& module);

// Top-level declarations may go, unused variable declarations go whole and every expression
// counts as free of side effects; no name is kept for its own sake.
void eliminate_dead_code(ast::Module& module, HygieneMark unresolved_mark);

}  // namespace zek::driver::road
