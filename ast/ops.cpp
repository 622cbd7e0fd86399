#include "ast/ops.h"

namespace zek::ast {
namespace {
template <size_t N>
std::string_view pick(const std::string_view (&table)[N], uint8_t i) {
  return i < N ? table[i] : std::string_view();
}
}  // namespace

std::string_view operator_text(BinaryOperator op) {
  static constexpr std::string_view t[] = {
      "==", "!=", "===", "!==", "<", "<=", ">", ">=", "<<", ">>", ">>>", "+", "-",
      "*", "/", "%", "|", "^", "&", "||", "&&", "in", "instanceof", "**", "??"};
  return pick(t, static_cast<uint8_t>(op));
}
std::string_view operator_text(AssignOperator op) {
  static constexpr std::string_view t[] = {"=", "+=", "-=", "*=", "/=", "%=", "<<=", ">>=", ">>>=",
                                           "|=", "^=", "&=", "**=", "&&=", "||=", "?\?=", "to"};
  return pick(t, static_cast<uint8_t>(op));
}
std::string_view operator_text(UpdateOperator op) {
  static constexpr std::string_view t[] = {"++", "--"};
  return pick(t, static_cast<uint8_t>(op));
}
std::string_view operator_text(UnaryOperator op) {
  static constexpr std::string_view t[] = {"-", "+", "!", "~", "typeof", "void", "delete"};
  return pick(t, static_cast<uint8_t>(op));
}
std::string_view operator_text(TsTypeOperatorOp op) {
  static constexpr std::string_view t[] = {"keyof", "unique", "readonly"};
  return pick(t, static_cast<uint8_t>(op));
}
std::string_view operator_text(MetaPropName op) {
  static constexpr std::string_view t[] = {"new.target", "import.meta"};
  return pick(t, static_cast<uint8_t>(op));
}
std::string_view operator_text(VarDeclKind op) {
  static constexpr std::string_view t[] = {"var", "let", "const"};
  return pick(t, static_cast<uint8_t>(op));
}
std::string_view target_language_name(TargetLanguage l) {
  static constexpr std::string_view t[] = {"Kotlin", "Swift", "ArkTS", "TypeScript", "Cpp"};
  return pick(t, static_cast<uint8_t>(l));
}

}  // namespace zek::ast
