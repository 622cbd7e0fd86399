#include "transforms/swift/override_accessors.h"

#include <utility>

namespace zek::swift {

using namespace zek::ast;

namespace {

Ident name(const Atom& sym, SourceSpan span = SourceSpan()) { return Ident{span, sym, false}; }

// this.__n
Box<Expr> backing_member(const Atom& backing) {
  return Box<Expr>(MemberExpr{SourceSpan(), Box<Expr>(ThisExpr{SourceSpan()}), MemberKey(name(backing))});
}

ClassMethod accessor(MethodKind kind, const char* key, Function function) {
  return ClassMethod{SourceSpan(),
                     PropKey(name(Atom(key))),
                     Box<Function>(std::move(function)),
                     kind,
                     false,
                     std::nullopt,
                     false,
                     false,
                     true};
}

Function function_of(List<Param> params, Opt<Box<TsTypeAnn>> return_type, List<Stmt> body) {
  return Function{std::move(params),
                  {},
                  SourceSpan(),
                  BlockStmt{SourceSpan(), std::move(body)},
                  false,
                  false,
                  false,
                  std::nullopt,
                  std::move(return_type)};
}

bool is_optional_prop(const ClassProp& p) {
  return p.is_optional || (p.type_ann && (*p.type_ann)->type_ann->is<TsOptionalType>());
}

// { fatalError() }
List<Stmt> stop_body() {
  static const Atom fatal_error("fatalError");
  List<Stmt> body;
  body.push_back(Stmt(ExprStmt{SourceSpan(), Box<Expr>(CallExpr{SourceSpan(), CallTarget(Box<Expr>(name(fatal_error))),
                                                                 {}, std::nullopt})}));
  return body;
}

Param value_param() {
  static const Atom value("value");
  return Param{SourceSpan(), {}, Pat(BindingIdent{name(value), std::nullopt})};
}

// Swift has no abstract properties, and a stored one without a value is no Swift: an abstract
// property becomes a computed one whose accessors stop the program, as an abstract method's
// body does, which a subclass's override replaces.
void give_stopping_accessors(ClassProp& prop) {
  prop.getter = accessor(MethodKind::Getter, "get", function_of({}, prop.type_ann, stop_body()));
  if (prop.readonly) return;
  List<Param> params;
  params.push_back(value_param());
  prop.setter = accessor(MethodKind::Setter, "set", function_of(std::move(params), std::nullopt, stop_body()));
}

}  // namespace

void SwiftGetSetRewriter::visit_mut_class_members(List<ClassMember>& members) {
  List<ClassMember> backing;
  for (auto& member : members) {
    auto* prop = member.get_if<ClassProp>();
    if (prop && prop->is_abstract && !prop->value && !prop->getter && !prop->setter) {
      give_stopping_accessors(*prop);
      continue;
    }
    if (!prop || !prop->is_override) continue;
    const auto* key = prop->key.get_if<Ident>();
    if (!key) continue;
    const Atom backing_name(std::string("__").append(key->sym.str()));

    ClassProp stored = *prop;
    stored.key = PropKey(name(backing_name, key->span));
    stored.accessibility = AccessModifier::Private;
    stored.is_override = false;
    if (!is_optional_prop(*prop) && !prop->value) stored.definite = true;
    backing.push_back(ClassMember(std::move(stored)));

    prop->value.reset();
    List<Stmt> get_body;
    get_body.push_back(Stmt(ReturnStmt{SourceSpan(), backing_member(backing_name)}));
    prop->getter = accessor(MethodKind::Getter, "get", function_of({}, prop->type_ann, std::move(get_body)));
    if (!prop->readonly) {
      static const Atom value("value");
      List<Param> params;
      params.push_back(value_param());
      List<Stmt> set_body;
      set_body.push_back(Stmt(ExprStmt{
          SourceSpan(), Box<Expr>(AssignExpr{SourceSpan(), AssignOperator::Assign,
                                             AssignLeft(backing_member(backing_name)), Box<Expr>(name(value))})}));
      prop->setter =
          accessor(MethodKind::Setter, "set", function_of(std::move(params), std::nullopt, std::move(set_body)));
    }
  }
  for (auto& m : backing) members.push_back(std::move(m));
}

}  // namespace zek::swift
