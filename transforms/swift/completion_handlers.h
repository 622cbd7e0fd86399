#pragma once
// The Swift hooks of the common passes that build target code:
//  - swift_make_bridge_function: the Swift side of a bridge function calling a function of
//    the JavaScript side. The bridge of an async function (or of one declared to return a
//    Promise<T>) returns nothing: it takes a last parameter, the completion handler
//    zekCompletionHandler, and chains the call's promise with then and catch callbacks that
//    call it, with the result and null, or null and the error. Any other bridge returns the
//    call's value.
//  - swift_completion_callback_call: one of those then / catch calls.
//  - swift_make_class_instance: the construction of a named type from an object literal,
//    new Name({ ...the literal's entries }), for the object-literal lowering.
// The hooks keep no state; what they build carries the empty span unless said otherwise.
#include <string_view>

#include "ast/nodes.h"

namespace zek::swift {

// The bridge function over `statements` (extended in place with the return of `result`, or
// with the promise chain) and copies of `params`; `return_type` is kept on a plain bridge and
// dropped from one with a completion handler.
ast::Function swift_make_bridge_function(bool is_async, const ast::List<ast::Param>& params,
                                         ast::Box<ast::Expr> result, ast::Opt<ast::Box<ast::TsTypeAnn>> return_type,
                                         ast::List<ast::Stmt>& statements);

// receiver.then((res) => { zekCompletionHandler(res, null) }) for "then";
// receiver.<name>((err) => { zekCompletionHandler(null, err) }) for any other name.
ast::CallExpr swift_completion_callback_call(std::string_view name, ast::Box<ast::Expr> receiver);

// new Name({ entries }) with copies of the entries in order and the given type arguments; a
// dotted name (a.b.C, this.Model) becomes a member chain at `span`, a plain one an identifier
// at `span`. Has the shape of the object-literal lowering's construction builder.
ast::Expr swift_make_class_instance(SourceSpan span, std::string_view name,
                                    ast::Opt<ast::Box<ast::TsTypeParamInstantiation>> type_args,
                                    const ast::List<ast::ObjectLitItem>& props);

}  // namespace zek::swift
