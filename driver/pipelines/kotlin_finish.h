#pragma once
// What the Kotlin pipeline does to a module once every pass of the chain has shaped it, in one
// walk: functions and lambdas that return a value without a declared type get one (Kotlin
// reads a block body without one as returning Unit), labelled statements that are no loops
// become labelled one-pass loops, and functions named "...ByJs" that return ZEKPromise<T>
// return Deferred<T>. The result is that of the three rewrites run one after the other
// (kotlin::fill_result_types, kotlin::lower_labelled_blocks,
// codegen::kotlin::promote_by_js_deferred): a function's result type comes from its own body
// before anything in that body is lowered, and its promotion follows its result type.
#include "ast/nodes.h"

namespace zek::driver {

void finish_kotlin_module(ast::Module& module);

}  // namespace zek::driver
