/*
 * Rewrites a typed JSON call as the walk leaves it. leave_expr finds the call through
 * typed_json_method, passes its type to collect and swaps the type argument for a trailing
 * argument. It then reads the last argument back through last_type_self, so a call that arrived
 * with such an argument is collected too. Both routes add to the codable_types of the CodableState
 * that the rewriter holds by reference.
 */
#include "transforms/swift/json_type_args.h"

#include <utility>

#include "transforms/toolkit/syntax_builders.h"

namespace zek::swift {

using namespace zek::ast;

namespace {

bool is_json_object(std::string_view name) { return name == "JSON" || name == "ZEKJSONObject" || name == "ZEKiOS"; }

bool is_typed_method(std::string_view name) {
  return name == "parse" || name == "parseObject" || name == "parseArray" || name == "assign" ||
         name == "getExtApiProvider";
}

// The method of a recognised call, O.m with O one of the JSON objects; none otherwise.
const Ident* typed_json_method(const CallExpr& n) {
  // leave_expr reads the type argument without a check of its own, so a match must guarantee
  // exactly one; a call with two is left as it is.
  if (!n.type_args || n.type_args->get()->params.size() != 1) return nullptr;
  const auto* callee = n.callee.get_if<Box<Expr>>();
  if (!callee) return nullptr;
  const auto* member = (*callee)->get_if<MemberExpr>();
  if (!member) return nullptr;
  const auto* prop = member->prop.get_if<Ident>();
  const auto* obj = member->obj->get_if<Ident>();
  if (!prop || !obj || !is_typed_method(prop->sym.str()) || !is_json_object(obj->sym.str())) return nullptr;
  return prop;
}

// The type of a type-self argument (GENERIC_TYPE_SELF as T), as the last argument of a call.
const TsType* last_type_self(const CallExpr& n) {
  if (n.args.empty()) return nullptr;
  const auto* as = n.args.back().expr->get_if<TsAsExpr>();
  if (!as) return nullptr;
  const auto* id = as->expr->get_if<Ident>();
  if (!id || id->sym.str() != "GENERIC_TYPE_SELF") return nullptr;
  return &*as->type_ann;
}

}  // namespace

void JsonTypeArgRewriter::collect(const TsType& type) {
  static const transforms::AtomSet no_fn_aliases;
  static const decltype(transforms::ModuleNameTables::classes) no_classes;
  transforms::UsedIdentCollector collector(state_.object_type_aliases, no_fn_aliases, state_.codable_types, no_classes,
                                           false, false);
  visit::visit_with(type, collector);
}

void JsonTypeArgRewriter::leave_expr(Expr& e) {
  auto* call = e.get_if<CallExpr>();
  if (!call) return;
  CallExpr& n = *call;
  if (const Ident* method = typed_json_method(n)) {
    const bool assign = method->sym.str() == "assign";
    const TsType& type = *n.type_args->get()->params.front();
    // For assign this is the one place the type is collected: its labelled argument is an
    // assignment, which last_type_self does not match.
    if (method->sym.str() != "getExtApiProvider") collect(type);
    // `type` refers into n.type_args, so the stripped copy is taken before the reset below
    // destroys what it refers to.
    TsType stripped = toolkit::strip_optional_paren_fn(type);
    n.args.push_back(assign ? toolkit::make_named_generic_self_arg("type", std::move(stripped))
                            : toolkit::make_generic_self_arg(std::move(stripped)));
    n.type_args.reset();
  }
  // A type-self argument another pass built (and getExtApiProvider's own) names a decoded type.
  if (const TsType* type = last_type_self(n)) collect(*type);
}

}  // namespace zek::swift
