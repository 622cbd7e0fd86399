#pragma once
// A component's watchers: each entry of the "watch" option becomes a constructor statement
//   this.$watch(function(): any? { return this.a.b; }, handler, { deep: true } as WatchOptions);
// whose handler's untyped parameters take the watched member's type. A handler may be a
// function, an arrow, the name of a method (a string), an options object with a "handler"
// function, or an array of these.
#include <optional>
#include <string>
#include <utility>

#include "ast/nodes.h"
#include "transforms/components/refusals.h"

namespace zek::pages {

// The registering statements of one watch entry, in order.
ast::List<ast::Stmt> gen_watch_stmts(std::string name, const ast::Expr& handler, const ast::TsTypeAnn* member_type,
                                     SourceSpan span, components::Refusals& refusals);
// One registering statement; none when the handler gives no callback.
std::optional<ast::Stmt> gen_watch_call_stmt(std::string name, const ast::Expr& handler,
                                             const ast::TsTypeAnn* member_type, SourceSpan span,
                                             components::Refusals& refusals);
// The callback of a handler and, for an options object, its options cast to WatchOptions.
std::optional<std::pair<ast::Box<ast::Expr>, std::optional<ast::Box<ast::Expr>>>> watch_callback_and_options(
    const ast::Expr& handler, const ast::TsTypeAnn* member_type, components::Refusals& refusals);
// A copy of `fn` as an unnamed function whose untyped identifier parameters have the member type.
ast::Box<ast::Expr> typed_watch_callback(const ast::Function& fn, const ast::TsTypeAnn* member_type);
// function(): any? { return this.<name>; }
ast::Box<ast::Expr> watch_source_getter(std::string name, SourceSpan span);

}  // namespace zek::pages
