// Object literals with every member form, and property keys.
#include "ast/span.h"
#include "parser/parser.h"
#include "parser/scratch_list.h"

namespace zek::parser {

namespace {

// Parses object literals by looping over members, each of which is one of spread, generator
// method, key with value, plain method, shorthand, shorthand with default, getter, setter or async
// method. The member parser reads a key first and picks the form from the token after it; the
// forms with a body share one function parser, which uses the accessor kind to check the parameter
// count. Text that is legal only if the literal later turns out to be a pattern is not rejected at
// once but recorded in pending_assign_props, and trailing commas are recorded by literal position.
// Context flags are set through scoped calls around the part they apply to.
enum Accessor : int { kNone = 0, kGetter = 1, kSetter = 2 };

SourceSpan prop_key_span(const PropKey& key) { return span_of(key); }

// Recognises the TypeScript this parameter, which declares a type and is not a real argument. The
// accessor checks leave it out of their count.
bool is_this_param(const Param& p) {
  return p.pat.is<BindingIdent>() && p.pat.as<BindingIdent>().id.sym == words::this_;
}

// The key's span of a `__proto__: value` property (a name or a string, not computed).
const SourceSpan* proto_key_span(const ObjectLitItem& item) {
  // Spreads, shorthands, methods and accessors give null here, as does a computed key further
  // down, since only a plain name or string matches. The returned pointer refers into item, so it
  // must be used before item is moved.
  const Box<Prop>* bp = item.get_if<Box<Prop>>();
  if (!bp || !(*bp)->is<KeyValueProp>()) return nullptr;
  const PropKey& key = (*bp)->as<KeyValueProp>().key;
  if (const Ident* id = key.get_if<Ident>(); id && id->sym == std::string_view("__proto__")) return &id->span;
  if (const Str* s = key.get_if<Str>(); s && s->value == std::string_view("__proto__")) return &s->span;
  return nullptr;
}

}  // namespace

PResult<Box<Expr>> SyntaxParser::parse_object_lit() {
  if (!may_nest()) [[unlikely]] return std::unexpected(nesting_refused());
  NestingLevel depth_scope(*this);
  // The colons inside the literal belong to its own keys, so the pending flag of a conditional
  // expression around it is switched off for the members.
  return with_ctx([](LexerContext& c) { c.set(flag::conditional_colon_pending, false); },
                  [&]() -> PResult<Box<Expr>> {
                    ZEK_TRY_V(require_cur());
                    SourcePos start = cur_pos();
                    advance();  // '{'
                    ScratchList<ObjectLitItem> props(*lists);
                    std::optional<SourceSpan> trailing_comma;
                    bool had_proto = false;
                    for (;;) {
                      // Handles both the empty literal and the end after a member, so the closing
                      // brace is consumed in one place only.
                      if (is(TokenKind::CloseBrace)) {
                        advance();
                        // The comma's span is filed under the start position of the literal, which
                        // lets it be looked up later from the position alone.
                        if (trailing_comma) trailing_comma_spans[start.value] = *trailing_comma;
                        return Box<Expr>::make_in<ObjectLit>(*nodes, span_since(start), props.take());
                      }
                      auto member = parse_object_member();
                      if (!member) return std::unexpected(std::move(member.error()));
                      // A second `__proto__: value` sets the prototype twice: an error unless
                      // the literal becomes a pattern.
                      if (const SourceSpan* proto = proto_key_span(*member)) {
                        // The first occurrence only sets had_proto; the second and later ones are
                        // recorded. The true marks a repeated prototype, while the shorthand
                        // default in parse_object_member records false. This must run before
                        // member is moved into props, because proto points into it.
                        if (had_proto) pending_assign_props.push_back({*proto, true});
                        had_proto = true;
                      }
                      props.push_back(std::move(*member));
                      if (is(TokenKind::CloseBrace)) continue;
                      if (is(TokenKind::Comma)) {
                        SourceSpan comma = cur_span();
                        advance();
                        // For {a, b,} only the second comma is stored, since only that one is
                        // followed by the closing brace. A doubled comma as in {a,,b} is not
                        // skipped: the next round finds a comma where a key is needed and fails.
                        if (is(TokenKind::CloseBrace)) trailing_comma = comma;
                        continue;
                      }
                      return std::unexpected(expected_error(fixed_token(TokenKind::Comma)));
                    }
                  });
}

PResult<ObjectLitItem> SyntaxParser::parse_object_member() {
  cur();
  SourcePos start = cur_pos();
  // Shared by the method and accessor forms: super property access is allowed in them, and the
  // class field state of surrounding code does not carry over.
  auto method_ctx = [](LexerContext& c) {
    c.set(flag::in_class_field, false);
    c.set(flag::super_property_allowed, true);
  };

  if (is(TokenKind::Spread)) {
    advance();
    // Taken right after the dots are consumed, so the span covers them alone and not the
    // expression.
    SourceSpan dot3 = span_since(start);
    // The in operator is allowed again for the operand, even if the literal stands in a for loop
    // header where a bare in is withheld. Property values, defaults and computed keys do the same.
    auto e = with_ctx([](LexerContext& c) { c.set(flag::in_operator_allowed, true); }, [&] { return parse_assign_expr(); });
    if (!e) return std::unexpected(std::move(e.error()));
    return ObjectLitItem(std::in_place_type<SpreadElement>, dot3, std::move(*e));
  }
  if (is_binary(BinaryOpToken::Mul)) {
    advance();
    return with_ctx(method_ctx, [&]() -> PResult<ObjectLitItem> {
      auto key = parse_prop_name();
      if (!key) return std::unexpected(std::move(key.error()));
      auto fn = parse_object_method_fn(start, false, true, kNone, prop_key_span(*key));
      if (!fn) return std::unexpected(std::move(fn.error()));
      return ObjectLitItem(Box<Prop>::make_in<MethodProp>(*nodes, std::move(*key), std::move(*fn)));
    });
  }

  auto has_modifiers = eat_access_modifier();
  if (!has_modifiers) return std::unexpected(std::move(has_modifiers.error()));
  // Saved now because prev_span changes as further tokens are consumed. It is meaningful only when
  // a modifier was eaten, which is checked before it is used.
  SourceSpan modifiers_span = prev_span;
  auto key = parse_prop_name();
  if (!key) return std::unexpected(std::move(key.error()));

  // TypeScript reports a key followed by an unsuitable token and carries on with an Invalid value.
  // That token is not consumed, so the caller still has to find a comma or closing brace. For
  // {"a"} the string key fails the test, TS1005 is emitted, and the literal then closes normally.
  if (is_ts()) {
    const Token* t = cur();
    bool ok = t && (t->is(TokenKind::OpenParen) || t->is(TokenKind::OpenBracket) || t->is(TokenKind::Colon) ||
                    t->is(TokenKind::Comma) || t->is(TokenKind::Question) ||
                    (t->is(TokenKind::Assign) && t->as_assign() == AssignOperator::Assign) ||
                    t->is_binary(BinaryOpToken::Mul) || t->is_word() || t->is(TokenKind::Str) ||
                    t->is(TokenKind::Num) || t->is_binary(BinaryOpToken::Lt));
    // A closing brace may follow only an identifier key, as in the shorthand {a}; a string or
    // number key cannot stand alone.
    if (key->is<Ident>() && t && t->is(TokenKind::CloseBrace)) ok = true;
    if (!ok) {
      emit_error(cur_span(), SyntaxErrorKind::TS1005);
      SourceSpan span = span_since(start);
      return ObjectLitItem(
          Box<Prop>::make_in<KeyValueProp>(*nodes, std::move(*key), Box<Expr>::make_in<Invalid>(*nodes, span)));
    }
  }

  if (is(TokenKind::Colon)) {
    advance();
    auto v = with_ctx([](LexerContext& c) { c.set(flag::in_operator_allowed, true); }, [&] { return parse_assign_expr(); });
    if (!v) return std::unexpected(std::move(v.error()));
    return ObjectLitItem(Box<Prop>::make_in<KeyValueProp>(*nodes, std::move(*key), std::move(*v)));
  }
  if (is(TokenKind::OpenParen) || (is_ts() && is_binary(BinaryOpToken::Lt))) {
    return with_ctx(method_ctx, [&]() -> PResult<ObjectLitItem> {
      auto fn = parse_object_method_fn(start, false, false, kNone, prop_key_span(*key));
      if (!fn) return std::unexpected(std::move(fn.error()));
      return ObjectLitItem(Box<Prop>::make_in<MethodProp>(*nodes, std::move(*key), std::move(*fn)));
    });
  }
  // The forms left from here on all need a plain identifier, either as a shorthand or as one of
  // the words get, set and async.
  if (!key->is<Ident>()) return std::unexpected(unexpected_error("identifier"));
  Ident ident = key->as<Ident>();
  // The question mark is reported and skipped, so {a?, b} goes on as if a had been written as a
  // plain shorthand.
  if (is(TokenKind::Question)) {
    emit_error(cur_span(), SyntaxErrorKind::TS1162);
    advance();
  }
  if (is_assign(AssignOperator::Assign) || is(TokenKind::Comma) || is(TokenKind::CloseBrace)) {
    // A reserved word is fine as a key, as in {if: 1}, but a shorthand also uses the name as a
    // variable. The check therefore sits here and not in parse_prop_name. The error is only
    // emitted, and the node is still built.
    if (is_reserved_atom(ctx(), ident.sym)) emit_error(ident.span, SyntaxErrorKind::ReservedWordInObjShorthandOrPat);
    if (is_assign(AssignOperator::Assign)) {
      advance();
      auto v = with_ctx([](LexerContext& c) { c.set(flag::in_operator_allowed, true); }, [&] { return parse_assign_expr(); });
      if (!v) return std::unexpected(std::move(v.error()));
      // The form {a = 1} is valid only in a pattern, so it is noted for a later decision. The span
      // runs from the start of the name to the end of the default value.
      pending_assign_props.push_back({SourceSpan(ident.span.lo, span_of(**v).hi), false});
      return ObjectLitItem(Box<Prop>::make_in<AssignProp>(*nodes, std::move(ident), std::move(*v)));
    }
    return ObjectLitItem(Box<Prop>::of_in(*nodes, std::move(ident)));
  }
  std::string_view word = ident.sym.str();
  // These words count as prefixes only now that the other readings are ruled out: {get: 1} was
  // taken as a property, {get() {}} as a method and {get} as a shorthand. The view word points
  // into ident, which has to stay unmoved in this branch.
  if (word == "get" || word == "set" || word == "async") {
    if (*has_modifiers) emit_error(modifiers_span, SyntaxErrorKind::TS1042);
    bool is_generator = false;
    // The star is accepted only after async, so async *run() {} becomes an async generator, while
    // a star after get or set fails when the key is read.
    if (word == "async" && is_binary(BinaryOpToken::Mul)) {
      advance();
      is_generator = true;
    }
    return with_ctx(method_ctx, [&]() -> PResult<ObjectLitItem> {
      auto akey = parse_prop_name();
      if (!akey) return std::unexpected(std::move(akey.error()));
      SourceSpan key_span = prop_key_span(*akey);
      if (word == "async") {
        auto fn = parse_object_method_fn(start, true, is_generator, kNone, key_span);
        if (!fn) return std::unexpected(std::move(fn.error()));
        return ObjectLitItem(Box<Prop>::make_in<MethodProp>(*nodes, std::move(*akey), std::move(*fn)));
      }
      bool getter = word == "get";
      auto fn = parse_object_method_fn(start, false, false, getter ? kGetter : kSetter, key_span);
      if (!fn) return std::unexpected(std::move(fn.error()));
      if (is_ts() && lexer.target() == 0) emit_error(key_span, SyntaxErrorKind::TS1056);
      if (syntax_switch(syntax_switch::no_getter_or_setter_prop)) emit_error(key_span, SyntaxErrorKind::ZEKGetterOrSetter);
      // The accessor nodes have no place for a whole function, so the needed parts are moved out
      // of it: return type and body for a getter, one parameter and the body for a setter.
      Function& f = **fn;
      if (getter) {
        return ObjectLitItem(Box<Prop>::make_in<GetterProp>(*nodes, span_since(start), std::move(*akey),
                                                            std::move(f.return_type), std::move(f.body)));
      }
      // With set x() {} the missing parameter was already reported by parse_object_method_fn. An
      // Invalid pattern at the key fills its place so that the setter node still has a parameter.
      Box<Pat> param = f.params.empty() ? Box<Pat>::of_in(*nodes, Pat(std::in_place_type<Invalid>, key_span))
                                        : Box<Pat>::of_in(*nodes, std::move(f.params[0].pat));
      return ObjectLitItem(Box<Prop>::make_in<SetterProp>(*nodes, span_since(start), std::move(*akey), std::move(param),
                                                          std::move(f.body)));
    });
  }
  // Reached when an identifier key is followed by a token that fits no member form, such as the
  // second name in {a b}.
  std::string_view expected = is_ts()
                                  ? "... , *,  (, [, :, , ?, =, an identifier, public, protected, private, readonly, <."
                                  : "... , *,  (, [, :, , ?, = or an identifier";
  return std::unexpected(unexpected_error(expected));
}

// Reads what follows the key, in fixed order: type parameters, parameters, return type, body. The
// start is that of the whole member, so the function's span also covers the key and words such as
// async before it. The key_span serves only to place errors.
PResult<Box<Function>> SyntaxParser::parse_object_method_fn(SourcePos start, bool is_async, bool is_generator,
                                                            int accessor, SourceSpan key_span) {
  return with_ctx(
      [&](LexerContext& c) {
        // Both flags are written even when false, so that a plain method inside an async function
        // or generator does not inherit that state.
        c.set(flag::in_async, is_async);
        c.set(flag::in_generator, is_generator);
      },
      [&]() -> PResult<Box<Function>> {
        std::optional<Box<TsTypeParamDecl>> type_params;
        if (is_ts() && (is_binary(BinaryOpToken::Lt) || is(TokenKind::JSXTagStart))) {
          if (is(TokenKind::JSXTagStart)) {
            // Here the less-than sign was read as the start of a JSX tag. Two lexer contexts are
            // popped before it is parsed as the start of type parameters.
            lexer.state().pop_context();
            lexer.state().pop_context();
          }
          auto tp = with_ctx([](LexerContext& c) { c.set(flag::in_type, true); },
                             [&] { return parse_ts_type_params(false, true); });
          if (!tp) return std::unexpected(std::move(tp.error()));
          type_params = std::move(*tp);
        }
        if (!is(TokenKind::OpenParen)) return std::unexpected(expected_error(fixed_token(TokenKind::OpenParen)));
        advance();
        auto params = with_ctx(
            [&](LexerContext& c) {
              c.set(flag::in_async, is_async);
              c.set(flag::in_generator, is_generator);
              // These two settings last for the parameter list only; the return type and the body
              // are parsed after the scope has ended.
              c.set(flag::in_function_body, false);
              c.set(flag::in_parameters, true);
            },
            [&] { return parse_formal_params(); });
        if (!params) return std::unexpected(std::move(params.error()));
        // Arity faults are emitted and not returned, so the accessor is still parsed to its end.
        // With a this parameter first, get x(this: T) counts zero and set x(this: T, v) counts
        // one, and both pass.
        if (accessor != kNone) {
          size_t count = 0;
          for (const Param& p : *params) count += is_this_param(p) ? 0 : 1;
          if (accessor == kGetter && count != 0) emit_error(key_span, SyntaxErrorKind::GetterParam);
          if (accessor == kSetter) {
            if (count != 1) emit_error(key_span, SyntaxErrorKind::SetterParam);
            // A lone rest parameter gives a count of one and passes the arity test, so it needs a
            // check of its own.
            if (!params->empty() && (*params)[0].pat.is<RestPat>()) {
              emit_error((*params)[0].span, SyntaxErrorKind::RestPatInSetter);
            }
            if (is_ts() && lexer.target() == 0) emit_error(key_span, SyntaxErrorKind::TS1056);
          }
        }
        if (!is(TokenKind::CloseParen)) return std::unexpected(expected_error(fixed_token(TokenKind::CloseParen)));
        advance();
        std::optional<Box<TsTypeAnn>> return_type;
        if (is_ts() && is(TokenKind::Colon)) {
          auto rt = parse_ts_return_type(TokenKind::Colon);
          if (!rt) return std::unexpected(std::move(rt.error()));
          return_type = std::move(*rt);
        }
        // True when the parameters are all plain names, and also when there are none. One default,
        // rest or destructuring pattern makes it false: (a, b) is simple, (a, b = 1) is not.
        bool simple = true;
        for (const Param& p : *params) simple &= p.pat.is<BindingIdent>();
        auto body = parse_fn_body(is_async, is_generator, simple);
        if (!body) return std::unexpected(std::move(body.error()));
        // In TypeScript a method may come back without a body. A default value then has nothing to
        // run in, so each such parameter is reported.
        if (is_ts() && !*body) {
          for (const Param& p : *params) {
            if (p.pat.is<AssignPat>()) emit_error(span_of(p.pat), SyntaxErrorKind::TS2371);
          }
        }
        // The parameters are moved into the node here, so checks that read them have to come
        // earlier.
        return Box<Function>::of_in(*nodes, Function{std::move(*params),
                                                     {},
                                                     span_since(start),
                                                     std::move(*body),
                                                     is_generator,
                                                     is_async,
                                                     false,
                                                     std::move(type_params),
                                                     std::move(return_type)});
      });
}

// Produces the key and leaves the token after it as the current one, from which
// parse_object_member chooses the form. The in_property_name flag covers reading the key and is
// restored on return.
PResult<PropKey> SyntaxParser::parse_prop_name() {
  return with_ctx([](LexerContext& c) { c.set(flag::in_property_name, true); },
                  [&]() __attribute__((always_inline)) -> PResult<PropKey> {
                    ZEK_TRY_V(require_cur());
                    SourcePos start = cur_pos();
                    const Token* t = cur();
                    switch (t->kind()) {
                      // The payloads of the token being consumed are moved out of it.
                      case TokenKind::Word: {
                        // An identifier's atom is moved out of the token, while a keyword has its
                        // atom made from the word kind. After a take the token has lost its
                        // payload, so bump() follows directly and nothing may read the token in
                        // between.
                        Atom sym = t->as_word().kind == WordKind::Ident ? cur_slot->token.take_word_atom()
                                                                        : t->as_word().to_atom();
                        bump();
                        return PropKey(std::in_place_type<Ident>, span_since(start), std::move(sym), false);
                      }
                      case TokenKind::Str: {
                        StrPayload p = cur_slot->token.take_str();
                        bump();
                        return PropKey(std::in_place_type<Str>, span_since(start), std::move(p.value),
                                       std::move(p.raw));
                      }
                      case TokenKind::Num: {
                        NumPayload p = cur_slot->token.take_num();
                        bump();
                        return PropKey(std::in_place_type<Number>, span_since(start), p.value, std::move(p.raw));
                      }
                      case TokenKind::BigInt: {
                        // This payload is copied instead of taken, so the token stays intact until
                        // advance() passes it.
                        BigIntPayload p = t->as_bigint();
                        advance();
                        return PropKey(std::in_place_type<BigInt>, span_since(start),
                                       Box<BigIntValue>::of_in(*nodes, std::move(p.value)), std::move(p.raw));
                      }
                      case TokenKind::OpenBracket: {
                        advance();
                        cur();
                        SourcePos expr_start = cur_pos();
                        auto first = with_ctx([](LexerContext& c) { c.set(flag::in_operator_allowed, true); },
                                              [&] { return parse_assign_expr(); });
                        if (!first) return std::unexpected(std::move(first.error()));
                        Box<Expr> expr = std::move(*first);
                        // A computed key holds a single assignment expression. In TypeScript [a,
                        // b] is still read to the end, reported once over the whole list and kept
                        // as a sequence expression; otherwise the comma fails the bracket check
                        // below.
                        if (is_ts() && is(TokenKind::Comma)) {
                          List<Box<Expr>> exprs;
                          exprs.push_back(std::move(expr));
                          while (is(TokenKind::Comma)) {
                            advance();
                            auto next = with_ctx([](LexerContext& c) { c.set(flag::in_operator_allowed, true); },
                                                 [&] { return parse_assign_expr(); });
                            if (!next) return std::unexpected(std::move(next.error()));
                            exprs.push_back(std::move(*next));
                          }
                          SourceSpan seq = span_since(expr_start);
                          emit_error(seq, SyntaxErrorKind::TS1171);
                          expr = Box<Expr>::make_in<SeqExpr>(*nodes, seq, std::move(exprs));
                        }
                        if (!is(TokenKind::CloseBracket)) {
                          return std::unexpected(expected_error(fixed_token(TokenKind::CloseBracket)));
                        }
                        advance();
                        return PropKey(std::in_place_type<ComputedPropName>, span_since(start), std::move(expr));
                      }
                      default:
                        return std::unexpected(
                            unexpected_error("identifier, string literal, numeric literal or [ for the computed key"));
                    }
                  });
}

}  // namespace zek::parser
