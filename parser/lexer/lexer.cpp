// The lexer's construction, its iterator and read steps, the byte dispatch, and the readers
// of punctuators and operators.
#include "parser/lexer/lexer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "common/unicode.h"
#include "common/utf8.h"
#include "parser/lexer/ident_scan.h"
#include "parser/lexer/number_text.h"
#include "parser/lexer/raw_texts.h"
#include "parser/lexer/token_classes.h"
#include "parser/lexer/word_atoms.h"
#include "parser/thread_state.h"

namespace zek::parser {

using ast::AssignOperator;

namespace {

// Most words of a file were met in the files before it, so each thread keeps one word table
// from parse to parse instead of filling a new one each time (parser/thread_state.h). A lexer
// takes it when no other lexer (or copy of one) still holds it; otherwise it gets a table of its
// own. A table starts over once it holds its most words (WordAtoms::kMaxWords), so what a thread
// keeps stays bounded.
std::shared_ptr<WordAtoms> thread_word_atoms() {
  std::shared_ptr<WordAtoms>& kept = thread_state().words;
  if (kept && kept.use_count() == 1 && thread_keeps(*kept)) return kept;
  auto fresh = std::make_shared<WordAtoms>(&word_class);
  if (!kept || kept.use_count() == 1) kept = fresh;
  return fresh;
}

// Raw texts are kept from parse to parse the same way, up to a limit on their number and
// size: texts shared with the trees of earlier parses stay immutable, so sharing them is
// safe.
std::shared_ptr<RawTextInterner> thread_raw_texts() {
  std::shared_ptr<RawTextInterner>& kept = thread_state().raw_texts;
  if (kept && kept.use_count() == 1 && thread_keeps(*kept)) return kept;
  auto fresh = std::make_shared<RawTextInterner>();
  if (!kept || kept.use_count() == 1) kept = fresh;
  return fresh;
}

}  // namespace

Lexer::Lexer(SourceSyntax syntax, uint8_t target, std::string_view text, SourcePos start, CommentStore* comments)
    : begin_(text.data()),
      end_(text.data() + text.size()),
      cur_(text.data()),
      quick_end_(text.data()),
      quick_word_limit_(text.size() >= 16 ? reinterpret_cast<uintptr_t>(text.data() + text.size() - 16) : 0),
      base_(start.value),
      pos_bias_(start.value - reinterpret_cast<uintptr_t>(text.data())),
      errors_(std::make_shared<std::vector<Error>>()),
      module_errors_(std::make_shared<std::vector<Error>>()),
      raw_texts_(thread_raw_texts()),
      text_buffer_(std::make_shared<std::string>()),
      word_atoms_(thread_word_atoms()),
      comments_(comments),
      syntax_(syntax),
      target_(target) {
  if (comments) {
    comments_buffer_.emplace();
    comments_handed_until_ = std::make_shared<uint32_t>(0);
  }
  text_buffer_->reserve(256);
  state_.context.reserve(16);
  state_.context.push_back(TokenContext{TokenContextKind::BraceStmt});
  state_.prev_token_end = start;
  state_.syntax = syntax;
}

Lexer::Lexer(const Lexer&) = default;
Lexer& Lexer::operator=(const Lexer&) = default;
Lexer::Lexer(Lexer&&) noexcept = default;
Lexer& Lexer::operator=(Lexer&&) noexcept = default;
Lexer::~Lexer() { let_go_of_outgrown_tables(word_atoms_, raw_texts_); }

static_assert(std::is_trivially_copyable_v<TokenContext>);

void Lexer::save(LexerMark& m) {
  // The state is copied without its stack, so the copy allocates nothing; the stack keeps a
  // journal of its changes while the mark lives.
  m.state.assign_all_but_context(state_);
  state_.context.save(m.contexts);
  m.cur = cur_;
  m.ctx = ctx_;
  m.restart = restart_;
  if (comments_buffer_) m.comments = comments_buffer_;
}

void Lexer::reset_to(LexerMark& m) {
  state_.assign_all_but_context(m.state);
  state_.context.reset_to(m.contexts);
  cur_ = m.cur;
  quick_end_ = quick_end();
  ctx_ = m.ctx;
  restart_ = m.restart;
  if (comments_buffer_) comments_buffer_ = std::move(m.comments);
  sync_comments_gate();
}

bool is_ident_start(char32_t c) { return unicode::is_js_id_start(c); }

std::vector<Error> Lexer::take_errors() { return std::exchange(*errors_, {}); }
std::vector<Error> Lexer::take_module_errors() { return std::exchange(*module_errors_, {}); }

void Lexer::release_module_errors() {
  auto moved = std::exchange(*module_errors_, {});
  for (auto& e : moved) errors_->push_back(std::move(e));
}

// ---- cursor

const char* Lexer::ptr_of(SourcePos p) const {
  if (p.value <= base_) return begin_;
  size_t off = p.value - base_;
  return off >= static_cast<size_t>(end_ - begin_) ? end_ : begin_ + off;
}

char32_t Lexer::cur_char(size_t* len) const {
  auto b = static_cast<unsigned char>(*cur_);
  if (b < 0x80) {
    if (len) *len = 1;
    return b;
  }
  size_t i = 0;
  char32_t c = utf8::decode(std::string_view(cur_, end_ - cur_), i);
  if (len) *len = i;
  return c;
}

std::optional<char32_t> Lexer::peek_next_char() const {
  if (at_end()) return std::nullopt;
  size_t len = 0;
  cur_char(&len);
  if (cur_ + len >= end_) return std::nullopt;
  size_t i = 0;
  std::string_view rest(cur_ + len, end_ - cur_ - len);
  return utf8::decode(rest, i);
}

void Lexer::bump_char() {
  size_t len = 1;
  cur_char(&len);
  cur_ += len;
}

// ---- the iterator step

namespace {
// What the quick read does with a byte: read a one-byte token of that kind (kinds below
// kQuickLiteral), read a plain literal, an operator or a word, go straight to the byte
// dispatch, skip a blank or a line break, or leave the byte to the full read step (bytes
// that may start a comment, other blanks, NUL and non-ASCII bytes).
// Brackets, whose context effect the quick read settles in a step of its own for each.
constexpr uint8_t kQuickOpenParen = 244, kQuickCloseParen = 245, kQuickOpenBrace = 246, kQuickCloseBrace = 247;
constexpr uint8_t kQuickLiteral = 248;  // a quote or a digit
constexpr uint8_t kQuickOp = 249;       // = ! + - * % & | ^ < >
constexpr uint8_t kQuickDispatch = 250;
constexpr uint8_t kQuickWord = 251;
constexpr uint8_t kQuickNone = 252;
constexpr uint8_t kQuickBlank = 253;  // blanks and line breaks are the largest codes
constexpr uint8_t kQuickLine = 254;
constexpr auto kQuickByte = [] {
  std::array<uint8_t, 256> t{};
  for (auto& v : t) v = kQuickNone;
  for (int c = 0x21; c < 0x7F; ++c) t[c] = kQuickDispatch;
  t['/'] = kQuickNone;
  t['\t'] = t[0x0B] = t[0x0C] = t[' '] = kQuickBlank;
  t['\n'] = t['\r'] = kQuickLine;
  for (char c : {'=', '!', '+', '-', '*', '%', '&', '|', '^', '<', '>'}) t[static_cast<unsigned char>(c)] = kQuickOp;
  t['"'] = t['\''] = kQuickLiteral;
  for (int c = '0'; c <= '9'; ++c) t[c] = kQuickLiteral;
  auto one = [&](char c, TokenKind k) { t[static_cast<unsigned char>(c)] = static_cast<uint8_t>(k); };
  t['('] = kQuickOpenParen;
  t[')'] = kQuickCloseParen;
  t['{'] = kQuickOpenBrace;
  t['}'] = kQuickCloseBrace;
  one('[', TokenKind::OpenBracket);
  one(']', TokenKind::CloseBracket);
  one(';', TokenKind::Semicolon);
  one(',', TokenKind::Comma);
  one('@', TokenKind::At);
  one('~', TokenKind::Tilde);
  one('#', TokenKind::Hash);
  one('`', TokenKind::Backtick);
  // One byte unless the next joins it (a number, "...", "??", "::"; see quick_joins).
  one('.', TokenKind::Dot);
  one('?', TokenKind::Question);
  one(':', TokenKind::Colon);
  for (int c = 'a'; c <= 'z'; ++c) t[c] = kQuickWord;
  for (int c = 'A'; c <= 'Z'; ++c) t[c] = kQuickWord;
  t['$'] = t['_'] = kQuickWord;
  return t;
}();

// One-byte punctuators that the next byte may join.
constexpr uint64_t kMayJoin = (uint64_t{1} << static_cast<int>(TokenKind::Dot)) |
                              (uint64_t{1} << static_cast<int>(TokenKind::Question)) |
                              (uint64_t{1} << static_cast<int>(TokenKind::Colon));

// Whether the byte after a quick one-byte punctuator at p makes it part of a longer token.
inline bool quick_joins(const char* p, const char* end, bool function_bind) {
  char c = *p;
  int n = p + 1 < end ? static_cast<unsigned char>(p[1]) : -1;
  if (c == '.') return (n >= '0' && n <= '9') || n == '.';
  if (c == '?') return n == '?';
  return n == ':' && function_bind;
}

// The end of the run of spaces at p (the indentation after a line break): eight bytes a
// step where the buffer allows.
inline const char* skip_indentation(const char* p, const char* end) {
  if constexpr (std::endian::native == std::endian::little) {
    while (end - p >= 8) {
      uint64_t x;
      std::memcpy(&x, p, 8);
      x ^= 0x2020202020202020ull;
      if (x) return p + (std::countr_zero(x) >> 3);
      p += 8;
    }
  }
  while (p < end && *p == ' ') ++p;
  return p;
}

// Bytes that end the quick read of a string's body: its quotes, a backslash, line breaks.
constexpr auto kStringStop = [] {
  std::array<bool, 256> t{};
  for (unsigned char c : {'"', '\'', '\\', '\n', '\r'}) t[c] = true;
  return t;
}();

// What a byte does to a word of the quick read: continues it, ends it, or ends the quick
// read (a backslash or a non-ASCII byte, which the full read takes as part of the word).
constexpr uint8_t kWordEnd = 0, kWordContinue = 1, kWordSlow = 2;
constexpr auto kWordByte = [] {
  std::array<uint8_t, 256> t{};
  for (int c = 0; c < 256; ++c)
    t[c] = ident_scan::kAsciiIdContinue[c] ? kWordContinue : (c == '\\' || c >= 0x80) ? kWordSlow : kWordEnd;
  return t;
}();

}  // namespace

// The steps of the quick read by the first byte of a token: the way on for each quick class
// (and each one-byte punctuator), taken through a table indexed by the byte itself, so that
// next_token neither looks up the byte's class nor tests it against each class in turn.
// They run only through next_token's gate: no regular expression is pending and no leading
// comments wait for a token to be placed at (the quick reads place none).
// kQuickLine, and kQuickBlank after a blank: the blanks' own step from p, their first byte.
// C is the byte itself for operators and literals (each has a step of its own), else 0.
template <uint8_t Q, char C>
bool Lexer::quick_step(Lexer& lx, TokenAndSpan& out, const char* p) {
  if constexpr (Q < kQuickOpenParen) return lx.read_quick_punct_of(out, p, Q);
  else if constexpr (Q == kQuickOpenParen) return lx.read_quick_open_paren(out, p);
  else if constexpr (Q == kQuickCloseParen) return lx.read_quick_close_paren(out, p);
  else if constexpr (Q == kQuickOpenBrace) return lx.read_quick_open_brace(out, p);
  else if constexpr (Q == kQuickCloseBrace) return lx.read_quick_close_brace(out, p);
  else if constexpr (Q == kQuickLiteral && (C == '"' || C == '\'')) return lx.read_quick_string(out, p);
  else if constexpr (Q == kQuickLiteral) return lx.read_quick_number(out, p);
  else if constexpr (Q == kQuickOp) return lx.read_quick_op_of(out, p, C);
  else if constexpr (Q == kQuickWord) return lx.read_quick_word(out, p);
  else if constexpr (Q == kQuickBlank) {
    // The most common blank: one space before the token. The cursor stays on the space:
    // every way on sets it, the full read from the token start it is given (and for blanks
    // it skips the space again).
    return kQuickAfterBlank[static_cast<unsigned char>(p[1])](lx, out, p + 1);
  } else if constexpr (Q == kQuickLine) {
    return lx.read_quick_blanks(out, p, kQuickLine);
  } else {
    return lx.read_full(out, Q, p);  // kQuickDispatch, kQuickNone
  }
}

// After one blank at p - 1: a token at p, unless more blanks follow (their step from the
// first blank), or a byte of class kQuickNone, which the full read takes from the blank.
template <uint8_t Q, char C>
bool Lexer::quick_step_after_blank(Lexer& lx, TokenAndSpan& out, const char* p) {
  if constexpr (Q == kQuickBlank || Q == kQuickLine) return lx.read_quick_blanks(out, p - 1, kQuickBlank);
  else if constexpr (Q == kQuickNone) return lx.read_full(out, kQuickNone, p - 1);
  else return quick_step<Q, C>(lx, out, p);
}

namespace {
// The quick step of each byte value, by its class (as Lexer::QuickStep, built by `step`).
template <typename Step, typename Make>
constexpr std::array<Step, 256> quick_steps(Make step) {
  std::array<Step, 256> t{};
  for (int c = 0; c < 256; ++c) {
    bool set = true;
    switch (kQuickByte[c]) {
      case kQuickOpenParen: t[c] = step.template operator()<kQuickOpenParen, 0>(); break;
      case kQuickCloseParen: t[c] = step.template operator()<kQuickCloseParen, 0>(); break;
      case kQuickOpenBrace: t[c] = step.template operator()<kQuickOpenBrace, 0>(); break;
      case kQuickCloseBrace: t[c] = step.template operator()<kQuickCloseBrace, 0>(); break;
      case kQuickLiteral:
        if (c == '"') t[c] = step.template operator()<kQuickLiteral, '"'>();
        else if (c == '\'') t[c] = step.template operator()<kQuickLiteral, '\''>();
        else t[c] = step.template operator()<kQuickLiteral, '0'>();  // the digits
        break;
      case kQuickOp:
        switch (c) {
#define ZEK_QUICK_OP(C) \
  case C: t[c] = step.template operator()<kQuickOp, C>(); break;
          ZEK_QUICK_OP('=')
          ZEK_QUICK_OP('!')
          ZEK_QUICK_OP('+')
          ZEK_QUICK_OP('-')
          ZEK_QUICK_OP('*')
          ZEK_QUICK_OP('%')
          ZEK_QUICK_OP('&')
          ZEK_QUICK_OP('|')
          ZEK_QUICK_OP('^')
          ZEK_QUICK_OP('<')
          ZEK_QUICK_OP('>')
#undef ZEK_QUICK_OP
          default: set = false; break;
        }
        break;
      case kQuickDispatch: t[c] = step.template operator()<kQuickDispatch, 0>(); break;
      case kQuickWord: t[c] = step.template operator()<kQuickWord, 0>(); break;
      case kQuickNone: t[c] = step.template operator()<kQuickNone, 0>(); break;
      case kQuickBlank: t[c] = step.template operator()<kQuickBlank, 0>(); break;
      case kQuickLine: t[c] = step.template operator()<kQuickLine, 0>(); break;
#define ZEK_QUICK_PUNCT(K)                                                            \
  case static_cast<uint8_t>(TokenKind::K):                                             \
    t[c] = step.template operator()<static_cast<uint8_t>(TokenKind::K), 0>();         \
    break;
      ZEK_QUICK_PUNCT(OpenBracket)
      ZEK_QUICK_PUNCT(CloseBracket)
      ZEK_QUICK_PUNCT(Semicolon)
      ZEK_QUICK_PUNCT(Comma)
      ZEK_QUICK_PUNCT(At)
      ZEK_QUICK_PUNCT(Tilde)
      ZEK_QUICK_PUNCT(Hash)
      ZEK_QUICK_PUNCT(Backtick)
      ZEK_QUICK_PUNCT(Dot)
      ZEK_QUICK_PUNCT(Question)
      ZEK_QUICK_PUNCT(Colon)
#undef ZEK_QUICK_PUNCT
      default: set = false; break;  // every class is listed above; an entry left empty fails below
    }
    if (!set) throw "a byte without a quick step";  // not a constant: stops the build
  }
  return t;
}
}  // namespace

constexpr std::array<Lexer::QuickStep, 256> Lexer::kQuickSteps =
    quick_steps<Lexer::QuickStep>([]<uint8_t Q, char C>() -> Lexer::QuickStep { return &Lexer::quick_step<Q, C>; });
constexpr std::array<Lexer::QuickStep, 256> Lexer::kQuickAfterBlank =
    quick_steps<Lexer::QuickStep>([]<uint8_t Q, char C>() -> Lexer::QuickStep { return &Lexer::quick_step_after_blank<Q, C>; });

bool Lexer::next_token(TokenAndSpan& out) {
  // The quick read: outside raw texts and tags, past the first token, with no regular
  // expression pending, ASCII blanks are skipped here and one-byte punctuators and words
  // are read without the full read step. Anything else goes on to the full step.
  // quick_end_ is the last byte of the text, or its start before the first token: the
  // first read and a token at the last byte go the full way.
  if (!state_.context.quick_read()) [[unlikely]]
    return read_unquick(out);
  state_.had_line_break = false;
  const char* p = cur_;
  if (p >= quick_end_) [[unlikely]]
    return state_.at_file_start ? read_unquick(out) : read_full(out, kQuickNone, p);
  return kQuickSteps[static_cast<unsigned char>(*p)](*this, out, p);
}

// next_token for the blanks other than one space, at p (the cursor), of quick class q. The
// cursor stays where the blanks begin, as for one space: every way on sets it.
bool Lexer::read_quick_blanks(TokenAndSpan& out, const char* p, uint8_t q) {
  const char* blanks = p;
  const char* end = end_;
  if (q == kQuickLine && reinterpret_cast<uintptr_t>(p) <= quick_word_limit_) {
    // The next most common: a line break and the spaces of the next line's indentation, up
    // to 7 of them, taken in one step where 16 bytes of text can be read.
    uint64_t x;
    std::memcpy(&x, p + 1, 8);
    x ^= 0x2020202020202020ull;
    if (x && std::endian::native == std::endian::little) {
      const char* t = p + 1 + (std::countr_zero(x) >> 3);
      uint8_t qt = kQuickByte[static_cast<unsigned char>(*t)];
      if (qt < kQuickBlank) {
        state_.had_line_break = true;
        if (qt == kQuickNone) return read_full(out, kQuickNone, blanks);
        return kQuickSteps[static_cast<unsigned char>(*t)](*this, out, t);
      }
    }
  }
  for (;;) {
    ++p;
    if (q == kQuickLine) {
      state_.had_line_break = true;
      p = skip_indentation(p, end);
    }
    if (p >= end) return read_full(out, kQuickNone, blanks);
    q = kQuickByte[static_cast<unsigned char>(*p)];
    if (q < kQuickBlank) break;
  }
  if (q == kQuickNone) return read_full(out, kQuickNone, blanks);
  return kQuickSteps[static_cast<unsigned char>(*p)](*this, out, p);
}


// The read step where the quick read does not apply: template texts without escapes or
// carriage returns, and the tokens that close them, are read here; the rest goes to the
// full read.
bool Lexer::read_unquick(TokenAndSpan& out) {
  using namespace token_classes;
  if (state_.pending_regexp || state_.at_file_start || state_.context.empty() ||
      state_.context.back().kind != TokenContextKind::TplText || syntax_.jsx() || comments_pending())
    return read_full(out, kQuickNone, nullptr);
  out.token.reset(TokenKind::Semicolon);
  const char* p = cur_;
  const char* end = end_;
  if (p >= end) return read_full(out, kQuickNone, nullptr);
  auto& ctx = state_.context;
  bool after_text = state_.prev_token_class && state_.prev_token_class->kind == TokenClassKind::Template;
  bool lb = false;
  TokenKind kind;
  const char* q = p;
  if (*p == '`' || (*p == '$' && end - p > 1 && p[1] == '{')) {
    if (!after_text || (*p == '$' && ctx.size() == ctx.capacity())) return read_full(out, kQuickNone, nullptr);
    kind = *p == '`' ? TokenKind::Backtick : TokenKind::DollarBrace;
    q = p + (kind == TokenKind::Backtick ? 1 : 2);
    if (kind == TokenKind::Backtick) {
      ctx.pop_back();
      state_.expr_allowed = false;
    } else {
      ctx.push_back(TokenContext{TokenContextKind::TplSubst});
      state_.expr_allowed = true;
    }
    out.token.overwrite(kind);
  } else {
    for (;; ++q) {
      if (q >= end) return read_full(out, kQuickNone, nullptr);
      auto c = static_cast<unsigned char>(*q);
      if (c == '`' || (c == '$' && end - q > 1 && q[1] == '{')) break;
      if (c == '\\' || c == '\r') return read_full(out, kQuickNone, nullptr);
      if (c == '\n') lb = true;
      else if (c == 0xE2 && end - q > 2 && static_cast<unsigned char>(q[1]) == 0x80 &&
               (static_cast<unsigned char>(q[2]) == 0xA8 || static_cast<unsigned char>(q[2]) == 0xA9))
        lb = true;
    }
    kind = TokenKind::Template;
    // The raw and the cooked text are the same text here.
    SharedText text = raw_texts_->intern(std::string_view(p, q - p));
    out.token.overwrite_template(text, text);
    state_.expr_allowed = kPlainAllows[static_cast<size_t>(kind)] != 0;
  }
  state_.prev_token_class.emplace(kBaseClass[static_cast<size_t>(kind)]);
  state_.had_line_break = lb;
  state_.at_file_start = false;
  SourcePos start = pos_of(p);
  state_.token_start = start;
  cur_ = q;
  finish_quick(out, start, pos_of(q));
  return true;
}

// An operator that starts with one of = ! + - * % & | ^ < > at p, in its common forms:
// "=", "=>", "==", "===", "!", "!=", "!==", the one-byte binary operators, their
// assignments, "&&", "||", "++", "--", "**" and "**=". The other forms go to the full read,
// and so do runs of "=" and "|" that may open a merge-conflict marker, "-->" at the start
// of a line, and "<" and ">" under JSX.
bool Lexer::read_quick_op(TokenAndSpan& out, const char* p) { return read_quick_op_of(out, p, *p); }

// read_quick_op in line, for the quick steps, where the operator's first byte `c` (at p) is
// a constant.
[[gnu::always_inline]] inline bool Lexer::read_quick_op_of(TokenAndSpan& out, const char* p, char c) {
  using namespace token_classes;
  if (!out.token.holds_no_reference()) [[unlikely]]
    return release_then_op(out, p);
  int n1 = end_ - p > 1 ? static_cast<unsigned char>(p[1]) : -1;
  size_t len = 1;
  TokenKind kind = TokenKind::Binary;
  BinaryOpToken op = BinaryOpToken::Add;
  AssignOperator aop = AssignOperator::Assign;
  switch (c) {
    case '=':
    case '!':
      if (n1 == '=') {
        bool strict = end_ - p > 2 && p[2] == '=';
        if (strict && c == '=' && state_.had_line_break && end_ - p > 3 && p[3] == '=')
          return read_full(out, kQuickDispatch, p);
        len = strict ? 3 : 2;
        op = c == '=' ? (strict ? BinaryOpToken::EqEqEq : BinaryOpToken::EqEq)
                      : (strict ? BinaryOpToken::NotEqEq : BinaryOpToken::NotEq);
      } else if (c == '=' && n1 == '>') {
        len = 2;
        kind = TokenKind::Arrow;
      } else {
        kind = c == '=' ? TokenKind::Assign : TokenKind::Bang;
      }
      break;
    case '<':
    case '>':
      if (syntax_.jsx()) return read_full(out, kQuickNone, p);
      if ((n1 == '<' || n1 == '>' || n1 == '=' || n1 == '!') &&
          !(syntax_.is_typescript() && ctx_.has(LexerContext::in_type)))
        return read_full(out, kQuickNone, p);
      op = c == '<' ? BinaryOpToken::Lt : BinaryOpToken::Gt;
      break;
    case '+':
    case '-':
      if (n1 == c) {
        // "-->" that starts a line is a comment.
        if (c == '-' && state_.had_line_break && end_ - p > 2 && p[2] == '>') return read_full(out, kQuickDispatch, p);
        len = 2;
        kind = c == '+' ? TokenKind::Increment : TokenKind::Decrement;
      } else if (n1 == '=') {
        len = 2;
        kind = TokenKind::Assign;
        aop = c == '+' ? AssignOperator::AddAssign : AssignOperator::SubAssign;
      } else {
        op = c == '+' ? BinaryOpToken::Add : BinaryOpToken::Sub;
      }
      break;
    case '*':
    case '%':
      if (c == '*' && n1 == '*') {
        if (end_ - p > 2 && p[2] == '=') {
          len = 3;
          kind = TokenKind::Assign;
          aop = AssignOperator::ExpAssign;
        } else {
          len = 2;
          op = BinaryOpToken::Exp;
        }
      } else if (n1 == '=') {
        len = 2;
        kind = TokenKind::Assign;
        aop = c == '*' ? AssignOperator::MulAssign : AssignOperator::ModAssign;
      } else {
        op = c == '*' ? BinaryOpToken::Mul : BinaryOpToken::Mod;
      }
      break;
    case '&':
    case '|':
      if (n1 == c) {
        if (end_ - p > 2 && (p[2] == '=' || (c == '|' && p[2] == '|'))) return read_full(out, kQuickDispatch, p);
        len = 2;
        op = c == '&' ? BinaryOpToken::LogicalAnd : BinaryOpToken::LogicalOr;
      } else if (n1 == '=') {
        len = 2;
        kind = TokenKind::Assign;
        aop = c == '&' ? AssignOperator::BitAndAssign : AssignOperator::BitOrAssign;
      } else {
        op = c == '&' ? BinaryOpToken::BitAnd : BinaryOpToken::BitOr;
      }
      break;
    default:  // '^'
      if (n1 == '=') {
        len = 2;
        kind = TokenKind::Assign;
        aop = AssignOperator::BitXorAssign;
      } else {
        op = BinaryOpToken::BitXor;
      }
      break;
  }
  SourcePos start = pos_of(p);
  cur_ = p + len;
  // A binary operator other than "/" leaves the same context effect with and without JSX;
  // the other kinds here are plain.
  static_assert(kPlainAllows[static_cast<size_t>(TokenKind::Assign)] == 1 &&
                kPlainAllows[static_cast<size_t>(TokenKind::Arrow)] != 2 &&
                kPlainAllows[static_cast<size_t>(TokenKind::Bang)] != 2);
  if (kind == TokenKind::Binary) {
    out.token.overwrite_binary(op);
    TokenClass cls{TokenClassKind::Binary};
    cls.binary = op;
    state_.prev_token_class.emplace(cls);
    state_.expr_allowed = true;
  } else if (kind == TokenKind::Increment || kind == TokenKind::Decrement) {
    // They leave whether an expression may follow as it was.
    out.token.overwrite(kind);
    state_.prev_token_class.emplace(kBaseClass[static_cast<size_t>(kind)]);
  } else {
    if (kind == TokenKind::Assign) out.token.overwrite_assign(aop);
    else out.token.overwrite(kind);
    state_.prev_token_class.emplace(kBaseClass[static_cast<size_t>(kind)]);
    state_.expr_allowed = kPlainAllows[static_cast<size_t>(kind)] != 0;
  }
  finish_quick(out, start, start + static_cast<uint32_t>(len));
  return true;
}

[[gnu::always_inline]] inline auto& Lexer::intern_quick_raw(const char* p, const char* e) {
  return short_text_at(p, e) ? raw_texts_->intern_short(p, e - p) : raw_texts_->intern_entry(std::string_view(p, e - p));
}

// The common literals in place: a string without escapes that closes on its line, or a
// plain decimal integer or fraction (read_quick_number). Other literals go to the byte
// dispatch.
bool Lexer::read_quick_string(TokenAndSpan& out, const char* p) {
  char c = *p;
  const char* q = p + 1;
  for (;;) {
    while (q < end_ && !kStringStop[static_cast<unsigned char>(*q)]) ++q;
    if (q < end_ && *q != c && (*q == '"' || *q == '\'')) {  // the other quote
      ++q;
      continue;
    }
    break;
  }
  if (q >= end_ || *q != c) return read_full(out, kQuickDispatch, p);
  cur_ = q + 1;
  // The raw text's entry keeps the value, so a repeated string costs one lookup.
  RawTextInterner::Entry& r = intern_quick_raw(p, cur_);
  if (r.value.empty() && q > p + 1) r.value = word_atoms_->get(p + 1, q - (p + 1), end_).atom;
  out.token.set_str(r.value, r.text);
  return finish_quick_literal(out, p, TokenKind::Str);
}

bool Lexer::read_quick_number(TokenAndSpan& out, const char* p) {
  uint64_t v = 0;
  double d;
  const char* e;
  if (p + 1 >= end_ || !number_text::kNumberGoesOn[static_cast<unsigned char>(p[1])]) {
    // The most common number: one digit.
    e = p + 1;
    d = static_cast<double>(*p - '0');
  } else if ((e = number_text::plain_decimal_end(p, end_, &v))) {
    d = static_cast<double>(v);
  } else if (!(e = number_text::plain_fraction_end(p, end_, &d))) {
    return read_full(out, kQuickDispatch, p);
  }
  cur_ = e;
  out.token.set_num(d, intern_quick_raw(p, e).text);
  return finish_quick_literal(out, p, TokenKind::Num);
}

// The end of the quick literal reads: span, flags and contexts.
[[gnu::always_inline]] inline bool Lexer::finish_quick_literal(TokenAndSpan& out, const char* p, TokenKind kind) {
  SourcePos start = pos_of(p);
  state_.token_start = start;
  finish_quick(out, start, cur_pos());
  quick_punct_contexts(kind, out.token, start);
  return true;
}

// A one-byte punctuator of kind `q` at p, unless the next byte joins it. Punctuators that
// touch the context stack, an old token with something to release and pending comments
// go on to read_quick_punct_slow.
bool Lexer::read_quick_punct(TokenAndSpan& out, const char* p, uint8_t q) { return read_quick_punct_of(out, p, q); }

// read_quick_punct in line, for the quick steps, where the kind is a constant.
[[gnu::always_inline]] inline bool Lexer::read_quick_punct_of(TokenAndSpan& out, const char* p, uint8_t q) {
  using namespace token_classes;
  if (((kMayJoin >> q) & 1) && quick_joins(p, end_, syntax_.function_bind())) return read_quick_joined(out, p, q);
  if (!out.token.holds_no_reference()) [[unlikely]]
    return release_then_punct(out, p, q);
  uint8_t plain = kPlainAllows[q];
  // Colons and backticks change the context stack; with the kind a constant, only their
  // steps hold that code.
  if (plain == 2) return take_quick_bracket(out, p, static_cast<TokenKind>(q));
  state_.prev_token_class.emplace(kBaseClass[q]);
  state_.expr_allowed = plain != 0;
  SourcePos start = pos_of(p);
  cur_ = p + 1;
  out.token.overwrite(static_cast<TokenKind>(q));
  finish_quick(out, start, start + 1);
  return true;
}

// A one-byte bracket whose context effect the quick read can settle in place; any other
// case goes the way of the other punctuators.
[[gnu::always_inline]] inline bool Lexer::take_quick_bracket(TokenAndSpan& out, const char* p, TokenKind kind) {
  if (!quick_bracket_contexts(kind)) return read_quick_punct_slow(out, p, static_cast<uint8_t>(kind));
  SourcePos start = pos_of(p);
  cur_ = p + 1;
  out.token.overwrite(kind);
  finish_quick(out, start, start + 1);
  return true;
}

// The brackets of the quick read, each with its context effect settled by constants; an
// old token with something to release and a full context stack go the way of the other
// punctuators.
[[gnu::always_inline]] inline bool Lexer::read_quick_bracket_of(TokenAndSpan& out, const char* p, TokenKind kind) {
  auto q = static_cast<uint8_t>(kind);
  if (!out.token.holds_no_reference()) [[unlikely]]
    return read_quick_punct(out, p, q);
  return take_quick_bracket(out, p, kind);
}

bool Lexer::read_quick_open_paren(TokenAndSpan& out, const char* p) { return read_quick_bracket_of(out, p, TokenKind::OpenParen); }
bool Lexer::read_quick_close_paren(TokenAndSpan& out, const char* p) { return read_quick_bracket_of(out, p, TokenKind::CloseParen); }
bool Lexer::read_quick_open_brace(TokenAndSpan& out, const char* p) { return read_quick_bracket_of(out, p, TokenKind::OpenBrace); }
bool Lexer::read_quick_close_brace(TokenAndSpan& out, const char* p) { return read_quick_bracket_of(out, p, TokenKind::CloseBrace); }

// A punctuator that the byte after it joins: "..." and "??" ("??=") are read here, the
// rest (a number, "..", "::") by the byte dispatch.
bool Lexer::read_quick_joined(TokenAndSpan& out, const char* p, uint8_t q) {
  using namespace token_classes;
  int n2 = end_ - p > 2 ? static_cast<unsigned char>(p[2]) : -1;
  bool spread = q == static_cast<uint8_t>(TokenKind::Dot) && p[1] == '.' && n2 == '.';
  bool nullish = q == static_cast<uint8_t>(TokenKind::Question);  // joined only by "?"
  if (!(spread || nullish) || !out.token.holds_no_reference()) return read_full(out, kQuickDispatch, p);
  // Both leave the plain context effect of their kinds; "??" that of any binary operator
  // but "/", the same with and without JSX (as in read_quick_op).
  static_assert(kPlainAllows[static_cast<size_t>(TokenKind::Spread)] == 1 &&
                kPlainAllows[static_cast<size_t>(TokenKind::Assign)] == 1);
  size_t len = 3;
  if (spread) {
    out.token.overwrite(TokenKind::Spread);
    state_.prev_token_class.emplace(kBaseClass[static_cast<size_t>(TokenKind::Spread)]);
  } else if (n2 == '=') {
    out.token.overwrite_assign(AssignOperator::NullishAssign);
    state_.prev_token_class.emplace(kBaseClass[static_cast<size_t>(TokenKind::Assign)]);
  } else {
    len = 2;
    out.token.overwrite_binary(BinaryOpToken::NullishCoalescing);
    TokenClass cls{TokenClassKind::Binary};
    cls.binary = BinaryOpToken::NullishCoalescing;
    state_.prev_token_class.emplace(cls);
  }
  state_.expr_allowed = true;
  SourcePos start = pos_of(p);
  cur_ = p + len;
  finish_quick(out, start, start + static_cast<uint32_t>(len));
  return true;
}

// The context update of "(", ")", "{", "}" and ":" without calls; false, with nothing changed,
// for the other kinds and when the stack has no room for one more entry.
[[gnu::always_inline]] inline bool Lexer::quick_bracket_contexts(TokenKind kind) {
  auto& ctx = state_.context;
  switch (kind) {
    case TokenKind::OpenParen: {
      if (ctx.size() == ctx.capacity()) return false;
      const TokenContext c = paren_context();
      ctx.push_back(c);
      state_.expr_allowed = true;
      break;
    }
    case TokenKind::CloseParen:
    case TokenKind::CloseBrace:
      close_token_context();
      break;
    case TokenKind::OpenBrace: {
      // Quick contexts are no JSX contexts, so only what came before decides.
      if (ctx.size() == ctx.capacity()) return false;
      const auto& prev = state_.prev_token_class;
      ctx.push_back(TokenContext{is_brace_block(prev, state_.had_line_break, state_.expr_allowed)
                                     ? TokenContextKind::BraceStmt
                                     : TokenContextKind::BraceExpr});
      state_.expr_allowed = true;
      break;
    }
    case TokenKind::Colon:
      if (!ctx.empty() && (ctx.back().kind == TokenContextKind::FnExpr || ctx.back().kind == TokenContextKind::ClassExpr))
        ctx.pop_back();
      state_.expr_allowed = true;
      break;
    default:
      return false;
  }
  state_.prev_token_class.emplace(token_classes::kBaseClass[static_cast<size_t>(kind)]);
  return true;
}

// The old token's payload is released first, in a step of its own, so that the quick read
// itself makes no calls.
bool Lexer::release_then_punct(TokenAndSpan& out, const char* p, uint8_t q) {
  out.token.reset(TokenKind::Semicolon);
  return read_quick_punct(out, p, q);
}

bool Lexer::release_then_op(TokenAndSpan& out, const char* p) {
  out.token.reset(TokenKind::Semicolon);
  return read_quick_op(out, p);
}

bool Lexer::release_then_word(TokenAndSpan& out, const char* s) {
  out.token.reset(TokenKind::Semicolon);
  return read_quick_word(out, s);
}

bool Lexer::read_quick_punct_slow(TokenAndSpan& out, const char* p, uint8_t q) {
  SourcePos start = pos_of(p);
  cur_ = p + 1;
  state_.token_start = start;
  auto kind = static_cast<TokenKind>(q);
  out.token.reset(kind);
  finish_token(out, start);
  quick_punct_contexts(kind, out.token, start);
  return true;
}

// The rest of the read step, kept out of the quick read: `q` is what the quick read made
// of the byte at the cursor (kQuickNone and no `blanks` when it did not run), `blanks`
// where its blanks began.
bool Lexer::read_full(TokenAndSpan& out, uint8_t q, const char* blanks) {
  // The quick reads leave the cursor where the read began, at the end of the token before,
  // and do not keep that end themselves: it is taken here, for the comments of this read.
  state_.prev_token_end = cur_pos();
  SourcePos start;
  if (blanks) {
    // For a word or a byte for the dispatch, `blanks` is where the token starts; the quick
    // read may not have moved the cursor there.
    if (q == kQuickWord || q == kQuickDispatch) cur_ = blanks;
    if (q == kQuickWord) {
      start = cur_pos();
      state_.token_start = start;
      LexResult r = read_escaped_word_token();
      out.token = std::move(r.token());
    } else if (q == kQuickDispatch) {
      start = cur_pos();
      state_.token_start = start;
      restart_.reset();
      LexResult r = dispatch_byte();
      if (r.is_none()) return false;
      if (restart_) start = *restart_;
      out.token = std::move(r.token());
    } else {
      // A read that fails in the blanks and comments spans them from where it began.
      start = pos_of(blanks);
      restart_.reset();
      LexResult r = read_after_blanks(start);
      if (r.is_none()) return false;
      if (restart_) start = *restart_;
      out.token = std::move(r.token());
    }
  } else {
    start = cur_pos();
    restart_.reset();
    LexResult r = read_token(start);
    if (r.is_none()) return false;
    if (restart_) start = *restart_;
    out.token = std::move(r.token());
  }
  update_token_contexts(out.token, start);
  return finish_token(out, start);
}

inline bool Lexer::finish_token(TokenAndSpan& out, SourcePos start) {
  SourcePos end = cur_pos();
  if (comments_buffer_ && !comments_buffer_->pending_leading.empty()) [[unlikely]] place_pending_comments(start);
  state_.prev_token_end = end;
  state_.had_line_break_before_last = state_.had_line_break;
  out.span.lo = start;
  out.span.hi = end;
  out.had_line_break = state_.had_line_break;
  return true;
}

// finish_token for the quick reads, which place no comments and leave prev_token_end to
// the next full read (the cursor is at the token's end until then).
[[gnu::always_inline]] inline void Lexer::finish_quick(TokenAndSpan& out, SourcePos start, SourcePos end) {
  bool lb = state_.had_line_break;
  state_.had_line_break_before_last = lb;
  out.span.lo = start;
  out.span.hi = end;
  out.had_line_break = lb;
}

// Whether the word at [s, p), read without escapes, is "of".
[[gnu::always_inline]] static inline bool is_of(const char* s, const char* p) { return p - s == 2 && s[0] == 'o' && s[1] == 'f'; }

bool Lexer::read_quick_word(TokenAndSpan& slot, const char* s) {
  using namespace token_classes;
  // The common words go here: known ones (with 16 bytes of text from the word on), over an
  // old token with nothing to release, with no context effect. Words of up to 8 bytes are
  // scanned byte by byte, longer ones by the wide scan.
  if (reinterpret_cast<uintptr_t>(s) > quick_word_limit_) [[unlikely]]
    return read_word_general(slot, s);
  auto id = [s](size_t i) { return kWordByte[static_cast<unsigned char>(s[i])] == kWordContinue; };
  size_t n;
  if (!id(1)) n = 1;
  else if (!id(2)) n = 2;
  else if (!id(3)) n = 3;
  else if (!id(4)) n = 4;
  else if (!id(5)) n = 5;
  else if (!id(6)) n = 6;
  else if (!id(7)) n = 7;
  else if (!id(8)) n = 8;
  else return read_long_word(slot, s);
  const char* p = s + n;
  if (kWordByte[static_cast<unsigned char>(*p)] != kWordEnd) [[unlikely]]
    return read_full(slot, kQuickWord, s);
  if (!slot.token.holds_no_reference()) [[unlikely]]
    return release_then_word(slot, s);
  const WordAtoms::Entry* e = word_atoms_->find_short(s, n);
  return e ? read_quick_known_word(slot, s, p, &e->atom, e->code, e->stock) : read_word_slow(slot, s, p);
}

// read_quick_word for a word of more than 8 bytes.
bool Lexer::read_long_word(TokenAndSpan& slot, const char* s) {
  const char* p = ident_scan::skip_ascii_ident(s + 8, end_);
  if (p < end_ && (*p == '\\' || static_cast<unsigned char>(*p) >= 0x80)) [[unlikely]]
    return read_full(slot, kQuickWord, s);
  if (!slot.token.holds_no_reference()) [[unlikely]]
    return read_word_slow(slot, s, p);
  const WordAtoms::Entry* e = word_atoms_->find_long(s, p - s);
  return e ? read_quick_known_word(slot, s, p, &e->atom, e->code, e->stock) : read_word_slow(slot, s, p);
}

// The end of read_quick_word: the known word at [s, p) with its table entry's atom, class
// and stock of references, over an old token with nothing to release.
[[gnu::always_inline]] inline bool Lexer::read_quick_known_word(TokenAndSpan& slot, const char* s, const char* p,
                                                                 const Atom* atom, uint8_t code, AtomStock& stock) {
  using namespace token_classes;
  const TokenContext& top = state_.context.back();
  const PrevTokenClass& prev = state_.prev_token_class;
  // Each way ends on its own, so that its class is stored as constants.
  auto finish = [&](const TokenClass& cls, bool allowed) {
    state_.expr_allowed = allowed;
    state_.prev_token_class.emplace(cls);
    cur_ = p;
    finish_quick(slot, pos_of(s), pos_of(p));
    return true;
  };
  if (code == WordAtoms::kIdent) {
    // Only "of" reads differently in a for head; any other name is read as anywhere else.
    if (top.kind == TokenContextKind::ParenStmt && top.for_loop && is_of(s, p)) [[unlikely]]
      return read_word_slow(slot, s, p);
    // Words longer than an inline atom share a counted one; taking a reference is a call,
    // made in a step of its own so that this read stays without calls.
    if (atom->kind() == Atom::Kind::Dynamic) return read_quick_counted_ident(slot, s, p, *atom, stock);
    slot.token.overwrite_word(WordKind::Ident, Keyword::Await, *atom);
    return finish(other(false, true), ident_allows_expr());
  }
  if (code < kKeywordCount) {
    auto k = static_cast<Keyword>(code);
    if (top.kind == TokenContextKind::ParenExpr) [[unlikely]]
      return read_word_slow(slot, s, p);
    if (k == Keyword::Function || k == Keyword::Class) [[unlikely]]
      return read_quick_fn_or_class(slot, s, p, k);
    slot.token.overwrite_word(WordKind::Keyword, k, Atom());
    bool allowed = !(prev && prev->kind == TokenClassKind::Dot) && ((kKeywordAllowsExpr >> code) & 1);
    TokenClass cls{TokenClassKind::Keyword};
    cls.keyword = k;
    return finish(cls, allowed);
  }
  slot.token.overwrite_word(
      code == WordAtoms::kNull ? WordKind::Null : code == WordAtoms::kTrue ? WordKind::True : WordKind::False,
      Keyword::Await, Atom());
  return finish(other(false, false), false);
}

// The end of read_quick_known_word for "function" and "class", which open an expression
// context where an expression may stand (as in the full context update).
bool Lexer::read_quick_fn_or_class(TokenAndSpan& slot, const char* s, const char* p, Keyword k) {
  slot.token.overwrite_word(WordKind::Keyword, k, Atom());
  const PrevTokenClass prev = state_.prev_token_class;
  TokenClass cls{TokenClassKind::Keyword};
  cls.keyword = k;
  state_.prev_token_class = cls;
  if (!(prev && prev->kind == TokenClassKind::Dot) && state_.expr_allowed &&
      !is_brace_block(prev, state_.had_line_break, true))
    state_.context.push_back(TokenContext{k == Keyword::Function ? TokenContextKind::FnExpr : TokenContextKind::ClassExpr});
  state_.expr_allowed = false;
  cur_ = p;
  finish_quick(slot, pos_of(s), pos_of(p));
  return true;
}

// The identifier end of read_quick_known_word for a word with a counted atom.
bool Lexer::read_quick_counted_ident(TokenAndSpan& slot, const char* s, const char* p, const Atom& atom,
                                     AtomStock& stock) {
  slot.token.overwrite_word_taken(WordKind::Ident, stock.copy(atom));
  state_.expr_allowed = ident_allows_expr();
  state_.prev_token_class.emplace(token_classes::other(false, true));
  cur_ = p;
  finish_quick(slot, pos_of(s), pos_of(p));
  return true;
}

// Whether an expression may follow an identifier: only one that starts a line after a
// declaration keyword.
[[gnu::always_inline]] inline bool Lexer::ident_allows_expr() const {
  const PrevTokenClass& prev = state_.prev_token_class;
  return state_.had_line_break_before_last && prev && prev->kind == TokenClassKind::Keyword &&
         (prev->keyword == Keyword::Let || prev->keyword == Keyword::Const || prev->keyword == Keyword::Var);
}

// The word at s when read_quick_word does not apply.
bool Lexer::read_word_general(TokenAndSpan& slot, const char* s) {
  const char* p = ident_scan::skip_ascii_ident(s + 1, end_);
  if (p < end_ && (*p == '\\' || static_cast<unsigned char>(*p) >= 0x80)) [[unlikely]]
    return read_full(slot, kQuickWord, s);
  return read_word_slow(slot, s, p);
}

// The general word read of the quick read, from the word's first byte s to its end p.
bool Lexer::read_word_slow(TokenAndSpan& slot, const char* s, const char* p) {
  using namespace token_classes;
  SourcePos start = pos_of(s);
  state_.token_start = start;
  cur_ = p;
  Token& out = slot.token;
  const WordAtoms::Entry& e = word_atoms_->get(s, p - s, end_);
  uint8_t code = e.code;
  PrevTokenClass& prev = state_.prev_token_class;
  bool& allowed = state_.expr_allowed;
  if (code == WordAtoms::kIdent) {
    out.set_word(WordKind::Ident, Keyword::Await, e.atom);
    const TokenContext& top = state_.context.back();
    if (top.kind == TokenContextKind::ParenStmt && top.for_loop && is_of(s, p)) [[unlikely]] {
      update_token_contexts_fully(out, start);
      return finish_token(slot, start);
    }
    allowed = state_.had_line_break_before_last && prev && prev->kind == TokenClassKind::Keyword &&
              (prev->keyword == Keyword::Let || prev->keyword == Keyword::Const || prev->keyword == Keyword::Var);
    prev = other(false, true);
    return finish_token(slot, start);
  }
  if (code < kKeywordCount) {
    auto k = static_cast<Keyword>(code);
    if (state_.context.back().kind == TokenContextKind::ParenExpr) [[unlikely]] {
      // A keyword used as a name before "=" inside parentheses, as in f(default = 1).
      if (auto q = scan_past_space(cur_); q && *q < end_ && **q == '=' && !(*q + 1 < end_ && (*q)[1] == '>')) {
        out.set_word(WordKind::Ident, Keyword::Await, keyword_atom(k));
        update_token_contexts(out, start);
        return finish_token(slot, start);
      }
    }
    out.set_word(WordKind::Keyword, k);
    if (k == Keyword::Function || k == Keyword::Class) [[unlikely]] {
      update_token_contexts_fully(out, start);
      return finish_token(slot, start);
    }
    allowed = !(prev && prev->kind == TokenClassKind::Dot) && ((kKeywordAllowsExpr >> code) & 1);
    TokenClass c{TokenClassKind::Keyword};
    c.keyword = k;
    prev = c;
    return finish_token(slot, start);
  }
  out.set_word(code == WordAtoms::kNull ? WordKind::Null : code == WordAtoms::kTrue ? WordKind::True : WordKind::False,
               Keyword::Await);
  allowed = false;
  prev = other(false, false);
  return finish_token(slot, start);
}

// The context update of a one-byte punctuator of the quick read.
inline void Lexer::quick_punct_contexts(TokenKind kind, const Token& t, SourcePos start) {
  using namespace token_classes;
  uint8_t plain = kPlainAllows[static_cast<size_t>(kind)];
  if (plain != 2) {
    state_.prev_token_class = kBaseClass[static_cast<size_t>(kind)];
    state_.expr_allowed = plain != 0;
    return;
  }
  switch (kind) {
    case TokenKind::CloseParen:
    case TokenKind::CloseBrace:
      state_.prev_token_class = kBaseClass[static_cast<size_t>(kind)];
      close_token_context();
      return;
    case TokenKind::OpenParen:
    case TokenKind::Colon:
      update_token_contexts_briefly(t);
      return;
    default:
      update_token_contexts_fully(t, start);
      return;
  }
}

LexResult Lexer::read_token(SourcePos& start) {
  if (state_.pending_regexp) return read_regex_token(*state_.pending_regexp);

  if (state_.at_file_start && byte_at(0) == '#' && byte_at(1) == '!') return read_shebang();

  state_.had_line_break = state_.at_file_start;
  state_.at_file_start = false;
  quick_end_ = quick_end();
  return read_after_blanks(start);
}

LexResult Lexer::read_after_blanks(SourcePos& start) {
  const TokenContext* top = state_.current_context();
  TokenContextKind top_kind = top ? top->kind : TokenContextKind::BraceStmt;
  bool raw_context = top && (top_kind == TokenContextKind::TplText || top_kind == TokenContextKind::JSXChildren);
  // Bytes that may start blanks, a comment or a NUL; any other byte starts the token.
  static constexpr auto kMaySkip = [] {
    std::array<bool, 256> t{};
    for (int b : {0, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x20, 0x2F}) t[b] = true;
    for (int b = 0x80; b < 0x100; ++b) t[b] = true;
    return t;
  }();
  if (!raw_context && cur_ < end_ && !kMaySkip[static_cast<unsigned char>(*cur_)]) {
    start = cur_pos();
  } else if (!raw_context) {
    for (;;) {
      if (auto s = skip_space(); !s) return std::unexpected(std::move(s.error()));
      // A NUL byte is an unexpected character that is reported and stepped over.
      if (!at_end() && *cur_ == 0) {
        emit_error_span(SourceSpan(cur_pos(), cur_pos()), SyntaxError::unexpected_char(0));
        bump();
        continue;
      }
      break;
    }
    start = cur_pos();
  }

  if (at_end()) {
    flush_comments();
    return std::nullopt;
  }
  state_.token_start = start;

  if (syntax_.jsx() && !ctx_.has(LexerContext::in_property_name) && !ctx_.has(LexerContext::in_type)) {
    if (top && top_kind == TokenContextKind::JSXChildren) return read_jsx_token();
    int c = byte_at(0);
    if (top && (top_kind == TokenContextKind::JSXOpeningTag || top_kind == TokenContextKind::JSXClosingTag)) {
      if (c < 0x80 ? unicode::is_ascii_id_start(static_cast<char32_t>(c)) : is_ident_start(cur_char())) return read_jsx_name();
      if ((c == '"' || c == '\'') && top_kind == TokenContextKind::JSXOpeningTag) return read_jsx_str(static_cast<char>(c));
      if (c == '>') {
        bump();
        return Token(TokenKind::JSXTagEnd);
      }
    }
    if (c == '<' && state_.expr_allowed && byte_at(1) != '!') {
      SourcePos lt = cur_pos();
      bump();
      if (state_.had_line_break && starts_with("<<<<<< ")) {
        emit_error_span(SourceSpan(lt, lt + 7), SyntaxError(SyntaxErrorKind::TS1185));
        skip_line_comment(6);
        if (auto s = skip_space(); !s) return std::unexpected(std::move(s.error()));
        return dispatch_after_skip();
      }
      return Token(TokenKind::JSXTagStart);
    }
  }

  if (top && top_kind == TokenContextKind::TplText) return read_template_token(top->tpl_start);

  if (syntax_.is_typescript() && ctx_.has(LexerContext::in_type)) {
    if (byte_at(0) == '>') {
      bump();
      return Token::binary(BinaryOpToken::Gt);
    }
    if (byte_at(0) == '<') {
      bump();
      return Token::binary(BinaryOpToken::Lt);
    }
  }
  return dispatch_byte();
}

// ---- the byte dispatch

LexResult Lexer::dispatch_byte() {
  for (;;) {
    if (at_end()) return std::nullopt;
    auto b = static_cast<unsigned char>(*cur_);
    switch (b) {
      case 0: {
        // Reported and stepped over; reading goes on with the next token.
        emit_error_span(SourceSpan(cur_pos(), cur_pos()), SyntaxError::unexpected_char(0));
        bump();
        if (auto s = skip_space(); !s) return std::unexpected(std::move(s.error()));
        if (at_end()) {
          flush_comments();
          return std::nullopt;
        }
        restart_ = cur_pos();
        continue;
      }
      case '!':
      case '=':
        return read_bang_or_eq_op();
      case '"':
      case '\'':
        return read_string_token();
      case '#':
        bump();
        return Token(TokenKind::Hash);
      case '$': case '_': case '\\':
      case 'A': case 'B': case 'C': case 'D': case 'E': case 'F': case 'G': case 'H': case 'I':
      case 'J': case 'K': case 'L': case 'M': case 'N': case 'O': case 'P': case 'Q': case 'R':
      case 'S': case 'T': case 'U': case 'V': case 'W': case 'X': case 'Y': case 'Z':
      case 'a': case 'b': case 'c': case 'd': case 'e': case 'f': case 'g': case 'h': case 'i':
      case 'j': case 'k': case 'l': case 'm': case 'n': case 'o': case 'p': case 'q': case 'r':
      case 's': case 't': case 'u': case 'v': case 'w': case 'x': case 'y': case 'z':
        return read_word_token();
      case '%':
      case '*':
        return read_mul_mod_op();
      case '&':
      case '|':
        return read_logical_op();
      case '(': bump(); return Token(TokenKind::OpenParen);
      case ')': bump(); return Token(TokenKind::CloseParen);
      case '[': bump(); return Token(TokenKind::OpenBracket);
      case ']': bump(); return Token(TokenKind::CloseBracket);
      case '{': bump(); return Token(TokenKind::OpenBrace);
      case '}': bump(); return Token(TokenKind::CloseBrace);
      case ';': bump(); return Token(TokenKind::Semicolon);
      case ',': bump(); return Token(TokenKind::Comma);
      case '@': bump(); return Token(TokenKind::At);
      case '~': bump(); return Token(TokenKind::Tilde);
      case '`': bump(); return Token(TokenKind::Backtick);
      case '+':
      case '-':
        return read_plus_minus_op();
      case '.':
        return read_dot();
      case '/':
        return read_slash_op();
      case '0':
        return read_zero_prefixed_number();
      case '1': case '2': case '3': case '4': case '5': case '6': case '7': case '8': case '9':
        return read_number(false);
      case ':':
        return read_colon();
      case '<':
      case '>':
        return read_angle_op();
      case '?':
        return read_question();
      case '^':
        bump();
        if (byte_at(0) == '=') {
          bump();
          return Token::assign(AssignOperator::BitXorAssign);
        }
        return Token::binary(BinaryOpToken::BitXor);
      default:
        if (b >= 0x80) return read_non_ascii();
        {
          SourcePos p = cur_pos();
          bump();
          return std::unexpected(error_span(p, p, SyntaxError::unexpected_char(b)));
        }
    }
  }
}

LexResult Lexer::dispatch_after_skip() {
  if (at_end()) {
    flush_comments();
    return std::nullopt;
  }
  restart_ = cur_pos();
  return dispatch_byte();
}

// ---- small readers

LexResult Lexer::read_dot() {
  int next = byte_at(1);
  if (next >= '0' && next <= '9') return read_number(true);
  bump();
  if (byte_at(0) == '.' && byte_at(1) == '.') {
    bump(2);
    return Token(TokenKind::Spread);
  }
  return Token(TokenKind::Dot);
}

LexResult Lexer::read_question() {
  if (byte_at(1) == '?') {
    bump(2);
    if (byte_at(0) == '=') {
      bump();
      return Token::assign(AssignOperator::NullishAssign);
    }
    return Token::binary(BinaryOpToken::NullishCoalescing);
  }
  bump();
  return Token(TokenKind::Question);
}

LexResult Lexer::read_colon() {
  bump();
  if (syntax_.function_bind() && byte_at(0) == ':') {
    bump();
    return Token(TokenKind::DoubleColon);
  }
  return Token(TokenKind::Colon);
}

LexResult Lexer::read_non_ascii() {
  size_t len = 1;
  char32_t c = cur_char(&len);
  if (is_ident_start(c)) return read_word_token();
  SourcePos p = cur_pos();
  bump(len);
  return std::unexpected(error_span(p, p, SyntaxError::unexpected_char(c)));
}

// ---- operators

// After a merge-conflict marker whose 7 bytes start at `marker_start`: record it, skip the
// rest of its line (the cursor is `comment_bytes` before the marker's last byte), and the
// blanks after it.
LexResult Lexer::after_conflict_marker(SourcePos marker_start, size_t comment_bytes) {
  emit_error_span(SourceSpan(marker_start, marker_start + 7), SyntaxError(SyntaxErrorKind::TS1185));
  skip_line_comment(comment_bytes);
  if (auto s = skip_space(); !s) return std::unexpected(std::move(s.error()));
  return std::nullopt;
}

LexResult Lexer::read_logical_op() {
  char c = *cur_;
  SourcePos start = cur_pos();
  bump();
  if (byte_at(0) == c) {
    bump();
    if (c == '|' && state_.had_line_break && starts_with("||||| ")) {
      if (auto r = after_conflict_marker(start, 5); !r) return r;
      return std::unexpected(error_span(start, start + 7, SyntaxError(SyntaxErrorKind::TS1185)));
    }
    if (byte_at(0) == '=') {
      bump();
      return Token::assign(c == '&' ? AssignOperator::AndAssign : AssignOperator::OrAssign);
    }
    return Token::binary(c == '&' ? BinaryOpToken::LogicalAnd : BinaryOpToken::LogicalOr);
  }
  if (byte_at(0) == '=') {
    bump();
    return Token::assign(c == '&' ? AssignOperator::BitAndAssign : AssignOperator::BitOrAssign);
  }
  return Token::binary(c == '&' ? BinaryOpToken::BitAnd : BinaryOpToken::BitOr);
}

LexResult Lexer::read_mul_mod_op() {
  char c = *cur_;
  bump();
  if (c == '*' && byte_at(0) == '*') {
    bump();
    if (byte_at(0) == '=') {
      bump();
      return Token::assign(AssignOperator::ExpAssign);
    }
    return Token::binary(BinaryOpToken::Exp);
  }
  if (byte_at(0) == '=') {
    bump();
    return Token::assign(c == '*' ? AssignOperator::MulAssign : AssignOperator::ModAssign);
  }
  return Token::binary(c == '*' ? BinaryOpToken::Mul : BinaryOpToken::Mod);
}

LexResult Lexer::read_plus_minus_op() {
  char c = *cur_;
  SourcePos start = cur_pos();
  bump();
  if (byte_at(0) == c) {
    if (c == '-' && state_.had_line_break && byte_at(1) == '>') {
      // "-->" at the start of a line: an HTML-like comment to the end of the line.
      bump(2);
      emit_module_mode_error(start, SyntaxError(SyntaxErrorKind::LegacyCommentInModule));
      skip_line_comment(0);
      if (auto s = skip_space(); !s) return std::unexpected(std::move(s.error()));
      return dispatch_after_skip();
    }
    bump();
    return Token(c == '+' ? TokenKind::Increment : TokenKind::Decrement);
  }
  if (byte_at(0) == '=') {
    bump();
    return Token::assign(c == '+' ? AssignOperator::AddAssign : AssignOperator::SubAssign);
  }
  return Token::binary(c == '+' ? BinaryOpToken::Add : BinaryOpToken::Sub);
}

LexResult Lexer::read_bang_or_eq_op() {
  char c = *cur_;
  SourcePos start = cur_pos();
  bump();
  if (c == '=' && byte_at(0) == '>') {
    bump();
    return Token(TokenKind::Arrow);
  }
  if (byte_at(0) == '=') {
    bump();
    if (byte_at(0) == '=') {
      bump();
      if (c == '=' && state_.had_line_break && starts_with("====")) {
        if (auto r = after_conflict_marker(start, 4); !r) return r;
        return dispatch_after_skip();
      }
      return Token::binary(c == '!' ? BinaryOpToken::NotEqEq : BinaryOpToken::EqEqEq);
    }
    return Token::binary(c == '!' ? BinaryOpToken::NotEq : BinaryOpToken::EqEq);
  }
  if (c == '!') return Token(TokenKind::Bang);
  return Token::assign(AssignOperator::Assign);
}

LexResult Lexer::read_slash_op() {
  bump();
  if (byte_at(0) == '=') {
    bump();
    return Token::assign(AssignOperator::DivAssign);
  }
  return Token::binary(BinaryOpToken::Div);
}

LexResult Lexer::read_angle_op() {
  char c = *cur_;
  SourcePos start = cur_pos();
  if (c == '<' && byte_at(1) == '!' && byte_at(2) == '-' && byte_at(3) == '-') {
    // "<!--": an HTML-like comment to the end of the line.
    bump();
    skip_line_comment(3);
    if (auto s = skip_space(); !s) return std::unexpected(std::move(s.error()));
    emit_module_mode_error(start, SyntaxError(SyntaxErrorKind::LegacyCommentInModule));
    return dispatch_after_skip();
  }
  bump();
  if (c == '<') {
    if (byte_at(0) == '<') {
      bump();
      if (state_.had_line_break && starts_with("<<<<< ")) {
        if (auto r = after_conflict_marker(start, 5); !r) return r;
        return dispatch_after_skip();
      }
      if (byte_at(0) == '=') {
        bump();
        return Token::assign(AssignOperator::LShiftAssign);
      }
      return Token::binary(BinaryOpToken::LShift);
    }
    if (byte_at(0) == '=') {
      bump();
      return Token::binary(BinaryOpToken::LtEq);
    }
    return Token::binary(BinaryOpToken::Lt);
  }
  if (byte_at(0) == '>') {
    bump();
    if (byte_at(0) == '>') {
      bump();
      if (state_.had_line_break && starts_with(">>>> ")) {
        if (auto r = after_conflict_marker(start, 4); !r) return r;
        return dispatch_after_skip();
      }
      if (byte_at(0) == '=') {
        bump();
        return Token::assign(AssignOperator::ZeroFillRShiftAssign);
      }
      return Token::binary(BinaryOpToken::ZeroFillRShift);
    }
    if (byte_at(0) == '=') {
      bump();
      return Token::assign(AssignOperator::RShiftAssign);
    }
    return Token::binary(BinaryOpToken::RShift);
  }
  if (byte_at(0) == '=') {
    bump();
    return Token::binary(BinaryOpToken::GtEq);
  }
  return Token::binary(BinaryOpToken::Gt);
}

}  // namespace zek::parser
