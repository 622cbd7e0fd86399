#pragma once
// for-in and for-of loops iterate over the runtime's iterators on Kotlin and Swift: the key
// iterator for for-in, the value iterator for for-of, and every non-await for-of becomes a
// for-in over the value iterator. A head declaring one plain name becomes that name alone.
#include "ast/nodes.h"
#include "visit/visitors.h"

namespace zek::transforms {

inline constexpr std::string_view kKeyIterator = "resolveZEKKeyIterator";
inline constexpr std::string_view kValueIterator = "resolveZEKValueIterator";

class ForInOfLowering : public visit::VisitMut {
 public:
  void leave_stmt(ast::Stmt& s) override;

 private:
  void rewrite_for_in(ast::ForInStmt& s);
};

// name(arg): an identifier callee, one argument, no type arguments, empty spans.
ast::Box<ast::Expr> make_call_with_expr_arg(std::string_view name, ast::Box<ast::Expr> arg);

void lower_for_in_of(ast::List<ast::ModuleItem>& items);

}  // namespace zek::transforms
