// Token input, spans, context flags, error reporting and the nesting guard.

#include <array>
#include <mutex>

#include "absl/container/flat_hash_map.h"
#include "common/thread_context.h"
#include "parser/parser.h"

namespace zek::parser {

// Takes over a lexer already set up on its input. prev_span starts as an empty span at the start
// position, so a low-stack position recorded before the first token is consumed still points into
// the source.
SyntaxParser::SyntaxParser(Lexer lx) : lexer(std::move(lx)) {
  start_pos = lexer.start_pos();
  target = lexer.target();
  LexerContext c = lexer.ctx();
  c.set(flag::in_declare, lexer.syntax().dts());
  lexer.set_context(c);
  prev_span = SourceSpan(start_pos, start_pos);
}


// ---- token input

bool SyntaxParser::fill_cur() {
  // fill_slow is the one test on the fast path for two rare states: a token waiting in next_slot,
  // and a parse that is being ended. Reading the lexer here in the first state would overtake the
  // waiting token and change the token order.
  if (fill_slow) [[unlikely]] return fill_cur_slow();
  cur_slot.mark_full();
  return lexer.next_token(cur_slot.storage());
}

bool SyntaxParser::fill_cur_slow() {
  // Reported as if no token were left, which makes the callers unwind. fill_slow stays set, so
  // later fills end here too.
  if (stack_exhausted_at) return false;  // the parse is being ended; see stack_low
  cur_slot.take_from(next_slot);
  // The look-ahead was the only reason for the slow path, so the next fill reads the lexer again.
  fill_slow = false;
  return true;
}

void SyntaxParser::bump_unread() {
  // Callers look at the token before consuming it; a caller that did not gets the token
  // read here, and only the end of input is a broken invariant.
  if (!cur_spanned()) unreachable("bump without a current token");
}

void SyntaxParser::note_low_stack() {
  // Only the first position is kept; later calls must not move the place where the error is
  // reported.
  if (!stack_exhausted_at) stack_exhausted_at = prev_span;
  fill_slow = true;
}

// Hands the current token to the caller by value and empties the slot, so the next look reads a
// new one. As tokens are consumed through here, the stack is checked too; a zero stack_floor turns
// that check off.
SpannedToken SyntaxParser::bump_take() {
  if (!cur_slot && !cur_spanned()) unreachable("bump without a current token");
  SpannedToken t = std::move(*cur_slot);
  cur_slot.reset();
  // Set before the stack check, which records this span as the place where the stack ran low.
  prev_span = t.span;
  if (stack_floor && stack_low() && !stack_exhausted_at) {
    stack_exhausted_at = prev_span;
    fill_slow = true;
  }
  return t;
}

const SpannedToken* SyntaxParser::peek_spanned() {
  // The current token must be read first, because the lexer delivers in order. With input `a b`,
  // `a` goes to cur_slot and `b` to next_slot; after a bump, fill_cur_slow moves `b` to cur_slot.
  // The returned pointer refers to next_slot, so don't hold it across that move.
  if (!cur_slot && !cur_spanned()) return nullptr;
  if (!next_slot) {
    if (!lexer.next_token(next_slot.storage())) return nullptr;
    // Marked only once the lexer has delivered, so next_slot stays empty at the end of input.
    next_slot.mark_full();
    fill_slow = true;
  }
  return &*next_slot;
}

const Token* SyntaxParser::peek() {
  const SpannedToken* t = peek_spanned();
  return t ? &t->token : nullptr;
}

// The error keeps the address of `token`, not a copy. Pass one of the fixed_* tokens, which live
// as long as the process.
Error SyntaxParser::expected_error(const Token& token) {
  return Error(cur_span(), SyntaxError::expected(&token, current_token_text()));
}
Error SyntaxParser::unexpected_error(std::string_view expected_text) {
  return Error(cur_span(), SyntaxError::unexpected(current_token_text(), expected_text));
}

PResult<void> SyntaxParser::expect_keyword(Keyword k) {
  if (eat_keyword(k)) return {};
  return std::unexpected(expected_error(fixed_keyword_token(k)));
}
PResult<void> SyntaxParser::expect_binary(BinaryOpToken op) {
  if (eat_binary(op)) return {};
  return std::unexpected(expected_error(fixed_binary_token(op)));
}

Error SyntaxParser::eof_error() const {
  SourcePos p = last_pos();
  return Error(SourceSpan(p, p), SyntaxErrorKind::Eof);
}

// Returns normally when a usable token is present. Without one, a parse ended by nesting must be
// told apart from a real end of input, so stack_exhausted_at is tested first. An Error token is
// consumed and the lexer's own error is moved out of it.
PResult<void> SyntaxParser::require_cur_failed() {
  const Token* t = cur();
  if (!t) {
    if (stack_exhausted_at) return std::unexpected(nesting_error());
    return std::unexpected(eof_error());
  }
  if (t->kind() == TokenKind::Error) {
    SpannedToken taken = bump_take();
    return std::unexpected(taken.token.take_error());
  }
  return {};
}

std::string SyntaxParser::current_token_text() {
  const Token* t = cur();
  if (!t) return "<eof>";
  return t->display();
}

// Consumes nothing. True at the end of input, before `;` or `}`, and before a token that follows a
// line break, as automatic semicolon insertion asks.
bool SyntaxParser::can_end_statement() {
  const SpannedToken* t = cur_spanned();
  if (!t) return true;
  return t->token.kind() == TokenKind::Semicolon || t->token.kind() == TokenKind::CloseBrace || t->had_line_break;
}

bool SyntaxParser::eat_statement_end() {
  // Only a `;` is consumed; a `}` or a token on a new line is left for the caller.
  if (eat(TokenKind::Semicolon)) return true;
  return can_end_statement();
}

PResult<void> SyntaxParser::expect_statement_end() {
  if (eat_statement_end()) return {};
  return std::unexpected(expected_error(fixed_token(TokenKind::Semicolon)));
}

// ---- error reporting

void SyntaxParser::emit_error(SourceSpan span, SyntaxError kind) {
  if (has(flag::ignore_errors) || lexer.syntax().no_early_errors()) return;
  lexer.add_error(Error(SourceSpan(span.lo, span.hi), std::move(kind)));
}

void SyntaxParser::push_error(Error e) {
  if (has(flag::ignore_errors) || lexer.syntax().no_early_errors()) return;
  lexer.add_error(std::move(e));
}

// Unlike emit_error, this doesn't look at no_early_errors. The error goes to the lexer's separate
// module-mode list, held back until the code is known to be a module.
void SyntaxParser::emit_module_mode_error(SourceSpan span, SyntaxError kind) {
  if (has(flag::ignore_errors)) return;
  lexer.add_module_mode_error(Error(SourceSpan(span.lo, span.hi), std::move(kind)));
}

// ---- nesting

namespace {
// Also the mark by which is_nesting_error recognises these errors, so build them only from this
// constant.
constexpr std::string_view kNestingExpected = "less deeply nested code (the parser's nesting limit was reached)";


// Stack kept free below the floor for the frames of one parse step, the lexer and the
// allocator, with room to unwind.
constexpr uintptr_t kStackReserve = 192 * 1024;
}  // namespace

Error SyntaxParser::nesting_error() {
  // The saved error wins, since it names the token at which the limit was met.
  if (nesting_limit_error) return *nesting_limit_error;
  SourceSpan at = stack_exhausted_at ? *stack_exhausted_at : cur_span();
  std::string got = stack_exhausted_at ? std::string("<nesting>") : current_token_text();
  return Error(at, SyntaxError::unexpected(std::move(got), kNestingExpected));
}

void SyntaxParser::set_stack_floor_from_here() {
  // The thread's bounds are read once per thread (common/thread_context.h).
  const ThreadStack st = thread_stack();
  // Needs more than 384 KiB of stack in total; on a smaller one the floor is not set here, and the
  // depth limit is what remains.
  if (st.low && st.size > 2 * kStackReserve) stack_floor = st.low + kStackReserve;
}

bool SyntaxParser::is_nesting_error(const Error& e) const {
  return e.kind().kind() == SyntaxErrorKind::Unexpected && e.kind().static_text() == kNestingExpected;
}

// Called when a deeper level is refused, for one of two reasons. Below kMaxNestingDepth the stack
// ran low: nesting_limit_error stays empty, and run_parse tries again on a large stack. At the
// limit it is filled, and run_parse doesn't retry.
Error SyntaxParser::nesting_refused() {
  if (depth < kMaxNestingDepth && !stack_exhausted_at) {
    stack_exhausted_at = cur_span();  // the stack ran low
    fill_slow = true;
  } else if (depth >= kMaxNestingDepth && !nesting_limit_error) {
    // The limit itself: the parse ends here (see nesting_limit_error).
    nesting_limit_error = nesting_error();
    // Must come after nesting_limit_error is built; set earlier, it would make nesting_error
    // report `<nesting>` in place of the current token.
    if (!stack_exhausted_at) stack_exhausted_at = cur_span();
    fill_slow = true;
  }
  return nesting_error();
}

// ---- fixed tokens

const Token& SyntaxParser::fixed_token(TokenKind k) {
  static const auto tokens = [] {
    // Indexed by the kind's value, so a kind added after Error would fall outside the table.
    std::array<Token, static_cast<size_t>(TokenKind::Error) + 1> a;
    for (size_t i = 0; i < a.size(); ++i) {
      // Only the kinds without a payload can be named this way.
      switch (static_cast<TokenKind>(i)) {
        // These slots keep a default-made token, so don't ask for these kinds here.
        case TokenKind::Word: case TokenKind::Binary: case TokenKind::Assign: case TokenKind::Template:
        case TokenKind::Str: case TokenKind::Regex: case TokenKind::Num: case TokenKind::BigInt:
        case TokenKind::JSXName: case TokenKind::JSXText: case TokenKind::Shebang: case TokenKind::Error: break;
        default: a[i] = Token(static_cast<TokenKind>(i));
      }
    }
    return a;
  }();
  return tokens[static_cast<size_t>(k)];
}

const Token& SyntaxParser::fixed_keyword_token(Keyword k) {
  static const auto tokens = [] {
    std::array<Token, kKeywordCount> a;
    for (size_t i = 0; i < a.size(); ++i) a[i] = Token::keyword(static_cast<Keyword>(i));
    return a;
  }();
  return tokens[static_cast<size_t>(k)];
}

const Token& SyntaxParser::fixed_binary_token(BinaryOpToken op) {
  static const auto tokens = [] {
    // Sized by NullishCoalescing as the highest operator value; an operator added after it needs
    // this bound changed.
    std::array<Token, static_cast<size_t>(BinaryOpToken::NullishCoalescing) + 1> a;
    for (size_t i = 0; i < a.size(); ++i) a[i] = Token::binary(static_cast<BinaryOpToken>(i));
    return a;
  }();
  return tokens[static_cast<size_t>(op)];
}

const Token& SyntaxParser::fixed_assign_token(ast::AssignOperator op) {
  static const auto tokens = [] {
    // A plain count, not derived from the enum: values 0 to 16 fit, and a new operator needs it
    // raised.
    std::array<Token, 17> a;
    for (size_t i = 0; i < a.size(); ++i) a[i] = Token::assign(static_cast<ast::AssignOperator>(i));
    return a;
  }();
  return tokens[static_cast<size_t>(op)];
}

const Token& SyntaxParser::fixed_ident_token(std::string_view text) {
  // Contextual words named in `Expected` errors ("from", "as", "of", ...): a small set that
  // lives for the process; entries are never removed, so references stay valid.
  static std::mutex mu;
  // The map may move its entries when it grows; the unique_ptr keeps each Token at a fixed
  // address, so references handed out earlier stay good.
  static absl::flat_hash_map<std::string, std::unique_ptr<Token>> tokens;
  std::lock_guard lock(mu);
  auto& slot = tokens[std::string(text)];
  if (!slot) slot = std::make_unique<Token>(Token::ident(Atom(text)));
  return *slot;
}

}  // namespace zek::parser
