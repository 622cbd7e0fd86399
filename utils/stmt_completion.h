#pragma once
// Whether control can run past the end of a statement list.
#include "ast/nodes.h"

namespace zek::utils {

// Whether control can reach the end of the statement list (some path runs past its last
// statement). A conservative answer: a statement is taken to end every path only when it
// plainly does (a jump, or a compound statement all of whose branches jump); loops and
// switches are taken to complete.
bool stmts_complete_normally(const ast::List<ast::Stmt>& stmts);

}  // namespace zek::utils
