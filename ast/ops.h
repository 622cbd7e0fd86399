#pragma once
// Small fieldless enums of the tree: operators and keywords with their fixed texts, and the
// shared fieldless enums. An operator's discriminant indexes its text table.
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

std::string_view operator_text(BinaryOperator op);
std::string_view operator_text(AssignOperator op);
std::string_view operator_text(UpdateOperator op);
std::string_view operator_text(UnaryOperator op);
std::string_view operator_text(TsTypeOperatorOp op);
std::string_view operator_text(MetaPropName op);
std::string_view operator_text(VarDeclKind op);
std::string_view target_language_name(TargetLanguage t);

// Variant names (the debug form) of the fieldless enums above.
std::string_view variant_name(MethodKind v);
std::string_view variant_name(AccessModifier v);
std::string_view variant_name(MappedTypeModifier v);
std::string_view variant_name(TsKeywordKind v);
// The keyword a keyword type stands for ("any", "unknown", ...).
std::string_view keyword_text(TsKeywordKind v);

}  // namespace zek::ast
