// Everything that begins with `(` in operand position: parenthesized expressions, arrow
// functions and `async(...)` calls. The list is parsed once; the decision comes after `)`.
#include <algorithm>

#include "ast/span.h"
#include "parser/parser.h"

namespace zek::parser {

namespace {

// An item holds a pattern or an expression, and a plain name can sit in three places: a
// BindingIdent, a pattern that merely wraps an expression, or the expression itself. The spread
// marker is not looked at, so `...a` still held as an expression counts too. One of pat and expr
// must be set, because the last line dereferences expr as soon as is_pat() is false.
bool item_is_ident(const SyntaxParser::ParenListItem& it) {
  if (it.is_pat()) {
    if (it.pat->is<BindingIdent>()) return true;
    return it.pat->is<Box<Expr>>() && it.pat->as<Box<Expr>>()->is<Ident>();
  }
  return it.expr->expr->is<Ident>();
}

// An empty list gives true, so `() => x` counts as having plain parameters. One default (`a = 1`),
// rest element or destructuring pattern gives false. Callers pass the answer on to
// parse_arrow_body.
bool all_ident_params(const List<Pat>& params) {
  for (const Pat& p : params) {
    if (!p.is<BindingIdent>()) return false;
  }
  return true;
}

// Sets the span and annotation of a pattern that can carry one.
void annotate_pat(Pat& pat, SourceSpan span, Box<TsTypeAnn> ann) {
  switch (pat.kind()) {
    case PatKind::Ident: pat.as<BindingIdent>().id.span = span; pat.as<BindingIdent>().type_ann = std::move(ann); break;
    case PatKind::Array: pat.as<ArrayPat>().span = span; pat.as<ArrayPat>().type_ann = std::move(ann); break;
    case PatKind::Rest: pat.as<RestPat>().span = span; pat.as<RestPat>().type_ann = std::move(ann); break;
    case PatKind::Object: pat.as<ObjectPat>().span = span; pat.as<ObjectPat>().type_ann = std::move(ann); break;
    case PatKind::Assign: pat.as<AssignPat>().span = span; pat.as<AssignPat>().type_ann = std::move(ann); break;
    // The remaining kinds keep their old span, and the annotation handed in is dropped.
    default: break;
  }
}

}  // namespace

// The list is first read as items that may still become arguments or parameters. What follows `)`
// then settles it: a pattern, a return type or `=>` makes an arrow; otherwise a given async_span
// makes a call, and without one the result is a parenthesized expression. The caller has consumed
// `async` before it passes async_span. can_be_arrow does not steer the parse: it turns an arrow
// found where none may stand into an error.
PResult<Box<Expr>> SyntaxParser::parse_paren_expr_or_arrow(bool can_be_arrow, std::optional<SourceSpan> async_span) {
  if (!may_nest()) [[unlikely]] return std::unexpected(nesting_refused());
  NestingLevel depth_scope(*this);
  cur();
  // With `async` at 10 and `(` at 16, start is 10, so the arrow or call also covers the word that
  // the caller consumed.
  SourcePos start = async_span ? async_span->lo : cur_pos();
  bool is_async = async_span.has_value();
  List<ParenListItem> items;
  // Set when a comma stands directly before `)`. The items keep no commas, so exprs_to_params
  // needs this position to report `(...a,) => a`.
  std::optional<SourceSpan> trailing_comma;

  // 1-2. The list, under a context that allows `in` and has no pending conditional colon.
  auto list = with_ctx(
      [](LexerContext& c) { c.set(flag::conditional_colon_pending, false); },
      [&]() -> PResult<void> {
        return with_ctx(
            [](LexerContext& c) {
              c.set(flag::in_operator_allowed, true);
              c.set(flag::conditional_colon_pending, false);
            },
            [&]() -> PResult<void> {
              if (!is(TokenKind::OpenParen)) return std::unexpected(expected_error(fixed_token(TokenKind::OpenParen)));
              advance();
              // One pass reads one item and the comma after it. The closing parenthesis is
              // consumed at the top of the loop, which serves `()`, `(a)` and `(a,)` alike.
              for (;;) {
                const Token* t = cur();
                if (t && t->is(TokenKind::Error)) {
                  // The error is copied out before advance(), because t points at the current
                  // token.
                  Error e = t->as_error();
                  advance();
                  return std::unexpected(std::move(e));
                }
                if (!t) return std::unexpected(expected_error(fixed_token(TokenKind::CloseParen)));
                if (t->is(TokenKind::CloseParen)) {
                  advance();
                  return {};
                }
                // Item start.
                bool item_async = is_word_atom(words::async) && (next_is(TokenKind::Word) || next_is(TokenKind::OpenParen));
                // Two starts are kept. For `(public x: T)`, first_pos is at `public` and
                // item_start at `x`: the modifier error and a conditional expression begin at the
                // first, the spans of patterns at the second.
                SourcePos first_pos = cur_pos();
                // parse_primary_expr and parse_ident_operand accept an arrow where their own start
                // equals this position. The first operand of an item can therefore open `x => x`,
                // while an operand further along, such as `y` in `(x + y)`, does not match.
                arrow_candidate_start = first_pos;
                auto had_modifier = eat_access_modifier();
                if (!had_modifier) return std::unexpected(std::move(had_modifier.error()));
                cur();
                SourcePos item_start = cur_pos();

                ParenListItem item;
                // In TypeScript an item that begins with a name may be a parameter, so
                // parse_bin_expr reads just the operand and leaves `?`, `:` and `=` to the code
                // below. For `(a?: number) => a` it stops after `a`, and the `?` is still there to
                // be judged as an optional marker or as a conditional.
                bool ts_item = is_ts() && (cur_is_unreserved_word() ||
                                           (is(TokenKind::Spread) && next_is_unreserved_word()));
                if (ts_item) {
                  std::optional<SourceSpan> spread;
                  if (is(TokenKind::Spread)) {
                    spread = cur_span();
                    advance();
                    auto e = with_ctx([](LexerContext& c) { c.set(flag::in_operator_allowed, true); },
                                      [&] { return parse_bin_expr(); });
                    if (!e) return std::unexpected(std::move(e.error()));
                    item.expr = ExprOrSpread{spread, std::move(*e)};
                  } else {
                    auto e = parse_bin_expr();
                    if (!e) return std::unexpected(std::move(e.error()));
                    if (is(TokenKind::Assign)) {
                      // The name is already parsed, so the assignment is completed around it. In
                      // `(a = 1)`, `a` becomes the left side of an assignment expression, which
                      // exprs_to_params later turns into a default if the list proves to be
                      // parameters.
                      e = finish_assign_expr(first_pos, std::move(*e));
                      if (!e) return std::unexpected(std::move(e.error()));
                    }
                    item.expr = ExprOrSpread{std::nullopt, std::move(*e)};
                  }
                } else {
                  auto e = with_ctx([](LexerContext& c) { c.set(flag::in_operator_allowed, true); },
                                    [&] { return parse_expr_or_spread(); });
                  if (!e) return std::unexpected(std::move(e.error()));
                  item.expr = std::move(*e);
                }

                bool made_pat = false;
                if (is_ts() && is(TokenKind::Question)) {
                  // No expression can begin with `,`, `:`, `)` or `=`, so a `?` before one of them
                  // marks an optional parameter, as in `(a?)`, `(a?, b)` or `(a?: T)`. Before
                  // anything else it opens a conditional whose condition is the expression just
                  // read.
                  bool optional_param = next_is(TokenKind::Comma) || next_is(TokenKind::Colon) ||
                                        next_is(TokenKind::CloseParen) ||
                                        (cur() && peek() && peek()->is(TokenKind::Assign) &&
                                         peek()->as_assign() == AssignOperator::Assign);
                  if (optional_param) {
                    SourceSpan q = cur_span();
                    advance();
                    if (item.expr->spread) emit_error(q, SyntaxErrorKind::TS1047);
                    if (!item.expr->expr->is<Ident>()) {
                      SourceSpan es = span_of(*item.expr->expr);
                      // The reported range is widened to the left so that it takes in the three
                      // dots as well.
                      if (item.expr->spread) es = SourceSpan(item.expr->spread->lo, es.hi);
                      return std::unexpected(Error(es, SyntaxError(SyntaxErrorKind::TsBindingPatCannotBeOptional)));
                    }
                    auto p = expr_to_pat(ReparseKind::Binding, std::move(item.expr->expr));
                    if (!p) return std::unexpected(std::move(p.error()));
                    if (p->is<BindingIdent>()) p->as<BindingIdent>().id.optional = true;
                    // The marker lives inside item.expr, so it is copied before reset() destroys
                    // it.
                    std::optional<SourceSpan> spread = item.expr->spread;
                    item.expr.reset();
                    item.pat = std::move(*p);
                    // Keep the spread marker for the rest wrapping below.
                    if (spread) item.expr = ExprOrSpread{spread, Box<Expr>::make_in<Invalid>(*nodes, *spread)};
                    made_pat = true;
                  } else if (!item.expr->spread) {
                    advance();
                    // This repeats by hand the conditional that parse_bin_expr stopped short of.
                    // With conditional_colon_pending set, a parenthesized list inside the branch
                    // knows that a `:` after it may belong to this conditional and not begin a
                    // return type.
                    auto cons = with_ctx(
                        [](LexerContext& c) {
                          c.set(flag::in_operator_allowed, true);
                          c.set(flag::in_conditional, true);
                          c.set(flag::conditional_colon_pending, true);
                        },
                        [&] { return parse_assign_expr(); });
                    if (!cons) return std::unexpected(std::move(cons.error()));
                    if (!is(TokenKind::Colon)) return std::unexpected(expected_error(fixed_token(TokenKind::Colon)));
                    advance();
                    auto alt = with_ctx(
                        [](LexerContext& c) {
                          c.set(flag::in_conditional, true);
                          c.set(flag::conditional_colon_pending, true);
                        },
                        [&] { return parse_assign_expr(); });
                    if (!alt) return std::unexpected(std::move(alt.error()));
                    SourceSpan span(first_pos, span_of(**alt).hi);
                    // The new node is built completely, taking over the old condition, before it
                    // replaces the value in item.expr.
                    item.expr = ExprOrSpread{std::nullopt,
                                             Box<Expr>::make_in<CondExpr>(*nodes, span, std::move(item.expr->expr),
                                                                          std::move(*cons), std::move(*alt))};
                  }
                }

                // A `:` after an item can only be a type annotation, so the item becomes a pattern
                // at once. That also commits the whole list: has_pattern will be true, and `(a:
                // number)` without `=>` ends in an error.
                if (is_ts() && (made_pat || is(TokenKind::Colon))) {
                  std::optional<SourceSpan> spread = item.expr ? item.expr->spread : std::nullopt;
                  Pat pat;
                  if (made_pat) {
                    pat = std::move(*item.pat);
                  } else {
                    auto p = expr_to_pat(ReparseKind::Binding, std::move(item.expr->expr));
                    if (!p) return std::unexpected(std::move(p.error()));
                    pat = std::move(*p);
                  }
                  // The rest wrapper goes on before the annotation is read, so in `(...a: T[])`
                  // the type is attached to the RestPat and not to `a` inside it.
                  if (spread)
                    pat = Pat(std::in_place_type<RestPat>, span_since(item_start), *spread,
                              Box<Pat>::of_in(*nodes, std::move(pat)), std::nullopt);
                  if (!pat.is<Invalid>() && is(TokenKind::Colon)) {
                    SourcePos colon = cur_pos();
                    auto ann = parse_ts_type_ann(true, colon);
                    if (!ann) return std::unexpected(std::move(ann.error()));
                    annotate_pat(pat, span_since(item_start), std::move(*ann));
                  }
                  // A default that follows an annotation is still unread here, because the earlier
                  // `=` test saw `:` instead. In `(a: number = 1)` the annotated `a` becomes the
                  // left side of the AssignPat, which carries no annotation itself.
                  if (is_assign(AssignOperator::Assign)) {
                    advance();
                    auto def = parse_assign_expr();
                    if (!def) return std::unexpected(std::move(def.error()));
                    pat = Pat(std::in_place_type<AssignPat>, span_since(item_start),
                              Box<Pat>::of_in(*nodes, std::move(pat)), std::move(*def), std::nullopt);
                  }
                  // From here on the item holds the pattern alone, which is_pat() and the later
                  // loops go by.
                  item.expr.reset();
                  item.pat = std::move(pat);
                }

                // Emitted, not returned: the parameter is kept and the list goes on.
                if (*had_modifier) emit_error(span_since(first_pos), SyntaxErrorKind::TS2369);
                items.push_back(std::move(item));

                if (is(TokenKind::Arrow)) {
                  advance();
                  if (item_is_ident(items.front())) {
                    List<ParenListItem> copy = items;
                    auto params = exprs_to_params(std::move(copy), std::nullopt);
                    if (!params) return std::unexpected(std::move(params.error()));
                    bool simple = all_ident_params(*params);
                    auto body = parse_arrow_body(false, simple);
                    if (!body) return std::unexpected(std::move(body.error()));
                    ParenListItem arrow;
                    arrow.expr = ExprOrSpread{
                        std::nullopt, Box<Expr>::make_in<ArrowExpr>(*nodes, span_since(first_pos), std::move(*params),
                                                                    std::move(*body), item_async, false, false,
                                                                    std::nullopt, std::nullopt)};
                    items.push_back(std::move(arrow));
                  }
                }

                // The parenthesis stays unread here; the top of the loop consumes it.
                if (is(TokenKind::CloseParen)) continue;
                if (is(TokenKind::Comma)) {
                  SourceSpan comma = cur_span();
                  advance();
                  if (is(TokenKind::CloseParen)) trailing_comma = comma;
                  continue;
                }
                return std::unexpected(expected_error(fixed_token(TokenKind::Comma)));
              }
            });
      });
  if (!list) return std::unexpected(std::move(list.error()));

  bool has_pattern = false;
  for (const auto& it : items) has_pattern |= it.is_pat();

  // 3. Return-type attempts.
  std::optional<Box<TsTypeAnn>> return_type;
  // Inside a conditional, the `:` after `)` may start a return type or separate the branches. The
  // attempt therefore reads a whole arrow, from return type to body, and gives it up if a piece
  // does not fit. The steps below rely on the parser then standing at the `:` again.
  if (is_ts() && has(flag::in_conditional) && is(TokenKind::Colon)) {
    bool colon_pending = has(flag::conditional_colon_pending);
    auto arrow = try_parse_ts<Box<Expr>>([&](SyntaxParser& p) -> PResult<std::optional<Box<Expr>>> {
      auto rt = p.parse_ts_return_type(TokenKind::Colon);
      if (!rt) return std::unexpected(std::move(rt.error()));
      if (!p.is(TokenKind::Arrow)) return std::unexpected(p.expected_error(fixed_token(TokenKind::Arrow)));
      p.advance();
      // A copy is converted because the attempt may fail, and the steps after it still need the
      // items.
      List<ParenListItem> copy = items;
      auto params = p.exprs_to_params(std::move(copy), trailing_comma);
      if (!params) return std::unexpected(std::move(params.error()));
      auto body = p.parse_arrow_body(is_async, all_ident_params(*params));
      if (!body) return std::unexpected(std::move(body.error()));
      // The enclosing conditional must still find its own `:`. In `a ? (b) : c => d : e` one
      // follows the body `d`, so `(b): c => d` is an arrow. In `a ? (b) : c => d` none is left, so
      // the attempt fails and `(b)` is the whole consequent.
      if (colon_pending && !p.is(TokenKind::Colon)) return std::unexpected(p.unexpected_error("fail"));
      return std::optional<Box<Expr>>(Box<Expr>::make_in<ArrowExpr>(*nodes, SourceSpan(start, p.last_pos()),
                                                                    std::move(*params), std::move(*body), is_async,
                                                                    false, false, std::nullopt, std::move(*rt)));
    });
    if (arrow) return std::move(*arrow);
  }
  // With no conditional waiting for the colon, reading the type alone is enough, provided `=>`
  // comes next; the arrow itself is built below. In `case (a): b;` a `;` follows the type, so the
  // attempt yields nothing and the `:` is left for the case label.
  if (is_ts() && !has(flag::conditional_colon_pending) && is(TokenKind::Colon)) {
    return_type = try_parse_ts<Box<TsTypeAnn>>([](SyntaxParser& p) -> PResult<std::optional<Box<TsTypeAnn>>> {
      auto rt = p.parse_ts_return_type(TokenKind::Colon);
      if (!rt) return std::unexpected(std::move(rt.error()));
      if (!p.is(TokenKind::Arrow)) return std::unexpected(p.unexpected_error("fail"));
      return std::optional<Box<TsTypeAnn>>(std::move(*rt));
    });
  }

  // 4-5. An arrow function.
  bool arrow_head = has_pattern || return_type.has_value();
  // A pattern or a return type commits the list to being an arrow head, so the input must not end
  // here. A plain `(a)` may.
  if (arrow_head && !cur()) {
    return std::unexpected(Error(span_since(start), SyntaxError(SyntaxErrorKind::LineBreakBeforeArrow)));
  }
  if (arrow_head || is(TokenKind::Arrow)) {
    // No line break may stand between the parameters and `=>`. A committed head followed by some
    // other token on a new line also gets this error, before the missing `=>` is noticed.
    if (had_line_break_before_cur()) {
      return std::unexpected(Error(span_since(start), SyntaxError(SyntaxErrorKind::LineBreakBeforeArrow)));
    }
    if (!can_be_arrow) return std::unexpected(Error(span_since(start), SyntaxError(SyntaxErrorKind::ArrowNotAllowed)));
    if (!is(TokenKind::Arrow)) return std::unexpected(expected_error(fixed_token(TokenKind::Arrow)));
    advance();
    auto params = exprs_to_params(std::move(items), trailing_comma);
    if (!params) return std::unexpected(std::move(params.error()));
    bool simple = all_ident_params(*params);
    auto body = parse_arrow_body(is_async, simple);
    if (!body) return std::unexpected(std::move(body.error()));
    // Read now, because the body is moved into the arrow node next.
    bool block_body = body->is<BlockStmt>();
    auto arrow = Box<Expr>::make_in<ArrowExpr>(*nodes, span_since(start), std::move(*params), std::move(*body),
                                               is_async, false, false, std::nullopt, std::move(return_type));
    // An expression body has already taken the operators after it, as in `() => a + 1`. After a
    // block they are still unread and need the check in finish_arrow_after_block.
    if (!block_body) return arrow;
    return finish_arrow_after_block(std::move(arrow));
  }

  // 6. A parenthesized expression or an `async(...)` call.
  List<ExprOrSpread> exprs;
  exprs.reserve(items.size());
  // No item is a pattern any more, since has_pattern would have led into the arrow branch. That is
  // why expr is dereferenced without a test.
  for (auto& it : items) {
    if (it.expr->expr->is<ObjectLit>()) {
      for (const ObjectLitItem& p : it.expr->expr->as<ObjectLit>().props) {
        if (const Box<Prop>* bp = p.get_if<Box<Prop>>(); bp && (*bp)->is<AssignProp>()) {
          const AssignProp& ap = (*bp)->as<AssignProp>();
          const SourceSpan at(ap.key.span.lo, span_of(*ap.value).hi);
          // `{a = 1}` is valid only as a pattern, and this list has just turned out to be an
          // expression. The loop looks at object literals that are items themselves; entries for
          // deeper ones stay pending.
          emit_error(at, SyntaxErrorKind::AssignProperty);
          // Reported here, so not again when the statement ends.
          auto& pending = pending_assign_props;
          auto it = std::find_if(pending.rbegin(), pending.rend(),
                                 [&](const PendingCoverError& e) { return !e.proto && e.span == at; });
          // A reverse iterator's base() points one past its element, so the iterator is stepped
          // once to make erase() hit the entry that was found.
          if (it != pending.rend()) pending.erase(std::next(it).base());
        }
      }
    }
    exprs.push_back(std::move(*it.expr));
  }
  // This comes before the two checks below because a call may have no arguments, `async()`, or
  // spread ones, `async(...a)`.
  if (is_async) {
    CallTarget callee(Box<Expr>::make_in<Ident>(*nodes, *async_span, Atom("async"), false));
    return Box<Expr>::make_in<CallExpr>(*nodes, span_since(start), std::move(callee), std::move(exprs), std::nullopt);
  }
  if (exprs.empty()) return std::unexpected(Error(span_since(start), SyntaxError(SyntaxErrorKind::EmptyParenExpr)));
  for (const auto& e : exprs) {
    if (e.spread) return std::unexpected(Error(span_of(*e.expr), SyntaxError(SyntaxErrorKind::SpreadInParenExpr)));
  }
  if (exprs.size() == 1) return Box<Expr>::make_in<ParenExpr>(*nodes, span_since(start), std::move(exprs[0].expr));
  // The sequence excludes the parentheses: for `(a, b)` starting at 0, the ParenExpr spans 0 to 6
  // and the SeqExpr 1 to 5. It is computed before the loop moves the expressions out.
  SourceSpan seq_span(span_of(*exprs.front().expr).lo, span_of(*exprs.back().expr).hi);
  List<Box<Expr>> list_exprs;
  list_exprs.reserve(exprs.size());
  for (auto& e : exprs) list_exprs.push_back(std::move(e.expr));
  return Box<Expr>::make_in<ParenExpr>(*nodes, span_since(start),
                                       Box<Expr>::make_in<SeqExpr>(*nodes, seq_span, std::move(list_exprs)));
}

// Called when an arrow's block body has just closed. An operator on the same line is an error, but
// the parser recovers by using the arrow as the left operand, so `() => {} + 1` still yields a
// tree.
PResult<Box<Expr>> SyntaxParser::finish_arrow_after_block(Box<Expr> arrow) {
  const Token* t = cur();
  if (t && t->is(TokenKind::Error)) {
    Error e = t->as_error();
    advance();
    return std::unexpected(std::move(e));
  }
  // An arrow is no operand: an operator on a later line begins the next statement, which
  // the line break ends the arrow's statement before (`() => {}` then `-1` or `/re/.test(s)`).
  if (!t || !t->is(TokenKind::Binary) || had_line_break_before_cur()) return arrow;
  emit_error(cur_span(), SyntaxErrorKind::TS1005);
  auto bin = parse_bin_op_loop(std::move(arrow), 0);
  if (!bin) return bin;
  const Token* after = cur();
  // After the recovery the statement should be over. A token other than `;` or `}` on the same
  // line is reported as well.
  if (after && !after->is(TokenKind::Semicolon) && !after->is(TokenKind::CloseBrace) && !had_line_break_before_cur()) {
    emit_error(cur_span(), SyntaxErrorKind::TS1005);
  }
  return bin;
}

}  // namespace zek::parser
