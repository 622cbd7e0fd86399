/*
 * Turns a rest parameter into one typed by its element, and opens the body with an array copy
 * under the old name. For ...items: T[] the type becomes T, the parameter takes the camel-case
 * form of spread-items, and `let items = new Array(...)` goes first. The type changes on entering
 * the pattern, the name and body on leaving the function or arrow around it. Targets other than
 * Swift also get a Suppress decorator on functions, because the parameter's name changed.
 */
#include "transforms/common/rest_params.h"

#include <string>

#include "transforms/toolkit/build.h"
#include "utils/case_and_path.h"

namespace zek::transforms {

using namespace zek::ast;

namespace {

// The element type of T[], Array<T> or ZEKArray<T>.
const TsType* element_type(const TsType& t) {
  // Returns a pointer into t, or null when the type is none of these forms, as with an alias or an
  // Array with two arguments; the caller then leaves the type alone.
  if (const auto* arr = t.get_if<TsArrayType>()) return &*arr->elem_type;
  const auto* ref = t.get_if<TsTypeRef>();
  if (!ref || !ref->type_params || (*ref->type_params)->params.size() != 1) return nullptr;
  const auto* name = ref->type_name.get_if<Ident>();
  if (!name || (name->sym.str() != "Array" && name->sym.str() != "ZEKArray")) return nullptr;
  return &*(*ref->type_params)->params[0];
}

const Str* str_arg(const ExprOrSpread& a) {
  if (a.spread) return nullptr;
  const auto* lit = a.expr->get_if<Lit>();
  return lit ? lit->get_if<Str>() : nullptr;
}

void add_suppress(Function& f) {
  for (Decorator& d : f.decorators) {
    auto* call = d.expr->get_if<CallExpr>();
    if (!call) continue;
    auto* callee = call->callee.get_if<Box<Expr>>();
    const auto* id = callee ? (*callee)->get_if<Ident>() : nullptr;
    if (!id || id->sym.str() != "Suppress") continue;
    // An existing Suppress call is extended instead of adding a second decorator, and a warning it
    // already lists is not added again.
    for (const ExprOrSpread& a : call->args) {
      const Str* s = str_arg(a);
      if (s && s->value.str() == kRenamedParamWarning) return;
    }
    call->args.push_back(ExprOrSpread{std::nullopt, tk::str_expr({.span = SourceSpan(), .value = Atom(kRenamedParamWarning)})});
    return;
  }
  Box<Expr> call = tk::call({.span = SourceSpan(),
                             .callee = tk::ident_expr({.span = SourceSpan(), .name = Atom("Suppress")}),
                             .args = tk::args(tk::str_expr({.span = SourceSpan(), .value = Atom(kRenamedParamWarning)}))});
  f.decorators.push_back(Decorator{SourceSpan(), std::move(call)});
}

bool transformable(const Pat& arg) {
  const auto* id = arg.get_if<BindingIdent>();
  return id && id->id.sym.str() != kNoSpreadTransform;
}

}  // namespace

void lower_rest_param(TargetLanguage target, Pat& arg, List<Stmt>& body) {
  if (!transformable(arg)) return;
  Ident& id = arg.as<BindingIdent>().id;
  // Kept before the rename, since the copy in the body must be declared under the old name.
  const Atom old = id.sym;
  const Atom renamed(utils::kebab_to_camel_case("spread-" + std::string(old.str())));
  id.sym = renamed;
  // Outside Swift the star, Kotlin's spread operator, is written as part of the identifier's text,
  // so the name in this node is not a plain identifier.
  const Atom spread_arg = target == TargetLanguage::Swift ? renamed : Atom("*" + std::string(renamed.str()));
  Box<Expr> copy = tk::new_expr({.span = SourceSpan(),
                                 .callee = tk::ident_expr({.span = SourceSpan(), .name = Atom("Array")}),
                                 .args = tk::args(tk::ident_expr({.span = SourceSpan(), .name = spread_arg}))});
  body.insert(body.begin(), tk::var_decl({.span = SourceSpan(),
                                          .kind = VarDeclKind::Let,
                                          .name = tk::binding({.span = SourceSpan(), .name = old}),
                                          .init = std::move(copy)}));
}

// Runs for rest patterns in functions without a body too, so their type is reduced although
// leave_function does not rename them.
visit::Flow OverrideParamSuppressor::enter_rest_pat(RestPat& n) {
  if (!n.type_ann) return visit::Flow::Skip;
  if (const TsType* elem = element_type(*(*n.type_ann)->type_ann)) {
    // The element lies inside the type being replaced, so it is copied out first; assigning it
    // directly would read from a node that is being overwritten.
    TsType reduced = *elem;
    *(*n.type_ann)->type_ann = std::move(reduced);
  }
  return visit::Flow::Skip;
}

void OverrideParamSuppressor::leave_function(Function& n) {
  if (!n.body || n.params.empty()) return;
  auto* rest = n.params.back().pat.get_if<RestPat>();
  if (!rest) return;
  // Tested before lower_rest_param, which changes the name that transformable looks at.
  if (target_ != TargetLanguage::Swift && transformable(*rest->arg)) add_suppress(n);
  lower_rest_param(target_, *rest->arg, n.body->stmts);
}

void OverrideParamSuppressor::leave_arrow_expr(ArrowExpr& n) {
  if (n.params.empty()) return;
  auto* rest = n.params.back().get_if<RestPat>();
  if (!rest) return;
  // The copy needs a statement list, so an expression body first becomes a block that returns it:
  // (...xs) => xs.length gets { return xs.length; }. This happens even when the parameter's name
  // exempts it from the rename.
  if (auto* e = n.body->get_if<Box<Expr>>()) {
    List<Stmt> stmts;
    stmts.push_back(tk::return_stmt(SourceSpan(), std::move(*e)));
    *n.body = ArrowBody(tk::block(SourceSpan(), std::move(stmts)));
  }
  // The body is a block by now in either case, so the cast holds.
  lower_rest_param(target_, *rest->arg, n.body->as<BlockStmt>().stmts);
}

void lower_rest_params(List<ModuleItem>& items, TargetLanguage target) {
  OverrideParamSuppressor pass(target);
  for (auto& item : items) visit::visit_mut_with(item, pass);
}

}  // namespace zek::transforms
