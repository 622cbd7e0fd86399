// Token tests and error builders shared by the expression and TypeScript areas, and the
// leaf parsers: identifiers, identifier names, private names, literals, module export
// names, and the assignment-target checks.
#include <array>

#include "ast/span.h"
#include "common/diagnostics.h"

#include "parser/entries.h"
#include "parser/parser.h"

namespace zek::parser {

// ---- token tests

bool SyntaxParser::next_is(TokenKind k) {
  // Without a current token there is no next one either, so at the end of input these next_ tests
  // answer false rather than fail.
  if (!cur()) return false;
  const Token* t = peek();
  return t && t->is(k);
}
bool SyntaxParser::next_is_bin(BinaryOpToken op) {
  if (!cur()) return false;
  const Token* t = peek();
  return t && t->is_binary(op);
}
bool SyntaxParser::next_is_kw(Keyword k) {
  if (!cur()) return false;
  const Token* t = peek();
  return t && t->is_keyword(k);
}
bool SyntaxParser::next_is_ident(const Atom& text) {
  if (!cur()) return false;
  const Token* t = peek();
  // Only words lexed as plain identifiers count: a word that carries WordKind::Keyword fails here
  // even when its spelling equals text.
  return t && t->is_word() && t->as_word().kind == WordKind::Ident && t->as_word().ident == text;
}
bool SyntaxParser::cur_is_unreserved_word() {
  const Token* t = cur();
  // Whether a word is reserved depends on ctx(), so the same token can pass in one parsing context
  // and fail in another. Don't keep the answer across a change of context flags.
  return t && t->is_word() && !is_reserved_word_token(ctx(), t->as_word());
}
bool SyntaxParser::next_is_unreserved_word() {
  if (!cur()) return false;
  const Token* t = peek();
  return t && t->is_word() && !is_reserved_word_token(ctx(), t->as_word());
}

// Only builds the error. Nothing is reported until the caller emits it or returns it.
Error SyntaxParser::error_at_cur(SyntaxError kind) { return Error(cur_span(), std::move(kind)); }

std::string SyntaxParser::cur_token_debug() {
  const Token* t = cur();
  if (!t) return "None";
  std::string out = "Some(";
  t->fmt_display(out);
  out += ")";
  return out;
}

// ---- identifiers

void SyntaxParser::report_ident_word(SourceSpan span, const Atom& s) {
  // These words go through emit_module_mode_error, while "enum" below is reported directly and
  // "arguments" only inside a class field. parse_ident_ref_other holds the same three cases
  // inline, so a change here has to be made there too.
  if (s == words::implements || s == words::interface || s == words::package || s == words::private_ ||
      s == words::protected_ || s == words::public_ || s == words::static_) {
    emit_module_mode_error(span, SyntaxError::invalid_ident_in_strict(s));
  } else if (s == words::enum_) {
    emit_error(span, SyntaxError::invalid_ident_in_strict(s));
  } else if (s == words::arguments && has(flag::in_class_field)) {
    emit_error(span, SyntaxErrorKind::ArgumentsInClassField);
  }
}

// Reads one word as an identifier reference. Two kinds of error leave here: emitted ones, after
// which an Ident may still be returned, and returned ones, which end the attempt. The word is
// consumed before it is judged, so a rejected word is already behind the parser when the caller
// sees the error.
PResult<Ident> SyntaxParser::parse_ident_ref_other(bool incl_yield, bool incl_await) {
  SourcePos start = cur_pos();
  ZEK_TRY_V(require_cur());
  const Token* t = cur();
  if (!t->is_word()) return std::unexpected(Error(cur_span(), SyntaxError(SyntaxErrorKind::ExpectedIdent)));
  // The word and its span are copied because t points at the current token, which advance() leaves
  // behind. The error paths below need both.
  Word w = t->as_word();
  SourceSpan word_span = cur_span();
  advance();
  auto make = [&](Atom sym) { return Ident{span_since(start), std::move(sym), false}; };
  auto fail = [&](SyntaxErrorKind k) { return std::unexpected(Error(word_span, SyntaxError(k))); };
  switch (w.kind) {
    case WordKind::Ident: {
      const Atom& s = w.ident;
      if (s == words::implements || s == words::interface || s == words::package || s == words::private_ ||
          s == words::protected_ || s == words::public_ || s == words::static_) {
        emit_module_mode_error(word_span, SyntaxError::invalid_ident_in_strict(w.ident));
      } else if (s == words::enum_) {
        emit_error(word_span, SyntaxError::invalid_ident_in_strict(w.ident));
      } else if (s == words::arguments && has(flag::in_class_field)) {
        emit_error(word_span, SyntaxErrorKind::ArgumentsInClassField);
      }
      // s refers to w.ident, so the atom may be moved out only after the last comparison.
      return make(std::move(w.ident));
    }
    // These are words to the lexer but values in the language, so they cannot name a variable.
    case WordKind::Null:
    case WordKind::True:
    case WordKind::False: return fail(SyntaxErrorKind::ExpectedIdent);
    case WordKind::Keyword: break;
  }
  Keyword k = w.keyword;
  // This report does not decide the result. A "yield" with incl_yield false is reported here and
  // then also fails in the switch below.
  if (k == Keyword::Let || k == Keyword::Yield) {
    emit_module_mode_error(word_span, SyntaxError::invalid_ident_in_strict(keyword_atom(k)));
  }
  switch (k) {
    // The order matters: a declare context accepts "await" before the async and module flags are
    // looked at, and those flags reject it even when incl_await is true. The caller's incl_await
    // therefore counts only outside all three.
    case Keyword::Await:
      if (has(flag::in_declare)) return make(keyword_atom(k));
      if (has(flag::in_async) || has(flag::module)) return fail(SyntaxErrorKind::InvalidIdentInAsync);
      if (incl_await) return make(keyword_atom(k));
      return fail(SyntaxErrorKind::ExpectedIdent);
    case Keyword::Let: return make(keyword_atom(k));
    // TypeScript lets "this" stand where a name is expected, such as a this parameter, so there it
    // becomes an ordinary Ident.
    case Keyword::This:
      if (is_ts()) return make(keyword_atom(k));
      return fail(SyntaxErrorKind::ExpectedIdent);
    case Keyword::Yield:
      if (incl_yield) return make(keyword_atom(k));
      return fail(SyntaxErrorKind::ExpectedIdent);
    default: return fail(SyntaxErrorKind::ExpectedIdent);
  }
}

PResult<Ident> SyntaxParser::parse_ident_name() {
  if (const SpannedToken* ts = cur_spanned();
      ts && ts->token.is_word() && ts->token.as_word().kind == WordKind::Ident) [[likely]] {
    // An identifier word, its atom moved out of the token that is consumed.
    SourceSpan span = token_span(*ts);
    // The atom is moved out of the current slot, so the span is taken first and bump() has to
    // follow at once. Nothing may read this token's word in between.
    Atom sym = cur_slot->token.take_word_atom();
    bump();
    return Ident{span, std::move(sym), false};
  }
  return parse_ident_name_other();
}

PResult<Ident> SyntaxParser::parse_ident_name_other() {
  SourcePos start = cur_pos();
  ZEK_TRY_V(require_cur());
  const Token* t = cur();
  Atom sym;
  if (t->is_word()) {
    // Any word will do here, keywords and null, true and false included, because property names
    // such as "a.class" are not restricted.
    sym = t->as_word().to_atom();
  } else if (t->is(TokenKind::JSXName) && has(flag::in_type)) {
    sym = t->as_jsx_name();
  } else {
    return std::unexpected(Error(cur_span(), SyntaxError(SyntaxErrorKind::ExpectedIdent)));
  }
  advance();
  return Ident{span_since(start), std::move(sym), false};
}

// The caller must have seen that the current token is '#'. Only the presence of a token is checked
// before it is consumed.
PResult<PrivateName> SyntaxParser::parse_private_name() {
  SourcePos start = cur_pos();
  ZEK_TRY_V(require_cur());
  advance();  // '#'
  SourcePos hash_end = last_pos();
  // Loads the token after '#' so that cur_pos() is its start. If '#' covers 10 to 11, then in "#a"
  // the name starts at 11 and passes, while in "# a" it starts at 12 and gives the error.
  cur();
  if (cur_pos() != hash_end) {
    return std::unexpected(Error(SourceSpan(start, hash_end), SyntaxError(SyntaxErrorKind::SpaceBetweenHashAndIdent)));
  }
  auto id = parse_ident_name();
  if (!id) return std::unexpected(std::move(id.error()));
  return PrivateName{span_since(start), std::move(*id)};
}

// The caller must already know that the token is a literal. String and number payloads are moved
// out of the current slot, so the token is hollow until bump() discards it, while a bigint payload
// is copied and its value boxed through *nodes.
PResult<Lit> SyntaxParser::parse_lit() {
  SourcePos start = cur_pos();
  ZEK_TRY_V(require_cur());
  const Token* t = cur();
  switch (t->kind()) {
    case TokenKind::Str: {
      StrPayload p = cur_slot->token.take_str();
      bump();
      return Lit(std::in_place_type<Str>, span_since(start), std::move(p.value), std::move(p.raw));
    }
    case TokenKind::Num: {
      NumPayload p = cur_slot->token.take_num();
      bump();
      return Lit(std::in_place_type<Number>, span_since(start), p.value, std::move(p.raw));
    }
    case TokenKind::BigInt: {
      BigIntPayload p = t->as_bigint();
      advance();
      return Lit(std::in_place_type<BigInt>, span_since(start), Box<BigIntValue>::of_in(*nodes, std::move(p.value)),
                 std::move(p.raw));
    }
    case TokenKind::Word: {
      // The kind is copied because t must not be read after advance().
      WordKind k = t->as_word().kind;
      if (k == WordKind::True || k == WordKind::False) {
        advance();
        return Lit(std::in_place_type<Bool>, span_since(start), k == WordKind::True);
      }
      if (k == WordKind::Null) {
        advance();
        return Lit(std::in_place_type<Null>, span_since(start));
      }
      break;
    }
    default: break;
  }
  // Reached by any token that is not a literal, including words other than true, false and null.
  // That is a mistake in the calling code, not in the parsed source, hence no PResult error.
  internal_error("parse_lit should not be called for " + t->display());
}

PResult<IdentOrStr> SyntaxParser::parse_module_export_name() {
  ZEK_TRY_V(require_cur());
  if (cur()->is_word()) {
    // Keywords are accepted too, which is what makes "export { x as default }" parse.
    auto id = parse_ident_name();
    if (!id) return std::unexpected(std::move(id.error()));
    return IdentOrStr(std::move(*id));
  }
  if (is(TokenKind::Str)) {
    auto lit = parse_lit();
    if (!lit) return std::unexpected(std::move(lit.error()));
    // The is(Str) test above guarantees that parse_lit returned a Str, so as<Str>() holds.
    return IdentOrStr(std::move(lit->as<Str>()));
  }
  return std::unexpected(unexpected_error("identifier or string"));
}

// ---- assignment targets

bool is_simple_assign_target(const Expr& expr, bool strict) {
  // The loop peels wrappers until it meets a kind that decides. For "(a as T)!" it passes the
  // non-null, paren and as nodes and ends at the identifier a.
  const Expr* e = &expr;
  for (;;) {
    switch (e->kind()) {
      case ExprKind::Ident: {
        const Atom& sym = e->as<Ident>().sym;
        return !(strict && (sym == words::eval || sym == words::arguments));
      }
      case ExprKind::SuperProp: return true;
      case ExprKind::Member: {
        // Walks to the innermost object, since an optional chain anywhere at the base of plain
        // member accesses makes the target invalid. The walk stops at a ParenExpr, so a
        // parenthesised chain, as in "(a?.b).c", is accepted.
        const Expr* obj = e->as<MemberExpr>().obj.get();
        while (obj->is<MemberExpr>()) obj = obj->as<MemberExpr>().obj.get();
        return !obj->is<OptChainExpr>();
      }
      case ExprKind::Paren: e = e->as<ParenExpr>().expr.get(); break;
      case ExprKind::TsTypeAssertion: e = e->as<TsTypeAssertion>().expr.get(); break;
      case ExprKind::TsNonNull: e = e->as<TsNonNullExpr>().expr.get(); break;
      case ExprKind::TsAs: e = e->as<TsAsExpr>().expr.get(); break;
      case ExprKind::TsInstantiation: e = e->as<TsInstantiation>().expr.get(); break;
      case ExprKind::TsSatisfies: e = e->as<TsSatisfiesExpr>().expr.get(); break;
      default: return false;
    }
  }
}

void SyntaxParser::check_assign_target(const Expr& expr, bool deny_call) {
  bool strict = has(flag::strict);
  bool valid = is_simple_assign_target(expr, strict);
  SourceSpan span = span_of(expr);
  // Emitted for JavaScript and TypeScript alike, and parsing goes on. What follows applies to
  // TypeScript alone, and only while early errors are wanted.
  if (!valid) emit_error(span, SyntaxErrorKind::TS2406);
  if (!is_ts() || lexer.syntax().no_early_errors()) return;
  // Looks at the bare expression only, without peeling parentheses or type wrappers as
  // is_simple_assign_target does.
  if (expr.is<Ident>() && (expr.as<Ident>().sym == words::arguments || expr.as<Ident>().sym == words::eval)) {
    emit_module_mode_error(span, SyntaxErrorKind::TS1100);
    return;
  }
  // An invalid target was reported above, once.
}

}  // namespace zek::parser
