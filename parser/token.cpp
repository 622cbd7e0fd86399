/*
 * Gives tokens their display text, copies and compares them by payload, and tests whether a name
 * is reserved. The work on tokens branches on the kind, which tells which union member is alive,
 * and the checked accessors stop a mismatch. Fixed texts come from tables indexed by enum value,
 * so table and enum order must agree. The reserved-word test stands apart from tokens and depends
 * only on the word and the context flags.
 */
#include "parser/token.h"

#include <array>
#include <charconv>
#include <cmath>

#include "ast/debug.h"
#include "common/diagnostics.h"
#include "common/numbers.h"

namespace zek::parser {

namespace {
// Indexed by Keyword, so entries follow the enum's order: Keyword::Let is 18 and "let" is entry
// 18. With the size fixed, a forgotten entry would still compile, shifting the later texts and
// leaving an empty one at the end.
constexpr std::string_view kKeywordTexts[kKeywordCount] = {
    "await",  "break", "case",  "catch",  "continue", "debugger", "default", "do",    "else",
    "finally", "for",  "function", "if",  "return",   "switch",   "throw",   "try",   "var",
    "let",    "const", "while", "with",   "new",      "this",     "super",   "class", "extends",
    "export", "import", "yield", "in",    "instanceof", "typeof", "void",    "delete",
};
// Indexed by BinaryOpToken in the enum's order; for example, ZeroFillRShift is 10 and finds ">>>".
constexpr std::string_view kBinaryTexts[] = {
    "==", "!=", "===", "!==", "<", "<=", ">", ">=", "<<", ">>", ">>>", "+",
    "-",  "*",  "/",   "%",   "|", "^",  "&", "**", "||", "&&", "??",
};

const std::array<Atom, kKeywordCount>& keyword_atoms() {
  // Built once, on the first call, and shared from then on; initialization of a local static is
  // also guarded against concurrent first calls.
  static const std::array<Atom, kKeywordCount> atoms = [] {
    std::array<Atom, kKeywordCount> a;
    for (size_t i = 0; i < kKeywordCount; ++i) a[i] = Atom(kKeywordTexts[i]);
    return a;
  }();
  return atoms;
}
}  // namespace

std::string_view keyword_text(Keyword k) { return kKeywordTexts[static_cast<size_t>(k)]; }
Atom keyword_atom(Keyword k) { return keyword_atoms()[static_cast<size_t>(k)]; }
std::string_view binary_op_text(BinaryOpToken op) { return kBinaryTexts[static_cast<size_t>(op)]; }

// For an identifier the view comes from this word's own atom, so it must not be used after the
// word is changed or destroyed. The other kinds return views of constant text.
std::string_view Word::text() const {
  switch (kind) {
    case WordKind::Keyword: return keyword_text(keyword);
    case WordKind::Null: return "null";
    case WordKind::True: return "true";
    case WordKind::False: return "false";
    default: return ident.str();
  }
}

Atom Word::to_atom() const {
  switch (kind) {
    case WordKind::Keyword: return keyword_atom(keyword);
    case WordKind::Ident: return ident;
    default: {
      static const Atom null_atom("null"), true_atom("true"), false_atom("false");
      return kind == WordKind::Null ? null_atom : kind == WordKind::True ? true_atom : false_atom;
    }
  }
}

// Appends to `out` without clearing it, so callers can build a longer message around the token.
void Token::fmt_display(std::string& out) const {
  // Indexed by TokenKind up to Tilde, which is 25. The blanks at 0, 16, 19 and 20 hold the places
  // of Word, Template, Binary and Assign, whose text comes from the switch; removing one would
  // shift all later punctuation.
  static constexpr std::string_view kPunct[] = {
      "",  "=>", "#", "@", ".", "...", "!", "(", ")", "[", "]", "{", "}", ";", ",", "`", "",  ":",
      "::", "",  "",  "${", "?", "++", "--", "~",
  };
  switch (kind_) {
    case TokenKind::Word: out += as_word().text(); return;
    case TokenKind::Template:
      out += "template token (";
      out += as_template().raw.str();
      out += ")";
      return;
    case TokenKind::Binary: out += binary_op_text(as_binary()); return;
    case TokenKind::Assign: out += ast::operator_text(as_assign()); return;
    case TokenKind::Str:
      out += "string literal (";
      out += as_str().value.str();
      out += ", ";
      out += as_str().raw.str();
      out += ")";
      return;
    case TokenKind::Regex:
      out += "regexp literal (";
      out += as_regex().body.str();
      out += ", ";
      out += as_regex().flags.str();
      out += ")";
      return;
    case TokenKind::Num:
      out += "numeric literal (";
      out += zek::number_display(as_num().value);
      out += ", ";
      out += as_num().raw.str();
      out += ")";
      return;
    case TokenKind::BigInt:
      out += "bigint literal (";
      out += as_bigint().value.to_decimal();
      out += ", ";
      out += as_bigint().raw.str();
      out += ")";
      return;
    case TokenKind::JSXName:
      out += "jsx name (";
      out += as_jsx_name().str();
      out += ")";
      return;
    case TokenKind::JSXText:
      out += "jsx text (";
      out += as_text().str();
      out += ")";
      return;
    case TokenKind::JSXTagStart: out += "< (jsx tag start)"; return;
    case TokenKind::JSXTagEnd: out += "> (jsx tag end)"; return;
    case TokenKind::Shebang: out += "#!"; return;
    case TokenKind::Error:
      out += "<lexing error: ";
      out += debug_text(as_error());
      out += ">";
      return;
    default: {
      auto i = static_cast<size_t>(kind_);
      // The later kinds, from Str on, have their own cases above; the bound keeps a kind added
      // after them without a case from reading past the table.
      if (i < std::size(kPunct)) out += kPunct[i];
    }
  }
}

void TokenSlot::exchange_tokens(TokenSlot& from) noexcept {
  using std::swap;
  // The unqualified call picks Token's own swap, which relocates payload bytes and treats big
  // integers separately. Span and line-break flag are left to take_from, which copies them
  // afterwards.
  swap(v_.token, from.v_.token);
}

void Token::bad_access() { internal_error("token payload of another kind"); }

// Expects kind_ to be set already and the union to hold no live payload, hence construction in
// place instead of assignment. A kind that has_payload lists needs a case here, or the destructor
// would release a payload that was never built.
void Token::copy_from(const Token& o) {
  switch (kind_) {
    case TokenKind::Word: new (&u_.word) Word(o.u_.word); break;
    case TokenKind::Binary: u_.binary = o.u_.binary; break;
    case TokenKind::Assign: u_.assign = o.u_.assign; break;
    case TokenKind::Template: new (&u_.tpl) TemplatePayload(o.u_.tpl); break;
    case TokenKind::Str: new (&u_.str) StrPayload(o.u_.str); break;
    case TokenKind::Regex: new (&u_.regex) RegexPayload(o.u_.regex); break;
    case TokenKind::Num: new (&u_.num) NumPayload(o.u_.num); break;
    case TokenKind::BigInt: new (&u_.bigint) BigIntPayload(o.u_.bigint); break;
    case TokenKind::JSXName: new (&u_.atom) Atom(o.u_.atom); break;
    case TokenKind::JSXText:
    case TokenKind::Shebang: new (&u_.text) SharedText(o.u_.text); break;
    case TokenKind::Error: new (&u_.error) Error(o.u_.error); break;
    default: break;
  }
}

std::string Token::display() const {
  std::string out;
  fmt_display(out);
  return out;
}

// Raw text counts as well as value: two number tokens of value 1 with raw texts "1" and "1.0" are
// unequal. Kinds without payload are equal as soon as the kinds match.
bool operator==(const Token& a, const Token& b) {
  if (a.kind_ != b.kind_) return false;
  switch (a.kind_) {
    case TokenKind::Word: return a.as_word() == b.as_word();
    case TokenKind::Template: {
      const auto& x = a.as_template();
      const auto& y = b.as_template();
      return x.raw == y.raw && x.cooked == y.cooked;
    }
    case TokenKind::Binary: return a.as_binary() == b.as_binary();
    case TokenKind::Assign: return a.as_assign() == b.as_assign();
    case TokenKind::Str: return a.as_str().value == b.as_str().value && a.as_str().raw == b.as_str().raw;
    case TokenKind::Regex: return a.as_regex().body == b.as_regex().body && a.as_regex().flags == b.as_regex().flags;
    case TokenKind::Num: return a.as_num().value == b.as_num().value && a.as_num().raw == b.as_num().raw;
    case TokenKind::BigInt: return a.as_bigint().value == b.as_bigint().value && a.as_bigint().raw == b.as_bigint().raw;
    case TokenKind::JSXName: return a.as_jsx_name() == b.as_jsx_name();
    case TokenKind::JSXText:
    case TokenKind::Shebang: return a.as_text() == b.as_text();
    case TokenKind::Error: return a.as_error() == b.as_error();
    default: return true;
  }
}

namespace {
constexpr std::string_view kAlwaysReserved[] = {
    "break", "case",   "catch", "class",  "const",      "continue", "debugger", "default", "delete",
    "do",    "else",   "enum",  "export", "extends",    "false",    "finally",  "for",     "function",
    "if",    "import", "in",    "instanceof", "new",    "null",     "return",   "super",   "switch",
    "this",  "throw",  "true",  "try",    "typeof",     "var",      "void",     "while",   "with",
};
// Feeds only the shape table below. A word added here also needs its own condition in
// is_reserved_word, or it passes the shape test and still ends as not reserved.
constexpr std::string_view kSometimesReserved[] = {
    "let", "implements", "interface", "package", "private", "protected", "public", "await", "yield",
};
// For each length up to 10, the first letters of the words above of that length: most
// names are told apart from every reserved word by this one test.
constexpr auto kReservedShapes = [] {
  // Entry n holds a bit per first letter, bit 0 for 'a'. "let" sets bit 11 of entry 3. The longest
  // words, such as "instanceof", have 10 letters, so a longer one needs a larger array.
  std::array<uint32_t, 11> t{};
  for (auto w : kAlwaysReserved) t[w.size()] |= 1u << (w[0] - 'a');
  for (auto w : kSometimesReserved) t[w.size()] |= 1u << (w[0] - 'a');
  return t;
}();
}  // namespace

bool is_reserved_word(LexerContext ctx, const Atom& word) {
  std::string_view w = word.str();
  // The order matters: the length is checked before it indexes the table, and emptiness and letter
  // range before w[0] gives the shift. "abc" stops here, since no listed three-letter word starts
  // with 'a'; "foo" shares its shape with "for" and goes on to the full comparisons.
  if (w.size() >= kReservedShapes.size() || w.empty() || w[0] < 'a' || w[0] > 'z' ||
      !((kReservedShapes[w.size()] >> (w[0] - 'a')) & 1))
    return false;
  for (auto k : kAlwaysReserved)
    if (w == k) return true;
  // Only the strict flag counts here; module alone does not reserve these words, so whoever builds
  // the context must set strict too where it applies.
  if (w == "let" || w == "implements" || w == "interface" || w == "package" || w == "private" ||
      w == "protected" || w == "public")
    return ctx.has(LexerContext::strict);
  // may_be_module is not consulted: until module itself is set, `await` stays usable as a name
  // outside async code.
  if (w == "await") return ctx.has(LexerContext::in_async) || ctx.has(LexerContext::module);
  if (w == "yield") return ctx.has(LexerContext::in_generator) || ctx.has(LexerContext::strict);
  return false;
}

}  // namespace zek::parser
