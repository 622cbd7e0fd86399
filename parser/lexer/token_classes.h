#pragma once
// What each token kind leaves behind for the context update: its class and whether an
// expression may follow it. Tables shared by the lexer's quick read and the full update.
#include <array>
#include <cstdint>

#include "parser/lexer/lexer.h"

namespace zek::parser::token_classes {

constexpr TokenClass simple(TokenClassKind k) { return TokenClass{k}; }
constexpr TokenClass other(bool expr_may_follow, bool takes_trailing) {
  TokenClass c{TokenClassKind::Other};
  c.other_expr_may_follow = expr_may_follow;
  c.takes_trailing_comment = takes_trailing;
  return c;
}

constexpr bool keyword_allows_expr(Keyword k) {
  switch (k) {
    case Keyword::Await: case Keyword::Case: case Keyword::Default: case Keyword::Do:
    case Keyword::Else: case Keyword::Return: case Keyword::Throw: case Keyword::New:
    case Keyword::Extends: case Keyword::Yield: case Keyword::In: case Keyword::InstanceOf:
    case Keyword::TypeOf: case Keyword::Void: case Keyword::Delete:
      return true;
    default:
      return false;
  }
}

constexpr TokenClass base_class(TokenKind k) {
  switch (k) {
    case TokenKind::Template: return simple(TokenClassKind::Template);
    case TokenKind::Dot: return simple(TokenClassKind::Dot);
    case TokenKind::Colon: return simple(TokenClassKind::Colon);
    case TokenKind::OpenBrace: return simple(TokenClassKind::OpenBrace);
    case TokenKind::CloseParen: return simple(TokenClassKind::CloseParen);
    case TokenKind::Semicolon: return simple(TokenClassKind::Semicolon);
    case TokenKind::JSXName: return simple(TokenClassKind::JSXName);
    case TokenKind::JSXText: return simple(TokenClassKind::JSXText);
    case TokenKind::JSXTagStart: return simple(TokenClassKind::JSXTagStart);
    case TokenKind::JSXTagEnd: return simple(TokenClassKind::JSXTagEnd);
    case TokenKind::Arrow: return simple(TokenClassKind::Arrow);
    case TokenKind::Binary: return simple(TokenClassKind::Binary);
    case TokenKind::Spread: case TokenKind::Bang: case TokenKind::OpenParen: case TokenKind::OpenBracket:
    case TokenKind::Comma: case TokenKind::DoubleColon: case TokenKind::Assign: case TokenKind::Question:
    case TokenKind::Increment: case TokenKind::Decrement: case TokenKind::Tilde:
      return other(true, false);
    case TokenKind::DollarBrace: return other(true, true);
    case TokenKind::CloseBrace: case TokenKind::Str: case TokenKind::Regex: case TokenKind::Num:
    case TokenKind::BigInt:
      return other(false, true);
    default:  // Word (set by the update), Hash, At, CloseBracket, Backtick, Shebang, Error
      return other(false, false);
  }
}

inline constexpr size_t kTokenKindCount = static_cast<size_t>(TokenKind::Error) + 1;

// The tables are constants of each file that includes them (not one shared object), so that
// they are read without an indirection.
constexpr auto kBaseClass = [] {
  std::array<TokenClass, kTokenKindCount> t{};
  for (size_t i = 0; i < kTokenKindCount; ++i) t[i] = base_class(static_cast<TokenKind>(i));
  return t;
}();

// Kinds whose only effect on the contexts is the class they leave behind and whether an
// expression may follow them (the common case, settled by table).
constexpr bool plain_context_effect(TokenKind k) {
  switch (k) {
    case TokenKind::CloseParen: case TokenKind::CloseBrace: case TokenKind::Word: case TokenKind::OpenParen:
    case TokenKind::OpenBrace: case TokenKind::DollarBrace: case TokenKind::Backtick: case TokenKind::Colon:
    case TokenKind::Increment: case TokenKind::Decrement: case TokenKind::Binary: case TokenKind::JSXTagStart:
    case TokenKind::JSXTagEnd: case TokenKind::Shebang: case TokenKind::Error:
      return false;
    default:
      return true;
  }
}

// TokenClass::expr_may_follow for classes without a keyword.
constexpr bool base_allows_expr(const TokenClass& c) {
  switch (c.kind) {
    case TokenClassKind::Colon: case TokenClassKind::OpenBrace: case TokenClassKind::Semicolon:
    case TokenClassKind::Binary: case TokenClassKind::JSXText: case TokenClassKind::Arrow:
      return true;
    case TokenClassKind::Other: return c.other_expr_may_follow;
    default: return false;
  }
}

// For plain kinds: 1 when an expression may follow, 0 when not; 2 for the other kinds.
constexpr auto kPlainAllows = [] {
  std::array<uint8_t, kTokenKindCount> t{};
  for (size_t i = 0; i < kTokenKindCount; ++i) {
    auto k = static_cast<TokenKind>(i);
    t[i] = plain_context_effect(k) ? (base_allows_expr(base_class(k)) ? 1 : 0) : 2;
  }
  return t;
}();

// Keywords after which an expression may start, as a bit set.
inline constexpr uint64_t kKeywordAllowsExpr = [] {
  uint64_t m = 0;
  for (size_t i = 0; i < kKeywordCount; ++i)
    if (keyword_allows_expr(static_cast<Keyword>(i))) m |= uint64_t{1} << i;
  return m;
}();

}  // namespace zek::parser::token_classes

