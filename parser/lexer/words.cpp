// Words: identifiers, keywords, null/true/false, with unicode escapes and the
// escaped-reserved-word rule.
#include <array>
#include <cstring>

#include "common/unicode.h"
#include "common/utf8.h"
#include "parser/lexer/lexer.h"

namespace zek::parser {

namespace {

constexpr auto kAsciiIdContinue = [] {
  std::array<bool, 256> t{};
  for (int c = 'a'; c <= 'z'; ++c) t[c] = true;
  for (int c = 'A'; c <= 'Z'; ++c) t[c] = true;
  for (int c = '0'; c <= '9'; ++c) t[c] = true;
  t['$'] = t['_'] = true;
  return t;
}();

enum : int { kIdent = -1, kNull = 100, kTrue = 101, kFalse = 102 };

struct WordEntry {
  std::string_view text;
  int code;
};
#define KW(name, k) {name, static_cast<int>(Keyword::k)}
constexpr WordEntry kLen2[] = {KW("do", Do), KW("if", If), KW("in", In)};
constexpr WordEntry kLen3[] = {KW("for", For), KW("try", Try), KW("var", Var), KW("let", Let), KW("new", New)};
constexpr WordEntry kLen4[] = {KW("case", Case), KW("else", Else), KW("this", This), KW("with", With),
                               KW("void", Void), {"null", kNull}, {"true", kTrue}};
constexpr WordEntry kLen5[] = {KW("await", Await), KW("break", Break), KW("catch", Catch), KW("throw", Throw),
                               KW("const", Const), KW("while", While), KW("super", Super), KW("class", Class),
                               KW("yield", Yield), {"false", kFalse}};
constexpr WordEntry kLen6[] = {KW("return", Return), KW("switch", Switch), KW("export", Export),
                               KW("import", Import), KW("typeof", TypeOf), KW("delete", Delete)};
constexpr WordEntry kLen7[] = {KW("default", Default), KW("finally", Finally), KW("extends", Extends)};
constexpr WordEntry kLen8[] = {KW("continue", Continue), KW("debugger", Debugger), KW("function", Function)};
constexpr WordEntry kLen10[] = {KW("instanceof", InstanceOf)};
#undef KW

template <size_t N>
int find_in(const WordEntry (&table)[N], std::string_view w) {
  for (const auto& e : table)
    if (e.text[0] == w[0] && std::memcmp(e.text.data(), w.data(), w.size()) == 0) return e.code;
  return kIdent;
}

// Keyword number, kNull/kTrue/kFalse, or kIdent; by length and first letter, then bytes.
int classify(std::string_view w) {
  switch (w.size()) {
    case 2: return find_in(kLen2, w);
    case 3: return find_in(kLen3, w);
    case 4: return find_in(kLen4, w);
    case 5: return find_in(kLen5, w);
    case 6: return find_in(kLen6, w);
    case 7: return find_in(kLen7, w);
    case 8: return find_in(kLen8, w);
    case 10: return find_in(kLen10, w);
    default: return kIdent;
  }
}

// Reserved for the purpose of escaped words.
bool reserved_when_escaped(int code, std::string_view w, LexerContext ctx) {
  if (code >= 0 && code < 100) {
    auto k = static_cast<Keyword>(code);
    if (k == Keyword::Await) return ctx.has(LexerContext::in_async) || ctx.has(LexerContext::strict);
    if (k == Keyword::Yield) return ctx.has(LexerContext::in_generator) || ctx.has(LexerContext::strict);
    if (k == Keyword::Let) return ctx.has(LexerContext::strict);
    return true;
  }
  if (code != kIdent) return true;  // null, true, false
  if (w == "enum") return true;
  if (w == "implements" || w == "package" || w == "protected" || w == "interface" || w == "private" || w == "public")
    return ctx.has(LexerContext::strict);
  return false;
}

}  // namespace

std::expected<void, Error> Lexer::read_word_chars(std::string& out, bool& had_escape, bool first_is_start) {
  bool first = first_is_start;
  while (cur_ < end_) {
    auto b = static_cast<unsigned char>(*cur_);
    if (b < 0x80) {
      if (kAsciiIdContinue[b]) {
        const char* s = cur_;
        while (cur_ < end_ && kAsciiIdContinue[static_cast<unsigned char>(*cur_)]) ++cur_;
        out.append(s, cur_ - s);
        first = false;
        continue;
      }
      if (b != '\\') break;
      SourcePos esc = cur_pos();
      if (byte_at(1) != 'u') {
        bump();
        return std::unexpected(error_span(esc, esc, SyntaxError(SyntaxErrorKind::ExpectedUnicodeEscape)));
      }
      bump();
      std::string chars;
      auto r = read_unicode_escape(nullptr, &chars, false);
      bool ok = r.has_value() && !chars.empty();
      if (ok) {
        size_t i = 0;
        char32_t c = utf8::decode(chars, i);
        ok = c != utf8::kReplacement &&
             (first ? unicode::is_js_id_start(c) : unicode::is_js_id_continue(c)) && chars[0] != '\\';
      }
      if (!ok) emit_error(esc, SyntaxError(SyntaxErrorKind::InvalidIdentChar));
      out += chars;
      had_escape = true;
      first = false;
      continue;
    }
    size_t len = 1;
    char32_t c = cur_char(&len);
    if (c == utf8::kReplacement && len == 1) break;
    if (!(first ? unicode::is_js_id_start(c) : unicode::is_js_id_continue(c))) break;
    out.append(cur_, len);
    cur_ += len;
    first = false;
  }
  return {};
}

LexResult Lexer::read_word_token() {
  const char* start = cur_;
  SourcePos start_pos = cur_pos();
  std::string_view text;
  bool had_escape = false;

  // ASCII fast path: the word is a slice of the source.
  const char* p = cur_;
  if (*p != '\\' && static_cast<unsigned char>(*p) < 0x80) {
    ++p;
    while (p < end_ && kAsciiIdContinue[static_cast<unsigned char>(*p)]) ++p;
  }
  if (p < end_ && (*p == '\\' || static_cast<unsigned char>(*p) >= 0x80)) {
    std::string& buf = *text_buffer_;
    buf.clear();
    if (auto r = read_word_chars(buf, had_escape, true); !r) return std::unexpected(std::move(r.error()));
    if (cur_ == start) {
      // Nothing of a word stood here (cannot happen from the dispatch); step over one character.
      bump_char();
      return std::unexpected(error_span(start_pos, start_pos, SyntaxError::unexpected_char(0xFFFD)));
    }
    text = buf;
  } else {
    cur_ = p;
    text = std::string_view(start, p - start);
  }

  int code = classify(text);

  if (code >= 0 && code < 100 && state_.current_is(TokenContextKind::ParenExpr)) {
    // A keyword used as a name before "=" inside parentheses, as in f(default = 1).
    // The blanks before "=" are left for the next read, so the name's span is the word alone.
    if (auto q = scan_past_space(cur_); q && *q < end_ && **q == '=' && !(*q + 1 < end_ && (*q)[1] == '>'))
      return Token::ident(keyword_atom(static_cast<Keyword>(code)));
  }

  if (had_escape && reserved_when_escaped(code, text, ctx_)) {
    return std::unexpected(error_span(start_pos, cur_pos(), SyntaxError::escape_in_reserved_word(Atom(text))));
  }

  switch (code) {
    case kIdent: return Token::ident(Atom(text));
    case kNull: return Token::word(Word{WordKind::Null});
    case kTrue: return Token::word(Word{WordKind::True});
    case kFalse: return Token::word(Word{WordKind::False});
    default: return Token::keyword(static_cast<Keyword>(code));
  }
}

}  // namespace zek::parser
