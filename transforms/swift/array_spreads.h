#pragma once
// Spreads in array literals. In Swift `...a` is a range (a partial range up to `a`), not the
// elements of `a`; Swift joins arrays with `+` instead. So [...a, 1, ...b] becomes
// Array(a) + [1] + b: the literal's runs of plain elements stay literals, the first part is
// made an array (any sequence spreads into Array's initialiser) and each further part is added
// to it. A string spreads by its code points, each a string of its own, as its iteration in the
// source does: a spread of a value the code plainly gives a string (a literal, a template, a
// name typed or initialised so, a cast) becomes s.unicodeScalars.map(String.init). With the
// runtime's ZEKArray arrays there is no such form: a spread there is refused at its place.
#include <vector>

#include "ast/nodes.h"
#include "common/diagnostics.h"

namespace zek::swift {

// Walks the module items marked in `walk` (all of them past its end).
std::vector<Diagnostic> write_array_spreads(ast::Module& module, bool runtime_arrays, const std::vector<char>& walk = {});

}  // namespace zek::swift
