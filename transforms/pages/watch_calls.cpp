#include "transforms/pages/watch_calls.h"

#include "transforms/common/param_shapes.h"
#include "transforms/components/shapes.h"
#include "transforms/pages/object_items.h"
#include "transforms/toolkit/build.h"
#include "transforms/toolkit/syntax_builders.h"
#include "utils/prop_names.h"

namespace zek::pages {

using namespace zek::ast;

Box<Expr> typed_watch_callback(const Function& fn, const TsTypeAnn* member_type) {
  Box<Function> copy(fn);
  copy->decorators.clear();
  if (member_type)
    for (Param& p : copy->params)
      if (auto* id = p.pat.get_if<BindingIdent>(); id && !id->type_ann) id->type_ann = Box<TsTypeAnn>(*member_type);
  return Box<Expr>(FnExpr{std::nullopt, std::move(copy)});
}

Box<Expr> watch_source_getter(std::string name, SourceSpan span) {
  List<Stmt> body;
  body.push_back(tk::return_stmt(span, Box<Expr>(tk::make_member_chain_from_path("this." + name, span))));
  Function fn = components::function(List<Param>(), tk::block(span, std::move(body)));
  fn.span = span;
  fn.return_type = Box<TsTypeAnn>(tk::make_optional_any_type_ann());
  return Box<Expr>(FnExpr{std::nullopt, Box<Function>(std::move(fn))});
}

std::optional<std::pair<Box<Expr>, std::optional<Box<Expr>>>> watch_callback_and_options(
    const Expr& handler, const TsTypeAnn* member_type, components::Refusals& refusals) {
  using Result = std::pair<Box<Expr>, std::optional<Box<Expr>>>;
  if (const auto* fn = handler.get_if<FnExpr>()) return Result{typed_watch_callback(*fn->function, member_type), std::nullopt};
  if (const auto* arrow = handler.get_if<ArrowExpr>())
    return Result{typed_watch_callback(transforms::arrow_to_function(*arrow), member_type), std::nullopt};
  if (const auto* lit = handler.get_if<Lit>()) {
    const auto* s = lit->get_if<Str>();
    if (!s) return std::nullopt;
    return Result{components::name_expr(s->value.str()), std::nullopt};
  }
  const auto* object = handler.get_if<ObjectLit>();
  if (!object) return std::nullopt;
  std::optional<Box<Expr>> callback;
  List<ObjectLitItem> kept;
  for (const ObjectLitItem& item : object->props) {
    auto e = keyed_entry(item, refusals);
    if (!e) continue;
    if (!e->key) return std::nullopt;
    const std::string& key = *e->key;
    const KeyValueProp* kv = e->kv;
    if (key == "handler") {
      if (e->method) callback = typed_watch_callback(*e->method->function, member_type);
      else if (const auto* fn = kv->value->get_if<FnExpr>()) callback = typed_watch_callback(*fn->function, member_type);
      continue;
    }
    if (!kv) continue;
    const auto* lit = kv->value->get_if<Lit>();
    const auto* b = lit ? lit->get_if<Bool>() : nullptr;
    const bool keep = ((key == "deep" || key == "immediate") && b && b->value) || (key == "flush" && lit && lit->is<Str>());
    if (keep) kept.push_back(ObjectLitItem(Box<Prop>(Prop(KeyValueProp{kv->key, kv->value}))));
  }
  if (!callback) return std::nullopt;
  Box<Expr> options(TsAsExpr{SourceSpan(), false, Box<Expr>(ObjectLit{SourceSpan(), std::move(kept)}),
                             Box<TsType>(components::type_ref("WatchOptions"))});
  return Result{std::move(*callback), std::move(options)};
}

std::optional<Stmt> gen_watch_call_stmt(std::string name, const Expr& handler, const TsTypeAnn* member_type,
                                        SourceSpan span, components::Refusals& refusals) {
  auto found = watch_callback_and_options(handler, member_type, refusals);
  if (!found) return std::nullopt;
  List<ExprOrSpread> args;
  args.push_back(tk::arg(watch_source_getter(std::move(name), span)));
  args.push_back(tk::arg(std::move(found->first)));
  if (found->second) args.push_back(tk::arg(std::move(*found->second)));
  Box<Expr> callee = tk::member({.span = span, .obj = tk::this_expr(span), .prop = Atom("$watch")});
  return tk::expr_stmt(span, tk::call({.span = span, .callee = std::move(callee), .args = std::move(args)}));
}

List<Stmt> gen_watch_stmts(std::string name, const Expr& handler, const TsTypeAnn* member_type, SourceSpan span,
                           components::Refusals& refusals) {
  List<Stmt> out;
  if (const auto* array = handler.get_if<ArrayLit>()) {
    for (const Opt<ExprOrSpread>& elem : array->elems)
      if (elem)
        if (auto s = gen_watch_call_stmt(name, *elem->expr, member_type, span, refusals)) out.push_back(std::move(*s));
    return out;
  }
  if (auto s = gen_watch_call_stmt(std::move(name), handler, member_type, span, refusals)) out.push_back(std::move(*s));
  return out;
}

}  // namespace zek::pages
