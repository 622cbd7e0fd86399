#pragma once
// Catch parameters typed for Kotlin: a Kotlin catch clause needs a typed parameter and catches
// throwables, so an untyped or `any`-typed catch name becomes `Throwable`; a clause without one
// gets a name of its own.
#include "ast/nodes.h"
#include "visit/visitors.h"

namespace zek::kotlin {

class ThrowableCatchParam : public visit::SkipTypes<visit::VisitMut> {
 public:
  // Types the catch parameter, then walks the try block, the clause and the finalizer.
  visit::Flow enter_try_stmt(ast::TryStmt& n) override;
};

void type_catch_params(ast::Module& module);

}  // namespace zek::kotlin
