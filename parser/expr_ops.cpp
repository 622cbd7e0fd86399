// The top of the expression grammar (sequences, assignment, conditional, yield, the generic
// arrow and JSX attempts) and the operator levels below it (binary operators by precedence,
// `as`/`satisfies`, unary and update operators, angle-bracket assertions, await).
#include "ast/debug.h"
#include "ast/span.h"
#include "parser/entries.h"
#include "parser/parser.h"

namespace zek::parser {

namespace {

// Precedence by binary-operator value; the right operand's minimum precedence.
constexpr uint8_t kPrecedence[] = {6, 6, 6, 6, 7, 7, 7, 7, 8, 8, 8, 9, 9, 10, 10, 10, 3, 4, 5, 1, 2, 7, 7, 11, 1};

uint8_t precedence(BinaryOperator op) { return kPrecedence[static_cast<size_t>(op)]; }

BinaryOperator to_binary_operator(BinaryOpToken t) {
  switch (t) {
    case BinaryOpToken::Exp: return BinaryOperator::Exp;
    case BinaryOpToken::LogicalOr: return BinaryOperator::LogicalOr;
    case BinaryOpToken::LogicalAnd: return BinaryOperator::LogicalAnd;
    case BinaryOpToken::NullishCoalescing: return BinaryOperator::NullishCoalescing;
    default: return static_cast<BinaryOperator>(t);  // the first 19 share their values
  }
}

bool is_logical_or_and(const Expr& e) {
  const BinExpr* b = e.get_if<BinExpr>();
  return b && (b->op == BinaryOperator::LogicalOr || b->op == BinaryOperator::LogicalAnd);
}

bool is_ident_named(const Expr& e, std::string_view name) {
  const Ident* id = e.get_if<Ident>();
  return id && id->sym == name;
}

}  // namespace

// ---- sequence and assignment

uint64_t SyntaxParser::generic_arrow_key() {
  return (static_cast<uint64_t>(cur_pos().value) << 32) | lexer.ctx().bits;
}

bool SyntaxParser::generic_arrow_failed_here() {
  // Created before the first attempt, so that the copies made for it share the record.
  if (!failed_generic_arrows) failed_generic_arrows = std::make_shared<absl::flat_hash_map<uint64_t, bool>>();
  return failed_generic_arrows->contains(generic_arrow_key());
}

void SyntaxParser::remember_generic_arrow_failure() { failed_generic_arrows->emplace(generic_arrow_key(), true); }

void SyntaxParser::parse_seq_rest(PResult<Box<Expr>>& first) {
  SourcePos start = span_of(**first).lo;
  List<Box<Expr>> exprs;
  exprs.push_back(std::move(*first));
  while (is(TokenKind::Comma)) {
    advance();
    auto next = parse_assign_expr();
    if (!next) {
      first = std::move(next);
      return;
    }
    exprs.push_back(std::move(*next));
  }
  first = Box<Expr>::make_in<SeqExpr>(*nodes, span_since(start), std::move(exprs));
}

SyntaxParser::TagReadingKey SyntaxParser::tag_reading_key() {
  // The reading depends on where it starts, the context flags, a token read ahead and the
  // token contexts on top of the stack: the tag start's own two and the one it opened in.
  // The entries further down are reached only by closing the enclosing bracket, where the
  // expression has ended; they differ between a reading inside a failed reading of an
  // enclosing tag and the reading after it, which is why the whole stack is not taken.
  TagReadingKey key{};
  key[0] = (static_cast<uint64_t>(cur_pos().value) << 32) | (static_cast<uint64_t>(next_slot.has_value()) << 31) |
           lexer.ctx().bits;
  const auto& stack = lexer.state().context;
  const size_t n = stack.size(), from = n >= 3 ? n - 3 : 0;
  for (size_t i = from; i < n; ++i) {
    const TokenContext& c = stack[i];
    key[1 + i - from] = (uint64_t{1} << 63) | (static_cast<uint64_t>(c.kind) << 40) |
                        (static_cast<uint64_t>(c.for_loop) << 32) | c.tpl_start.value;
  }
  return key;
}

PResult<Box<Expr>> SyntaxParser::parse_assign_expr_at_tag() {
  // Created before the first attempt, so that a rewind of the attempt keeps the record.
  if (!failed_tag_readings) {
    failed_tag_readings = std::make_shared<absl::flat_hash_map<TagReadingKey, std::optional<Error>>>();
  }
  const auto key = tag_reading_key();
  const SourcePos tag_end = cur_span().hi;
  auto known = failed_tag_readings->find(key);
  std::optional<Error> attempt_error;
  if (known != failed_tag_readings->end()) {
    // Both readings failed here before, under the same state: they fail the same way again.
    if (known->second) return std::unexpected(*known->second);
  } else {
    auto r = speculate([&attempt_error](SyntaxParser& p) -> std::optional<Box<Expr>> {
      auto e = p.parse_assign_expr_inner();
      if (e) return std::move(*e);
      attempt_error = std::move(e.error());
      return std::nullopt;
    });
    if (r) return std::move(*r);
    // A failure from the nesting limit or a low stack depends on the depth, not on the state.
    if (stack_exhausted_at) attempt_error.reset();
    else failed_tag_readings->emplace(key, std::nullopt);
  }
  // The tag start pushed two token contexts that the failed reading leaves behind.
  lexer.state().pop_context();
  lexer.state().pop_context();
  const size_t errors_before = lexer.errors().size();
  auto second = parse_assign_expr_inner();
  if (second || stack_exhausted_at) return second;
  // When both readings fail and the element's reading failed inside the element, its error
  // is the one to report: the reading after it takes the tag for a `<` operator and reads the
  // element's text as other tokens, so its error says nothing about what is wrong in the
  // element, also where it gets further. Otherwise the error of the reading that got further.
  const bool take_attempt = attempt_error && (attempt_error->span().lo >= tag_end ||
                                              attempt_error->span().lo >= second.error().span().lo);
  Error error = take_attempt ? std::move(*attempt_error) : std::move(second.error());
  // The errors that the reading after the element's recorded belong to that reading.
  if (take_attempt) {
    auto& errs = lexer.errors();
    if (errs.size() > errors_before) errs.erase(errs.begin() + errors_before, errs.end());
  }
  // The entry may have been dropped by a rewind since; it is made again.
  (*failed_tag_readings)[key] = error;
  return std::unexpected(std::move(error));
}

PResult<Box<Expr>> SyntaxParser::parse_assign_expr_inner() {
  // Every path returns `cond`, so that the result is built in the caller's result rather than
  // moved out of this level (and, through the operand steps expanded here, out of those).
  // `final` marks a result that the steps after the operand level leave as it is.
  bool final = false;
  // The level of nesting, taken inside the reading below and held to the end of the function.
  struct Level {
    uint32_t* depth = nullptr;
    ~Level() {
      if (depth) --*depth;
    }
  } level;
  SourcePos start;
  PResult<Box<Expr>> cond = [&]() __attribute__((always_inline)) -> PResult<Box<Expr>> {
    if (!may_nest()) [[unlikely]] {
      final = true;
      return fail<Box<Expr>>(nesting_refused());
    }
    ++depth;
    level.depth = &depth;

    // 1. A generic arrow function `<T>(x) => ...`.
    const Token* first = cur();
    if (is_ts() && first && (first->is_binary(BinaryOpToken::Lt) || first->is(TokenKind::JSXTagStart)) &&
        (next_is(TokenKind::Word) || next_is(TokenKind::JSXName)) && !generic_arrow_failed_here()) {
      auto arrow = with_ctx([](LexerContext& c) { c.set(flag::conditional_colon_pending, false); },
                            [&]() -> std::optional<Box<Expr>> {
                              return try_parse_ts<Box<Expr>>([](SyntaxParser& p) -> PResult<std::optional<Box<Expr>>> {
                                if (p.is(TokenKind::JSXTagStart) &&
                                    p.lexer.state().current_is(TokenContextKind::JSXOpeningTag)) {
                                  p.lexer.state().pop_context();
                                  p.lexer.state().pop_context();
                                }
                                auto tp = p.parse_ts_type_params(false, true);
                                if (!tp) return std::unexpected(std::move(tp.error()));
                                // An arrow starts with its parameters (or a word: `async`, a
                                // lone parameter); anything else fails here, before the rest is
                                // read only to be read again as a type assertion's operand.
                                if (!p.is(TokenKind::OpenParen) && !p.is_word()) return std::unexpected(p.unexpected_error("("));
                                auto e = p.parse_assign_expr_inner();
                                if (!e) return std::unexpected(std::move(e.error()));
                                // The arrow, or the left operand of the operators that a block
                                // body was reported to be followed by (`<T,>() => {} - 1`).
                                const SourcePos lo = (*tp)->span.lo;
                                Expr* x = &**e;
                                while (BinExpr* b = x->get_if<BinExpr>()) {
                                  b->span = SourceSpan(lo, b->span.hi);
                                  x = &*b->left;
                                }
                                ArrowExpr* a = x->get_if<ArrowExpr>();
                                if (!a) return std::unexpected(p.unexpected_error("("));
                                a->span = SourceSpan(lo, a->span.hi);
                                a->type_params = std::move(*tp);
                                return std::optional<Box<Expr>>(std::move(*e));
                              });
                            });
      if (arrow) {
        final = true;
        return std::move(*arrow);
      }
      remember_generic_arrow_failure();
    }

    // 2. yield
    const SpannedToken* ts = cur_spanned();
    if (has(flag::in_generator) && ts && ts->token.is_keyword(Keyword::Yield)) {
      final = true;
      return parse_yield_expr();
    }
    if (!ts || ts->token.is(TokenKind::Error)) [[unlikely]] {
      if (PResult<void> at = require_cur_failed(); !at) {
        final = true;
        return fail<Box<Expr>>(std::move(at.error()));
      }
      ts = cur_spanned();
    }

    // 3. Where an arrow function may begin.
    {
      const Token* t = &ts->token;
      bool candidate = t->is(TokenKind::OpenParen) || (t->is_word() && t->as_word().kind == WordKind::Ident) ||
                       t->is_keyword(Keyword::Yield);
      if (candidate) arrow_candidate_start = ts->span.lo;
      else arrow_candidate_start.reset();
    }

    // 4. The operand level.
    start = ts->span.lo;
    return parse_bin_expr_here(&final);
  }();
  if (final || !cond) return cond;
  if ((*cond)->is<ArrowExpr>()) return cond;

  // 5. Conditional.
  if (is(TokenKind::Question)) {
    advance();
    auto cons = with_ctx(
        [](LexerContext& c) {
          c.set(flag::in_operator_allowed, true);
          c.set(flag::in_conditional, true);
          c.set(flag::conditional_colon_pending, true);
        },
        [&] { return parse_assign_expr(); });
    if (!cons) {
      cond = std::move(cons);
      return cond;
    }
    if (!is(TokenKind::Colon)) {
      cond = fail<Box<Expr>>(expected_error(fixed_token(TokenKind::Colon)));
      return cond;
    }
    advance();
    auto alt = with_ctx(
        [](LexerContext& c) {
          c.set(flag::in_conditional, true);
          c.set(flag::conditional_colon_pending, false);
        },
        [&] { return parse_assign_expr(); });
    if (!alt) {
      cond = std::move(alt);
      return cond;
    }
    SourceSpan span(start, span_of(**alt).hi);
    cond = Box<Expr>::make_in<CondExpr>(*nodes, span, std::move(*cond), std::move(*cons), std::move(*alt));
    return cond;
  }

  // 6. Assignment.
  switch ((*cond)->kind()) {
    case ExprKind::Unary:
    case ExprKind::Update:
    case ExprKind::Bin:
    case ExprKind::Cond:
    case ExprKind::Arrow: return cond;
    default: break;
  }
  if (const Token* t = cur(); !t || (!t->is(TokenKind::Assign) && !t->is(TokenKind::Error))) return cond;
  cond = finish_assign_expr(start, std::move(*cond));
  return cond;
}

PResult<Box<Expr>> SyntaxParser::finish_assign_expr(SourcePos start, Box<Expr> left) {
  const Token* t = cur();
  if (!t) return left;
  if (t->is(TokenKind::Error)) {
    Error e = t->as_error();
    advance();
    return std::unexpected(std::move(e));
  }
  if (!t->is(TokenKind::Assign)) return left;
  AssignOperator op = t->as_assign();
  // Filled on both branches; an optional avoids building a default target first.
  std::optional<AssignLeft> target;
  if (op == AssignOperator::Assign && left->is<Ident>()) {
    // The usual target, a name: its pattern is what expr_to_pat makes of it, built in its node
    // at once. A name holds no object literal whose shorthand defaults would need settling.
    check_assign_target(*left, true);
    target = AssignLeft(Box<Pat>::make_in<BindingIdent>(*nodes, std::move(left->as<Ident>()), std::nullopt));
    left.reset();
  } else if (op == AssignOperator::Assign) {
    auto pat = expr_to_pat(ReparseKind::Assignment, std::move(left));
    if (!pat) return std::unexpected(std::move(pat.error()));
    target = AssignLeft(Box<Pat>::of_in(*nodes, std::move(*pat)));
  } else {
    if (!is_simple_assign_target(*left, has(flag::strict))) {
      emit_error(span_of(*left), is_ts() ? SyntaxErrorKind::TS2406 : SyntaxErrorKind::NotSimpleAssign);
    }
    if (is_ts() && (is_ident_named(*left, "eval") || is_ident_named(*left, "arguments"))) {
      emit_module_mode_error(span_of(*left), SyntaxErrorKind::TS1100);
    }
    target = AssignLeft(std::move(left));
  }
  advance();
  auto right = parse_assign_expr();
  if (!right) return right;
  return Box<Expr>::make_in<AssignExpr>(*nodes, span_since(start), op, std::move(*target), std::move(*right));
}

PResult<Box<Expr>> SyntaxParser::parse_yield_expr() {
  SourcePos start = cur_pos();
  SourceSpan yield_span = cur_span();
  advance();
  if (has(flag::in_parameters) && !has(flag::in_function_body)) {
    return std::unexpected(Error(yield_span, SyntaxError(SyntaxErrorKind::YieldParamInGen)));
  }
  const Token* t = cur();
  bool has_arg = false;
  bool delegate = false;
  if (!t || t->is(TokenKind::CloseBrace) || t->is(TokenKind::Semicolon) || had_line_break_before_cur()) {
    has_arg = false;
  } else if (t->is_binary(BinaryOpToken::Mul)) {
    advance();
    delegate = true;
    has_arg = true;
  } else if (t->is(TokenKind::Error)) {
    Error e = t->as_error();
    advance();
    return std::unexpected(std::move(e));
  } else {
    switch (t->kind()) {
      case TokenKind::Bang:
      case TokenKind::OpenParen:
      case TokenKind::OpenBracket:
      case TokenKind::OpenBrace:
      case TokenKind::Backtick:
      case TokenKind::DollarBrace:
      case TokenKind::Increment:
      case TokenKind::Decrement:
      case TokenKind::Tilde:
      case TokenKind::Str:
      case TokenKind::Regex:
      case TokenKind::Num:
      case TokenKind::BigInt:
      case TokenKind::JSXTagStart: has_arg = true; break;
      case TokenKind::Binary: {
        BinaryOpToken op = t->as_binary();
        has_arg = op == BinaryOpToken::Add || op == BinaryOpToken::Sub || op == BinaryOpToken::Div;
        break;
      }
      case TokenKind::Assign: has_arg = t->as_assign() == AssignOperator::DivAssign; break;
      case TokenKind::Word: {
        const Word& w = t->as_word();
        if (w.kind != WordKind::Keyword) {
          has_arg = true;
        } else {
          switch (w.keyword) {
            case Keyword::Await:
            case Keyword::Function:
            case Keyword::Throw:
            case Keyword::New:
            case Keyword::This:
            case Keyword::Super:
            case Keyword::Class:
            case Keyword::Import:
            case Keyword::Yield:
            case Keyword::TypeOf:
            case Keyword::Void:
            case Keyword::Delete: has_arg = true; break;
            default: break;
          }
        }
        break;
      }
      default: break;
    }
  }
  if (!has_arg) return Box<Expr>::make_in<YieldExpr>(*nodes, span_since(start), std::nullopt, false);
  SourceSpan label_span = span_since(start);
  auto arg = parse_assign_expr();
  if (!arg) {
    SourceSpan at = arg.error().span();
    return std::unexpected(
        Error(at, SyntaxError::with_label(std::move(arg.error()), label_span, "Tried to parse an argument of yield")));
  }
  return Box<Expr>::make_in<YieldExpr>(*nodes, span_since(start), std::move(*arg), delegate);
}

// ---- binary operators

PResult<Box<Expr>> SyntaxParser::parse_bin_expr() { return parse_bin_expr_here(); }

// parse_bin_expr_here and parse_unary_expr_here return one named result on every path, so
// that it is built in their caller's result (where they are expanded, the operand is read
// straight into the assignment level's result) instead of being moved out level by level.
[[gnu::always_inline]] inline PResult<Box<Expr>> SyntaxParser::parse_bin_expr_here(bool* ended) {
  bool in_allowed = has(flag::in_operator_allowed);
  PResult<Box<Expr>> left = parse_unary_expr_here(ended);
  if (ended && *ended) return left;
  if (!left) {
    // Past the nesting limit the parse ends with the limit's error, not a missing operand.
    if (stack_exhausted_at) return left;
    // Only an operand missing before an operator is made up for: an operand that failed on
    // tokens of its own (`()`, an unterminated template, a JSX attribute) keeps its error, also
    // at the end of the input.
    const SpannedToken* at = cur_spanned();
    if (!at || at->token.is(TokenKind::Error) || left.error().span().lo != at->span.lo) return left;
    const Token* t = &at->token;
    bool op_follows = t->is(TokenKind::Binary) || t->is_keyword(Keyword::InstanceOf) ||
                      (t->is_keyword(Keyword::In) && in_allowed);
    if (!op_follows) return left;
    emit_error(cur_span(), SyntaxErrorKind::TS1109);
    left = Box<Expr>::make_in<Invalid>(*nodes, left.error().span());
  }
  if ((*left)->is<ArrowExpr>()) return left;
  if (!may_continue_binary(cur())) return left;
  left = parse_bin_op_loop(std::move(*left), 0);
  return left;
}

PResult<Box<Expr>> SyntaxParser::parse_bin_op_loop(Box<Expr> left, uint8_t min_prec) {
  for (;;) {
    if (!may_continue_binary(cur())) return left;
    auto step = parse_bin_op_step(std::move(left), min_prec);
    if (!step) return std::unexpected(std::move(step.error()));
    auto& [expr, next] = *step;
    // Only a node built by this step is checked; an unchanged operand was checked before.
    if (const BinExpr* b = next ? expr->get_if<BinExpr>() : nullptr) {
      if ((b->op == BinaryOperator::LogicalOr || b->op == BinaryOperator::LogicalAnd) && b->left->is<BinExpr>() &&
          b->left->as<BinExpr>().op == BinaryOperator::NullishCoalescing) {
        emit_error(b->span, SyntaxErrorKind::NullishCoalescingWithLogicalOp);
      }
    }
    if (!next) return std::move(expr);
    left = std::move(expr);
    min_prec = *next;
  }
}

BinaryOperator SyntaxParser::joined_operator(BinaryOperator op, SourceSpan& span, size_t& pieces) {
  const SpannedToken* next = peek_spanned();
  if (!next || token_span(*next).lo != span.hi) return op;
  const Token& t = next->token;
  BinaryOperator joined = op;
  if (t.is(TokenKind::Assign) && t.as_assign() == AssignOperator::Assign) {
    joined = op == BinaryOperator::Lt ? BinaryOperator::LtEq : BinaryOperator::GtEq;
  } else if (op == BinaryOperator::Lt && t.is_binary(BinaryOpToken::Lt)) {
    joined = BinaryOperator::LShift;
  } else if (op == BinaryOperator::Gt && t.is_binary(BinaryOpToken::Gt)) {
    joined = BinaryOperator::RShift;
  } else if (op == BinaryOperator::Gt && t.is_binary(BinaryOpToken::RShift)) {
    joined = BinaryOperator::ZeroFillRShift;
  } else {
    return op;
  }
  span = SourceSpan(span.lo, token_span(*next).hi);
  pieces = 2;
  return joined;
}

PResult<std::pair<Box<Expr>, std::optional<uint8_t>>> SyntaxParser::parse_bin_op_step(Box<Expr> left,
                                                                                      uint8_t min_prec) {
  using StepResult = std::pair<Box<Expr>, std::optional<uint8_t>>;
  bool after_type = false;
  for (;;) {
    // TypeScript `as`, `as const` and `satisfies`, repeated while they follow.
    if (is_ts() && min_prec <= 6 && !had_line_break_before_cur() && is_word_atom(words::as)) {
      SourcePos start = span_of(*left).lo;
      if (next_is_kw(Keyword::Const)) {
        advance();
        advance();
        left = Box<Expr>::make_in<TsConstAssertion>(*nodes, span_since(start), std::move(left));
        continue;
      }
      auto type = next_then_parse_ts_type();
      if (!type) return std::unexpected(std::move(type.error()));
      left = Box<Expr>::make_in<TsAsExpr>(*nodes, span_since(start), false, std::move(left), std::move(*type));
      after_type = true;
      continue;
    }
    if (is_ts() && !had_line_break_before_cur() && is_word_atom(words::satisfies)) {
      SourcePos start = span_of(*left).lo;
      auto type = next_then_parse_ts_type();
      if (!type) return std::unexpected(std::move(type.error()));
      left = Box<Expr>::make_in<TsSatisfiesExpr>(*nodes, span_since(start), std::move(left), std::move(*type));
      after_type = true;
      continue;
    }
    break;
  }

  const Token* t = cur();
  if (!t) return StepResult(std::move(left), std::nullopt);
  if (t->is(TokenKind::Error)) {
    Error e = t->as_error();
    advance();
    return std::unexpected(std::move(e));
  }
  BinaryOperator op;
  if (t->is(TokenKind::Binary)) {
    op = to_binary_operator(t->as_binary());
  } else if (t->is_keyword(Keyword::InstanceOf)) {
    op = BinaryOperator::InstanceOf;
  } else if (t->is_keyword(Keyword::In) && has(flag::in_operator_allowed)) {
    op = BinaryOperator::In;
  } else {
    return StepResult(std::move(left), std::nullopt);
  }
  // The token after a type is read as types read it, with "<" and ">" alone (so that
  // `Array<Array<T>>` closes twice): an operator the source spelled as one ("<=", ">=", "<<",
  // ">>", ">>>") is joined again from its pieces.
  size_t pieces = 1;
  SourceSpan op_span = cur_span();
  if (after_type && (op == BinaryOperator::Lt || op == BinaryOperator::Gt)) [[unlikely]]
    op = joined_operator(op, op_span, pieces);
  uint8_t prec = precedence(op);
  if (prec <= min_prec) return StepResult(std::move(left), std::nullopt);
  for (size_t i = 0; i < pieces; ++i) advance();

  if (op == BinaryOperator::Exp && (left->is<UnaryExpr>() || left->is<AwaitExpr>())) {
    return std::unexpected(
        Error(op_span, SyntaxError::unary_in_exp(ast::debug_text(*left), span_of(*left))));
  }

  // A right operand followed by a token that ends the operator levels is the whole right
  // side; the loop would return it unchanged. (After an arrow function the loop still runs,
  // as it reads the token after it.)
  bool ended = false;
  auto right = parse_unary_expr_here(&ended);
  if (!right) return std::unexpected(std::move(right.error()));
  if (!ended || (*right)->is<ArrowExpr>()) {
    right = parse_bin_op_loop(std::move(*right), op == BinaryOperator::Exp ? prec - 1 : prec);
    if (!right) return std::unexpected(std::move(right.error()));
  }
  Box<Expr>& rhs = *right;

  if (op == BinaryOperator::InstanceOf && !is_ident_named(*left, "do_not_emit_err")) {
    if (const Ident* id = rhs->get_if<Ident>()) {
      if (id->sym == words::String || id->sym == words::Boolean || id->sym == words::Number) {
        emit_error(SourceSpan(span_of(*left).lo, span_of(*rhs).hi),
                   SyntaxError::with_atom(SyntaxErrorKind::ZEKInstanceof, id->sym));
      }
    }
  }
  if (op == BinaryOperator::NullishCoalescing) {
    if (is_logical_or_and(*left)) emit_error(span_of(*left), SyntaxErrorKind::NullishCoalescingWithLogicalOp);
    if (is_logical_or_and(*rhs)) emit_error(span_of(*rhs), SyntaxErrorKind::NullishCoalescingWithLogicalOp);
  }
  SourceSpan span(span_of(*left).lo, span_of(*rhs).hi);
  auto bin = Box<Expr>::make_in<BinExpr>(*nodes, span, op, op_span, std::move(left), std::move(rhs));
  return StepResult(std::move(bin), min_prec);
}

// ---- unary operators

PResult<Box<Expr>> SyntaxParser::parse_unary_expr() { return parse_unary_expr_here(); }

[[gnu::always_inline]] inline PResult<Box<Expr>> SyntaxParser::parse_unary_expr_here(bool* ended) {
  // Set when the result is final at this level: a refused level of nesting or a prefix form.
  bool final = false;
  PResult<Box<Expr>> expr = [&]() __attribute__((always_inline)) -> PResult<Box<Expr>> {
    if (!may_nest()) [[unlikely]] {
      final = true;
      return fail<Box<Expr>>(nesting_refused());
    }
    NestingLevel depth_scope(*this);
    // The usual operands first: no prefix form starts with a name, a literal or `this`.
    const Token* t = cur();
    if (t && t->is_word() && t->as_word().kind == WordKind::Ident && t->as_word().ident != words::async) {
      return parse_ident_operand();
    }
    if (t && (t->is(TokenKind::Str) || t->is(TokenKind::Num))) return parse_lit_operand();
    if (t && t->is_keyword(Keyword::This)) return parse_this_operand();
    if (t && starts_prefix_form(*t)) {
      final = true;
      return parse_prefix_expr(t);
    }
    return parse_lhs_expr();
  }();
  if (final || !expr) return expr;
  // An arrow function ends every level too; the token after it is not read here.
  if ((*expr)->is<ArrowExpr>()) {
    if (ended) *ended = true;
    return expr;
  }
  const SpannedToken* post_at = cur_spanned();
  const Token* post = post_at ? &post_at->token : nullptr;
  if (ended && ends_operator_levels(post)) {
    *ended = true;
    return expr;
  }
  if (post && !post_at->had_line_break && (post->is(TokenKind::Increment) || post->is(TokenKind::Decrement))) {
    UpdateOperator op = post->is(TokenKind::Increment) ? UpdateOperator::PlusPlus : UpdateOperator::MinusMinus;
    check_assign_target(**expr, false);
    advance();
    SourceSpan span(span_of(**expr).lo, last_pos());
    expr = Box<Expr>::make_in<UpdateExpr>(*nodes, span, op, false, std::move(*expr));
  }
  return expr;
}

PResult<Box<Expr>> SyntaxParser::parse_prefix_expr(const Token* t) {
  SourcePos start = cur_pos();

  // <T>x and <const>x
  if (t && is_ts() && !syntax_switch(syntax_switch::jsx) && t->is_binary(BinaryOpToken::Lt)) {
    advance();
    if (is_keyword(Keyword::Const)) {
      advance();
      if (!is_binary(BinaryOpToken::Gt)) return std::unexpected(expected_error(fixed_binary_token(BinaryOpToken::Gt)));
      advance();
      auto arg = parse_unary_expr();
      if (!arg) return arg;
      return Box<Expr>::make_in<TsConstAssertion>(*nodes, span_since(start), std::move(*arg));
    }
    auto type = with_ctx([](LexerContext& c) { c.set(flag::in_type, true); }, [&] { return parse_ts_type(); });
    if (!type) return std::unexpected(std::move(type.error()));
    if (!is_binary(BinaryOpToken::Gt)) return std::unexpected(expected_error(fixed_binary_token(BinaryOpToken::Gt)));
    advance();
    auto arg = parse_unary_expr();
    if (!arg) return arg;
    return Box<Expr>::make_in<TsTypeAssertion>(*nodes, span_since(start), std::move(*arg), std::move(*type));
  }

  // prefix ++ / --
  if (t && (t->is(TokenKind::Increment) || t->is(TokenKind::Decrement))) {
    UpdateOperator op = t->is(TokenKind::Increment) ? UpdateOperator::PlusPlus : UpdateOperator::MinusMinus;
    advance();
    auto arg = parse_unary_expr();
    if (!arg) return arg;
    check_assign_target(**arg, false);
    SourceSpan span(start, span_of(**arg).hi);
    return Box<Expr>::make_in<UpdateExpr>(*nodes, span, op, true, std::move(*arg));
  }

  // unary operators
  std::optional<UnaryOperator> uop;
  if (t) {
    if (t->is_keyword(Keyword::TypeOf)) uop = UnaryOperator::TypeOf;
    else if (t->is_keyword(Keyword::Void)) uop = UnaryOperator::Void;
    else if (t->is_keyword(Keyword::Delete)) uop = UnaryOperator::Delete;
    else if (t->is_binary(BinaryOpToken::Add)) uop = UnaryOperator::Plus;
    else if (t->is_binary(BinaryOpToken::Sub)) uop = UnaryOperator::Minus;
    else if (t->is(TokenKind::Tilde)) uop = UnaryOperator::Tilde;
    else if (t->is(TokenKind::Bang)) uop = UnaryOperator::Bang;
  }
  if (uop) {
    advance();
    cur();
    SourcePos operand_pos = cur_pos();
    auto arg = parse_unary_expr();
    if (!arg) {
      push_error(std::move(arg.error()));
      SourcePos p = operand_pos.value > 0 ? operand_pos - 1 : operand_pos;
      arg = Box<Expr>::make_in<Invalid>(*nodes, SourceSpan(p, p));
    }
    if (*uop == UnaryOperator::Delete) {
      if ((*arg)->is<Ident>()) emit_module_mode_error(span_of(**arg), SyntaxErrorKind::TS1102);
      if (is_ts()) {
        const Expr* inner = arg->get();
        while (inner->is<ParenExpr>()) inner = inner->as<ParenExpr>().expr.get();
        bool ok = inner->is<MemberExpr>() ||
                  (inner->is<OptChainExpr>() && inner->as<OptChainExpr>().base->is<MemberExpr>());
        if (!ok) emit_error(span_of(**arg), SyntaxErrorKind::TS2703);
      }
    }
    SourceSpan span(start, span_of(**arg).hi);
    return Box<Expr>::make_in<UnaryExpr>(*nodes, span, *uop, std::move(*arg));
  }

  if (t && t->is_keyword(Keyword::Await)) return parse_await_expr();
  unreachable("a prefix form without its operator");
}


PResult<Box<Expr>> SyntaxParser::parse_await_expr() {
  SourcePos start = cur_pos();
  advance();
  if (is_binary(BinaryOpToken::Mul)) {
    // The `*` is consumed with the error: left in place, it would read as a multiplication
    // after a missing operand and hide this error behind "Expression expected".
    Error e = error_at_cur(SyntaxErrorKind::AwaitStar);
    advance();
    return std::unexpected(std::move(e));
  }
  SourceSpan kw_span = span_since(start);
  const Token* t = cur();
  bool ends = !t || had_line_break_before_cur() || t->is(TokenKind::CloseParen) || t->is(TokenKind::CloseBracket) ||
              t->is(TokenKind::CloseBrace) || t->is(TokenKind::Semicolon) || t->is(TokenKind::Comma);
  if (ends && !has(flag::in_async)) {
    if (has(flag::module)) emit_error(kw_span, SyntaxErrorKind::InvalidIdentInAsync);
    return Box<Expr>::make_in<Ident>(*nodes, kw_span, keyword_atom(Keyword::Await), false);
  }
  if (has(flag::in_function_body) && !has(flag::in_async)) {
    emit_error(cur_span(), SyntaxErrorKind::AwaitInFunction);
  } else if (has(flag::in_parameters) && !has(flag::in_function_body)) {
    emit_error(kw_span, SyntaxErrorKind::AwaitParamInAsync);
  }
  auto arg = parse_unary_expr();
  if (!arg) return arg;
  return Box<Expr>::make_in<AwaitExpr>(*nodes, span_since(start), std::move(*arg));
}

}  // namespace zek::parser
