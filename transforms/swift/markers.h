#pragma once
// The calls of fixed shape that Swift passes leave for the Swift printer, which has no tree
// node for the constructs they stand for: ZEKiOS.member(...) calls (the try marker, the
// argument-label marker, the runtime's type test). Every node built here carries the empty
// span and the empty hygiene context.
#include <string_view>

#include "ast/nodes.h"

namespace zek::swift {

// ZEKiOS.name, the member of the iOS runtime's platform object.
ast::Box<ast::Expr> zekios_member(std::string_view name);

// ZEKiOS.name(args...), with the empty span and no type arguments.
ast::Box<ast::Expr> zekios_call(std::string_view name, ast::List<ast::ExprOrSpread> args);

// The try marker around `x`: ZEKiOS.try(x), printed "try x"; with `kind` "!" or "?" the
// call gets that string as its second argument and prints "try!" or "try?".
ast::Box<ast::Expr> try_marker(ast::Box<ast::Expr> x, std::string_view kind = {});

// Whether `e` is a call of ZEKiOS.name (the object and the member compared by text alone).
bool is_zekios_call(const ast::Expr& e, std::string_view name);
bool is_zekios_call(const ast::CallExpr& call, std::string_view name);

}  // namespace zek::swift
