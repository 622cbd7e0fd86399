#pragma once
// The same parameters in another shape: a method's parameters as a callback type's, an arrow
// function as a named function and back, a constructor's parameter properties as plain
// parameters, parameters as the arguments of a forwarding call. Every conversion copies what
// it reads and leaves its input alone; nodes it makes carry the empty span.
#include <optional>

#include "ast/nodes.h"

namespace zek::transforms {

// One parameter per pattern: no decorators, the empty span.
ast::List<ast::Param> pats_to_params(const ast::List<ast::Pat>& pats);
// The identifier parameters as function-type parameters; other patterns are left out.
ast::List<ast::TsFnTypeParam> params_to_ts_fn_params(const ast::List<ast::Param>& params);
// The identifier parameters of a function type as parameters; array, rest and object
// forms are left out.
ast::List<ast::Param> fn_params_to_params(const ast::List<ast::TsFnTypeParam>& params);
// Parameter properties become plain parameters (modifiers and decorators dropped).
ast::List<ast::Param> constructor_params_to_params(const ast::List<ast::CtorParam>& params);
// The arguments that forward the parameters: plain identifiers and identifiers with a
// default; every other pattern is left out.
ast::List<ast::ExprOrSpread> params_to_ident_args(const ast::List<ast::Param>& params);
// A function as an arrow (a function without body gets an empty block).
ast::ArrowExpr function_to_arrow(const ast::Function& f);
// The same from a function given up: its parts are moved, not copied.
ast::ArrowExpr function_to_arrow(ast::Function&& f);
// An arrow as a function (an expression body becomes a block returning it).
ast::Function arrow_to_function(const ast::ArrowExpr& a);
// The function type of the parameters: typed array and object patterns become "_arg<i>";
// a rest, default or untyped pattern makes it none. No return annotation means void.
std::optional<ast::TsFnType> fn_type_from_params(const ast::List<ast::Param>& params,
                                                 const ast::TsTypeAnn* return_type);

}  // namespace zek::transforms