namespace zek::parser {

// Whether a "{" after `prev` opens a block.
[[gnu::always_inline]] inline bool Lexer::is_brace_block(const PrevTokenClass& prev, bool had_line_break, bool expr_allowed) const {
  if (!prev) return true;
  const auto& ctx = state_.context;
  if (prev->kind == TokenClassKind::Colon && !ctx.empty()) {
    if (ctx.back().kind == TokenContextKind::BraceStmt) return true;
    if (ctx.back().kind == TokenContextKind::BraceExpr) return false;
  }
  switch (prev->kind) {
    case TokenClassKind::Keyword:
      if (prev->keyword == Keyword::Return || prev->keyword == Keyword::Yield) return had_line_break;
      if (prev->keyword == Keyword::Else) return true;
      break;
    case TokenClassKind::Semicolon:
    case TokenClassKind::CloseParen:
    case TokenClassKind::Arrow:
      return true;
    case TokenClassKind::Binary:
      if (prev->binary == BinaryOpToken::Lt || prev->binary == BinaryOpToken::Gt) return true;
      break;
    case TokenClassKind::OpenBrace:
      if (ctx.size() >= 2 && ctx.back().kind == TokenContextKind::BraceExpr &&
          ctx[ctx.size() - 2].kind == TokenContextKind::JSXOpeningTag)
        return true;
      return !ctx.empty() && ctx.back().kind == TokenContextKind::BraceStmt;
    default:
      break;
  }
  if (had_line_break && prev->kind == TokenClassKind::Other && !prev->other_expr_may_follow) return true;
  return !expr_allowed;
}

// A ")" or "}" closes the innermost context; what may follow depends on what it closed.
[[gnu::always_inline]] inline void Lexer::close_token_context() {
  auto& ctx = state_.context;
  bool& allowed = state_.expr_allowed;
  if (ctx.size() <= 1) {
    allowed = true;
    return;
  }
  TokenContext out = ctx.back();
  ctx.pop_back_above_one();
  TokenContextKind inner = ctx.back().kind;
  if (out.kind == TokenContextKind::BraceStmt &&
      (inner == TokenContextKind::FnExpr || inner == TokenContextKind::ClassExpr)) {
    ctx.pop_back();
    allowed = false;
    return;
  }
  if (out.kind == TokenContextKind::TplSubst) {
    allowed = inner != TokenContextKind::TplText;
    return;
  }
  allowed = !out.is_expr();
}

}  // namespace zek::parser
