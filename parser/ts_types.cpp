// The type grammar: conditional, function and constructor types, unions (normalised) and
// intersections, type operators, `infer`, array suffixes, the primary types, and type
// annotations with return types and predicates. The dialect reports the forms it does not
// support as recoverable errors and still builds them.
#include <charconv>


#include "ast/span.h"
#include "common/diagnostics.h"
#include "common/numbers.h"
#include "parser/parser.h"

namespace zek::parser {

namespace {

Box<TsType> keyword_type(ast::detail::ThreadState& nodes, SourceSpan span, TsKeywordKind kind) {
  return Box<TsType>::make_in<TsKeywordType>(nodes, span, kind);
}

// Turns the node in `type` into a keyword type, reusing its memory.
Box<TsType> become_keyword_type(Box<TsType> type, SourceSpan span, TsKeywordKind kind) {
  *type = TsType(std::in_place_type<TsKeywordType>, span, kind);
  return type;
}

// Capitalised names that a union normalises to keyword types.
std::optional<TsKeywordKind> capitalised_type_name(const Atom& name) {
  // Only normalize_ts_union_types asks for this, so the mapping applies to members of a union:
  // `Number | null` gives the `number` keyword type, while a lone `Number` stays a type reference.
  if (name == words::Number) return TsKeywordKind::TsNumberKeyword;
  if (name == words::String) return TsKeywordKind::TsStringKeyword;
  if (name == words::Boolean) return TsKeywordKind::TsBooleanKeyword;
  if (name == words::Any) return TsKeywordKind::TsAnyKeyword;
  return std::nullopt;
}

// The keyword type a word names (`any`, `number`, ...).
std::optional<TsKeywordKind> keyword_type_word(const Atom& w) {
  // The masked trait bits hold the kind plus one, so that zero can mean that the word names no
  // keyword type. Bits of 1 give the kind with value 0. simple_type_word reads the same encoding
  // and must change together with this.
  const uint8_t k = word_traits(w) & word_trait::kKeywordTypeMask;
  if (k == 0) return std::nullopt;
  return static_cast<TsKeywordKind>(k - 1);
}

// Recurses down the left side, because a dotted name nests to the left: `a.b.c` is held as `a.b`
// qualified by `c`, so the span runs from the start of `a` to the end of `c`.
SourceSpan entity_span(const TsEntityName& n) {
  if (n.is<Ident>()) return n.as<Ident>().span;
  const TsQualifiedName& q = *n.as<Box<TsQualifiedName>>();
  return SourceSpan(entity_span(q.left).lo, q.right.span.hi);
}

}  // namespace

// ---- conditional and non-conditional types

// A lone word is read (in parse_ts_type) before the context is changed for the descent: the
// flag changed here is one that no token read depends on, and a lone word has no conditional
// type to allow.
PResult<Box<TsType>> SyntaxParser::parse_ts_type_descent(bool extended) {
  // The flag is cleared for every full type, so a type nested inside an `extends` operand, for
  // instance in parentheses, may hold a conditional type of its own again although the operand
  // around it may not.
  return with_ctx(
      [](LexerContext& c) { c.set(flag::conditional_types_disallowed, false); },
      [&]() -> PResult<Box<TsType>> {
        cur();
        SourcePos start = cur_pos();
        // `extended` is the answer of lone_simple_type: the current word is a keyword type or a
        // plain name with something that may extend it. That rules out function types, type
        // operators and leading `|` or `&`, so the checks for them are skipped.
        auto check = extended ? parse_ts_extended_word_type() : parse_ts_non_conditional_type();
        if (!check) return check;
        // An `extends` on a later line does not continue the type; the check type is returned as
        // it is and the word is left for the caller.
        if (!cur() || had_line_break_before_cur() || !is_keyword(Keyword::Extends)) return check;
        advance();
        // The flag tells an `infer` inside the operand who owns the `?`. In `T extends infer U
        // extends X ? A : B` the constraint `X` is kept because the flag is set, and the `?` then
        // belongs to this conditional. Without the flag the constraint would be given up there,
        // since a `?` follows it.
        auto ext = with_ctx([](LexerContext& c) { c.set(flag::conditional_types_disallowed, true); },
                            [&] { return parse_ts_non_conditional_type(); });
        if (!ext) return ext;
        // Once `extends` has been taken there is no way back to the plain check type, so a missing
        // `?` or `:` is a hard error.
        if (!is(TokenKind::Question)) return std::unexpected(expected_error(fixed_token(TokenKind::Question)));
        advance();
        auto true_type = parse_ts_type();
        if (!true_type) return true_type;
        if (!is(TokenKind::Colon)) return std::unexpected(expected_error(fixed_token(TokenKind::Colon)));
        advance();
        // The false branch is a full type, so chains nest to the right: in `A extends B ? C : D
        // extends E ? F : G` the second conditional is the false type of the first.
        auto false_type = parse_ts_type();
        if (!false_type) return false_type;
        // Taken before the operands are moved into the node. The end comes from the false type
        // itself.
        SourceSpan span(start, span_of(**false_type).hi);
        emit_error(span, SyntaxErrorKind::ZEKConditionalType);
        return Box<TsType>::make_in<TsConditionalType>(*nodes, span, std::move(*check), std::move(*ext),
                                                       std::move(*true_type), std::move(*false_type));
      });
}

// An empty optional means that no list starts here and nothing was consumed. An error means that a
// list did start and could not be read; there is no fallback to a `<` operator at this level.
PResult<std::optional<Box<TsTypeParamInstantiation>>> SyntaxParser::parse_ts_type_args_on_line() {
  if (!cur() || had_line_break_before_cur() || !is_binary(BinaryOpToken::Lt))
    return std::optional<Box<TsTypeParamInstantiation>>();
  // A type reads "<" and "=" apart, but "<=" opens no type arguments: it is the comparison
  // after the type (`a as T <= b`).
  if (const SpannedToken* n = peek_spanned(); n && n->token.is(TokenKind::Assign) &&
                                             n->token.as_assign() == AssignOperator::Assign &&
                                             token_span(*n).lo == cur_span().hi)
    return std::optional<Box<TsTypeParamInstantiation>>();
  auto args = parse_ts_type_args();
  if (!args) return std::unexpected(std::move(args.error()));
  return std::optional<Box<TsTypeParamInstantiation>>(std::move(*args));
}

namespace {

// How a word starts a type that lone_simple_type and parse_ts_extended_word_type read: 0
// for none (modifiers, type operators, `infer`, `asserts`, `abstract new`, the names a type
// reference treats apart, and keywords other than `void`), 1 for a plain name, and 2 plus
// the kind for a keyword type.
unsigned simple_type_word(const Word& w) {
  // The result has three ranges. For a keyword type the trait bits are the kind plus one, so
  // adding 1 gives 2 plus the kind: bits of 3 return 4, and the callers get the kind 2 back with
  // `head - 2`. Keyword types are tested first, so a word with that trait never reaches the
  // modifier test.
  if (w.kind == WordKind::Ident) {
    const uint8_t traits = word_traits(w.ident);
    if (traits & word_trait::kKeywordTypeMask) return 1 + (traits & word_trait::kKeywordTypeMask);
    return (traits & (word_trait::kModifier | word_trait::kTypeHead)) ? 0 : 1;
  }
  // `null` and `void` are not identifiers for the lexer and carry no traits here, so their kinds
  // are written out in the same 2-plus-kind form.
  if (w.kind == WordKind::Null) return 2 + static_cast<unsigned>(TsKeywordKind::TsNullKeyword);
  if (w.is_keyword(Keyword::Void)) return 2 + static_cast<unsigned>(TsKeywordKind::TsVoidKeyword);
  return 0;
}

}  // namespace

// Takes a word that is a whole type by itself. An empty result leaves the word as the current
// token and sends the caller to parse_ts_type_descent. `extended` is only ever set to true here,
// so it must be false on entry; it stays false when the word needs the general path, as with `a.b`
// or `keyof T`.
std::optional<Box<TsType>> SyntaxParser::lone_simple_type(bool& extended) {
  const SpannedToken* t = cur_spanned();
  if (!t || !t->token.is_word()) return std::nullopt;
  const Word& w = t->token.as_word();
  const unsigned head = simple_type_word(w);
  if (head == 0) return std::nullopt;
  // The descent enters one more nesting level (the type operators); where that would be
  // refused, it is left to the descent.
  if (!may_nest()) return std::nullopt;
  // What would extend the word: `.` (a qualified name, left to the descent), `<` on the same
  // line (type arguments of a reference), `[` on the same line (array or indexed access),
  // `&`, `|`, and `extends` on the same line (a conditional type).
  // The usual word is followed on its line by a character that begins none of those (`;` `,`
  // `)` `>` `=` `{`...): the word is taken, and the token after it is read at once, under the
  // state in which the look ahead below would have read it.
  switch (char_after_cur()) {
    case ';':
    case ',':
    case ')':
    case ']':
    case '}':
    case '=':
    case '{':
    case '>':
    case '?':
    case ':': {
      // The span is copied and the atom is taken out of the slot before bump(), because `t` points
      // at the current token and says nothing about this word afterwards.
      const SourceSpan span = t->span;
      Box<TsType> type =
          head >= 2 ? keyword_type(*nodes, span, static_cast<TsKeywordKind>(head - 2))
                    : Box<TsType>::make_in<TsTypeRef>(
                          *nodes, span,
                          TsEntityName(std::in_place_type<Ident>, span, cur_slot->token.take_word_atom(), false),
                          std::nullopt);
      bump();
      cur();
      return type;
    }
    default: break;
  }
  // With no token after the word, as at the end of the source, nothing can extend it and it is
  // taken below.
  if (const SpannedToken* n = peek_spanned()) {
    const Token& next = n->token;
    if (next.is(TokenKind::Dot)) return std::nullopt;
    // `&` and `|` continue a type across a line break, while `[`, `extends` and `<` must stand on
    // the word's line. `<` counts only after a plain name, since keyword types take no arguments:
    // in `x as number < y` the type ends at `number` and the `<` is left as a comparison.
    if (next.is_binary(BinaryOpToken::BitAnd) || next.is_binary(BinaryOpToken::BitOr) ||
        (!n->had_line_break && (next.is(TokenKind::OpenBracket) || next.is_keyword(Keyword::Extends) ||
                                (head == 1 && next.is_binary(BinaryOpToken::Lt))))) {
      // This says only that a longer form may follow. For `T <= b` the `<` sets it too;
      // parse_ts_type_args_on_line then declines the `<`, and parse_ts_extended_word_type returns
      // the plain reference to `T`.
      extended = true;
      return std::nullopt;
    }
  }
  const SourceSpan span = t->span;
  if (head >= 2) {
    bump();
    return keyword_type(*nodes, span, static_cast<TsKeywordKind>(head - 2));
  }
  auto type = Box<TsType>::make_in<TsTypeRef>(
      *nodes, span, TsEntityName(std::in_place_type<Ident>, span, cur_slot->token.take_word_atom(), false),
      std::nullopt);
  bump();
  return type;
}

// To be called only after lone_simple_type has set `extended`, with the same word still current:
// the token is not checked for null, and the word is assumed to have a head other than 0. The
// reading joins the general path at the array suffixes, then passes through the intersection and
// union rests, so precedence is the same on both paths.
PResult<Box<TsType>> SyntaxParser::parse_ts_extended_word_type() {
  const SpannedToken* t = cur_spanned();
  const SourceSpan span = t->span;
  const unsigned head = simple_type_word(t->token.as_word());
  // The primary type and its suffixes, at the type operators' nesting level (which
  // lone_simple_type found open).
  PResult<Box<TsType>> first = [&]() -> PResult<Box<TsType>> {
    // The level is held only inside this lambda. Operands after `&` and `|` are read outside it,
    // as on the general path, where parse_ts_type_operator_or_higher has returned before the rest
    // of the list is read.
    NestingLevel operator_level(*this);
    if (head >= 2) {
      bump();
      return parse_ts_array_suffixes_of(keyword_type(*nodes, span, static_cast<TsKeywordKind>(head - 2)), false);
    }
    Ident name{span, t->token.as_word().ident, false};
    bump();
    auto args = parse_ts_type_args_on_line();
    if (!args) return std::unexpected(std::move(args.error()));
    auto ref =
        Box<TsType>::make_in<TsTypeRef>(*nodes, span_since(span.lo), TsEntityName(std::move(name)), std::move(*args));
    return parse_ts_array_suffixes_of(std::move(ref), false);
  }();
  if (!first) return first;
  // The word's own start serves as the start of both lists, as no leading `&` or `|` can stand
  // before it on this path.
  auto operands = parse_ts_intersection_rest(span.lo, std::move(*first));
  if (!operands) return operands;
  // A lone member built from a keyword or a plain name is never widened: widening changes
  // literal types and qualified names alone, and an array's element type one level down.
  return parse_ts_union_rest(span.lo, std::move(*operands), false);
}

// Function and constructor types are tried here first, then a union. A `<` can only open the type
// parameters of a function type. A `(` may open a function type or a parenthesised type, which
// takes a look ahead to settle.
PResult<Box<TsType>> SyntaxParser::parse_ts_non_conditional_type() {
  if (is_binary(BinaryOpToken::Lt)) return parse_ts_fn_or_constructor_type(true);
  if (is(TokenKind::OpenParen)) {
    auto fn = is_ts_start_of_fn_type();
    if (!fn) return std::unexpected(std::move(fn.error()));
    if (*fn) return parse_ts_fn_or_constructor_type(true);
  }
  // `abstract` starts a constructor type only when `new` comes next; otherwise it is an ordinary
  // type name and goes on to the union reading.
  if ((is_word_atom(words::abstract) && next_is_kw(Keyword::New)) || is_keyword(Keyword::New)) {
    return parse_ts_fn_or_constructor_type(false);
  }
  cur();
  SourcePos start = cur_pos();
  // The start was taken before the leading `|`, so the span of `| A | B` covers it. For `| A`
  // alone no union is built and `A` keeps its own span.
  if (is_binary(BinaryOpToken::BitOr)) advance();
  auto first = parse_ts_intersection_type_or_higher();
  if (!first) return first;
  return parse_ts_union_rest(start, std::move(*first), true);
}

// Continues after a first member that is already read, which lets both paths share it. Without a
// `|` the member is returned alone, and `widen` decides whether its literal type is widened.
// Members of a real union are not widened here.
PResult<Box<TsType>> SyntaxParser::parse_ts_union_rest(SourcePos start, Box<TsType> first, bool widen) {
  if (!is_binary(BinaryOpToken::BitOr)) return widen ? widen_lone_member(std::move(first)) : std::move(first);
  List<Box<TsType>> members;
  members.push_back(std::move(first));
  while (is_binary(BinaryOpToken::BitOr)) {
    advance();
    auto next = parse_ts_intersection_type_or_higher();
    if (!next) return next;
    members.push_back(std::move(*next));
  }
  // Under either setting the members stay as written, in their order and with duplicates, and a
  // union node is built in every case.
  if (syntax_switch(syntax_switch::allow_complex_union_type) || lexer.syntax().no_early_errors()) {
    return Box<TsType>::make_in<TsUnionOrIntersectionType>(*nodes, std::in_place_type<TsUnionType>, span_since(start),
                                                           std::move(members));
  }
  List<Box<TsType>> normalised = normalize_ts_union_types(std::move(members));
  // Normalisation can leave a single member: `number | Number` becomes one `number` keyword type.
  // It is returned without a union around it and keeps the span of its first member, not that of
  // the whole text.
  if (normalised.size() == 1) return std::move(normalised[0]);
  return Box<TsType>::make_in<TsUnionOrIntersectionType>(*nodes, std::in_place_type<TsUnionType>, span_since(start),
                                                         std::move(normalised));
}

// Goes down one array level and no further. `'a'[]` becomes `string[]`, but in `'a'[][]` the
// element is itself an array, which widen_ts_literal_type returns unchanged.
Box<TsType> SyntaxParser::widen_lone_member(Box<TsType> type) {
  if (type->is<TsArrayType>()) {
    TsArrayType& arr = type->as<TsArrayType>();
    arr.elem_type = widen_ts_literal_type(std::move(arr.elem_type));
    return type;
  }
  return widen_ts_literal_type(std::move(type));
}

// Decides between a function type and a parenthesised type from the first tokens after `(`,
// without reading the whole parameter list. The callback can only answer yes or no, so an error
// met while reading a modifier is carried out in `failure` and returned afterwards.
PResult<bool> SyntaxParser::is_ts_start_of_fn_type() {
  std::optional<Error> failure;
  bool answer = look_ahead([&](SyntaxParser& p) {
    p.advance();  // '('
    // `()` and `(...` cannot start a parenthesised type, so these two settle the question at once.
    if (p.is(TokenKind::CloseParen) || p.is(TokenKind::Spread)) return true;
    auto m = p.eat_access_modifier();
    if (!m) {
      failure = std::move(m.error());
      return false;
    }
    if (p.cur_is_unreserved_word()) {
      p.advance();
    } else if (p.is_keyword(Keyword::This)) {
      p.advance();
    } else if (p.is(TokenKind::OpenBrace) || p.is(TokenKind::OpenBracket)) {
      // A pattern that cannot be read only means that this is no parameter list, so the error is
      // dropped. The text is read again as a type, which reports its own errors.
      auto pat = p.parse_binding_pat_or_ident();
      if (!pat) return false;
    } else {
      return false;
    }
    // After a parameter name or pattern these tokens can only belong to a parameter list, as in
    // `(a: T`, `(a, b`, `(a?` or `(a = 1`.
    if (p.is(TokenKind::Colon) || p.is(TokenKind::Comma) || p.is(TokenKind::Question) ||
        p.is_assign(AssignOperator::Assign)) {
      return true;
    }
    // One bare name in parentheses fits both readings, and only the arrow tells them apart: `(a)
    // => void` is a function type, `(A)` and `(A)[]` are not. `({ a: string })` also comes here,
    // since its braces can be read as a pattern, and the missing arrow makes it a type.
    if (p.is(TokenKind::CloseParen)) {
      p.advance();
      return p.is(TokenKind::Arrow);
    }
    return false;
  });
  if (failure) return std::unexpected(std::move(*failure));
  return answer;
}

// Reads both forms, which differ only in the optional `abstract` and the `new` at the front. The
// start is taken before those words, so the span covers them.
PResult<Box<TsType>> SyntaxParser::parse_ts_fn_or_constructor_type(bool is_fn_type) {
  cur();
  SourcePos start = cur_pos();
  bool is_abstract = false;
  if (!is_fn_type) {
    if (is_word_atom(words::abstract)) {
      advance();
      is_abstract = true;
    }
    if (!is_keyword(Keyword::New)) return std::unexpected(expected_error(fixed_keyword_token(Keyword::New)));
    advance();
  }
  auto head = parse_ts_signature_head();
  if (!head) return std::unexpected(std::move(head.error()));
  auto& type_params = head->type_params;
  auto params = &head->params;
  // Read as a return type and not as a plain type, so that a predicate may follow the arrow, as in
  // `(x: A) => x is B`.
  auto rt = parse_ts_return_type(TokenKind::Arrow);
  if (!rt) return std::unexpected(std::move(rt.error()));
  if (is_fn_type) {
    return Box<TsType>::make_in<TsFnOrConstructorType>(*nodes, std::in_place_type<TsFnType>, span_since(start),
                                                       std::move(*params), std::move(type_params), std::move(*rt));
  }
  return Box<TsType>::make_in<TsFnOrConstructorType>(*nodes, std::in_place_type<TsConstructorType>, span_since(start),
                                                     std::move(*params), std::move(type_params), std::move(*rt),
                                                     is_abstract);
}

// Works as the union level does: a leading `&` is skipped after the start is taken, so it lies in
// the span of an intersection but leaves no trace around a lone operand. Being called for each
// union member, it makes `&` bind tighter than `|`.
PResult<Box<TsType>> SyntaxParser::parse_ts_intersection_type_or_higher() {
  cur();
  SourcePos start = cur_pos();
  if (is_binary(BinaryOpToken::BitAnd)) advance();
  auto first = parse_ts_type_operator_or_higher();
  if (!first) return first;
  return parse_ts_intersection_rest(start, std::move(*first));
}

PResult<Box<TsType>> SyntaxParser::parse_ts_intersection_rest(SourcePos start, Box<TsType> first) {
  // A lone operand is returned as written: widening belongs to a lone union member, so
  // that the members of `'a' | 'b'` keep their literal types.
  if (!is_binary(BinaryOpToken::BitAnd)) return first;
  List<Box<TsType>> operands;
  operands.push_back(std::move(first));
  while (is_binary(BinaryOpToken::BitAnd)) {
    advance();
    auto next = parse_ts_type_operator_or_higher();
    if (!next) return next;
    operands.push_back(std::move(*next));
  }
  SourceSpan span = span_since(start);
  // Without these settings the intersection is reported, yet the node is still built from all
  // operands and parsing goes on.
  if (!syntax_switch(syntax_switch::allow_complex_union_type) && !lexer.syntax().no_early_errors()) {
    emit_error(span, SyntaxErrorKind::ZEKIntersectionType);
  }
  return Box<TsType>::make_in<TsUnionOrIntersectionType>(*nodes, std::in_place_type<TsIntersectionType>, span,
                                                         std::move(operands));
}

PResult<Box<TsType>> SyntaxParser::parse_ts_type_operator_or_higher() {
  // Prefix operators recurse into this method, so a long run such as `keyof keyof keyof T` deepens
  // the stack with each word. The limit is checked before the level is entered.
  if (!may_nest()) [[unlikely]] return std::unexpected(nesting_refused());
  NestingLevel depth_scope(*this);
  const SpannedToken* head = cur_spanned();
  // A token that is neither a type operator, `infer` nor a modifier word goes straight to
  // the primary type and its suffixes.
  if (head && head->token.kind() != TokenKind::Error && !may_be_modifier(head->token) &&
      !(head->token.is_word() && head->token.as_word().kind == WordKind::Ident &&
        (word_traits(head->token.as_word().ident) & word_trait::kTypeHead))) {
    return parse_ts_array_suffixes(false);
  }
  SourcePos start = cur_pos();
  std::optional<TsTypeOperatorOp> op;
  if (is_word_atom(words::keyof)) op = TsTypeOperatorOp::KeyOf;
  else if (is_word_atom(words::unique)) op = TsTypeOperatorOp::Unique;
  else if (is_word_atom(words::readonly)) op = TsTypeOperatorOp::ReadOnly;
  // The error covers the operator word alone and is emitted before the operand is read. The
  // operand recurses to this same level and so takes its array suffixes along: `keyof T[]` is
  // `keyof` applied to `T[]`.
  if (op) {
    emit_error(cur_span(), SyntaxErrorKind::ZEKTypeOperator);
    advance();
    auto operand = parse_ts_type_operator_or_higher();
    if (!operand) return operand;
    return Box<TsType>::make_in<TsTypeOperator>(*nodes, span_since(start), *op, std::move(*operand));
  }
  if (is_word_atom(words::infer)) {
    advance();
    auto name = parse_ident_name();
    if (!name) return std::unexpected(std::move(name.error()));
    std::optional<Box<TsType>> constraint;
    if (is_ts()) {
      // The `extends` after the name may be a constraint or the start of a conditional type whose
      // check type is this `infer`, so it is read on trial. In `(infer U extends X ? A : B)` the
      // parentheses have cleared the flag and a `?` follows `X`: the empty result drops the trial,
      // and parse_ts_type_descent reads the `extends` instead.
      constraint = try_parse_ts<Box<TsType>>([](SyntaxParser& p) -> PResult<std::optional<Box<TsType>>> {
        if (!p.is_keyword(Keyword::Extends)) return std::optional<Box<TsType>>();
        p.advance();
        auto c = p.parse_ts_non_conditional_type();
        if (!c) return std::unexpected(std::move(c.error()));
        if (p.has(flag::conditional_types_disallowed) || !p.is(TokenKind::Question)) {
          return std::optional<Box<TsType>>(std::move(*c));
        }
        return std::optional<Box<TsType>>();
      });
    }
    SourceSpan span = span_since(start);
    emit_error(span, SyntaxErrorKind::ZEKInferType);
    SourceSpan name_span = name->span;
    return Box<TsType>::of_in(*nodes, TsInferType{span, TsTypeParam{name_span, std::move(*name), false, false, false,
                                                                    std::move(constraint), std::nullopt}});
  }
  auto readonly = parse_ts_modifier({"readonly"}, false);
  if (!readonly) return std::unexpected(std::move(readonly.error()));
  return parse_ts_array_suffixes(readonly->has_value());
}

PResult<Box<TsType>> SyntaxParser::parse_ts_array_suffixes(bool readonly) {
  auto ty = parse_ts_non_array_type();
  if (!ty) return ty;
  return parse_ts_array_suffixes_of(std::move(*ty), readonly);
}

PResult<Box<TsType>> SyntaxParser::parse_ts_array_suffixes_of(Box<TsType> primary, bool readonly) {
  Box<TsType> result = std::move(primary);
  // A `[` on the next line is not a suffix; it may begin something else, such as a computed
  // member. Each round wraps the type built so far, so `T[K][]` becomes an array of the indexed
  // access `T[K]`.
  while (cur() && !had_line_break_before_cur() && is(TokenKind::OpenBracket)) {
    advance();
    // Read from the current result before it is moved into the next node, so every layer starts
    // where the primary type starts.
    SourcePos obj_start = span_of(*result).lo;
    if (is(TokenKind::CloseBracket)) {
      advance();
      result = Box<TsType>::make_in<TsArrayType>(*nodes, span_since(obj_start), std::move(result));
      continue;
    }
    auto index = parse_ts_type();
    if (!index) return index;
    if (!is(TokenKind::CloseBracket)) return std::unexpected(expected_error(fixed_token(TokenKind::CloseBracket)));
    advance();
    result = Box<TsType>::make_in<TsIndexedAccessType>(*nodes, span_since(obj_start), readonly, std::move(result),
                                                       std::move(*index));
  }
  return result;
}

// ---- widening and union normalisation

Box<TsType> SyntaxParser::widen_ts_literal_type(Box<TsType> type) {
  // Either setting turns off all the changes below, including the one for qualified names.
  // parse_ts_type_ref sets the flag while it reads the arguments of one particular type.
  if (has(flag::literal_types_allowed) || syntax_switch(syntax_switch::allow_ts_lit_type)) return type;
  if (const TsLitType* lit = type->get_if<TsLitType>()) {
    switch (lit->lit.kind()) {
      // `lit` points into the node that is about to be overwritten. This works because
      // become_keyword_type takes the span by value, so it is copied before the assignment.
      // Template and bigint literals fall to the default and stay literal types.
      case TsLitKindKind::Number: return become_keyword_type(std::move(type), lit->span, TsKeywordKind::TsNumberKeyword);
      case TsLitKindKind::Str: return become_keyword_type(std::move(type), lit->span, TsKeywordKind::TsStringKeyword);
      case TsLitKindKind::Bool: return become_keyword_type(std::move(type), lit->span, TsKeywordKind::TsBooleanKeyword);
      default: return type;
    }
  }
  if (const TsTypeRef* ref = type->get_if<TsTypeRef>()) {
    if (ref->type_name.is<Box<TsQualifiedName>>()) {
      const TsQualifiedName& q = *ref->type_name.as<Box<TsQualifiedName>>();
      if (q.left.is<Ident>()) {
        std::string_view left = q.left.as<Ident>().sym.str();
        std::string_view right = q.right.sym.str();
        // Applies to names of exactly two parts: with `string` on the left, both `string.String`
        // and `string.LocalString` become the `string` keyword type. A longer name is left alone,
        // because its left part is itself a qualified name.
        if ((left == "DravonixX" || left == "string") && right.size() >= 6 && right.ends_with("String")) {
          return become_keyword_type(std::move(type), ref->span, TsKeywordKind::TsStringKeyword);
        }
      }
    }
  }
  return type;
}

// For `A | Number | 'x' | number | null` the members at 1 and 3 have the same kind, so `firsts`
// holds 1 and 4, and the result is `number`, `null`, `A`, `'x'`. The span of the `number` type is
// that of the word `Number`.
List<Box<TsType>> SyntaxParser::normalize_ts_union_types(List<Box<TsType>> members) {
  // Keyword members first, one per kind in the order of their first appearance (the first
  // member of each kind becomes that keyword type in place), then every other member.
  auto keyword_of = [](const TsType& m) -> std::optional<std::pair<SourceSpan, TsKeywordKind>> {
    if (const TsKeywordType* kw = m.get_if<TsKeywordType>()) return std::pair(kw->span, kw->kind);
    if (const TsTypeRef* ref = m.get_if<TsTypeRef>(); ref && ref->type_name.is<Ident>()) {
      const Ident& id = ref->type_name.as<Ident>();
      if (auto kind = capitalised_type_name(id.sym)) return std::pair(id.span, *kind);
    }
    return std::nullopt;
  };
  // The size relies on TsIntrinsicKeyword having the highest value among the kinds, and `seen` on
  // there being at most 32 of them. A kind added past either limit would break the indexing or the
  // shift.
  constexpr size_t kKinds = static_cast<size_t>(TsKeywordKind::TsIntrinsicKeyword) + 1;
  // Indices of the first member of each kind, in the order of appearance.
  size_t firsts[kKinds];
  size_t kinds = 0;
  uint32_t seen = 0;
  List<bool> keyword_member(members.size());
  for (size_t i = 0; i < members.size(); ++i) {
    auto k = keyword_of(*members[i]);
    if (!k) continue;
    keyword_member[i] = true;
    uint32_t bit = uint32_t{1} << static_cast<unsigned>(k->second);
    // A later member of a kind already seen is still marked in `keyword_member` but gets no entry
    // in `firsts`, so neither of the loops below moves it and it is dropped.
    if (!(seen & bit)) firsts[kinds++] = i;
    seen |= bit;
  }
  size_t others = 0;
  for (size_t i = 0; i < members.size(); ++i) others += !keyword_member[i];
  List<Box<TsType>> out;
  out.reserve(kinds + others);
  for (size_t n = 0; n < kinds; ++n) {
    Box<TsType>& m = members[firsts[n]];
    // The span and kind are worked out again before the member is moved, since the move and the
    // change in place end the old node's contents.
    auto k = keyword_of(*m);
    out.push_back(become_keyword_type(std::move(m), k->first, k->second));
  }
  for (size_t i = 0; i < members.size(); ++i) {
    if (!keyword_member[i]) out.push_back(std::move(members[i]));
  }
  return out;
}

// ---- primary types

PResult<Box<TsType>> SyntaxParser::parse_ts_non_array_type() {
  // Returns an error at the end of the source, which is what lets `t` be used below without a null
  // check.
  ZEK_TRY_V(require_cur());
  cur();
  SourcePos start = cur_pos();
  const Token* t = cur();
  switch (t->kind()) {
    case TokenKind::Word: {
      const Word& w = t->as_word();
      // Only `asserts this` is handled here. `asserts x` is recognised by parse_ts_return_type,
      // and `asserts` without a fitting word after it is read as a type name.
      if (w.kind == WordKind::Ident && w.ident == words::asserts && next_is_kw(Keyword::This)) {
        advance();
        auto this_type = parse_ts_this_type_node();
        if (!this_type) return std::unexpected(std::move(this_type.error()));
        return parse_ts_this_type_predicate(start, true, std::move(*this_type));
      }
      std::optional<TsKeywordKind> kw;
      if (w.kind == WordKind::Ident) kw = keyword_type_word(w.ident);
      else if (w.kind == WordKind::Null) kw = TsKeywordKind::TsNullKeyword;
      else if (w.is_keyword(Keyword::Void)) kw = TsKeywordKind::TsVoidKeyword;
      // A dot after the word makes it the left part of a qualified name, so `string.Foo` goes to
      // parse_ts_type_ref below, while `string` alone is the keyword type. `kw` stays set in the
      // dotted case and is what lets `null` and `void` through to that branch.
      if (kw && !next_is(TokenKind::Dot)) {
        SourceSpan span = cur_span();
        advance();
        return keyword_type(*nodes, span, *kw);
      }
      if (w.kind == WordKind::Ident || kw || w.is_keyword(Keyword::Await) || w.is_keyword(Keyword::Break) ||
          w.is_keyword(Keyword::Yield)) {
        return parse_ts_type_ref();
      }
      if (w.kind == WordKind::True || w.kind == WordKind::False) return parse_ts_lit_type(false);
      if (w.is_keyword(Keyword::This)) {
        auto this_type = parse_ts_this_type_node();
        if (!this_type) return std::unexpected(std::move(this_type.error()));
        // `this is T` is a predicate only when `is` stands on the same line; otherwise `this` is a
        // complete type and the word after it is left alone.
        if (cur() && !had_line_break_before_cur() && is_word_atom(words::is)) {
          return parse_ts_this_type_predicate(start, false, std::move(*this_type));
        }
        return Box<TsType>::of_in(*nodes, std::move(*this_type));
      }
      if (w.is_keyword(Keyword::TypeOf)) return parse_ts_type_query();
      if (w.is_keyword(Keyword::Import)) {
        auto it = parse_ts_import_type();
        if (!it) return std::unexpected(std::move(it.error()));
        return Box<TsType>::of_in(*nodes, std::move(*it));
      }
      break;
    }
    case TokenKind::Str:
    case TokenKind::Num:
    case TokenKind::BigInt: return parse_ts_lit_type(false);
    case TokenKind::Backtick: return parse_ts_tpl_lit_type();
    case TokenKind::Binary:
      if (t->as_binary() == BinaryOpToken::Sub) return parse_ts_lit_type(true);
      break;
    case TokenKind::OpenBrace:
      // The look ahead must come first, because a mapped type and an object type both start with
      // `{` and may both go on with `readonly` or `[`.
      if (is_ts_start_of_mapped_type()) return parse_ts_mapped_type();
      {
        auto members = parse_ts_object_type_members();
        if (!members) return std::unexpected(std::move(members.error()));
        return Box<TsType>::make_in<TsTypeLit>(*nodes, span_since(start), std::move(*members));
      }
    case TokenKind::OpenBracket: return parse_ts_tuple_type();
    // Here a `(` is taken as a parenthesised type, since function types are tried only in
    // parse_ts_non_conditional_type. A function type as a later union member therefore needs
    // parentheses, as in `A | (() => void)`; the inner parse_ts_type then finds it.
    case TokenKind::OpenParen: {
      advance();
      auto inner = parse_ts_type();
      if (!inner) return inner;
      if (!is(TokenKind::CloseParen)) return std::unexpected(expected_error(fixed_token(TokenKind::CloseParen)));
      advance();
      return Box<TsType>::make_in<TsParenthesizedType>(*nodes, span_since(start), std::move(*inner));
    }
    default: break;
  }
  return std::unexpected(unexpected_error(
      "an identifier, void, yield, null, await, break, a string literal, a numeric literal, true, false, `, -, "
      "import, this, typeof, {, [, ("));
}

PResult<Box<TsType>> SyntaxParser::parse_ts_lit_type(bool negative) {
  cur();
  SourcePos start = cur_pos();
  if (negative) {
    advance();
    ZEK_TRY_V(require_cur());
    // Checked before the literal is read, so that the sign is never dropped silently from a string
    // or another literal that cannot be negated.
    if (!is(TokenKind::Num) && !is(TokenKind::BigInt)) {
      return std::unexpected(unexpected_error("numeric literal or bigint literal"));
    }
  }
  auto lit = parse_lit();
  if (!lit) return std::unexpected(std::move(lit.error()));
  TsLitKind kind;
  switch (lit->kind()) {
    case LitKind::Str: kind = TsLitKind(std::move(lit->as<Str>())); break;
    case LitKind::Bool: kind = TsLitKind(std::move(lit->as<Bool>())); break;
    case LitKind::Num: {
      Number n = std::move(lit->as<Number>());
      if (negative) {
        // The value and its source text are negated together. `-1e3` gets the text `-1e3` from the
        // raw `1e3`. With no raw text the value, already negative here, is turned back before
        // display: a 5 is stored as -5 and its text is a minus followed by the display of 5.
        n.value = -n.value;
        std::string raw = "-";
        if (n.raw) raw += n.raw->str();
        else raw += number_display(-n.value);
        n.raw = SharedText(raw);
      }
      kind = TsLitKind(std::move(n));
      break;
    }
    case LitKind::BigInt: {
      // Negated where it lies, then moved: the literal is not read again.
      BigInt& b = lit->as<BigInt>();
      if (negative) {
        // The sign is switched on the value in place. A value whose sign is neither Plus nor Minus
        // keeps it.
        if (b.value->sign == BigIntSign::Plus) b.value->sign = BigIntSign::Minus;
        else if (b.value->sign == BigIntSign::Minus) b.value->sign = BigIntSign::Plus;
        std::string raw = "-";
        if (b.raw) raw += b.raw->str();
        else raw += b.value->to_decimal();
        b.raw = SharedText(raw);
      }
      kind = TsLitKind(std::move(b));
      break;
    }
    default: unreachable("literal type");
  }
  return Box<TsType>::make_in<TsLitType>(*nodes, span_since(start), std::move(kind));
}

PResult<Box<TsType>> SyntaxParser::parse_ts_tpl_lit_type() {
  cur();
  SourcePos start = cur_pos();
  advance();  // '`'
  List<Box<TsType>> types;
  List<TplElement> quasis;
  auto first = parse_tpl_element(false);
  if (!first) return std::unexpected(std::move(first.error()));
  quasis.push_back(std::move(*first));
  // There is always one more text element than there are types. For a template with `a`, then
  // `${T}`, then `b`, the elements are `a` and `b` around the one type `T`. The element marked
  // `tail` ends the loop, so a template without any `${` skips it with a single element.
  while (!quasis.back().tail) {
    if (!is(TokenKind::DollarBrace)) return std::unexpected(expected_error(fixed_token(TokenKind::DollarBrace)));
    advance();
    auto ty = parse_ts_type();
    if (!ty) return ty;
    types.push_back(std::move(*ty));
    if (!is(TokenKind::CloseBrace)) return std::unexpected(expected_error(fixed_token(TokenKind::CloseBrace)));
    advance();
    auto next = parse_tpl_element(false);
    if (!next) return std::unexpected(std::move(next.error()));
    quasis.push_back(std::move(*next));
  }
  if (!is(TokenKind::Backtick)) return std::unexpected(expected_error(fixed_token(TokenKind::Backtick)));
  advance();
  SourceSpan span = span_since(start);
  return Box<TsType>::make_in<TsLitType>(
      *nodes, span, TsLitKind(std::in_place_type<TsTplLitType>, span, std::move(types), std::move(quasis)));
}

// Returned by value and not as a boxed type, so that the caller can still make it either a type or
// the subject of a predicate.
PResult<TsThisType> SyntaxParser::parse_ts_this_type_node() {
  if (!is_keyword(Keyword::This)) return std::unexpected(expected_error(fixed_keyword_token(Keyword::This)));
  SourceSpan span = cur_span();
  advance();
  return TsThisType{span};
}

PResult<TsEntityName> SyntaxParser::parse_ts_entity_name(bool allow_reserved_words) {
  auto first = parse_ident_name();
  if (!first) return std::unexpected(std::move(first.error()));
  // `void` as a name is reported in the gap between it and the next token, and reading goes on
  // with `void` as the identifier. At the end of the source the gap is empty.
  if (first->sym == words::void_) {
    SourcePos end = first->span.hi;
    SourcePos next = cur() ? cur_span().lo : end;
    emit_error(SourceSpan(end, next), SyntaxErrorKind::TS1005);
  }
  TsEntityName entity(std::move(*first));
  while (is(TokenKind::Dot)) {
    advance();
    const Token* t = cur();
    if (t && (t->is(TokenKind::Hash) || t->is_word())) {
      // Applies only to the parts after a dot; the first part is read by parse_ident_name in
      // either case. Type references and `typeof` pass true, the qualifier of an import type
      // passes false.
      auto right = allow_reserved_words ? parse_ident_name() : parse_ident_ref(false, false);
      if (!right) return std::unexpected(std::move(right.error()));
      entity =
          TsEntityName(Box<TsQualifiedName>::make_in<TsQualifiedName>(*nodes, std::move(entity), std::move(*right)));
      continue;
    }
    if (t && t->is(TokenKind::Error)) {
      Error e = t->as_error();
      advance();
      return std::unexpected(std::move(e));
    }
    // A dot with no name after it is reported at a point of zero width, and the name read so far
    // is returned, so `A.` still yields `A`. The dot itself has been consumed.
    SourcePos at = t ? cur_span().lo : last_pos();
    emit_error(SourceSpan(at, at), SyntaxErrorKind::TS1003);
    return entity;
  }
  return entity;
}

PResult<Box<TsType>> SyntaxParser::parse_ts_type_ref() {
  cur();
  SourcePos start = cur_pos();
  // An access modifier before the name is accepted here and reported only at the end, so that the
  // error can cover the whole reference with its type arguments.
  auto modifier = eat_access_modifier();
  if (!modifier) return std::unexpected(std::move(modifier.error()));
  auto name = parse_ts_entity_name(true);
  if (!name) return std::unexpected(std::move(name.error()));
  bool source_map_position = name->is<Ident>() && name->as<Ident>().sym == words::ZEKSourceMapPosition;
  // The flag must be set before the argument list is read, because widening happens while each
  // argument is parsed. With it set, a `1` or `'a'` in the list stays a literal type instead of
  // becoming `number` or `string`.
  if (source_map_position) {
    LexerContext c = lexer.ctx();
    c.set(flag::literal_types_allowed, true);
    lexer.set_context(c);
  }
  auto type_args = parse_ts_type_args_on_line();
  if (!type_args) return std::unexpected(std::move(type_args.error()));
  if (source_map_position) {
    // Cleared, not restored: a nested position type ends the keeping for the outer list too.
    LexerContext c = lexer.ctx();
    c.set(flag::literal_types_allowed, false);
    lexer.set_context(c);
  }
  SourceSpan span = span_since(start);
  if (*modifier) emit_error(span, SyntaxErrorKind::TS2369);
  return Box<TsType>::make_in<TsTypeRef>(*nodes, span, std::move(*name), std::move(*type_args));
}

PResult<Box<TsType>> SyntaxParser::parse_ts_type_query() {
  cur();
  SourcePos start = cur_pos();
  if (!is_keyword(Keyword::TypeOf)) return std::unexpected(expected_error(fixed_keyword_token(Keyword::TypeOf)));
  advance();
  TsQueryTarget target;
  if (is_keyword(Keyword::Import)) {
    auto it = parse_ts_import_type();
    if (!it) return std::unexpected(std::move(it.error()));
    target = TsQueryTarget(std::move(*it));
  } else {
    auto name = parse_ts_entity_name(true);
    if (!name) return std::unexpected(std::move(name.error()));
    target = TsQueryTarget(std::move(*name));
  }
  std::optional<Box<TsTypeParamInstantiation>> type_args;
  if (is_binary(BinaryOpToken::Lt)) {
    auto args = parse_ts_type_args();
    if (!args) return std::unexpected(std::move(args.error()));
    type_args = std::move(*args);
  }
  SourceSpan span = span_since(start);
  bool allowed = false;
  // Only a bare identifier can be exempt from the error. `typeof a.b` and `typeof import('x')` are
  // always reported, whatever their names; the node is built in each case.
  if (const TsEntityName* n = target.get_if<TsEntityName>(); n && n->is<Ident>()) {
    const Atom& sym = n->as<Ident>().sym;
    allowed = sym.str() == "__sfc__" || sym.str() == "__className";
  }
  if (!allowed) emit_error(span, SyntaxErrorKind::ZEKTypeQuery);
  return Box<TsType>::make_in<TsTypeQuery>(*nodes, span, std::move(target), std::move(type_args));
}

PResult<TsImportType> SyntaxParser::parse_ts_import_type() {
  cur();
  SourcePos start = cur_pos();
  advance();  // import
  if (!is(TokenKind::OpenParen)) return std::unexpected(expected_error(fixed_token(TokenKind::OpenParen)));
  advance();
  Str arg;
  if (is(TokenKind::Str)) {
    auto lit = parse_lit();
    if (!lit) return std::unexpected(std::move(lit.error()));
    arg = std::move(lit->as<Str>());
  } else {
    // An argument that is not a string costs exactly one token: it is reported, and an empty
    // string literal with its span goes into the node. `import(foo)` can thus go on, while
    // `import(a.b)` fails at the dot, where `)` is expected.
    ZEK_TRY_V(require_cur());
    SourceSpan span = cur_span();
    advance();
    emit_error(span, SyntaxErrorKind::TS1141);
    arg = Str{span, Atom(""), SharedText("\"\"")};
  }
  if (!is(TokenKind::CloseParen)) return std::unexpected(expected_error(fixed_token(TokenKind::CloseParen)));
  advance();
  std::optional<TsEntityName> qualifier;
  if (is(TokenKind::Dot)) {
    advance();
    auto q = parse_ts_entity_name(false);
    if (!q) return std::unexpected(std::move(q.error()));
    qualifier = std::move(*q);
  }
  auto type_args = parse_ts_type_args_on_line();
  if (!type_args) return std::unexpected(std::move(type_args.error()));
  return TsImportType{span_since(start), std::move(arg), std::move(qualifier), std::move(*type_args)};
}

bool SyntaxParser::is_ts_start_of_mapped_type() {
  return look_ahead([](SyntaxParser& p) {
    p.advance();  // '{'
    // A sign followed by `readonly` settles the answer without looking at the bracket, as
    // parse_ts_mapped_type is the reading that accepts a signed modifier.
    if (p.is_binary(BinaryOpToken::Add) || p.is_binary(BinaryOpToken::Sub)) {
      p.advance();
      return p.is_word_atom(words::readonly);
    }
    if (p.is_word_atom(words::readonly)) p.advance();
    if (!p.is(TokenKind::OpenBracket)) return false;
    p.advance();
    if (!p.cur_is_unreserved_word()) return false;
    p.advance();
    // The word after the name separates the two bracket forms: `{ [K in T]: U }` is a mapped type,
    // `{ [key: string]: U }` an index signature. `{ readonly: T }` has already failed at the
    // missing bracket.
    return p.is_keyword(Keyword::In);
  });
}

PResult<Box<TsType>> SyntaxParser::parse_ts_mapped_type() {
  cur();
  SourcePos start = cur_pos();
  if (!is(TokenKind::OpenBrace)) return std::unexpected(expected_error(fixed_token(TokenKind::OpenBrace)));
  advance();
  static const Token kReadonlyWord = Token::ident(Atom("readonly"));
  std::optional<MappedTypeModifier> readonly;
  if (is_binary(BinaryOpToken::Add) || is_binary(BinaryOpToken::Sub)) {
    // Three states are kept apart besides absence: `+readonly` is Plus, `-readonly` is Minus and a
    // bare `readonly` is True. The `?` after the bracket is stored in the same way.
    readonly = is_binary(BinaryOpToken::Add) ? MappedTypeModifier::Plus : MappedTypeModifier::Minus;
    advance();
    if (!is_word_atom(words::readonly)) return std::unexpected(expected_error(kReadonlyWord));
    advance();
  } else if (is_word_atom(words::readonly)) {
    readonly = MappedTypeModifier::True;
    advance();
  }
  if (!is(TokenKind::OpenBracket)) return std::unexpected(expected_error(fixed_token(TokenKind::OpenBracket)));
  advance();
  cur();
  SourcePos param_start = cur_pos();
  auto name = parse_ident_name();
  if (!name) return std::unexpected(std::move(name.error()));
  // The type after `in` is stored as the constraint of the type parameter, which is how the node
  // holds the key set `T` of `[K in T]`.
  auto constraint = expect_then_parse_ts_type(fixed_keyword_token(Keyword::In), "in");
  if (!constraint) return constraint;
  TsTypeParam param{span_since(param_start), std::move(*name), false, false, false, std::move(*constraint), std::nullopt};
  std::optional<Box<TsType>> name_type;
  if (is_word_atom(words::as)) {
    advance();
    auto nt = parse_ts_type();
    if (!nt) return nt;
    name_type = std::move(*nt);
  }
  if (!is(TokenKind::CloseBracket)) return std::unexpected(expected_error(fixed_token(TokenKind::CloseBracket)));
  advance();
  std::optional<MappedTypeModifier> optional;
  if (is_binary(BinaryOpToken::Add) || is_binary(BinaryOpToken::Sub)) {
    optional = is_binary(BinaryOpToken::Add) ? MappedTypeModifier::Plus : MappedTypeModifier::Minus;
    advance();
    if (!is(TokenKind::Question)) return std::unexpected(expected_error(fixed_token(TokenKind::Question)));
    advance();
  } else if (is(TokenKind::Question)) {
    optional = MappedTypeModifier::True;
    advance();
  }
  auto type_ann = eat_then_parse_ts_type(fixed_token(TokenKind::Colon));
  if (!type_ann) return std::unexpected(std::move(type_ann.error()));
  // A `;` is optional before the closing brace, which is required in every case just below. The
  // line break test therefore only selects the error: a stray token on the same line reports a
  // missing `;`, one on a new line a missing `}`.
  if (is(TokenKind::CloseBrace)) {
  } else if (is(TokenKind::Semicolon)) {
    advance();
  } else if (!(cur() && had_line_break_before_cur())) {
    return std::unexpected(expected_error(fixed_token(TokenKind::Semicolon)));
  }
  if (!is(TokenKind::CloseBrace)) return std::unexpected(expected_error(fixed_token(TokenKind::CloseBrace)));
  advance();
  SourceSpan span = span_since(start);
  emit_error(span, SyntaxErrorKind::ZEKMappedType);
  return Box<TsType>::make_in<TsMappedType>(*nodes, span, readonly, std::move(param), std::move(name_type), optional,
                                            std::move(*type_ann));
}

PResult<Box<TsType>> SyntaxParser::parse_ts_tuple_type() {
  if (!may_nest()) [[unlikely]] return std::unexpected(nesting_refused());
  NestingLevel depth_scope(*this);
  cur();
  SourcePos start = cur_pos();
  advance();  // '['
  List<TsTupleElement> elems;
  // The bracket is tested before each element, so `[]` gives an empty tuple and a trailing comma
  // is accepted.
  while (!is(TokenKind::CloseBracket)) {
    auto el = parse_ts_tuple_element();
    if (!el) return std::unexpected(std::move(el.error()));
    elems.push_back(std::move(*el));
    if (is(TokenKind::CloseBracket)) break;
    if (is(TokenKind::Comma)) {
      advance();
      continue;
    }
    return std::unexpected(expected_error(fixed_token(TokenKind::Comma)));
  }
  advance();  // ']'
  SourceSpan span = span_since(start);
  // Once an element of the form `T?` has been seen, only further optional or rest elements may
  // follow. `[A?, ...B[]]` passes, while `[A?, B]` and `[A?, ...B[], C]` fail, since a rest
  // element does not clear the mark. The failure is returned, not merely emitted, so no tuple is
  // built.
  bool seen_optional = false;
  for (const TsTupleElement& el : elems) {
    if (el.ty->is<TsOptionalType>()) {
      seen_optional = true;
    } else if (!el.ty->is<TsRestType>() && seen_optional) {
      return std::unexpected(Error(span, SyntaxError(SyntaxErrorKind::TsRequiredAfterOptional)));
    }
  }
  return Box<TsType>::make_in<TsTupleType>(*nodes, span, std::move(elems));
}

PResult<TsTupleElement> SyntaxParser::parse_ts_tuple_element() {
  cur();
  SourcePos start = cur_pos();
  std::optional<Pat> label;
  if (is_ts()) {
    // A label looks like a type until its colon, so it is read on trial. In `[string]` the word is
    // read as a name, no colon follows, and the attempt is given up so that `string` is read again
    // as a type below.
    label = try_parse_ts<Pat>([start](SyntaxParser& p) -> PResult<std::optional<Pat>> {
      std::optional<SourceSpan> dot3;
      if (p.is(TokenKind::Spread)) {
        dot3 = p.cur_span();
        p.advance();
      }
      auto id = p.parse_ident_name();
      if (!id) return std::unexpected(std::move(id.error()));
      if (p.is(TokenKind::Question)) {
        p.advance();
        id->optional = true;
        id->span = SourceSpan(id->span.lo, p.last_pos());
      }
      if (!p.is(TokenKind::Colon)) return std::optional<Pat>();
      p.advance();
      Pat ident(BindingIdent{std::move(*id), std::nullopt});
      if (dot3)
        return std::optional<Pat>(Pat(std::in_place_type<RestPat>, p.span_since(start), *dot3,
                                      Box<Pat>::of_in(*p.nodes, std::move(ident)), std::nullopt));
      return std::optional<Pat>(std::move(ident));
    });
  }
  // Reached with the dots still in place only when the trial found no label. For `[...T[]]` it
  // reads the dots and `T`, finds `[`, and goes back to the dots. For `[...xs: T[]]` the label has
  // consumed them and holds them in its RestPat, so the type is read as an ordinary one.
  if (is(TokenKind::Spread)) {
    advance();
    auto ty = parse_ts_type();
    if (!ty) return std::unexpected(std::move(ty.error()));
    auto rest = Box<TsType>::make_in<TsRestType>(*nodes, span_since(start), std::move(*ty));
    return TsTupleElement{span_since(start), std::move(label), std::move(rest)};
  }
  auto ty = parse_ts_type();
  if (!ty) return std::unexpected(std::move(ty.error()));
  Box<TsType> elem = std::move(*ty);
  if (is(TokenKind::Question)) {
    advance();
    elem = Box<TsType>::make_in<TsOptionalType>(*nodes, span_since(start), std::move(elem));
  }
  return TsTupleElement{span_since(start), std::move(label), std::move(elem)};
}

// ---- annotations, return types and predicates

PResult<Box<TsTypeAnn>> SyntaxParser::parse_ts_type_ann(bool eat_colon, SourcePos start) {
  // The flag is set before the colon is passed, so that the tokens of the type are read under it.
  // With `eat_colon` the current token is consumed without a check of its kind, so the caller must
  // already know that it is the colon. `start` comes from the caller and may lie before the type.
  return with_ctx([](LexerContext& c) { c.set(flag::in_type, true); },
                  [&]() -> PResult<Box<TsTypeAnn>> {
                    if (eat_colon) {
                      ZEK_TRY_V(require_cur());
                      advance();
                    }
                    auto ty = parse_ts_type();
                    if (!ty) return std::unexpected(std::move(ty.error()));
                    SourceSpan span(start, span_of(**ty).hi);
                    return Box<TsTypeAnn>::make_in<TsTypeAnn>(*nodes, span, std::move(*ty));
                  });
}

PResult<Box<TsTypeAnn>> SyntaxParser::parse_ts_return_type(TokenKind return_kind) {
  return with_ctx(
      [](LexerContext& c) { c.set(flag::in_type, true); },
      [&]() __attribute__((always_inline)) -> PResult<Box<TsTypeAnn>> {
        cur();
        SourcePos ann_start = cur_pos();
        const Token* t = cur();
        // `return_kind` is the colon of a signature or the arrow of a function type. It must be
        // present; an error token in its place gives its own error instead of the one about the
        // expected token.
        if (t && t->kind() == return_kind) {
          advance();
        } else if (t && t->is(TokenKind::Error)) {
          Error e = t->as_error();
          advance();
          return std::unexpected(std::move(e));
        } else {
          return std::unexpected(Error(cur_span(), SyntaxError::expected(&fixed_token(return_kind), cur_token_debug())));
        }
        cur();
        SourcePos pred_start = cur_pos();
        bool asserts = false;
        // `asserts` is a marker only when another unreserved word follows it; otherwise it is a
        // type name. `this` is no such word, so `asserts this` goes through the plain annotation
        // to parse_ts_non_array_type.
        if (is_word_atom(words::asserts) && next_is_unreserved_word()) {
          advance();
          asserts = true;
        }
        // Asked after `asserts` has been passed, so the current word is the subject in every form.
        // `x is T` sets only `is_form`, `asserts x` only `asserts`, and `asserts x is T` both.
        // When neither holds, nothing but the arrow or colon has been consumed and a plain type is
        // read.
        bool is_form = cur_is_unreserved_word() && next_is_ident(words::is) && !peek_had_line_break();
        if (!asserts && !is_form) return parse_ts_type_ann(false, ann_start);
        auto subject = parse_ident_name();
        if (!subject) return std::unexpected(std::move(subject.error()));
        std::optional<Box<TsTypeAnn>> type_ann;
        if (is_form) {
          advance();  // is
          cur();
          auto ann = parse_ts_type_ann(false, cur_pos());
          if (!ann) return std::unexpected(std::move(ann.error()));
          type_ann = std::move(*ann);
        }
        SourceSpan pred_span = span_since(pred_start);
        emit_error(pred_span, SyntaxErrorKind::ZEKTypePredicate);
        auto pred = Box<TsType>::make_in<TsTypePredicate>(*nodes, pred_span, asserts,
                                                          TsPredicateSubject(std::move(*subject)), std::move(type_ann));
        // The two spans start apart: the annotation begins at the arrow or colon, the predicate at
        // `asserts` or the subject.
        return Box<TsTypeAnn>::make_in<TsTypeAnn>(*nodes, SourceSpan(ann_start, pred_span.hi), std::move(pred));
      });
}

PResult<Box<TsType>> SyntaxParser::parse_ts_this_type_predicate(SourcePos start, bool asserts, TsThisType this_type) {
  std::optional<Box<TsTypeAnn>> type_ann;
  // For `asserts this` the type is optional, and without `is` the annotation stays empty. When
  // `asserts` is false the caller has already seen the `is`. `start` is the caller's, so the span
  // includes a leading `asserts`.
  if (is_word_atom(words::is)) {
    advance();
    cur();
    auto ann = parse_ts_type_ann(false, cur_pos());
    if (!ann) return std::unexpected(std::move(ann.error()));
    type_ann = std::move(*ann);
  }
  SourceSpan span = span_since(start);
  emit_error(span, SyntaxErrorKind::ZEKTypePredicate);
  return Box<TsType>::make_in<TsTypePredicate>(*nodes, span, asserts, TsPredicateSubject(std::move(this_type)),
                                               std::move(type_ann));
}

}  // namespace zek::parser
