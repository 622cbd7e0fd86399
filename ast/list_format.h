#pragma once
// ListFormat: the flags a printer passes with every list it writes (separators, spacing,
// line breaks, brackets). At most one flag of the separator group and one of the bracket
// group is set.
#include <cstdint>
#include <string_view>

namespace zek::ast {

struct ListFormat {
  enum : uint32_t {
    None = 0,
    SeparateLines = 0x1,
    ItemLines = 0x2,
    BarSeparated = 0x4,
    AmpersandSeparated = 0x8,
    CommaSeparated = 0x10,
    KeepTrailingComma = 0x20,
    IndentItems = 0x40,
    SpaceInsideBrackets = 0x80,
    SpaceBetweenItems = 0x100,
    InBraces = 0x200,
    InParentheses = 0x400,
    InAngleBrackets = 0x800,
    InSquareBrackets = 0x1000,
    SkipIfAbsent = 0x2000,
    SkipIfAbsentOrEmpty = 0x4000,
    NoFinalLineBreak = 0x10000,
    AlwaysTrailingComma = 0x100000,
    TrailingCommaOptionalWhenMinified = 0x200000,
    BracketsMask = 0x1E00,
  };
  uint32_t bits = 0;

  constexpr ListFormat() = default;
  constexpr ListFormat(uint32_t b) : bits(b) {}  // NOLINT: flags combine with |
  constexpr bool has(uint32_t flag) const { return (bits & flag) != 0; }
  friend constexpr ListFormat operator|(ListFormat a, ListFormat b) { return ListFormat(a.bits | b.bits); }

  // The text of the one bracket flag that is set. Any other bracket group is an internal
  // error ("internal error: entered unreachable code").
  static std::string_view opening_bracket(ListFormat f);
  static std::string_view closing_bracket(ListFormat f);
};

}  // namespace zek::ast
