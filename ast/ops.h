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

std::string_view operator_text(BinaryOperator op);
std::string_view operator_text(AssignOperator op);
std::string_view operator_text(UpdateOperator op);
std::string_view operator_text(UnaryOperator op);
std::string_view operator_text(TsTypeOperatorOp op);
std::string_view operator_text(MetaPropName op);
std::string_view operator_text(VarDeclKind op);
std::string_view target_language_name(TargetLanguage t);

}  // namespace zek::ast
