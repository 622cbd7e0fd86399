// Loops (for in its three shapes, while, do-while) and with statements.
#include "parser/parser.h"

namespace zek::parser {

namespace {
// Parses the loop statements and `with`, each from its keyword through its body. The `for` parser
// is the involved one: it reads the head first, finds out from the token after the first part
// which of three shapes it has, and collects the pieces in one holder. Only after the body has
// been read does it build the matching node. Loop bodies go through one helper that permits
// `break` and `continue`. Mistakes that leave the shape clear are emitted and reading continues.
const std::optional<Box<TsTypeAnn>>* pat_type_ann(const Pat& p) {
  switch (p.kind()) {
    case PatKind::Ident: return &p.as<BindingIdent>().type_ann;
    case PatKind::Array: return &p.as<ArrayPat>().type_ann;
    case PatKind::Rest: return &p.as<RestPat>().type_ann;
    case PatKind::Object: return &p.as<ObjectPat>().type_ann;
    case PatKind::Assign: return &p.as<AssignPat>().type_ann;
    // Null means that this kind of pattern has no place for an annotation, which differs from a
    // place that is empty, so the caller tests both the pointer and the optional.
    default: return nullptr;
  }
}

// What the head of a `for` yields before its body is read. Classic uses init, test and update,
// each of which may be empty; In and Of use left and right, which in_of_tail always fills, so the
// final switch can dereference them.
struct ForHeadParts {
  enum class Shape { Classic, In, Of } shape = Shape::Classic;
  std::optional<ForInit> init;
  std::optional<Box<Expr>> test;
  std::optional<Box<Expr>> update;
  std::optional<ForHead> left;
  std::optional<Box<Expr>> right;
};
}  // namespace

// Adds to the current context, so flags such as those for an enclosing function still hold in the
// body. The first false keeps declarations out, as a bare `let x` is no loop body.
PResult<Stmt> SyntaxParser::parse_loop_body() {
  return with_context(ctx().with(flag::continue_allowed, true).with(flag::break_allowed, true),
                      [&] { return parse_statement(false, false); });
}

PResult<Stmt> SyntaxParser::parse_for_statement() {
  SourcePos start = cur_pos();
  ZEK_TRY_V(require_cur());
  bump();
  bool is_await = false;
  SourceSpan await_span;
  if (is_keyword(Keyword::Await)) {
    // The position is kept because whether `await` is legal here is known only when the shape of
    // the head is.
    await_span = cur_span();
    bump();
    is_await = true;
  }
  ZEK_TRY_V(expect(TokenKind::OpenParen));

  // Entered with `in` or `of` as the current token, so the kind has to be read before the bump.
  auto in_of_tail = [&](ForHead left) -> PResult<ForHeadParts> {
    bool is_of = is_word_atom(words::of);
    bump();
    // The right side of `of` is a single assignment expression, while `in` takes a comma list. So
    // `for (x in a, b)` is read whole, but `for (x of a, b)` stops at the comma and fails on the
    // missing `)`.
    auto right = ZEK_TRY(with_flag(flag::in_operator_allowed, true,
                                   [&] { return is_of ? parse_assign_expr() : parse_expr(); }));
    ForHeadParts h;
    h.shape = is_of ? ForHeadParts::Shape::Of : ForHeadParts::Shape::In;
    h.left = std::move(left);
    h.right = std::move(right);
    return h;
  };
  // Entered after the first semicolon. For `for (;;)` that one is consumed by the caller and the
  // second by the first test here, and then `)` is seen, so all three parts stay empty.
  auto classic_tail = [&](std::optional<ForInit> init) -> PResult<ForHeadParts> {
    ForHeadParts h;
    h.init = std::move(init);
    if (!eat(TokenKind::Semicolon)) {
      h.test = ZEK_TRY(with_flag(flag::in_operator_allowed, true, [&] { return parse_expr(); }));
      ZEK_TRY_V(expect(TokenKind::Semicolon));
    }
    if (!is(TokenKind::CloseParen)) {
      h.update = ZEK_TRY(with_flag(flag::in_operator_allowed, true, [&] { return parse_expr(); }));
    }
    return h;
  };

  // The head flags cover the head alone; the body is read after this call, so that a nested
  // statement is not taken for part of the head.
  auto head = with_context(ctx().with(flag::in_for_head, true).with(flag::in_for_await_head, is_await),
                           [&]() -> PResult<ForHeadParts> {
    bool decl_head = is_keyword(Keyword::Var) || is_keyword(Keyword::Const);
    if (is_keyword(Keyword::Let)) {
      if (!peek()) return fail<ForHeadParts>(Error(SourceSpan(cur_pos(), cur_pos()), SyntaxErrorKind::Eof));
      // `let` may be a plain name, as in `for (let in obj)`, which then takes the expression path
      // below.
      decl_head = let_starts_declaration();
    }
    if (decl_head) {
      auto decl = ZEK_TRY(parse_var_declaration(true));
      if (is_keyword(Keyword::In) || is_word_atom(words::of)) {
        bool is_of = is_word_atom(words::of);
        if (decl->decls.size() == 1) {
          const VarDeclarator& d = decl->decls[0];
          SourceSpan name_span = span_of(d.name);
          // An initializer is tolerated only for `in` outside strict mode: `for (var i = 0 in o)`
          // passes there, while `for (var i = 0 of o)` is reported in either mode.
          if ((has(flag::strict) || is_of) && d.init) emit_error(name_span, SyntaxErrorKind::VarInitializerInForInHead);
          if (is_ts()) {
            const auto* ann = pat_type_ann(d.name);
            if (ann && *ann) emit_error(name_span, SyntaxErrorKind::TS2483);
          }
        } else {
          // One error for each extra name: `for (var a, b, c of x)` reports b and c. The list is
          // still passed on whole.
          for (size_t i = 1; i < decl->decls.size(); ++i)
            emit_error(span_of(decl->decls[i].name), SyntaxErrorKind::TooManyVarInForInHead);
        }
        return in_of_tail(ForHead(std::move(decl)));
      }
      if (!eat(TokenKind::Semicolon)) return fail<ForHeadParts>(expected_error(fixed_token(TokenKind::Semicolon)));
      return classic_tail(ForInit(std::move(decl)));
    }
    if (eat(TokenKind::Semicolon)) return classic_tail(std::nullopt);
    // With `in` allowed, `x in o` would be swallowed as one binary expression and the loop would
    // look like a classic one without its semicolon.
    auto e = ZEK_TRY(with_flag(flag::in_operator_allowed, false, [&] { return parse_expr(); }));
    if (is_keyword(Keyword::In) || is_word_atom(words::of)) {
      bool is_in = is_keyword(Keyword::In);
      // The left side was read as an expression and is now reinterpreted as an assignment target,
      // so `[a, b]` becomes an array pattern.
      Pat p = ZEK_TRY(expr_to_pat(ReparseKind::Assignment, std::move(e)));
      // Only destructuring patterns are reported; a name or an expression target such as `o.p` is
      // accepted.
      if (is_ts() && is_in && !p.is<BindingIdent>() && !p.is<Box<Expr>>())
        emit_error(span_of(p), SyntaxErrorKind::TS2491);
      return in_of_tail(ForHead(Box<Pat>::of_in(*nodes, std::move(p))));
    }
    if (!eat(TokenKind::Semicolon)) return fail<ForHeadParts>(expected_error(fixed_token(TokenKind::Semicolon)));
    return classic_tail(ForInit(std::move(e)));
  });
  if (!head) return fail<Stmt>(std::move(head.error()));
  ZEK_TRY_V(expect(TokenKind::CloseParen));
  ZEK_LET(body, parse_loop_body());
  SourceSpan span = span_since(start);
  switch (head->shape) {
    case ForHeadParts::Shape::Classic:
      // `for await` exists only with `of`. The error comes after the body has been read, so a
      // failure inside the body is the one returned first.
      if (is_await) return fail<Stmt>(Error(await_span, SyntaxErrorKind::AwaitForStmt));
      return Stmt(std::in_place_type<ForStmt>, span, std::move(head->init), std::move(head->test),
                  std::move(head->update), Box<Stmt>::of_in(*nodes, std::move(body)));
    case ForHeadParts::Shape::In:
      if (is_await) return fail<Stmt>(Error(await_span, SyntaxErrorKind::AwaitForStmt));
      return Stmt(std::in_place_type<ForInStmt>, span, std::move(*head->left), std::move(*head->right),
                  Box<Stmt>::of_in(*nodes, std::move(body)));
    case ForHeadParts::Shape::Of:
      return Stmt(std::in_place_type<ForOfStmt>, span, is_await, std::move(*head->left), std::move(*head->right),
                  Box<Stmt>::of_in(*nodes, std::move(body)));
  }
  unreachable("for head shape");
}

PResult<Stmt> SyntaxParser::parse_while_statement() {
  SourcePos start = cur_pos();
  ZEK_TRY_V(require_cur());
  bump();
  ZEK_TRY_V(expect(TokenKind::OpenParen));
  auto test = ZEK_TRY(with_flag(flag::in_operator_allowed, true, [&] { return parse_expr(); }));
  ZEK_TRY_V(expect(TokenKind::CloseParen));
  ZEK_LET(body, parse_loop_body());
  return Stmt(std::in_place_type<WhileStmt>, span_since(start), std::move(test),
              Box<Stmt>::of_in(*nodes, std::move(body)));
}

// The body comes before the condition, so the loop flags are on for the body alone and not for the
// condition.
PResult<Stmt> SyntaxParser::parse_do_while_statement() {
  SourcePos start = cur_pos();
  ZEK_TRY_V(require_cur());
  bump();
  ZEK_LET(body, parse_loop_body());
  ZEK_TRY_V(expect_keyword(Keyword::While));
  ZEK_TRY_V(expect(TokenKind::OpenParen));
  auto test = ZEK_TRY(with_flag(flag::in_operator_allowed, true, [&] { return parse_expr(); }));
  ZEK_TRY_V(expect(TokenKind::CloseParen));
  // The semicolon is optional even without a line break, so `do x(); while (y) z();` is two
  // statements; requiring a normal statement end here would refuse it.
  eat(TokenKind::Semicolon);
  return Stmt(std::in_place_type<DoWhileStmt>, span_since(start), std::move(test),
              Box<Stmt>::of_in(*nodes, std::move(body)));
}

PResult<Stmt> SyntaxParser::parse_with_statement() {
  SourceSpan kw = cur_span();
  if (is_ts()) emit_error(kw, SyntaxErrorKind::TS2410);
  // Strict code refuses `with` at once; elsewhere the error waits until the code turns out
  // to be a module.
  if (has(flag::strict)) emit_error(kw, SyntaxErrorKind::WithInStrict);
  else emit_module_mode_error(kw, SyntaxErrorKind::WithInStrict);
  SourcePos start = cur_pos();
  ZEK_TRY_V(require_cur());
  bump();
  ZEK_TRY_V(expect(TokenKind::OpenParen));
  auto obj = ZEK_TRY(with_flag(flag::in_operator_allowed, true, [&] { return parse_expr(); }));
  ZEK_TRY_V(expect(TokenKind::CloseParen));
  // parse_loop_body is not used because `with` is no loop: `break` and `continue` keep the
  // permission they have around it. Declarations are refused as in other single-statement bodies.
  ZEK_LET(body, with_flag(flag::in_function_body, true, [&] { return parse_statement(false, false); }));
  return Stmt(std::in_place_type<WithStmt>, span_since(start), std::move(obj),
              Box<Stmt>::of_in(*nodes, std::move(body)));
}

}  // namespace zek::parser
