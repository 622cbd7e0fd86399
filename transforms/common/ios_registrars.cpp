/*
 * Builds class declarations as syntax trees from plain strings. Each of the two make_ios functions
 * labels its arguments with make_labeled_arg, turns them into statements with engine_call, and
 * hands the list to registrar_class, which wraps it in one static method. Boxes and lists are
 * moved from helper to helper, so each node ends up with a single owner.
 */
#include "transforms/common/ios_registrars.h"

#include <string>

#include "transforms/toolkit/build.h"
#include "transforms/toolkit/syntax_builders.h"

namespace zek::transforms {

using namespace zek::ast;

namespace {

Box<Expr> name(std::string_view text) { return tk::ident_expr({.span = SourceSpan(), .name = Atom(text)}); }

Box<Expr> member_of(Box<Expr> obj, std::string_view prop) {
  return tk::member({.span = SourceSpan(), .obj = std::move(obj), .prop = Atom(prop)});
}

Box<Expr> str(std::string_view text) { return tk::str_expr({.span = SourceSpan(), .value = Atom(text)}); }

// KivSDKEngine.shared.method(args...) as a statement.
Stmt engine_call(std::string_view method, List<ExprOrSpread> args) {
  // The chain grows from the inside out: KivSDKEngine.shared first, then the method on top of it,
  // which takes ownership of `engine`.
  Box<Expr> engine = member_of(name("KivSDKEngine"), "shared");
  return tk::expr_stmt(SourceSpan(), tk::call({.span = SourceSpan(), .callee = member_of(std::move(engine), method),
                                               .args = std::move(args)}));
}

ClassDecl registrar_class(std::string_view registrar, List<Stmt> body) {
  Function fn{};
  fn.body = tk::block(SourceSpan(), std::move(body));
  ClassMethod method{SourceSpan(),
                     PropKey(Ident{SourceSpan(), Atom("registerComponent"), false}),
                     Box<Function>(std::move(fn)),
                     MethodKind::Method,
                     /*is_static=*/true,
                     AccessModifier::Public,
                     /*is_abstract=*/false,
                     /*is_optional=*/false,
                     /*is_override=*/false};
  Class cls{};
  // The same text becomes the @objc argument and the class identifier below, so the two names
  // agree. Decorators are listed in the order they are pushed.
  cls.decorators.push_back(tk::make_call_with_ident_arg("objc", registrar));
  cls.decorators.push_back(Decorator{SourceSpan(), name("objcMembers")});
  cls.body.push_back(ClassMember(std::move(method)));
  cls.super_class = name("NSObject");
  return ClassDecl{Ident{SourceSpan(), Atom(registrar), false}, false, Box<Class>(std::move(cls))};
}

}  // namespace

ExprOrSpread make_labeled_arg(std::string_view label, Box<Expr> value) {
  // The label is an ordinary identifier on the left of an assignment expression, so a pass that
  // walks the tree meets an assignment here, not a special label node.
  return tk::arg(Box<Expr>(Expr(AssignExpr{SourceSpan(), AssignOperator::Assign, AssignLeft(name(label)), std::move(value)})));
}

ClassDecl make_ios_component_registrar(bool node_name_whole, std::string_view tag, std::string_view node_base,
                                       std::string_view component_class, std::string_view registrar) {
  // With node_base "Button" this gives "ButtonElementImpl", or "Button" unchanged when
  // node_name_whole is true.
  const std::string node_class = node_name_whole ? std::string(node_base) : std::string(node_base) + "ElementImpl";
  List<ExprOrSpread> kiv;
  kiv.push_back(make_labeled_arg("type", str(tag)));
  kiv.push_back(make_labeled_arg("nodeClazz", member_of(name(node_class), "constructor")));
  kiv.push_back(make_labeled_arg("componentCls", member_of(name(component_class), "self")));
  // The second call needs the same `type` argument, but the first one was moved into `kiv`, so a
  // new node is built from the tag.
  List<ExprOrSpread> ext;
  ext.push_back(make_labeled_arg("type", str(tag)));
  List<Stmt> body;
  body.push_back(engine_call("registerKivComponent", std::move(kiv)));
  body.push_back(engine_call("registerExtComponent", std::move(ext)));
  return registrar_class(registrar, std::move(body));
}

ClassDecl make_ios_element_registrar(std::string_view tag, std::string_view element_base, std::string_view registrar) {
  List<ExprOrSpread> args;
  args.push_back(make_labeled_arg("tagName", str(tag)));
  // The suffix is added unconditionally here, unlike for components: element_base "Rating" gives
  // elementCls = RatingElementImpl.self.
  args.push_back(make_labeled_arg("elementCls", member_of(name(std::string(element_base) + "ElementImpl"), "self")));
  List<Stmt> body;
  body.push_back(engine_call("registerElement", std::move(args)));
  return registrar_class(registrar, std::move(body));
}

}  // namespace zek::transforms
