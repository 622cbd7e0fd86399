// Functions: declarations, expressions, default-exported functions, names, bodies, arrow
// bodies, class-member keys and class methods.
#include "parser/parser.h"
#include "parser/scratch_list.h"

namespace zek::parser {

// Parses functions from signature to body and wraps the result as a declaration, an expression, a
// default export or a class method. The plain and async entry points meet in parse_fn, which reads
// the name and then calls parse_fn_signature_and_body; make_method calls that same method for
// class members. Async and generator state travels as context flags set by the caller, while
// labels, trailing comma spans and the arrow candidate are parser fields that must be saved before
// a body and put back after it. Hard failures return through PResult, whereas rule violations are
// emitted and parsing goes on.
bool SyntaxParser::simple_params(const List<Param>& params) {
  // One parameter that is not a plain identifier settles the answer: `(a, b)` is simple, `(a, b =
  // 1)` is not, and an empty list is. The body parsers use the result to decide whether a "use
  // strict" directive must be reported.
  for (const Param& p : params)
    if (!p.pat.is<BindingIdent>()) return false;
  return true;
}

// Outside a labelled statement and with no trailing comma pending (the usual case) both
// containers are empty and stay untouched: nothing to save, nothing to put back.
SyntaxParser::FunctionFields SyntaxParser::enter_function_fields() {
  FunctionFields saved;
  saved.arrow_candidate_start = std::exchange(arrow_candidate_start, std::nullopt);
  if (!labels.empty()) {
    // The explicit clear() makes the field certain to be empty for the nested body, which a move
    // alone need not do.
    saved.labels = std::move(labels);
    labels.clear();
  }
  if (!trailing_comma_spans.empty()) {
    saved.trailing_comma_spans = std::move(trailing_comma_spans);
    trailing_comma_spans.clear();
  }
  return saved;
}

void SyntaxParser::leave_function_fields(FunctionFields& saved) {
  // Assigns also when only the current list has entries, so labels left behind by the body are
  // replaced by the caller's empty list. Only when both are empty is there nothing to do.
  if (!saved.labels.empty() || !labels.empty()) labels = std::move(saved.labels);
  arrow_candidate_start = saved.arrow_candidate_start;
  if (!saved.trailing_comma_spans.empty()) trailing_comma_spans = std::move(saved.trailing_comma_spans);
  else if (!trailing_comma_spans.empty()) trailing_comma_spans.clear();
}

void SyntaxParser::check_use_strict_in_body(const BlockStmt& body) {
  for (const Stmt& s : body.stmts) {
    // Stops at the first match, so a body yields at most one such error. The cast below relies on
    // is_use_strict accepting nothing but expression statements.
    if (is_use_strict(s)) {
      emit_error(s.as<ExprStmt>().span, SyntaxErrorKind::IllegalLanguageModeDirective);
      return;
    }
  }
}

PResult<Box<Function>> SyntaxParser::parse_fn_signature_and_body(SourcePos start, List<Decorator>&& decorators,
                                                                 bool is_async, bool is_generator, int accessor_kind,
                                                                 SourceSpan key_span) {
  std::optional<Box<TsTypeParamDecl>> type_params;
  if (is_ts() && (is_binary(BinaryOpToken::Lt) || is(TokenKind::JSXTagStart))) {
    if (is(TokenKind::JSXTagStart)) {
      // Here the `<` was lexed as the start of a JSX tag, so two lexer contexts are dropped before
      // it is read as the opening of type parameters.
      lexer.state().pop_context();
      lexer.state().pop_context();
    }
    type_params = ZEK_TRY(with_flag(flag::in_type, true, [&] { return parse_ts_type_params(false, true); }));
  }
  ZEK_TRY_V(expect(TokenKind::OpenParen));
  // Parameters are not part of the body, so a function nested in another body switches
  // in_function_body off here; parse_fn_body turns it on again. The async and generator flags
  // already come from the caller's context.
  ZEK_LET(params, with_context(ctx().with(flag::in_function_body, false).with(flag::in_parameters, true),
                              [&] { return parse_formal_params(); }));
  // The kind is 1 for a getter, 2 for a setter and 0 for anything else, as make_method maps it.
  if (accessor_kind != 0) {
    auto is_this = [](const Param& p) {
      const BindingIdent* b = p.pat.get_if<BindingIdent>();
      return b && b->id.sym == words::this_;
    };
    // A `this` parameter does not count: `get x(this: T)` counts 0 and passes, and `set x(this: T,
    // v)` counts 1 and passes.
    size_t counted = 0;
    for (const Param& p : params)
      if (!is_this(p)) ++counted;
    if (accessor_kind == 1 && counted != 0) emit_error(key_span, SyntaxErrorKind::GetterParam);
    if (accessor_kind == 2) {
      if (params.empty() || counted != 1) emit_error(key_span, SyntaxErrorKind::SetterParam);
      if (!params.empty() && params[0].pat.is<RestPat>())
        emit_error(params[0].pat.as<RestPat>().span, SyntaxErrorKind::RestPatInSetter);
    }
  }
  ZEK_TRY_V(expect(TokenKind::CloseParen));
  std::optional<Box<TsTypeAnn>> return_type;
  if (is_ts() && is(TokenKind::Colon)) return_type = ZEK_TRY(parse_ts_return_type(TokenKind::Colon));
  ZEK_LET(body, parse_fn_body(is_async, is_generator, simple_params(params)));
  // Without a body there is nothing to run a default value, so each defaulted parameter is
  // reported. This must come before params is moved into the node.
  if (is_ts() && !body) {
    for (const Param& p : params)
      if (const AssignPat* a = p.pat.get_if<AssignPat>()) emit_error(a->span, SyntaxErrorKind::TS2371);
  }
  // Filled in its node: no whole function value is built and moved there.
  Box<Function> function;
  Function& f = *function;
  f.params = std::move(params);
  f.decorators = std::move(decorators);
  f.span = span_since(start);
  f.body = std::move(body);
  f.is_generator = is_generator;
  f.is_async = is_async;
  f.type_params = std::move(type_params);
  f.return_type = std::move(return_type);
  return function;
}

PResult<std::pair<std::optional<Ident>, Box<Function>>> SyntaxParser::parse_fn(bool is_async, SourcePos start,
                                                                               List<Decorator>&& decorators,
                                                                               bool is_fn_expr, bool name_required) {
  using Result = std::pair<std::optional<Ident>, Box<Function>>;
  // For an async function the caller passes the position of `async`, already consumed by now;
  // otherwise the passed value is replaced by the position of the current token.
  if (!is_async) start = cur_pos();
  ZEK_TRY_V(require_cur());
  // The token is dropped without a check of its kind, so callers must already stand on the
  // `function` keyword.
  bump();
  bool is_generator = eat_binary(BinaryOpToken::Mul);
  LexerContext caller = ctx();
  LexerContext name_ctx = caller.with(flag::in_class_field, false).with(flag::super_property_allowed, false);
  // An expression's name is read under the function's own async and generator flags, a
  // declaration's name under those of the surrounding code, since that is the scope it is bound
  // in.
  if (is_fn_expr) name_ctx = name_ctx.with(flag::in_async, is_async).with(flag::in_generator, is_generator);
  ZEK_LET(name, with_context(name_ctx, [&] { return parse_decl_name(name_required); }));
  // Built from the caller's context, not from name_ctx. Parameters and body take the function's
  // own async and generator flags in either form, and lose the caller's permission for super
  // properties.
  LexerContext base = caller.with(flag::conditional_colon_pending, false)
                          .with(flag::in_class_field, false)
                          .with(flag::super_property_allowed, false)
                          .with(flag::in_async, is_async)
                          .with(flag::in_generator, is_generator);
  auto function = ZEK_TRY(with_context(base, [&] {
    return parse_fn_signature_and_body(start, std::move(decorators), is_async, is_generator, 0, SourceSpan());
  }));
  // A missing body is acceptable for declarations in TypeScript, such as overload signatures, but
  // an expression must have one.
  if (is_fn_expr && !function->body) return fail<Result>(unexpected_error("{"));
  return Result(std::move(name), std::move(function));
}

PResult<Decl> SyntaxParser::parse_fn_decl(List<Decorator>&& decorators) {
  return parse_fn_decl(false, cur_pos(), std::move(decorators));
}

PResult<Decl> SyntaxParser::parse_fn_decl(bool is_async, SourcePos start, List<Decorator>&& decorators) {
  ZEK_LET(r, parse_fn(is_async, start, std::move(decorators), false, true));
  // The name is required, so parse_fn has read one.
  Ident name = r.first ? std::move(*r.first) : Ident{};
  return Decl(std::in_place_type<FnDecl>, std::move(name), false, std::move(r.second));
}

PResult<Decl> SyntaxParser::parse_async_fn_decl(List<Decorator>&& decorators) {
  // Taken before `async` is consumed, so that the function's span includes that word.
  SourcePos start = cur_pos();
  if (!eat_word_atom(words::async)) return fail<Decl>(expected_error(fixed_ident_token("async")));
  return parse_fn_decl(true, start, std::move(decorators));
}

PResult<Box<Expr>> SyntaxParser::finish_fn_expr(bool is_async, SourcePos start, List<Decorator>&& decorators) {
  auto r = ZEK_TRY(parse_fn(is_async, start, std::move(decorators), true, false));
  return Box<Expr>::make_in<FnExpr>(*nodes, std::move(r.first), std::move(r.second));
}

PResult<Box<Expr>> SyntaxParser::parse_fn_expr() { return finish_fn_expr(false, cur_pos(), {}); }

PResult<Box<Expr>> SyntaxParser::parse_async_fn_expr() {
  SourcePos start = cur_pos();
  if (!eat_word_atom(words::async)) return fail<Box<Expr>>(expected_error(fixed_ident_token("async")));
  return finish_fn_expr(true, start, {});
}

PResult<ExportDefaultDecl> SyntaxParser::parse_default_fn(SourcePos start, bool is_async, SourcePos fn_start,
                                                          List<Decorator>&& decorators) {
  // The function is stored as FnExpr below but parsed by declaration rules: the name is optional,
  // it is read in the caller's context, and a missing body does not fail here. `start` serves the
  // span of the whole export, `fn_start` that of an async function.
  auto r = ZEK_TRY(parse_fn(is_async, fn_start, std::move(decorators), false, false));
  return ExportDefaultDecl{span_since(start),
                           DefaultExportDecl(std::in_place_type<FnExpr>, std::move(r.first), std::move(r.second))};
}

PResult<ExportDefaultDecl> SyntaxParser::parse_default_async_fn(SourcePos start, List<Decorator>&& decorators) {
  SourcePos fn_start = cur_pos();
  if (!eat_word_atom(words::async)) return fail<ExportDefaultDecl>(expected_error(fixed_ident_token("async")));
  return parse_default_fn(start, true, fn_start, std::move(decorators));
}

PResult<std::optional<Ident>> SyntaxParser::parse_decl_name(bool name_required) {
  if (!name_required) {
    const Token* t = cur();
    if (!t) return std::optional<Ident>();
    // The lexer's own error is handed on, instead of treating the bad token as an absent name.
    if (t->kind() == TokenKind::Error) return fail<std::optional<Ident>>(bump_take().token.take_error());
    bool take = false;
    if (t->is_word()) {
      // Anything that cannot be a name means an anonymous function and is left unconsumed: in
      // `function (a) {}` the `(` is not a word, so no name is returned.
      take = !is_reserved_word_token(ctx(), t->as_word());
      if (!take && is_ts() && t->is_keyword(Keyword::This)) take = true;
    }
    if (!take) return std::optional<Ident>();
  }
  auto b = ZEK_TRY(parse_binding_ident());
  return std::optional<Ident>(std::move(b.id));
}

PResult<std::optional<BlockStmt>> SyntaxParser::parse_fn_body(bool is_async, bool is_generator, bool simple) {
  if (has(flag::in_declare) && is_ts() && is(TokenKind::OpenBrace)) emit_error(cur_span(), SyntaxErrorKind::TS1183);
  // Jumps cannot cross a function boundary: in `while (x) { function f() { break; } }` the loop's
  // permission to break is withdrawn inside `f`.
  LexerContext body_ctx = ctx()
                              .with(flag::in_async, is_async)
                              .with(flag::in_generator, is_generator)
                              .with(flag::continue_allowed, false)
                              .with(flag::break_allowed, false)
                              .with(flag::in_function_body, true)
                              .with(flag::in_non_arrow_function, true);
  FunctionFields saved = enter_function_fields();
  // The early returns inside leave only this lambda, so leave_function_fields below runs on
  // failure as well as on success.
  auto r = with_context(body_ctx, [&]() -> PResult<std::optional<BlockStmt>> {
    if (is_ts()) {
      const SpannedToken* t = cur_spanned();
      if (!t || t->token.kind() == TokenKind::CloseBrace) return std::optional<BlockStmt>();
      if (t->token.kind() == TokenKind::Semicolon) {
        bump();
        return std::optional<BlockStmt>();
      }
      // A line break ends a signature that has no semicolon. On the same line any other token
      // falls through to parse_block, which fails because it expects `{`.
      if (t->token.kind() != TokenKind::OpenBrace && t->had_line_break) return std::optional<BlockStmt>();
    }
    // The `in` operator is allowed again within the braces, even where the surrounding code has it
    // switched off.
    auto block = ZEK_TRY(with_flag(flag::in_operator_allowed, true, [&] { return parse_block(true); }));
    if (!simple) check_use_strict_in_body(block);
    return std::optional<BlockStmt>(std::move(block));
  });
  leave_function_fields(saved);
  return r;
}

PResult<ArrowBody> SyntaxParser::parse_arrow_body(bool is_async, bool simple) {
  if (has(flag::in_declare) && is_ts() && is(TokenKind::OpenBrace)) emit_error(cur_span(), SyntaxErrorKind::TS1183);
  // Unlike parse_fn_body, this leaves in_non_arrow_function as inherited, so an arrow keeps the
  // answer of the code around it. An arrow is never a generator, hence the fixed false.
  LexerContext body_ctx = ctx()
                              .with(flag::in_async, is_async)
                              .with(flag::in_generator, false)
                              .with(flag::continue_allowed, false)
                              .with(flag::break_allowed, false)
                              .with(flag::in_function_body, true);
  FunctionFields saved = enter_function_fields();
  auto r = with_context(body_ctx, [&]() -> PResult<ArrowBody> {
    // A `{` here always opens a block, so an object literal as the result needs parentheses: `()
    // => ({})`.
    if (is(TokenKind::OpenBrace)) {
      auto block = ZEK_TRY(parse_block(false));
      if (!simple) check_use_strict_in_body(block);
      return ArrowBody(std::move(block));
    }
    // Only an assignment expression is read, so in `a => b, c` the body ends before the comma.
    auto e = ZEK_TRY(parse_assign_expr());
    return ArrowBody(std::move(e));
  });
  leave_function_fields(saved);
  return r;
}

PResult<ClassMemberKey> SyntaxParser::parse_class_member_key() {
  if (is(TokenKind::Hash)) {
    auto name = ZEK_TRY(parse_private_name());
    // The error is emitted but the key is still returned, so the rest of the member can be parsed.
    if (name.id.sym == words::constructor) emit_error(name.span, SyntaxErrorKind::PrivateConstructor);
    return ClassMemberKey(std::move(name));
  }
  ZEK_LET(key, parse_prop_name());
  return ClassMemberKey(std::move(key));
}

PResult<void> SyntaxParser::make_method(ScratchList<ClassMember>& out, ClassMemberKey&& key, List<Decorator>&& decorators,
                                               std::optional<SourceSpan> static_span, SourcePos start,
                                               bool is_abstract, bool is_optional, bool is_override, bool is_async,
                                               bool is_generator, MethodKind kind,
                                               std::optional<AccessModifier> accessibility, SourceSpan key_span) {
  // Methods may use `super.x`; parse_fn switches the same flag off for ordinary functions, even
  // those nested in a method.
  LexerContext method_ctx = ctx().with(flag::super_property_allowed, true);
  LexerContext base = method_ctx.with(flag::in_async, is_async).with(flag::in_generator, is_generator);
  int accessor = kind == MethodKind::Getter ? 1 : kind == MethodKind::Setter ? 2 : 0;
  // The key must be consumed already, leaving the parser at the type parameters or the `(`. If
  // this fails, nothing is appended to `out`.
  auto function = ZEK_TRY(with_context(base, [&] {
    return parse_fn_signature_and_body(start, std::move(decorators), is_async, is_generator, accessor, key_span);
  }));
  SourceSpan span = span_since(start);
  if (kind == MethodKind::Getter && is_ts() && !function->return_type) emit_error(span, SyntaxErrorKind::ZEKGetterType);
  bool is_static = static_span.has_value();
  // The key's kind picks the node type: a property key gives ClassMethod, and otherwise the key
  // must hold a PrivateName.
  if (PropKey* pk = key.get_if<PropKey>()) {
    if (is_abstract && function->body) emit_error(span, SyntaxErrorKind::TS1245);
    out.emplace_back(std::in_place_type<ClassMethod>, span, std::move(*pk), std::move(function), kind, is_static,
                     accessibility, is_abstract, is_optional, is_override);
    return {};
  }
  out.emplace_back(PrivateMethod{span, std::move(key.as<PrivateName>()), std::move(function), kind, is_static,
                                 accessibility, is_abstract, is_optional, is_override});
  return {};
}

}  // namespace zek::parser
