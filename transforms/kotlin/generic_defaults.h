#pragma once
// Type arguments left to the defaults of a generic declaration: Kotlin's type parameters take
// no defaults, so a reference to a generic class, interface or alias of the module that names
// fewer arguments than it has parameters (`Holder` of `class Holder<T = string>`) is given the
// defaults of the ones left out (`Holder<String>`). Only declarations at the top of the module,
// whose name no other of them binds, are read, and only defaults that name none of their
// declaration's parameters; a reference left short of an argument with no default stays.
#include "ast/nodes.h"

namespace zek::kotlin {

void fill_default_type_args(ast::Module& module);

}  // namespace zek::kotlin
