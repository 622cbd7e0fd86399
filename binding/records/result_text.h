#pragma once
// The forms a result text takes on its way to a JavaScript string. They are made on the worker,
// so that the JavaScript thread only hands memory over instead of reading the whole text.
#include <string>
#include <string_view>

namespace zek::binding {

// Whether no byte has its high bit set (the text reads the same as Latin-1).
bool all_ascii(std::string_view text);

// The UTF-16 form of a UTF-8 text into `out`, read as the engine reads UTF-8 text handed to it:
// a malformed sequence gives one U+FFFD for each maximal part of it. False (and `out` left
// unspecified) when the converter fails.
bool utf8_to_utf16(std::string_view text, std::u16string& out);

// The Latin-1 form of a UTF-8 text into `out`, when every character of the text is below
// U+0100 and every sequence is well formed (the engine keeps such a text in one byte per
// character); false (and `out` left unspecified) otherwise, at the first character that is not.
bool utf8_to_latin1(std::string_view text, std::string& out);

}  // namespace zek::binding
