/*
 * Walks the module items once and completes their syntax trees in place: bare generic names get
 * keyword arguments by a count table, and getAndroidView calls get a type argument.
 * complete_generic_args builds the pass and hands it each item; the walk then calls
 * enter_ts_type_ref on type references and leave_expr on expressions, and both look names up in
 * the same read-only table.
 */
#include "transforms/common/generic_args.h"

#include "transforms/toolkit/syntax_builders.h"

namespace zek::transforms {

using namespace zek::ast;

GenericArgCounts default_generic_arg_counts() {
  GenericArgCounts t;
  t[Atom("Function")] = 1;
  t[Atom("Array")] = 1;
  t[Atom("Set")] = 1;
  t[Atom("Map")] = 2;
  return t;
}

List<Box<TsType>> AndroidViewRewriter::keyword_args(int32_t count) const {
  TsKeywordKind kind = swift_ ? TsKeywordKind::TsAnyKeyword : TsKeywordKind::TsUnknownKeyword;
  List<Box<TsType>> out;
  for (int32_t i = 0; i < count; ++i) out.push_back(make_box(TsType(TsKeywordType{SourceSpan(), kind})));
  return out;
}

// Off Swift, `Map` becomes `Map<unknown, unknown>`. In `Map<string, Array>` the outer arguments
// stay as written and the descent fills in the inner `Array`.
visit::Flow AndroidViewRewriter::enter_ts_type_ref(TsTypeRef& n) {
  // The name holds nothing the pass rewrites; arguments it gives are all keywords.
  if (n.type_params) return visit::Flow::Descend;
  const auto* id = n.type_name.get_if<Ident>();
  if (!id) return visit::Flow::Skip;
  auto it = counts_->find(id->sym);
  if (it == counts_->end()) return visit::Flow::Skip;
  n.type_params = make_box(TsTypeParamInstantiation{n.span, keyword_args(it->second)});
  return visit::Flow::Skip;
}

namespace {

bool is_get_android_view(const Expr& callee) {
  const MemberExpr* m = callee.get_if<MemberExpr>();
  // Covers `x?.getAndroidView` as callee too, where the member expression sits inside the chain. A
  // property that is not a plain identifier fails the test below.
  if (const auto* chain = callee.get_if<OptChainExpr>()) m = chain->base->get_if<MemberExpr>();
  const auto* prop = m ? m->prop.get_if<Ident>() : nullptr;
  return prop && prop->sym.str() == "getAndroidView";
}

}  // namespace

void AndroidViewRewriter::leave_expr(Expr& n) {
  if (auto* bin = n.get_if<BinExpr>()) {
    if (bin->op != BinaryOperator::InstanceOf) return;
    const auto* id = bin->right->get_if<Ident>();
    if (!id) return;
    auto it = counts_->find(id->sym);
    if (it == counts_->end()) return;
    // A copy, since `id` points into the operand that the assignment below replaces.
    Ident name = *id;
    TsInstantiation inst{SourceSpan(), make_box(Expr(std::move(name))),
                         make_box(TsTypeParamInstantiation{SourceSpan(), keyword_args(it->second)})};
    *bin->right = Expr(std::move(inst));
    return;
  }
  auto* call = n.get_if<CallExpr>();
  // Type arguments already written on the call are kept.
  if (!call || swift_ || call->type_args) return;
  auto* callee = call->callee.get_if<Box<Expr>>();
  if (!callee || !is_get_android_view(**callee)) return;
  List<Box<TsType>> args;
  args.push_back(make_box(TsType(TsTypeRef{SourceSpan(), toolkit::make_ts_entity_name("android.view.View"), std::nullopt})));
  call->type_args = make_box(TsTypeParamInstantiation{SourceSpan(), std::move(args)});
}

void complete_generic_args(List<ModuleItem>& items, TargetLanguage target) {
  AndroidViewRewriter pass(default_generic_arg_counts(), target);
  for (auto& item : items) visit::visit_mut_with(item, pass);
}

}  // namespace zek::transforms
