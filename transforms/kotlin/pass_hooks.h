#pragma once
// Hooks the Kotlin chain hands to passes that build Kotlin-specific code: the function one
// bridged call runs, and the constructor call that replaces an object literal typed as a class.
#include "ast/nodes.h"

namespace zek::kotlin {

// A function with copies of `params` and of `body` followed by `return value`; when the
// declared return type is a Promise reference the value is returned as toDeferred(value).
ast::Function bridge_call_hook(const ast::List<ast::Param>& params, ast::Box<ast::Expr> value,
                               const ast::Opt<ast::Box<ast::TsTypeAnn>>& return_type, ast::List<ast::Stmt> body);

// ClassName(k = v, ...) for the entries of `lit` in order: shorthand a gives a = a, a key-value
// or method entry with a name or string key gives key = value (a method as a function
// expression); spreads, other entries and other keys give nothing. A dotted class name
// becomes a member chain, at `span` like a plain one.
ast::CallExpr object_literal_member_hook(Atom class_name, SourceSpan span, ast::ObjectLit lit);

// Whether object_literal_member_hook gives the entry an argument.
bool object_literal_member_has_arg(const ast::ObjectLitItem& item);

}  // namespace zek::kotlin
