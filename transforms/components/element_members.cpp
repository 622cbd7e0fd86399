/*
 * Builds syntax tree pieces for generated native component classes and does no parsing or output
 * itself. The central path is make_element_method: it takes a body-less method copy, has the
 * platform's body builder write a forwarding call, and returns the method with its signature kept.
 * Both body builders get their arguments from forward_call_args, so parameters are passed on alike
 * on Android and iOS. Nothing is shared between calls, and generated nodes mostly carry empty
 * source spans.
 */
#include "transforms/components/element_members.h"

#include "transforms/components/shapes.h"
#include "transforms/toolkit/build.h"
#include "transforms/toolkit/syntax_builders.h"

namespace zek::components {

using namespace zek::ast;

namespace {

Box<TsType> keyword(TsKeywordKind kind) { return Box<TsType>(TsType(TsKeywordType{SourceSpan(), kind})); }

// (getComponent() as NComponent), a safe cast unless `direct`.
Box<Expr> component_cast(bool direct, std::string_view component_base) {
  // The base name comes without its suffix: a base of Video casts to VideoComponent.
  TsAsExpr cast{SourceSpan(), !direct, call_expr(name_expr("getComponent"), List<ExprOrSpread>()),
                Box<TsType>(type_ref(std::string(component_base) + "Component"))};
  // Without the parentheses, the member access that follows would attach to the cast's type
  // instead of its result.
  return tk::paren(SourceSpan(), Box<Expr>(std::move(cast)));
}

Box<Expr> method_of(Box<Expr> obj, const Ident& method) { return member_expr(std::move(obj), method.sym.str()); }

}  // namespace

Param make_typed_param(std::string_view name, std::string_view type_name, bool nullable, bool with_unknown) {
  Opt<Box<TsTypeParamInstantiation>> args;
  if (with_unknown) {
    List<Box<TsType>> one;
    one.push_back(keyword(TsKeywordKind::TsUnknownKeyword));
    args = Box<TsTypeParamInstantiation>(TsTypeParamInstantiation{SourceSpan(), std::move(one)});
  }
  TsType type(TsTypeRef{SourceSpan(), TsEntityName(name_ident(type_name)), std::move(args)});
  // The union goes around the finished type, arguments included: AbsVContainer with both flags set
  // becomes AbsVContainer<unknown> | null, not AbsVContainer<unknown | null>.
  if (nullable) {
    List<Box<TsType>> members;
    members.push_back(Box<TsType>(std::move(type)));
    members.push_back(keyword(TsKeywordKind::TsNullKeyword));
    type = TsType(TsUnionOrIntersectionType(TsUnionType{SourceSpan(), std::move(members)}));
  }
  return param(Pat(BindingIdent{name_ident(name), type_ann(std::move(type))}));
}

ClassMember make_default_style_method(const DefaultStyles& styles) {
  // Elements are optional because an array literal may have holes; here every slot is filled, one
  // two-string array per style, in map order.
  List<Opt<ExprOrSpread>> pairs;
  pairs.reserve(styles.size());
  for (const auto& [name, value] : styles) {
    List<Opt<ExprOrSpread>> pair;
    pair.push_back(tk::arg(str_expr(name)));
    pair.push_back(tk::arg(str_expr(value)));
    pairs.push_back(tk::arg(Box<Expr>(ArrayLit{SourceSpan(), std::move(pair)})));
  }
  Box<Expr> map = tk::new_expr(
      {.span = SourceSpan(), .callee = name_expr("Map"), .args = tk::args(Box<Expr>(ArrayLit{SourceSpan(), std::move(pairs)}))});
  List<Stmt> body;
  body.push_back(tk::return_stmt(SourceSpan(), std::move(map)));
  Function fn = function(List<Param>(), block(std::move(body)));
  fn.return_type = Box<TsTypeAnn>(tk::make_string_optional_any_map_type_ann());
  ClassMethod m = method("getDefaultStyle", std::move(fn));
  m.is_override = true;
  return ClassMember(std::move(m));
}

List<ExprOrSpread> forward_call_args(const List<Param>& params) {
  List<ExprOrSpread> args;
  for (const Param& p : params) {
    const Pat& pat = p.pat;
    if (const auto* id = pat.get_if<BindingIdent>()) {
      args.push_back(tk::arg(Box<Expr>(id->id)));
    } else if (const auto* assign = pat.get_if<AssignPat>()) {
      // Only the name is forwarded. The element method keeps the default in its own parameter
      // list, so the value is already settled when the call runs. For (a, b = 1, ...rest) the
      // arguments are a, b, ...rest.
      if (const auto* left = assign->left->get_if<BindingIdent>()) args.push_back(tk::arg(Box<Expr>(left->id)));
    } else if (const auto* rest = pat.get_if<RestPat>()) {
      // The collected arguments go on as they came: spread into the forwarded call.
      if (const auto* arg = rest->arg->get_if<BindingIdent>())
        args.push_back(ExprOrSpread{SourceSpan(), Box<Expr>(arg->id)});
    }
  }
  // The names are new identifiers of the same text, without the parameters' positions.
  for (auto& a : args) {
    // Each branch above pushes an identifier expression, so this unchecked access holds; a new
    // branch pushing anything else would break it.
    Ident& id = a.expr->as<Ident>();
    id = name_ident(id.sym.str());
  }
  return args;
}

List<Stmt> make_kotlin_element_method_body(bool direct, std::string_view component_base, const Ident& method,
                                           const List<Param>& params) {
  List<Stmt> out;
  if (direct) {
    Box<Expr> call = call_expr(method_of(component_cast(true, component_base), method), forward_call_args(params));
    out.push_back(tk::return_stmt(SourceSpan(), std::move(call)));
    return out;
  }
  // The optional chain belongs with the safe cast: when the component is not of the expected type,
  // the cast gives null and the queued call is skipped.
  Box<Expr> chained(OptChainExpr{SourceSpan(), SourceSpan(),
                                 Box<OptChainTarget>(OptChainTarget(
                                     MemberExpr{SourceSpan(), component_cast(false, component_base),
                                                MemberKey(name_ident(method.sym.str()))}))});
  List<Stmt> closure;
  closure.push_back(tk::expr_stmt(SourceSpan(), call_expr(std::move(chained), forward_call_args(params))));
  Box<Expr> queue = call_expr(member_expr(name_expr("KivSDKEngine"), "getQueueManager"), List<ExprOrSpread>());
  Box<Expr> task = tk::arrow({.span = SourceSpan(), .params = {}, .body = ArrowBody(block(std::move(closure)))});
  out.push_back(tk::expr_stmt(SourceSpan(), call_expr(member_expr(std::move(queue), "runOnUIQueue"), tk::args(std::move(task)))));
  return out;
}

// The first two parameters are unused but keep the signature equal to ElementBodyBuilder, so
// either platform's builder can be passed to make_element_method.
List<Stmt> make_swift_element_method_body(bool, std::string_view, const Ident& method, const List<Param>& params) {
  Box<Expr> target = member_expr(tk::this_expr(SourceSpan()), "targetComponent");
  List<Stmt> out;
  out.push_back(tk::return_stmt(SourceSpan(), call_expr(method_of(std::move(target), method), forward_call_args(params))));
  return out;
}

std::optional<ClassMember> make_element_method(std::string_view component_name, bool element_body_flag,
                                               ClassMethod method, ElementBodyBuilder body_builder) {
  const auto* key = method.key.get_if<Ident>();
  if (!key) return std::nullopt;
  Function& source = *method.function;
  // The parameters are copied, not moved, because the body builder reads the same list within this
  // expression and argument evaluation order is not fixed. The remaining fields are moved only
  // after the body exists.
  Function fn = function(source.params, block(body_builder(element_body_flag, component_name, *key, source.params)));
  fn.decorators = std::move(source.decorators);
  fn.type_params = std::move(source.type_params);
  fn.return_type = std::move(source.return_type);
  fn.is_generator = source.is_generator;
  fn.is_async = source.is_async;
  fn.is_throws = source.is_throws;
  // This replaces the function that source refers to, so source must not be read from here on.
  method.function = Box<Function>(std::move(fn));
  method.span = SourceSpan();
  return ClassMember(std::move(method));
}

bool is_native_component_class(const Atom& class_name, const Expr* super_class,
                               const TsTypeParamInstantiation* super_type_args) {
  std::string_view name = class_name.str();
  if (name.size() < 9 || !name.ends_with("Component")) return false;
  const auto* base = super_class ? super_class->get_if<Ident>() : nullptr;
  if (!base || (base->sym.str() != "ZEKComponent" && base->sym.str() != "ZEKContainer")) return false;
  // Only the presence of type arguments is tested, not what they are; the generator puts the
  // component's view type there.
  return super_type_args != nullptr;
}

}  // namespace zek::components
