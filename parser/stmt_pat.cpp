// Binding patterns, formal parameters and constructor parameters.
#include "parser/parser.h"
#include "parser/scratch_list.h"

namespace zek::parser {

// Turns tokens into binding patterns and builds function and constructor parameter lists from
// them. parse_binding_pat is the recursive centre: it picks an identifier, array or object pattern
// by the current token, and the last two come back to it for what they hold. The parameter parsers
// then add annotations, `?`, defaults and modifiers around a pattern. The methods share the
// parser's token cursor and its context flags, such as in_declare. Errors take two routes:
// emit_error records one and parsing goes on, while a failed PResult abandons the construct and
// passes up to the caller.
inline void SyntaxParser::report_binding_name(SourceSpan span, const Atom& s) {
  if (s == words::eval || s == words::arguments) report_eval_or_arguments(span);
  if (s == words::await && has(flag::in_async)) emit_error(span, SyntaxErrorKind::ExpectedIdent);
  if (s == words::yield && has(flag::in_generator)) emit_error(span, SyntaxErrorKind::ExpectedIdent);
}

// The caller must have checked that the current token is an identifier word, since cur_slot is
// dereferenced untested. Both reports read `s`, a reference into that token, so they have to run
// before take_word_atom takes the atom out of it.
inline Ident SyntaxParser::take_binding_word() {
  const SourceSpan span = token_span(*cur_slot);
  const Atom& s = cur_slot->token.as_word().ident;
  if (kIdentReportFilter.may_report(s)) [[unlikely]] report_ident_word(span, s);
  report_binding_name(span, s);
  Ident id{span, cur_slot->token.take_word_atom(), false};
  bump();
  return id;
}

// parse_binding_ident's body.
inline PResult<BindingIdent> SyntaxParser::read_binding_ident() {
  // Plain identifier words take the short path; contextual words, other tokens and end of input
  // fall through to the code below.
  if (const Token* t = cur(); t && t->is_word() && t->as_word().kind == WordKind::Ident) [[likely]] {
    return PResult<BindingIdent>(std::in_place, take_binding_word(), std::nullopt);
  }
  // A word reserved in all code names no binding; `this` is read as a parameter of its own by
  // parse_formal_param, not here.
  if (const Token* t = cur(); t && t->is_word() && is_always_reserved(t->as_word())) {
    return fail<BindingIdent>(unexpected_error("an identifier"));
  }
  // This route does not pass through take_binding_word, so the eval, arguments, await and yield
  // checks are made here on the finished identifier.
  Ident id = ZEK_TRY(parse_ident_ref_other(true, true));
  report_binding_name(id.span, id.sym);
  return BindingIdent{std::move(id), std::nullopt};
}

PResult<BindingIdent> SyntaxParser::parse_binding_ident() { return read_binding_ident(); }

// Array and object patterns nest through this method, so the depth check sits here: input such as
// `[[[[a]]]]` takes one level per bracket and is refused with an error once may_nest says no.
// depth_scope holds the level until the method returns.
PResult<Pat> SyntaxParser::parse_binding_pat() {
  if (!may_nest()) [[unlikely]] return std::unexpected(nesting_refused());
  NestingLevel depth_scope(*this);
  // Turns end of input into an error, which is what lets `t` be used below without a null test.
  ZEK_TRY_V(require_cur());
  const Token* t = cur();
  if (t->is_word() && t->as_word().kind == WordKind::Ident) [[likely]] {
    // read_binding_ident for an identifier word, with the pattern built in the result.
    return PResult<Pat>(std::in_place, std::in_place_type<BindingIdent>, take_binding_word(), std::nullopt);
  }
  // Words that are not plain identifiers: read_binding_ident accepts those usable as names in this
  // context and rejects the ones reserved everywhere.
  if (t->is_word()) {
    PResult<BindingIdent> b = read_binding_ident();
    if (!b) return fail<Pat>(std::move(b.error()));
    return Pat(std::move(*b));
  }
  // Colons inside the braces separate keys from values, as in `{a: b}`, so the pending-conditional
  // flag is off while the object pattern is read.
  if (t->kind() == TokenKind::OpenBrace)
    return with_flag(flag::conditional_colon_pending, false, [&] { return parse_object_pat(); });
  if (t->kind() == TokenKind::OpenBracket) return parse_array_pat();
  return fail<Pat>(unexpected_error("yield, an identifier, [ or {"));
}

// Expects the cursor on `[`. Holes are counted first and stored as nullopt only when an element
// follows: `[a,,b]` gives a, nullopt, b, because the first comma is eaten as a's separator and the
// second counts as a hole. In `[a,,]` the count is still 1 at `]` and is dropped, leaving just a.
PResult<Pat> SyntaxParser::parse_array_pat() {
  SourcePos start = cur_pos();
  bump();
  List<std::optional<Pat>> elems;
  size_t elisions = 0;
  std::optional<SourceSpan> rest_span;
  for (;;) {
    const Token* t = cur();
    if (!t || t->kind() == TokenKind::CloseBracket) break;
    // Reaching this point with rest_span set means something other than `]` follows the rest
    // element, as in `[...a, b]`. The error points at the rest element, and parsing goes on.
    if (rest_span) emit_error(*rest_span, SyntaxErrorKind::NonLastRestParam);
    if (t->kind() == TokenKind::Comma) {
      bump();
      ++elisions;
      continue;
    }
    // The lexer's own error is moved out of the token and returned, which tells more than an
    // "expected" message would.
    if (t->kind() == TokenKind::Error) return fail<Pat>(bump_take().token.take_error());
    for (; elisions > 0; --elisions) elems.emplace_back(std::nullopt);
    bool was_rest = false;
    if (t->kind() == TokenKind::Spread) {
      SourcePos rest_start = cur_pos();
      bump();
      SourceSpan dot3 = span_since(rest_start);
      // Calls parse_binding_pat and not parse_binding_element, so no default is read: in `[...a =
      // 1]` the `=` is left over and ends in the expected-comma failure below.
      Pat arg = ZEK_TRY(parse_binding_pat());
      SourceSpan span = span_since(rest_start);
      elems.emplace_back(
          Pat(std::in_place_type<RestPat>, span, dot3, Box<Pat>::of_in(*nodes, std::move(arg)), std::nullopt));
      rest_span = span;
      was_rest = true;
    } else {
      elems.emplace_back(ZEK_TRY(parse_binding_element()));
    }
    // Leaves `]` in place; the loop head sees it and breaks.
    if (is(TokenKind::CloseBracket)) continue;
    if (is(TokenKind::Comma)) {
      SourceSpan comma = cur_span();
      bump();
      // Handles `[...a,]`. If another element follows the comma, the check at the loop head
      // reports it instead.
      if (was_rest && is(TokenKind::CloseBracket)) emit_error(comma, SyntaxErrorKind::CommaAfterRestElement);
      continue;
    }
    return fail<Pat>(expected_error(fixed_token(TokenKind::Comma)));
  }
  // End of input also breaks out of the loop, and it is this expect that turns it into a failure.
  ZEK_TRY_V(expect(TokenKind::CloseBracket));
  bool optional = false;
  // `?` is taken here only in declaration files and declare contexts. Elsewhere it stays for
  // parse_formal_param, which accepts it on a parameter.
  if (((is_ts() && lexer.syntax().dts()) || has(flag::in_declare)) && eat(TokenKind::Question)) optional = true;
  return Pat(std::in_place_type<ArrayPat>, span_since(start), std::move(elems), optional, std::nullopt);
}

// Expects the cursor on `{`. Each property is a rest, a `key: pattern` pair or a shorthand name
// with an optional default. Rules about where a rest may stand are checked after the loop, once
// the whole list is known.
PResult<Pat> SyntaxParser::parse_object_pat() {
  SourcePos start = cur_pos();
  ZEK_TRY_V(require_cur());
  bump();
  List<ObjectPatItem> props;
  std::optional<SourceSpan> trailing_comma;
  for (;;) {
    // End of input fails here on each pass, so the loop can be left normally only at `}`.
    ZEK_TRY_V(require_cur());
    if (is(TokenKind::CloseBrace)) break;
    SourcePos member_start = cur_pos();
    if (eat(TokenKind::Spread)) {
      SourceSpan dot3 = span_since(member_start);
      Pat arg = ZEK_TRY(parse_binding_pat());
      props.emplace_back(
          RestPat{span_since(member_start), dot3, Box<Pat>::of_in(*nodes, std::move(arg)), std::nullopt});
    } else {
      PropKey key = ZEK_TRY(parse_prop_name());
      if (eat(TokenKind::Colon)) {
        // The value may be a nested pattern with its own default, as in `{a: [b] = c}`.
        Pat value = ZEK_TRY(parse_binding_element());
        props.emplace_back(KeyValuePatProp{std::move(key), Box<Pat>::of_in(*nodes, std::move(value))});
      } else {
        // With no colon the key doubles as the bound name, so it has to be an identifier: `{"a":
        // x}` is accepted, while `{"a"}` fails.
        Ident* id = key.get_if<Ident>();
        if (!id) return fail<Pat>(unexpected_error("an identifier"));
        std::optional<Box<Expr>> value;
        if (is_assign(AssignOperator::Assign)) {
          bump();
          // `in` is an ordinary operator inside the braces, even when the pattern stands in a
          // for-loop head that has switched it off.
          value = ZEK_TRY(with_flag(flag::in_operator_allowed, true, [&] { return parse_assign_expr(); }));
        } else if (is_reserved_atom(ctx(), id->sym)) {
          // Recorded without stopping, so the property is still added and the rest of the pattern
          // is read.
          emit_error(id->span, SyntaxErrorKind::ReservedWordInObjShorthandOrPat);
        }
        // Moves the identifier out of `key`, which must not be read after this.
        props.emplace_back(AssignPatProp{span_since(member_start), std::move(*id), std::move(value)});
      }
    }
    if (is(TokenKind::CloseBrace)) break;
    if (is(TokenKind::Comma)) {
      SourceSpan comma = cur_span();
      bump();
      // Only remembered here, because a trailing comma is an error just when the last property is
      // a rest.
      if (is(TokenKind::CloseBrace)) trailing_comma = comma;
      continue;
    }
    return fail<Pat>(expected_error(fixed_token(TokenKind::Comma)));
  }
  bump();
  // Taken before the optional `?` below, so the pattern's own span ends at the closing brace.
  SourcePos end = last_pos();
  // Reports each rest that is not last: for `{...a, b}` the size is 2 and only index 0 is tested.
  // Writing `i + 1 < size` keeps an empty list from wrapping around, as `size - 1` would.
  for (size_t i = 0; i + 1 < props.size(); ++i)
    if (const RestPat* r = props[i].get_if<RestPat>()) emit_error(r->span, SyntaxErrorKind::NonLastRestParam);
  if (!props.empty()) {
    if (const RestPat* r = props.back().get_if<RestPat>()) {
      // An object rest must bind a plain name, so `{...[a]}` fails, whereas an array rest may hold
      // a nested pattern.
      if (!r->arg->is<BindingIdent>()) return fail<Pat>(Error(r->span, SyntaxErrorKind::DotsWithoutIdentifier));
      if (trailing_comma) emit_error(*trailing_comma, SyntaxErrorKind::CommaAfterRestElement);
    }
  }
  bool optional = false;
  if (((is_ts() && lexer.syntax().dts()) || has(flag::in_declare)) && eat(TokenKind::Question)) optional = true;
  return Pat(std::in_place_type<ObjectPat>, SourceSpan(start, end), std::move(props), optional, std::nullopt);
}

// Expects the cursor on `=` and `element` to hold a pattern. Works in place: on success the
// pattern becomes the left side of an AssignPat stored in the same result, and on failure the
// result is replaced by the error, so the caller only has to return it.
void SyntaxParser::parse_binding_default(SourcePos start, PResult<Pat>& element) {
  bump();
  PResult<Box<Expr>> right = with_flag(flag::in_operator_allowed, true, [&] { return parse_assign_expr(); });
  if (!right) {
    element = std::unexpected(std::move(right.error()));
    return;
  }
  // A default in a declare context is reported, but the node is still built.
  if (has(flag::in_declare)) emit_error(span_since(start), SyntaxErrorKind::TS2371);
  // The old pattern has to be moved into its box before `*element` is overwritten.
  Box<Pat> left(std::move(*element));
  *element = Pat(std::in_place_type<AssignPat>, span_since(start), std::move(left), std::move(*right), std::nullopt);
}

// ---- parameters

PResult<bool> SyntaxParser::eat_access_modifier_word() {
  if (!is_ts()) return false;
  ZEK_TRY_V(require_cur());
  if (!(is_word_atom(words::public_) || is_word_atom(words::protected_) || is_word_atom(words::private_) || is_word_atom(words::readonly)))
    return false;
  const Token* n = peek();
  // The word is a modifier only when something that can start a binding follows. In `(public x)`
  // it is consumed, while in `(readonly, x)` or `(public: T)` it stays and becomes the parameter's
  // name.
  if (!n || !(n->is_word() || n->kind() == TokenKind::OpenBrace || n->kind() == TokenKind::OpenBracket)) return false;
  (void)parse_ts_modifier({"public", "protected", "private", "readonly"}, false);
  return true;
}

namespace {
// Accepts only string, boolean and number literals; other literals and compound expressions give
// false. parse_formal_param uses it to let `x = 1` go without an annotation.
bool is_value_literal(const Expr& e) {
  const Lit* l = e.get_if<Lit>();
  return l && (l->is<Str>() || l->is<Bool>() || l->is<Number>());
}

// Gives write access to the span inside a pattern, so it can be widened after construction.
// Returns null for kinds not listed, so a caller that has not already narrowed the kind must test
// the result.
SourceSpan* pat_span_slot(Pat& p) {
  switch (p.kind()) {
    case PatKind::Ident: return &p.as<BindingIdent>().id.span;
    case PatKind::Array: return &p.as<ArrayPat>().span;
    case PatKind::Rest: return &p.as<RestPat>().span;
    case PatKind::Object: return &p.as<ObjectPat>().span;
    case PatKind::Assign: return &p.as<AssignPat>().span;
    default: return nullptr;
  }
}
}  // namespace

// Builds an ordinary identifier binding named `this`, which read_binding_ident would refuse as a
// reserved word.
PResult<Pat> SyntaxParser::parse_this_param() {
  SourcePos start = cur_pos();
  SourceSpan span = cur_span();
  bump();
  PResult<Pat> pat(std::in_place, std::in_place_type<BindingIdent>, Ident{span, keyword_atom(Keyword::This), false},
                   std::nullopt);
  if (is_assign(ast::AssignOperator::Assign)) parse_binding_default(start, pat);
  return pat;
}

// Reads one non-rest parameter in source order: modifiers, pattern, `?`, annotation, default. For
// `x?: T` the pattern is x, then optional is set, then the annotation is stored and the span
// widened over all of it.
PResult<Pat> SyntaxParser::parse_formal_param() {
  SourcePos param_start = cur_pos();
  bool has_modifiers = ZEK_TRY(eat_access_modifier());
  // Kept apart from param_start so that the pattern's span leaves out any modifiers, while errors
  // about the whole parameter include them.
  SourcePos pat_start = cur_pos();
  // The pattern is worked on where parse_binding_element left it, and returned from there.
  PResult<Pat> result = is_ts() && is_keyword(Keyword::This) ? parse_this_param() : parse_binding_element();
  if (!result) return result;
  Pat& pat = *result;
  std::optional<SourceSpan> question;
  if (is_ts()) {
    if (is(TokenKind::Question)) {
      question = cur_span();
      bump();
      if (auto* b = pat.get_if<BindingIdent>()) b->id.optional = true;
      else if (auto* a = pat.get_if<ArrayPat>()) a->optional = true;
      else if (auto* o = pat.get_if<ObjectPat>()) o->optional = true;
      else if (!(lexer.syntax().dts() || has(flag::in_declare)))
        return fail<Pat>(Error(*question, SyntaxErrorKind::TsBindingPatCannotBeOptional));
    }
    // The inner switch covers the same four kinds as these cases, and pat_span_slot returns a
    // non-null slot for each, so it is dereferenced without a test.
    switch (pat.kind()) {
      case PatKind::Ident:
      case PatKind::Array:
      case PatKind::Object:
      case PatKind::Rest:
        if (is(TokenKind::Colon)) {
          SourcePos colon = cur_pos();
          auto ann = ZEK_TRY(parse_ts_type_ann(true, colon));
          switch (pat.kind()) {
            case PatKind::Ident: pat.as<BindingIdent>().type_ann = std::move(ann); break;
            case PatKind::Array: pat.as<ArrayPat>().type_ann = std::move(ann); break;
            case PatKind::Object: pat.as<ObjectPat>().type_ann = std::move(ann); break;
            default: pat.as<RestPat>().type_ann = std::move(ann); break;
          }
          *pat_span_slot(pat) = span_since(pat_start);
        } else if (question) {
          *pat_span_slot(pat) = span_since(pat_start);
        }
        break;
      // The pattern already carries a default, as in `x = 1`. A typed one, `x: T = 1`, does not
      // come here: its colon stops the pattern, and the `=` is read after this switch.
      case PatKind::Assign: {
        AssignPat& a = pat.as<AssignPat>();
        if (is(TokenKind::Colon)) {
          SourcePos colon = cur_pos();
          // The annotation in `x = 1: T` is parsed only to get past it; the result is thrown away
          // and the error covers the whole text.
          ZEK_TRY(parse_ts_type_ann(true, colon));
          a.span = span_since(pat_start);
          emit_error(a.span, SyntaxErrorKind::TSTypeAnnotationAfterAssign);
        }
        const BindingIdent* left = a.left->get_if<BindingIdent>();
        // An untyped name needs a plain literal as its default: `x = 1` passes, `x = f()` is
        // reported.
        if (left && !left->type_ann && !is_value_literal(*a.right)) emit_error(a.span, SyntaxErrorKind::ZEKParameterType);
        break;
      }
      case PatKind::Invalid: break;
      case PatKind::Expr: unreachable("invalid syntax: Pat: expression pattern in a parameter");
    }
  }
  if (is_assign(AssignOperator::Assign)) {
    bump();
    // A parameter cannot have both `?` and a default, as in `x? = 1`.
    if (question) {
      SourceSpan* s = pat_span_slot(pat);
      emit_error(s ? *s : span_since(pat_start), SyntaxErrorKind::TS1015);
    }
    auto right = ZEK_TRY(parse_assign_expr());
    if (has(flag::in_declare)) emit_error(span_since(param_start), SyntaxErrorKind::TS2371);
    pat = Pat(std::in_place_type<AssignPat>, span_since(param_start), Box<Pat>::of_in(*nodes, std::move(pat)),
              std::move(right), std::nullopt);
  }
  // Reported last so that the span covers the whole parameter. Constructor modifiers are consumed
  // by parse_constructor_params before it calls this method.
  if (has_modifiers) emit_error(span_since(param_start), SyntaxErrorKind::TS2369);
  return result;
}

// Expects the cursor on `...`. Writes `*rest_span` only on success, so callers must not read it
// after a failure. In a constructor a following `=` or `?` is left unread, and the caller's list
// loop then fails for want of a comma.
PResult<Pat> SyntaxParser::parse_rest_param(bool in_constructor, SourceSpan* rest_span) {
  SourcePos rest_start = cur_pos();
  bump();
  SourceSpan dot3 = span_since(rest_start);
  Pat arg = ZEK_TRY(parse_binding_pat());
  if (!in_constructor && is_assign(AssignOperator::Assign)) {
    bump();
    SourceSpan arg_span = span_of(arg);
    auto right = ZEK_TRY(parse_assign_expr());
    emit_error(arg_span, SyntaxErrorKind::TS1048);
    // The default is reported but kept, wrapping the argument in an AssignPat inside the rest.
    arg = Pat(std::in_place_type<AssignPat>, span_since(rest_start), Box<Pat>::of_in(*nodes, std::move(arg)),
              std::move(right), std::nullopt);
  }
  std::optional<Box<TsTypeAnn>> ann;
  if (is_ts() && is(TokenKind::Colon)) {
    SourcePos colon = cur_pos();
    ann = ZEK_TRY(parse_ts_type_ann(true, colon));
  }
  // Measured after the annotation and before a stray `?`, which is reported and then skipped.
  SourceSpan span = span_since(rest_start);
  Pat rest(RestPat{span, dot3, Box<Pat>::of_in(*nodes, std::move(arg)), std::move(ann)});
  if (!in_constructor && is_ts() && is(TokenKind::Question)) {
    emit_error(cur_span(), SyntaxErrorKind::TS1047);
    bump();
  }
  *rest_span = span;
  return rest;
}

// Starts after `(` and leaves `)` unread. End of input at the start of a parameter also returns
// the list as a success, so the caller has to check for `)` itself.
PResult<List<Param>> SyntaxParser::parse_formal_params() {
  // `()`: no list to collect.
  if (const Token* t = cur(); !t || t->kind() == TokenKind::CloseParen) return List<Param>();
  ScratchList<Param> out(*lists);
  std::optional<SourceSpan> rest_span;
  for (;;) {
    const Token* t = cur();
    if (!t || t->kind() == TokenKind::CloseParen) return out.take();
    if (t->kind() == TokenKind::Error) return fail<List<Param>>(bump_take().token.take_error());
    // A parameter follows a rest, as in `(...a, b)`; the error points at the rest.
    if (rest_span) emit_error(*rest_span, SyntaxErrorKind::TS1014);
    SourcePos param_start = cur_pos();
    // Decorators come before `...`, so they are read before the rest test.
    auto decorators = ZEK_TRY(parse_decorators(false));
    bool is_rest = is(TokenKind::Spread);
    // The parameter is built in its slot; a failure drops the list with it.
    Param& param = out.emplace_back();
    param.decorators = std::move(decorators);
    SourceSpan s;
    PResult<Pat> pat = is_rest ? parse_rest_param(false, &s) : parse_formal_param();
    if (!pat) return fail<List<Param>>(std::move(pat.error()));
    if (is_rest) rest_span = s;
    param.pat = std::move(*pat);
    // Starts at param_start, so the span takes in the decorators.
    param.span = span_since(param_start);
    if (is(TokenKind::CloseParen)) continue;
    if (is(TokenKind::Comma)) {
      SourceSpan comma = cur_span();
      bump();
      if (is_rest && is(TokenKind::CloseParen)) emit_error(comma, SyntaxErrorKind::CommaAfterRestElement);
      continue;
    }
    return fail<List<Param>>(expected_error(fixed_token(TokenKind::Comma)));
  }
}

// Follows the same loop as parse_formal_params, but a TypeScript parameter with a modifier becomes
// a TsParamProp instead of a Param.
PResult<List<CtorParam>> SyntaxParser::parse_constructor_params() {
  List<CtorParam> out;
  std::optional<SourceSpan> rest_span;
  for (;;) {
    const Token* t = cur();
    if (!t || t->kind() == TokenKind::CloseParen) return out;
    if (t->kind() == TokenKind::Error) return fail<List<CtorParam>>(bump_take().token.take_error());
    if (rest_span) emit_error(*rest_span, SyntaxErrorKind::TS1014);
    SourcePos param_start = cur_pos();
    auto decorators = ZEK_TRY(parse_decorators(false));
    bool is_rest = is(TokenKind::Spread);
    if (is_rest) {
      SourceSpan s;
      Pat pat = ZEK_TRY(parse_rest_param(true, &s));
      rest_span = s;
      out.emplace_back(Param{span_since(param_start), std::move(decorators), std::move(pat)});
    } else {
      std::optional<AccessModifier> accessibility;
      bool is_override = false, readonly = false;
      if (is_ts()) {
        // The modifiers are read in a fixed order: accessibility, override, readonly. `private
        // readonly x` sets the first and third.
        accessibility = ZEK_TRY(parse_access_modifier());
        is_override = ZEK_TRY(parse_ts_modifier({"override"}, false)).has_value();
        readonly = ZEK_TRY(parse_ts_modifier({"readonly"}, false)).has_value();
      }
      Pat pat = ZEK_TRY(parse_formal_param());
      if (!accessibility && !is_override && !readonly) {
        out.emplace_back(Param{span_since(param_start), std::move(decorators), std::move(pat)});
      } else {
        TsParamPropTarget target;
        // A parameter property needs a name or a pattern with a default; `private {a}` fails here.
        if (auto* b = pat.get_if<BindingIdent>()) target = TsParamPropTarget(std::move(*b));
        else if (auto* a = pat.get_if<AssignPat>()) target = TsParamPropTarget(std::move(*a));
        else return fail<List<CtorParam>>(Error(span_of(pat), SyntaxErrorKind::TsInvalidParamPropPat));
        out.emplace_back(TsParamProp{span_since(param_start), std::move(decorators), accessibility, is_override,
                                     readonly, std::move(target)});
      }
    }
    if (is(TokenKind::CloseParen)) continue;
    if (is(TokenKind::Comma)) {
      SourceSpan comma = cur_span();
      bump();
      if (is_rest && is(TokenKind::CloseParen)) emit_error(comma, SyntaxErrorKind::CommaAfterRestElement);
      continue;
    }
    return fail<List<CtorParam>>(expected_error(fixed_token(TokenKind::Comma)));
  }
}

}  // namespace zek::parser
