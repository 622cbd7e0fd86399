#pragma once
// A Swift protocol's properties are all required: an optional member of an interface
// (`name?: string`) is one too, which a class of the module implementing the interface without
// declaring it does not satisfy. Such a class gets the property as the source reads it there:
// absent, a stored optional that starts as nil (of an optional boolean, which prints as Bool,
// `Bool? = nil`). Only a class of no base is given one (a base may declare the property, which
// Swift would not let a stored property override), and not one whose types JSON reads as
// declared (a decorated or Codable class). A class whose base of the module conforms to an
// interface already does through it: Swift refuses the conformance declared again, which the class
// leaves out.
#include "ast/nodes.h"

namespace zek::swift {

class TruthTests;

// Adds the properties to the classes of `module`'s top level, each told to `truth` as a class
// property declared optional is, and leaves out the conformances their bases give them.
void declare_optional_requirements(ast::Module& module, TruthTests& truth);

}  // namespace zek::swift
