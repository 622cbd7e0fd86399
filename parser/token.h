#pragma once
// The tokens the lexer hands to the parser. Text payloads are shared by reference count,
// so copying a token never copies text (an Error payload is deep-copied).
#include <cstdint>
#include <string>
#include <string_view>
#include <cstring>
#include <new>
#include <utility>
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
  Token(TokenKind kind = TokenKind::Semicolon) noexcept : kind_(kind) {}
  Token(const Token& o) : kind_(o.kind_), holds_ref_(o.holds_ref_) { copy_from(o); }
  Token(Token&& o) noexcept : kind_(o.kind_), holds_ref_(o.holds_ref_) { move_from(std::move(o)); }
  Token& operator=(const Token& o) {
    if (this != &o) {
      Token tmp(o);
      *this = std::move(tmp);
    }
    return *this;
  }
  Token& operator=(Token&& o) noexcept {
    if (this != &o) {
      if (has_payload()) destroy();
      kind_ = o.kind_;
      holds_ref_ = o.holds_ref_;
      move_from(std::move(o));
    }
    return *this;
  }
  ~Token() {
    if (kind_ == TokenKind::Word) u_.word.ident.~Atom();  // the frequent payload, released inline
    else if (has_payload()) destroy();
  }

  static Token word(Word w) {
    Token t(TokenKind::Word);
    t.holds_ref_ = w.ident.kind() == Atom::Kind::Dynamic;
    new (&t.u_.word) Word(std::move(w));
    return t;
  }
  static Token keyword(Keyword k) { return word(Word::make_keyword(k)); }
  static Token ident(Atom a) {
    Token t(TokenKind::Word);
    t.holds_ref_ = a.kind() == Atom::Kind::Dynamic;
    new (&t.u_.word) Word{WordKind::Ident, Keyword::Await, std::move(a)};
    return t;
  }
  // An identifier whose atom is copied from `a` (one reference more).
  static Token ident_copy(const Atom& a) {
    Token t(TokenKind::Word);
    t.holds_ref_ = a.kind() == Atom::Kind::Dynamic;
    new (&t.u_.word) Word{WordKind::Ident, Keyword::Await, a};
    return t;
  }
  static Token keyword_fast(Keyword k) {
    Token t(TokenKind::Word);
    new (&t.u_.word) Word{WordKind::Keyword, k, Atom()};
    return t;
  }
  static Token binary(BinaryOpToken op) {
    Token t(TokenKind::Binary);
    t.u_.binary = op;
    return t;
  }
  static Token assign(ast::AssignOperator op) {
    Token t(TokenKind::Assign);
    t.u_.assign = op;
    return t;
  }
  static Token template_part(SharedText raw, std::variant<SharedText, Error> cooked) {
    Token t(TokenKind::Template);
    new (&t.u_.tpl) TemplatePayload{std::move(raw), std::move(cooked)};
    t.holds_ref_ = true;
    return t;
  }
  static Token str(Atom value, SharedText raw) {
    Token t(TokenKind::Str);
    new (&t.u_.str) StrPayload{std::move(value), std::move(raw)};
    t.holds_ref_ = true;
    return t;
  }
  static Token regex(SharedText body, SharedText flags) {
    Token t(TokenKind::Regex);
    new (&t.u_.regex) RegexPayload{std::move(body), std::move(flags)};
    t.holds_ref_ = true;
    return t;
  }
  static Token num(double value, SharedText raw) {
    Token t(TokenKind::Num);
    new (&t.u_.num) NumPayload{value, std::move(raw)};
    t.holds_ref_ = true;
    return t;
  }
  static Token bigint(BigIntValue value, SharedText raw) {
    Token t(TokenKind::BigInt);
    new (&t.u_.bigint) BigIntPayload{std::move(value), std::move(raw)};
    t.holds_ref_ = true;
    return t;
  }
  static Token jsx_name(Atom name) {
    Token t(TokenKind::JSXName);
    new (&t.u_.atom) Atom(std::move(name));
    t.holds_ref_ = true;
    return t;
  }
  static Token jsx_text(SharedText text) { return with_text(TokenKind::JSXText, std::move(text)); }
  static Token shebang(SharedText text) { return with_text(TokenKind::Shebang, std::move(text)); }
  static Token error(Error e) {
    Token t(TokenKind::Error);
    new (&t.u_.error) Error(std::move(e));
    t.holds_ref_ = true;
    return t;
  }

  // In-place rewrites for the lexer's hot path: the old payload is released first.
  void reset(TokenKind kind) noexcept {
    if (kind_ == TokenKind::Word) u_.word.ident.~Atom();  // the frequent payload, released inline
    else if (has_payload()) destroy();
    kind_ = kind;
    holds_ref_ = false;
  }
  void set_word(WordKind wk, Keyword k, const Atom& a) noexcept {
    reset(TokenKind::Word);
    new (&u_.word) Word{wk, k, a};
    holds_ref_ = a.kind() == Atom::Kind::Dynamic;
  }
  void set_word(WordKind wk, Keyword k) noexcept {
    reset(TokenKind::Word);
    new (&u_.word) Word{wk, k, Atom()};
  }

  void set_binary(BinaryOpToken op) noexcept {
    reset(TokenKind::Binary);
    u_.binary = op;
  }
  void set_assign(ast::AssignOperator op) noexcept {
    reset(TokenKind::Assign);
    u_.assign = op;
  }

  void set_str(const Atom& value, SharedText raw) noexcept {
    reset(TokenKind::Str);
    new (&u_.str) StrPayload{value, std::move(raw)};
    holds_ref_ = true;
  }
  void set_num(double value, SharedText raw) noexcept {
    reset(TokenKind::Num);
    new (&u_.num) NumPayload{value, std::move(raw)};
    holds_ref_ = true;
  }

  // Whether an in-place rewrite of this token has nothing to release: it has no payload, or
  // it is a word whose atom holds no reference (an inline or static atom). One byte, kept by
  // every write of the token.
  bool holds_no_reference() const noexcept { return !holds_ref_; }
  // In-place rewrites that release nothing, for a token with holds_no_reference(). The word's
  // atom must hold no reference either; its bytes are taken over, as in move_from.
  void overwrite(TokenKind kind) noexcept { kind_ = kind; }
  void overwrite_binary(BinaryOpToken op) noexcept {
    kind_ = TokenKind::Binary;
    u_.binary = op;
  }
  void overwrite_assign(ast::AssignOperator op) noexcept {
    kind_ = TokenKind::Assign;
    u_.assign = op;
  }
  void overwrite_template(SharedText raw, SharedText cooked) noexcept {
    kind_ = TokenKind::Template;
    new (&u_.tpl) TemplatePayload{std::move(raw), std::variant<SharedText, Error>(std::in_place_index<0>, std::move(cooked))};
    holds_ref_ = true;
  }
  void overwrite_word(WordKind wk, Keyword k, const Atom& unowned) noexcept {
    // The atom's bytes are read before anything is written, so the empty atom written by
    // the construction is known to be overwritten and is not stored.
    alignas(Atom) unsigned char bytes[sizeof(Atom)];
    std::memcpy(bytes, static_cast<const void*>(&unowned), sizeof(Atom));
    kind_ = TokenKind::Word;
    new (&u_.word) Word{wk, k, Atom()};
    std::memcpy(static_cast<void*>(&u_.word.ident), bytes, sizeof(Atom));
  }

  // Moves `o` into this token, which holds nothing to release (holds_no_reference()); `o`
  // is left without payload.
  void relocate_from(Token& o) noexcept {
    kind_ = o.kind_;
    holds_ref_ = o.holds_ref_;
    move_from(std::move(o));
  }

  // Makes this token one without payload without releasing its payload, whose bytes were
  // taken over elsewhere (as by relocate_from).
  void forget_payload() noexcept {
    kind_ = TokenKind::Semicolon;
    holds_ref_ = false;
  }

  // As overwrite_word, with the atom's reference taken over.
  void overwrite_word_taken(WordKind wk, Atom&& a) noexcept {
    holds_ref_ = a.kind() == Atom::Kind::Dynamic;
    kind_ = TokenKind::Word;
    new (&u_.word) Word{wk, Keyword::Await, std::move(a)};
  }

  TokenKind kind() const { return kind_; }
  bool is(TokenKind k) const { return kind_ == k; }
  bool is_word() const { return kind_ == TokenKind::Word; }
  bool is_keyword(Keyword k) const { return kind_ == TokenKind::Word && u_.word.is_keyword(k); }
  bool is_binary(BinaryOpToken op) const { return kind_ == TokenKind::Binary && u_.binary == op; }

  // Payload access; the kind must match (checked).
  const Word& as_word() const { return check(TokenKind::Word), u_.word; }
  BinaryOpToken as_binary() const { return check(TokenKind::Binary), u_.binary; }
  ast::AssignOperator as_assign() const { return check(TokenKind::Assign), u_.assign; }
  const TemplatePayload& as_template() const { return check(TokenKind::Template), u_.tpl; }
  const StrPayload& as_str() const { return check(TokenKind::Str), u_.str; }
  const RegexPayload& as_regex() const { return check(TokenKind::Regex), u_.regex; }
  const NumPayload& as_num() const { return check(TokenKind::Num), u_.num; }
  const BigIntPayload& as_bigint() const { return check(TokenKind::BigInt), u_.bigint; }
  const Atom& as_jsx_name() const { return check(TokenKind::JSXName), u_.atom; }
  // The text of JSXText and Shebang tokens.
  const SharedText& as_text() const {
    if (kind_ != TokenKind::JSXText) check(TokenKind::Shebang);
    return u_.text;
  }
  const Error& as_error() const { return check(TokenKind::Error), u_.error; }
  Error take_error() { return check(TokenKind::Error), std::move(u_.error); }
  // Payloads moved out of a token being consumed. A word keeps an emptied atom; a string or
  // number token becomes a token without payload (its moved-from texts hold nothing), so the
  // next read into it has nothing to release.
  Atom take_word_atom() {
    check(TokenKind::Word);
    holds_ref_ = false;
    return std::move(u_.word.ident);
  }
  StrPayload take_str() {
    check(TokenKind::Str);
    StrPayload p{std::move(u_.str.value), std::move(u_.str.raw)};
    kind_ = TokenKind::Semicolon;
    holds_ref_ = false;
    return p;
  }
  NumPayload take_num() {
    check(TokenKind::Num);
    NumPayload p{u_.num.value, std::move(u_.num.raw)};
    kind_ = TokenKind::Semicolon;
    holds_ref_ = false;
    return p;
  }

  // Display text, as used in messages.
  void fmt_display(std::string& out) const;
  std::string display() const;
  // A copy: texts and atoms shared, errors deep-copied.
  Token clone() const { return *this; }

  friend bool operator==(const Token& a, const Token& b);
  // Exchanges two tokens; payloads relocate by their bytes, as in move_from.
  friend void swap(Token& a, Token& b) noexcept {
    if (a.kind_ == TokenKind::BigInt || b.kind_ == TokenKind::BigInt) {
      Token t(std::move(a));
      a = std::move(b);
      b = std::move(t);
      return;
    }
    alignas(Payload) unsigned char tmp[sizeof(Payload)];
    std::memcpy(tmp, static_cast<const void*>(&a.u_), sizeof(Payload));
    std::memcpy(static_cast<void*>(&a.u_), static_cast<const void*>(&b.u_), sizeof(Payload));
    std::memcpy(static_cast<void*>(&b.u_), tmp, sizeof(Payload));
    std::swap(a.kind_, b.kind_);
    std::swap(a.holds_ref_, b.holds_ref_);
  }

 private:
  static Token with_text(TokenKind k, SharedText text) {
    Token t(k);
    new (&t.u_.text) SharedText(std::move(text));
    t.holds_ref_ = true;
    return t;
  }
  bool has_payload() const {
    constexpr uint64_t kWithPayload =
        (1ull << static_cast<int>(TokenKind::Word)) | (1ull << static_cast<int>(TokenKind::Template)) |
        (1ull << static_cast<int>(TokenKind::Str)) | (1ull << static_cast<int>(TokenKind::Regex)) |
        (1ull << static_cast<int>(TokenKind::Num)) | (1ull << static_cast<int>(TokenKind::BigInt)) |
        (1ull << static_cast<int>(TokenKind::JSXName)) | (1ull << static_cast<int>(TokenKind::JSXText)) |
        (1ull << static_cast<int>(TokenKind::Shebang)) | (1ull << static_cast<int>(TokenKind::Error));
    return (kWithPayload >> static_cast<int>(kind_)) & 1;
  }
  // Reaching a payload of another kind is a defect of the caller.
  void check(TokenKind k) const {
    if (kind_ != k) bad_access();
  }
  [[noreturn]] static void bad_access();  // an internal error
  void copy_from(const Token& o);
  // Moves relocate: the payload's bytes are taken over and the source becomes a token
  // without payload, so no moved-from atom or text is left behind to be released. Every
  // payload but the big integer's vector is a set of owning pointers, for which taking over
  // the bytes is a move.
  void move_from(Token&& o) noexcept {
    if (kind_ == TokenKind::BigInt) {
      new (&u_.bigint) BigIntPayload(std::move(o.u_.bigint));
      return;
    }
    std::memcpy(static_cast<void*>(&u_), static_cast<const void*>(&o.u_), sizeof(Payload));
    o.kind_ = TokenKind::Semicolon;
    o.holds_ref_ = false;
  }
  void destroy() noexcept {
    switch (kind_) {
      case TokenKind::Word: u_.word.~Word(); break;
      case TokenKind::Template: u_.tpl.~TemplatePayload(); break;
      case TokenKind::Str: u_.str.~StrPayload(); break;
      case TokenKind::Regex: u_.regex.~RegexPayload(); break;
      case TokenKind::Num: u_.num.~NumPayload(); break;
      case TokenKind::BigInt: u_.bigint.~BigIntPayload(); break;
      case TokenKind::JSXName: u_.atom.~Atom(); break;
      case TokenKind::JSXText:
      case TokenKind::Shebang: u_.text.~SharedText(); break;
      case TokenKind::Error: u_.error.~Error(); break;
      default: break;
    }
  }
  union Payload {
    Payload() {}
    ~Payload() {}
    Word word;
    BinaryOpToken binary;
    ast::AssignOperator assign;
    TemplatePayload tpl;
    StrPayload str;
    RegexPayload regex;
    NumPayload num;
    BigIntPayload bigint;
    Atom atom;
    SharedText text;
    Error error;
  };
  TokenKind kind_;
  // Whether the payload holds something to release: every payload but a word's, and a word
  // whose atom is counted (see holds_no_reference).
  bool holds_ref_ = false;
  Payload u_;
};

