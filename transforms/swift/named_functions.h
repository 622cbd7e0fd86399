#pragma once
// A function expression that names itself in its body (`f(function walk(n) { ... walk(n - 1) })`)
// is a closure to the printer, which has no name for it: a Swift closure cannot call itself. It
// becomes a function declared just before the statement that holds it, under its own name, and
// the expression that name. Evaluating the declaration does nothing, so the statement still
// does what it did. A constant of the function's own name bound to it is the function's
// declaration. Where the name also stands outside the function otherwise (a binding the
// declaration would clash with or hide), the function is refused at its place instead.
#include <vector>

#include "ast/nodes.h"
#include "common/diagnostics.h"

namespace zek::swift {

std::vector<Diagnostic> declare_named_functions(ast::Module& module);

}  // namespace zek::swift
