// Stand-ins for the parse steps of the statement area that expressions and types call,
// until that area provides them: expression and empty-block arrow bodies, simple parameter
// lists and binding patterns. The steps not needed by expressions fail with a syntax error.
// Weak, so that the statement area's definitions replace them.
#include "parser/parser.h"
namespace zek::parser {
[[gnu::weak]] PResult<Box<Expr>> SyntaxParser::parse_fn_expr() {
  return std::unexpected(unexpected_error("an expression"));
}
[[gnu::weak]] PResult<Box<Expr>> SyntaxParser::parse_async_fn_expr() {
  return std::unexpected(unexpected_error("an expression"));
}
// A `{` here always opens a block, never an object literal, so `() => {}` gets an empty BlockStmt.
// Anything between the braces is an error.
[[gnu::weak]] PResult<ArrowBody> SyntaxParser::parse_arrow_body(bool is_async, bool) {
  if (is(TokenKind::OpenBrace)) {
    SourcePos s = cur_pos();
    bump();
    ZEK_TRY_V(expect(TokenKind::CloseBrace));
    return ArrowBody(BlockStmt{span_since(s), {}});
  }
  // The flag is set to `is_async` either way, so a plain arrow nested in an async one clears it
  // for its own body instead of inheriting it.
  auto e = with_context(ctx().with(flag::in_async, is_async), [&] { return parse_assign_expr(); });
  if (!e) return std::unexpected(std::move(e.error()));
  return ArrowBody(std::move(*e));
}
[[gnu::weak]] PResult<Box<Expr>> SyntaxParser::parse_class_expr(SourcePos, std::vector<Decorator>) {
  return std::unexpected(unexpected_error("an expression"));
}
// Takes no tokens: an `@` stays current for the caller to deal with.
[[gnu::weak]] PResult<std::vector<Decorator>> SyntaxParser::parse_decorators(bool) { return std::vector<Decorator>{}; }
[[gnu::weak]] PResult<BindingIdent> SyntaxParser::parse_binding_ident() {
  auto id = ZEK_TRY(parse_ident_ref(true, true));
  // The annotation starts out empty; parse_formal_params fills it in when a `:` follows the name.
  return BindingIdent{std::move(id), std::nullopt};
}
// Bracketed patterns are first read as an array or object literal, then converted by expr_to_pat,
// which returns the error if the literal is no valid binding.
[[gnu::weak]] PResult<Pat> SyntaxParser::parse_binding_pat_or_ident() {
  if (is(TokenKind::OpenBracket) || is(TokenKind::OpenBrace)) {
    auto e = ZEK_TRY(parse_primary_expr());
    return expr_to_pat(ReparseKind::Binding, std::move(e));
  }
  auto b = ZEK_TRY(parse_binding_ident());
  return Pat(std::move(b));
}
[[gnu::weak]] PResult<std::vector<Param>> SyntaxParser::parse_formal_params() {
  std::vector<Param> out;
  // Stops at the `)` without consuming it, or at the end of input, so the caller must check for
  // the `)`.
  while (!is(TokenKind::CloseParen) && cur()) {
    SourcePos s = cur_pos();
    bool rest = eat(TokenKind::Spread);
    auto pat = ZEK_TRY(parse_binding_pat_or_ident());
    // A `?` after a destructuring pattern is not taken; it ends the list at the comma test below.
    if (pat.is<BindingIdent>() && eat(TokenKind::Question)) pat.as<BindingIdent>().id.optional = true;
    if (is(TokenKind::Colon)) {
      auto ann = ZEK_TRY(parse_ts_type_ann(true, cur_pos()));
      if (pat.is<BindingIdent>()) pat.as<BindingIdent>().type_ann = std::move(ann);
    }
    // Wrapped last, so in `...a: T` the type belongs to the inner `a`, while the rest pattern's
    // span starts at the `...`.
    if (rest) pat = Pat(RestPat{span_since(s), span_since(s), Box<Pat>(std::move(pat)), std::nullopt});
    out.push_back(Param{span_since(s), {}, std::move(pat)});
    // A trailing comma is accepted: in `(a, )` the comma is eaten, then the loop test sees `)` and
    // one parameter is returned.
    if (!eat(TokenKind::Comma)) break;
  }
  return out;
}
// Reports only whether one of the four words was found, not which one.
[[gnu::weak]] PResult<bool> SyntaxParser::eat_access_modifier() {
  auto m = ZEK_TRY(parse_ts_modifier({"public", "protected", "private", "readonly"}, false));
  return m.has_value();
}
// With no `{` it returns an empty optional and takes nothing, which lets the caller tell a
// bodiless signature from an empty `{}`.
[[gnu::weak]] PResult<std::optional<BlockStmt>> SyntaxParser::parse_fn_body(bool, bool, bool) {
  if (!is(TokenKind::OpenBrace)) return std::optional<BlockStmt>();
  SourcePos s = cur_pos();
  bump();
  ZEK_TRY_V(expect(TokenKind::CloseBrace));
  return std::optional<BlockStmt>(BlockStmt{span_since(s), {}});
}
[[gnu::weak]] PResult<Decl> SyntaxParser::parse_fn_decl(std::vector<Decorator>) {
  return std::unexpected(unexpected_error("a declaration"));
}
[[gnu::weak]] PResult<Decl> SyntaxParser::parse_class_decl(SourcePos, std::vector<Decorator>, bool) {
  return std::unexpected(unexpected_error("a declaration"));
}
[[gnu::weak]] PResult<Box<VarDecl>> SyntaxParser::parse_var_stmt() {
  return std::unexpected(unexpected_error("a declaration"));
}
[[gnu::weak]] PResult<std::vector<ModuleItem>> SyntaxParser::parse_module_items_until_close_brace() {
  ZEK_TRY_V(expect(TokenKind::CloseBrace));
  return std::vector<ModuleItem>{};
}
}  // namespace zek::parser
