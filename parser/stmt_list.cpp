// Statement lists, directives, statement dispatch and the simple statements.
#include "parser/entries.h"
#include "parser/parser.h"
#include "parser/scratch_list.h"

namespace zek::parser {

// Reads statement lists and picks, from the words at the front of each statement, the parser that
// takes it. The list loops read decorators, pass the rest to dispatch_statement and collect
// results until a closing brace, the end of input or a failure; a leading use-strict directive
// turns strict mode on for what follows. Emitted errors are recorded while reading goes on,
// whereas returned errors end the list. The parsers share the context flags, the label stack and
// the pending property errors, and the loops restore the context on leaving, except that module
// mode stays on.
bool SyntaxParser::is_use_strict(const Stmt& s) {
  const ExprStmt* es = s.get_if<ExprStmt>();
  if (!es) return false;
  const Lit* lit = es->expr->get_if<Lit>();
  if (!lit) return false;
  const Str* str = lit->get_if<Str>();
  if (!str || !str->raw) return false;
  // The source spelling is compared, quotes included, and not the string's value, so a literal
  // that merely evaluates to the same text, such as 'use\x20strict', is no directive.
  std::string_view raw = str->raw->str();
  return raw == "\"use strict\"" || raw == "'use strict'";
}

// parse_statement's body, also read in place by the statement-list loop.
inline PResult<Stmt> SyntaxParser::read_statement(bool include_decl, bool top_level) {
  // The one result is returned on every path, so that the statement is built where the
  // caller holds it instead of being moved out of here; the reading returns it straight.
  std::optional<SourceSpan> decorated;
  // Holds how many errors were recorded once the decorators had been read, before the statement
  // adds its own; it is counted only when there are decorators to report on.
  size_t errors_at = 0;
  constexpr size_t kNotDispatched = SIZE_MAX;
  // Keeps its sentinel value on every path that leaves before dispatch (a failed decorator, an
  // import expression, a refused import or export), and the closing reports are then skipped.
  size_t mark = kNotDispatched;
  // The reading sits in a lambda so that the early returns hidden in ZEK_TRY leave only the
  // lambda, and the reports after it still run when the statement fails.
  PResult<Stmt> s = [&]() __attribute__((always_inline)) -> PResult<Stmt> {
    SourcePos start = cur_pos();
    auto decorators = ZEK_TRY(parse_decorators(true));
    // The span is saved here because the decorators themselves are moved into dispatch_statement,
    // while whether the statement can carry them is known only afterwards.
    decorated = decorators_span(decorators);
    errors_at = decorated ? lexer.errors().size() : 0;
    if (is_keyword(Keyword::Import)) {
      const Token* n = peek();
      // `import(...)` and `import.meta` are expressions and so are allowed in a script; an
      // `import` followed by anything else falls to the refusal below.
      if (n && (n->kind() == TokenKind::OpenParen || n->kind() == TokenKind::Dot)) {
        auto e = ZEK_TRY(with_flag(flag::in_operator_allowed, true, [&] { return parse_expr(); }));
        eat(TokenKind::Semicolon);
        return Stmt(std::in_place_type<ExprStmt>, span_since(start), std::move(e));
      }
    }
    if (is_keyword(Keyword::Import) || is_keyword(Keyword::Export)) {
      return fail<Stmt>(Error(cur_span(), SyntaxErrorKind::ImportExportInScript));
    }
    // Entries below this index belong to an enclosing statement that is still being read, so only
    // those added from here on are reported when this one is done.
    mark = pending_assign_props.size();
    // A statement nested in an expression, as in a function body, must not inherit the state of a
    // conditional that surrounds it, so the flag is off while the statement is read.
    return with_flag(flag::conditional_colon_pending, false,
                     [&] { return dispatch_statement(start, include_decl, top_level, std::move(decorators)); });
  }();
  if (mark != kNotDispatched) {
    // Misplaced decorators are reported only for a statement that was read; for a failed one the
    // returned error stands alone. The pending property errors are reported in both cases.
    if (decorated && s && !takes_decorators(*s)) report_unplaced_decorators(*decorated, errors_at);
    report_assign_props(mark);
  }
  return s;
}

void SyntaxParser::report_cover_error(const PendingCoverError& e) {
  static constexpr std::string_view kOneProto = "at most one `__proto__` property in an object literal";
  if (e.proto) emit_error(e.span, SyntaxError::unexpected("__proto__", kOneProto));
  else emit_error(e.span, SyntaxErrorKind::AssignProperty);
}

// Reports the entries from mark to the end and cuts the list back to mark. With a mark of 2 and
// five entries, entries 2, 3 and 4 are reported and the first two stay for the enclosing
// statement.
void SyntaxParser::report_assign_props_slow(size_t mark) {
  for (size_t i = mark; i < pending_assign_props.size(); ++i) report_cover_error(pending_assign_props[i]);
  pending_assign_props.resize(mark);
}

// An ordinary call around read_statement for places that need one statement. With include_decl
// false, as for loop bodies, `let` and `const` are not read as declarations, and a function or
// class is read but reported.
PResult<Stmt> SyntaxParser::parse_statement(bool include_decl, bool top_level) {
  return read_statement(include_decl, top_level);
}

// Reads statements until the end of input or, when braced, through the closing brace, which it
// consumes itself. The opening brace must already be gone. The context found on entry is put back
// on each way out.
PResult<List<Stmt>> SyntaxParser::parse_stmt_list_loop(bool directives_allowed, bool top_level, bool braced) {
  LexerContext saved = ctx();
  ScratchList<Stmt> out(*lists);
  // Only the very first statement is tested as a directive here, so a use-strict string in second
  // place is a plain expression statement.
  bool first = true;
  bool stopped_on_end = false;
  for (;;) {
    const Token* t = cur();
    if (!t) {
      // A missing token can mean that the stack limit stopped the reading and not that the input
      // ended, so this is checked first; otherwise a too deeply nested source would look like a
      // complete one.
      if (stack_exhausted_at) return fail<List<Stmt>>(nesting_error());
      // A missing closing brace is emitted and not returned, so the statements read so far are
      // still handed back.
      if (braced) emit_error(cur_span(), SyntaxError::expected(&fixed_token(TokenKind::CloseBrace), "<eof>"));
      break;
    }
    if (t->kind() == TokenKind::Error) {
      set_ctx(saved);
      // The error token carries the lexer's own error, which is taken out and returned in place of
      // a general complaint about an unexpected token.
      return fail<List<Stmt>>(bump_take().token.take_error());
    }
    // In an unbraced list a `}` does not stop the loop; it goes on to the statement reader like
    // any other token.
    if (braced && t->kind() == TokenKind::CloseBrace) {
      stopped_on_end = true;
      break;
    }
    // Trailing commas of finished statements are never looked up again; dropping them keeps
    // the map (copied by every speculative attempt) small.
    if (!trailing_comma_spans.empty()) trailing_comma_spans.clear();
    auto s = read_statement(true, top_level);
    if (!s) {
      set_ctx(saved);
      return fail<List<Stmt>>(std::move(s.error()));
    }
    // Strict mode starts after the directive has been read as a statement. It is added to the
    // saved context, and since the loop restores that context at the end, it does not reach the
    // code around the list.
    if (first && directives_allowed && is_use_strict(*s)) set_ctx(saved.with(flag::strict, true));
    first = false;
    out.push_back(std::move(*s));
  }
  // Only a list that ended on its brace has one to consume; after the missing-brace error above
  // there is nothing left to skip.
  if (stopped_on_end) bump();
  set_ctx(saved);
  return out.take();
}

// The counterpart of parse_stmt_list_loop for module items: it also accepts import and export
// declarations, and it can hand each item to a sink as soon as it is read. When a sink is used,
// the returned list is empty.
PResult<List<ModuleItem>> SyntaxParser::parse_block_body(bool directives_allowed, bool braced) {
  LexerContext saved = ctx();
  ScratchList<ModuleItem> out(*lists);
  // Only the module's own body goes to the sink; braced bodies (namespaces) are lists.
  ModuleItemSink* const sink = braced ? nullptr : item_sink;
  // A module's items take some hundred bytes of source or more each: room for them from the
  // start spares a long module's list the copies of every doubling.
  if (!braced && !sink) out.reserve(lexer.text_from(lexer.start_pos()).size() / 128);
  bool first = true;
  bool stopped_on_end = false;
  // Module code switched on by an import or export declaration stays on for the rest of
  // the source; strict mode from a directive ends with the list.
  auto restore = [&] {
    // Starts from the saved context and adds module and strict only if the module flag is on now.
    // So a script context that met an `import` leaves with both flags, while one that met only a
    // directive leaves as it came.
    LexerContext after = saved;
    if (has(flag::module)) after = after.with(flag::module, true).with(flag::strict, true);
    set_ctx(after);
  };
  // Failures go through here so that the context is restored on them as well as on the normal end.
  auto failed = [&](Error e) {
    restore();
    return fail<List<ModuleItem>>(std::move(e));
  };
  for (;;) {
    const Token* t = cur();
    if (!t) {
      if (stack_exhausted_at) return failed(nesting_error());
      if (braced) emit_error(cur_span(), SyntaxError::expected(&fixed_token(TokenKind::CloseBrace), "<eof>"));
      break;
    }
    if (t->kind() == TokenKind::Error) return failed(bump_take().token.take_error());
    if (braced && t->kind() == TokenKind::CloseBrace) {
      stopped_on_end = true;
      break;
    }
    if (!trailing_comma_spans.empty()) trailing_comma_spans.clear();
    SourcePos start = cur_pos();
    // The mark is taken before the decorators are read, so that property errors left by their
    // expressions are reported with this item.
    const size_t mark = pending_assign_props.size();
    auto decorators = parse_decorators(true);
    if (!decorators) return failed(std::move(decorators.error()));
    const std::optional<SourceSpan> decorated = decorators_span(*decorators);
    const size_t errors_at = decorated ? lexer.errors().size() : 0;
    // Each item goes straight from its parser's result into the list.
    if (is_keyword(Keyword::Import) || is_keyword(Keyword::Export)) {
      // Decorators are moved only into an export. An import cannot carry them, so any that were
      // read are dropped and reported from their saved span below.
      PResult<ModuleItem> item = is_keyword(Keyword::Import) ? parse_import_declaration()
                                                             : parse_export_declaration(std::move(*decorators));
      if (!item) return failed(std::move(item.error()));
      if (decorated && !takes_decorators(*item)) report_unplaced_decorators(*decorated, errors_at);
      report_assign_props(mark);
      if (sink) sink->take(std::move(*item));
      else out.emplace_back(std::move(*item));
    } else {
      auto s = with_flag(flag::conditional_colon_pending, false,
                         [&] { return dispatch_statement(start, true, true, std::move(*decorators)); });
      if (!s) return failed(std::move(s.error()));
      if (decorated && !takes_decorators(*s)) report_unplaced_decorators(*decorated, errors_at);
      report_assign_props(mark);
      // The item has to be examined before the next lines move it into the sink or the list.
      if (first && directives_allowed && is_use_strict(*s)) set_ctx(ctx().with(flag::strict, true));
      if (sink) sink->take(ModuleItem(std::move(*s)));
      else out.emplace_back(std::move(*s));
    }
    // An import or export clears this too, so a use-strict string after `import "a";` is no
    // directive.
    first = false;
  }
  if (stopped_on_end) bump();
  restore();
  return out.take();
}

PResult<List<ModuleItem>> SyntaxParser::parse_module_items_until_close_brace() {
  return parse_block_body(false, true);
}

// Picks the statement parser from the current token. The start position may lie before decorators
// that were already read, and decorators reach only the function, class and expression parsers.
// What no case claims ends as an expression statement.
PResult<Stmt> SyntaxParser::dispatch_statement(SourcePos start, bool include_decl, bool top_level,
                                               List<Decorator>&& decorators) {
  // Each statement counts as one nesting level. The test comes before the level is taken, so a
  // source nested too deeply ends in an error and not in a stack overflow.
  if (!may_nest()) [[unlikely]] return std::unexpected(nesting_refused());
  NestingLevel depth_scope(*this);
  // Top-level await: the await expression is the start of an ordinary expression statement,
  // so `await a, b;` and `await x ? y : z;` continue past the operand.
  if (top_level && is_keyword(Keyword::Await)) {
    SourceSpan at = cur_span();
    // Both conditions only emit, and both can apply to the same `await`; the expression is then
    // read as usual.
    if (target < 4) emit_error(at, SyntaxErrorKind::TopLevelAwait);
    if (!has(flag::may_be_module)) emit_error(at, SyntaxErrorKind::TopLevelAwaitInScript);
    return parse_expr_statement(start, {});
  }
  // Has to come before the keyword switch, whose `const` case would read `enum` as the name of a
  // variable. The two bumps skip `const` and `enum`, and start keeps `const` inside the
  // declaration's span.
  if (is_ts() && is_keyword(Keyword::Const) && peek_is_word_atom(words::enum_)) {
    bump();
    bump();
    auto e = ZEK_TRY(parse_ts_enum_decl(start, true));
    return Stmt(Decl(std::move(e)));
  }
  ZEK_TRY_V(require_cur());
  const Token* t = cur();
  if (t->kind() == TokenKind::OpenBrace) {
    auto b = ZEK_TRY(parse_block(false));
    return Stmt(std::move(b));
  }
  if (t->kind() == TokenKind::Word) {
    const Word& w = t->as_word();
    if (w.kind == WordKind::Ident) {
      // `enum` and `interface` arrive as identifiers, so they open a declaration only when another
      // word follows on the same line. `interface` before a line break, or `enum = 1`, falls
      // through to the expression statement.
      if (is_ts() && (w.ident == words::enum_ || w.ident == words::interface)) {
        const SpannedToken* n = peek_spanned();
        if (n && n->token.is_word() && !n->had_line_break) {
          SourcePos word_start = cur_pos();
          // Decided before the bump, because w refers to the token that the bump moves past.
          bool is_enum = w.ident == words::enum_;
          bump();
          if (is_enum) {
            auto e = ZEK_TRY(parse_ts_enum_decl(word_start, false));
            return Stmt(Decl(std::move(e)));
          }
          auto i = ZEK_TRY(parse_ts_interface_decl(word_start));
          return Stmt(Decl(std::move(i)));
        }
      }
    } else if (w.kind == WordKind::Keyword) {
      switch (w.keyword) {
        case Keyword::Break:
        case Keyword::Continue:
          return parse_break_continue(start, w.keyword == Keyword::Break);
        case Keyword::Catch:
        case Keyword::Finally:
          // A `catch` or `finally` gets here only without a `try` before it, since the try
          // statement reads its own clauses.
          return parse_stray_clause(start);
        case Keyword::Debugger: {
          bump();
          ZEK_TRY_V(expect_statement_end());
          return Stmt(std::in_place_type<DebuggerStmt>, span_since(start));
        }
        case Keyword::Do: return parse_do_while_statement();
        case Keyword::For: return parse_for_statement();
        case Keyword::While: return parse_while_statement();
        case Keyword::With: return parse_with_statement();
        case Keyword::Function: {
          // The declaration is still read after the error, so the tree keeps it and later errors
          // are found too.
          if (!include_decl) emit_error(cur_span(), SyntaxErrorKind::DeclNotAllowed);
          auto d = ZEK_TRY(parse_fn_decl(std::move(decorators)));
          return Stmt(std::move(d));
        }
        case Keyword::If: return parse_if_statement();
        case Keyword::Switch: return parse_switch_statement();
        case Keyword::Try: return parse_try_statement();
        case Keyword::Return: return parse_return_statement(start);
        case Keyword::Throw: return parse_throw_statement(start);
        case Keyword::Var: {
          auto v = ZEK_TRY(parse_var_declaration(false));
          return Stmt(Decl(std::move(v)));
        }
        case Keyword::Let:
          // Where declarations are not allowed, or the next token does not fit one, `let` is left
          // to the expression parser as a possible identifier, as in `let = 1`.
          if (include_decl && let_starts_declaration()) {
            auto v = ZEK_TRY(parse_var_declaration(false));
            return Stmt(Decl(std::move(v)));
          }
          break;
        case Keyword::Const:
          if (include_decl) {
            auto v = ZEK_TRY(parse_var_declaration(false));
            return Stmt(Decl(std::move(v)));
          }
          break;
        case Keyword::Class: {
          if (!include_decl) emit_error(cur_span(), SyntaxErrorKind::DeclNotAllowed);
          auto d = ZEK_TRY(parse_class_decl(start, std::move(decorators), false));
          return Stmt(std::move(d));
        }
        default: break;
      }
    }
  }
  if (eat(TokenKind::Semicolon)) return Stmt(std::in_place_type<EmptyStmt>, span_since(start));
  // `async` followed by a line break and then `function` is two statements, the identifier `async`
  // and a function declaration, hence the line break test.
  if (is_word_atom(words::async) && peek_is_keyword(Keyword::Function) && !peek_had_line_break()) {
    auto d = ZEK_TRY(parse_async_fn_decl(std::move(decorators)));
    return Stmt(std::move(d));
  }
  return parse_expr_statement(start, std::move(decorators));
}

// Expects `let` as the current token and only peeks at the next one, so the caller can still read
// `let` as an identifier. For example `let [` and `let x` are declarations, while `let in obj` and
// `let.a` are not.
bool SyntaxParser::let_starts_declaration() {
  const Token* n = peek();
  if (!n) return false;
  switch (n->kind()) {
    case TokenKind::OpenBrace:
    case TokenKind::OpenBracket: return true;
    case TokenKind::Word: {
      const Word& w = n->as_word();
      if (w.kind == WordKind::Ident) return true;
      // These words are names in some contexts and reserved in others, so the declaration parser
      // is left to accept or refuse them as a name.
      if (w.is_keyword(Keyword::Await) || w.is_keyword(Keyword::Let) || w.is_keyword(Keyword::Yield)) return true;
      // A reserved word on the same line that no expression can go on with: a declaration
      // whose name is refused as such (`let if = 1`).
      return is_always_reserved(w) && !w.is_keyword(Keyword::In) && !w.is_keyword(Keyword::InstanceOf) &&
             !peek_had_line_break();
    }
    default: return false;
  }
}

// Reads a full expression first and looks back at it: a lone identifier may turn out to be a label
// or the first word of a TypeScript declaration. Anything else must end as a statement does.
PResult<Stmt> SyntaxParser::parse_expr_statement(SourcePos start, List<Decorator>&& decorators) {
  // `in` is switched back on because an enclosing `for` head may have turned it off.
  auto expr = ZEK_TRY(with_flag(flag::in_operator_allowed, true, [&] { return parse_expr(); }));
  if (const Ident* id = expr->get_if<Ident>()) {
    if (is(TokenKind::Colon)) {
      // The label is copied, since id points into the expression, which is discarded here.
      Ident label = *id;
      bump();
      return parse_labelled_statement(std::move(label));
    }
    // At the end of input or before a line break `interface` can only be a name. It is allowed in
    // a script, so the error is filed as one that counts in module code.
    if (id->sym == words::interface && (!cur() || had_line_break_before_cur())) {
      emit_module_mode_error(id->span, SyntaxError::with_atom(SyntaxErrorKind::InvalidIdentInStrict, id->sym));
      eat(TokenKind::Semicolon);
      return Stmt(std::in_place_type<ExprStmt>, span_since(start), std::move(expr));
    }
    if (is_ts()) {
      // Three outcomes: a declaration, which is the result; nothing, which means the word was an
      // ordinary identifier and reading goes on; or an error, which is returned.
      auto decl = ZEK_TRY(parse_ts_expr_stmt(start, std::move(decorators), *id));
      if (decl) return Stmt(std::move(*decl));
    }
    if (id->sym == words::interface || id->sym == words::enum_) {
      emit_module_mode_error(id->span, SyntaxError::with_atom(SyntaxErrorKind::InvalidIdentInStrict, id->sym));
    }
    if (is_ts() && (id->sym == words::public_ || id->sym == words::abstract || id->sym == words::static_) &&
        is_word_atom(words::interface)) {
      // The span is copied before the bump so that the error points at the modifier and not at
      // `interface`. The interface itself is then read normally.
      SourceSpan word_span = id->span;
      bump();
      emit_error(word_span, SyntaxErrorKind::TS2427);
      auto i = ZEK_TRY(parse_ts_interface_decl(start));
      return Stmt(Decl(std::move(i)));
    }
  }
  if (!eat(TokenKind::Semicolon) && !can_end_statement()) {
    const Token* t = cur();
    if (t->kind() == TokenKind::Error) return fail<Stmt>(bump_take().token.take_error());
    if (t->kind() == TokenKind::Binary) {
      emit_error(cur_span(), SyntaxErrorKind::TS1005);
      // An operator left over after a complete expression is reported, and the expression then
      // becomes the left operand, so the rest of the line is read as part of the same statement.
      expr = ZEK_TRY(with_flag(flag::in_operator_allowed, true, [&] { return parse_bin_op_loop(std::move(expr), 0); }));
    } else {
      SourceSpan expr_span = span_of(*expr);
      return fail<Stmt>(Error(cur_span(), SyntaxError::expected_semi_for_expr_stmt(expr_span)));
    }
  }
  return Stmt(std::in_place_type<ExprStmt>, span_since(start), std::move(expr));
}

PResult<Stmt> SyntaxParser::parse_break_continue(SourcePos start, bool is_break) {
  bump();
  std::optional<Ident> label;
  // The statement ends here without consuming anything. In `break`, line break, `foo;` the name
  // `foo` starts a new statement and is not a label.
  if (!cur() || is(TokenKind::CloseBrace) || had_line_break_before_cur()) {
  } else if (eat(TokenKind::Semicolon)) {
  } else {
    label = ZEK_TRY(parse_ident_ref(!has(flag::in_generator), !has(flag::in_async)));
    ZEK_TRY_V(expect_statement_end());
  }
  // Taken once the ending has been read, so the errors below cover the whole statement with its
  // label and semicolon.
  SourceSpan span = span_since(start);
  auto known = [&](const Ident& l) {
    for (const Atom& a : labels)
      if (a == l.sym) return true;
    return false;
  };
  if (is_break) {
    // A labelled `break` needs only an enclosing label of that name, while a bare one needs the
    // break_allowed flag. Neither error keeps the statement out of the tree.
    if (label && !known(*label)) emit_error(span, SyntaxErrorKind::TS1116);
    else if (!label && !has(flag::break_allowed)) emit_error(span, SyntaxErrorKind::TS1105);
    return Stmt(std::in_place_type<BreakStmt>, span, std::move(label));
  }
  // Unlike `break`, a `continue` is tested against its flag even when it has a label, so outside a
  // loop it gives the one error about its place and none about the label.
  if (!has(flag::continue_allowed)) emit_error(span, SyntaxErrorKind::TS1115);
  else if (label && !known(*label)) emit_error(span, SyntaxErrorKind::TS1107);
  return Stmt(std::in_place_type<ContinueStmt>, span, std::move(label));
}

PResult<Stmt> SyntaxParser::parse_stray_clause(SourcePos start) {
  SourceSpan kw = cur_span();
  emit_error(kw, SyntaxErrorKind::TS1005);
  // The clause is read and dropped, its recoverable errors with it.
  size_t errors_before = lexer.errors().size();
  if (is_keyword(Keyword::Catch)) {
    ZEK_TRY(parse_catch_clause());
    ZEK_TRY(parse_finally_block());
  } else {
    ZEK_TRY(parse_finally_block());
  }
  // The count was taken after the error on the keyword, so that one survives. With 3 errors
  // counted and 2 added by the clause, the list shrinks from 5 back to 3.
  auto& errs = lexer.errors();
  if (errs.size() > errors_before) errs.erase(errs.begin() + errors_before, errs.end());
  // The placeholder covers the keyword alone, although the whole clause has been consumed.
  return Stmt(std::in_place_type<ExprStmt>, kw, Box<Expr>::of_in(*nodes, Expr(Invalid{kw})));
}

PResult<Stmt> SyntaxParser::parse_return_statement(SourcePos start) {
  ZEK_TRY_V(require_cur());
  bump();
  // Wrapped in a lambda so that a `return` outside a function is reported even when its argument
  // or its ending fails; the failure is returned after that.
  auto body = [&]() -> PResult<std::optional<Box<Expr>>> {
    std::optional<Box<Expr>> arg;
    // A line break ends the statement, so `return`, line break, `x` returns nothing and `x`
    // becomes a statement of its own.
    if (cur() && !is(TokenKind::Semicolon) && !is(TokenKind::CloseBrace) && !had_line_break_before_cur()) {
      arg = ZEK_TRY(with_flag(flag::in_operator_allowed, true, [&] { return parse_expr(); }));
    }
    ZEK_TRY_V(expect_statement_end());
    return arg;
  }();
  if (!has(flag::in_function_body)) emit_error(span_since(start), SyntaxErrorKind::ReturnNotAllowed);
  if (!body) return fail<Stmt>(std::move(body.error()));
  return Stmt(std::in_place_type<ReturnStmt>, span_since(start), std::move(*body));
}

PResult<Stmt> SyntaxParser::parse_throw_statement(SourcePos start) {
  bump();
  // `throw` must have its operand on the same line, so a line break cannot end the statement as it
  // does for `return`, and the failure is returned.
  if (!cur() || had_line_break_before_cur()) return fail<Stmt>(Error(cur_span(), SyntaxErrorKind::LineBreakInThrow));
  auto arg = ZEK_TRY(with_flag(flag::in_operator_allowed, true, [&] { return parse_expr(); }));
  ZEK_TRY_V(expect_statement_end());
  return Stmt(std::in_place_type<ThrowStmt>, span_since(start), std::move(arg));
}

// Called with the colon already consumed. The label stays in labels just while the body is read,
// which is how `break` and `continue` inside recognise it.
PResult<Stmt> SyntaxParser::parse_labelled_statement(Ident label) {
  LexerContext saved = ctx();
  set_ctx(saved.with(flag::break_allowed, true));
  for (const Atom& a : labels) {
    if (a == label.sym) {
      // Once, however many enclosing labels share the name: one report per pair would give
      // text growing with the square of the input.
      emit_error(label.span, SyntaxError::with_atom(SyntaxErrorKind::DuplicateLabel, label.sym));
      break;
    }
  }
  // Pushed after the duplicate search, which would otherwise find the label itself.
  labels.push_back(label.sym);
  auto body = [&]() -> PResult<Stmt> {
    // Read directly because parse_statement with declarations off would report the function as not
    // allowed, whereas a labelled plain function is legal outside strict mode.
    if (is_keyword(Keyword::Function)) {
      SourcePos fn_start = cur_pos();
      auto d = ZEK_TRY(parse_fn_decl({}));
      SourceSpan fn_span = span_since(fn_start);
      if (has(flag::strict)) emit_error(fn_span, SyntaxErrorKind::LabelledFunctionInStrict);
      const FnDecl& f = d.as<FnDecl>();
      if (f.function->is_generator || f.function->is_async)
        emit_error(fn_span, SyntaxErrorKind::LabelledGeneratorOrAsync);
      return Stmt(std::move(d));
    }
    return parse_statement(false, false);
  }();
  // Runs on failure too, so no label outlives its statement. One entry goes per statement: with a,
  // b, a in the list, closing the inner a leaves b, a, and the outer a is still known.
  for (auto it = labels.begin(); it != labels.end(); ++it) {
    if (*it == label.sym) {
      labels.erase(it);
      break;
    }
  }
  set_ctx(saved);
  if (!body) return fail<Stmt>(std::move(body.error()));
  SourcePos start = label.span.lo;
  return Stmt(std::in_place_type<LabeledStmt>, span_since(start), std::move(label),
              Box<Stmt>::of_in(*nodes, std::move(*body)));
}

}  // namespace zek::parser
