#pragma once
// Swift has no anonymous classes. An object literal typed by an interface of the module is an
// object implementing it (a class expression the object-literal lowering makes); on Swift it
// becomes a class declared at the top level of the file, just before the item holding the
// literal: it conforms to the protocol, holds each property as a stored property that its
// initialiser sets, and is constructed where the literal stood with the literal's values, so
// they are still evaluated there, in the literal's order. The literal's methods move into the
// class, where `this` is still the object.
//
// Refused at their place: a method that reads a local binding of the code around the literal
// (the class at the top level cannot reach it), a member whose type names a type parameter of
// the code around it, a property of no declared type, and any other class expression used as
// a value (Swift declares classes, it has no class values to write in place).
#include <vector>

#include "ast/nodes.h"
#include "common/diagnostics.h"

namespace zek::swift {

// Walks the items `walk` marks (all past its end): those holding a class expression.
std::vector<Diagnostic> declare_interface_objects(ast::Module& module, const std::vector<char>& walk);

}  // namespace zek::swift
