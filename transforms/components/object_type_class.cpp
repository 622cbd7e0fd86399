/*
 * Wraps the object type in a temporary type alias, has the type-alias class pass turn that into a
 * class, and then sets the base class call and the interfaces on the result.
 */
#include "transforms/components/object_type_class.h"

#include "transforms/common/type_alias_classes.h"

namespace zek::components {

using namespace zek::ast;

std::optional<ClassDecl> build_object_type_class(Ident ident, const TsTypeLit& body, Opt<Box<TsTypeParamDecl>> type_params,
                                                 Opt<Box<Expr>> base_call, List<TsExprWithTypeArgs> implements) {
  // The alias holds a copy of `body`, so the caller's type literal is left as it was.
  TsTypeAliasDecl alias{body.span, false, std::move(ident), std::move(type_params), Box<TsType>(TsType(body))};
  std::optional<ClassDecl> made = transforms::type_alias_class(alias);
  if (!made) return std::nullopt;
  made->class_->super_class = std::move(base_call);
  made->class_->implements = std::move(implements);
  return made;
}

}  // namespace zek::components
