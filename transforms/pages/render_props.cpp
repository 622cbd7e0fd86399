/*
 * Rewrites the props objects of h(...) calls into _zM([["key", value], ...]) calls, in place.
 * KvueSetupExprRewriter finds the calls and starts a KvueExprRewriter on the second argument,
 * which replaces object literals on the way out of the tree. What cannot become a map entry is
 * reported to the shared refusals and left out, while the rest of the object is still converted.
 */
#include "transforms/pages/render_props.h"

#include "ast/span.h"
#include "transforms/components/shapes.h"
#include "transforms/pages/object_items.h"
#include "transforms/toolkit/build.h"
#include "transforms/toolkit/syntax_builders.h"

namespace zek::pages {

using namespace zek::ast;

namespace {

Box<Expr> pair(std::string_view key, Box<Expr> value) {
  List<Opt<ExprOrSpread>> two;
  two.push_back(tk::arg(components::str_expr(key)));
  two.push_back(tk::arg(std::move(value)));
  return Box<Expr>(ArrayLit{SourceSpan(), std::move(two)});
}

}  // namespace

void KvueSetupExprRewriter::visit_mut_call_expr(CallExpr& n) {
  // Children go first, so in `h("a", { b: h("c", { d: 1 }) })` the inner call already holds its
  // map when the outer props are converted.
  visit::visit_mut_children_with(n, *this);
  const auto* callee = n.callee.get_if<Box<Expr>>();
  const auto* id = callee ? (*callee)->get_if<Ident>() : nullptr;
  if (!id || id->sym.str() != "h" || n.args.size() < 2 || !n.args[1].expr->is<ObjectLit>()) return;
  KvueExprRewriter props(refusals_);
  visit::visit_mut_with(*n.args[1].expr, props);
}

void KvueExprRewriter::visit_mut_ts_as_expr(TsAsExpr& n) {
  // A typed literal stays a literal; only what its entries hold is converted.
  if (auto* object = n.expr->get_if<ObjectLit>()) visit::visit_mut_with(object->props, *this);
}

// Runs after the children of the node, so object literals among the values are already maps when
// they are moved into the pairs.
void KvueExprRewriter::leave_expr(Expr& n) {
  auto* object = n.get_if<ObjectLit>();
  if (!object) return;
  List<Opt<ExprOrSpread>> pairs;
  for (ObjectLitItem& item : object->props) {
    auto* prop = item.get_if<Box<Prop>>();
    if (!prop) {
      refuse_spread(*item.as<SpreadElement>().expr, "an object of an element's props", refusals_);
      continue;
    }
    Prop& p = **prop;
    if (p.is<GetterProp>() || p.is<SetterProp>() || p.is<GetterAndSetterProp>()) {
      refusals_.add("an accessor in an object of an element's props has no entry of the map it becomes: write its value",
                    span_of(p));
    } else if (auto* shorthand = p.get_if<Ident>()) {
      // `{ a }` becomes ["a", a]: the name serves as both key and value.
      pairs.push_back(tk::arg(pair(shorthand->sym.str(), Box<Expr>(*shorthand))));
    } else if (auto* kv = p.get_if<KeyValueProp>()) {
      if (auto key = components::key_text_or_refuse(kv->key, span_of(p), refusals_))
        pairs.push_back(tk::arg(pair(*key, std::move(kv->value))));
    } else if (auto* m = p.get_if<MethodProp>()) {
      // `{ f() {} }` becomes ["f", function () {}], an anonymous function expression that takes
      // over the method's function.
      if (auto key = components::key_text_or_refuse(m->key, span_of(p), refusals_))
        pairs.push_back(tk::arg(pair(*key, Box<Expr>(FnExpr{std::nullopt, std::move(m->function)}))));
    }
  }
  // Has to be read before `pairs` is moved into the call. An empty map has no entries to show its
  // types, so it gets them as explicit type arguments.
  const bool empty = pairs.empty();
  Box<Expr> map = components::call_expr(components::name_expr("_zM"),
                                        tk::args(Box<Expr>(ArrayLit{SourceSpan(), std::move(pairs)})));
  if (empty)
    map->as<CallExpr>().type_args =
        Box<TsTypeParamInstantiation>(tk::make_string_keyed_type_args(tk::make_optional_any_type()));
  // Overwrites the node that `object` points into, so nothing may use `object` after this.
  n = std::move(*map);
}

void rewrite_render_props(Function& fn, components::Refusals& refusals) {
  KvueSetupExprRewriter pass(refusals);
  visit::visit_mut_with(fn, pass);
  if (visit::take_walk_too_deep()) refusals.add(visit::kTooDeeplyNested, fn.span);
}

}  // namespace zek::pages
