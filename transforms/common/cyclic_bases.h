#pragma once
// A class or interface whose bases lead back to it has no meaning: no target language takes a
// class that inherits from itself (`class A extends B {}` `class B extends A {}`), nor an
// interface that does. Such a declaration is refused at its base reference before any road
// prints it. Bases are followed among the declarations of one statement list (a class or an
// interface is bound in its own block; a name declared in an inner list cannot be named from an
// outer one, so a cycle never leaves its list), by name and hygiene context, across the
// declarations that merge under one name. A base that is not a plain name, or a name the list
// does not declare (an import, a global), ends the path.
#include <vector>

#include "ast/nodes.h"
#include "common/diagnostics.h"

namespace zek::transforms {

// One refusal per cycle found, in the order met: at the reference to the first base of the
// first declaration of the cycle met in the walk.
std::vector<Diagnostic> refuse_cyclic_bases(const ast::List<ast::ModuleItem>& items);

}  // namespace zek::transforms
