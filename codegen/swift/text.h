#pragma once
// The texts of Swift names and literals: string literals from their source text or from their
// value, the text of template pieces inside a multi-line Swift string, and identifiers
// written for ASCII-only output. Pure functions of their input; none fails.
//
// Swift knows fewer escapes than the source language: only \0 \\ \t \n \r \" \' and \u{n}
// (a Unicode scalar). Every escape of the source that Swift lacks is rewritten into one of
// those forms (or into the character it stands for), so the printed literal always reads back
// as the source's value.
#include <cstdint>
#include <string>
#include <string_view>

namespace zek::codegen::swift {

// The body of a Swift multi-line string literal for the raw source text of one template
// piece: source escapes in Swift form, control characters, the C1 controls and the line and
// paragraph separators as \u{...}; with `ascii_only` every non-ASCII character as \u{...}.
std::string swift_template_text(std::string_view raw, bool ascii_only);

// Whether swift_template_text gives `raw` back unchanged: printable ASCII without a backslash
// or a double quote.
bool template_text_is_swift(std::string_view raw);

// The Swift string literal (double quotes included) for the source text of a string literal
// (its quotes included): a single-quoted literal gets double quotes, and escapes Swift lacks
// are rewritten.
std::string swift_string_from_raw(std::string_view raw);

// Whether swift_string_from_raw gives `raw` back unchanged: a double-quoted literal of
// printable ASCII whose escapes Swift knows as they stand. Most literals are such.
bool raw_string_is_swift(std::string_view raw);

// The Swift string literal (double quotes included) for a string value. A backslash followed
// by "u" or "x" and the digits of an escape is read as that escape, as the passes that build
// such values write them; any other backslash is a backslash.
std::string quote_swift_string(std::string_view value);

// The identifier text for ASCII-only output: `name` itself when it is all ASCII, else the name
// with its non-ASCII characters (and the controls) escaped. `target` 0 and 1 write characters
// above U+FFFF as two escaped surrogate halves.
std::string swift_ascii_ident(std::string_view name, uint8_t target);

}  // namespace zek::codegen::swift
