/*
 * Turns object literals and map-constructor calls into the pair form Kotlin takes, in two separate
 * walks over a module. The wrapping walk puts a map call around a bare object literal; the
 * rewriting walk then takes the literal argument of such a call apart into pairs. Wrapping has to
 * run first, since a literal wrapped after the rewrite would keep its braces. Both change a node
 * on leaving it, so nested literals are finished before the outer one moves them.
 */
#include "transforms/kotlin/map_literals.h"

#include <charconv>
#include <fmt/format.h>

#include "ast/span.h"
#include "transforms/toolkit/build.h"
#include "utils/expr_predicates.h"
#include "utils/prop_names.h"

namespace zek::kotlin {

using namespace zek::ast;

namespace {

// The name of a map-constructor callee (_zM, zekMapOf), or empty.
std::string_view map_of_callee(const CallExpr& call) {
  const auto* callee = call.callee.get_if<Box<Expr>>();
  if (!callee) return {};
  const auto* id = (*callee)->get_if<Ident>();
  if (!id || !utils::is_map_of_fn_name(id->sym.str())) return {};
  return id->sym.str();
}

Box<Expr> entry_pair(Box<Expr> key, Box<Expr> value) {
  // Kotlin's infix `to` binds tighter than comparison, equality and logical operators: without the
  // parentheses, `"a" to x > 1` would read as `("a" to x) > 1`.
  if (value->is<BinExpr>()) value = tk::paren(SourceSpan(), std::move(value));
  return Box<Expr>(Expr(AssignExpr{SourceSpan(), AssignOperator::To, AssignLeft(std::move(key)), std::move(value)}));
}

Box<Expr> str_key(Atom value, SourceSpan span, Opt<SharedText> raw = std::nullopt) {
  return Box<Expr>(Expr(Lit(Str{span, std::move(value), std::move(raw)})));
}

}  // namespace

bool has_map_entry(const ObjectLitItem& item) {
  const auto* boxed = item.get_if<Box<Prop>>();
  return boxed && ((*boxed)->is<Ident>() || (*boxed)->is<KeyValueProp>());
}

// Call it only where has_map_entry holds: whatever is not a shorthand name is read here as a key
// with a value. A shorthand `{a}` gives `"a" to a`, its name serving as both key text and value.
ExprOrSpread take_map_entry(ObjectLitItem& item) {
  Prop& p = *item.as<Box<Prop>>();
  if (const auto* id = p.get_if<Ident>()) {
    return ExprOrSpread{std::nullopt, entry_pair(str_key(id->sym, SourceSpan()), Box<Expr>(Expr(*id)))};
  }
  auto& kv = p.as<KeyValueProp>();
  Box<Expr> key;
  switch (kv.key.kind()) {
    case PropKey::Kind::Ident: key = str_key(kv.key.as<Ident>().sym, kv.key.as<Ident>().span); break;
    case PropKey::Kind::Str: key = Box<Expr>(Expr(Lit(kv.key.as<Str>()))); break;
    case PropKey::Kind::Num: key = str_key(Atom(utils::number_key_text(kv.key.as<Number>().value)), SourceSpan()); break;
    // The key is the decimal text of the value, not its spelling: `0x10n` gives "16".
    case PropKey::Kind::BigInt: key = str_key(Atom(kv.key.as<BigInt>().value->to_decimal()), SourceSpan()); break;
    case PropKey::Kind::Computed: key = std::move(kv.key.as<ComputedPropName>().expr); break;
  }
  return ExprOrSpread{std::nullopt, entry_pair(std::move(key), std::move(kv.value))};
}

void ObjectLiteralMapOfWrapper::visit_mut_decorator(Decorator& n) {
  // Restoring the saved value, rather than false, keeps the flag set when a decorator nested
  // inside another one ends.
  bool saved = skip_;
  skip_ = true;
  visit::visit_mut_children_with(n, *this);
  skip_ = saved;
}

void ObjectLiteralMapOfWrapper::visit_mut_call_expr(CallExpr& n) {
  // This override replaces the default walk, so callee, arguments and type arguments each have to
  // be visited by hand.
  if (auto* callee = n.callee.get_if<Box<Expr>>()) visit_mut_expr(**callee);
  if (!map_of_callee(n).empty() && n.args.size() == 1) {
    // The map call's own literal is its entries, not a value: only what is inside it is wrapped.
    visit::visit_mut_children_with(*n.args[0].expr, *this);
  } else {
    for (ExprOrSpread& a : n.args) visit_mut_expr(*a.expr);
  }
  visit_mut_opt_ts_type_param_instantiation(n.type_args);
}

void ObjectLiteralMapOfWrapper::leave_expr(Expr& n) {
  if (skip_ || !n.is<ObjectLit>()) return;
  // The span is read before the literal is moved out of the node that the new call then
  // overwrites.
  SourceSpan span = n.as<ObjectLit>().span;
  Box<Expr> lit(std::move(n));
  n = Expr(CallExpr{span, CallTarget(tk::ident_expr({.span = SourceSpan(), .name = Atom("_zM")})),
                    tk::args(std::move(lit)), std::nullopt});
}

void ZekMapOfRewriter::leave_expr(Expr& n) {
  auto* call = n.get_if<CallExpr>();
  if (!call || call->args.size() != 1) return;
  std::string_view name = map_of_callee(*call);
  if (name.empty()) return;
  Expr& arg = *call->args[0].expr;
  // Every entry is looked at first: with one that cannot be a pair, the call is left whole.
  List<ExprOrSpread> entries;
  // The list gathers errors from the whole walk, so only its growth tells whether this call
  // failed: with 2 errors from earlier calls, a count still at 2 lets this one go on.
  size_t errors_before = errors.size();
  if (auto* obj = arg.get_if<ObjectLit>()) {
    for (const ObjectLitItem& item : obj->props) {
      if (has_map_entry(item)) continue;
      errors.push_back(Diagnostic::error(fmt::format("{} cannot become a map entry of {}", utils::describe_object_entry(item), name))
                           .with_span(utils::object_entry_span(item)));
    }
    if (errors.size() != errors_before) return;
    entries.reserve(obj->props.size());
    for (ObjectLitItem& item : obj->props) {
      const auto* kv = item.as<Box<Prop>>()->get_if<KeyValueProp>();
      if (kv && kv->key.is<ComputedPropName>()) computed_keys_ = true;
      entries.push_back(take_map_entry(item));
    }
    // Counted only once the literal is taken apart, so a refused one still counts as in place.
    // Array literals are not counted on either side.
    ++taken_;
  } else if (auto* arr = arg.get_if<ArrayLit>()) {
    for (const Opt<ExprOrSpread>& el : arr->elems) {
      if (!el) {
        errors.push_back(Diagnostic::error(fmt::format("a hole cannot become a map entry of {}", name)).with_span(arr->span));
        continue;
      }
      // A spread element yields no inner array and so fails the same test as an element that is no
      // array literal.
      const auto* inner = el->spread ? nullptr : el->expr->get_if<ArrayLit>();
      bool ok = inner && inner->elems.size() == 2 && inner->elems[0] && inner->elems[1] && !inner->elems[0]->spread &&
                !inner->elems[1]->spread;
      if (!ok) {
        errors.push_back(Diagnostic::error(fmt::format("an entry of {} must be a [key, value] array literal", name))
                             .with_span(span_of(*el->expr)));
      }
    }
    if (errors.size() != errors_before) return;
    entries.reserve(arr->elems.size());
    // Keys in the array form may be any expression, so a non-empty array sets the flag without a
    // look at its keys, even for `[["x", 1]]`.
    if (!arr->elems.empty()) computed_keys_ = true;
    for (Opt<ExprOrSpread>& el : arr->elems) {
      auto& inner = el->expr->as<ArrayLit>();
      entries.push_back(ExprOrSpread{std::nullopt, entry_pair(std::move(inner.elems[0]->expr), std::move(inner.elems[1]->expr))});
    }
  } else {
    // Any other single argument, such as a variable or a pair made by an earlier run, stays as it
    // is without an error.
    return;
  }
  // Replaced last, because the literal being read lives in the old arguments. An empty literal
  // leaves a call without arguments.
  call->args = std::move(entries);
}

void wrap_object_literals_in_map_of(Module& module) {
  ObjectLiteralMapOfWrapper pass;
  visit::visit_mut_with(module, pass);
}

std::vector<Diagnostic> rewrite_map_of_calls(Module& module) {
  ZekMapOfRewriter pass;
  visit::visit_mut_with(module, pass);
  return std::move(pass.errors);
}

}  // namespace zek::kotlin
