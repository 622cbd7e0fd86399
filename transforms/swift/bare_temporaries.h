#pragma once
// A declaration without a type or a value is no Swift (`var _ref`, which the destructuring
// lowering of a bundle writes before `_ref = [y, x], x = _ref[0], ...`, or the source's own
// `let s; s = "x"`). Where the statement right after such a declaration assigns a declared name
// as one of its steps, the name is declared there with that value instead: `var _ref = [y, x]`,
// then the steps after it, so every step still runs in its order. Names no step assigns stay
// in the declaration before.
#include <vector>

#include "ast/nodes.h"

namespace zek::swift {

void declare_bare_temporaries(ast::Module& module);
// The same where only the items marked in `walk` may hold such a declaration (an item past its
// end may): the others are not walked.
void declare_bare_temporaries_in(ast::Module& module, const std::vector<char>& walk);

}  // namespace zek::swift
