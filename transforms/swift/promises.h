#pragma once
// Promises for Swift, whose output has no async functions of its own; the asynchronous forms
// become calls of the runtime:
//  - an async function with a body returns new ZEKPromise((): R => { <its statements> },
//    GENERIC_TYPE_SELF as T), T being its declared promised (or plain) type, else the type of
//    the values its body returns, else void; its result annotation reads ZEKPromise<T>;
//  - await e becomes the try marker around awaitPromise(e): try inside a try statement's block
//    or catch clause or a throwing function, try! elsewhere (a finally block counts as what is
//    around its statement: it runs as a `defer` body, which cannot throw);
//  - new Promise(arrow) takes the arrow as a function expression;
//  - Promise.m(...) and ZEKPromise.m(...) name the class as Promise<any>.
// Arrow functions keep their async flag (their awaits are rewritten all the same). Types are
// not walked.
#include <cstdint>

#include "ast/nodes.h"
#include "visit/visitors.h"

namespace zek::swift {

class SwiftPromiseLowering : public visit::SkipTypes<visit::VisitMut> {
 public:
  // After its argument: an await becomes the try marker around awaitPromise.
  void leave_expr(ast::Expr& n) override;
  static constexpr std::uint64_t kLeaveExprKinds = visit::kinds_of<ast::Expr, ast::AwaitExpr>();
  void visit_mut_function(ast::Function& n) override;
  void visit_mut_new_expr(ast::NewExpr& n) override;
  void visit_mut_call_expr(ast::CallExpr& n) override;
  void visit_mut_try_stmt(ast::TryStmt& n) override;
  // What the walk made: promises of async bodies, runtime tries around awaits, function
  // expressions of the arrows given to new Promise, promise classes given type arguments.
  bool made_promises() const { return made_promises_; }
  bool made_tries() const { return made_tries_; }
  bool made_functions() const { return made_functions_; }
  bool made_type_args() const { return made_type_args_; }

 private:
  // Inside a try statement's block or catch clause.
  bool in_try_ = false;
  // The innermost enclosing function throws.
  bool in_throwing_function_ = false;
  bool made_promises_ = false;
  bool made_tries_ = false;
  bool made_functions_ = false;
  bool made_type_args_ = false;
};

// Runs the pass over the module's items.
void lower_promises(ast::Module& module);

}  // namespace zek::swift
