#pragma once
// Result types for functions and methods that return a value but declare no type. Swift reads
// a declared function without one as returning nothing, and refuses its `return x`. The type is
// what every returned value plainly agrees on (a literal, a typed parameter or local,
// arithmetic, a comparison), and Any? otherwise; where the body gives nothing on some path (a
// bare return, or running off its end) it gives nil there and the type is optional. Closures
// are left as they are: Swift infers theirs. Async functions are typed when they are lowered
// (they return a promise of the type), generators are refused.
#include "ast/nodes.h"

namespace zek::swift {

void give_result_types(ast::Module& module);

}  // namespace zek::swift
