// TypeScript declarations: interfaces and the type members shared with object type
// literals, enums, the declarations introduced by contextual words (`type`, `interface`,
// `enum`, `abstract`, `declare`, `global`) and import-equals declarations.
#include <charconv>

#include "ast/span.h"
#include "parser/parser.h"
#include "parser/scratch_list.h"

namespace zek::parser {

namespace {

// An exact, case-sensitive match against the twelve names, so `interface string` is caught and
// `interface String` is not. The interface parser reports a match and goes on parsing.
bool is_reserved_interface_name(std::string_view s) {
  static constexpr std::string_view kNames[] = {"string", "null",    "number", "object", "any",   "unknown",
                                                "boolean", "bigint", "symbol", "void",   "never", "intrinsic"};
  for (std::string_view n : kNames) {
    if (n == s) return true;
  }
  return false;
}

// The plain decimal text of an enum member's numeric name: never an exponent, no fraction
// for whole values, otherwise the fewest digits that read back the same value.
std::string plain_decimal(double v) {
  // The largest double takes 309 digits in fixed form and the smallest ones need fewer than 330
  // characters, so 400 always suffices and the error code of to_chars needs no test. For instance
  // 1e21 gives a 1 followed by 21 zeros, and 0.5 gives `0.5`.
  char buf[400];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  return std::string(buf, r.ptr);
}

// Whether `t`, after the word `word` (`namespace` or `module`), names the declaration it opens:
// a name, or a module's string.
bool names_module_decl(const Token* t, const Atom& word) {
  if (word != words::namespace_ && word != words::module_) return false;
  // A null `t`, the end of input, names nothing. A string counts after `module` only: `module "m"`
  // matches, while `namespace "m"` does not.
  return t && ((t->is_word() && t->as_word().kind == WordKind::Ident) || (word == words::module_ && t->is(TokenKind::Str)));
}

template <typename T>
PResult<std::optional<T>> some(T v) {
  return std::optional<T>(std::move(v));
}

}  // namespace

// ---- interfaces

PResult<Ident> SyntaxParser::parse_ts_decl_name() {
  // The reserved-word test has to come before parse_ident_name, because that method also reads
  // property names and enum member names, where this parser does no such test. At the end of input
  // `t` is null and parse_ident_name produces the failure.
  if (const Token* t = cur(); t && t->is_word() && is_always_reserved(t->as_word())) {
    return std::unexpected(unexpected_error("an identifier"));
  }
  return parse_ident_name();
}

// Expects the word `interface` to be consumed already, with the name as the current token. `start`
// comes from the caller, so the node's span also takes in the words before the name, such as
// `declare interface`. The node is built with declare set to false; try_parse_ts_declare switches
// it on afterwards.
PResult<Box<TsInterfaceDecl>> SyntaxParser::parse_ts_interface_decl(SourcePos start) {
  auto id = parse_ts_decl_name();
  if (!id) return std::unexpected(std::move(id.error()));
  // A reserved name is reported without giving up, so the rest of the interface is still parsed
  // and the node is still built.
  if (is_reserved_interface_name(id->sym.str())) emit_error(id->span, SyntaxErrorKind::TS2427);
  std::optional<Box<TsTypeParamDecl>> type_params;
  if (is_binary(BinaryOpToken::Lt)) {
    auto tp = parse_ts_type_params(true, false);
    if (!tp) return std::unexpected(std::move(tp.error()));
    type_params = std::move(*tp);
  }
  List<TsExprWithTypeArgs> extends;
  if (is_keyword(Keyword::Extends)) {
    advance();
    auto h = parse_ts_heritage_clause();
    if (!h) return std::unexpected(std::move(h.error()));
    extends = std::move(*h);
  }
  // The heritage clause stops at a second `extends` without consuming it, which is how it gets
  // here. In `interface A extends B extends C {` the list keeps B, TS1172 is reported at the
  // second `extends`, and `C` is skipped.
  if (is_keyword(Keyword::Extends)) {
    emit_error(cur_span(), SyntaxErrorKind::TS1172);
    // Skips to the opening brace but does not consume it, since the member parser demands it. At
    // the end of input the loop also stops, and the member parser then fails on the missing brace.
    for (;;) {
      const Token* t = cur();
      if (!t || t->is(TokenKind::OpenBrace)) break;
      if (t->is(TokenKind::Error)) {
        // The error is copied out of the token before advance() moves past it.
        Error e = t->as_error();
        advance();
        return std::unexpected(std::move(e));
      }
      advance();
    }
  }
  cur();
  // Taken at the opening brace, so the body's span covers the braces as well as the members.
  SourcePos body_start = cur_pos();
  // The in_type flag is set for the members alone; the name, type parameters and `extends` list
  // are read in the context the caller set up.
  auto members = with_ctx([](LexerContext& c) { c.set(flag::in_type, true); },
                          [&] { return parse_ts_object_type_members(); });
  if (!members) return std::unexpected(std::move(members.error()));
  TsInterfaceBody body{span_since(body_start), std::move(*members)};
  return Box<TsInterfaceDecl>::make_in<TsInterfaceDecl>(*nodes, span_since(start), std::move(*id), false,
                                                        std::move(type_params), std::move(extends), std::move(body));
}

// Reads the comma-separated entries after `extends`, which the caller has consumed. The token that
// ends the list (`{`, `implements` or another `extends`) is left as the current one for the caller
// to act on.
PResult<List<TsExprWithTypeArgs>> SyntaxParser::parse_ts_heritage_clause() {
  List<TsExprWithTypeArgs> out;
  for (;;) {
    // Tested before each entry, the first included, so a list with no entry, or one that ends in a
    // comma, returns what was gathered so far.
    if (is(TokenKind::OpenBrace) || is_word_atom(words::implements) || is_keyword(Keyword::Extends)) return out;
    cur();
    SourcePos start = cur_pos();
    auto name = parse_ident_name();
    if (!name) return std::unexpected(std::move(name.error()));
    // The entry starts as a plain name, and parse_subscripts extends it to forms such as `A.B` or
    // `A.B<C>`.
    auto expr = parse_subscripts(CallTarget(Box<Expr>::of_in(*nodes, std::move(*name))), true, true);
    if (!expr) return std::unexpected(std::move(expr.error()));
    // Only a name, a member access or either of these with type arguments can be extended. Other
    // shapes are reported over the whole entry and still kept in the list, so parsing goes on.
    if (!(*expr)->is<Ident>() && !(*expr)->is<MemberExpr>() && !(*expr)->is<TsInstantiation>()) {
      emit_error(span_since(start), SyntaxErrorKind::TS2499);
    }
    // When the subscript parser has already taken the type arguments, the instantiation is split
    // up again. `B<string>` thus ends as expression `B` plus its arguments, the same shape as the
    // branch below gives, and no TsInstantiation is left inside the entry.
    if ((*expr)->is<TsInstantiation>()) {
      TsInstantiation inst = std::move((*expr)->as<TsInstantiation>());
      out.push_back(TsExprWithTypeArgs{inst.span, std::move(inst.expr), std::move(inst.type_args)});
    } else {
      std::optional<Box<TsTypeParamInstantiation>> type_args;
      if (is_binary(BinaryOpToken::Lt)) {
        auto args = parse_ts_type_args();
        if (!args) return std::unexpected(std::move(args.error()));
        type_args = std::move(*args);
      }
      out.push_back(TsExprWithTypeArgs{span_since(start), std::move(*expr), std::move(type_args)});
    }
    if (is(TokenKind::Comma)) {
      advance();
      continue;
    }
    if (is(TokenKind::OpenBrace) || is_word_atom(words::implements) || is_keyword(Keyword::Extends)) return out;
    // Two entries without a comma between them, as in `extends A B`, end the parse of the whole
    // declaration here.
    return std::unexpected(expected_error(fixed_token(TokenKind::Comma)));
  }
}

PResult<List<TsInterfaceMember>> SyntaxParser::parse_ts_object_type_members() {
  // Members can hold object types that hold members again, so the depth is checked before going
  // deeper. The NestingLevel object then counts this level until the method returns, on the
  // failing paths too.
  if (!may_nest()) [[unlikely]] return std::unexpected(nesting_refused());
  NestingLevel depth_scope(*this);
  if (!is(TokenKind::OpenBrace)) return std::unexpected(expected_error(fixed_token(TokenKind::OpenBrace)));
  advance();
  ScratchList<TsInterfaceMember> members(*lists);
  while (!is(TokenKind::CloseBrace)) {
    // Turns the end of input into an error. Without it an unclosed `{` would keep the loop asking
    // for members, because a member may legally end where the input does.
    ZEK_TRY_V(require_cur());
    auto m = parse_ts_type_member();
    if (!m) return std::unexpected(std::move(m.error()));
    members.push_back(std::move(*m));
  }
  advance();
  return members.take();
}

// The order of the attempts decides the meaning. Call and construct signatures come first, then
// index signatures, then accessors, and whatever is left is a property or a method. `start` is
// taken before `readonly`, so the spans of index signatures, properties and methods include the
// modifier.
PResult<TsInterfaceMember> SyntaxParser::parse_ts_type_member() {
  cur();
  SourcePos start = cur_pos();
  if (is(TokenKind::OpenParen) || is_binary(BinaryOpToken::Lt)) return parse_ts_signature_member(false);
  if (is_keyword(Keyword::New)) {
    // `new` may also be a member's name. `new (x: T): U` and `new <T>()` are construct signatures,
    // while `new: string` is a property. The look-ahead consumes nothing, so
    // parse_ts_signature_member still finds `new` as its current token.
    bool construct = look_ahead([](SyntaxParser& p) {
      p.advance();
      return p.is(TokenKind::OpenParen) || p.is_binary(BinaryOpToken::Lt);
    });
    if (construct) return parse_ts_signature_member(true);
  }
  auto readonly = parse_ts_modifier({"readonly"}, false);
  if (!readonly) return std::unexpected(std::move(readonly.error()));
  bool is_readonly = readonly->has_value();
  // Must run before the property name is read, since an index signature and a computed name both
  // open with `[`. An empty result means that no token was consumed and the other forms can be
  // tried.
  auto index = try_parse_ts_index_signature(start, is_readonly, false);
  if (!index) return std::unexpected(std::move(index.error()));
  if (*index) return TsInterfaceMember(std::move(**index));

  // Accessor signatures start with `get` or `set`, after an optional `readonly`; the
  // attempt below fails without effect at any other token.
  if (is_ts() && (is_word_atom(words::get) || is_word_atom(words::set) || is_word_atom(words::readonly))) {
    // Speculative because `get` and `set` are ordinary names too. For `get(): number` the attempt
    // reads `get`, finds `(` where a name should stand and fails, and the code below then reads a
    // method called `get`. Likewise `get` on one line and `foo: string` on the next fail at the
    // colon and become two properties.
    auto accessor = try_parse_ts<TsInterfaceMember>([](SyntaxParser& p) -> PResult<std::optional<TsInterfaceMember>> {
      using Out = std::optional<TsInterfaceMember>;
      p.cur();
      SourcePos acc_start = p.cur_pos();
      auto inner_readonly = p.parse_ts_modifier({"readonly"}, false);
      if (!inner_readonly) return std::unexpected(std::move(inner_readonly.error()));
      bool is_get = p.is_word_atom(words::get);
      // An empty result, as opposed to an error, also means that this is no accessor.
      if (!is_get && !p.is_word_atom(words::set)) return Out();
      p.advance();
      auto key = p.parse_ts_property_name();
      if (!key) return std::unexpected(std::move(key.error()));
      bool optional = false;
      if (p.is(TokenKind::Question)) {
        p.advance();
        optional = true;
      }
      bool ro = inner_readonly->has_value();
      if (is_get) {
        if (!p.is(TokenKind::OpenParen)) return std::unexpected(p.expected_error(fixed_token(TokenKind::OpenParen)));
        p.advance();
        // A getter takes no parameters, so the closing parenthesis must follow at once. Its return
        // type may be left out.
        if (!p.is(TokenKind::CloseParen)) return std::unexpected(p.expected_error(fixed_token(TokenKind::CloseParen)));
        p.advance();
        auto ann = p.try_parse_ts_type_ann();
        if (!ann) return std::unexpected(std::move(ann.error()));
        auto end = p.parse_ts_type_member_semicolon();
        if (!end) return std::unexpected(std::move(end.error()));
        return Out(TsInterfaceMember(std::in_place_type<TsGetterSignature>, p.span_since(acc_start), ro,
                                     std::move(key->first), key->second, optional, std::move(*ann)));
      }
      if (!p.is(TokenKind::OpenParen)) return std::unexpected(p.expected_error(fixed_token(TokenKind::OpenParen)));
      p.advance();
      auto params = p.parse_ts_binding_list_for_signature();
      if (!params) return std::unexpected(std::move(params.error()));
      // Guards the read of the first parameter below: with `set x()` the list is empty and there
      // is no element to move out.
      if (params->empty()) return std::unexpected(p.error_at_cur(SyntaxErrorKind::SetterParamRequired));
      auto end = p.parse_ts_type_member_semicolon();
      if (!end) return std::unexpected(std::move(end.error()));
      return Out(TsInterfaceMember(std::in_place_type<TsSetterSignature>, p.span_since(acc_start), ro,
                                   std::move(key->first), key->second, optional, std::move((*params)[0])));
    });
    if (accessor) return std::move(*accessor);
  }

  auto key = parse_ts_property_name();
  if (!key) return std::unexpected(std::move(key.error()));
  // Index signatures were taken out above, so a bracketed name here is a computed one, which ends
  // the parse of the member. The nodes built below can therefore pass false for computed.
  if (key->second) {
    return std::unexpected(Error(span_since(start), SyntaxError(SyntaxErrorKind::ZEKComputedPropertyName)));
  }
  bool optional = false;
  if (is(TokenKind::Question)) {
    advance();
    optional = true;
  }
  if (is(TokenKind::Colon)) {
    // The true lets parse_ts_type_ann consume the colon itself. The index signature code passes
    // false, having consumed the colon beforehand.
    auto ann = parse_ts_type_ann(true, cur_pos());
    if (!ann) return std::unexpected(std::move(ann.error()));
    auto end = parse_ts_type_member_semicolon();
    if (!end) return std::unexpected(std::move(end.error()));
    return TsInterfaceMember(TsPropertySignature{span_since(start), is_readonly, std::move(key->first), false, optional,
                                                 false, std::nullopt, {}, std::move(*ann), std::nullopt});
  }
  // A parameter list or type parameters after the name make it a method signature. The optional
  // mark was read before this, so `f?(): void` arrives here with optional set.
  if (is(TokenKind::OpenParen) || is_binary(BinaryOpToken::Lt)) {
    auto head = parse_ts_signature_head();
    if (!head) return std::unexpected(std::move(head.error()));
    auto& type_params = head->type_params;
    auto params = &head->params;
    auto ret_or = parse_ts_opt_colon_return_type();
    if (!ret_or) return std::unexpected(std::move(ret_or.error()));
    auto& ret = *ret_or;
    auto end = parse_ts_type_member_semicolon();
    if (!end) return std::unexpected(std::move(end.error()));
    return TsInterfaceMember(std::in_place_type<TsMethodSignature>, span_since(start), is_readonly,
                             std::move(key->first), false, optional, false, std::move(*params), std::move(ret),
                             std::move(type_params));
  }
  // Neither a type nor parameters follow: `x;` and `x?` are properties without an annotation.
  auto end = parse_ts_type_member_semicolon();
  if (!end) return std::unexpected(std::move(end.error()));
  return TsInterfaceMember(TsPropertySignature{span_since(start), is_readonly, std::move(key->first), false, optional,
                                               false, std::nullopt, {}, std::nullopt, std::nullopt});
}

// Shared by call signatures, `(x: T): U`, and construct signatures, which have `new` in front. The
// caller has only looked ahead, so `new` is still unread and is consumed here, inside the span.
PResult<TsInterfaceMember> SyntaxParser::parse_ts_signature_member(bool is_construct) {
  cur();
  SourcePos start = cur_pos();
  if (is_construct) {
    if (!is_keyword(Keyword::New)) return std::unexpected(expected_error(fixed_keyword_token(Keyword::New)));
    advance();
  }
  auto head = parse_ts_signature_head();
  if (!head) return std::unexpected(std::move(head.error()));
  auto& type_params = head->type_params;
  auto params = &head->params;
  auto ret_or = parse_ts_opt_colon_return_type();
  if (!ret_or) return std::unexpected(std::move(ret_or.error()));
  auto& ret = *ret_or;
  auto end = parse_ts_type_member_semicolon();
  if (!end) return std::unexpected(std::move(end.error()));
  if (is_construct) {
    return TsInterfaceMember(
        TsConstructSignatureDecl{span_since(start), std::move(*params), std::move(ret), std::move(type_params)});
  }
  return TsInterfaceMember(std::in_place_type<TsCallSignatureDecl>, span_since(start), std::move(*params),
                           std::move(ret), std::move(type_params));
}

// Reads the part that methods, call signatures and construct signatures have in common: optional
// type parameters and the parameter list. On success both parentheses are consumed, the opening
// one here and the closing one in parse_ts_binding_list_for_signature, so a return type can follow
// directly.
PResult<SyntaxParser::TsSignatureHead> SyntaxParser::parse_ts_signature_head() {
  TsSignatureHead head;
  if (is_binary(BinaryOpToken::Lt)) {
    auto tp = parse_ts_type_params(false, true);
    if (!tp) return std::unexpected(std::move(tp.error()));
    head.type_params = std::move(*tp);
  }
  if (!is(TokenKind::OpenParen)) return std::unexpected(expected_error(fixed_token(TokenKind::OpenParen)));
  advance();
  auto params = parse_ts_binding_list_for_signature();
  if (!params) return std::unexpected(std::move(params.error()));
  head.params = std::move(*params);
  return head;
}

PResult<std::optional<Box<TsTypeAnn>>> SyntaxParser::parse_ts_opt_colon_return_type() {
  // No colon means no return type, which is a valid signature and gives an empty optional instead
  // of an error.
  if (!is(TokenKind::Colon)) return std::optional<Box<TsTypeAnn>>();
  auto rt = parse_ts_return_type(TokenKind::Colon);
  if (!rt) return std::unexpected(std::move(rt.error()));
  return std::optional<Box<TsTypeAnn>>(std::move(*rt));
}

// Call it with the opening parenthesis already consumed; it consumes the closing one. The list is
// read with the parser for ordinary function parameters and then narrowed to the four patterns a
// type signature can hold. A pattern of another kind fails the whole list.
PResult<List<TsFnTypeParam>> SyntaxParser::parse_ts_binding_list_for_signature() {
  auto params = parse_formal_params();
  if (!params) return std::unexpected(std::move(params.error()));
  List<TsFnTypeParam> out;
  out.reserve(params->size());
  for (Param& p : *params) {
    switch (p.pat.kind()) {
      case PatKind::Ident: out.push_back(TsFnTypeParam(std::move(p.pat.as<BindingIdent>()))); break;
      case PatKind::Array: out.push_back(TsFnTypeParam(std::move(p.pat.as<ArrayPat>()))); break;
      case PatKind::Rest: out.push_back(TsFnTypeParam(std::move(p.pat.as<RestPat>()))); break;
      case PatKind::Object: out.push_back(TsFnTypeParam(std::move(p.pat.as<ObjectPat>()))); break;
      default:
        return std::unexpected(Error(
            p.span, SyntaxError::unexpected(
                        current_token_text(),
                        "an identifier, [ for an array pattern, { for an object patter or ... for a rest pattern")));
    }
  }
  if (!is(TokenKind::CloseParen)) return std::unexpected(expected_error(fixed_token(TokenKind::CloseParen)));
  advance();
  return out;
}

// Returns the key and whether it was computed, meaning written in brackets. Callers need the flag
// because the key expression alone does not tell `[a]` from `a`.
PResult<std::pair<Box<Expr>, bool>> SyntaxParser::parse_ts_property_name() {
  using Out = std::pair<Box<Expr>, bool>;
  // The bracketed expression is read before in_property_name is set, since it is an ordinary
  // expression and not a name.
  if (is(TokenKind::OpenBracket)) {
    advance();
    auto e = parse_assign_expr();
    if (!e) return std::unexpected(std::move(e.error()));
    if (!is(TokenKind::CloseBracket)) return std::unexpected(expected_error(fixed_token(TokenKind::CloseBracket)));
    advance();
    return Out(std::move(*e), true);
  }
  return with_ctx([](LexerContext& c) { c.set(flag::in_property_name, true); },
                  [&]() -> PResult<Out> {
                    // With no token left there is no span to point at, so the error gets an empty
                    // span at the last position read.
                    if (!cur()) return std::unexpected(Error(SourceSpan(last_pos(), last_pos()), SyntaxErrorKind::Eof));
                    if (is(TokenKind::Str) || is(TokenKind::Num)) {
                      auto e = parse_member_expr_or_new();
                      if (!e) return std::unexpected(std::move(e.error()));
                      return Out(std::move(*e), false);
                    }
                    if (is(TokenKind::Hash)) {
                      auto pn = parse_private_name();
                      if (!pn) return std::unexpected(std::move(pn.error()));
                      // A private name is reported but still returned as the key, so the members
                      // after it are parsed as well.
                      emit_error(pn->span, SyntaxErrorKind::PrivateNameInInterface);
                      return Out(Box<Expr>::of_in(*nodes, std::move(*pn)), false);
                    }
                    auto id = parse_ident_name();
                    if (!id) return std::unexpected(std::move(id.error()));
                    return Out(Box<Expr>::of_in(*nodes, std::move(*id)), false);
                  });
}

// A comma or semicolon is consumed. Without one, the member may end at the closing brace, at a
// line break or at the end of input, and that token is left alone. So `{ a: string b: number }` on
// a single line fails at `b`, while the same members on two lines are fine.
PResult<void> SyntaxParser::parse_ts_type_member_semicolon() {
  if (is(TokenKind::Comma) || is(TokenKind::Semicolon)) {
    advance();
    return {};
  }
  if (!cur() || is(TokenKind::CloseBrace) || had_line_break_before_cur()) return {};
  return std::unexpected(expected_error(fixed_token(TokenKind::Semicolon)));
}

PResult<std::optional<TsIndexSignature>> SyntaxParser::try_parse_ts_index_signature(SourcePos start, bool readonly,
                                                                                    bool is_static) {
  using Out = std::optional<TsIndexSignature>;
  if (!is(TokenKind::OpenBracket)) return Out();
  // Tells `[key: string]: T` from the computed name `[key]: T` by the token after the first word:
  // a colon or a comma means an index signature. Nothing is consumed when the answer is no, so
  // parse_ts_property_name can start again at the bracket.
  bool is_index = look_ahead([](SyntaxParser& p) {
    p.advance();
    if (!p.cur_is_unreserved_word()) return false;
    p.advance();
    return p.is(TokenKind::Colon) || p.is(TokenKind::Comma);
  });
  if (!is_index) return Out();
  // Every index signature is reported, yet it is parsed to its end and returned, so that later
  // members can be checked in the same run.
  emit_error(cur_span(), SyntaxErrorKind::ZEKIndexSignature);
  advance();  // '['
  auto name = parse_ident_name();
  if (!name) return std::unexpected(std::move(name.error()));
  // The look-ahead guarantees a comma or a colon here. A comma gets its own report, and parsing
  // goes on as if it had been the colon, with a type expected next.
  if (is(TokenKind::Comma)) {
    advance();
    emit_error(name->span, SyntaxErrorKind::TS1096);
  } else if (is(TokenKind::Colon)) {
    advance();
  }
  cur();
  auto param_ann = parse_ts_type_ann(false, cur_pos());
  if (!param_ann) return std::unexpected(std::move(param_ann.error()));
  // Has to be computed here: after the type, so that last_pos() is its end; before the bracket is
  // consumed; and before `name` is moved from. The parameter's identifier then spans `key: string`
  // and not just `key`.
  SourceSpan param_span = SourceSpan(name->span.lo, last_pos());
  BindingIdent param{std::move(*name), std::move(*param_ann)};
  param.id.span = param_span;
  if (!is(TokenKind::CloseBracket)) return std::unexpected(expected_error(fixed_token(TokenKind::CloseBracket)));
  advance();
  auto ann = try_parse_ts_type_ann();
  if (!ann) return std::unexpected(std::move(ann.error()));
  auto end = parse_ts_type_member_semicolon();
  if (!end) return std::unexpected(std::move(end.error()));
  List<TsFnTypeParam> params;
  params.push_back(TsFnTypeParam(std::move(param)));
  return Out(TsIndexSignature{std::move(params), std::move(*ann), readonly, is_static, span_since(start)});
}

// ---- enums

PResult<Box<TsEnumDecl>> SyntaxParser::parse_ts_enum_decl(SourcePos start, bool is_const) {
  // The word `enum`, and `const` if there was one, must already be consumed. `is_const` is the
  // only trace of the latter in the node, apart from the span that begins at `start`.
  auto id = parse_ts_decl_name();
  if (!id) return std::unexpected(std::move(id.error()));
  if (!is(TokenKind::OpenBrace)) return std::unexpected(expected_error(fixed_token(TokenKind::OpenBrace)));
  advance();
  List<TsEnumMember> members;
  while (!is(TokenKind::CloseBrace)) {
    // Ends an unclosed enum with an error; the loop would otherwise not stop at the end of input.
    ZEK_TRY_V(require_cur());
    SourcePos member_start = cur_pos();
    IdentOrStr name;
    if (is(TokenKind::OpenBracket)) {
      advance();
      auto e = parse_expr();
      if (!e) return std::unexpected(std::move(e.error()));
      // Covers the opening bracket through the end of the expression, without the closing bracket.
      // The expression itself is dropped after the report, and a string name with this span takes
      // its place so that the member can be kept.
      SourceSpan span(member_start, span_of(**e).hi);
      emit_error(span, SyntaxErrorKind::TS1164);
      if (!is(TokenKind::CloseBracket)) return std::unexpected(expected_error(fixed_token(TokenKind::CloseBracket)));
      advance();
      name = IdentOrStr(std::in_place_type<Str>, span, Atom(""), std::nullopt);
    } else if (is(TokenKind::Str)) {
      auto lit = parse_lit();
      if (!lit) return std::unexpected(std::move(lit.error()));
      name = IdentOrStr(std::move(lit->as<Str>()));
    } else if (is(TokenKind::Num)) {
      // The payload and the span are copied before advance(), as both belong to the current token.
      NumPayload p = cur()->as_num();
      SourceSpan span = cur_span();
      advance();
      emit_error(span, SyntaxErrorKind::TS2452);
      // The number is kept as if it had been written as a string. The name `1e3` gets the value
      // `1000` from plain_decimal, while the raw text keeps the original spelling between quotes.
      std::string raw = "\"";
      raw += p.raw.str();
      raw += "\"";
      name = IdentOrStr(std::in_place_type<Str>, span, Atom(plain_decimal(p.value)), SharedText(raw));
    } else {
      auto n = parse_ident_name();
      if (!n) return std::unexpected(std::move(n.error()));
      name = IdentOrStr(std::move(*n));
    }
    std::optional<Box<Expr>> init;
    if (is_assign(AssignOperator::Assign)) {
      advance();
      auto e = parse_assign_expr();
      if (!e) return std::unexpected(std::move(e.error()));
      init = std::move(*e);
    } else if (cur() && !is(TokenKind::Comma) && !is(TokenKind::CloseBrace)) {
      // A missing comma: the stray token stands in for it.
      SourcePos at = cur_pos();
      advance();
      // Puts a comma of zero width in the current slot, so that the comma branch below consumes it
      // like a real one. In `{ A; B }` the `;` is dropped, TS1005 is reported at its position, and
      // `B` is read as the next member.
      cur_slot = SpannedToken{Token(TokenKind::Comma), SourceSpan(at, at), false};
      emit_error(SourceSpan(at, at), SyntaxErrorKind::TS1005);
    }
    members.push_back(TsEnumMember{span_since(member_start), std::move(name), std::move(init)});
    if (is(TokenKind::Comma)) {
      advance();
      continue;
    }
    // Reached when no comma follows the member. The closing brace is left for the advance() after
    // the loop, so the last member needs no trailing comma.
    if (is(TokenKind::CloseBrace)) break;
    if (is(TokenKind::Error)) {
      Error e = cur()->as_error();
      advance();
      return std::unexpected(std::move(e));
    }
    // Reports the missing comma without consuming anything, so in `{ A = 1 B }` the next round
    // reads `B` as a member. At the end of input the next round fails in require_cur.
    emit_error(cur_span(), SyntaxError::expected(&fixed_token(TokenKind::Comma), cur() ? current_token_text() : "EOF"));
  }
  advance();  // '}'
  return Box<TsEnumDecl>::make_in<TsEnumDecl>(*nodes, span_since(start), false, is_const, std::move(*id),
                                              std::move(members));
}

// ---- declarations introduced by words

PResult<std::optional<Decl>> SyntaxParser::parse_ts_expr_stmt(SourcePos start, List<Decorator>&& decorators,
                                                             Ident word) {
  using Out = std::optional<Decl>;
  // The identifier `word` has been consumed, and the current token is the one after it. An empty
  // result means that the word opens no declaration. `w` is a view of the text of `word`, so
  // `word` may be moved only once `w` is no longer needed, as the `global` branch does.
  std::string_view w = word.sym.str();
  // `declare` and what follows it on a later line are two statements.
  if (w == "declare") {
    if (had_line_break_before_cur()) return Out();
    return try_parse_ts_declare(start, std::move(decorators));
  }
  // The dialect has no namespaces: `namespace N` or `module N` (a name, or a module's string, on
  // the word's line) is refused by name rather than read as an expression statement cut short.
  if (!had_line_break_before_cur() && names_module_decl(cur(), word.sym))
    return fail<Out>(Error(SourceSpan(start, cur_span().hi), SyntaxError::with_atom(SyntaxErrorKind::ZEKModuleDecl, word.sym)));
  if (w == "global") {
    // The report comes first, and the block is then parsed anyway, so errors inside it surface
    // too. If no `{` follows, the result is empty.
    emit_error(span_since(start), SyntaxErrorKind::ZEKGlobal);
    if (!is(TokenKind::OpenBrace)) return Out();
    auto block = parse_ts_module_block();
    if (!block) return std::unexpected(std::move(block.error()));
    return Out(Decl(Box<TsModuleDecl>::make_in<TsModuleDecl>(
        *nodes, span_since(start), false, true, IdentOrStr(std::move(word)), TsNamespaceContent(std::move(*block)))));
  }
  // The false says that the word is already consumed and only what follows it has to be judged.
  return parse_ts_decl(start, std::move(decorators), w, false);
}

PResult<std::optional<Decl>> SyntaxParser::try_parse_ts_declare(SourcePos start, List<Decorator>&& decorators) {
  using Out = std::optional<Decl>;
  if (!is_ts()) return Out();
  // A `declare` inside another one is reported, except in declaration files. The test must stand
  // before with_ctx sets in_declare below, or each `declare` would take itself for a nested one.
  if (has(flag::in_declare) && !lexer.syntax().dts()) emit_error(span_since(start), SyntaxErrorKind::TS1038);
  // The declaration parsers build their nodes without knowing about `declare`, so the flag is
  // patched in afterwards, in this one place. A new kind of declaration needs its own case here to
  // be marked.
  auto set_declare = [](Decl& d) {
    switch (d.kind()) {
      case DeclKind::Class: d.as<ClassDecl>().declare = true; break;
      case DeclKind::Fn: d.as<FnDecl>().declare = true; break;
      case DeclKind::Var: d.as<Box<VarDecl>>()->declare = true; break;
      case DeclKind::TsInterface: d.as<Box<TsInterfaceDecl>>()->declare = true; break;
      case DeclKind::TsTypeAlias: d.as<Box<TsTypeAliasDecl>>()->declare = true; break;
      case DeclKind::TsEnum: d.as<Box<TsEnumDecl>>()->declare = true; break;
      case DeclKind::TsModule: d.as<Box<TsModuleDecl>>()->declare = true; break;
    }
  };
  return with_ctx(
      [](LexerContext& c) { c.set(flag::in_declare, true); },
      [&]() -> PResult<Out> {
        const Token* t = cur();
        if (!t) return Out();
        if (t->is(TokenKind::Error)) {
          Error e = t->as_error();
          advance();
          return std::unexpected(std::move(e));
        }
        Out result;
        if (t->is_keyword(Keyword::Function)) {
          auto d = parse_fn_decl(std::move(decorators));
          if (!d) return std::unexpected(std::move(d.error()));
          result = std::move(*d);
        } else if (t->is_keyword(Keyword::Class)) {
          // `start` lies at the `declare`, so the class's span includes that word. The final false
          // means not abstract; parse_ts_decl passes true for `abstract class`.
          auto d = parse_class_decl(start, std::move(decorators), false);
          if (!d) return std::unexpected(std::move(d.error()));
          result = std::move(*d);
        } else if (t->is_keyword(Keyword::Const) && next_is_ident(words::enum_)) {
          // Steps over `const` and `enum`, because parse_ts_enum_decl starts at the name. This
          // branch has to precede the one for variables, which would take the `const` for itself.
          advance();
          advance();
          auto e = parse_ts_enum_decl(start, true);
          if (!e) return std::unexpected(std::move(e.error()));
          result = Decl(std::move(*e));
        } else if (t->is_keyword(Keyword::Const) || t->is_keyword(Keyword::Var) || t->is_keyword(Keyword::Let)) {
          auto v = parse_var_declaration(false);
          if (!v) return std::unexpected(std::move(v.error()));
          result = Decl(std::move(*v));
        } else if (t->is_word() && t->as_word().kind == WordKind::Ident && names_module_decl(peek(), t->as_word().ident)) {
          // As without `declare`: the dialect has no namespaces.
          const Atom word = t->as_word().ident;
          // After this step the current token is the declared name, so the error's span runs from
          // `declare` through the name, as in `declare namespace N`.
          advance();
          return fail<Out>(Error(SourceSpan(start, cur_span().hi), SyntaxError::with_atom(SyntaxErrorKind::ZEKModuleDecl, word)));
        } else if (t->is_word() && t->as_word().kind == WordKind::Ident && t->as_word().ident == words::global) {
          auto id = parse_ident_name();
          if (!id) return std::unexpected(std::move(id.error()));
          std::optional<TsNamespaceContent> body;
          if (is(TokenKind::OpenBrace)) {
            auto block = parse_ts_module_block();
            if (!block) return std::unexpected(std::move(block.error()));
            body = TsNamespaceContent(std::move(*block));
          } else {
            // `global` without a block is accepted with an empty body, but the statement must then
            // end properly.
            auto end = expect_ts_decl_end();
            if (!end) return std::unexpected(std::move(end.error()));
          }
          result = Decl(Box<TsModuleDecl>::make_in<TsModuleDecl>(*nodes, span_since(start), false, true,
                                                                 IdentOrStr(std::move(*id)), std::move(body)));
        } else if (t->is_word()) {
          // Copied into a string of its own, since parse_ts_decl takes a view and moves past this
          // token while still comparing the word.
          std::string word(t->as_word().text());
          auto d = parse_ts_decl(start, std::move(decorators), word, true);
          if (!d) return std::unexpected(std::move(d.error()));
          result = std::move(*d);
        }
        // The result is empty if the token was no word or the word opens no declaration; there is
        // then nothing to mark.
        if (result) set_declare(*result);
        return result;
      });
}

PResult<void> SyntaxParser::expect_ts_decl_end() {
  // Works like the end of a type member, except that a comma does not count. `type A = B` followed
  // by another statement on the same line fails here.
  if (is(TokenKind::Semicolon)) {
    advance();
    return {};
  }
  if (!cur() || is(TokenKind::CloseBrace) || had_line_break_before_cur()) return {};
  return std::unexpected(expected_error(fixed_token(TokenKind::Semicolon)));
}

PResult<std::optional<Decl>> SyntaxParser::parse_ts_decl(SourcePos start, List<Decorator>&& decorators,
                                                        std::string_view word, bool next) {
  using Out = std::optional<Decl>;
  // Used when the word has already been consumed, to decide from the next token whether a
  // declaration follows. `type Foo` gives true; `type = 5` gives false, because `=` is no word,
  // and the word stays an ordinary identifier.
  auto word_guard = [&]() -> PResult<bool> {
    const Token* t = cur();
    if (!t) return false;
    if (t->is(TokenKind::Error)) {
      Error e = t->as_error();
      advance();
      return std::unexpected(std::move(e));
    }
    // The name stands on the line of the word: after a line break the word was a statement.
    if (!t->is_word() || had_line_break_before_cur()) return false;
    const Word& w = t->as_word();
    // A name that is free in this context settles it. For other words, `type in x` gives false and
    // remains an expression, while `type if` gives true so that parse_ts_decl_name can report the
    // reserved name.
    if (!is_reserved_word_token(ctx(), w)) return true;
    // A keyword that no expression can go on with after the word is a reserved name,
    // reported as such (`type if = number`).
    return is_always_reserved(w) && !w.is_keyword(Keyword::In) && !w.is_keyword(Keyword::InstanceOf);
  };
  if (word == "type" || word == "interface" || word == "enum") {
    // After `declare` the word is still the current token, so it is only consumed and the guard is
    // skipped. A missing name is then an error and not an empty result.
    if (next) {
      advance();
    } else {
      auto ok = word_guard();
      if (!ok) return std::unexpected(std::move(ok.error()));
      if (!*ok) return Out();
    }
    if (word == "interface") {
      auto d = parse_ts_interface_decl(start);
      if (!d) return std::unexpected(std::move(d.error()));
      return Out(Decl(std::move(*d)));
    }
    if (word == "enum") {
      auto d = parse_ts_enum_decl(start, false);
      if (!d) return std::unexpected(std::move(d.error()));
      return Out(Decl(std::move(*d)));
    }
    auto id = parse_ts_decl_name();
    if (!id) return std::unexpected(std::move(id.error()));
    std::optional<Box<TsTypeParamDecl>> type_params;
    if (is_binary(BinaryOpToken::Lt)) {
      auto tp = parse_ts_type_params(true, false);
      if (!tp) return std::unexpected(std::move(tp.error()));
      type_params = std::move(*tp);
    }
    auto ty = expect_then_parse_ts_type(fixed_assign_token(AssignOperator::Assign), "=");
    if (!ty) return std::unexpected(std::move(ty.error()));
    // The end is consumed before the node is made, so a closing semicolon falls inside the alias's
    // span.
    auto end = expect_ts_decl_end();
    if (!end) return std::unexpected(std::move(end.error()));
    return Out(Decl(Box<TsTypeAliasDecl>::make_in<TsTypeAliasDecl>(*nodes, span_since(start), false, std::move(*id),
                                                                   std::move(type_params), std::move(*ty))));
  }
  if (word == "abstract") {
    if (next) {
      advance();
    } else {
      const Token* t = cur();
      if (!t) return Out();
      if (t->is(TokenKind::Error)) {
        Error e = t->as_error();
        advance();
        return std::unexpected(std::move(e));
      }
      // Without `class` on the same line, `abstract` is an ordinary identifier. The `class`
      // keyword is only inspected here and left for parse_class_decl to consume.
      if (!t->is_keyword(Keyword::Class) || had_line_break_before_cur()) return Out();
    }
    auto d = parse_class_decl(start, std::move(decorators), true);
    if (!d) return std::unexpected(std::move(d.error()));
    return Out(std::move(*d));
  }
  return Out();
}

PResult<TsModuleBlock> SyntaxParser::parse_ts_module_block() {
  if (!is(TokenKind::OpenBrace)) return std::unexpected(expected_error(fixed_token(TokenKind::OpenBrace)));
  // Taken before the brace is consumed, so the block's span begins at `{`.
  SourcePos start = cur_pos();
  advance();
  auto body = parse_module_items_until_close_brace();
  if (!body) return std::unexpected(std::move(body.error()));
  return TsModuleBlock{span_since(start), std::move(*body)};
}

// Expects the current token to be the name that is being bound. It handles both `import a =
// require("m")` and `import a = B.C`, and the node records which of the two it was in its module
// reference.
PResult<Box<TsImportEqualsDecl>> SyntaxParser::parse_ts_import_equals_decl(SourcePos start, bool is_export,
                                                                          bool is_type_only) {
  auto id = parse_ident_name();
  if (!id) return std::unexpected(std::move(id.error()));
  if (!is_assign(AssignOperator::Assign)) {
    return std::unexpected(expected_error(fixed_assign_token(AssignOperator::Assign)));
  }
  advance();
  TsModuleReference module_ref;
  // `require` is special only with a parenthesis after it. `import a = require.b` therefore falls
  // to the other branch and is read as a dotted name.
  if (is_word_atom(words::require) && next_is(TokenKind::OpenParen)) {
    SourcePos ref_start = cur_pos();
    // The two steps consume `require` and the parenthesis; the argument after them must be a
    // string literal and not some other expression.
    advance();
    advance();
    if (!is(TokenKind::Str)) return std::unexpected(unexpected_error("a string literal"));
    auto lit = parse_lit();
    if (!lit) return std::unexpected(std::move(lit.error()));
    if (!is(TokenKind::CloseParen)) return std::unexpected(expected_error(fixed_token(TokenKind::CloseParen)));
    advance();
    module_ref =
        TsModuleReference(std::in_place_type<TsExternalModuleRef>, span_since(ref_start), std::move(lit->as<Str>()));
  } else {
    auto name = parse_ts_entity_name(false);
    if (!name) return std::unexpected(std::move(name.error()));
    module_ref = TsModuleReference(std::move(*name));
  }
  auto end = expect_ts_decl_end();
  if (!end) return std::unexpected(std::move(end.error()));
  SourceSpan span = span_since(start);
  // Reported once the whole statement has been read, so the span covers all of it. A syntax error
  // further up returns before this, and then that error is given instead. The node is still built
  // and returned after the report.
  emit_error(span, SyntaxErrorKind::ZEKImportEqualDecl);
  return Box<TsImportEqualsDecl>::make_in<TsImportEqualsDecl>(*nodes, span, false, is_export, is_type_only,
                                                              std::move(*id), std::move(module_ref));
}

}  // namespace zek::parser
