#pragma once
// The classes a module declares at its top level, as passes that follow a class to its bases
// read them.
#include "ast/nodes.h"

namespace zek::utils {

// The class declaration a top-level item holds, `class C {}` or `export class C {}`; none for
// any other item (a default export's class included).
const ast::ClassDecl* class_decl_of(const ast::ModuleItem& item);

// The class a heritage expression names: `B`, or `B(...)` once the super call is made; none
// for any other expression.
const ast::Ident* heritage_name(const ast::Expr& e);

}  // namespace zek::utils
