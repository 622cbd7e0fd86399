#pragma once
// What the Kotlin pipeline does to a module once every pass of the chain has shaped it, in one
// walk: a function or lambda returned as, or declared as, a function type returns what that
// type returns; functions and lambdas that return a value without a declared type get one
// (Kotlin reads a block body without one as returning Unit); labelled statements that are no
// loops become labelled one-pass loops; functions named "...ByJs" that return ZEKPromise<T>
// return Deferred<T>; optional calls of methods and this["k"] reads of class members become
// what Kotlin reads. The result is that of the rewrites run one after the other
// (kotlin::give_expected_result_types, kotlin::fill_result_types,
// kotlin::lower_labelled_blocks, kotlin::promote_by_js_deferred,
// kotlin::rewrite_member_refs): a function's expected result is read before its own is
// filled, its result type comes from its own body before anything in that body is lowered,
// and its promotion follows its result type.
#include <vector>

#include "ast/nodes.h"
#include "common/diagnostics.h"
#include "utils/noted_names.h"

namespace zek::driver {

// Returns the destructuring patterns refused (Kotlin cannot read them), each where it stands;
// a module with any must not be printed.
std::vector<Diagnostic> finish_kotlin_module(ast::Module& module);
// The same walk, which also reads the variables declared with neither a type nor a value, as
// transforms::refuse_untyped_declarations would after it: the walk's refusals if it made any,
// else the `var`s used outside the block that holds them (transforms/common/block_vars.h) and
// then those variables', each refused where it stands. With `names`, the source map's names are
// noted on the way, as the last walk to see every name of the module: a function or class read
// as a value, a jump given a label or a default export given a name once noted leaves them
// unnoted.
std::vector<Diagnostic> finish_and_check_kotlin_module(ast::Module& module, utils::NotedNames* names = nullptr);

}  // namespace zek::driver
