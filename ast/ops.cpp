#include "ast/ops.h"

namespace zek::ast {
namespace {
template <size_t N>
std::string_view pick(const std::string_view (&table)[N], uint8_t i) {
  return i < N ? table[i] : std::string_view();
}
}  // namespace

std::string_view operator_text(BinaryOperator op) { return pick(kBinaryOperatorTexts, static_cast<uint8_t>(op)); }
std::string_view operator_text(AssignOperator op) { return pick(kAssignOperatorTexts, static_cast<uint8_t>(op)); }
std::string_view operator_text(UpdateOperator op) { return pick(kUpdateOperatorTexts, static_cast<uint8_t>(op)); }
std::string_view operator_text(UnaryOperator op) { return pick(kUnaryOperatorTexts, static_cast<uint8_t>(op)); }
std::string_view operator_text(TsTypeOperatorOp op) { return pick(kTsTypeOperatorTexts, static_cast<uint8_t>(op)); }
std::string_view operator_text(MetaPropName op) { return pick(kMetaPropTexts, static_cast<uint8_t>(op)); }
std::string_view operator_text(VarDeclKind op) { return pick(kVarDeclKindTexts, static_cast<uint8_t>(op)); }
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
std::string_view keyword_text(TsKeywordKind v) { return pick(kTsKeywordTexts, static_cast<uint8_t>(v)); }

}  // namespace zek::ast
