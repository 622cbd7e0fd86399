#pragma once
// The condition language of the conditional-compilation directives: names looked up in a
// context, true/false, integer and decimal numbers, double-quoted texts, "(" ")", "!", the six
// comparisons, "&&" and "||" (tightest first: "!", comparisons, "&&", "||"). Both operands of
// an operator are evaluated before it applies, so an unknown name fails the condition even
// where the other operand already decides it.
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <variant>

#include <tsl/ordered_map.h>

namespace zek::loader {

// A value of the condition language: boolean, integer, decimal number or text. An integer
// never equals a decimal number, whatever their values.
using CondValue = std::variant<bool, int64_t, double, std::string>;

using CondContext = tsl::ordered_map<std::string, CondValue>;

// Evaluates `text` in `context`; the error is a sentence saying what is wrong.
std::expected<CondValue, std::string> eval_condition(std::string_view text, const CondContext& context);

}  // namespace zek::loader
