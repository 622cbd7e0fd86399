/*
 * Turns enumerators into their names: each function casts its argument to the discriminant and
 * picks that entry from its own static table, so a table must list the names in the order
 * ast/ops.h declares the enumerators.
 */
#include "ast/ops.h"

namespace zek::ast {
using ops_detail::pick;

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
  // A keyword inserted into the enum needs its name at the same position here, or the later names
  // shift; one appended only to the enum reads as "".
  static constexpr std::string_view t[] = {
      "TsAnyKeyword",     "TsUnknownKeyword", "TsNumberKeyword",    "TsObjectKeyword",
      "TsBooleanKeyword", "TsBigIntKeyword",  "TsStringKeyword",    "TsSymbolKeyword",
      "TsVoidKeyword",    "TsUndefinedKeyword", "TsNullKeyword",    "TsNeverKeyword",
      "TsIntrinsicKeyword"};
  return pick(t, static_cast<uint8_t>(v));
}

}  // namespace zek::ast
