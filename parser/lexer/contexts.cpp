// Token contexts: after every token the lexer updates its context stack and decides whether
// an expression may start at the next token.
#include <array>

#include "parser/lexer/lexer.h"
#include "parser/lexer/token_classes.h"

namespace zek::parser {

namespace {
using namespace token_classes;

const Atom& of_atom() {
  // A function-local static, so the atom is built on the first call and later comparisons reuse
  // it.
  static const Atom of("of");
  return of;
}

// Reduces a token to what later decisions need. Most kinds map straight through kBaseClass, but
// words and binary operators also depend on their payload: a keyword keeps its identity, and other
// words record only whether they are identifiers.
[[gnu::always_inline]] inline TokenClass class_of(const Token& t) {
  TokenKind k = t.kind();
  if (k == TokenKind::Word) {
    const Word& w = t.as_word();
    if (w.kind == WordKind::Keyword) {
      TokenClass c{TokenClassKind::Keyword};
      c.keyword = w.keyword;
      return c;
    }
    return other(false, w.kind == WordKind::Ident);
  }
  TokenClass c = kBaseClass[static_cast<size_t>(k)];
  // The operator is kept because the JSX code must later recognise a preceding '/' through
  // is_binary.
  if (k == TokenKind::Binary) c.binary = t.as_binary();
  return c;
}

}  // namespace

TokenClass TokenClass::of(const Token& t) { return class_of(t); }

bool TokenClass::expr_may_follow() const {
  switch (kind) {
    case TokenClassKind::Colon: case TokenClassKind::OpenBrace: case TokenClassKind::Semicolon:
    case TokenClassKind::Binary: case TokenClassKind::JSXText: case TokenClassKind::Arrow:
      return true;
    case TokenClassKind::Keyword: return keyword_allows_expr(keyword);
    // Other covers many tokens, so the answer travels with the class instead of following from its
    // kind.
    case TokenClassKind::Other: return other_expr_may_follow;
    default: return false;
  }
}

void Lexer::update_token_contexts(const Token& next, SourcePos start) {
  TokenKind kind = next.kind();
  // The value 2 marks kinds whose effect depends on the context stack or on their payload. For the
  // rest, 0 or 1 is the new expr_allowed, and the stack stays untouched.
  if (uint8_t plain = kPlainAllows[static_cast<size_t>(kind)]; plain != 2) [[likely]] {
    state_.prev_token_class = kBaseClass[static_cast<size_t>(kind)];
    state_.expr_allowed = plain != 0;
    return;
  }
  if (kind == TokenKind::Word) {
    // Words other than "function", "class" and a possible "of" touch no context.
    const Word& w = next.as_word();
    // A reference, not a copy: each branch must work out allowed from prev before it assigns
    // prev_token_class, or it would look at the current word instead of the one before.
    const PrevTokenClass& prev = state_.prev_token_class;
    bool& allowed = state_.expr_allowed;
    if (w.kind == WordKind::Keyword) {
      if (w.keyword != Keyword::Function && w.keyword != Keyword::Class) {
        // After a dot the keyword is a property name, so an operator follows: in "a.return / 2"
        // the slash is a division.
        allowed = !(prev && prev->kind == TokenClassKind::Dot) && keyword_allows_expr(w.keyword);
        TokenClass c{TokenClassKind::Keyword};
        c.keyword = w.keyword;
        state_.prev_token_class = c;
        return;
      }
    } else if (w.kind == WordKind::Ident) {
      const auto& ctx = state_.context;
      // With a for-loop parenthesis on top, an identifier might be the "of" of the loop head, so
      // it falls through to the full update.
      if (ctx.empty() || ctx.back().kind != TokenContextKind::ParenStmt || !ctx.back().for_loop) {
        allowed = prev && prev->kind == TokenClassKind::Keyword &&
                  (prev->keyword == Keyword::Let || prev->keyword == Keyword::Const || prev->keyword == Keyword::Var) &&
                  state_.had_line_break_before_last;
        state_.prev_token_class = other(false, true);
        return;
      }
    } else {
      // null, true and false are complete values, so a slash after them divides.
      allowed = false;
      state_.prev_token_class = other(false, false);
      return;
    }
  }
  // Binary operators take the short way only without JSX, because with it a '/' may belong to a
  // closing tag and change the stack.
  if (kind == TokenKind::OpenParen || kind == TokenKind::CloseParen || kind == TokenKind::CloseBrace ||
      kind == TokenKind::Colon || (kind == TokenKind::Binary && !state_.syntax.jsx())) {
    update_token_contexts_briefly(next);
    return;
  }
  update_token_contexts_fully(next, start);
}

// Parentheses, closing braces, colons and binary operators outside JSX: the frequent kinds
// with a context effect, kept apart from the rest so that their update stays short.
void Lexer::update_token_contexts_briefly(const Token& next) {
  TokenKind kind = next.kind();
  bool& allowed = state_.expr_allowed;
  auto& ctx = state_.context;
  switch (kind) {
    case TokenKind::OpenParen: {
      // Taken before prev_token_class is replaced, since the kind of a parenthesis depends on the
      // token in front of it, as in "if (".
      const TokenContext c = paren_context();
      state_.prev_token_class = kBaseClass[static_cast<size_t>(kind)];
      ctx.push_back(c);
      allowed = true;
      return;
    }
    case TokenKind::Colon:
      state_.prev_token_class = kBaseClass[static_cast<size_t>(kind)];
      if (!ctx.empty() && (ctx.back().kind == TokenContextKind::FnExpr || ctx.back().kind == TokenContextKind::ClassExpr))
        ctx.pop_back();
      allowed = true;
      return;
    case TokenKind::Binary: {
      TokenClass c{TokenClassKind::Binary};
      c.binary = next.as_binary();
      state_.prev_token_class = c;
      allowed = true;
      return;
    }
    default: {  // CloseParen, CloseBrace
      state_.prev_token_class = kBaseClass[static_cast<size_t>(kind)];
      // As in the full update, prev_token_class already describes the closing token when
      // close_token_context runs. Keep that order in both places.
      close_token_context();
      return;
    }
  }
}

void Lexer::update_token_contexts_fully(const Token& next, SourcePos start) {
  // Copied, unlike the reference in update_token_contexts, because the next line overwrites the
  // field.
  PrevTokenClass prev = state_.prev_token_class;
  state_.prev_token_class = class_of(next);
  auto& ctx = state_.context;
  bool jsx = state_.syntax.jsx();
  bool& allowed = state_.expr_allowed;

  switch (next.kind()) {
    case TokenKind::CloseParen:
    case TokenKind::CloseBrace: {
      close_token_context();
      return;
    }
    case TokenKind::Word: {
      const Word& w = next.as_word();
      if (w.kind == WordKind::Keyword) {
        // In "a.function" or "a.class" the word is a property name, so no context may be pushed
        // for it.
        if (prev && prev->kind == TokenClassKind::Dot) {
          allowed = false;
          return;
        }
        if (w.keyword == Keyword::Function || w.keyword == Keyword::Class) {
          // A context is pushed only for the expression form, as in "x = function () {}". At the
          // start of a statement the word opens a declaration and the stack stays as it is.
          if (allowed && !is_brace_block(prev, state_.had_line_break, true))
            ctx.push_back(TokenContext{w.keyword == Keyword::Function ? TokenContextKind::FnExpr : TokenContextKind::ClassExpr});
          allowed = false;
          return;
        }
        allowed = keyword_allows_expr(w.keyword);
        return;
      }
      if (w.kind == WordKind::Ident) {
        if (!ctx.empty() && ctx.back().kind == TokenContextKind::ParenStmt && ctx.back().for_loop && w.ident == of_atom()) {
          // A for-of head always has a token before "of"; without one, treat it as a name.
          allowed = prev ? !prev->expr_may_follow() : false;
          return;
        }
        allowed = prev && prev->kind == TokenClassKind::Keyword &&
                  (prev->keyword == Keyword::Let || prev->keyword == Keyword::Const || prev->keyword == Keyword::Var) &&
                  state_.had_line_break_before_last;
        return;
      }
      allowed = false;
      return;
    }
    case TokenKind::OpenParen: {
      TokenContext c{TokenContextKind::ParenExpr};
      // A parenthesis after these keywords belongs to a statement head, not to an expression. The
      // second field is true for "for" alone, and the test for "of" relies on it.
      if (prev && prev->kind == TokenClassKind::Keyword) {
        if (prev->keyword == Keyword::If || prev->keyword == Keyword::While || prev->keyword == Keyword::With) {
          c = TokenContext{TokenContextKind::ParenStmt, false};
        } else if (prev->keyword == Keyword::For) {
          c = TokenContext{TokenContextKind::ParenStmt, true};
        }
      }
      ctx.push_back(c);
      allowed = true;
      return;
    }
    case TokenKind::OpenBrace: {
      TokenContextKind k;
      // A brace inside an opening tag holds an attribute value or spread. Between tags it holds an
      // embedded expression and is treated like a template substitution. Only elsewhere does the
      // block-or-object question arise.
      if (jsx && !ctx.empty() && ctx.back().kind == TokenContextKind::JSXOpeningTag) k = TokenContextKind::BraceExpr;
      else if (jsx && !ctx.empty() && ctx.back().kind == TokenContextKind::JSXChildren) k = TokenContextKind::TplSubst;
      else k = is_brace_block(prev, state_.had_line_break, allowed) ? TokenContextKind::BraceStmt : TokenContextKind::BraceExpr;
      ctx.push_back(TokenContext{k});
      allowed = true;
      return;
    }
    case TokenKind::DollarBrace:
      ctx.push_back(TokenContext{TokenContextKind::TplSubst});
      allowed = true;
      return;
    case TokenKind::Backtick:
      // One token kind both opens and closes a template, and the top of the stack tells which.
      // "${" pushes TplSubst above TplText, so a backtick inside a substitution opens a nested
      // template instead of closing the outer one.
      if (!ctx.empty() && ctx.back().kind == TokenContextKind::TplText) ctx.pop_back();
      else ctx.push_back(TokenContext{TokenContextKind::TplText, false, start});
      allowed = false;
      return;
    case TokenKind::Colon:
      if (!ctx.empty() && (ctx.back().kind == TokenContextKind::FnExpr || ctx.back().kind == TokenContextKind::ClassExpr))
        ctx.pop_back();
      allowed = true;
      return;
    // allowed is left as it was, which serves both positions: after "a++" it stays false and a
    // slash divides, and after a prefix "++" it stays true.
    case TokenKind::Increment:
    case TokenKind::Decrement:
      return;
    case TokenKind::Binary:
      if (next.as_binary() == BinaryOpToken::Div && jsx && prev && prev->kind == TokenClassKind::JSXTagStart) {
        // The '<' before this slash pushed JSXChildren and JSXOpeningTag on the guess that a tag
        // was opening. Both are taken off and replaced by JSXClosingTag.
        state_.pop_context();
        state_.pop_context();
        ctx.push_back(TokenContext{TokenContextKind::JSXClosingTag});
        allowed = false;
        return;
      }
      allowed = true;
      return;
    case TokenKind::JSXTagStart:
      ctx.push_back(TokenContext{TokenContextKind::JSXChildren});
      ctx.push_back(TokenContext{TokenContextKind::JSXOpeningTag});
      allowed = false;
      return;
    case TokenKind::JSXTagEnd: {
      if (ctx.empty()) {
        allowed = true;
        return;
      }
      TokenContext out = ctx.back();
      ctx.pop_back();
      // The element is complete, so its JSXChildren goes as well. For "<a></a>" the first '>'
      // leaves JSXChildren, "</" puts JSXClosingTag above it, and the last '>' removes both. For
      // "<a/>" the slash before '>' marks the end.
      if (out.kind == TokenContextKind::JSXClosingTag ||
          (out.kind == TokenContextKind::JSXOpeningTag && prev && prev->is_binary(BinaryOpToken::Div))) {
        state_.pop_context();
        // Inside a parent element another child may follow. Outside one, the finished element is
        // an operand and a slash after it divides.
        allowed = !ctx.empty() && ctx.back().kind == TokenContextKind::JSXChildren;
        return;
      }
      allowed = true;
      return;
    }
    case TokenKind::Shebang:
    case TokenKind::Error:
      allowed = false;
      return;
    default:
      // prev_token_class was set to the class of this very token above, so this asks what may
      // follow it.
      allowed = state_.prev_token_class->expr_may_follow();
      return;
  }
}

}  // namespace zek::parser
