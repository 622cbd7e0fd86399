#pragma once
// A class for an object type, as the type-alias class pass makes one (each property signature
// a field of the constructor-property form), here with a base class called with arguments
// (class X(...) : SlotData(key)) and the interfaces it implements.
#include <optional>

#include "ast/nodes.h"

namespace zek::components {

// Nothing when a member cannot be a field (an index, call or construct signature, an accessor,
// a computed or non-name key): such a type has no class.
std::optional<ast::ClassDecl> build_object_type_class(ast::Ident ident, const ast::TsTypeLit& body,
                                                      ast::Opt<ast::Box<ast::TsTypeParamDecl>> type_params,
                                                      ast::Opt<ast::Box<ast::Expr>> base_call,
                                                      ast::List<ast::TsExprWithTypeArgs> implements);

}  // namespace zek::components
