// Classes: the class head with its heritage clauses, class bodies and their members.
#include "parser/parser.h"
#include "parser/scratch_list.h"

namespace zek::parser {

namespace {
// Both spellings of the name count, `constructor` and `'constructor'`. A private name or any other
// form of property key gives false, so such members are read as ordinary methods or properties.
bool is_constructor_key(const ClassMemberKey& k) {
  const PropKey* pk = k.get_if<PropKey>();
  if (!pk) return false;
  if (const Ident* i = pk->get_if<Ident>()) return i->sym == words::constructor;
  if (const Str* s = pk->get_if<Str>()) return s->value == words::constructor;
  return false;
}

// A key is either a private name or a PropKey, and the second line relies on that. Callers that
// still need the span take it before they move the key into a node.
SourceSpan key_span_of(const ClassMemberKey& k) {
  if (const PrivateName* p = k.get_if<PrivateName>()) return p->span;
  return span_of(k.as<PropKey>());
}

// Makes a property key out of a word that was already consumed as a possible modifier, such as
// `static` in `static = 1`. The result holds an Ident inside a PropKey, a shape that
// word_named_member counts on when it marks the key optional.
ClassMemberKey word_key(SourceSpan span, std::string_view word) {
  return ClassMemberKey(PropKey(std::in_place_type<Ident>, span, Atom(word), false));
}

// parse_class compares a TypeScript class name with these by exact spelling. A match is recorded
// as TS2414 and the class is still parsed.
constexpr std::string_view kInvalidClassNames[] = {"null",    "void",   "string", "symbol", "boolean", "never",
                                                   "intrinsic", "unknown", "bigint", "number", "object", "any"};
}  // namespace

// ---- classes

PResult<std::pair<Box<Expr>, std::optional<Box<TsTypeParamInstantiation>>>> SyntaxParser::parse_super_class() {
  using R = std::pair<Box<Expr>, std::optional<Box<TsTypeParamInstantiation>>>;
  auto e = ZEK_TRY(parse_lhs_expr());
  // parse_lhs_expr may have read `Base<T>` whole as an instantiation. It is taken apart here, so
  // that the class stores the base expression and its type arguments in separate fields whichever
  // way they were read.
  if (TsInstantiation* inst = e->get_if<TsInstantiation>()) {
    Box<Expr> inner = std::move(inst->expr);
    Box<TsTypeParamInstantiation> args = std::move(inst->type_args);
    return R(std::move(inner), std::move(args));
  }
  // Type arguments that the expression parser left unread are picked up here, giving callers the
  // same pair as the branch above.
  if (is_ts() && is_binary(BinaryOpToken::Lt)) {
    auto args = ZEK_TRY(parse_ts_type_args());
    return R(std::move(e), std::move(args));
  }
  return R(std::move(e), std::nullopt);
}

PResult<std::pair<std::optional<Ident>, Box<Class>>> SyntaxParser::parse_class(SourcePos start,
                                                                                List<Decorator>&& decorators,
                                                                                bool name_required) {
  using R = std::pair<std::optional<Ident>, Box<Class>>;
  // Class code is strict in all its parts, so the flag covers the name and the heritage clauses as
  // well as the body.
  return with_flag(flag::strict, true, [&]() -> PResult<R> {
    ZEK_TRY_V(expect_keyword(Keyword::Class));
    auto name = ZEK_TRY(parse_decl_name(name_required));
    if (is_ts() && name) {
      for (std::string_view bad : kInvalidClassNames)
        if (name->sym == bad) emit_error(name->span, SyntaxErrorKind::TS2414);
    }
    std::optional<Box<TsTypeParamDecl>> type_params;
    if (is_ts() && (is_binary(BinaryOpToken::Lt) || is(TokenKind::JSXTagStart))) {
      // The lexer may have taken the `<` for the start of a JSX tag. The two contexts are popped
      // before the type parameters are read, so that the text after the `<` is lexed as types and
      // not as JSX.
      if (is(TokenKind::JSXTagStart)) {
        lexer.state().pop_context();
        lexer.state().pop_context();
      }
      type_params = ZEK_TRY(with_flag(flag::in_type, true, [&] { return parse_ts_type_params(true, true); }));
    }
    std::optional<Box<Expr>> super_class;
    std::optional<Box<TsTypeParamInstantiation>> super_type_params;
    if (eat_keyword(Keyword::Extends)) {
      auto sc = ZEK_TRY(parse_super_class());
      super_class = std::move(sc.first);
      super_type_params = std::move(sc.second);
      // A class has one superclass. For `class A extends B, C, D` the names C and D are parsed and
      // reported with TS1174 each, and B stays the superclass.
      if (is_ts() && eat(TokenKind::Comma)) {
        auto extra = ZEK_TRY(parse_ts_heritage_clause());
        for (const TsExprWithTypeArgs& x : extra) emit_error(x.span, SyntaxErrorKind::TS1174);
      }
    }
    // A repeated `extends` is reported, then read and thrown away, so that parsing can go on at
    // the next clause. The first superclass stands.
    if (is_keyword(Keyword::Extends)) {
      emit_error(cur_span(), SyntaxErrorKind::TS1172);
      bump();
      ZEK_TRY(parse_super_class());
    }
    List<TsExprWithTypeArgs> implements;
    if (is_ts() && eat_word_atom(words::implements)) {
      implements = ZEK_TRY(parse_ts_heritage_clause());
      // One repeated `implements` list is consumed and dropped after the error. A third one is not
      // handled here and fails at the opening brace expected below.
      if (is_word_atom(words::implements)) {
        emit_error(cur_span(), SyntaxErrorKind::TS1175);
        bump();
        ZEK_TRY(parse_ts_heritage_clause());
      }
    }
    if (is_ts() && is_keyword(Keyword::Extends)) {
      emit_error(cur_span(), SyntaxErrorKind::TS1173);
      bump();
      auto sc = ZEK_TRY(parse_super_class());
      if (!super_class) {
        super_class = std::move(sc.first);
        if (sc.second) super_type_params = std::move(sc.second);
      }
    }
    ZEK_TRY_V(expect(TokenKind::OpenBrace));
    // The flag is set to false as well as to true. A class without `extends` nested in a derived
    // class must not inherit the outer class's permission to call `super()`.
    auto body = ZEK_TRY(with_flag(flag::super_call_allowed, super_class.has_value(), [&] { return parse_class_body(); }));
    // parse_class_body returns normally at the end of input, so the missing brace is dealt with
    // here. If the token stream ended because the nesting or stack limit was hit, that is the
    // error to return; otherwise the missing brace is recorded and the class is still built from
    // the members read.
    if (!cur()) {
      if (stack_exhausted_at) return fail<R>(nesting_error());
      emit_error(cur_span(), SyntaxError::expected(&fixed_token(TokenKind::CloseBrace), "<eof>"));
    } else {
      ZEK_TRY_V(expect(TokenKind::CloseBrace));
    }
    Box<Class> c(Class{span_since(start), std::move(decorators), std::move(body), {}, std::move(super_class), false,
                       std::move(type_params), std::move(super_type_params), std::move(implements)});
    return R(std::move(name), std::move(c));
  });
}

// Runs on a finished class that is not abstract, and looks at its direct members. Classes nested
// in member bodies or initializers are checked when they are parsed themselves.
void SyntaxParser::check_abstract_members(const Class& c) {
  for (const ClassMember& m : c.body) {
    if (const ClassMethod* cm = m.get_if<ClassMethod>()) {
      if (cm->is_abstract) emit_error(cm->span, SyntaxErrorKind::TS1244);
    } else if (const ClassProp* cp = m.get_if<ClassProp>()) {
      if (cp->is_abstract) emit_error(cp->span, SyntaxErrorKind::TS1244);
    }
  }
}

PResult<Decl> SyntaxParser::parse_class_decl(SourcePos start, List<Decorator>&& decorators, bool is_abstract) {
  // A name is demanded here, and the dereference of `r.first` below relies on it. parse_class
  // builds the class as not abstract, so the flag is set afterwards, and the check of abstract
  // members is skipped for a class that may have them.
  auto r = ZEK_TRY(with_flag(flag::in_class_body, true, [&] { return parse_class(start, std::move(decorators), true); }));
  if (is_abstract) r.second->is_abstract = true;
  else check_abstract_members(*r.second);
  return Decl(std::in_place_type<ClassDecl>, std::move(*r.first), false, std::move(r.second));
}

// Two start positions are needed: `export_start` gives the span of the whole export, `class_start`
// that of the class inside it. The name may be missing, as in `export default class {}`.
PResult<ExportDefaultDecl> SyntaxParser::parse_default_class(SourcePos export_start, SourcePos class_start,
                                                             List<Decorator>&& decorators, bool is_abstract) {
  auto r = ZEK_TRY(
      with_flag(flag::in_class_body, true, [&] { return parse_class(class_start, std::move(decorators), false); }));
  if (is_abstract) r.second->is_abstract = true;
  else check_abstract_members(*r.second);
  return ExportDefaultDecl{span_since(export_start),
                           DefaultExportDecl(std::in_place_type<ClassExpr>, std::move(r.first), std::move(r.second))};
}

PResult<Box<Expr>> SyntaxParser::parse_class_expr(SourcePos start, List<Decorator>&& decorators) {
  auto r = ZEK_TRY(with_flag(flag::in_class_body, true, [&] { return parse_class(start, std::move(decorators), false); }));
  // A class expression has no way to be abstract here, so its members are checked without a
  // condition.
  check_abstract_members(*r.second);
  return Box<Expr>::make_in<ClassExpr>(*nodes, std::move(r.first), std::move(r.second));
}

// ---- class bodies

PResult<List<ClassMember>> SyntaxParser::parse_class_body() {
  ScratchList<ClassMember> out(*lists);
  // Counts constructors with a body, not overload signatures: `constructor(a); constructor(a, b)
  // {}` has one body and is accepted. A second body is reported, except inside a `declare`
  // context.
  bool has_ctor_body = false;
  for (;;) {
    const Token* t = cur();
    // The end of input is not an error at this point: the members read so far go back to
    // parse_class, which reports the missing brace. A stream cut off by the nesting or stack limit
    // must fail instead, or a truncated class would pass for a complete one.
    if (!t) {
      if (stack_exhausted_at) return fail<List<ClassMember>>(nesting_error());
      return out.take();
    }
    if (t->kind() == TokenKind::Error) return fail<List<ClassMember>>(bump_take().token.take_error());
    // Stray semicolons become members of their own. The one that ends a property does not get
    // here, because parse_class_prop consumes it.
    if (t->kind() == TokenKind::Semicolon) {
      SourceSpan s = cur_span();
      bump();
      out.emplace_back(EmptyStmt{s});
      continue;
    }
    // The brace is left for parse_class to consume.
    if (t->kind() == TokenKind::CloseBrace) return out.take();
    SourcePos start = cur_pos();
    auto r = with_flag(flag::super_property_allowed, true, [&] { return parse_class_member(start, out); });
    if (!r) return fail<List<ClassMember>>(std::move(r.error()));
    // Reading the last element relies on parse_class_member having added a member whenever it
    // succeeds. A new path there that succeeds without adding one would break this on an empty
    // list, or look at the previous member again.
    if (const Constructor* c = out.back().get_if<Constructor>()) {
      if (c->body && !has(flag::in_declare)) {
        if (has_ctor_body) emit_error(c->span, SyntaxErrorKind::DuplicateConstructor);
        has_ctor_body = true;
      }
    }
  }
}

// Tells whether the word or key just consumed is a complete property name, judging by the current
// token. A plain `=` or a `}` settles it, as do `!` and `:` in TypeScript. With `asi_allowed`, a
// line break or the end of input ends the property too; without it, an explicit `;` is needed.
bool SyntaxParser::is_class_property(bool asi_allowed) {
  const SpannedToken* t = cur_spanned();
  if (t) {
    TokenKind k = t->token.kind();
    if ((k == TokenKind::Assign && t->token.as_assign() == AssignOperator::Assign) || k == TokenKind::CloseBrace) return true;
    if (is_ts() && (k == TokenKind::Bang || k == TokenKind::Colon)) return true;
  }
  if (asi_allowed) return !t || t->token.kind() == TokenKind::Semicolon || t->had_line_break;
  return t && t->token.kind() == TokenKind::Semicolon;
}

// Consumes nothing outside TypeScript. For `public in x`, the first pass stores Public, the second
// reports `in` with TS1274, and the third finds no modifier and returns Public.
PResult<std::optional<AccessModifier>> SyntaxParser::parse_access_modifier() {
  std::optional<AccessModifier> out;
  if (!is_ts()) return out;
  // Variance words where an accessibility may stand are reported and skipped, before or
  // after the accessibility (`public in x`).
  for (;;) {
    SourceSpan at = cur_span();
    // Once an accessibility is found, the other accessibility words are no longer looked for, so a
    // second one is left in the input for the caller.
    auto w = out ? ZEK_TRY(parse_ts_modifier({"in", "out"}, false))
                 : ZEK_TRY(parse_ts_modifier({"public", "protected", "private", "in", "out"}, false));
    if (!w) return out;
    if (*w == "in" || *w == "out") {
      emit_error(at, SyntaxError::with_atom(SyntaxErrorKind::TS1274, Atom(*w)));
      continue;
    }
    out = *w == "public" ? AccessModifier::Public : *w == "protected" ? AccessModifier::Protected : AccessModifier::Private;
  }
}

// No decorator, modifier or other word that parse_class_member reads before a member's name
// can start here (the words it tests one by one: `declare`, `static`, `accessor` and the
// modifier words).
bool SyntaxParser::plain_member_start() {
  const Token* t = cur();
  // False is the cautious answer: it sends the caller through the full prefix reading, which also
  // copes with a member that has no prefix.
  if (!t) return false;
  switch (t->kind()) {
    case TokenKind::At:
    case TokenKind::Error: return false;
    case TokenKind::Word: {
      const Word& w = t->as_word();
      if (w.kind == WordKind::Keyword) return !may_be_modifier(*t);
      if (w.kind != WordKind::Ident) return true;
      // This test must cover each word that parse_class_member reads as a prefix. A modifier added
      // there but missed here would be taken for the member's name on the short path.
      if (word_traits(w.ident) & word_trait::kModifier) return false;
      return w.ident != words::declare && w.ident != words::static_ && w.ident != words::accessor;
    }
    default: return true;
  }
}

// Decides whether a `static` at the end of a line is still a modifier. For `static`, a line break
// and `x = 1`, the word `x` makes this true, so is_class_property gets `asi_allowed` false, sees
// neither `=` nor `;`, and `static` applies to `x`. Before the end of input the answer is false
// and `static` is itself a field.
bool SyntaxParser::member_name_follows() {
  const Token* t = cur();
  if (!t) return false;
  switch (t->kind()) {
    case TokenKind::Word:
    case TokenKind::Str:
    case TokenKind::Num:
    case TokenKind::BigInt:
    case TokenKind::Hash:
    case TokenKind::OpenBracket:
    case TokenKind::OpenBrace:
    case TokenKind::Spread: return true;
    default: return t->is_binary(BinaryOpToken::Mul);
  }
}

// Reads the prefix words first, then tries an index signature, a generator, and last a key whose
// meaning depends on the token after it. The order of those last tests matters: method, then `get`
// or `set`, then property, then `async`. Recoverable mistakes are recorded and the member is kept;
// others fail the parse.
PResult<void> SyntaxParser::parse_class_member(SourcePos start, ScratchList<ClassMember>& out) {
  const bool ts = is_ts();
  List<Decorator> decorators;
  std::optional<SourceSpan> declare_span;
  std::optional<AccessModifier> accessibility;
  std::optional<SourceSpan> static_span;
  bool accessor = false;
  bool is_static = false;
  bool is_abstract = false, readonly = false, is_override = false;
  std::optional<SourceSpan> last_modifier;
  std::optional<SourceSpan> run_static;

  // The lexer can deliver the `<` of a method's type parameters as a JSX tag start, so both tokens
  // are accepted in TypeScript.
  auto starts_method = [&] { return is(TokenKind::OpenParen) || (ts && (is_binary(BinaryOpToken::Lt) || is(TokenKind::JSXTagStart))); };
  // A modifier word that turns out to be the member's name; true when the member was read
  // (and added to `out`).
  auto word_named_member = [&](ClassMemberKey key, bool prop_static, bool keep_declare) -> PResult<bool> {
    if (starts_method()) {
      SourceSpan ks = key_span_of(key);
      ZEK_TRY_V(make_method(out, std::move(key), std::move(decorators), std::nullopt, start, false, false, false,
                            false, false, MethodKind::Method, accessibility, ks));
      return true;
    }
    bool optional = false;
    if (ts && is(TokenKind::Question)) {
      bump();
      optional = true;
    } else if (!is_class_property(true)) {
      // Nothing has been consumed or moved at this point, so the caller can go on with the word as
      // a modifier and with its decorators intact.
      return false;
    }
    if (optional) key.as<PropKey>().as<Ident>().optional = true;
    ZEK_TRY_V(parse_class_prop(out, start, std::move(decorators), accessibility, std::move(key), prop_static, false,
                               optional, false, keep_declare && declare_span.has_value(), false, false));
    return true;
  };

  // Most members start with their name: no decorator and no word that could be a modifier,
  // so the whole prefix reading below would find nothing.
  if (!plain_member_start()) {
    decorators = ZEK_TRY(parse_decorators(false));
    // `declare` is looked for on both sides of the accessibility, so `declare public x` and
    // `public declare x` are both read.
    if (ts && eat_word_atom(words::declare)) declare_span = span_since(start);
    if (ts) accessibility = ZEK_TRY(parse_access_modifier());
    if (ts && !declare_span && eat_word_atom(words::declare)) declare_span = span_since(start);

    if (declare_span) {
      // What follows shows that `declare` is the name, as in `declare = 1`, `declare()` or
      // `declare?: T`. A line break after it also makes it a field of that name, unlike `static`
      // below.
      if (starts_method() || is_class_property(true) || (ts && is(TokenKind::Question))) {
        SourceSpan ks = *declare_span;
        declare_span.reset();
        auto m = ZEK_TRY(word_named_member(word_key(ks, "declare"), false, false));
        if (m) return {};
      }
    }
    if (is_word_atom(words::static_)) {
      static_span = cur_span();
      bump();
    }
    if (ts && is_word_atom(words::accessor)) {
      SourceSpan ws = cur_span();
      bump();
      // The same choice for `accessor`: `accessor = 1` is a field of that name, while `accessor x
      // = 1` falls through and becomes an auto-accessor. A preceding `static` is passed on to the
      // field.
      if (starts_method() || is_class_property(true) || is(TokenKind::Question)) {
        auto m = ZEK_TRY(word_named_member(word_key(ws, "accessor"), static_span.has_value(), true));
        if (m) return {};
      }
      accessor = true;
    }
    // After `static accessor` the word can no longer be the name, and before `{` it opens a static
    // block, so both cases skip this test.
    if (static_span && !accessor && !is(TokenKind::OpenBrace)) {
      // Unlike the other modifiers, `static` stays one across a line break when a member name
      // follows: `static` then `x = 1` on the next line is the static field `x`.
      if (starts_method() || is_class_property(!member_name_follows()) || (ts && is(TokenKind::Question))) {
        SourceSpan ws = *static_span;
        static_span.reset();
        auto m = ZEK_TRY(word_named_member(word_key(ws, "static"), false, true));
        if (m) return {};
      }
    }

    // Modifier run.
    is_static = static_span.has_value();
    if (ts) {
      for (;;) {
        // The span is taken before parse_ts_modifier consumes the word, since the errors below
        // point at the word itself.
        SourceSpan ws = cur_span();
        auto w = ZEK_TRY(parse_ts_modifier({"abstract", "readonly", "override", "static"}, true));
        if (!w) break;
        last_modifier = ws;
        // Reports that modifier `a` must come before modifier `b`. For `override static x` the
        // word `static` is flagged with TS1029, and both modifiers still take effect.
        auto twice = [&](std::string_view a, std::string_view b) {
          emit_error(ws, SyntaxError::with_atoms(SyntaxErrorKind::TS1029, Atom(a), Atom(b)));
        };
        if (*w == "static") {
          if (is_static) emit_error(ws, SyntaxError::with_atom(SyntaxErrorKind::TS1030, Atom("static")));
          is_static = true;
          // Kept apart from `static_span`, which holds a `static` read before this run. Methods
          // take whichever of the two is set, with the earlier one first.
          run_static = ws;
          if (is_override) twice("static", "override");
        } else if (*w == "abstract") {
          if (is_abstract) {
            emit_error(ws, SyntaxError::with_atom(SyntaxErrorKind::TS1030, Atom("abstract")));
          } else {
            is_abstract = true;
            if (is_override) twice("abstract", "override");
          }
        } else if (*w == "override") {
          // The flag is set only when none of the conflicts applies. In `readonly override x` the
          // order is reported and the member is not marked as an override.
          if (is_override) emit_error(ws, SyntaxError::with_atom(SyntaxErrorKind::TS1030, Atom("override")));
          else if (readonly) twice("override", "readonly");
          else if (declare_span) emit_error(ws, SyntaxError::with_atoms(SyntaxErrorKind::TS1243, Atom("override"), Atom("declare")));
          else is_override = true;
        } else {
          if (readonly) emit_error(ws, SyntaxError::with_atom(SyntaxErrorKind::TS1030, Atom("readonly")));
          else readonly = true;
        }
      }
    }
    if (!accessor && ts && eat_word_atom(words::accessor)) accessor = true;

    // Static blocks.
    bool static_block = false;
    // Two ways lead to a static block: `static` is already consumed and `{` is current, or
    // `static` is still the current word and `{` comes next. The second needs the look-ahead,
    // because the word must not be consumed if it turns out to be something else.
    if (is_static && is(TokenKind::OpenBrace)) {
      if (declare_span) emit_error(*declare_span, SyntaxErrorKind::TS1184);
      if (accessibility) emit_error(cur_span(), SyntaxErrorKind::TS1184);
      static_block = true;
    } else if (!is_static && is_word_atom(words::static_) && peek_is(TokenKind::OpenBrace)) {
      if (last_modifier) emit_error(*last_modifier, SyntaxErrorKind::TS1184);
      bump();
      static_block = true;
    }
    if (static_block) {
      if (auto ds = decorators_span(decorators)) emit_error(*ds, SyntaxErrorKind::InvalidLeadingDecorator);
      // A static block is a body of its own: labels and pending literals stay outside it.
      FunctionFields saved = enter_function_fields();
      auto body = with_flag(flag::in_class_field, true, [&] { return parse_block(false); });
      // The outer fields go back before the result is tested, so a block that fails does not leave
      // its own state behind. For the same reason the result above is not unwrapped with ZEK_TRY,
      // which would return too early.
      leave_function_fields(saved);
      if (!body) return fail<void>(std::move(body.error()));
      out.emplace_back(StaticBlock{span_since(start), std::move(*body)});
      return {};
    }
  }

  if (ts && !accessibility && !is_abstract && !is_override && is(TokenKind::OpenBracket)) {
    // The number of errors so far marks where a decorator error belongs. It is inserted there once
    // the signature is known, ahead of errors found inside the signature, which come later in the
    // source.
    const size_t errors_at = lexer.errors().size();
    auto sig = ZEK_TRY(try_parse_ts_index_signature(start, readonly, is_static));
    // An empty result means that the bracket does not open an index signature; it is then read
    // below as a computed key.
    if (sig) {
      if (auto ds = decorators_span(decorators)) report_unplaced_decorators(*ds, errors_at);
      out.emplace_back(std::move(*sig));
      return {};
    }
  }

  // Methods carry the static flag whether `static` came before or among the other modifiers.
  std::optional<SourceSpan> method_static = static_span ? static_span : run_static;

  if (eat_binary(BinaryOpToken::Mul)) {
    auto key = ZEK_TRY(parse_class_member_key());
    SourceSpan ks = key_span_of(key);
    // For a generator, `readonly` and the name `constructor` are recorded as errors and the method
    // is still read. For other methods, `readonly` ends the parse further down.
    if (readonly) emit_error(span_since(start), SyntaxErrorKind::ReadOnlyMethod);
    if (is_constructor_key(key)) emit_error(span_since(start), SyntaxErrorKind::GeneratorConstructor);
    return make_method(out, std::move(key), std::move(decorators), method_static, start, is_abstract, false, is_override,
                       false, true, MethodKind::Method, accessibility, ks);
  }

  // In `readonly: T` or `readonly!: T` the word was consumed as a modifier but is the name. It was
  // the last token read, so `prev_span` still gives its position.
  ZEK_LET(key, readonly && (is(TokenKind::Bang) || is(TokenKind::Colon))
                   ? PResult<ClassMemberKey>(word_key(prev_span, "readonly"))
                   : parse_class_member_key());
  bool is_optional = false;
  if (ts && is(TokenKind::Question)) {
    bump();
    is_optional = true;
    // The `?` is noted on an identifier key as well as in the local flag, because the key node
    // carries its own optional mark.
    if (PropKey* pk = key.get_if<PropKey>())
      if (Ident* id = pk->get_if<Ident>()) id->optional = true;
  }
  SourceSpan ks = key_span_of(key);

  if (starts_method()) {
    if (declare_span) emit_error(*declare_span, SyntaxErrorKind::TS1031);
    if (readonly) return fail<void>(Error(span_since(start), SyntaxErrorKind::ReadOnlyMethod));
    if (!is_constructor_key(key)) {
      return make_method(out, std::move(key), std::move(decorators), method_static, start, is_abstract, is_optional,
                         is_override, false, false, MethodKind::Method, accessibility, ks);
    }
    // Constructors.
    if (ts && is_override)
      emit_error(span_since(start), SyntaxError::with_atom(SyntaxErrorKind::TS1089, Atom("override")));
    if (ts && (is_binary(BinaryOpToken::Lt) || is(TokenKind::JSXTagStart))) {
      if (is(TokenKind::JSXTagStart)) {
        lexer.state().pop_context();
        lexer.state().pop_context();
      }
      SourcePos lt = cur_pos();
      // An empty list `<>` is skipped by hand with two errors, one for the empty list and one for
      // type parameters on a constructor. A filled list is parsed, each parameter is reported, and
      // the list is dropped.
      if (peek() && peek()->is_binary(BinaryOpToken::Gt)) {
        bump();
        bump();
        emit_error(span_since(lt), SyntaxErrorKind::TS1098);
        emit_error(span_since(lt), SyntaxErrorKind::TS1092);
      } else {
        auto tp = ZEK_TRY(with_flag(flag::in_type, true, [&] { return parse_ts_type_params(false, true); }));
        for (const TsTypeParam& p : tp->params) emit_error(p.span, SyntaxErrorKind::TS1092);
      }
    }
    ZEK_TRY_V(expect(TokenKind::OpenParen));
    // The parameters are not yet part of a function body, even when the class itself stands inside
    // one, so that flag is cleared while they are read.
    auto params = ZEK_TRY(with_context(ctx().with(flag::in_function_body, false).with(flag::in_parameters, true),
                                       [&] { return parse_constructor_params(); }));
    ZEK_TRY_V(expect(TokenKind::CloseParen));
    if (ts && is(TokenKind::Colon)) {
      // A return type on a constructor is parsed so that the body after it can be reached, then
      // reported and dropped.
      auto rt = ZEK_TRY(parse_ts_return_type(TokenKind::Colon));
      emit_error(span_of(*rt->type_ann), SyntaxErrorKind::TS1093);
    }
    // The list is simple while each ordinary parameter is a bare identifier: `(a, b)` is simple,
    // `(a, {b})` is not. Entries that are not a Param do not change the result.
    bool simple = true;
    for (const CtorParam& p : params) {
      if (const Param* pp = p.get_if<Param>())
        if (!pp->pat.is<BindingIdent>()) simple = false;
    }
    auto body = ZEK_TRY(parse_fn_body(false, false, simple));
    if (static_span) emit_error(*static_span, SyntaxError::with_atom(SyntaxErrorKind::TS1089, Atom("static")));
    if (is_abstract && last_modifier) emit_error(*last_modifier, SyntaxErrorKind::TS1242);
    // This flag comes from a decorator written as the bare name `@override`. The modifier word was
    // already reported above, and a call such as `@override()` does not count.
    bool ctor_override = false;
    for (const Decorator& d : decorators) {
      if (const Ident* id = d.expr->get_if<Ident>())
        if (id->sym == words::override) ctor_override = true;
    }
    out.emplace_back(Constructor{span_since(start), std::move(key.as<PropKey>()), std::move(params), std::nullopt,
                                 std::move(body), accessibility, is_optional, ctor_override, std::move(decorators)});
    return {};
  }

  // Points into `key`, so it must not be read after the key has been moved into a node.
  const Ident* plain = nullptr;
  if (const PropKey* pk = key.get_if<PropKey>()) plain = pk->get_if<Ident>();
  bool get_or_set = plain && !is_optional && (plain->sym == words::get || plain->sym == words::set);
  // `get` or `set` is an accessor prefix unless the next token shows it to be a field name. A line
  // break alone does not, so `get`, a line break and `x() {}` is a getter. Before `*` it does:
  // `get`, a line break and `*x() {}` is a field followed by a generator.
  if (get_or_set && !is_class_property(false) && !(is_binary(BinaryOpToken::Mul) && had_line_break_before_cur())) {
    MethodKind kind = plain->sym == words::get ? MethodKind::Getter : MethodKind::Setter;
    auto real = ZEK_TRY(parse_class_member_key());
    SourceSpan rs = key_span_of(real);
    if (readonly) emit_error(rs, SyntaxErrorKind::GetterSetterCannotBeReadonly);
    if (is_constructor_key(real)) emit_error(rs, SyntaxErrorKind::ConstructorAccessor);
    return make_method(out, std::move(real), std::move(decorators), method_static, start, is_abstract, is_optional,
                       is_override, false, false, kind, accessibility, rs);
  }
  // Tested ahead of `async` so that `async`, a line break and `x() {}` gives a field named `async`
  // and then a method, not an async method.
  if (is_class_property(true)) {
    return parse_class_prop(out, start, std::move(decorators), accessibility, std::move(key), is_static, accessor,
                            is_optional, readonly, declare_span.has_value(), is_abstract, is_override);
  }
  if (plain && !is_optional && plain->sym == words::async && !had_line_break_before_cur()) {
    bool async_override = is_override;
    if (ts) {
      SourceSpan ws = cur_span();
      // `async override` is in the wrong order; it is reported, but the method still counts as an
      // override.
      auto o = ZEK_TRY(parse_ts_modifier({"override"}, false));
      if (o) {
        emit_error(ws, SyntaxError::with_atoms(SyntaxErrorKind::TS1029, Atom("override"), Atom("async")));
        async_override = true;
      }
    }
    bool is_generator = eat_binary(BinaryOpToken::Mul);
    auto real = ZEK_TRY(parse_class_member_key());
    SourceSpan rs = key_span_of(real);
    if (is_constructor_key(real)) return fail<void>(Error(span_since(start), SyntaxErrorKind::AsyncConstructor));
    if (readonly) return fail<void>(Error(span_since(start), SyntaxErrorKind::ReadOnlyMethod));
    return make_method(out, std::move(real), std::move(decorators), method_static, start, is_abstract, is_optional,
                       async_override, true, is_generator, MethodKind::Method, accessibility, rs);
  }
  // The key is followed by nothing that can continue or end a member, as in `foo bar` on one line.
  return fail<void>(unexpected_error("* for generator, private key, identifier or async"));
}

PResult<void> SyntaxParser::parse_class_prop(ScratchList<ClassMember>& out, SourcePos start,
                                             List<Decorator>&& decorators, std::optional<AccessModifier> accessibility,
                                             ClassMemberKey&& key, bool is_static, bool accessor, bool is_optional,
                                             bool readonly, bool declare, bool is_abstract, bool is_override) {
  // Starts after the name and its `?`, and reads the `!`, the type, the value and the terminator.
  // The key is moved into the node at the end, so its span is taken first.
  SourceSpan ks = key_span_of(key);
  if (is_constructor_key(key)) return fail<void>(Error(ks, SyntaxErrorKind::PropertyNamedConstructor));
  bool is_private = key.is<PrivateName>();
  // Recorded as errors without stopping. The PrivateProp built below has no field for `declare` or
  // `abstract`, so both are dropped.
  if (is_private) {
    if (declare) emit_error(ks, SyntaxError::with_atom(SyntaxErrorKind::PrivateNameModifier, Atom("declare")));
    if (is_abstract) emit_error(ks, SyntaxError::with_atom(SyntaxErrorKind::PrivateNameModifier, Atom("abstract")));
  }
  bool definite = false;
  if (is_ts() && !is_optional && eat(TokenKind::Bang)) definite = true;
  std::optional<Box<TsTypeAnn>> type_ann;
  if (is(TokenKind::Colon)) {
    SourcePos colon = cur_pos();
    type_ann = ZEK_TRY(parse_ts_type_ann(true, colon));
  }
  std::optional<Box<Expr>> value;
  if (is_assign(AssignOperator::Assign)) {
    // An initializer is an expression of its own: `in` is an operator there even when the class
    // stands in a `for` head that forbids it.
    bump();
    value = ZEK_TRY(with_context(ctx().with(flag::in_operator_allowed, true).with(flag::in_class_field, true),
                                 [&] { return parse_assign_expr(); }));
  }
  // A `}` belongs to the class body and stays unread, while a `;` is consumed. Otherwise a line
  // break or the end of input must end the property. If a token follows on the same line, TS1005
  // is recorded and the property is still added.
  if (!is(TokenKind::CloseBrace) && !eat(TokenKind::Semicolon)) {
    const SpannedToken* t = cur_spanned();
    if (t && !t->had_line_break) emit_error(t->span, SyntaxErrorKind::TS1005);
  }
  SourceSpan span = span_since(start);
  // Comes before the private-name branch because an auto-accessor takes either kind of key:
  // `accessor #x` must end up here.
  if (accessor) {
    out.emplace_back(AutoAccessor{span, std::move(key), std::move(value), std::move(type_ann), is_static,
                                  std::move(decorators), accessibility});
    return {};
  }
  if (is_private) {
    out.emplace_back(PrivateProp{span, std::move(key.as<PrivateName>()), std::move(value), std::move(type_ann),
                                 is_static, std::move(decorators), accessibility, is_optional, is_override, readonly,
                                 definite});
    return {};
  }
  if (is_abstract && value) emit_error(span, SyntaxErrorKind::TS1267);
  out.emplace_back(std::in_place_type<ClassProp>, span, std::move(key.as<PropKey>()), std::move(value),
                   std::move(type_ann), is_static, std::move(decorators), accessibility, is_abstract, is_optional,
                   is_override, readonly, declare, definite, std::nullopt, std::nullopt);
  return {};
}

// ---- decorators

void SyntaxParser::report_unplaced_decorators(SourceSpan span, size_t at) {
  // Writes to the error list directly to choose the position, so it applies the conditions for
  // staying silent itself. The index is clamped to the list's end in case the list is now shorter
  // than when `at` was taken.
  if (has(flag::ignore_errors) || lexer.syntax().no_early_errors()) return;
  auto& errs = lexer.errors();
  errs.insert(errs.begin() + std::min(at, errs.size()), Error(span, SyntaxErrorKind::InvalidLeadingDecorator));
}

bool SyntaxParser::takes_decorators(const Stmt& s) {
  const Decl* d = s.get_if<Decl>();
  return d && (d->is<ClassDecl>() || d->is<FnDecl>());
}

// An `export default` counts unless it is an interface, so one with an expression is accepted too.
// A named export needs a class or a function.
bool SyntaxParser::takes_decorators(const ModuleItem& item) {
  if (const Stmt* s = item.get_if<Stmt>()) return takes_decorators(*s);
  const ModuleDecl& m = item.as<ModuleDecl>();
  if (const ExportDecl* e = m.get_if<ExportDecl>()) return e->decl.is<ClassDecl>() || e->decl.is<FnDecl>();
  if (const ExportDefaultDecl* e = m.get_if<ExportDefaultDecl>()) return !e->decl.is<Box<TsInterfaceDecl>>();
  return false;
}

PResult<List<Decorator>> SyntaxParser::parse_decorators_at(bool allow_export) {
  List<Decorator> out;
  while (is(TokenKind::At)) out.push_back(ZEK_TRY(parse_decorator()));
  // Looked at only after a decorator was read; a bare `export` is left to the caller.
  if (!out.empty() && !allow_export && is_keyword(Keyword::Export))
    return fail<List<Decorator>>(Error(cur_span(), SyntaxErrorKind::ExportNotAllowed));
  return out;
}

PResult<Decorator> SyntaxParser::parse_decorator() {
  SourcePos start = cur_pos();
  bump();
  std::optional<Box<Expr>> expr;
  // The call's span begins after the `@`, the decorator's at it. For `@(f)(1)` the call covers
  // `(f)(1)` and the decorator covers the whole text.
  SourcePos expr_start = cur_pos();
  if (eat(TokenKind::OpenParen)) {
    expr = ZEK_TRY(parse_expr());
    ZEK_TRY_V(expect(TokenKind::CloseParen));
  } else {
    Ident id = ZEK_TRY(parse_ident_ref(false, false));
    expr = ZEK_TRY(parse_subscripts(CallTarget(Box<Expr>::of_in(*nodes, Expr(std::move(id)))), false, true));
  }
  bool has_args = false;
  // Type arguments are parsed and dropped, but they commit the decorator to being a call:
  // `@dec<T>` without an argument list fails below.
  if (is_ts() && is_binary(BinaryOpToken::Lt)) {
    ZEK_TRY(parse_ts_type_args());
    has_args = true;
  } else if (is(TokenKind::OpenParen)) {
    has_args = true;
  }
  if (has_args) {
    if (!is(TokenKind::OpenParen)) return fail<Decorator>(expected_error(fixed_token(TokenKind::OpenParen)));
    auto args = ZEK_TRY(parse_args(false));
    expr = Box<Expr>::make_in<CallExpr>(*nodes, span_since(expr_start), CallTarget(std::move(*expr)), std::move(args),
                                        std::nullopt);
  }
  return Decorator{span_since(start), std::move(*expr)};
}

}  // namespace zek::parser
