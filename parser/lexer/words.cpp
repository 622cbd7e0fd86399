// Words: identifiers, keywords, null/true/false, with unicode escapes and the
// escaped-reserved-word rule.
#include <array>
#include <cstring>

#include "common/unicode.h"
#include "common/utf8.h"
#include "parser/lexer/ident_scan.h"
#include "parser/lexer/lexer.h"
#include "parser/lexer/word_atoms.h"

namespace zek::parser {

using ident_scan::kAsciiIdContinue;
using ident_scan::skip_ascii_ident;

namespace {


// kIdent is -1 here, not the 255 of WordAtoms, so that "code >= 0 && code < 100" picks out exactly
// the keywords. word_class converts between the two.
constexpr int kIdent = -1, kNull = WordAtoms::kNull, kTrue = WordAtoms::kTrue, kFalse = WordAtoms::kFalse;

// The rest of the word after its first letter equals `rest` (a literal).
template <size_t N>
inline bool rest_is(const char* w, const char (&rest)[N]) {
  // N counts the literal's closing NUL, so N - 1 bytes are compared. The word must be exactly N
  // bytes long, which the switch on its size in classify ensures: "for" has 3 bytes, and "or" has
  // N = 3.
  return std::memcmp(w + 1, rest, N - 1) == 0;
}

// Keyword number, kNull/kTrue/kFalse, or kIdent: by length and first letter, then the bytes.
int classify(std::string_view word) {
  const char* w = word.data();
  // The size is tested before w[0] is read, so an empty word goes to the default case without
  // touching its bytes. A new keyword must go under its exact length and its first letter, or it
  // is never found.
  switch (word.size()) {
    case 2:
      switch (w[0]) {
        case 'd': if (rest_is(w, "o")) return static_cast<int>(Keyword::Do); break;
        // Words that share both length and first letter are tried one after the other before the
        // break.
        case 'i': if (rest_is(w, "f")) return static_cast<int>(Keyword::If); if (rest_is(w, "n")) return static_cast<int>(Keyword::In); break;
        default: break;
      }
      return kIdent;
    case 3:
      switch (w[0]) {
        case 'f': if (rest_is(w, "or")) return static_cast<int>(Keyword::For); break;
        case 'l': if (rest_is(w, "et")) return static_cast<int>(Keyword::Let); break;
        case 'n': if (rest_is(w, "ew")) return static_cast<int>(Keyword::New); break;
        case 't': if (rest_is(w, "ry")) return static_cast<int>(Keyword::Try); break;
        case 'v': if (rest_is(w, "ar")) return static_cast<int>(Keyword::Var); break;
        default: break;
      }
      return kIdent;
    case 4:
      switch (w[0]) {
        case 'c': if (rest_is(w, "ase")) return static_cast<int>(Keyword::Case); break;
        case 'e': if (rest_is(w, "lse")) return static_cast<int>(Keyword::Else); break;
        case 'n': if (rest_is(w, "ull")) return kNull; break;
        case 't': if (rest_is(w, "his")) return static_cast<int>(Keyword::This); if (rest_is(w, "rue")) return kTrue; break;
        case 'v': if (rest_is(w, "oid")) return static_cast<int>(Keyword::Void); break;
        case 'w': if (rest_is(w, "ith")) return static_cast<int>(Keyword::With); break;
        default: break;
      }
      return kIdent;
    case 5:
      switch (w[0]) {
        case 'a': if (rest_is(w, "wait")) return static_cast<int>(Keyword::Await); break;
        case 'b': if (rest_is(w, "reak")) return static_cast<int>(Keyword::Break); break;
        case 'c': if (rest_is(w, "atch")) return static_cast<int>(Keyword::Catch); if (rest_is(w, "onst")) return static_cast<int>(Keyword::Const); if (rest_is(w, "lass")) return static_cast<int>(Keyword::Class); break;
        case 'f': if (rest_is(w, "alse")) return kFalse; break;
        case 's': if (rest_is(w, "uper")) return static_cast<int>(Keyword::Super); break;
        case 't': if (rest_is(w, "hrow")) return static_cast<int>(Keyword::Throw); break;
        case 'w': if (rest_is(w, "hile")) return static_cast<int>(Keyword::While); break;
        case 'y': if (rest_is(w, "ield")) return static_cast<int>(Keyword::Yield); break;
        default: break;
      }
      return kIdent;
    case 6:
      switch (w[0]) {
        case 'd': if (rest_is(w, "elete")) return static_cast<int>(Keyword::Delete); break;
        case 'e': if (rest_is(w, "xport")) return static_cast<int>(Keyword::Export); break;
        case 'i': if (rest_is(w, "mport")) return static_cast<int>(Keyword::Import); break;
        case 'r': if (rest_is(w, "eturn")) return static_cast<int>(Keyword::Return); break;
        case 's': if (rest_is(w, "witch")) return static_cast<int>(Keyword::Switch); break;
        case 't': if (rest_is(w, "ypeof")) return static_cast<int>(Keyword::TypeOf); break;
        default: break;
      }
      return kIdent;
    case 7:
      switch (w[0]) {
        case 'd': if (rest_is(w, "efault")) return static_cast<int>(Keyword::Default); break;
        case 'e': if (rest_is(w, "xtends")) return static_cast<int>(Keyword::Extends); break;
        case 'f': if (rest_is(w, "inally")) return static_cast<int>(Keyword::Finally); break;
        default: break;
      }
      return kIdent;
    case 8:
      switch (w[0]) {
        case 'c': if (rest_is(w, "ontinue")) return static_cast<int>(Keyword::Continue); break;
        case 'd': if (rest_is(w, "ebugger")) return static_cast<int>(Keyword::Debugger); break;
        case 'f': if (rest_is(w, "unction")) return static_cast<int>(Keyword::Function); break;
        default: break;
      }
      return kIdent;
    // No word of 9 letters is looked for, so that length falls to the default case. For
    // "instanceof" the first letter selects the case and the 9 bytes after it are compared.
    case 10:
      switch (w[0]) {
        case 'i': if (rest_is(w, "nstanceof")) return static_cast<int>(Keyword::InstanceOf); break;
        default: break;
      }
      return kIdent;
    default:
      return kIdent;
  }
}

// Reserved for the purpose of escaped words.
bool reserved_when_escaped(int code, std::string_view w, LexerContext ctx) {
  // Codes below 100 are Keyword numbers; 100 to 102 are null, true and false.
  if (code >= 0 && code < 100) {
    auto k = static_cast<Keyword>(code);
    // Await, yield and let are reserved only in some contexts, so their escaped forms are refused
    // only there. The other keywords are refused everywhere.
    if (k == Keyword::Await) return ctx.has(LexerContext::in_async) || ctx.has(LexerContext::strict);
    if (k == Keyword::Yield) return ctx.has(LexerContext::in_generator) || ctx.has(LexerContext::strict);
    if (k == Keyword::Let) return ctx.has(LexerContext::strict);
    return true;
  }
  if (code != kIdent) return true;  // null, true, false
  // From here on the word is an identifier to classify, so the words that are reserved without
  // being keywords of the lexer have to be known by their text.
  if (w == "enum") return true;
  if (w == "implements" || w == "package" || w == "protected" || w == "interface" || w == "private" || w == "public")
    return ctx.has(LexerContext::strict);
  return false;
}

}  // namespace

uint8_t word_class(std::string_view word) {
  int code = classify(word);
  // The signature is the one WordAtoms takes as its `classify`. Codes from 0 to 102 fit a byte
  // unchanged.
  return code == kIdent ? WordAtoms::kIdent : static_cast<uint8_t>(code);
}

std::expected<void, Error> Lexer::read_word_chars(std::string& out, bool& had_escape, bool first_is_start) {
  // Text is appended to `out` and had_escape is only ever raised, so the caller clears both
  // beforehand. The first character that cannot belong to the word ends the loop without an error,
  // even if nothing was read; the caller can tell by comparing the cursor.
  bool first = first_is_start;
  while (cur_ < end_) {
    auto b = static_cast<unsigned char>(*cur_);
    if (b < 0x80) {
      // A whole run of ASCII is copied in one append. The continue table is used whatever `first`
      // says, so the caller must already know that a word may start here.
      if (kAsciiIdContinue[b]) {
        const char* s = cur_;
        while (cur_ < end_ && kAsciiIdContinue[static_cast<unsigned char>(*cur_)]) ++cur_;
        out.append(s, cur_ - s);
        first = false;
        continue;
      }
      if (b != '\\') break;
      SourcePos esc = cur_pos();
      // A backslash without "u" cannot be part of a word, and this is the one case that gives up
      // on it. The cursor moves past the backslash before the error is returned.
      if (byte_at(1) != 'u') {
        bump();
        return std::unexpected(error_span(esc, esc, SyntaxError(SyntaxErrorKind::ExpectedUnicodeEscape)));
      }
      // Steps over the backslash only; read_unicode_escape starts at the "u".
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
      // A bad escape is recorded and reading goes on, so the rest of the word stays in the same
      // token. Whatever was decoded is still appended.
      if (!ok) emit_error(esc, SyntaxError(SyntaxErrorKind::InvalidIdentChar));
      out += chars;
      had_escape = true;
      first = false;
      continue;
    }
    size_t len = 1;
    char32_t c = cur_char(&len);
    // kReplacement with a length of 1 stands for a malformed byte. A U+FFFD really present in the
    // source is three bytes long and is turned away by the identifier test below.
    if (c == utf8::kReplacement && len == 1) break;
    if (!(first ? unicode::is_js_id_start(c) : unicode::is_js_id_continue(c))) break;
    out.append(cur_, len);
    cur_ += len;
    first = false;
  }
  return {};
}


LexResult Lexer::read_word_token() {
  // ASCII fast path: the word is a slice of the source.
  const char* start = cur_;
  // A separate pointer, so that cur_ still marks the start of the word if the slow path has to
  // read it again.
  const char* p = cur_;
  // The first byte is read without an end check and, when ASCII, taken without a test. The caller
  // must therefore be at a character that starts a word.
  if (*p != '\\' && static_cast<unsigned char>(*p) < 0x80) p = skip_ascii_ident(p + 1, end_);
  // In "naïve" the fast scan stops after "na", and the slow path starts over from the "n". A word
  // merely followed by a non-ASCII character, such as a no-break space, also goes that way and
  // comes out with the same text.
  if (p < end_ && (*p == '\\' || static_cast<unsigned char>(*p) >= 0x80)) [[unlikely]]
    return read_escaped_word_token();
  cur_ = p;
  return word_token(std::string_view(start, p - start), false, pos_of(start));
}

LexResult Lexer::read_escaped_word_token() {
  const char* start = cur_;
  SourcePos start_pos = cur_pos();
  bool had_escape = false;
  // The lexer's one text buffer is used again for each such word. word_token gets a view of it, so
  // it must not change before the token is made.
  std::string& buf = *text_buffer_;
  buf.clear();
  if (auto r = read_word_chars(buf, had_escape, true); !r) return std::unexpected(std::move(r.error()));
  // An unmoved cursor means that read_word_chars stopped at once; going on would make a token of
  // an empty word.
  if (cur_ == start) {
    // Nothing of a word stood here (cannot happen from the dispatch); step over one character.
    bump_char();
    return std::unexpected(error_span(start_pos, start_pos, SyntaxError::unexpected_char(0xFFFD)));
  }
  return word_token(buf, had_escape, start_pos);
}

LexResult Lexer::word_token(std::string_view text, bool had_escape, SourcePos start_pos) {
  int code = classify(text);

  // The look ahead runs only for keywords directly inside a ParenExpr context, so other words do
  // not pay for it. Null, true and false have codes from 100 up and stay outside. "=>" is excluded
  // because it makes an arrow function, and an unclosed comment gives no position, so the word
  // then goes on as a keyword.
  if (code >= 0 && code < 100 && state_.current_is(TokenContextKind::ParenExpr)) {
    // A keyword used as a name before "=" inside parentheses, as in f(default = 1).
    // The blanks before "=" are left for the next read, so the name's span is the word alone.
    if (auto q = scan_past_space(cur_); q && *q < end_ && **q == '=' && !(*q + 1 < end_ && (*q)[1] == '>'))
      return Token::ident(keyword_atom(static_cast<Keyword>(code)));
  }

  if (had_escape && reserved_when_escaped(code, text, ctx_)) [[unlikely]] {
    return std::unexpected(error_span(start_pos, cur_pos(), SyntaxError::escape_in_reserved_word(Atom(text))));
  }

  switch (code) {
    // Only identifiers go through the word table. The entry that get returns is valid only until
    // its next call, so its atom is used at once.
    case kIdent: return Token::ident_copy(word_atoms_->get(text).atom);
    case kNull: return Token::word(Word{WordKind::Null});
    case kTrue: return Token::word(Word{WordKind::True});
    case kFalse: return Token::word(Word{WordKind::False});
    // What is left here is a code from 0 to 99, so the cast gives a real Keyword. A new special
    // code would need its own case above.
    default: return Token::keyword_fast(static_cast<Keyword>(code));
  }
}

}  // namespace zek::parser
