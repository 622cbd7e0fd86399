/*
 * Turns the runtime constructor expression of a prop into a type annotation.
 * prop_type_expr_to_type_ann sorts the expression by its form and passes bare and cast names to
 * constructor_name_to_type, which consults the asserted type only for Object, Array and Function.
 * An instantiation skips that mapping and becomes a type reference directly.
 */
#include "transforms/components/prop_types.h"

#include "transforms/components/shapes.h"
#include "transforms/toolkit/build.h"
#include "transforms/toolkit/syntax_builders.h"

namespace zek::components {

using namespace zek::ast;

namespace {

TsTypeAnn keyword_ann(TsKeywordKind kind) {
  return TsTypeAnn{SourceSpan(), Box<TsType>(TsType(TsKeywordType{SourceSpan(), kind}))};
}

// The first type argument of PropType...<T>, when the declared type is such a reference.
const TsType* prop_type_argument(const TsType& declared) {
  const auto* ref = declared.get_if<TsTypeRef>();
  const auto* name = ref ? ref->type_name.get_if<Ident>() : nullptr;
  // The name is matched by prefix, so PropTypeX<T> counts as well, while a qualified name is no
  // Ident and gives null. The pointer returned below points into `declared` and lives no longer
  // than it.
  if (!name || !name->sym.str().starts_with("PropType") || !ref->type_params || (*ref->type_params)->params.empty())
    return nullptr;
  return &*(*ref->type_params)->params.front();
}

}  // namespace

TsTypeAnn constructor_name_to_type(std::string_view name, const TsType* declared, SourceSpan span) {
  // For these names and Date a cast has no effect: Number as PropType<1 | 2> is still number.
  if (name == "Number") return keyword_ann(TsKeywordKind::TsNumberKeyword);
  if (name == "String") return keyword_ann(TsKeywordKind::TsStringKeyword);
  if (name == "Boolean") return keyword_ann(TsKeywordKind::TsBooleanKeyword);
  if (name == "Date") return *type_ann(type_ref("Date"));
  if (name == "Object" || name == "Array" || name == "Function") {
    if (declared) {
      const TsType* inner = prop_type_argument(*declared);
      // Array as PropType<string[]> gives string[]; a cast without the PropType wrapper, such as
      // Array as string[], is copied whole.
      return TsTypeAnn{SourceSpan(), Box<TsType>(inner ? *inner : *declared)};
    }
    if (name == "Array")
      return TsTypeAnn{SourceSpan(), Box<TsType>(TsType(TsArrayType{SourceSpan(), Box<TsType>(tk::make_optional_any_type())}))};
    return keyword_ann(TsKeywordKind::TsAnyKeyword);
  }
  return tk::make_ts_type_ann_ref(name, span);
}

std::optional<TsTypeAnn> prop_type_expr_to_type_ann(const Expr& expr) {
  if (const auto* id = expr.get_if<Ident>()) return constructor_name_to_type(id->sym.str(), nullptr, SourceSpan());
  if (const auto* cast = expr.get_if<TsAsExpr>()) {
    if (const auto* id = cast->expr->get_if<Ident>())
      return constructor_name_to_type(id->sym.str(), &*cast->type_ann, SourceSpan());
    return std::nullopt;
  }
  if (const auto* inst = expr.get_if<TsInstantiation>()) {
    const auto* id = inst->expr->get_if<Ident>();
    if (!id) return std::nullopt;
    // The name is kept even when it is a known constructor: Array<string> stays a reference to
    // Array with its argument and does not become any?[].
    TsType ref(TsTypeRef{inst->span, TsEntityName(*id), inst->type_args});
    return TsTypeAnn{inst->span, Box<TsType>(std::move(ref))};
  }
  return std::nullopt;
}

}  // namespace zek::components
