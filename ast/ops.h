#pragma once
// Small fieldless enums of the tree: operators and keywords with their fixed texts, and the
// shared fieldless enums. An operator's discriminant indexes its text table.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zek::ast {

enum class BinaryOperator : uint8_t {
  EqEq, NotEq, EqEqEq, NotEqEq, Lt, LtEq, Gt, GtEq, LShift, RShift, ZeroFillRShift, Add, Sub,
  Mul, Div, Mod, BitOr, BitXor, BitAnd, LogicalOr, LogicalAnd, In, InstanceOf, Exp, NullishCoalescing,
};
enum class AssignOperator : uint8_t {
  Assign, AddAssign, SubAssign, MulAssign, DivAssign, ModAssign, LShiftAssign, RShiftAssign,
  ZeroFillRShiftAssign, BitOrAssign, BitXorAssign, BitAndAssign, ExpAssign, AndAssign, OrAssign,
  NullishAssign, To,
};
enum class UpdateOperator : uint8_t { PlusPlus, MinusMinus };
enum class UnaryOperator : uint8_t { Minus, Plus, Bang, Tilde, TypeOf, Void, Delete };
enum class TsTypeOperatorOp : uint8_t { KeyOf, Unique, ReadOnly };
enum class MetaPropName : uint8_t { NewTarget, ImportMeta };
enum class VarDeclKind : uint8_t { Var, Let, Const };
enum class TargetLanguage : uint8_t { Kotlin, Swift, ArkTS, TypeScript, Cpp };

// Fieldless enums of class members and types; their debug form is the variant name.
enum class MethodKind : uint8_t { Method, Getter, Setter };
// The name some passes use for the kind of a method member.
using ClassMethodKind = MethodKind;
// Absent (an empty optional) when no modifier is written, which differs from Public.
enum class AccessModifier : uint8_t { Public, Protected, Private };
// Absent (an empty optional) when no modifier is written, which differs from True.
enum class MappedTypeModifier : uint8_t { True, Plus, Minus };
enum class TsKeywordKind : uint8_t {
  TsAnyKeyword, TsUnknownKeyword, TsNumberKeyword, TsObjectKeyword, TsBooleanKeyword,
  TsBigIntKeyword, TsStringKeyword, TsSymbolKeyword, TsVoidKeyword, TsUndefinedKeyword,
  TsNullKeyword, TsNeverKeyword, TsIntrinsicKeyword,
};

// The texts by discriminant, for writers that want them as constants (the functions below
// give "" for a discriminant past the end).
inline constexpr std::string_view kBinaryOperatorTexts[] = {
    "==", "!=", "===", "!==", "<", "<=", ">", ">=", "<<", ">>", ">>>", "+", "-",
    "*", "/", "%", "|", "^", "&", "||", "&&", "in", "instanceof", "**", "??"};
inline constexpr std::string_view kAssignOperatorTexts[] = {
    "=", "+=", "-=", "*=", "/=", "%=", "<<=", ">>=", ">>>=", "|=", "^=", "&=", "**=", "&&=", "||=", "?\?=", "to"};
inline constexpr std::string_view kUpdateOperatorTexts[] = {"++", "--"};
inline constexpr std::string_view kUnaryOperatorTexts[] = {"-", "+", "!", "~", "typeof", "void", "delete"};
inline constexpr std::string_view kTsTypeOperatorTexts[] = {"keyof", "unique", "readonly"};
inline constexpr std::string_view kMetaPropTexts[] = {"new.target", "import.meta"};
inline constexpr std::string_view kVarDeclKindTexts[] = {"var", "let", "const"};
inline constexpr std::string_view kTsKeywordTexts[] = {"any",    "unknown", "number", "object", "boolean",
                                                       "bigint", "string",  "symbol", "void",   "undefined",
                                                       "null",   "never",   "intrinsic"};

namespace ops_detail {
// The text at `i`, or "" past the end of the table.
template <size_t N>
constexpr std::string_view pick(const std::string_view (&table)[N], uint8_t i) {
  return i < N ? table[i] : std::string_view();
}
}  // namespace ops_detail

// Inline: the printers ask for an operator's text at every operator they print.
constexpr std::string_view operator_text(BinaryOperator op) {
  return ops_detail::pick(kBinaryOperatorTexts, static_cast<uint8_t>(op));
}
constexpr std::string_view operator_text(AssignOperator op) {
  return ops_detail::pick(kAssignOperatorTexts, static_cast<uint8_t>(op));
}
constexpr std::string_view operator_text(UpdateOperator op) {
  return ops_detail::pick(kUpdateOperatorTexts, static_cast<uint8_t>(op));
}
constexpr std::string_view operator_text(UnaryOperator op) {
  return ops_detail::pick(kUnaryOperatorTexts, static_cast<uint8_t>(op));
}
constexpr std::string_view operator_text(TsTypeOperatorOp op) {
  return ops_detail::pick(kTsTypeOperatorTexts, static_cast<uint8_t>(op));
}
constexpr std::string_view operator_text(MetaPropName op) {
  return ops_detail::pick(kMetaPropTexts, static_cast<uint8_t>(op));
}
constexpr std::string_view operator_text(VarDeclKind op) {
  return ops_detail::pick(kVarDeclKindTexts, static_cast<uint8_t>(op));
}
std::string_view target_language_name(TargetLanguage t);

// Variant names (the debug form) of the fieldless enums above.
std::string_view variant_name(MethodKind v);
std::string_view variant_name(AccessModifier v);
std::string_view variant_name(MappedTypeModifier v);
std::string_view variant_name(TsKeywordKind v);
// The keyword a keyword type stands for ("any", "unknown", ...).
constexpr std::string_view keyword_text(TsKeywordKind v) {
  return ops_detail::pick(kTsKeywordTexts, static_cast<uint8_t>(v));
}

}  // namespace zek::ast
