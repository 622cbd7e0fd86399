#include "transforms/common/type_annotations.h"

#include "ast/equality.h"
#include "ast/span.h"
#include "transforms/toolkit/syntax_builders.h"

namespace zek::transforms {

using namespace zek::ast;
namespace tk = zek::toolkit;

namespace {

TsType keyword(SourceSpan span, TsKeywordKind kind) { return TsType(TsKeywordType{span, kind}); }

std::optional<TsKeywordKind> literal_base(const TsLitType& t) {
  switch (t.lit.kind()) {
    case TsLitKindKind::Str:
    case TsLitKindKind::Tpl: return TsKeywordKind::TsStringKeyword;
    case TsLitKindKind::Number: return TsKeywordKind::TsNumberKeyword;
    case TsLitKindKind::Bool: return TsKeywordKind::TsBooleanKeyword;
    case TsLitKindKind::BigInt: return std::nullopt;
  }
  return std::nullopt;
}

bool is_nothing(const TsType& t) {
  const auto* k = t.get_if<TsKeywordType>();
  return k && (k->kind == TsKeywordKind::TsNullKeyword || k->kind == TsKeywordKind::TsUndefinedKeyword);
}

const TsType& without_parens(const TsType& t) {
  const TsType* cur = &t;
  while (const auto* p = cur->get_if<TsParenthesizedType>()) cur = p->type_ann.get();
  return *cur;
}

// The one type of a union's members (already rewritten), optional when null or undefined is
// among them; nothing when the union is only null and undefined.
std::optional<TsType> union_type(const TsUnionType& u) {
  bool nullable = false;
  const TsType* common = nullptr;
  bool mixed = false;
  for (const auto& member : u.types) {
    const TsType* t = &without_parens(*member);
    if (is_nothing(*t)) {
      nullable = true;
      continue;
    }
    if (const auto* o = t->get_if<TsOptionalType>()) {
      nullable = true;
      t = &without_parens(*o->type_ann);
    }
    if (!common) common = t;
    else if (!equals_ignoring_spans(*common, *t)) mixed = true;
  }
  if (!common) return std::nullopt;
  TsType result = mixed ? keyword(u.span, TsKeywordKind::TsAnyKeyword) : *common;
  if (!nullable) return result;
  return TsType(TsOptionalType{u.span, Box<TsType>(std::move(result))});
}

// An object type of one call signature alone, and no type parameters of its own, is the
// function type of that signature (in parentheses, so that a position around it that makes it
// optional applies to the whole of it); it returns anything when it declares no result.
std::optional<TsType> call_signature_type(TsTypeLit& lit) {
  if (lit.members.size() != 1) return std::nullopt;
  auto* call = lit.members.front().get_if<TsCallSignatureDecl>();
  if (!call || call->type_params) return std::nullopt;
  Box<TsTypeAnn> result = call->type_ann ? std::move(*call->type_ann)
                                         : Box<TsTypeAnn>(TsTypeAnn{call->span, Box<TsType>(keyword(call->span, TsKeywordKind::TsAnyKeyword))});
  TsType fn(TsFnOrConstructorType(TsFnType{call->span, std::move(call->params), std::nullopt, std::move(result)}));
  return TsType(TsParenthesizedType{lit.span, Box<TsType>(std::move(fn))});
}

}  // namespace

void TypeAnnRewriter::leave_ts_type(TsType& t) {
  if (const auto* lit = t.get_if<TsLitType>()) {
    if (auto base = literal_base(*lit)) t = keyword(lit->span, *base);
  } else if (const auto* ui = t.get_if<TsUnionOrIntersectionType>()) {
    if (const auto* u = ui->get_if<TsUnionType>())
      if (auto one = union_type(*u)) t = std::move(*one);
  } else if (auto* obj = t.get_if<TsTypeLit>()) {
    if (auto fn = call_signature_type(*obj)) t = std::move(*fn);
    else t = tk::make_ts_type_ref(json_object_type_, obj->span);
  }
}

void rewrite_type_annotations(List<ModuleItem>& items, std::string json_object_type) {
  TypeAnnRewriter pass(std::move(json_object_type));
  for (auto& item : items) visit::visit_mut_with(item, pass);
}

}  // namespace zek::transforms
