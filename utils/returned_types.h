#pragma once
// The type of the values a function body returns, where that is plain from the values
// themselves: a literal, a typed parameter or local, arithmetic, a comparison. The targets
// that must write a result type the source leaves out (a function that returns a value, an
// async function's promise) read it here.
#include <optional>
#include <vector>

#include "ast/nodes.h"

namespace zek::utils {

// What a body says about its own values, found through its statements only (nested functions
// and lambdas keep theirs): the values it returns, its returns without a value, and the names
// it declares.
struct BodyReturns {
  std::vector<const ast::Expr*> returned;
  std::vector<ast::ReturnStmt*> bare;  // returns without a value
  std::vector<const ast::VarDeclarator*> locals;
};

// The facts of `body`; a returned value for which `skip` holds (a value a lowering has already
// wrapped) is not counted. Iterative, for long else-if chains.
BodyReturns body_returns(ast::BlockStmt& body, bool (*skip)(const ast::Expr&) = nullptr);

// The type the returned values agree on, reading names through `params` and the body's
// locals; a nullable any when they do not agree or one is not plain; none when the body
// returns no value.
std::optional<ast::Box<ast::TsType>> agreed_returned_type(const BodyReturns& facts, const ast::List<ast::Pat>& params);

// agreed_returned_type of the body's own facts.
std::optional<ast::Box<ast::TsType>> returned_value_type(ast::BlockStmt& body, const ast::List<ast::Pat>& params);
std::optional<ast::Box<ast::TsType>> returned_value_type(ast::BlockStmt& body, const ast::List<ast::Param>& params);

// The patterns of the parameters, copied in order.
ast::List<ast::Pat> param_pats(const ast::List<ast::Param>& params);

}  // namespace zek::utils
