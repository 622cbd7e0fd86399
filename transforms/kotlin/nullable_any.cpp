#include "transforms/kotlin/nullable_any.h"

#include <utility>

#include "transforms/common/bound_names.h"
#include "transforms/common/null_values.h"

namespace zek::kotlin {

using namespace zek::ast;
using transforms::null_values_of;
using transforms::null_values_returned;

namespace {

bool plain_any(const Opt<Box<TsTypeAnn>>& type) {
  const auto* k = type ? (*type)->type_ann->get_if<TsKeywordType>() : nullptr;
  return k && k->kind == TsKeywordKind::TsAnyKeyword;
}

// The type, plainly `any`, made optional (Any?) where the value gives null or undefined.
void widen(Opt<Box<TsTypeAnn>>& type, std::uint8_t given) {
  if (!given) return;
  Box<TsType> any = std::move((*type)->type_ann);
  (*type)->type_ann = Box<TsType>(TsType(TsOptionalType{SourceSpan(), std::move(any)}));
}

Opt<Box<TsTypeAnn>>* binding_type(Pat& p) {
  auto* id = p.get_if<BindingIdent>();
  return id ? &id->type_ann : nullptr;
}

// The calls by a plain name, with the arguments they give null or undefined.
class NullArgs : public visit::SkipTypes<visit::Visit> {
 public:
  explicit NullArgs(NullableAnyTypes& pass) : pass_(pass) {}
  static constexpr std::uint64_t kEnterExprKinds = visit::kinds_of<Expr, CallExpr>();
  void enter_expr(const Expr& e) override {
    const auto* n = e.get_if<CallExpr>();
    const auto* callee = n ? n->callee.get_if<Box<Expr>>() : nullptr;
    const auto* id = callee ? (*callee)->get_if<Ident>() : nullptr;
    if (!id) return;
    for (size_t i = 0; i < n->args.size() && !n->args[i].spread; ++i) {
      if (!null_values_of(*n->args[i].expr)) continue;
      std::vector<bool>& at = pass_.given_null[id->sym];
      if (at.size() <= i) at.resize(i + 1, false);
      at[i] = true;
    }
  }

 private:
  NullableAnyTypes& pass_;
};

}  // namespace

void NullableAnyTypes::read_calls(const Module& module) {
  NullArgs calls(*this);
  visit::visit_with(module, calls);
  if (given_null.empty()) return;
  const transforms::BoundNames bound = transforms::collect_bound_names(module.body);
  absl::erase_if(given_null, [&bound](const auto& entry) {
    const Atom& name = entry.first;
    auto f = bound.functions.find(name);
    return f == bound.functions.end() || f->second != 1 || bound.classes.contains(name) || bound.enums.contains(name) ||
           bound.others.contains(name) || bound.namespaces.contains(name);
  });
}

visit::Flow NullableAnyTypes::enter_fn_decl(FnDecl& n) {
  auto it = given_null.find(n.ident.sym);
  if (it == given_null.end()) return visit::Flow::Descend;
  List<Param>& params = n.function->params;
  for (size_t i = 0; i < params.size() && i < it->second.size(); ++i) {
    if (!it->second[i]) continue;
    Pat* p = &params[i].pat;
    if (auto* a = p->get_if<AssignPat>()) p = &*a->left;
    if (auto* type = binding_type(*p); type && plain_any(*type)) widen(*type, transforms::kGivesNull);
  }
  return visit::Flow::Descend;
}

// The result of an async function or a generator is no value its `return`s give.
visit::Flow NullableAnyTypes::enter_function(Function& n) {
  if (plain_any(n.return_type) && n.body && !n.is_async && !n.is_generator)
    widen(n.return_type, null_values_returned(n.body->stmts));
  return visit::Flow::Descend;
}

void NullableAnyTypes::enter_expr(Expr& n) {
  ArrowExpr& arrow = n.as<ArrowExpr>();
  if (arrow.is_async || arrow.is_generator || !plain_any(arrow.return_type)) return;
  if (const auto* body = arrow.body->get_if<BlockStmt>()) widen(arrow.return_type, null_values_returned(body->stmts));
  else widen(arrow.return_type, null_values_of(*arrow.body->as<Box<Expr>>()));
}

visit::Flow NullableAnyTypes::enter_getter_prop(GetterProp& n) {
  if (n.body && plain_any(n.type_ann)) widen(n.type_ann, null_values_returned(n.body->stmts));
  return visit::Flow::Descend;
}

void NullableAnyTypes::leave_var_declarator(VarDeclarator& n) {
  if (auto* type = binding_type(n.name); type && n.init && plain_any(*type)) widen(*type, null_values_of(**n.init));
}

void NullableAnyTypes::leave_class_members(List<ClassMember>& n) {
  for (ClassMember& member : n)
    if (auto* p = member.get_if<Box<ClassProp>>(); p && (*p)->value && plain_any((*p)->type_ann))
      widen((*p)->type_ann, null_values_of(**(*p)->value));
}

void NullableAnyTypes::leave_assign_pat(AssignPat& n) {
  if (auto* type = binding_type(*n.left); type && plain_any(*type)) widen(*type, null_values_of(*n.right));
}

}  // namespace zek::kotlin
