/*
 * Builds the JSON initialiser of classes decorated `struct`, and marks overriding constructors in
 * other classes based on NSObject. For a struct, each property goes through a helper that first
 * rewrites its declared type in place and then returns the statement assigning it, so the cast in
 * that statement names the adjusted type. The statements keep the order of the members and become
 * the body of one method appended to the class.
 */
#include "transforms/swift/struct_inits.h"

#include <utility>

#include "transforms/common/type_queries.h"
#include "transforms/swift/bool_types.h"
#include "transforms/swift/codable.h"
#include "transforms/toolkit/build.h"
#include "transforms/toolkit/syntax_builders.h"
#include "utils/expr_predicates.h"

namespace zek::swift {

using namespace zek::ast;

namespace {

Ident name_ident(std::string_view text) { return Ident{SourceSpan(), Atom(text), false}; }
Box<Expr> name_expr(std::string_view text) { return Box<Expr>(Expr(name_ident(text))); }

bool is_ident_named(const Expr& e, std::string_view name) {
  const auto* id = e.get_if<Ident>();
  return id && id->sym.str() == name;
}

// Makes an ordinary method named `init`, not a Constructor node. The function is
// value-initialised, so it has no return type, as a Swift initialiser must not.
ClassMember init_method(Opt<AccessModifier> access, bool is_override, List<Param> params, List<Stmt> body) {
  Function f{};
  f.params = std::move(params);
  f.body = tk::block(SourceSpan(), std::move(body));
  return ClassMember(ClassMethod{SourceSpan(), PropKey(name_ident("init")), Box<Function>(std::move(f)),
                                 MethodKind::Method,
                                 /*is_static=*/false, access,
                                 /*is_abstract=*/false,
                                 /*is_optional=*/false, is_override});
}

// override init() { super.init() }
ClassMember override_base_init() {
  Box<Expr> callee(Expr(SuperPropExpr{SourceSpan(), Super{SourceSpan()}, SuperKey(name_ident("init"))}));
  List<Stmt> body;
  body.push_back(tk::expr_stmt(SourceSpan(), tk::call({.span = SourceSpan(), .callee = std::move(callee), .args = {}})));
  return init_method(AccessModifier::Public, true, {}, std::move(body));
}

// @argumentLabel("_") obj: ZEKJSONObject
Param json_object_param() {
  // With the label `_`, Swift callers pass the object without naming the argument.
  List<Decorator> decorators;
  decorators.push_back(tk::make_call_with_str_arg("argumentLabel", "_"));
  TsTypeAnn ann = tk::make_ts_type_ann_ref("ZEKJSONObject", SourceSpan());
  return Param{SourceSpan(), std::move(decorators), Pat(BindingIdent{name_ident("obj"), Box<TsTypeAnn>(std::move(ann))})};
}

// The statement that assigns the property from obj (its type adjusted first), or none for a
// property the initialiser does not read.
Opt<Stmt> adjust_and_assign(ClassProp& p, const Ident* class_name, bool plugin_build) {
  const std::optional<Ident> key = utils::member_key_name(p.key);
  // Without a plain key name or a declared type the property is left untouched, since there is
  // nothing to read by or to cast to.
  if (!key || !p.type_ann) return std::nullopt;
  Box<TsType>& type = (*p.type_ann)->type_ann;
  // Must run before the next step clears is_optional, or a property declared `a?: T` would be
  // marked definite as well.
  if (plugin_build && !p.is_optional) {
    p.definite = true;
    if (auto paren = parenthesize_fn_type(*type)) *type = std::move(*paren);
  }
  // A function type is parenthesised before it is made optional: `f?: () => void` becomes `(() =>
  // void)?`, where a bare `?` would apply to the result alone. A type that is optional already is
  // not wrapped twice, and a union keeps both its type and its optional mark.
  if (p.is_optional && !type->is<TsUnionOrIntersectionType>()) {
    p.is_optional = false;
    if (auto paren = parenthesize_fn_type(*type)) *type = std::move(*paren);
    if (!type->is<TsOptionalType>()) *type = TsType(TsOptionalType{SourceSpan(), Box<TsType>(std::move(*type))});
  }
  const auto info = bool_type_info(*type, p.is_optional);
  const bool optional_bool = info && info->is_boolean && info->is_optional;

  // The object is read under the property's JSON key, as the coding keys name it.
  const std::optional<std::string> json_key = serialized_name(p.decorators);
  Box<Expr> read = tk::index({.span = SourceSpan(),
                              .obj = name_expr("obj"),
                              .index = tk::str_expr({.span = SourceSpan(), .value = json_key ? Atom(*json_key) : key->sym})});
  // The cast takes a copy of the type, as the property keeps its own.
  Box<Expr> value(Expr(TsAsExpr{SourceSpan(), false, std::move(read), Box<TsType>(*type)}));
  if (optional_bool) {
    Box<Expr> fallback = p.value ? Box<Expr>(**p.value) : tk::bool_expr({.span = SourceSpan(), .value = false});
    value = tk::bin({.span = SourceSpan(),
                     .op = BinaryOperator::NullishCoalescing,
                     .left = tk::paren(SourceSpan(), std::move(value)),
                     .right = std::move(fallback)});
  }
  // A static property belongs to the type: it is reached through the class's name (Self for
  // a class without one), never through the instance being made.
  const SourceSpan at = key->span;
  Box<Expr> owner = !p.is_static ? tk::this_expr(at)
                    : class_name ? Box<Expr>(Expr(Ident{at, class_name->sym, false}))
                                 : tk::ident_expr({.span = at, .name = Atom("Self")});
  Box<Expr> target(Expr(MemberExpr{at, std::move(owner), MemberKey(Ident{at, key->sym, false})}));
  return tk::expr_stmt(SourceSpan(), tk::assign({.span = SourceSpan(),
                                                 .op = AssignOperator::Assign,
                                                 .left = std::move(target),
                                                 .right = std::move(value)}));
}

}  // namespace

std::optional<TsType> parenthesize_fn_type(const TsType& type) {
  if (!type.is<TsFnOrConstructorType>()) return std::nullopt;
  // A copy, so callers can assign the result back over the type they passed.
  return TsType(TsParenthesizedType{SourceSpan(), Box<TsType>(type)});
}

bool SwiftStructInitRewriter::rewrite_class(Class& n, const Ident* name) const {
  const bool on_nsobject = n.super_class && is_ident_named(**n.super_class, "NSObject");
  // The decorator is tested first, so a struct based on NSObject gets no override marks on its
  // constructors.
  if (!transforms::has_ident_named(n.decorators, "struct")) {
    if (!on_nsobject) return false;
    for (ClassMember& m : n.body) {
      auto* ctor = m.get_if<Constructor>();
      // NSObject's own initialiser takes no parameters, so a constructor with parameters overrides
      // nothing there.
      if (ctor && ctor->params.empty()) ctor->is_override = true;
    }
    return false;
  }
  const bool plugin_build = !is_pure_swift_ && is_plugin_;
  // Gathered apart from the class body, because appending members while the loop walks that body
  // could invalidate the iteration.
  List<Stmt> assignments;
  for (ClassMember& m : n.body) {
    auto* p = m.get_if<ClassProp>();
    if (!p) continue;
    if (auto s = adjust_and_assign(*p, name, plugin_build)) assignments.push_back(std::move(*s));
  }
  if (plugin_build && on_nsobject) n.body.push_back(override_base_init());
  List<Param> params;
  params.push_back(json_object_param());
  // Follows is_plugin_ alone: a pure Swift plugin still gets a public initialiser, though its
  // required properties are not made definite and no init() override is added.
  const Opt<AccessModifier> access = is_plugin_ ? Opt<AccessModifier>(AccessModifier::Public) : std::nullopt;
  n.body.push_back(init_method(access, false, std::move(params), std::move(assignments)));
  return true;
}

void SwiftStructInitRewriter::visit_mut_class_decl(ClassDecl& n) {
  if (rewrite_class(*n.class_, &n.ident)) made_members_ = true;
}

// A class expression without a name passes null, which makes its static properties assigned
// through Self.
void SwiftStructInitRewriter::visit_mut_class_expr(ClassExpr& n) {
  if (rewrite_class(*n.class_, n.ident ? &*n.ident : nullptr)) made_members_ = true;
}

void rewrite_struct_inits(Module& module, bool is_pure_swift, bool is_plugin) {
  SwiftStructInitRewriter pass(is_pure_swift, is_plugin);
  visit::visit_mut_with(module.body, pass);
}

}  // namespace zek::swift
