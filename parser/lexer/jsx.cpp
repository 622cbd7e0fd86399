// JSX: text between tags, attribute strings, tag and attribute names, character references
// and line breaks inside them.
#include <cstring>

#include "common/unicode.h"
#include "common/utf8.h"
#include "parser/lexer/lexer.h"

namespace zek::parser {

namespace {

// One named reference, stored without its '&' and ';'.
struct Entity {
  std::string_view name;
  uint32_t code;
};
constexpr Entity kEntities[] = {
#include "parser/lexer/jsx_entities.inc"
};
// Stops the build if an edit to the included table adds or drops an entry.
static_assert(std::size(kEntities) == 253);

// Named reference lookup: by length, then bytes (the table is sorted by length).
std::optional<uint32_t> named_entity(std::string_view name) {
  for (const auto& e : kEntities) {
    if (e.name.size() < name.size()) continue;
    // Ends the search at the first longer name, so an entry placed after a longer one could not be
    // found.
    if (e.name.size() > name.size()) break;
    if (e.name == name) return e.code;
  }
  return std::nullopt;
}

bool all_of(std::string_view s, bool hex) {
  // An empty run is refused, so "&#;" and "&#x;" stay plain text.
  if (s.empty()) return false;
  for (char c : s) {
    bool ok = (c >= '0' && c <= '9') || (hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
    if (!ok) return false;
  }
  return true;
}

}  // namespace

// Consumes one line break and keeps the line counters in step. With normalize set, "\r\n" becomes
// "\n", but other terminators, a lone '\r' included, come back as written.
std::string_view Lexer::read_jsx_new_line(bool normalize) {
  std::string_view result;
  if (byte_at(0) == '\r' && byte_at(1) == '\n') {
    bump(2);
    result = normalize ? std::string_view("\n") : std::string_view("\r\n");
  } else {
    size_t len = 1;
    if (!is_line_terminator_at(&len)) len = 1;
    result = std::string_view(cur_, len);
    bump(len);
  }
  ++state_.line;
  // Must follow the bump, since the new line starts after the terminator.
  state_.line_start = cur_pos();
  return result;
}

// Expects cur_ at '&'. A valid reference is consumed through its ';' and its character is appended
// to out_char, with the source spelling going to out_text if given.
void Lexer::read_jsx_entity(std::string& out_char, std::string* out_text) {
  const char* amp = cur_;
  bump();
  const char* after = cur_;
  const char* semicolon = nullptr;
  // Ten characters including the semicolon, so a name has at most nine.
  for (int i = 0; i < 10 && !at_end(); ++i) {
    if (*cur_ == ';') {
      semicolon = cur_;
      bump();
      break;
    }
    bump_char();
  }
  std::optional<uint32_t> code;
  if (semicolon && semicolon > after) {
    std::string_view name(after, semicolon - after);
    if (name[0] == '#') {
      // Only a lower-case x selects hexadecimal. "&#X41;" is read as decimal, fails on the X and
      // stays text.
      bool hex = name.size() >= 2 && name[1] == 'x';
      std::string_view digits = name.substr(hex ? 2 : 1);
      if (all_of(digits, hex)) {
        uint32_t v = 0;
        // For "&#x41;" v goes 4, then 4 * 16 + 1 = 65, which is 'A'. The nine-character limit
        // leaves at most seven hexadecimal or eight decimal digits, so v cannot overflow.
        for (char c : digits) v = v * (hex ? 16 : 10) + static_cast<uint32_t>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
        // Surrogates and values past U+10FFFF are not characters: not a reference.
        if (v <= 0x10FFFF && !(v >= 0xD800 && v <= 0xDFFF)) code = v;
      }
    } else {
      code = named_entity(name);
    }
  }
  if (!code) {
    // Goes back to just after '&', so the characters looked at are read again by the caller as
    // ordinary text, line breaks included.
    cur_ = after;
    out_char += '&';
    if (out_text) *out_text += '&';
    return;
  }
  code_point_chars(*code, out_char);
  if (out_text) out_text->append(amp, cur_ - amp);
}

LexResult Lexer::read_jsx_token() {
  const char* start = cur_;
  // chunk marks the start of source bytes not yet copied to out. Every branch that adds something
  // else must first append the pending bytes and then move chunk past what it consumed.
  const char* chunk = cur_;
  std::string& out = *text_buffer_;
  out.clear();
  for (;;) {
    if (at_end())
      return std::unexpected(error_span(state_.token_start, cur_pos(), SyntaxError(SyntaxErrorKind::UnterminatedJSXContents)));
    auto c = static_cast<unsigned char>(*cur_);
    switch (c) {
      case '>':
        // Reported but not fatal: chunk does not move, so the character stays in the text.
        emit_error_span(SourceSpan(cur_pos(), cur_pos()),
                        SyntaxError::unexpected_token_with_suggestions({"`{'>'}`", "`&gt;`"}));
        bump();
        continue;
      case '}':
        emit_error_span(SourceSpan(cur_pos(), cur_pos()),
                        SyntaxError::unexpected_token_with_suggestions({"`{'}'}`", "`&rbrace;`"}));
        bump();
        continue;
      case '&':
        out.append(chunk, cur_ - chunk);
        read_jsx_entity(out, nullptr);
        chunk = cur_;
        continue;
      case '<':
      case '{':
        if (c == '<' && state_.had_line_break && starts_with("<<<<<< ")) {
          SourcePos p = cur_pos();
          emit_error_span(SourceSpan(p, p + 7), SyntaxError(SyntaxErrorKind::TS1185));
          skip_line_comment(6);
          if (auto s = skip_space(); !s) return std::unexpected(std::move(s.error()));
          return dispatch_after_skip();
        }
        // With no text before it, the character itself becomes the token. Otherwise the text is
        // returned first and the next call starts at this character.
        if (cur_ == start) {
          if (c == '<' && state_.expr_allowed) {
            bump();
            return Token(TokenKind::JSXTagStart);
          }
          return dispatch_byte();
        }
        out.append(chunk, cur_ - chunk);
        return Token::jsx_text(SharedText(out));
      default: {
        size_t len;
        // 0xE2 is the first UTF-8 byte of U+2028 and U+2029, so the full test runs only for bytes
        // that can begin a terminator.
        if ((c == '\n' || c == '\r' || c == 0xE2) && is_line_terminator_at(&len)) {
          out.append(chunk, cur_ - chunk);
          out += read_jsx_new_line(true);
          chunk = cur_;
          continue;
        }
        bump();
      }
    }
  }
}

LexResult Lexer::read_jsx_str(char quote) {
  std::string raw(1, quote);
  std::string& out = *text_buffer_;
  out.clear();
  bump();
  const char* chunk = cur_;
  auto flush = [&] {
    out.append(chunk, cur_ - chunk);
    raw.append(chunk, cur_ - chunk);
  };
  for (;;) {
    if (at_end()) {
      // The string ends at the end of input, yet a token is still returned so that parsing can go
      // on.
      emit_error_span(SourceSpan(state_.token_start, cur_pos()), SyntaxError(SyntaxErrorKind::UnterminatedStrLit));
      break;
    }
    char c = *cur_;
    if (c == quote) break;
    if (c == '\\') {
      flush();
      // A backslash escapes nothing in a JSX attribute: it is copied as it is, and a quote right
      // after it still ends the string.
      out += '\\';
      raw += '\\';
      bump();
      chunk = cur_;
      continue;
    }
    if (c == '&') {
      flush();
      read_jsx_entity(out, &raw);
      chunk = cur_;
      continue;
    }
    size_t len;
    if (is_line_terminator_at(&len)) {
      flush();
      std::string_view nl = read_jsx_new_line(false);
      out += nl;
      raw += nl;
      chunk = cur_;
      continue;
    }
    bump();
  }
  flush();
  if (byte_at(0) == quote) bump();
  // Added even when the input ended early, so raw has a quote on both sides in every case.
  raw += quote;
  return Token::str(Atom(out), SharedText(raw));
}

LexResult Lexer::read_jsx_name() {
  const char* s = cur_;
  // The first character is taken unchecked; the caller must know that a name starts here.
  bump_char();
  while (cur_ < end_) {
    auto b = static_cast<unsigned char>(*cur_);
    if (b < 0x80) {
      // The hyphen makes "data-id" a single name, unlike in an ordinary identifier.
      if (unicode::is_ascii_id_continue(b) || b == '-') {
        ++cur_;
        continue;
      }
      break;
    }
    size_t len = 1;
    char32_t c = cur_char(&len);
    // A replacement character of length 1 stands for a malformed byte, since a real U+FFFD takes
    // three bytes in UTF-8. The name ends before it.
    if (c == utf8::kReplacement && len == 1) break;
    if (!unicode::is_js_id_continue(c)) break;
    cur_ += len;
  }
  return Token::jsx_name(Atom(std::string_view(s, cur_ - s)));
}

}  // namespace zek::parser
