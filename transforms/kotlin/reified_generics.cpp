/*
 * Makes generic functions keep their type arguments at run time, by turning casts to a type
 * parameter into calls that take a type token. ReifiedGenericMarker hands functions and methods to
 * mark_reified_generic, which runs GenericTypeTokenRewriter over the body, adds the decorators
 * that turn out to be needed and puts the token constants at the top. A function that was declared
 * inline then goes through LambdaReturnLabeler, which casts function arguments to their types and
 * labels returns. The casts must be rewritten before the decorators are decided, because that walk
 * is what sets needs_reified.
 */
#include "transforms/kotlin/reified_generics.h"

#include <algorithm>

#include "transforms/kotlin/async_functions.h"
#include "transforms/toolkit/build.h"
#include "transforms/toolkit/syntax_builders.h"
#include "utils/expr_predicates.h"

namespace zek::kotlin {

using namespace zek::ast;

namespace {

TsType type_ref(std::string_view name) { return toolkit::make_ts_type_ref(name, SourceSpan()); }

// Looks through parentheses, but in a union only for a direct null member: T | null is nullable, T
// | undefined is not.
bool is_nullable_type(const TsType& t) {
  if (t.is<TsOptionalType>()) return true;
  if (const auto* p = t.get_if<TsParenthesizedType>()) return is_nullable_type(*p->type_ann);
  if (const auto* u = t.get_if<TsUnionOrIntersectionType>()) {
    if (const auto* un = u->get_if<TsUnionType>()) {
      for (const auto& m : un->types) {
        const auto* kw = m->get_if<TsKeywordType>();
        if (kw && kw->kind == TsKeywordKind::TsNullKeyword) return true;
      }
    }
  }
  return false;
}

// const genericTypeT = object : io.tarvex.zek.gson.reflect.TypeToken<T>() {}.type
Stmt token_decl(const std::string& name) {
  // The constant's name, genericTypeT for T, has to match the one
  // GenericTypeTokenRewriter::leave_expr passes as the second argument of its call.
  List<Box<TsType>> targs;
  targs.push_back(Box<TsType>(type_ref(name)));
  Box<Expr> path(toolkit::make_member_chain_from_path("io.tarvex.zek.gson.reflect.TypeToken", SourceSpan()));
  Box<Expr> super_call(Expr(CallExpr{SourceSpan(), CallTarget(std::move(path)), List<ExprOrSpread>(),
                                     Box<TsTypeParamInstantiation>(TsTypeParamInstantiation{SourceSpan(), std::move(targs)})}));
  Class cls{SourceSpan(), List<Decorator>(), List<ClassMember>(), List<ClassMember>(), std::move(super_call), false,
            std::nullopt, std::nullopt, List<TsExprWithTypeArgs>()};
  Box<Expr> class_expr(Expr(ClassExpr{std::nullopt, Box<Class>(std::move(cls))}));
  return tk::var_decl({.span = SourceSpan(),
                       .kind = VarDeclKind::Const,
                       .name = tk::binding({.span = SourceSpan(), .name = Atom("genericType" + name)}),
                       .init = tk::member({.span = SourceSpan(), .obj = std::move(class_expr), .prop = Atom("type")})});
}

bool keyword_decorator_is(const Decorator& d, std::string_view word) {
  auto id = utils::as_keyword_call_ident(d);
  return id && id->sym.str() == word;
}

// The function type's parameter for pattern `p`. A destructuring pattern has no single name, so it
// gets one from its position: [a, b]: P in first place becomes _arg0: P. Without a type
// annotation, or for another kind of pattern, there is no result.
std::optional<TsFnTypeParam> fn_type_param(const Pat& p, size_t index) {
  switch (p.kind()) {
    case Pat::Kind::Ident: return TsFnTypeParam(p.as<BindingIdent>());
    case Pat::Kind::Array: {
      const auto& a = p.as<ArrayPat>();
      if (!a.type_ann) return std::nullopt;
      return TsFnTypeParam(BindingIdent{Ident{SourceSpan(), Atom("_arg" + std::to_string(index)), false}, a.type_ann});
    }
    case Pat::Kind::Object: {
      const auto& o = p.as<ObjectPat>();
      if (!o.type_ann) return std::nullopt;
      return TsFnTypeParam(BindingIdent{Ident{SourceSpan(), Atom("_arg" + std::to_string(index)), false}, o.type_ann});
    }
    default: return std::nullopt;
  }
}

List<Param> pats_to_params(const List<Pat>& pats) {
  List<Param> out;
  out.reserve(pats.size());
  for (const Pat& p : pats) out.push_back(Param{SourceSpan(), List<Decorator>(), p});
  return out;
}

}  // namespace

// The name of the first plain type reference found from the left, through optional, parenthesized
// and union types: T | null gives T. Type arguments are not searched, so List<T> gives List, and a
// type with no such reference gives an empty string.
std::string first_type_ref_name(const TsType& t) {
  if (const auto* ref = t.get_if<TsTypeRef>()) {
    const auto* id = ref->type_name.get_if<Ident>();
    return id ? std::string(id->sym.str()) : std::string();
  }
  if (const auto* o = t.get_if<TsOptionalType>()) return first_type_ref_name(*o->type_ann);
  if (const auto* p = t.get_if<TsParenthesizedType>()) return first_type_ref_name(*p->type_ann);
  if (const auto* u = t.get_if<TsUnionOrIntersectionType>()) {
    if (const auto* un = u->get_if<TsUnionType>()) {
      for (const auto& m : un->types)
        if (std::string n = first_type_ref_name(*m); !n.empty()) return n;
    }
  }
  return {};
}

// Works on copies, so the arrow stays intact. An expression body gets a block of its own: x => x +
// 1 becomes a function with { return x + 1 }.
Function arrow_to_function(const ArrowExpr& arrow) {
  BlockStmt body;
  if (const auto* b = arrow.body->get_if<BlockStmt>()) {
    body = *b;
  } else {
    List<Stmt> stmts;
    stmts.push_back(tk::return_stmt(SourceSpan(), arrow.body->as<Box<Expr>>()));
    body = BlockStmt{SourceSpan(), std::move(stmts)};
  }
  return Function{pats_to_params(arrow.params), List<Decorator>(), arrow.span, std::move(body), arrow.is_generator,
                  arrow.is_async, arrow.is_throws, arrow.type_params, arrow.return_type};
}

// One parameter that cannot be typed gives up the whole type, since a shorter parameter list would
// describe another function. An undeclared return type is written as void.
std::optional<TsType> fn_type_from_params(const List<Param>& params, const Opt<Box<TsTypeAnn>>& return_type) {
  List<TsFnTypeParam> out;
  for (size_t i = 0; i < params.size(); ++i) {
    auto p = fn_type_param(params[i].pat, i);
    if (!p) return std::nullopt;
    out.push_back(std::move(*p));
  }
  Box<TsTypeAnn> ret = return_type ? *return_type
                                   : Box<TsTypeAnn>(TsTypeAnn{SourceSpan(), Box<TsType>(TsType(TsKeywordType{
                                                                               SourceSpan(), TsKeywordKind::TsVoidKeyword}))});
  return TsType(TsFnOrConstructorType(TsFnType{SourceSpan(), std::move(out), std::nullopt, std::move(ret)}));
}

// An empty name is what first_type_ref_name gives for a type without a reference, and is no
// parameter.
bool GenericTypeTokenRewriter::is_type_param(const std::string& name) const {
  return !name.empty() && std::find(type_param_names.begin(), type_param_names.end(), name) != type_param_names.end();
}

void GenericTypeTokenRewriter::leave_expr(Expr& n) {
  auto* as = n.get_if<TsAsExpr>();
  if (!as) return;
  // The name is copied into a string here, as `as` points into n and is gone once n is replaced.
  std::string t = first_type_ref_name(*as->type_ann);
  if (!is_type_param(t)) return;
  needs_reified = true;
  TsType arg = type_ref(t);
  // Nullability goes into the type argument alone; the token is that of the bare parameter. So x
  // as T | null becomes ZEKObject.toGenericType<T?>(x, genericTypeT).
  if (is_nullable_type(*as->type_ann)) arg = TsType(TsOptionalType{SourceSpan(), Box<TsType>(std::move(arg))});
  List<Box<TsType>> targs;
  targs.push_back(Box<TsType>(std::move(arg)));
  Box<Expr> callee = tk::member({.span = SourceSpan(),
                                 .obj = tk::ident_expr({.span = SourceSpan(), .name = Atom("ZEKObject")}),
                                 .prop = Atom("toGenericType")});
  Box<Expr> value = std::move(as->expr);
  n = Expr(CallExpr{SourceSpan(), CallTarget(std::move(callee)),
                    tk::args(std::move(value), tk::ident_expr({.span = SourceSpan(), .name = Atom("genericType" + t)})),
                    Box<TsTypeParamInstantiation>(TsTypeParamInstantiation{SourceSpan(), std::move(targs)})});
  // Casts to the same parameter share one constant. The cast itself is already rewritten at this
  // point, so returning early loses nothing.
  for (const auto& d : token_decls)
    if (d.first == t) return;
  token_decls.emplace_back(t, token_decl(t));
}

// Finds uses that need a reified parameter without any cast, such as JSON.parse<T>(s) or
// kiv_request<T>(...). The call is left unchanged and only needs_reified is set. The arguments are
// walked first, so a cast inside them may already have settled it.
void GenericTypeTokenRewriter::visit_mut_call_expr(CallExpr& n) {
  visit::visit_mut_children_with(n, *this);
  if (needs_reified || !n.type_args || (*n.type_args)->params.size() != 1) return;
  const auto* callee = n.callee.get_if<Box<Expr>>();
  if (!callee) return;
  bool runtime_use = false;
  if (const auto* id = (*callee)->get_if<Ident>()) runtime_use = id->sym.str() == "kiv_request";
  else if (const auto* m = (*callee)->get_if<MemberExpr>()) {
    const auto* obj = m->obj->get_if<Ident>();
    runtime_use = obj && obj->sym.str() == "JSON";
  }
  if (runtime_use && is_type_param(first_type_ref_name(*(*n.type_args)->params[0]))) needs_reified = true;
}

// Acts on a function with type parameters and a body, either for every such function when
// `inline_reified` is set, or only where both decorators are already written.
void mark_reified_generic(Function& f, bool inline_reified) {
  if (!f.type_params || (*f.type_params)->params.empty()) return;
  bool has_reified = false, has_inline = false;
  for (const Decorator& d : f.decorators) {
    has_reified = has_reified || keyword_decorator_is(d, "reified");
    has_inline = has_inline || keyword_decorator_is(d, "inline");
  }
  if (!f.body) return;
  if (!inline_reified && !(has_reified && has_inline)) return;
  std::vector<std::string> names;
  for (const TsTypeParam& p : (*f.type_params)->params) names.emplace_back(p.name.sym.str());
  // Only this function's own parameters are known to the rewriter; a cast to a type parameter of
  // an enclosing class is left alone.
  GenericTypeTokenRewriter tokens(std::move(names));
  visit::visit_mut_with(f.body->stmts, tokens);
  // Without inline_reified both decorators are present by the check above, so there is nothing to
  // add. Each is tested separately, so that one already written is not doubled.
  if (inline_reified && tokens.needs_reified) {
    if (!has_inline) f.decorators.push_back(toolkit::make_keyword_decorator(false, "inline"));
    if (!has_reified) f.decorators.push_back(toolkit::make_keyword_decorator(false, "reified"));
  }
  // The constants open the body in the order their type parameters were first cast to.
  List<Stmt>& stmts = f.body->stmts;
  // Room is made once with empty statements, which are then overwritten: two constants before a
  // body [s] give [empty, empty, s] and then [first, second, s]. Inserting them one by one at the
  // front would reverse their order.
  stmts.insert(stmts.begin(), tokens.token_decls.size(), Stmt(EmptyStmt{SourceSpan()}));
  for (size_t i = 0; i < tokens.token_decls.size(); ++i) stmts[i] = std::move(tokens.token_decls[i].second);
  // has_inline tells what the function was declared with; it was read before the decorators were
  // added above.
  if (has_inline) {
    LambdaReturnLabeler labeler;
    visit::visit_mut_with(f.body->stmts, labeler);
  }
}

visit::Flow ReifiedGenericMarker::enter_function(Function& n) {
  mark_reified_generic(n, inline_reified_);
  return visit::Flow::Skip;
}

// Skipping the children keeps the method's function from being handed to enter_function as well,
// after it has been handled here.
visit::Flow ReifiedGenericMarker::enter_class_method(ClassMethod& n) {
  mark_reified_generic(*n.function, inline_reified_);
  return visit::Flow::Skip;
}

// The arrow is replaced on the way in, so that the walk goes on into the new function and
// visit_mut_function can put the label among its decorators.
void LambdaReturnLabeler::enter_expr(Expr& n) {
  auto* arrow = n.get_if<ArrowExpr>();
  if (!arrow) return;
  Function f = arrow_to_function(*arrow);
  n = Expr(FnExpr{std::nullopt, Box<Function>(std::move(f))});
}

// Casts each function argument to its own function type, then walks the callee and the arguments
// by hand, as this override takes the place of the default walk. The types are read first, while
// arrows still stand as arrows; enter_expr converts them afterwards, under the cast.
void LambdaReturnLabeler::visit_mut_call_expr(CallExpr& n) {
  for (ExprOrSpread& a : n.args) {
    Expr& e = *a.expr;
    std::optional<TsType> type;
    if (const auto* arrow = e.get_if<ArrowExpr>()) type = fn_type_from_params(pats_to_params(arrow->params), arrow->return_type);
    else if (const auto* fn = e.get_if<FnExpr>()) type = fn_type_from_params(fn->function->params, fn->function->return_type);
    // Arguments that are no functions, and functions with a parameter that cannot be typed, stay
    // without a cast.
    if (!type) continue;
    Box<Expr> inner = std::move(a.expr);
    a.expr = Box<Expr>(Expr(TsAsExpr{SourceSpan(), false, std::move(inner), Box<TsType>(std::move(*type))}));
  }
  if (auto* callee = n.callee.get_if<Box<Expr>>()) visit_mut_expr(**callee);
  for (ExprOrSpread& a : n.args) visit_mut_expr(*a.expr);
}

// Inner functions are finished before the one around them and so take the earlier labels: lambda,
// then lambda1, lambda2. A function without a declared return type gets none.
void LambdaReturnLabeler::visit_mut_function(Function& n) {
  visit::visit_mut_children_with(n, *this);
  if (!n.body || !n.return_type) return;
  std::string label = lambda_count == 0 ? "lambda" : "lambda" + std::to_string(lambda_count);
  ReturnLabelRewriter returns(label);
  visit::visit_mut_with(n.body->stmts, returns);
  // The number moves on only when a return took the label, so an unused label is offered to the
  // next function.
  if (!returns.used) return;
  ++lambda_count;
  n.decorators.push_back(toolkit::make_call_with_str_arg("label", label));
}

void mark_reified_generics(Module& module, bool inline_reified) {
  ReifiedGenericMarker pass(inline_reified);
  visit::visit_mut_with(module, pass);
}

}  // namespace zek::kotlin
