#pragma once
// Result types for functions and methods that return a value but declare no type. Swift reads
// a declared function without one as returning nothing, and refuses its `return x`. The type is
// what every returned value plainly agrees on (a literal, a typed parameter or local,
// arithmetic, a comparison), and Any? otherwise; where the body gives nothing on some path (a
// bare return, or running off its end) it gives nil there and the type is optional. Closures
// are left as they are: Swift infers theirs. Async functions are typed when they are lowered
// (they return a promise of the type), generators are refused. The functions are found through
// statements alone: one declared inside a closure that is an argument or an operand (not bound
// to a name) is not typed.
#include <vector>

#include "ast/nodes.h"

namespace zek::swift {

// Walks the module items marked in `walk` (all of them past its end).
void give_result_types(ast::Module& module, const std::vector<char>& walk = {});

}  // namespace zek::swift
