// Text-like tokens: string literals, template parts, regular-expression literals and the
// leading "#!" line, with the escape readers they share.
#include "common/unicode.h"
#include "common/utf8.h"
#include "parser/lexer/lexer.h"
#include "parser/lexer/raw_texts.h"
#include "parser/lexer/word_atoms.h"

namespace zek::parser {

namespace {
bool is_surrogate(uint32_t v) { return v >= 0xD800 && v <= 0xDFFF; }
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A "\u" escape (four digits or braced) at p, read without side effects: its value and end.
std::optional<std::pair<uint32_t, const char*>> peek_unicode_escape(const char* p, const char* end) {
  if (end - p < 3 || p[0] != '\\' || p[1] != 'u') return std::nullopt;
  p += 2;
  uint32_t v = 0;
  if (*p == '{') {
    ++p;
    int n = 0;
    while (p < end && hex_value(*p) >= 0) {
      v = v * 16 + static_cast<uint32_t>(hex_value(*p));
      // Checked after each digit, so v cannot overflow however many digits the braces hold:
      // 0x10FFFF * 16 + 15 still fits in 32 bits.
      if (v > 0x10FFFF) return std::nullopt;
      ++p;
      ++n;
    }
    if (n == 0 || p >= end || *p != '}') return std::nullopt;
    return std::pair{v, p + 1};
  }
  if (end - p < 4) return std::nullopt;
  for (int i = 0; i < 4; ++i) {
    int d = hex_value(p[i]);
    if (d < 0) return std::nullopt;
    v = v * 16 + static_cast<uint32_t>(d);
  }
  return std::pair{v, p + 4};
}
}  // namespace

// ---- escapes

std::expected<void, Error> Lexer::read_unicode_escape(std::string* raw, std::string* cooked, bool pair_surrogates) {
  bump();  // the "u"
  if (raw) *raw += 'u';
  bool braced = false;
  if (byte_at(0) == '{') {
    bump();
    if (raw) *raw += '{';
    braced = true;
  }
  // Remembered because a lone surrogate is read a second time from here, to copy its digits as
  // written.
  const char* digits_start = cur_;
  SourcePos digits_pos = cur_pos();
  // A count of 0 lets the braced form have any number of digits; the plain form needs exactly
  // four.
  auto h = read_hex_int(braced ? 0 : 4, raw);
  if (h && *h && **h > 0x10FFFF) {
    return std::unexpected(error_span(cur_pos(), cur_pos(),
                                      SyntaxError::bad_character_escape_sequence(
                                          braced ? "1-6 hex characters in the range 0 to 10FFFF." : "4 hex characters")));
  }
  // Too few digits and a value too large for 32 bits get the same message here; the error from
  // read_hex_int itself is dropped.
  if (!h || !*h) {
    return std::unexpected(error_span(
        cur_pos(), cur_pos(), SyntaxError::bad_character_escape_sequence(braced ? "1-6 hex characters" : "4 hex characters")));
  }
  uint32_t v = **h;

  if (!is_surrogate(v)) {
    if (braced) {
      if (byte_at(0) != '}') return std::unexpected(error_span(digits_pos, cur_pos(), SyntaxError(SyntaxErrorKind::InvalidUnicodeEscape)));
      bump();
      if (raw) *raw += '}';
    }
    if (cooked) code_point_chars(v, *cooked);
    return {};
  }

  if (pair_surrogates && v <= 0xDBFF) {
    // A high surrogate directly followed by an escaped low surrogate stands for one character.
    const char* after = cur_;
    // For a braced high surrogate the look ahead must start after its "}", which has not been
    // consumed yet.
    bool closed = !braced || (after < end_ && *after == '}');
    if (braced && closed) ++after;
    if (closed) {
      // Peeking leaves the cursor and both texts alone, so when no low surrogate follows, the next
      // escape is still there to be read by itself.
      if (auto lo = peek_unicode_escape(after, end_); lo && lo->first >= 0xDC00 && lo->first <= 0xDFFF) {
        // Copies from the cursor, so raw also gets the closing brace of the first escape along
        // with the whole second one.
        if (raw) raw->append(cur_, lo->second - cur_);
        cur_ = lo->second;
        if (cooked) code_point_chars(0x10000 + ((v - 0xD800) << 10) + (lo->first - 0xDC00), *cooked);
        return {};
      }
    }
  }

  // A lone surrogate is not decoded: the cooked text keeps the escape as written.
  cur_ = digits_start;
  // Raw already holds the digits from read_hex_int, so this second pass collects them for the
  // cooked text alone and adds only the "}" to raw.
  std::string own = "\\u";
  if (braced) {
    own += '{';
    for (int n = 0; n < 6 && !at_end() && *cur_ != '}'; ++n) {
      size_t len = 1;
      cur_char(&len);
      own.append(cur_, len);
      cur_ += len;
    }
    if (byte_at(0) != '}') return std::unexpected(error_span(digits_pos, cur_pos(), SyntaxError(SyntaxErrorKind::InvalidUnicodeEscape)));
    bump();
    if (raw) *raw += '}';
    own += '}';
  } else {
    for (int n = 0; n < 4 && !at_end(); ++n) {
      size_t len = 1;
      cur_char(&len);
      own.append(cur_, len);
      cur_ += len;
    }
  }
  if (cooked) *cooked += own;
  return {};
}

// Expects the cursor on the backslash. Either output may be null, and that text is then not built.
// With in_template set, octal and decimal escapes return an error; in strings they emit a
// strict-mode error and still give a value.
std::expected<void, Error> Lexer::read_escape(std::string* raw, bool in_template, std::string* cooked) {
  SourcePos esc_start = cur_pos();
  bump();  // the backslash
  if (at_end()) return std::unexpected(error_span(esc_start, esc_start, SyntaxError(SyntaxErrorKind::InvalidStrEscape)));
  char c = *cur_;
  auto put_raw = [&](char ch) {
    if (raw) *raw += ch;
  };
  auto put = [&](char32_t ch) {
    if (cooked) code_point_chars(ch, *cooked);
  };
  switch (c) {
    case 'b': put_raw(c); bump(); put(0x08); return {};
    case 'f': put_raw(c); bump(); put(0x0C); return {};
    case 'n': put_raw(c); bump(); put(0x0A); return {};
    case 'r': put_raw(c); bump(); put(0x0D); return {};
    case 't': put_raw(c); bump(); put(0x09); return {};
    case 'v': put_raw(c); bump(); put(0x0B); return {};
    case '\\': put_raw(c); bump(); put('\\'); return {};
    // A backslash before a line break continues the line: raw keeps the break and cooked gets
    // nothing. The next case takes "\r\n" as a single break.
    case '\n': put_raw(c); bump(); return {};
    case '\r':
      put_raw(c);
      bump();
      if (byte_at(0) == '\n') {
        put_raw('\n');
        bump();
      }
      return {};
    case 'x': {
      put_raw(c);
      bump();
      auto h = read_hex_int(2, raw);
      if (!h) return std::unexpected(std::move(h.error()));
      // An empty result means fewer than two hex digits, as in \x4g.
      if (!*h) return std::unexpected(error_span(esc_start, cur_pos(), SyntaxError::bad_character_escape_sequence("2 hex characters")));
      put(**h);
      return {};
    }
    case 'u':
      // The "u" is left in place, since read_unicode_escape consumes it and adds it to raw.
      return read_unicode_escape(raw, cooked, true);
    case '0': case '1': case '2': case '3': case '4': case '5': case '6': case '7': {
      put_raw(c);
      bump();
      int next = byte_at(0);
      bool next_octal = next >= '0' && next <= '7';
      // \0 with no octal digit after it is the NUL character, not a legacy octal escape, so it is
      // accepted in templates too.
      if (c == '0' && !next_octal) {
        put(0);
        return {};
      }
      if (in_template) return std::unexpected(error_span(esc_start, cur_pos(), SyntaxError(SyntaxErrorKind::LegacyOctal)));
      emit_strict_mode_error(esc_start, SyntaxError(SyntaxErrorKind::LegacyOctal));
      uint32_t value = static_cast<uint32_t>(c - '0');
      if (next_octal) {
        value = value * 8 + static_cast<uint32_t>(next - '0');
        put_raw(static_cast<char>(next));
        bump();
        int third = byte_at(0);
        // The limit of 32 keeps the value within a byte. \377 gives 31, then 31 * 8 + 7 = 255;
        // \400 stops at 32, a space, and its last 0 is ordinary text.
        if (third >= '0' && third <= '7' && value < 32) {
          value = value * 8 + static_cast<uint32_t>(third - '0');
          put_raw(static_cast<char>(third));
          bump();
        }
      }
      put(value);
      return {};
    }
    case '8':
    case '9':
      // Like the octal escapes, refused in strict code and templates: neither has an escape
      // that is a lone decimal digit.
      put_raw(c);
      bump();
      if (in_template) return std::unexpected(error_span(esc_start, cur_pos(), SyntaxError(SyntaxErrorKind::LegacyDecimal)));
      emit_strict_mode_error(esc_start, SyntaxError(SyntaxErrorKind::LegacyDecimal));
      // The cooked text gets the digit itself, so \8 gives "8".
      put(static_cast<uint32_t>(c));
      return {};
    // Any other character stands for itself, quotes included. It is copied with all its UTF-8
    // bytes.
    default: {
      size_t len = 1;
      char32_t ch = cur_char(&len);
      if (raw) raw->append(cur_, len);
      if (ch != 0x2028 && ch != 0x2029 && cooked) cooked->append(cur_, len);  // U+2028/9 continue the line
      cur_ += len;
      return {};
    }
  }
}

// ---- strings

LexResult Lexer::read_string_token() {
  // The first scan moves only `p`. If it meets an escape, a line break or the end of input, the
  // slower loop below starts again right after the opening quote.
  const char* lit_start = cur_;
  SourcePos start = cur_pos();
  char quote = *cur_;
  bump();

  // Fast path: no escape and a closing quote on the same line.
  const char* p = cur_;
  while (p < end_ && *p != quote && *p != '\\' && *p != '\n' && *p != '\r') ++p;
  if (p < end_ && *p == quote) {
    // Without escapes the value is a slice of the source, so no buffer is filled.
    std::string_view value(cur_, p - cur_);
    cur_ = p + 1;
    return Token::str(word_atoms_->get(value.data(), value.size(), end_).atom, raw_texts_->intern(std::string_view(lit_start, cur_ - lit_start)));
  }

  std::string& cooked = *text_buffer_;
  cooked.clear();
  std::string raw(1, quote);
  for (;;) {
    const char* s = cur_;
    while (cur_ < end_ && *cur_ != quote && *cur_ != '\\' && *cur_ != '\n' && *cur_ != '\r') ++cur_;
    cooked.append(s, cur_ - s);
    raw.append(s, cur_ - s);
    // An unterminated string is still returned as a token with the text read so far; only the
    // emitted error marks it.
    if (at_end()) {
      emit_error(start, SyntaxError(SyntaxErrorKind::UnterminatedStrLit));
      break;
    }
    char c = *cur_;
    if (c == quote) {
      raw += quote;
      bump();
      break;
    }
    if (c == '\\') {
      raw += '\\';
      std::string acc;
      // read_escape writes the cooked text straight into the buffer. On failure no token is made.
      if (auto r = read_escape(&acc, false, &cooked); !r) return std::unexpected(std::move(r.error()));
      raw += acc;
      continue;
    }
    raw += c;  // a line break ends the string; it is not consumed
    emit_error(start, SyntaxError(SyntaxErrorKind::UnterminatedStrLit));
    break;
  }
  return Token::str(word_atoms_->get(cooked).atom, raw_texts_->intern_owned(std::move(raw)));
}

// ---- templates

LexResult Lexer::read_template_token(SourcePos tpl_start) {
  // Gives one piece per call: a stretch of text, "`" or "${". The caller's position of the
  // template start is used only for the error when the input ends first.
  const char* start = cur_;
  std::string& cooked = *text_buffer_;
  cooked.clear();
  std::string& raw = scratch_;
  raw.clear();
  // Once an escape has failed, cooked is no longer built, but raw goes on to the end of the part.
  std::optional<Error> cooked_error;
  while (!at_end()) {
    auto c = static_cast<unsigned char>(*cur_);
    if (c == '`' || (c == '$' && byte_at(1) == '{')) {
      // A delimiter becomes a token only if this call has read nothing and the previous token is
      // of the Template class. Otherwise the text before it, perhaps empty, is returned and the
      // delimiter waits for a later call.
      if (cur_ == start && state_.prev_token_class && state_.prev_token_class->kind == TokenClassKind::Template) {
        if (c == '`') {
          bump();
          return Token(TokenKind::Backtick);
        }
        bump(2);
        return Token(TokenKind::DollarBrace);
      }
      // Texts of template parts are shared like other raw texts (no allocation for a repeat).
      std::variant<SharedText, Error> cooked_state = cooked_error ? std::variant<SharedText, Error>(std::move(*cooked_error))
                                                                  : std::variant<SharedText, Error>(raw_texts_->intern(cooked));
      return Token::template_part(raw_texts_->intern(raw), std::move(cooked_state));
    }
    if (c == '\\') {
      raw += '\\';
      // A null cooked text after the first failure makes read_escape go on filling raw alone.
      if (auto r = read_escape(&raw, true, cooked_error ? nullptr : &cooked); !r) cooked_error.emplace(std::move(r.error()));
      continue;
    }
    if (c == '\r') {
      state_.had_line_break = true;
      if (byte_at(1) == '\n') {
        raw += '\r';
        bump();
      }
      bump();
      raw += '\n';
      // Both "\r\n" and a lone "\r" become one "\n" in the cooked text.
      if (!cooked_error) cooked += '\n';
      continue;
    }
    if (c == '\n') {
      state_.had_line_break = true;
    } else if (c == 0xE2) {
      // 0xE2 is the first UTF-8 byte of U+2028 and U+2029, but of many other characters too, so
      // the whole character is tested.
      size_t len;
      if (is_line_terminator_at(&len)) state_.had_line_break = true;
    }
    // The first byte is taken without a test: a "$" with no "{" or an 0xE2 would otherwise stop
    // the inner loop at once and the outer loop would never advance.
    const char* s = cur_;
    ++cur_;
    while (cur_ < end_) {
      auto b = static_cast<unsigned char>(*cur_);
      if (b == '`' || b == '$' || b == '\\' || b == '\r' || b == '\n' || b == 0xE2) break;
      ++cur_;
    }
    raw.append(s, cur_ - s);
    if (!cooked_error) cooked.append(s, cur_ - s);
  }
  return std::unexpected(error_span(tpl_start, cur_pos(), SyntaxError(SyntaxErrorKind::UnterminatedTpl)));
}

// ---- regular expressions

LexResult Lexer::read_regex_token(SourcePos slash) {
  // Goes back to the given slash, so the cursor may already be past it when this is called.
  cur_ = ptr_of(slash);
  SourcePos start = cur_pos();
  if (!at_end()) bump();
  std::string& body = *text_buffer_;
  body.clear();
  bool escaped = false;
  bool in_class = false;
  for (;;) {
    if (at_end()) return std::unexpected(error_span(start, cur_pos(), SyntaxError(SyntaxErrorKind::UnterminatedRegExp)));
    size_t lt;
    // Tested before `escaped`, so a backslash does not let a line break into the body.
    if (is_line_terminator_at(&lt))
      return std::unexpected(error_span(start, cur_pos(), SyntaxError(SyntaxErrorKind::UnterminatedRegExp)));
    char c = *cur_;
    // An escaped character changes no state: in \/ the slash does not close the literal, and \[
    // opens no class.
    if (escaped) {
      escaped = false;
    } else if (c == '/' && !in_class) {
      break;
    } else if (c == '[') {
      in_class = true;
    } else if (c == ']') {
      in_class = false;
    } else if (c == '\\') {
      escaped = true;
    }
    size_t len = 1;
    cur_char(&len);
    // The body keeps its backslashes; nothing is decoded here.
    body.append(cur_, len);
    cur_ += len;
  }
  bump();  // the closing slash
  SharedText body_text(body);
  std::string flags;
  if (!at_end()) {
    auto b = static_cast<unsigned char>(*cur_);
    bool start_char = b < 0x80 ? unicode::is_ascii_id_start(b) : is_ident_start(cur_char());
    // Flags are read as a word straight after the slash, without checking here which letters they
    // are. They stay empty if no identifier can start there.
    if (start_char) {
      bool had_escape = false;
      if (auto r = read_word_chars(flags, had_escape, true); !r) return std::unexpected(std::move(r.error()));
    }
  }
  return Token::regex(std::move(body_text), raw_texts_->intern(flags));
}

// ---- "#!" line

LexResult Lexer::read_shebang() {
  // Skips the "#!" without checking it, so the caller must have seen both bytes. The line
  // terminator is left unread.
  bump(2);
  const char* s = cur_;
  size_t lt;
  while (!at_end() && !is_line_terminator_at(&lt)) ++cur_;
  return Token::shebang(SharedText(std::string_view(s, cur_ - s)));
}

}  // namespace zek::parser
