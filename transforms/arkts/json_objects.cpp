#include "transforms/arkts/json_objects.h"

#include "ast/placeholders.h"
#include "transforms/toolkit/syntax_builders.h"
#include "utils/expr_predicates.h"

namespace zek::arkts {

using namespace zek::ast;

namespace {

constexpr std::string_view kJsonObject = kJsonObjectClass;

void cast_args(List<ExprOrSpread>& args) {
  for (ExprOrSpread& arg : args) add_json_object_cast(arg.expr);
}

bool is_json_object_ref(const TsType& t) {
  const auto* ref = t.get_if<TsTypeRef>();
  const auto* name = ref ? ref->type_name.get_if<Ident>() : nullptr;
  return name && name->sym == kJsonObject;
}

}  // namespace

void add_json_object_cast(Box<Expr>& slot) {
  TsType type;
  if (slot->is<ObjectLit>()) type = toolkit::make_ts_type_ref(kJsonObject, SourceSpan());
  else if (utils::is_object_array_lit(*slot)) type = toolkit::make_array_type(kJsonObject);
  else return;
  Expr value = take(slot);
  *slot = Expr(TsAsExpr{SourceSpan(), false, Box<Expr>(std::move(value)), Box<TsType>(std::move(type))});
}

bool names_json_object_class(const TsType& t) {
  if (is_json_object_ref(t)) return true;
  const auto* u = t.get_if<TsUnionOrIntersectionType>();
  const auto* union_type = u ? u->get_if<TsUnionType>() : nullptr;
  if (!union_type) return false;
  for (const Box<TsType>& member : union_type->types)
    if (is_json_object_ref(*member)) return true;
  return false;
}

void JsonObjectCastInserter::leave_var_declarator(VarDeclarator& n) {
  const auto* name = n.name.get_if<BindingIdent>();
  if (name && !name->type_ann && n.init) add_json_object_cast(*n.init);
}

void JsonObjectCastInserter::leave_class_members(List<ClassMember>& n) {
  for (ClassMember& member : n)
    if (auto* p = member.get_if<ClassProp>(); p && p->value && !p->type_ann) add_json_object_cast(*p->value);
}

void JsonObjectCastInserter::leave_expr(Expr& n) {
  if (auto* call = n.get_if<CallExpr>()) cast_args(call->args);
  else if (auto* made = n.get_if<NewExpr>(); made && made->args) cast_args(*made->args);
}

namespace {

// `new ZEKJSONObject(literal)` in place of an object literal cast to the class; other values stay.
void construct_json_object(Expr& n) {
  auto* cast = n.get_if<TsAsExpr>();
  if (!cast || !cast->expr->is<ObjectLit>() || !names_json_object_class(*cast->type_ann)) return;
  SourceSpan span = cast->span;
  Expr literal = take(cast->expr);
  List<ExprOrSpread> args;
  args.push_back(ExprOrSpread{std::nullopt, Box<Expr>(std::move(literal))});
  n = Expr(NewExpr{span, Box<Expr>(Expr(Ident{SourceSpan(), Atom(kJsonObject), false})), std::move(args), std::nullopt});
}

void construct_in_args(List<ExprOrSpread>& args) {
  for (ExprOrSpread& arg : args) construct_json_object(*arg.expr);
}

}  // namespace

void JsonObjectTypeRewriter::leave_expr(Expr& n) {
  if (auto* call = n.get_if<CallExpr>()) construct_in_args(call->args);
  else if (auto* made = n.get_if<NewExpr>(); made && made->args) construct_in_args(*made->args);
  else construct_json_object(n);
}

void JsonObjectTypeRewriter::leave_var_declarator(VarDeclarator& n) {
  if (n.init) construct_json_object(**n.init);
}

void JsonObjectTypeRewriter::leave_class_members(List<ClassMember>& n) {
  for (ClassMember& member : n)
    if (auto* p = member.get_if<ClassProp>(); p && p->value) construct_json_object(**p->value);
}

void insert_json_object_casts(List<ModuleItem>& items) {
  JsonObjectCastInserter pass;
  for (ModuleItem& item : items) visit::visit_mut_with(item, pass);
}

void construct_json_objects(List<ModuleItem>& items) {
  JsonObjectTypeRewriter pass;
  for (ModuleItem& item : items) visit::visit_mut_with(item, pass);
}

}  // namespace zek::arkts
