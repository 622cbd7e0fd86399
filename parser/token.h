#pragma once
// The tokens the lexer hands to the parser. Text payloads are shared by reference count,
// so copying a token never copies text (an Error payload is deep-copied).
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "ast/ops.h"
#include "common/atom.h"
#include "common/bigint.h"
#include "common/shared_text.h"
#include "common/span.h"
#include "parser/error.h"
#include "parser/syntax.h"

namespace zek::parser {

enum class TokenKind : uint8_t {
  Word, Arrow, Hash, At, Dot, Spread, Bang, OpenParen, CloseParen, OpenBracket, CloseBracket,
  OpenBrace, CloseBrace, Semicolon, Comma, Backtick, Template, Colon, DoubleColon, Binary,
  Assign, DollarBrace, Question, Increment, Decrement, Tilde, Str, Regex, Num, BigInt, JSXName,
  JSXText, JSXTagStart, JSXTagEnd, Shebang, Error,
};

enum class Keyword : uint8_t {
  Await, Break, Case, Catch, Continue, Debugger, Default, Do, Else, Finally, For, Function, If,
  Return, Switch, Throw, Try, Var, Let, Const, While, With, New, This, Super, Class, Extends,
  Export, Import, Yield, In, InstanceOf, TypeOf, Void, Delete,
};
inline constexpr size_t kKeywordCount = 35;

std::string_view keyword_text(Keyword k);
// The keyword's static atom.
Atom keyword_atom(Keyword k);

enum class WordKind : uint8_t { Keyword, Null, True, False, Ident };

struct Word {
  WordKind kind = WordKind::Ident;
  Keyword keyword = Keyword::Await;  // when kind is Keyword
  Atom ident;                        // when kind is Ident

  static Word make_keyword(Keyword k) { return {WordKind::Keyword, k, {}}; }
  static Word make_ident(Atom a) { return {WordKind::Ident, Keyword::Await, std::move(a)}; }
  bool is_keyword(Keyword k) const { return kind == WordKind::Keyword && keyword == k; }
  std::string_view text() const;
  Atom to_atom() const;
  friend bool operator==(const Word& a, const Word& b) {
    if (a.kind != b.kind) return false;
    if (a.kind == WordKind::Keyword) return a.keyword == b.keyword;
    if (a.kind == WordKind::Ident) return a.ident == b.ident;
    return true;
  }
};

enum class BinaryOpToken : uint8_t {
  EqEq, NotEq, EqEqEq, NotEqEq, Lt, LtEq, Gt, GtEq, LShift, RShift, ZeroFillRShift, Add, Sub,
  Mul, Div, Mod, BitOr, BitXor, BitAnd, Exp, LogicalOr, LogicalAnd, NullishCoalescing,
};
std::string_view binary_op_text(BinaryOpToken op);

struct TemplatePayload {
  SharedText raw;
  // The cooked text, or the error of the last escape that failed to cook.
  std::variant<SharedText, Error> cooked;
  bool cooked_ok() const { return cooked.index() == 0; }
};
struct StrPayload {
  Atom value;
  SharedText raw;
};
struct RegexPayload {
  SharedText body;
  SharedText flags;
};
struct NumPayload {
  double value = 0;
  SharedText raw;
};
struct BigIntPayload {
  BigIntValue value;
  SharedText raw;
};

class Token {
 public:
  // Tokens without payload.
  Token(TokenKind kind = TokenKind::Semicolon) : kind_(kind) {}

  static Token word(Word w) { return Token(TokenKind::Word, std::move(w)); }
  static Token keyword(Keyword k) { return word(Word::make_keyword(k)); }
  static Token ident(Atom a) { return word(Word::make_ident(std::move(a))); }
  static Token binary(BinaryOpToken op) { return Token(TokenKind::Binary, op); }
  static Token assign(ast::AssignOperator op) { return Token(TokenKind::Assign, op); }
  static Token template_part(SharedText raw, std::variant<SharedText, Error> cooked) {
    return Token(TokenKind::Template, TemplatePayload{std::move(raw), std::move(cooked)});
  }
  static Token str(Atom value, SharedText raw) { return Token(TokenKind::Str, StrPayload{std::move(value), std::move(raw)}); }
  static Token regex(SharedText body, SharedText flags) {
    return Token(TokenKind::Regex, RegexPayload{std::move(body), std::move(flags)});
  }
  static Token num(double value, SharedText raw) { return Token(TokenKind::Num, NumPayload{value, std::move(raw)}); }
  static Token bigint(BigIntValue value, SharedText raw) {
    return Token(TokenKind::BigInt, BigIntPayload{std::move(value), std::move(raw)});
  }
  static Token jsx_name(Atom name) { return Token(TokenKind::JSXName, std::move(name)); }
  static Token jsx_text(SharedText text) { return Token(TokenKind::JSXText, std::move(text)); }
  static Token shebang(SharedText text) { return Token(TokenKind::Shebang, std::move(text)); }
  static Token error(Error e) { return Token(TokenKind::Error, std::move(e)); }

  TokenKind kind() const { return kind_; }
  bool is(TokenKind k) const { return kind_ == k; }
  bool is_word() const { return kind_ == TokenKind::Word; }
  bool is_keyword(Keyword k) const { return kind_ == TokenKind::Word && as_word().is_keyword(k); }
  bool is_binary(BinaryOpToken op) const { return kind_ == TokenKind::Binary && as_binary() == op; }

  const Word& as_word() const { return std::get<Word>(payload_); }
  BinaryOpToken as_binary() const { return std::get<BinaryOpToken>(payload_); }
  ast::AssignOperator as_assign() const { return std::get<ast::AssignOperator>(payload_); }
  const TemplatePayload& as_template() const { return std::get<TemplatePayload>(payload_); }
  const StrPayload& as_str() const { return std::get<StrPayload>(payload_); }
  const RegexPayload& as_regex() const { return std::get<RegexPayload>(payload_); }
  const NumPayload& as_num() const { return std::get<NumPayload>(payload_); }
  const BigIntPayload& as_bigint() const { return std::get<BigIntPayload>(payload_); }
  const Atom& as_jsx_name() const { return std::get<Atom>(payload_); }
  // The text of JSXText and Shebang tokens.
  const SharedText& as_text() const { return std::get<SharedText>(payload_); }
  const Error& as_error() const { return std::get<Error>(payload_); }
  Error take_error() { return std::move(std::get<Error>(payload_)); }

  // Display text, as used in messages.
  void fmt_display(std::string& out) const;
  std::string display() const;
  // A copy: texts and atoms shared, errors deep-copied.
  Token clone() const { return *this; }

  friend bool operator==(const Token& a, const Token& b);

 private:
  using Payload = std::variant<std::monostate, Word, BinaryOpToken, ast::AssignOperator, TemplatePayload,
                               StrPayload, RegexPayload, NumPayload, BigIntPayload, Atom, SharedText, Error>;
  template <typename P>
  Token(TokenKind kind, P&& p) : kind_(kind), payload_(std::forward<P>(p)) {}
  TokenKind kind_;
  Payload payload_;
};

// A token as the parser buffers it.
struct TokenAndSpan {
  Token token;
  SourceSpan span;
  bool had_line_break = false;
};

// Whether `word` is reserved under `ctx` (the parser's identifier test).
bool is_reserved_word(LexerContext ctx, const Atom& word);

// Number text of token displays: the shortest text that reads back as the same value.
std::string number_display(double v);

}  // namespace zek::parser
