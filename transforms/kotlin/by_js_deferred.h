#pragma once
// Functions (and methods) whose name ends in "ByJs" and that return ZEKPromise<...> return a
// Deferred<...> in Kotlin. The tree is rewritten once, before any printing, so every printing
// of the module (the Kotlin text, the bundle hash) sees the same tree.
#include <string_view>

#include "ast/nodes.h"

namespace zek::kotlin {

void promote_by_js_deferred(ast::Module& module);
// The same for one function of the given name (a declared function's or a method's).
void promote_by_js_function(std::string_view name, ast::Function& f);

}  // namespace zek::kotlin
