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

namespace zek::utils {
class NamesByPos;
}

namespace zek::driver {

// The walk is the last to see every name of the module before it is printed: it can note the
// names the source map is given (utils::ModuleIdentCollector's, read as that collector would
// read the tree it leaves) on its way, which saves the road a walk of its own. `noted` says
// whether `table` holds them: a rewrite that changes a name once it is noted (a function or
// class read as a value, a jump given a label, a default export given a name) leaves it
// false, and the road reads the names itself.
struct FinishNames {
  utils::NamesByPos* table;
  bool noted = false;
};

// Returns the destructuring patterns refused (Kotlin cannot read them), each where it stands;
// a module with any must not be printed.
std::vector<Diagnostic> finish_kotlin_module(ast::Module& module);
// The same walk, which also reads the variables declared with neither a type nor a value, as
// transforms::refuse_untyped_declarations would after it: the walk's refusals if it made any,
// else those variables', each refused where it stands. With `names`, the names are noted in
// its table on the way.
std::vector<Diagnostic> finish_and_check_kotlin_module(ast::Module& module, FinishNames* names = nullptr);

}  // namespace zek::driver
