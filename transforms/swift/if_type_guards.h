#pragma once
// The if-statement type guards under enableNarrowType. The type-guard call such a guard would
// stand for is something no later step reads and no printer writes, so the pass leaves every
// if statement (and every if expression) as it found it, and computes nothing: it keeps its
// row in the Swift chain and its gate, and changes no output.
#include "ast/nodes.h"

namespace zek::swift {

class SwiftIfTypeGuardBuilder {
 public:
  void visit_mut_module(ast::Module&) {}
};

// Runs the pass over a module: the module is left unchanged.
inline void build_if_type_guards(ast::Module& module) { SwiftIfTypeGuardBuilder().visit_mut_module(module); }

}  // namespace zek::swift
