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

std::string_view variant_name(MethodKind v) {
  static constexpr std::string_view t[] = {"Method", "Getter", "Setter"};
  return pick(t, static_cast<uint8_t>(v));
}
std::string_view variant_name(AccessModifier v) {
  static constexpr std::string_view t[] = {"Public", "Protected", "Private"};
  return pick(t, static_cast<uint8_t>(v));
}
std::string_view variant_name(MappedTypeModifier v) {
  static constexpr std::string_view t[] = {"True", "Plus", "Minus"};
  return pick(t, static_cast<uint8_t>(v));
}
std::string_view variant_name(TsKeywordKind v) {
  static constexpr std::string_view t[] = {
      "TsAnyKeyword",     "TsUnknownKeyword", "TsNumberKeyword",    "TsObjectKeyword",
      "TsBooleanKeyword", "TsBigIntKeyword",  "TsStringKeyword",    "TsSymbolKeyword",
      "TsVoidKeyword",    "TsUndefinedKeyword", "TsNullKeyword",    "TsNeverKeyword",
      "TsIntrinsicKeyword"};
  return pick(t, static_cast<uint8_t>(v));
}
std::string_view keyword_text(TsKeywordKind v) {
  static constexpr std::string_view t[] = {"any",    "unknown", "number", "object",    "boolean",
                                           "bigint", "string",  "symbol", "void",      "undefined",
                                           "null",   "never",   "intrinsic"};
  return pick(t, static_cast<uint8_t>(v));
}

}  // namespace zek::ast
