#pragma once
// The type arguments of a generic interface: which type each type parameter stands for where
// an object or class implements it, and a member's type with those arguments put in.
#include <utility>
#include <vector>

#include "ast/nodes.h"

namespace zek::transforms {

// Type parameter -> the type it stands for.
using TypeArgs = std::vector<std::pair<Atom, ast::Box<ast::TsType>>>;

// The arguments `params` take from `given` (each read through `outer`, the arguments of the
// interface that gives them); a parameter given nothing stands for Any?.
TypeArgs bind_type_args(const std::vector<Atom>& params,
                        const ast::Opt<ast::Box<ast::TsTypeParamInstantiation>>& given, const TypeArgs& outer);

// A copy of `t` with each reference to a bound type parameter replaced by its argument.
ast::Box<ast::TsType> substitute_type_args(const ast::TsType& t, const TypeArgs& args);

}  // namespace zek::transforms
