// Primary expressions (this, literals, arrays, regular expressions, templates, functions,
// classes, private names, identifiers and one-parameter arrows), the member-expression
// start with `new`, `super` and `import`, and argument lists.
#include "ast/span.h"
#include "parser/parser.h"
#include "parser/scratch_list.h"

namespace zek::parser {

// Picks the reader by the current token alone. Cases that break out of the switch end in
// parse_primary_fallback, which handles decorators, classes, private names and error tokens.
inline PResult<Box<Expr>> SyntaxParser::parse_primary_expr() {
  cur();
  SourcePos start = cur_pos();
  // An arrow may begin here only if the enclosing reader marked this very position. In `1 + (a) =>
  // a` the `(` is not at the marked start, so parse_paren_expr_or_arrow rejects the arrow.
  bool can_be_arrow = arrow_candidate_start && *arrow_candidate_start == start;
  const Token* t = cur();
  if (!t) return parse_primary_fallback(start, can_be_arrow);
  switch (t->kind()) {
    case TokenKind::OpenParen: return parse_paren_expr_or_arrow(can_be_arrow, std::nullopt);
    case TokenKind::OpenBracket: return parse_array_lit();
    case TokenKind::OpenBrace: return parse_object_lit();
    case TokenKind::Backtick: {
      // A `:` inside the template cannot belong to a conditional outside it, so the flag is
      // cleared for the nested expressions.
      auto tpl = with_ctx([](LexerContext& c) { c.set(flag::conditional_colon_pending, false); },
                          [&] { return parse_tpl(false); });
      if (!tpl) return std::unexpected(std::move(tpl.error()));
      return Box<Expr>::of_in(*nodes, std::move(*tpl));
    }
    case TokenKind::Str:
    case TokenKind::Num:
    case TokenKind::BigInt: {
      auto lit = parse_lit();
      if (!lit) return std::unexpected(std::move(lit.error()));
      return Box<Expr>::of_in(*nodes, std::move(*lit));
    }
    case TokenKind::Binary:
      // Where an operand is due, a slash cannot divide, so it opens a regular expression. The same
      // holds for `/=`, which begins one such as `/=x/`.
      if (t->as_binary() == BinaryOpToken::Div) return parse_regex_lit(start);
      break;
    case TokenKind::Assign:
      if (t->as_assign() == AssignOperator::DivAssign) return parse_regex_lit(start);
      break;
    case TokenKind::Word: {
      const Word& w = t->as_word();
      if (w.kind == WordKind::Null || w.kind == WordKind::True || w.kind == WordKind::False) {
        auto lit = parse_lit();
        if (!lit) return std::unexpected(std::move(lit.error()));
        return Box<Expr>::of_in(*nodes, std::move(*lit));
      }
      if (w.is_keyword(Keyword::Function)) return parse_fn_expr();
      if (w.is_keyword(Keyword::This)) {
        advance();
        return Box<Expr>::make_in<ThisExpr>(*nodes, span_since(start));
      }
      if (w.kind == WordKind::Ident && w.ident == words::async) {
        // With a line break after it, `async` is an ordinary name and the function starts on its
        // own.
        if (next_is_kw(Keyword::Function) && !peek_had_line_break()) return parse_async_fn_expr();
        // Leaves the switch, so the fallback reads `async` as a plain identifier. A following
        // `(...)` is then an ordinary call.
        if (!can_be_arrow) break;
        if (is_ts() && next_is_bin(BinaryOpToken::Lt)) {
          // If no generic arrow results, control goes on to the tests below.
          if (auto arrow = try_parse_ts_async_generic_arrow_expr(start))
            return Box<Expr>::of_in(*nodes, std::move(*arrow));
        }
        if (next_is(TokenKind::OpenParen) && !peek_had_line_break()) {
          // Taken before advance() and handed on, so that the resulting arrow or call can begin at
          // the word.
          SourceSpan async_span = cur_span();
          advance();
          return parse_paren_expr_or_arrow(true, async_span);
        }
      }
      if (w.kind == WordKind::Ident) {
        // An identifier: what parse_primary_fallback does for one, without its tests for
        // decorators, classes and the other words.
        bool paren_ident = lexer.state().current_is(TokenContextKind::ParenExpr);
        // In a ParenExpr token context the reserved-word test is skipped, and parse_primary_ident
        // is told so.
        if (paren_ident || !is_reserved_word_token(ctx(), w)) return parse_primary_ident(start, can_be_arrow, paren_ident);
        return std::unexpected(error_at_cur(SyntaxErrorKind::TS1109));
      }
      break;
    }
    default: break;
  }
  return parse_primary_fallback(start, can_be_arrow);
}

// The slash has been read as an operator, so the lexer is asked to read again from there as a
// regular expression. pending_regexp must be set before cur() fetches the next token, and it is
// cleared on both ways out so that it does not affect later tokens.
PResult<Box<Expr>> SyntaxParser::parse_regex_lit(SourcePos start) {
  advance();
  lexer.state().pending_regexp = start;
  const Token* t = cur();
  if (!t || !t->is(TokenKind::Regex)) {
    lexer.state().pending_regexp.reset();
    return parse_primary_fallback(start, false);
  }
  lexer.state().pending_regexp.reset();
  // Copied before advance(), since t points at the current token.
  RegexPayload p = t->as_regex();
  advance();
  SourceSpan span = span_since(start);
  bool unknown = false;
  // One counter for each letter of kFlags, so the two sizes must change together. For the flags
  // `gig`, the counter at index 1 reaches 2 and `g` is reported as duplicated.
  int counts[7] = {};
  static constexpr std::string_view kFlags = "dgimsuy";
  for (char c : p.flags.str()) {
    size_t i = kFlags.find(c);
    if (i == std::string_view::npos) unknown = true;
    else ++counts[i];
  }
  if (unknown) emit_error(span, SyntaxErrorKind::UnknownRegExpFlags);
  for (size_t i = 0; i < kFlags.size(); ++i) {
    if (counts[i] >= 2) {
      emit_error(span, SyntaxError::duplicated_regexp_flags(static_cast<char32_t>(kFlags[i])));
      // Just one duplicate is reported, the first in the order of kFlags: `yygg` names `g`, not
      // `y`. Unknown flags likewise share one error.
      break;
    }
  }
  return Box<Expr>::make_in<Lit>(*nodes, std::in_place_type<Regex>, span, std::move(p.body), std::move(p.flags));
}

// An empty entry in elems stands for a hole, which array_lit_to_pat later relies on. The commas
// are not kept in the node.
PResult<Box<Expr>> SyntaxParser::parse_array_lit() {
  if (!may_nest()) [[unlikely]] return std::unexpected(nesting_refused());
  NestingLevel depth_scope(*this);
  return with_ctx([](LexerContext& c) { c.set(flag::conditional_colon_pending, false); },
                  [&]() -> PResult<Box<Expr>> {
                    SourcePos start = cur_pos();
                    advance();  // '['
                    List<std::optional<ExprOrSpread>> elems;
                    for (;;) {
                      const Token* t = cur();
                      if (t && t->is(TokenKind::Error)) {
                        Error e = t->as_error();
                        advance();
                        return std::unexpected(std::move(e));
                      }
                      if (!t) return std::unexpected(expected_error(fixed_token(TokenKind::CloseBracket)));
                      if (t->is(TokenKind::CloseBracket)) {
                        advance();
                        break;
                      }
                      if (t->is(TokenKind::Comma)) {
                        advance();
                        // A comma where an element is due makes a hole. The comma after an element
                        // is consumed further down, so `[a,,b]` gives `a`, a hole and `b`, while
                        // `[a,]` gives one element.
                        elems.emplace_back(std::nullopt);
                        continue;
                      }
                      auto el = with_ctx([](LexerContext& c) { c.set(flag::in_operator_allowed, true); },
                                         [&] { return parse_expr_or_spread(); });
                      if (!el) return std::unexpected(std::move(el.error()));
                      elems.emplace_back(std::move(*el));
                      if (is(TokenKind::CloseBracket)) continue;
                      if (is(TokenKind::Comma)) {
                        SourceSpan comma = cur_span();
                        advance();
                        // Harmless in an expression, but an error after a rest element. Whether
                        // this literal becomes a pattern is not known yet, so the comma is noted
                        // under the offset of the `[`.
                        if (is(TokenKind::CloseBracket)) trailing_comma_spans[start.value] = comma;
                        continue;
                      }
                      return std::unexpected(expected_error(fixed_token(TokenKind::Comma)));
                    }
                    return Box<Expr>::make_in<ArrayLit>(*nodes, span_since(start), std::move(elems));
                  });
}

// Takes what the quick dispatch of parse_primary_expr does not. Decorators are read first because
// they may precede a class expression; `let` and, in TypeScript, `await` get their own tests so
// that they can still be identifiers. Whatever is left is an error at the current token.
PResult<Box<Expr>> SyntaxParser::parse_primary_fallback(SourcePos start, bool can_be_arrow) {
  auto decorators = parse_decorators(false);
  if (!decorators) return std::unexpected(std::move(decorators.error()));
  if (is_keyword(Keyword::Class)) {
    // parse_class_expr reports the abstract members of the class.
    return with_ctx([](LexerContext& c) { c.set(flag::in_class_body, true); },
                    [&] { return parse_class_expr(start, std::move(*decorators)); });
  }
  // Only a class expression takes decorators.
  if (auto ds = decorators_span(*decorators)) emit_error(*ds, SyntaxErrorKind::InvalidLeadingDecorator);
  const Token* t = cur();
  bool paren_ident = lexer.state().current_is(TokenContextKind::ParenExpr) && t && t->is_word() &&
                     t->as_word().kind == WordKind::Ident;
  if (t && t->is_keyword(Keyword::Let)) return parse_primary_ident(start, can_be_arrow, paren_ident);
  if (t && t->is(TokenKind::Error)) {
    Error e = t->as_error();
    advance();
    return std::unexpected(std::move(e));
  }
  if (t && t->is_word() && !is_reserved_word_token(ctx(), t->as_word())) {
    return parse_primary_ident(start, can_be_arrow, paren_ident);
  }
  if (t && is_ts() && t->is_keyword(Keyword::Await)) return parse_primary_ident(start, can_be_arrow, paren_ident);
  if (paren_ident) return parse_primary_ident(start, can_be_arrow, paren_ident);
  // A private name such as `#x` arrives as two tokens; the span from start covers both.
  if (t && t->is(TokenKind::Hash)) {
    advance();
    auto id = parse_ident_name();
    if (!id) return std::unexpected(std::move(id.error()));
    return Box<Expr>::make_in<PrivateName>(*nodes, span_since(start), std::move(*id));
  }
  return std::unexpected(error_at_cur(SyntaxErrorKind::TS1109));
}

// Reads a name and, where an arrow may start, decides between the name alone, `x => ...`, and
// `async x => ...`. Both arrow forms end in finish_one_param_arrow. The current token on entry is
// the name itself.
PResult<Box<Expr>> SyntaxParser::parse_primary_ident(SourcePos start, bool can_be_arrow, bool paren_ident) {
  auto ident = parse_ident_ref(!has(flag::in_generator), !has(flag::in_async));
  if (!ident) return std::unexpected(std::move(ident.error()));
  if (!paren_ident) {
    if (has(flag::module) && !has(flag::in_declare) && ident->sym == words::await) {
      emit_module_mode_error(ident->span, SyntaxError::invalid_ident_in_strict(ident->sym));
    }
    // `let`, `yield` and the words reserved in strict code were reported by the identifier
    // reader already; reporting them here again would record the same error twice.
  }
  if (!can_be_arrow) return Box<Expr>::of_in(*nodes, std::move(*ident));

  auto plain_arrow = [&]() -> PResult<Box<Expr>> {
    if (arrow_follows()) return parse_ident_arrow(start, std::move(*ident));
    return Box<Expr>::of_in(*nodes, std::move(*ident));
  };
  if (ident->sym != words::async) return plain_arrow();
  // A line break after `async`, or the end of the input, leaves it an ordinary name.
  if (const Token* t = cur(); !t || had_line_break_before_cur()) return Box<Expr>::of_in(*nodes, std::move(*ident));
  ZEK_TRY_V(require_cur());
  // With no name following, `async` may itself be the parameter, as in `async => 1`.
  if (!cur_is_unreserved_word()) return plain_arrow();

  // `async` followed by an identifier word: an async arrow with one parameter.
  SourceSpan async_span = ident->span;
  // In `for (async of xs)` the word is the loop target, which is reported unless the loop is `for
  // await`. With an arrow after `of`, as in `for (async of => {};;)`, `of` is a parameter and the
  // code below reads it.
  if (has(flag::in_for_head) && is_word_atom(words::of) && !next_is(TokenKind::Arrow)) {
    if (!has(flag::in_for_await_head)) emit_error(async_span, SyntaxErrorKind::TS1106);
    return Box<Expr>::of_in(*nodes, std::move(*ident));
  }
  auto param = parse_binding_ident();
  if (!param) return std::unexpected(std::move(param.error()));
  // `as` was just read as if it were a parameter. Without `=>` after it, `async as T` is a type
  // assertion on the name `async`, whereas `async as => 1` is an arrow.
  if (is_ts() && param->id.sym == words::as && !is(TokenKind::Arrow)) {
    auto type = with_ctx([](LexerContext& c) { c.set(flag::in_type, true); }, [&] { return parse_ts_type(); });
    if (!type) return std::unexpected(std::move(type.error()));
    return Box<Expr>::make_in<TsAsExpr>(*nodes, span_since(start), false, Box<Expr>::of_in(*nodes, std::move(*ident)),
                                        std::move(*type));
  }
  if (!is(TokenKind::Arrow)) return std::unexpected(expected_error(fixed_token(TokenKind::Arrow)));
  advance();
  return finish_one_param_arrow(start, std::move(param->id), true);
}

// The caller must have seen that `=>` follows, because the token is consumed without a test.
PResult<Box<Expr>> SyntaxParser::parse_ident_arrow(SourcePos start, Ident id) {
  advance();  // '=>'
  // The name was read as a reference, where `eval` and `arguments` are allowed. As a parameter in
  // strict code they are not, which is known only now.
  if (has(flag::strict) && (id.sym == words::eval || id.sym == words::arguments)) {
    report_eval_or_arguments(id.span);
  }
  return finish_one_param_arrow(start, std::move(id), false);
}

// `=>` has been consumed already. A single name is always a plain parameter, hence the constant
// true given to parse_arrow_body.
PResult<Box<Expr>> SyntaxParser::finish_one_param_arrow(SourcePos start, Ident id, bool is_async) {
  List<Pat> params;
  params.push_back(Pat(std::in_place_type<BindingIdent>, std::move(id), std::nullopt));
  auto body = parse_arrow_body(is_async, true);
  if (!body) return std::unexpected(std::move(body.error()));
  return Box<Expr>::make_in<ArrowExpr>(*nodes, span_since(start), std::move(params), std::move(*body), is_async, false,
                                       false, std::nullopt, std::nullopt);
}

// ---- `new`, `super`, `import` and argument lists

inline PResult<Box<Expr>> SyntaxParser::finish_primary_member(SourcePos start, Box<Expr> expr) {
  // `<` may open type arguments or be a comparison. If the attempt yields nothing, expr stays as
  // it was and the `<` is left for the code that follows.
  if (is_ts() && is_binary(BinaryOpToken::Lt)) {
    if (auto args = try_parse_ts_type_args()) {
      expr = Box<Expr>::make_in<TsInstantiation>(*nodes, span_since(start), std::move(expr), std::move(*args));
    }
  }
  return parse_subscripts_of(std::move(expr), true, false);
}

// Calls itself for the callee of `new`, so that each `new` takes the nearest argument list. In
// `new new A(1)(2)` the inner call returns `new A(1)` and the outer one takes `(2)`. Arrows are
// returned without looking for subscripts.
PResult<Box<Expr>> SyntaxParser::parse_member_expr_or_new() {
  cur();
  SourcePos start = cur_pos();
  if (is_keyword(Keyword::New)) {
    if (!may_nest()) [[unlikely]] return std::unexpected(nesting_refused());
    NestingLevel depth_scope(*this);
    advance();
    if (is(TokenKind::Dot)) {
      advance();
      if (!is_word_atom(words::target)) return std::unexpected(unexpected_error("target"));
      // Written with an escape (`new.t\u0061rget`), the word is longer in the source than
      // its six letters: a meta property's name is a keyword and takes no escapes.
      if (SourceSpan word = cur_span(); word.hi.value - word.lo.value != 6) {
        emit_error(word, SyntaxError::escape_in_reserved_word(words::target));
      }
      advance();
      SourceSpan span = span_since(start);
      if (!has(flag::in_non_arrow_function) && !has(flag::in_parameters) && !has(flag::in_class_body)) {
        emit_error(span, SyntaxErrorKind::InvalidNewTarget);
      }
      return parse_subscripts_of(Box<Expr>::make_in<MetaPropExpr>(*nodes, span, MetaPropName::NewTarget), true, false);
    }
    auto callee = parse_member_expr_or_new();
    if (!callee) return callee;
    if ((*callee)->is<ArrowExpr>()) return callee;
    // `new a?.b()` is refused. The next test does the same when the chain is the object of the
    // outermost member access.
    if (const OptChainExpr* oc = (*callee)->get_if<OptChainExpr>()) {
      return std::unexpected(
          Error(oc->question_dot_token, SyntaxError(SyntaxErrorKind::OptChainCannotFollowConstructorCall)));
    }
    if (const MemberExpr* me = (*callee)->get_if<MemberExpr>()) {
      if (const OptChainExpr* oc = me->obj->get_if<OptChainExpr>()) {
        return std::unexpected(
            Error(oc->question_dot_token, SyntaxError(SyntaxErrorKind::OptChainCannotFollowConstructorCall)));
      }
    }
    std::optional<Box<TsTypeParamInstantiation>> type_args;
    if (is_ts() && is_binary(BinaryOpToken::Lt)) type_args = try_parse_ts_type_args_before_call();
    if (is(TokenKind::OpenParen)) {
      auto args = parse_args(false);
      if (!args) return std::unexpected(std::move(args.error()));
      auto ne = Box<Expr>::make_in<NewExpr>(*nodes, span_since(start), std::move(*callee), std::move(*args),
                                            std::move(type_args));
      return parse_subscripts_of(std::move(ne), true, false);
    }
    // Without parentheses the argument list is absent, not empty, which keeps `new A` distinct
    // from `new A()`. No subscripts are looked for: in `new a.b` the callee has already taken
    // `.b`.
    return Box<Expr>::make_in<NewExpr>(*nodes, span_since(start), std::move(*callee), std::nullopt,
                                       std::move(type_args));
  }
  if (is_keyword(Keyword::Super)) {
    advance();
    return parse_subscripts(CallTarget(std::in_place_type<Super>, span_since(start)), true, false);
  }
  if (is_keyword(Keyword::Import)) {
    advance();
    return parse_subscripts(CallTarget(std::in_place_type<Import>, span_since(start)), true, false);
  }
  auto expr = parse_primary_expr();
  if (!expr) return expr;
  // An arrow function cannot be called or accessed without parentheses around it, so no type
  // arguments or subscripts are tried.
  if ((*expr)->is<ArrowExpr>()) return expr;
  return finish_primary_member(start, std::move(*expr));
}


// Continues an operand whose head was built by parse_ident_operand, parse_lit_operand or
// parse_this_operand. Member accesses come first, then a call if the current token may begin one.
// An arrow ends the chain at once.
inline PResult<Box<Expr>> SyntaxParser::finish_operand_chain(SourcePos start, Box<Expr> head) {
  auto callee = finish_primary_member(start, std::move(head));
  if (!callee) return callee;
  if ((*callee)->is<ArrowExpr>()) return callee;
  if (!may_begin_call(cur())) return callee;
  return finish_lhs_call(start, std::move(*callee));
}

// The current token must be loaded and be a word, since cur() and cur_slot are used without a
// test. The name is read, turned into an arrow if one may start here, and passed to
// finish_operand_chain only if the next token can continue it.
PResult<Box<Expr>> SyntaxParser::parse_ident_operand() {
  // parse_lhs_expr, parse_member_expr_or_new and parse_primary_expr find nothing of their
  // own before an identifier word other than `async`; this is their way to it and back.
  SourcePos start = cur_pos();
  bool can_be_arrow = arrow_candidate_start && *arrow_candidate_start == start;
  bool paren_ident = lexer.state().current_is(TokenContextKind::ParenExpr);
  if (!paren_ident && is_reserved_word_token(ctx(), cur()->as_word())) {
    return std::unexpected(error_at_cur(SyntaxErrorKind::TS1109));
  }
  // parse_primary_ident for a word that is neither `async` nor a keyword; the identifier is
  // built in its node, and taken out of it again for the rare one-parameter arrow.
  const SourceSpan span = token_span(*cur_slot);
  {
    // s refers to the atom inside the current token. The inner block ends its use before
    // take_word_atom() takes that atom out.
    const Atom& s = cur_slot->token.as_word().ident;
    if (kIdentReportFilter.may_report(s)) [[unlikely]] report_ident_word(span, s);
    if (!paren_ident && has(flag::module) && !has(flag::in_declare) && s == words::await) {
      emit_module_mode_error(span, SyntaxError::invalid_ident_in_strict(s));
    }
  }
  Box<Expr> expr = Box<Expr>::make_in<Ident>(*nodes, span, cur_slot->token.take_word_atom(), false);
  bump();
  // The name is moved out of its node into the parameter, and the emptied node is not used again.
  if (can_be_arrow && arrow_follows()) return parse_ident_arrow(start, std::move(expr->as<Ident>()));
  // The usual case: nothing continues the identifier.
  if (!may_continue_chain(cur())) return expr;
  return finish_operand_chain(start, std::move(expr));
}

// The current token must be a string or a number: whatever is not a string is taken as a number.
// The payload is taken out before bump() leaves the token, and the span is measured after it, so
// that it reaches the end of the literal.
PResult<Box<Expr>> SyntaxParser::parse_lit_operand() {
  // parse_lit for the two kinds that reach here, with the literal built in its node: no
  // literal is handed back and moved again.
  const SourcePos start = cur_slot->span.lo;
  Box<Expr> expr = [&] {
    if (cur_slot->token.is(TokenKind::Str)) {
      StrPayload p = cur_slot->token.take_str();
      bump();
      return Box<Expr>::make_in<Lit>(*nodes, std::in_place_type<Str>, span_since(start), std::move(p.value),
                                     std::move(p.raw));
    }
    NumPayload p = cur_slot->token.take_num();
    bump();
    return Box<Expr>::make_in<Lit>(*nodes, std::in_place_type<Number>, span_since(start), p.value, std::move(p.raw));
  }();
  if (!may_continue_chain(cur())) return expr;
  return finish_operand_chain(start, std::move(expr));
}

PResult<Box<Expr>> SyntaxParser::parse_this_operand() {
  const SourcePos start = cur_slot->span.lo;
  bump();
  auto expr = Box<Expr>::make_in<ThisExpr>(*nodes, span_since(start));
  if (!may_continue_chain(cur())) return expr;
  return finish_operand_chain(start, std::move(expr));
}


// Reads from `(` through `)`. Arguments gather in a scratch list, and take() hands them over on
// success. Unlike an array literal, the list has no holes: in `f(a,,b)` the second comma is met
// where an expression must begin.
PResult<List<ExprOrSpread>> SyntaxParser::parse_args(bool is_dynamic_import) {
  return with_ctx([](LexerContext& c) { c.set(flag::conditional_colon_pending, false); },
                  [&]() __attribute__((always_inline)) -> PResult<List<ExprOrSpread>> {
                    SourcePos start = cur_pos();
                    if (!is(TokenKind::OpenParen)) return std::unexpected(expected_error(fixed_token(TokenKind::OpenParen)));
                    advance();
                    // `()`: no list to collect.
                    if (is(TokenKind::CloseParen)) {
                      advance();
                      return List<ExprOrSpread>();
                    }
                    ScratchList<ExprOrSpread> args(*lists);
                    bool first = true;
                    for (;;) {
                      const Token* t = cur();
                      if (t && t->is(TokenKind::Error)) {
                        Error e = t->as_error();
                        advance();
                        return std::unexpected(std::move(e));
                      }
                      if (!t) return std::unexpected(expected_error(fixed_token(TokenKind::CloseParen)));
                      if (t->is(TokenKind::CloseParen)) {
                        advance();
                        return args.take();
                      }
                      // A comma is required before each argument but the first. One followed
                      // directly by `)` is a trailing comma, which ends the list.
                      if (!first) {
                        if (!t->is(TokenKind::Comma)) return std::unexpected(expected_error(fixed_token(TokenKind::Comma)));
                        advance();
                        if (is(TokenKind::CloseParen)) {
                          // `import(a,)` is refused outside TypeScript; other calls accept the
                          // comma.
                          if (is_dynamic_import && !is_ts()) {
                            return std::unexpected(
                                Error(span_since(start), SyntaxError(SyntaxErrorKind::TrailingCommaInsideImport)));
                          }
                          advance();
                          return args.take();
                        }
                      }
                      first = false;
                      auto el = with_ctx([](LexerContext& c) { c.set(flag::in_operator_allowed, true); },
                                         [&] { return parse_expr_or_spread(); });
                      if (!el) return std::unexpected(std::move(el.error()));
                      args.push_back(std::move(*el));
                    }
                  });
}

// The current token must be `...`, as it is consumed unchecked. Its span is measured before the
// operand is read and so covers the dots alone.
PResult<ExprOrSpread> SyntaxParser::parse_spread_element() {
  SourcePos start = cur_pos();
  advance();
  SourceSpan spread = span_since(start);
  auto e = with_ctx([](LexerContext& c) { c.set(flag::in_operator_allowed, true); }, [&] { return parse_assign_expr(); });
  if (!e) {
    // The position is copied before the error is moved into its labelled wrapper. The new error
    // keeps pointing at the failing operand, while the label points at the dots.
    SourceSpan at = e.error().span();
    return std::unexpected(
        Error(at, SyntaxError::with_label(std::move(e.error()), spread, "An expression should follow '...'")));
  }
  return ExprOrSpread{spread, std::move(*e)};
}

}  // namespace zek::parser