// A token as the parser buffers it.
struct TokenAndSpan {
  Token token;
  SourceSpan span;
  bool had_line_break = false;
};

// One token of the parser's buffer: a TokenAndSpan and whether it holds a token now. The
// token stays constructed while the slot is empty, so refilling the slot is an in-place
// rewrite by the lexer (which releases the old payload) instead of a construction and a
// destruction per token. Reads the way an optional does.
class TokenSlot {
 public:
  TokenSlot() = default;
  TokenSlot(const TokenSlot& o) : full_(o.full_) {
    if (full_) v_ = o.v_;
  }
  TokenSlot(TokenSlot&& o) noexcept : full_(o.full_) {
    if (full_) v_ = std::move(o.v_);
  }
  TokenSlot& operator=(const TokenSlot& o) {
    if (this != &o) {
      full_ = o.full_;
      if (full_) v_ = o.v_;
    }
    return *this;
  }
  TokenSlot& operator=(TokenSlot&& o) noexcept {
    if (this != &o) {
      full_ = o.full_;
      if (full_) v_ = std::move(o.v_);
    }
    return *this;
  }
  TokenSlot& operator=(TokenAndSpan&& t) noexcept {
    v_ = std::move(t);
    full_ = true;
    return *this;
  }

  bool has_value() const { return full_; }
  explicit operator bool() const { return full_; }
  TokenAndSpan& operator*() { return v_; }
  const TokenAndSpan& operator*() const { return v_; }
  TokenAndSpan* operator->() { return &v_; }
  const TokenAndSpan* operator->() const { return &v_; }
  // Empties the slot; the old token is released when the slot is written again.
  void reset() { full_ = false; }
  // The storage, for the lexer to write into; `mark_full` then marks it filled.
  TokenAndSpan& storage() { return v_; }
  void mark_full() { full_ = true; }
  // Fills this empty slot with the token of `from` and empties `from`; the tokens are
  // exchanged, so this slot's old token is released when `from` is written again.
  void take_from(TokenSlot& from) noexcept {
    // Usually this slot's old token holds nothing to release: the token is then moved over
    // it, and `from` keeps a token without payload; otherwise the two are exchanged.
    if (v_.token.holds_no_reference() && !from.v_.token.is(TokenKind::BigInt)) [[likely]] {
      // Token, span and flag relocated in one copy, as in Token::relocate_from.
      std::memcpy(static_cast<void*>(&v_), static_cast<const void*>(&from.v_), sizeof(TokenAndSpan));
      from.v_.token.forget_payload();
    } else {
      exchange_tokens(from);
      v_.span = from.v_.span;
      v_.had_line_break = from.v_.had_line_break;
    }
    full_ = true;
    from.full_ = false;
  }

 private:
  // The rare way of take_from, kept out of line.
  [[gnu::noinline]] void exchange_tokens(TokenSlot& from) noexcept;

  TokenAndSpan v_;
  bool full_ = false;
};

// Whether `word` is reserved under `ctx` (the parser's identifier test).
bool is_reserved_word(LexerContext ctx, const Atom& word);


}  // namespace zek::parser
