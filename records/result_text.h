#pragma once
// The forms a result text takes on its way to a JavaScript string. They are made on the worker,
// so that the JavaScript thread only hands memory over instead of reading the whole text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zek::records {

// The forms a JavaScript string keeps its text in, as a result text is handed over in them.
enum class TextForm : uint8_t { kAscii, kLatin1, kUtf16 };
// A result text in one of them: `text` in ASCII or Latin-1, or `wide` in UTF-16.
struct EngineText {
  TextForm form = TextForm::kAscii;
  std::string text;
  std::u16string wide;
};

// Whether no byte has its high bit set (the text reads the same as Latin-1).
bool all_ascii(std::string_view text);

// The UTF-16 form of a UTF-8 text into `out`, read as the engine reads UTF-8 text handed to it:
// a malformed sequence gives one U+FFFD for each maximal part of it. False (and `out` left
// unspecified) when the converter fails.
bool utf8_to_utf16(std::string_view text, std::u16string& out);
// The same, appended to `out`.
bool append_utf8_as_utf16(std::string_view text, std::u16string& out);
// A Latin-1 text (ASCII included) widened to UTF-16 and appended to `out`.
void append_latin1_as_utf16(std::string_view text, std::u16string& out);
// The same for a large text that this thread writes and hands on without reading it again:
// the whole 64-byte lines of `out` are written past the caches (streaming stores), so they are
// not fetched from memory first. Such stores are not ordered with the stores that follow them:
// call finish_streamed_stores() before `out` is handed to another thread (or to the pool).
void append_latin1_as_utf16_streamed(std::string_view text, std::u16string& out);
// Makes every streaming store this thread has made visible before any store that follows.
void finish_streamed_stores();

// The Latin-1 form of a UTF-8 text into `out`, when every character of the text is below
// U+0100 and every sequence is well formed (the engine keeps such a text in one byte per
// character); false (and `out` left unspecified) otherwise, at the first character that is not.
bool utf8_to_latin1(std::string_view text, std::string& out);

// How far utf8_to_latin1_run got: the bytes read and the characters written, and whether that
// was the whole text (else it stopped before the character at `read`, which has no Latin-1 form
// or is malformed).
struct Latin1Run {
  size_t read;
  size_t written;
  bool whole;
};
// The Latin-1 form of the UTF-8 text `text[0, n)` written at `dst`, up to its first character
// that has none. `dst` may be `text` itself (the form is converted in place): it never gets
// ahead of what has been read.
Latin1Run utf8_to_latin1_run(const char* text, size_t n, char* dst);

}  // namespace zek::records
