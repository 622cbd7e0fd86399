// Import and export declarations.
#include "parser/parser.h"

namespace zek::parser {

namespace {
// Parses import and export declarations into module items, covering the standard forms and the
// TypeScript ones such as `import a = ...`, `export =` and type-only names. Both entry points
// switch the context to module code, after which names are judged by strict and module rules, and
// then try the forms in order, because many differ only in their second or third word. Words like
// `type`, `as` and `from` are not reserved, so much of the work lies in telling a modifier from a
// name. Several forms share the readers for the source string and its assertion clause.
Box<Str> str_from(const SpannedToken& t) {
  const StrPayload& s = t.token.as_str();
  return Box<Str>::make<Str>(t.span, s.value, s.raw);
}

// A range test on enumerator order: kinds declared between the two bounds count as type-level, and
// parse_export_declaration goes on after them. Moving or inserting enumerators there changes which
// errors are recoverable.
bool is_type_level_dialect_kind(SyntaxErrorKind k) {
  auto first = static_cast<unsigned>(SyntaxErrorKind::ZEKMappedType);
  auto last = static_cast<unsigned>(SyntaxErrorKind::ZEKGenericParameterDefault);
  auto v = static_cast<unsigned>(k);
  return v >= first && v <= last;
}
}  // namespace

// There is no matching way back here. Strict is set along with module because module code is
// strict by definition, and parse_block_body carries both flags past the end of its list.
void SyntaxParser::enter_module_code() {
  if (!has(flag::module)) set_ctx(ctx().with(flag::module, true).with(flag::strict, true));
}

// Returns an empty optional, with nothing consumed, when the syntax has no such clause or none
// follows, so callers can ask after each source string.
PResult<std::optional<Box<ObjectLit>>> SyntaxParser::parse_import_asserts() {
  if (!(is_ts() || lexer.syntax().has_switch(syntax_switch::allow_import_without_specifiers)))
    return std::optional<Box<ObjectLit>>();
  const SpannedToken* t = cur_spanned();
  // The clause must be on the same line: after `import "a"` and a line break, `assert(x)` is a
  // call in a new statement.
  if (!t || t->had_line_break || !is_word_atom(words::assert)) return std::optional<Box<ObjectLit>>();
  bump();
  auto e = ZEK_TRY(parse_object_lit());
  ObjectLit* o = e->get_if<ObjectLit>();
  if (!o) unreachable("assertion clause is not an object literal");
  // The literal is moved out of the general expression that parse_object_lit gives, so the
  // declaration holds it under its exact type.
  return std::optional<Box<ObjectLit>>(Box<ObjectLit>::of_in(*nodes, std::move(*o)));
}

PResult<Ident> SyntaxParser::parse_imported_binding() {
  // The async and generator flags are cleared so that an imported name is not judged by the rules
  // of a surrounding async function or generator.
  auto b = ZEK_TRY(with_context(ctx().with(flag::in_async, false).with(flag::in_generator, false),
                                [&] { return parse_binding_ident(); }));
  // The explicit move is needed because b.id is a member of a local, which a return statement
  // would otherwise copy.
  return std::move(b.id);
}

PResult<ModuleItem> SyntaxParser::parse_import_declaration() {
  SourcePos start = cur_pos();
  {
    const Token* n = peek();
    // Tested before module mode is entered, so `import("x")` or `import.meta` at the start of a
    // statement does not turn a script into a module.
    if (n && (n->kind() == TokenKind::Dot || n->kind() == TokenKind::OpenParen)) {
      auto e = ZEK_TRY(with_flag(flag::in_operator_allowed, true, [&] { return parse_expr(); }));
      eat(TokenKind::Semicolon);
      return ModuleItem(Stmt(std::in_place_type<ExprStmt>, span_since(start), std::move(e)));
    }
  }
  enter_module_code();
  ZEK_TRY_V(expect_keyword(Keyword::Import));
  // True for a usable name directly before a plain `=`, which marks `import a = ...`. It only
  // looks ahead and consumes nothing, so it can be asked again after `type` has been skipped.
  auto word_then_assign = [&]() {
    const Token* t = cur();
    if (!t || !t->is_word() || is_reserved_word_token(ctx(), t->as_word())) return false;
    const Token* n = peek();
    return n && n->kind() == TokenKind::Assign && n->as_assign() == AssignOperator::Assign;
  };
  if (is_ts() && word_then_assign()) {
    auto d = ZEK_TRY(parse_ts_import_equals_decl(start, false, false));
    return ModuleItem(ModuleDecl(std::move(d)));
  }
  // `import "a"` runs a module for its effects and binds nothing, so the specifier list stays
  // empty.
  if (is(TokenKind::Str)) {
    Box<Str> src = str_from(bump_take());
    auto asserts = ZEK_TRY(parse_import_asserts());
    ZEK_TRY_V(expect_statement_end());
    return ModuleItem(ModuleDecl(ImportDecl{span_since(start), {}, std::move(src), false, std::move(asserts)}));
  }
  bool type_only = false;
  if (is_ts() && is_word_atom(words::type)) {
    const Token* n = peek();
    // In `import type from "a"` and `import type, { b } from "a"` the word `type` is itself the
    // default binding. Before anything else, as in `import type { b }` or `import type b`, it is
    // the modifier.
    bool default_named_type = n && ((n->is_word() && n->as_word().kind == WordKind::Ident && n->as_word().ident == words::from) ||
                                    n->kind() == TokenKind::Comma);
    if (!default_named_type) {
      bump();
      type_only = true;
      if (word_then_assign()) {
        auto d = ZEK_TRY(parse_ts_import_equals_decl(start, false, true));
        return ModuleItem(ModuleDecl(std::move(d)));
      }
    }
  }
  List<ImportSpec> specifiers;
  {
    const Token* t = cur();
    if (t && t->is_word() && !is_reserved_word_token(ctx(), t->as_word())) {
      Ident local = ZEK_TRY(parse_imported_binding());
      // `from` is only looked at here, since the shared check after the specifiers consumes it; a
      // comma is consumed and leads on to the star or brace form.
      if (!is_word_atom(words::from) && !eat(TokenKind::Comma)) return fail<ModuleItem>(expected_error(fixed_token(TokenKind::Comma)));
      // Copied first because the next line moves local while it also needs the span.
      SourceSpan s = local.span;
      specifiers.emplace_back(ImportDefaultSpecifier{s, std::move(local)});
    }
  }
  if (is_binary(BinaryOpToken::Mul)) {
    SourcePos star = cur_pos();
    bump();
    if (!eat_word_atom(words::as)) return fail<ModuleItem>(expected_error(fixed_ident_token("as")));
    Ident local = ZEK_TRY(parse_imported_binding());
    specifiers.emplace_back(ImportStarAsSpecifier{span_since(star), std::move(local)});
  } else if (eat(TokenKind::OpenBrace)) {
    for (;;) {
      const Token* t = cur();
      if (!t) return fail<ModuleItem>(expected_error(fixed_token(TokenKind::CloseBrace)));
      if (t->kind() == TokenKind::Error) return fail<ModuleItem>(bump_take().token.take_error());
      // Testing for the brace before each entry is what admits both the empty list `{}` and a
      // trailing comma, as in `{ a, }`.
      if (eat(TokenKind::CloseBrace)) break;
      specifiers.push_back(ZEK_TRY(parse_import_named_entry(type_only)));
      if (eat(TokenKind::CloseBrace)) break;
      if (eat(TokenKind::Comma)) continue;
      return fail<ModuleItem>(expected_error(fixed_token(TokenKind::Comma)));
    }
  }
  if (!eat_word_atom(words::from)) return fail<ModuleItem>(expected_error(fixed_ident_token("from")));
  ZEK_TRY_V(require_cur());
  if (!is(TokenKind::Str)) return fail<ModuleItem>(unexpected_error("a string literal"));
  Box<Str> src = str_from(bump_take());
  auto asserts = ZEK_TRY(parse_import_asserts());
  ZEK_TRY_V(expect_statement_end());
  return ModuleItem(ModuleDecl(std::in_place_type<ImportDecl>, span_since(start), std::move(specifiers), std::move(src),
                               type_only, std::move(asserts)));
}

// Reads one entry between the braces. The hard part is `type`, which may be a modifier or the
// imported name, so up to four words are read before the entry is decided. An absent imported name
// in the result means that it equals the local one.
PResult<ImportSpec> SyntaxParser::parse_import_named_entry(bool type_only) {
  SourcePos entry_start = cur_pos();
  IdentOrStr name = ZEK_TRY(parse_module_export_name());
  if (Str* s = name.get_if<Str>()) {
    // A string cannot serve as a local name, so `"a-b" as c` is fine and `"a-b"` alone is refused.
    if (!eat_word_atom(words::as))
      return fail<ImportSpec>(Error(s->span, SyntaxError::with_atom(SyntaxErrorKind::ImportBindingIsString, s->value)));
    BindingIdent local = ZEK_TRY(parse_binding_ident());
    return ImportSpec(std::in_place_type<ImportNamedSpecifier>, span_since(entry_start), std::move(local.id),
                      IdentOrStr(std::move(*s)), false);
  }
  Ident n = std::move(name.as<Ident>());
  bool is_type_only = false;
  // A `type` modifier on an entry is reported when the whole import already is type-only, as in
  // `import type { type A }`; the entry is still produced.
  auto check_2206 = [&](SourceSpan at) {
    if (type_only) emit_error(at, SyntaxErrorKind::TS2206);
  };
  if (is_ts() && n.sym == words::type) {
    const Token* t = cur();
    if (t && t->kind() == TokenKind::Error) return fail<ImportSpec>(bump_take().token.take_error());
    if (t && t->is_word()) {
      SourceSpan type_span = n.span;
      // `type A` or `type A as B`: the second word is the real name, and the common ending below
      // deals with the optional `as`.
      if (!is_word_atom(words::as)) {
        Ident w = ZEK_TRY(parse_ident_name());
        is_type_only = true;
        check_2206(type_span);
        n = std::move(w);
      } else {
        Ident a = ZEK_TRY(parse_ident_name());
        const Token* after = cur();
        if (after && after->kind() == TokenKind::Error) return fail<ImportSpec>(bump_take().token.take_error());
        // `{ type as }` imports a type that is called `as`.
        if (!after || !after->is_word()) {
          check_2206(type_span);
          return ImportSpec(std::in_place_type<ImportNamedSpecifier>, span_since(entry_start), std::move(a),
                            std::nullopt, true);
        }
        BindingIdent x = ZEK_TRY(parse_binding_ident());
        // `{ type as x }` is an ordinary import of `type` under the local name x, so no modifier
        // is recorded.
        if (x.id.sym != words::as) {
          return ImportSpec(std::in_place_type<ImportNamedSpecifier>, type_span, std::move(x.id),
                            IdentOrStr(std::move(n)), false);
        }
        const Token* after2 = cur();
        if (after2 && after2->kind() == TokenKind::Error) return fail<ImportSpec>(bump_take().token.take_error());
        // `{ type as as }` is also ordinary: the name `type` is bound locally as `as`.
        if (!after2 || !after2->is_word()) {
          return ImportSpec(std::in_place_type<ImportNamedSpecifier>, span_since(entry_start), std::move(x.id),
                            IdentOrStr(std::move(n)), false);
        }
        // Four words, `{ type as as y }`, can only mean the type `as` bound to y, so the first
        // word is a modifier after all.
        BindingIdent y = ZEK_TRY(parse_binding_ident());
        check_2206(type_span);
        return ImportSpec(std::in_place_type<ImportNamedSpecifier>, type_span, std::move(y.id),
                          IdentOrStr(std::move(a)), true);
      }
    }
  }
  if (eat_word_atom(words::as)) {
    BindingIdent local = ZEK_TRY(parse_binding_ident());
    return ImportSpec(
        ImportNamedSpecifier{span_since(entry_start), std::move(local.id), IdentOrStr(std::move(n)), is_type_only});
  }
  // Without `as` the imported name is also the local binding, so `{ default }` is refused here,
  // while `{ default as d }` has returned above.
  if (is_reserved_atom(ctx(), n.sym)) return fail<ImportSpec>(Error(n.span, SyntaxErrorKind::ReservedWordInImport));
  return ImportSpec(std::in_place_type<ImportNamedSpecifier>, span_since(entry_start), std::move(n), std::nullopt,
                    is_type_only);
}

PResult<std::pair<Box<Str>, std::optional<Box<ObjectLit>>>> SyntaxParser::parse_from_clause() {
  using R = std::pair<Box<Str>, std::optional<Box<ObjectLit>>>;
  if (!eat_word_atom(words::from)) return fail<R>(expected_error(fixed_ident_token("from")));
  ZEK_TRY_V(require_cur());
  if (!is(TokenKind::Str)) return fail<R>(unexpected_error("a string literal"));
  Box<Str> src = str_from(bump_take());
  // An unreadable token after the source string is returned with its own error, before the clause
  // and ending checks could misread it.
  if (is(TokenKind::Error)) return fail<R>(bump_take().token.take_error());
  auto asserts = ZEK_TRY(parse_import_asserts());
  ZEK_TRY_V(expect_statement_end());
  return R(std::move(src), std::move(asserts));
}

// Called after the opening brace and consumes the closing one. It sorts out `type` as
// parse_import_named_entry does, but reads plain names that may be reserved words, since whether a
// local name is legal depends on a `from` that has not been seen yet.
PResult<List<ExportSpec>> SyntaxParser::parse_export_specifiers(bool type_only) {
  List<ExportSpec> out;
  for (;;) {
    const Token* t = cur();
    if (!t) return fail<List<ExportSpec>>(Error(cur_span(), SyntaxError::expected(&fixed_token(TokenKind::CloseBrace), "<eof>")));
    if (t->kind() == TokenKind::Error) return fail<List<ExportSpec>>(bump_take().token.take_error());
    if (eat(TokenKind::CloseBrace)) return out;
    SourcePos spec_start = cur_pos();
    IdentOrStr orig = ZEK_TRY(parse_module_export_name());
    const Ident* oi = orig.get_if<Ident>();
    if (is_ts() && oi && oi->sym == words::type && is_word()) {
      // Copied because oi points into orig, which some branches below move away.
      SourceSpan type_span = oi->span;
      auto check_2207 = [&] {
        if (type_only) emit_error(type_span, SyntaxErrorKind::TS2207);
      };
      // `type A`, with an optional `as` and an exported name that may also be a string.
      if (!is_word_atom(words::as)) {
        Ident x = ZEK_TRY(parse_ident_name());
        check_2207();
        std::optional<IdentOrStr> exported;
        if (eat_word_atom(words::as)) exported = ZEK_TRY(parse_module_export_name());
        out.emplace_back(ExportNamedSpecifier{span_since(spec_start), IdentOrStr(std::move(x)), std::move(exported), true});
      } else {
        Ident a = ZEK_TRY(parse_ident_name());
        // `{ type as }` exports the type called `as`.
        if (!is_word()) {
          check_2207();
          out.emplace_back(ExportNamedSpecifier{span_since(spec_start), IdentOrStr(std::move(a)), std::nullopt, true});
        } else {
          Ident y = ZEK_TRY(parse_ident_name());
          // `{ type as x }` exports the value `type` under the name x, so the entry is not
          // type-only.
          if (y.sym != words::as) {
            out.emplace_back(ExportNamedSpecifier{type_span, std::move(orig), IdentOrStr(std::move(y)), false});
          } else if (!is_word()) {
            // `{ type as as }` exports `type` under the name `as`; only a further word, as in `{
            // type as as z }`, makes the first one a modifier.
            out.emplace_back(ExportNamedSpecifier{type_span, std::move(orig), IdentOrStr(std::move(y)), false});
          } else {
            Ident z = ZEK_TRY(parse_ident_name());
            check_2207();
            out.emplace_back(ExportNamedSpecifier{type_span, IdentOrStr(std::move(a)), IdentOrStr(std::move(z)), true});
          }
        }
      }
    } else {
      std::optional<IdentOrStr> exported;
      if (eat_word_atom(words::as)) exported = ZEK_TRY(parse_module_export_name());
      out.emplace_back(ExportNamedSpecifier{span_since(spec_start), std::move(orig), std::move(exported), false});
    }
    if (eat(TokenKind::CloseBrace)) return out;
    if (eat(TokenKind::Comma)) continue;
    return fail<List<ExportSpec>>(expected_error(fixed_token(TokenKind::Comma)));
  }
}

// Tries the forms from the most specific to the most general: TypeScript declarations, `import`,
// `=` and `as namespace`, then default exports, plain declarations, star exports and the brace
// list. The order matters because the later forms would misread the earlier ones.
PResult<ModuleItem> SyntaxParser::parse_export_declaration(List<Decorator>&& decorators) {
  auto wrap = [](ModuleDecl d) { return ModuleItem(std::move(d)); };
  enter_module_code();
  SourcePos start = cur_pos();
  bump();
  ZEK_TRY_V(require_cur());
  const bool ts = is_ts();
  if (ts && is_word_atom(words::declare)) {
    SourcePos ds = cur_pos();
    bump();
    // The attempt gets a copy of the decorators, because it may yield no declaration, and the
    // class and function forms below then still need them.
    auto d = ZEK_TRY(try_parse_ts_declare(ds, List<Decorator>(decorators)));
    if (d) return wrap(ExportDecl{span_since(start), std::move(*d)});
  }
  if (ts && is_ident_word() && (is_word_atom(words::namespace_) || is_word_atom(words::module_))) {
    // The dialect has no namespaces: the refusal names the form, which the export forms below
    // would take for a missing `{`.
    const bool ns = is_word_atom(words::namespace_);
    bump();
    return fail<ModuleItem>(Error(span_since(start), ns ? SyntaxErrorKind::ZEKExportNamespace : SyntaxErrorKind::ZEKExportModule));
  }
  if (ts && is_ident_word()) {
    // Only these words start a declaration that parse_ts_decl reads; it reads any other
    // word as nothing. None of them is a keyword.
    const Atom& w = cur()->as_word().ident;
    if (w == words::type || w == words::interface || w == words::enum_ || w == words::abstract) {
      // Copied as text because w refers to the current token, which parse_ts_decl moves past while
      // it still uses the word.
      std::string word(w.str());
      // `export type { A }` and `export type * from "a"` have no word after `type`; they are no
      // alias declarations and are left to the export forms below.
      bool skip = word == "type" && !(peek() && peek()->is_word());
      if (!skip) {
        auto d = parse_ts_decl(cur_pos(), List<Decorator>(decorators), word, true);
        // The result has two layers: a failure, a success holding nothing, or a declaration. Only
        // the last ends the export here.
        if (d && *d) return wrap(ExportDecl{span_since(start), std::move(**d)});
        if (!d) {
          // The declaration's own error says what is wrong with it (a reserved name, a missing
          // brace); what the export forms below make of the rest would not.
          if (!is_type_level_dialect_kind(d.error().kind().kind())) return fail<ModuleItem>(std::move(d.error()));
          // A type-level dialect error is recorded, and the forms below then go on from where the
          // declaration stopped.
          emit_error(d.error().span(), d.error().kind());
        }
      }
    }
  }
  if (ts) {
    if (eat_keyword(Keyword::Import)) {
      bool type_only = false;
      if (is_word_atom(words::type)) {
        const Token* n = peek();
        // In `export import type = a` the word `type` is the name being declared, because `=` and
        // not a word follows it.
        if (n && n->is_word() && !is_reserved_word_token(ctx(), n->as_word())) {
          bump();
          type_only = true;
        }
      }
      auto d = ZEK_TRY(parse_ts_import_equals_decl(start, true, type_only));
      return wrap(ModuleDecl(std::move(d)));
    }
    if (is_assign(AssignOperator::Assign)) {
      bump();
      auto e = ZEK_TRY(parse_expr());
      ZEK_TRY_V(expect_statement_end());
      return wrap(TsExportAssignment{span_since(start), std::move(e)});
    }
    if (eat_word_atom(words::as)) {
      if (!eat_word_atom(words::namespace_)) return fail<ModuleItem>(expected_error(fixed_ident_token("namespace")));
      Ident id = ZEK_TRY(parse_ident_ref(false, false));
      ZEK_TRY_V(expect_statement_end());
      return wrap(TsNamespaceExportDecl{span_since(start), std::move(id)});
    }
  }
  // Lies after `export` but before an optional `type`, and gives the span of the `* as ns`
  // specifier, whereas start covers the whole declaration.
  SourcePos start2 = cur_pos();
  bool type_only = false;
  if (ts && eat_word_atom(words::type)) type_only = true;
  // After `export type` only the star and brace forms remain, so default exports and declarations
  // are skipped.
  if (!type_only) {
    if (eat_keyword(Keyword::Default)) {
      if (ts && is_word_atom(words::abstract)) {
        const SpannedToken* n = peek_spanned();
        // Without `class` on the same line, `abstract` is an ordinary name, and `export default
        // abstract` falls through to the expression form.
        if (n && n->token.is_keyword(Keyword::Class) && !n->had_line_break) {
          SourcePos as = cur_pos();
          bump();
          auto d = ZEK_TRY(parse_default_class(start, as, std::move(decorators), true));
          return wrap(std::move(d));
        }
        if (n && n->token.is_word() && n->token.as_word().kind == WordKind::Ident && n->token.as_word().ident == words::interface) {
          // The misplaced `abstract` is reported and skipped, which leaves `interface` as the
          // current word for the next test.
          emit_error(cur_span(), SyntaxErrorKind::TS1242);
          bump();
        }
      }
      if (ts && is_word_atom(words::interface)) {
        SourcePos is = cur_pos();
        bump();
        auto i = ZEK_TRY(parse_ts_interface_decl(is));
        return wrap(ExportDefaultDecl{span_since(start), DefaultExportDecl(std::move(i))});
      }
      if (is_keyword(Keyword::Class)) {
        auto d = ZEK_TRY(parse_default_class(start, cur_pos(), std::move(decorators), false));
        return wrap(std::move(d));
      }
      if (is_word_atom(words::async) && peek_is_keyword(Keyword::Function) && !peek_had_line_break()) {
        auto d = ZEK_TRY(parse_default_async_fn(start, std::move(decorators)));
        return wrap(std::move(d));
      }
      if (is_keyword(Keyword::Function)) {
        auto d = ZEK_TRY(parse_default_fn(start, false, cur_pos(), std::move(decorators)));
        return wrap(std::move(d));
      }
      // Takes one assignment expression, so the comma in `export default a, b` is not consumed and
      // the check for the statement's end refuses it.
      auto e = ZEK_TRY(with_flag(flag::in_operator_allowed, true, [&] { return parse_assign_expr(); }));
      ZEK_TRY_V(expect_statement_end());
      return wrap(ExportDefaultExpr{span_since(start), std::move(e)});
    }
    // The outer optional says whether some declaration form matched at all, the inner result
    // whether it could be read. Empty means that the star and brace forms are still to be tried.
    std::optional<PResult<Decl>> decl;
    if (is_keyword(Keyword::Class)) decl = parse_class_decl(cur_pos(), std::move(decorators), false);
    else if (is_word_atom(words::async) && peek_is_keyword(Keyword::Function) && !peek_had_line_break())
      decl = parse_async_fn_decl(std::move(decorators));
    else if (is_keyword(Keyword::Function)) decl = parse_fn_decl(std::move(decorators));
    else if (ts && is_keyword(Keyword::Const) && peek_is_word_atom(words::enum_)) {
      SourcePos cs = cur_pos();
      bump();
      bump();
      auto e = ZEK_TRY(parse_ts_enum_decl(cs, true));
      decl = Decl(std::move(e));
    } else if (is_keyword(Keyword::Var) || is_keyword(Keyword::Const) ||
               (is_keyword(Keyword::Let) && let_starts_declaration())) {
      auto v = ZEK_TRY(parse_var_declaration(false));
      decl = Decl(std::move(v));
    }
    if (decl) {
      if (!*decl) return fail<ModuleItem>(std::move(decl->error()));
      // The usual export, built in the result.
      return PResult<ModuleItem>(std::in_place,
                                 ModuleDecl(std::in_place_type<ExportDecl>, span_since(start), std::move(**decl)));
    }
  }
  if (is_binary(BinaryOpToken::Mul)) {
    bump();
    if (eat_word_atom(words::as)) {
      IdentOrStr name = ZEK_TRY(parse_module_export_name());
      List<ExportSpec> specs;
      specs.emplace_back(ExportNamespaceSpecifier{span_since(start2), std::move(name)});
      if (!is_word_atom(words::from)) return fail<ModuleItem>(expected_error(fixed_ident_token("from")));
      auto from = ZEK_TRY(parse_from_clause());
      return wrap(NamedExport{span_since(start), std::move(specs), std::move(from.first), type_only, std::move(from.second)});
    }
    auto from = ZEK_TRY(parse_from_clause());
    return wrap(ExportAll{span_since(start), std::move(from.first), type_only, std::move(from.second)});
  }
  if (eat(TokenKind::OpenBrace)) {
    auto specs = ZEK_TRY(parse_export_specifiers(type_only));
    // With a source module the names belong to that module, so strings and reserved words are fine
    // and the checks below do not apply.
    if (is_word_atom(words::from)) {
      auto from = ZEK_TRY(parse_from_clause());
      return wrap(NamedExport{span_since(start), std::move(specs), std::move(from.first), type_only, std::move(from.second)});
    }
    eat(TokenKind::Semicolon);
    // Each string overwrites the last, so the error points at the final one: for `export { "a" as
    // b, "c" as d }` that is "c".
    std::optional<SourceSpan> string_local;
    for (const ExportSpec& s : specs)
      if (const ExportNamedSpecifier* n = s.get_if<ExportNamedSpecifier>())
        if (const Str* st = n->orig.get_if<Str>()) string_local = st->span;
    if (string_local) return fail<ModuleItem>(Error(*string_local, SyntaxErrorKind::ExportBindingIsString));
    // Without `from`, a local name is a reference to a binding of this module, which a
    // reserved word cannot name (`export { default }`, `export { if as x }`).
    for (const ExportSpec& s : specs) {
      const ExportNamedSpecifier* n = s.get_if<ExportNamedSpecifier>();
      const Ident* local = n ? n->orig.get_if<Ident>() : nullptr;
      if (!local || !is_reserved_atom(ctx(), local->sym)) continue;
      // Words that are reserved everywhere, such as `if`, are reported as a missing identifier,
      // the others by name as invalid in strict code. These errors are emitted, so each bad name
      // in the list gets one and the export is still built.
      if (reserved_class(local->sym) == ReservedClass::Always) emit_error(local->span, SyntaxErrorKind::ExpectedIdent);
      else emit_error(local->span, SyntaxError::with_atom(SyntaxErrorKind::InvalidIdentInStrict, local->sym));
    }
    return wrap(NamedExport{span_since(start), std::move(specs), std::nullopt, type_only, std::nullopt});
  }
  // No form matched, and the brace list is the last one tried, so the error asks for its opening
  // brace.
  return fail<ModuleItem>(expected_error(fixed_token(TokenKind::OpenBrace)));
}

}  // namespace zek::parser
