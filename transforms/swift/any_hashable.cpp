#include "transforms/swift/any_hashable.h"

#include <utility>

#include "transforms/toolkit/syntax_builders.h"

namespace zek::swift {

using namespace zek::ast;

std::optional<TsType> any_hashable_replacement(const TsType& type) {
  if (const auto* kw = type.get_if<TsKeywordType>()) {
    if (kw->kind != TsKeywordKind::TsAnyKeyword && kw->kind != TsKeywordKind::TsUnknownKeyword) return std::nullopt;
    return toolkit::make_ts_type_ref("AnyHashable", SourceSpan());
  }
  if (const auto* opt = type.get_if<TsOptionalType>()) {
    auto inner = any_hashable_replacement(*opt->type_ann);
    if (!inner) return std::nullopt;
    return TsType(TsOptionalType{SourceSpan(), Box<TsType>(std::move(*inner))});
  }
  return std::nullopt;
}

std::optional<TsType> collection_key_replacement(std::string_view name, const TsTypeParamInstantiation& type_args) {
  const size_t count = type_args.params.size();
  const bool set = count == 1 && (name == "Set" || name == "ZEKSet");
  const bool map = count == 2 && (name == "Map" || name == "ZEKMap");
  if (!set && !map) return std::nullopt;
  return any_hashable_replacement(*type_args.params.front());
}

namespace {

void apply_key_rule(std::string_view name, TsTypeParamInstantiation& type_args) {
  if (auto key = collection_key_replacement(name, type_args)) *type_args.params.front() = std::move(*key);
}

}  // namespace

void SwiftAnyHashableRewriter::visit_mut_ts_type_ref(TsTypeRef& n) {
  visit::visit_mut_children_with(n, *this);
  if (!n.type_params) return;
  if (const auto* id = n.type_name.get_if<Ident>()) apply_key_rule(id->sym.str(), **n.type_params);
}

void SwiftAnyHashableRewriter::visit_mut_call_expr(CallExpr& n) {
  visit::visit_mut_children_with(n, *this);
  if (!n.type_args) return;
  const auto* callee = n.callee.get_if<Box<Expr>>();
  if (!callee) return;
  if (const auto* id = (*callee)->get_if<Ident>()) apply_key_rule(id->sym.str(), **n.type_args);
}

void SwiftAnyHashableRewriter::visit_mut_new_expr(NewExpr& n) {
  visit::visit_mut_children_with(n, *this);
  if (!n.type_args) return;
  if (const auto* id = n.callee->get_if<Ident>()) apply_key_rule(id->sym.str(), **n.type_args);
}

void SwiftAnyHashableRewriter::visit_mut_ts_instantiation(TsInstantiation& n) {
  visit::visit_mut_children_with(n, *this);
  if (const auto* id = n.expr->get_if<Ident>()) apply_key_rule(id->sym.str(), *n.type_args);
}

}  // namespace zek::swift
