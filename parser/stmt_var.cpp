// Variable declarations.
#include "parser/parser.h"

namespace zek::parser {

namespace {
// Parses var, let and const declarations, both as statements and in for-loop heads.
// parse_var_declaration reads the keyword, loops over the commas and handles the statement's end,
// while parse_var_declarator appends one entry per call to the shared list. pat_type_ann finds
// where a pattern keeps its annotation, or gives null if it has no place for one. The for_loop
// argument decides how `in`, `of`, missing initializers and the closing semicolon are treated.
std::optional<Box<TsTypeAnn>>* pat_type_ann(Pat& p) {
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

// The caller must already have seen var, let or const; anything else is unreachable.
PResult<Box<VarDecl>> SyntaxParser::parse_var_declaration(bool for_loop) {
  const Token* t = cur();
  VarDeclKind kind;
  if (t && t->is_keyword(Keyword::Var)) kind = VarDeclKind::Var;
  else if (t && t->is_keyword(Keyword::Let)) kind = VarDeclKind::Let;
  else if (t && t->is_keyword(Keyword::Const)) kind = VarDeclKind::Const;
  else unreachable("variable declaration without its keyword");
  SourcePos start = cur_pos();
  bump();
  SourceSpan kw_span = prev_span;

  // `for (let of x)` and the like: an empty declaration list before `in`/`of`.
  if (is_ts() && for_loop && (is_keyword(Keyword::In) || is_word_atom(words::of))) {
    // `of` may itself be the variable's name, so the words after it decide. In `for (let of x)` an
    // expression and then `)` follow, so the list is empty. In `for (let of of xs)` the expression
    // is the second `of` and xs follows, so it is read normally.
    const bool empty_list = look_ahead([](SyntaxParser& p) {
      p.bump();
      auto e = p.parse_assign_expr();
      return e && p.is(TokenKind::CloseParen);
    });
    if (empty_list) {
      emit_error(SourceSpan(kw_span.hi, kw_span.hi), SyntaxErrorKind::TS1123);
      return Box<VarDecl>::of_in(*nodes, VarDecl{kw_span, kind, false, {}});
    }
  }

  List<VarDeclarator> decls;
  decls.reserve(1);  // almost always one declarator
  bool first = true;
  for (;;) {
    if (!first) {
      if (!is(TokenKind::Comma)) break;
      bump();
    }
    first = false;
    const Token* c = cur();
    if (!c || c->kind() == TokenKind::Semicolon) {
      // With no declarator yet, as in `let ;`, the error is an empty span just after the keyword;
      // in `let a, ;` it is the last comma. What was read so far is kept.
      SourceSpan at = prev_span == kw_span ? SourceSpan(kw_span.hi, kw_span.hi) : prev_span;
      emit_error(at, SyntaxErrorKind::TS1009);
      break;
    }
    if (c->kind() == TokenKind::Error) return fail<Box<VarDecl>>(bump_take().token.take_error());
    ZEK_TRY_V(parse_var_declarator(kind, for_loop, decls));
  }

  // In a for head the semicolon belongs to the loop, so it is left alone.
  if (!for_loop && !eat(TokenKind::Semicolon) && !can_end_statement()) {
    emit_error(cur_span(), SyntaxErrorKind::TS1005);
    (void)parse_expr();
    // Recovery: in `var a b c; d` the expression takes b, this loop skips c and eats the
    // semicolon, and d starts afresh. A closing brace or a token on a new line is left for the
    // enclosing code.
    for (;;) {
      const SpannedToken* st = cur_spanned();
      if (!st) break;
      if (st->token.kind() == TokenKind::Semicolon) {
        bump();
        break;
      }
      if (st->token.kind() == TokenKind::CloseBrace || st->had_line_break || st->token.kind() == TokenKind::Error) break;
      bump();
    }
  }
  return Box<VarDecl>::make_in<VarDecl>(*nodes, span_since(start), kind, false, std::move(decls));
}

// The declarator is built in its slot at the end of `out`; a failure drops the list with it.
PResult<void> SyntaxParser::parse_var_declarator(VarDeclKind kind, bool for_loop, List<VarDeclarator>& out) {
  // Only a `var` in a for head inherits the caller's setting, so that `in` can end its
  // initializer.
  bool in_allowed = (kind == VarDeclKind::Var && for_loop) ? has(flag::in_operator_allowed) : true;
  return with_flag(flag::in_operator_allowed, in_allowed, [&]() -> PResult<void> {
    SourcePos start = cur_pos();
    VarDeclarator& d = out.emplace_back();
    {
      PResult<Pat> name = parse_binding_pat_or_ident();
      if (!name) return std::unexpected(std::move(name.error()));
      d.name = std::move(*name);
    }
    if (is_ts() && d.name.is<BindingIdent>() && is(TokenKind::Bang)) {
      SourceSpan bang = cur_span();
      bump();
      emit_error(bang, SyntaxErrorKind::ZEKDefinite);
      d.definite = true;
    }
    if (is_ts() && is(TokenKind::Colon)) {
      SourcePos colon = cur_pos();
      auto ann = ZEK_TRY(parse_ts_type_ann(true, colon));
      if (auto* slot = pat_type_ann(d.name)) *slot = std::move(ann);
    }
    // Must be tested first: the loop supplies the value, so `for (const [a] of xs)` needs no
    // initializer.
    if (for_loop && (is_keyword(Keyword::In) || is_word_atom(words::of))) {
    } else if (is_assign(AssignOperator::Assign)) {
      bump();
      PResult<Box<Expr>> init = parse_assign_expr();
      if (!init) return std::unexpected(std::move(init.error()));
      d.init = std::move(*init);
    } else if (has(flag::in_declare)) {
    } else if (kind == VarDeclKind::Const && has(flag::strict)) {
      // Recoverable, unlike the failure below: strict `const [a];` stops here, while `let [a];`
      // abandons the declaration.
      emit_error(span_since(start), SyntaxErrorKind::ConstDeclarationsRequireInitialization);
    } else if (!d.name.is<BindingIdent>()) {
      return std::unexpected(Error(span_since(start), SyntaxErrorKind::PatVarWithoutInit));
    }
    d.span = span_since(start);
    return {};
  });
}

}  // namespace zek::parser
