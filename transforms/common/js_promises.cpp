/*
 * Derives missing return types from the object literals that functions return.
 * derive_promise_return_types walks the items with one JsPromiseTransform, whose enter hooks pass
 * each function to rewrite_function; that asks returned_type_name about the return statements and
 * attaches the result. The hooks answer Descend, so declarations nested in a body are reached too.
 */
#include "transforms/common/js_promises.h"

#include <optional>

#include "transforms/toolkit/build.h"
#include "utils/expr_predicates.h"

namespace zek::transforms {

using namespace zek::ast;

namespace {

// The type name a returned value gives: the plain name of a cast object literal, the
// configured name of a plain one (empty when none is configured), nothing for other values.
std::optional<Atom> returned_type_name(const Expr& value, std::string_view type_name) {
  const Expr& v = utils::without_parens(value);
  if (v.is<ObjectLit>()) return Atom(type_name);
  const auto* cast = v.get_if<TsAsExpr>();
  // Parentheses are also stripped inside the cast, so `return ({...}) as Point` gives Point.
  if (!cast || !utils::without_parens(*cast->expr).is<ObjectLit>()) return std::nullopt;
  const auto* ref = cast->type_ann->get_if<TsTypeRef>();
  // Type arguments disqualify the cast, as does a qualified name below: `as Box<T>` and `as
  // ns.Point` give no name.
  if (!ref || ref->type_params) return std::nullopt;
  const auto* name = ref->type_name.get_if<Ident>();
  if (!name) return std::nullopt;
  return name->sym;
}

Box<TsType> type_ref(Atom name, Opt<Box<TsTypeParamInstantiation>> args) {
  return Box<TsType>(
      TsType(TsTypeRef{SourceSpan(), TsEntityName(tk::ident({.span = SourceSpan(), .name = name})), std::move(args)}));
}

}  // namespace

void JsPromiseTransform::rewrite_function(Function& f, std::string_view type_name, bool promise) {
  // A declared type is never replaced.
  if (!f.body || f.return_type) return;
  const auto& stmts = f.body->stmts;
  for (auto it = stmts.rbegin(); it != stmts.rend(); ++it) {
    const auto* ret = it->get_if<ReturnStmt>();
    if (!ret || !ret->arg) continue;
    auto name = returned_type_name(**ret->arg, type_name);
    // No name moves the search on to the return before this one, while an empty name ends it, even
    // if an earlier return has a named cast.
    if (!name) continue;
    if (name->str().empty()) return;
    Box<TsType> type = type_ref(*name, std::nullopt);
    // An async function ending in `return {...} as Point` gets Promise<Point>, or plain Point when
    // the switch is off.
    if (promise && f.is_async) {
      TsTypeParamInstantiation args{SourceSpan(), {}};
      args.params.push_back(std::move(type));
      type = type_ref(Atom("Promise"), Box<TsTypeParamInstantiation>(std::move(args)));
    }
    f.return_type = Box<TsTypeAnn>(TsTypeAnn{SourceSpan(), std::move(type)});
    return;
  }
}

visit::Flow JsPromiseTransform::enter_fn_decl(FnDecl& n) {
  rewrite_function(*n.function, type_name_, promise_);
  return visit::Flow::Descend;
}

visit::Flow JsPromiseTransform::enter_class_method(ClassMethod& n) {
  rewrite_function(*n.function, type_name_, promise_);
  return visit::Flow::Descend;
}

void derive_promise_return_types(List<ModuleItem>& items, std::string type_name, bool promise) {
  JsPromiseTransform pass(std::move(type_name), promise);
  for (auto& item : items) visit::visit_mut_with(item, pass);
}

}  // namespace zek::transforms
