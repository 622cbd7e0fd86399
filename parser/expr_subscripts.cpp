// Left-hand-side expressions and the chain after an expression head: member accesses,
// calls, optional chains, non-null assertions, type arguments and tagged templates; and
// template literals.
#include "ast/span.h"
#include "parser/parser.h"

namespace zek::parser {

namespace {

SourceSpan callee_span(const CallTarget& c) {
  switch (c.kind()) {
    case CallTargetKind::Super: return c.as<Super>().span;
    case CallTargetKind::Import: return c.as<Import>().span;
    case CallTargetKind::Expr: return span_of(*c.as<Box<Expr>>());
  }
  return {};
}

// The expression out of an expression call target, which is left holding a `super` that owns
// nothing: its owner's destruction then ends in line instead of calling the out-of-line
// destruction for an emptied expression box.
Box<Expr> take_callee_expr(CallTarget& c) {
  Box<Expr> out(std::move(c.as<Box<Expr>>()));
  // The emptied box owns nothing, so it is written over without being destroyed.
  ::new (static_cast<void*>(&c)) CallTarget(Super{});
  return out;
}

}  // namespace

PResult<Box<Expr>> SyntaxParser::parse_lhs_expr() {
  cur();
  SourcePos start = cur_pos();
  if (syntax_switch(syntax_switch::jsx)) {
    ZEK_TRY_V(require_cur());
    const Token* t = cur();
    if (t->is(TokenKind::JSXText)) return Box<Expr>::of_in(*nodes, Lit(parse_jsx_text()));
    if (t->is(TokenKind::JSXTagStart)) return parse_jsx_element_at(cur_pos());
    if (t->is_binary(BinaryOpToken::Lt)) {
      const Token* next = peek();
      if (!next || !next->is(TokenKind::Bang)) return parse_jsx_element_at(cur_pos());
    }
  }
  if (is_keyword(Keyword::Super)) {
    advance();
    return parse_subscripts(CallTarget(std::in_place_type<Super>, span_since(start)), false, false);
  }
  if (is_keyword(Keyword::Import)) {
    advance();
    return parse_subscripts(CallTarget(std::in_place_type<Import>, span_since(start)), false, false);
  }
  auto callee = parse_member_expr_or_new();
  if (!callee) return callee;
  if ((*callee)->is<ArrowExpr>()) return callee;
  // The usual case: neither type arguments nor a call follow.
  if (!may_begin_call(cur())) return callee;
  return finish_lhs_call(start, std::move(*callee));
}

PResult<Box<Expr>> SyntaxParser::finish_lhs_call(SourcePos start, Box<Expr> callee) {
  std::optional<Box<TsTypeParamInstantiation>> type_args;
  if (is_ts() && is_binary(BinaryOpToken::Lt)) type_args = try_parse_ts_type_args_before_call();
  if (const NewExpr* ne = callee->get_if<NewExpr>(); ne && !ne->args) return callee;
  if (is(TokenKind::OpenParen)) {
    bool is_import = callee->is<Ident>() && callee->as<Ident>().sym == words::import_;
    CallTarget target =
        is_import ? CallTarget(std::in_place_type<Import>, callee->as<Ident>().span) : CallTarget(std::move(callee));
    auto args = parse_args(is_import);
    if (!args) return std::unexpected(std::move(args.error()));
    auto call = Box<Expr>::make_in<CallExpr>(*nodes, span_since(start), std::move(target), std::move(*args),
                                             std::move(type_args));
    return parse_subscripts_of(std::move(call), false, false);
  }
  if (type_args) return std::unexpected(expected_error(fixed_token(TokenKind::OpenParen)));
  return callee;
}

PResult<Box<Expr>> SyntaxParser::parse_subscripts(CallTarget callee, bool no_call, bool no_computed_member) {
  // Every step below builds a node that begins where the callee begins, so the chain keeps
  // its first start.
  SourcePos start = callee_span(callee).lo;
  auto super_check = [&]() -> std::optional<Error> {
    if (has(flag::super_property_allowed) || is_ts()) return std::nullopt;
    return error_at_cur(SyntaxErrorKind::InvalidSuper);
  };
  auto bad_super = [&]() { return error_at_cur(no_call ? SyntaxErrorKind::InvalidSuperCall : SyntaxErrorKind::InvalidSuper); };
  // The name after a `.`: a private name or an identifier name.
  auto member_key = [&]() -> PResult<MemberKey> {
    if (is(TokenKind::Hash)) {
      auto pn = parse_private_name();
      if (!pn) return std::unexpected(std::move(pn.error()));
      return MemberKey(std::move(*pn));
    }
    auto id = parse_ident_name();
    if (!id) return std::unexpected(std::move(id.error()));
    return MemberKey(std::move(*id));
  };

  for (;;) {
    const Token* t = cur();
    if (callee.is<Box<Expr>>() && !may_continue_chain(t)) return take_callee_expr(callee);

    // `.name` after an expression, the most frequent step: the member step below without
    // the tests for the other forms, none of which begins with `.`.
    if (t && t->is(TokenKind::Dot) && callee.is<Box<Expr>>()) {
      bump();
      Box<Expr>& object = callee.as<Box<Expr>>();
      auto read = [&]() -> PResult<Box<Expr>> {
        // The usual name, an identifier word, read in place: its key is built in the member
        // node instead of being handed back and moved.
        if (const SpannedToken* ts = cur_spanned();
            ts && ts->token.is_word() && ts->token.as_word().kind == WordKind::Ident) [[likely]] {
          SourceSpan span = token_span(*ts);
          Atom sym = cur_slot->token.take_word_atom();
          bump();
          return Box<Expr>::make_in<MemberExpr>(*nodes, span_since(start), std::move(object),
                                                MemberKey(std::in_place_type<Ident>, span, std::move(sym), false));
        }
        auto key = member_key();
        if (!key) return std::unexpected(std::move(key.error()));
        return Box<Expr>::make_in<MemberExpr>(*nodes, span_since(start), std::move(object), std::move(*key));
      };
      PResult<Box<Expr>> read_member = read();
      if (!read_member) [[unlikely]] return read_member;
      Box<Expr>& member = *read_member;
      if (is_ts() && is_binary(BinaryOpToken::Lt)) {
        if (auto args = try_parse_ts_type_args()) {
          member = Box<Expr>::make_in<TsInstantiation>(*nodes, span_since(start), std::move(member), std::move(*args));
        }
      }
      // The callee stays an expression: its emptied box takes the new node, without
      // building another call target.
      object = std::move(member);
      continue;
    }
    if (t && t->is(TokenKind::Error)) {
      Error e = t->as_error();
      advance();
      return std::unexpected(std::move(e));
    }

    // TypeScript: non-null assertions and type arguments before a call or template.
    if (is_ts()) {
      if (is(TokenKind::Bang) && !had_line_break_before_cur()) {
        lexer.state().expr_allowed = false;
        advance();
        if (callee.is<Super>() || callee.is<Import>()) {
          Atom word(callee.is<Super>() ? "super" : "import");
          return std::unexpected(error_at_cur(SyntaxError::with_atom(SyntaxErrorKind::TsNonNullAssertionNotAllowed, word)));
        }
        auto nn = Box<Expr>::make_in<TsNonNullExpr>(*nodes, span_since(start), std::move(callee.as<Box<Expr>>()));
        callee = CallTarget(std::move(nn));
        continue;
      }
      if (callee.is<Box<Expr>>() && is_binary(BinaryOpToken::Lt)) {
        const Expr& ce = *callee.as<Box<Expr>>();
        bool async_arrow = !no_call && arrow_candidate_start && *arrow_candidate_start == span_of(ce).lo &&
                           ce.is<Ident>() && ce.as<Ident>().sym == words::async;
        // Without the arrow reading, the attempt starts with the type arguments; when those
        // are known to fail here, so does the attempt.
        // Without a call, a list with a `(` after it fails the attempt too.
        bool known_to_fail = !async_arrow && type_args_failed_here();
        std::optional<TypeArgsKey> key;
        if (!known_to_fail && !async_arrow && no_call) {
          key = type_args_key();
          known_to_fail = type_args_before_paren_at(*key);
        }
        std::optional<Box<Expr>> r;
        TypeArgsKey call_key{};
        if (!known_to_fail && !async_arrow) {
          // Created before the attempt, so that its rewind keeps the record.
          if (!failed_type_arg_calls) failed_type_arg_calls = std::make_shared<absl::flat_hash_set<TypeArgsKey>>();
          call_key = type_args_key();
          call_key.bottom ^= static_cast<uint64_t>(no_call) << 62;
          known_to_fail = failed_type_arg_calls->contains(call_key);
        }
        // What the attempt read after a callee when it succeeded: the type arguments, with the
        // call or template that follows them still to be read.
        std::optional<Box<TsTypeParamInstantiation>> read_args;
        if (!known_to_fail) {
          // The callee is taken into the result only once the attempt has succeeded, so a
          // failed attempt leaves it in place.
          Box<Expr>& held = callee.as<Box<Expr>>();
          r = try_parse_ts<Box<Expr>>([&](SyntaxParser& p) -> PResult<std::optional<Box<Expr>>> {
            if (async_arrow) {
              auto arrow = p.try_parse_ts_generic_async_arrow_fn(start);
              if (!arrow) return std::unexpected(std::move(arrow.error()));
              if (*arrow) return std::optional<Box<Expr>>(Box<Expr>::of_in(*nodes, std::move(**arrow)));
            }
            auto args = p.parse_ts_type_args();
            if (!args) return std::unexpected(std::move(args.error()));
            // Type arguments followed by `(` (where a call may follow) or a template decide the
            // reading: the arguments or the template are read after the attempt, and their
            // errors are the input's. Reading them inside the attempt would read the calls
            // within them again as operators after every failure: time growing with the
            // square of the nesting.
            if ((!no_call && p.is(TokenKind::OpenParen)) || p.is(TokenKind::Backtick)) {
              read_args = std::move(*args);
              return std::optional<Box<Expr>>(std::move(held));
            }
            if (key && p.is(TokenKind::OpenParen)) p.note_type_args_before_paren(*key);
            return std::unexpected(p.unexpected_error("( or `"));
          });
          // A failure from the nesting limit or a low stack ends the parse anyway.
          if (!r && !async_arrow && !stack_exhausted_at) failed_type_arg_calls->insert(call_key);
        }
        if (r && read_args) {
          if (is(TokenKind::OpenParen)) {
            auto call_args = parse_args(false);
            if (!call_args) return std::unexpected(std::move(call_args.error()));
            callee = CallTarget(Box<Expr>::make_in<CallExpr>(*nodes, span_since(start), CallTarget(std::move(*r)),
                                                             std::move(*call_args), std::move(read_args)));
            continue;
          }
          // parse_tagged_tpl, with the tag moved in after the template has been read.
          if (is_ts()) emit_error(cur_span(), SyntaxErrorKind::ZEKTaggedTpl);
          auto tpl = parse_tpl(true);
          if (!tpl) return std::unexpected(std::move(tpl.error()));
          SourceSpan span(span_of(**r).lo, last_pos());
          callee = CallTarget(Box<Expr>::make_in<TaggedTpl>(*nodes, span, std::move(*r), std::move(read_args),
                                                            Box<Tpl>::of_in(*nodes, std::move(*tpl))));
          continue;
        }
        if (r) {
          if ((*r)->is<ArrowExpr>()) return std::move(*r);
          callee = CallTarget(std::move(*r));
          continue;
        }
      }
    }

    std::optional<Box<TsTypeParamInstantiation>> type_args;
    if (is_ts() && is_binary(BinaryOpToken::Lt)) type_args = try_parse_ts_type_args();

    if (callee.is<Import>() && !is(TokenKind::Dot) && !is(TokenKind::OpenParen)) {
      return std::unexpected(unexpected_error("`.` or `(`"));
    }

    std::optional<SourceSpan> question_dot;
    if (is(TokenKind::Question) && next_is(TokenKind::Dot)) {
      SourcePos q = cur_pos();
      advance();
      question_dot = span_since(q);
    }

    auto wrap_member = [&](MemberExpr member) -> Box<Expr> {
      Box<Expr> out = question_dot
                          ? Box<Expr>::make_in<OptChainExpr>(*nodes, span_since(start), *question_dot,
                                                             Box<OptChainTarget>::of_in(*nodes, std::move(member)))
                          : Box<Expr>::of_in(*nodes, std::move(member));
      if (type_args)
        out = Box<Expr>::make_in<TsInstantiation>(*nodes, span_since(start), std::move(out), std::move(*type_args));
      return out;
    };

    // Computed member.
    if (!no_computed_member &&
        ((question_dot && is(TokenKind::Dot) && next_is(TokenKind::OpenBracket)) || is(TokenKind::OpenBracket))) {
      if (is(TokenKind::Dot)) advance();
      advance();  // '['
      SourcePos bracket = prev_span.lo;
      auto key = with_ctx([](LexerContext& c) { c.set(flag::in_operator_allowed, true); }, [&] { return parse_expr(); });
      if (!key) return key;
      if (!is(TokenKind::CloseBracket)) return std::unexpected(expected_error(fixed_token(TokenKind::CloseBracket)));
      advance();
      ComputedPropName computed{span_since(bracket), std::move(*key)};
      SourceSpan member_span = span_since(start);
      if (is_ts() && is_binary(BinaryOpToken::Lt)) type_args = try_parse_ts_type_args();
      if (callee.is<Super>()) {
        if (auto e = super_check()) return std::unexpected(std::move(*e));
        if (question_dot) return std::unexpected(bad_super());
        Super sup = callee.as<Super>();
        callee = CallTarget(Box<Expr>::make_in<SuperPropExpr>(*nodes, member_span, sup, SuperKey(std::move(computed))));
        continue;
      }
      MemberExpr member{member_span, std::move(callee.as<Box<Expr>>()), MemberKey(std::move(computed))};
      callee = CallTarget(wrap_member(std::move(member)));
      continue;
    }

    // Call.
    bool opt_call = question_dot && is(TokenKind::Dot) &&
                    (next_is(TokenKind::OpenParen) || (is_ts() && next_is_bin(BinaryOpToken::Lt)));
    if (opt_call || (!no_call && is(TokenKind::OpenParen))) {
      if (opt_call) advance();  // '.'
      std::optional<Box<TsTypeParamInstantiation>> call_type_args;
      if (is_ts() && is_binary(BinaryOpToken::Lt)) {
        auto ta = parse_ts_type_args();
        if (!ta) return std::unexpected(std::move(ta.error()));
        call_type_args = std::move(*ta);
      }
      auto args = parse_args(callee.is<Import>());
      if (!args) return std::unexpected(std::move(args.error()));
      if (question_dot) {
        if (!callee.is<Box<Expr>>()) return std::unexpected(error_at_cur(SyntaxErrorKind::SuperCallOptional));
        OptCall call{span_since(start), std::move(callee.as<Box<Expr>>()), std::move(*args), std::move(call_type_args)};
        callee = CallTarget(Box<Expr>::make_in<OptChainExpr>(*nodes, span_since(start), *question_dot,
                                                             Box<OptChainTarget>::of_in(*nodes, std::move(call))));
        continue;
      }
      callee = CallTarget(Box<Expr>::make_in<CallExpr>(*nodes, span_since(start), std::move(callee), std::move(*args),
                                                       std::move(call_type_args)));
      continue;
    }

    // Member.
    if (is(TokenKind::Dot)) {
      advance();
      // After `import.` only `meta` may follow: anything else is reported at itself.
      if (callee.is<Import>() && !is_word_atom(words::meta)) return std::unexpected(unexpected_error("meta"));
      auto key_r = member_key();
      if (!key_r) return std::unexpected(std::move(key_r.error()));
      MemberKey key = std::move(*key_r);
      SourceSpan member_span = span_since(start);
      if (is_ts() && is_binary(BinaryOpToken::Lt)) type_args = try_parse_ts_type_args();
      if (callee.is<Import>()) {
        if (key.is<Ident>() && key.as<Ident>().sym == words::meta) {
          if (!has(flag::may_be_module)) emit_error(member_span, SyntaxErrorKind::ImportMetaInScript);
          callee = CallTarget(Box<Expr>::make_in<MetaPropExpr>(*nodes, member_span, MetaPropName::ImportMeta));
          continue;
        }
      }
      if (callee.is<Super>()) {
        if (auto e = super_check()) return std::unexpected(std::move(*e));
        if (question_dot) return std::unexpected(bad_super());
        if (key.is<PrivateName>()) return std::unexpected(error_at_cur(SyntaxErrorKind::InvalidSuperCall));
        Super sup = callee.as<Super>();
        callee = CallTarget(
            Box<Expr>::make_in<SuperPropExpr>(*nodes, member_span, sup, SuperKey(std::move(key.as<Ident>()))));
        continue;
      }
      MemberExpr member{member_span, std::move(callee.as<Box<Expr>>()), std::move(key)};
      callee = CallTarget(wrap_member(std::move(member)));
      continue;
    }

    // Nothing more.
    if (callee.is<Super>()) return std::unexpected(bad_super());
    if (callee.is<Import>()) return std::unexpected(error_at_cur(SyntaxErrorKind::InvalidImport));
    Box<Expr> expr = take_callee_expr(callee);
    if (type_args)
      expr = Box<Expr>::make_in<TsInstantiation>(*nodes, span_since(start), std::move(expr), std::move(*type_args));
    if (is(TokenKind::Backtick)) {
      auto tagged = with_ctx([](LexerContext& c) { c.set(flag::conditional_colon_pending, false); },
                             [&] { return parse_tagged_tpl(std::move(expr), std::nullopt); });
      if (!tagged) return tagged;
      callee = CallTarget(std::move(*tagged));
      continue;
    }
    return expr;
  }
}

PResult<Tpl> SyntaxParser::parse_tpl(bool is_tagged) {
  cur();
  SourcePos start = cur_pos();
  ZEK_TRY_V(require_cur());
  advance();  // '`'
  List<Box<Expr>> exprs;
  List<TplElement> quasis;
  auto first = parse_tpl_element(is_tagged);
  if (!first) return std::unexpected(std::move(first.error()));
  quasis.push_back(std::move(*first));
  while (!quasis.back().tail) {
    if (!is(TokenKind::DollarBrace)) return std::unexpected(expected_error(fixed_token(TokenKind::DollarBrace)));
    advance();
    auto e = with_ctx([](LexerContext& c) { c.set(flag::in_operator_allowed, true); }, [&] { return parse_expr(); });
    if (!e) return std::unexpected(std::move(e.error()));
    exprs.push_back(std::move(*e));
    if (!is(TokenKind::CloseBrace)) return std::unexpected(expected_error(fixed_token(TokenKind::CloseBrace)));
    advance();
    auto next = parse_tpl_element(is_tagged);
    if (!next) return std::unexpected(std::move(next.error()));
    quasis.push_back(std::move(*next));
  }
  if (!is(TokenKind::Backtick)) return std::unexpected(expected_error(fixed_token(TokenKind::Backtick)));
  advance();
  return Tpl{span_since(start), std::move(exprs), std::move(quasis)};
}

PResult<TplElement> SyntaxParser::parse_tpl_element(bool is_tagged) {
  cur();
  SourcePos start = cur_pos();
  ZEK_TRY_V(require_cur());
  if (!is(TokenKind::Template)) return std::unexpected(unexpected_error("template token"));
  TemplatePayload p = cur()->as_template();
  advance();
  std::optional<SharedText> cooked;
  if (p.cooked_ok()) {
    cooked = std::get<SharedText>(p.cooked);
  } else if (!is_tagged) {
    return std::unexpected(std::move(std::get<Error>(p.cooked)));
  }
  bool tail = is(TokenKind::Backtick);
  return TplElement{span_since(start), tail, std::move(cooked), std::move(p.raw)};
}

PResult<Box<Expr>> SyntaxParser::parse_tagged_tpl(Box<Expr> tag, std::optional<Box<TsTypeParamInstantiation>> type_params) {
  if (is_ts()) emit_error(cur_span(), SyntaxErrorKind::ZEKTaggedTpl);
  auto tpl = parse_tpl(true);
  if (!tpl) return std::unexpected(std::move(tpl.error()));
  SourceSpan span(span_of(*tag).lo, last_pos());
  return Box<Expr>::make_in<TaggedTpl>(*nodes, span, std::move(tag), std::move(type_params),
                                       Box<Tpl>::of_in(*nodes, std::move(*tpl)));
}

}  // namespace zek::parser
