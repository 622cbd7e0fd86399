// Blocks, if statements with their else-if chains, switch and try statements.
#include "parser/parser.h"
#include "parser/scratch_list.h"

namespace zek::parser {

PResult<BlockStmt> SyntaxParser::parse_block(bool directives_allowed) {
  SourcePos start = cur_pos();
  ZEK_TRY_V(expect(TokenKind::OpenBrace));
  ZEK_LET(stmts, parse_statement_list(directives_allowed, false, true));
  return BlockStmt{span_since(start), std::move(stmts)};
}

PResult<Stmt> SyntaxParser::parse_if_statement() {
  // An else-if chain is built in a loop: each `else if` is parsed with its own `else` left
  // to this level, so a long chain does not deepen the recursion.
  SourcePos start = cur_pos();
  ZEK_TRY_V(require_cur());
  bump();
  SourceSpan paren = cur_span();
  ZEK_TRY_V(expect(TokenKind::OpenParen));
  auto test = with_context(ctx().with(flag::else_left_to_caller, false).with(flag::in_operator_allowed, true),
                           [&] { return parse_expr(); });
  if (!test) {
    SourceSpan at = test.error().span();
    return fail<Stmt>(Error(at, SyntaxError::with_label(std::move(test.error()), paren,
                                                         "Tried to parse the condition for an if statement")));
  }
  ZEK_TRY_V(expect(TokenKind::CloseParen));
  ZEK_LET(cons, with_flag(flag::else_left_to_caller, false, [&] { return parse_statement(false, false); }));
  IfStmt head{SourceSpan(), std::move(*test), Box<Stmt>::of_in(*nodes, std::move(cons)), std::nullopt};
  if (has(flag::else_left_to_caller)) {
    head.span = span_since(start);
    return Stmt(std::move(head));
  }
  // `chain` lists the if statements hung so far, outermost first (owned through `head`).
  List<IfStmt*> chain{&head};
  while (is_keyword(Keyword::Else)) {
    bump();
    if (is_keyword(Keyword::If)) {
      ZEK_LET(inner, with_flag(flag::else_left_to_caller, true, [&] { return parse_if_statement(); }));
      IfStmt* last = chain.back();
      last->alt = Box<Stmt>::of_in(*nodes, std::move(inner));
      chain.push_back(&(*last->alt)->as<IfStmt>());
      // The spans of the links are set once, when the chain has ended: set here at every
      // link they would cost time growing with the square of the chain's length.
      continue;
    }
    ZEK_LET(alt, with_flag(flag::else_left_to_caller, false, [&] { return parse_statement(false, false); }));
    chain.back()->alt = Box<Stmt>::of_in(*nodes, std::move(alt));
    break;
  }
  SourcePos end = last_pos();
  for (IfStmt* s : chain) s->span = SourceSpan(s == &head ? start : s->span.lo, end);
  return Stmt(std::move(head));
}

PResult<Stmt> SyntaxParser::parse_switch_statement() {
  SourcePos start = cur_pos();
  ZEK_TRY_V(require_cur());
  bump();
  ZEK_TRY_V(expect(TokenKind::OpenParen));
  auto disc = ZEK_TRY(with_flag(flag::in_operator_allowed, true, [&] { return parse_expr(); }));
  ZEK_TRY_V(expect(TokenKind::CloseParen));
  ZEK_TRY_V(expect(TokenKind::OpenBrace));
  auto cases = with_flag(flag::break_allowed, true, [&]() -> PResult<List<SwitchCase>> {
    // Cases and their statements are collected in scratch lists: a switch of many cases
    // would otherwise regrow (and move) its case list again and again.
    ScratchList<SwitchCase> out(*lists);
    std::optional<SourceSpan> default_span;
    while (is_keyword(Keyword::Case) || is_keyword(Keyword::Default)) {
      SourcePos case_start = cur_pos();
      std::optional<Box<Expr>> test;
      if (is_keyword(Keyword::Case)) {
        bump();
        test = ZEK_TRY(with_flag(flag::in_operator_allowed, true, [&] { return parse_expr(); }));
      } else {
        SourceSpan kw = cur_span();
        bump();
        if (default_span)
          return fail<List<SwitchCase>>(Error(cur_span(), SyntaxError::multiple_default(*default_span)));
        default_span = kw;
      }
      ZEK_TRY_V(expect(TokenKind::Colon));
      ScratchList<Stmt> cons(*lists);
      for (;;) {
        const Token* t = cur();
        if (!t || t->is_keyword(Keyword::Case) || t->is_keyword(Keyword::Default) || t->kind() == TokenKind::CloseBrace)
          break;
        if (t->kind() == TokenKind::Error) return fail<List<SwitchCase>>(bump_take().token.take_error());
        cons.push_back(ZEK_TRY(parse_statement(true, false)));
      }
      out.push_back(SwitchCase{span_since(case_start), std::move(test), cons.take()});
    }
    return out.take();
  });
  if (!cases) return fail<Stmt>(std::move(cases.error()));
  ZEK_TRY_V(expect(TokenKind::CloseBrace));
  return Stmt(std::in_place_type<SwitchStmt>, span_since(start), std::move(disc), std::move(*cases));
}

PResult<Stmt> SyntaxParser::parse_try_statement() {
  SourcePos start = cur_pos();
  ZEK_TRY_V(require_cur());
  bump();
  ZEK_LET(block, parse_block(false));
  SourcePos catch_pos = cur_pos();
  ZEK_LET(handler, parse_catch_clause());
  ZEK_LET(finalizer, parse_finally_block());
  if (!handler && !finalizer) emit_error(SourceSpan(catch_pos, catch_pos), SyntaxErrorKind::TS1005);
  return Stmt(Box<TryStmt>::make_in<TryStmt>(*nodes, span_since(start), std::move(block), std::move(handler),
                                             std::move(finalizer)));
}

namespace {
// The annotation slot of a pattern kind that has one.
std::optional<Box<TsTypeAnn>>* type_ann_slot(Pat& p) {
  switch (p.kind()) {
    case PatKind::Ident: return &p.as<BindingIdent>().type_ann;
    case PatKind::Array: return &p.as<ArrayPat>().type_ann;
    case PatKind::Rest: return &p.as<RestPat>().type_ann;
    case PatKind::Object: return &p.as<ObjectPat>().type_ann;
    case PatKind::Assign: return &p.as<AssignPat>().type_ann;
    default: return nullptr;
  }
}
}  // namespace

PResult<std::optional<CatchClause>> SyntaxParser::parse_catch_clause() {
  SourcePos start = cur_pos();
  if (!is_keyword(Keyword::Catch)) return std::optional<CatchClause>();
  bump();
  std::optional<Pat> param;
  if (eat(TokenKind::OpenParen)) {
    Pat p = ZEK_TRY(parse_binding_pat_or_ident());
    if (is_ts() && is(TokenKind::Colon)) {
      SourcePos colon = cur_pos();
      auto ann = ZEK_TRY(with_flag(flag::in_type, true, [&] { return parse_ts_type_ann(true, colon); }));
      if (auto* slot = type_ann_slot(p)) *slot = std::move(ann);
    }
    ZEK_TRY_V(expect(TokenKind::CloseParen));
    param = std::move(p);
  }
  auto body = ZEK_TRY(parse_block(false));
  return std::optional<CatchClause>(CatchClause{span_since(start), std::move(param), std::move(body)});
}

PResult<std::optional<BlockStmt>> SyntaxParser::parse_finally_block() {
  if (!eat_keyword(Keyword::Finally)) return std::optional<BlockStmt>();
  auto b = ZEK_TRY(parse_block(false));
  return std::optional<BlockStmt>(std::move(b));
}

}  // namespace zek::parser
