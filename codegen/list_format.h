#pragma once
// The bits that lay out a printed list (separators, spacing, line breaks, brackets), one set
// for the printers that derive from the shared frame; each printer names its own mixes of them.
#include <cstdint>

namespace zek::codegen::list_format {

inline constexpr uint32_t MultiLine = 0x1;
inline constexpr uint32_t PreserveLines = 0x2;
inline constexpr uint32_t BarDelimited = 0x4;
inline constexpr uint32_t AmpersandDelimited = 0x8;
inline constexpr uint32_t CommaDelimited = 0x10;
inline constexpr uint32_t AllowTrailingComma = 0x20;
inline constexpr uint32_t Indented = 0x40;
inline constexpr uint32_t SpaceBetweenBraces = 0x80;
inline constexpr uint32_t SpaceBetweenSiblings = 0x100;
inline constexpr uint32_t Braces = 0x200;
inline constexpr uint32_t Parentheses = 0x400;
inline constexpr uint32_t AngleBrackets = 0x800;
inline constexpr uint32_t SquareBrackets = 0x1000;
inline constexpr uint32_t OptionalIfAbsent = 0x2000;
inline constexpr uint32_t OptionalIfEmpty = 0x4000;
inline constexpr uint32_t NoTrailingNewline = 0x10000;
inline constexpr uint32_t NoInterveningComments = 0x20000;
inline constexpr uint32_t NoSpaceIfEmpty = 0x40000;
inline constexpr uint32_t ForceTrailingComma = 0x100000;
inline constexpr uint32_t CanSkipTrailingComma = 0x200000;
inline constexpr uint32_t NewlineDelimited = 0x40000000;

}  // namespace zek::codegen::list_format
