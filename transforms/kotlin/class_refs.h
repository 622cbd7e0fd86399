#pragma once
// Class and function references: the platform calls that ask for a Kotlin class, a Java class
// or a function reference become Kotlin's reference syntax, written as one name.
#include "ast/nodes.h"
#include "visit/visitors.h"

namespace zek::kotlin {

// ZEKAndroid.getKotlinClass(Foo) -> Foo::class, getJavaClass -> Foo::class.java,
// getKotlinFunction(f) -> ::f; inner calls first.
class ClassRefRewriter : public visit::VisitMut {
 public:
  static constexpr std::uint64_t kLeaveExprKinds = visit::kinds_of<ast::Expr, ast::CallExpr>();
  void leave_expr(ast::Expr& n) override;
};

void rewrite_class_refs(ast::Module& module);

}  // namespace zek::kotlin
