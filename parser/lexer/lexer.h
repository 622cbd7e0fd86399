#pragma once
// The lexer: turns the UTF-8 text of one source file into tokens, one per next_token call.
// The parser steers it through set_context, the state's pending_regexp and expr_allowed,
// and pops of the token-context stack. A Lexer is copyable: a copy (a parser snapshot)
// has its own cursor and state and shares the error lists, the raw-text interner, the
// scratch text buffer and the comment lists with the original.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "common/comments.h"
#include "common/span.h"
#include "parser/error.h"
#include "parser/syntax.h"
#include "parser/token.h"

namespace zek::parser {

class RawTextInterner;
class WordAtoms;

enum class TokenContextKind : uint8_t {
  BraceStmt, BraceExpr, TplSubst, ParenStmt, ParenExpr, TplText, FnExpr, ClassExpr,
  JSXOpeningTag, JSXClosingTag, JSXChildren,
};

struct TokenContext {
  TokenContextKind kind = TokenContextKind::BraceStmt;
  bool for_loop = false;  // ParenStmt
  SourcePos tpl_start;    // TplText: where the template starts
  // Closing an expression context leaves no room for an expression.
  bool is_expr() const {
    constexpr unsigned kExpr = (1u << static_cast<int>(TokenContextKind::BraceExpr)) |
                               (1u << static_cast<int>(TokenContextKind::TplSubst)) |
                               (1u << static_cast<int>(TokenContextKind::ParenExpr)) |
                               (1u << static_cast<int>(TokenContextKind::TplText)) |
                               (1u << static_cast<int>(TokenContextKind::FnExpr)) |
                               (1u << static_cast<int>(TokenContextKind::ClassExpr)) |
                               (1u << static_cast<int>(TokenContextKind::JSXChildren));
    return (kExpr >> static_cast<int>(kind)) & 1;
  }
  friend bool operator==(const TokenContext&, const TokenContext&) = default;
};

// Whether the quick read of next_token may run under this innermost token context: not in
// template text or anywhere in a tag or tag children, which the full read handles.
constexpr bool quick_token_context(TokenContextKind k) {
  constexpr unsigned kSlow = (1u << static_cast<int>(TokenContextKind::TplText)) |
                             (1u << static_cast<int>(TokenContextKind::JSXChildren)) |
                             (1u << static_cast<int>(TokenContextKind::JSXOpeningTag)) |
                             (1u << static_cast<int>(TokenContextKind::JSXClosingTag));
  return !((kSlow >> static_cast<int>(k)) & 1);
}

struct LexerState;

// The token-context stack: a vector of contexts that also keeps, in one byte, whether the
// quick read may run under its innermost entry (not when empty), and beside it a mirror of
// whether a regular expression is pending (see PendingRegexp) and one of whether leading
// comments wait for their token (kept by the lexer). next_token tests the bytes as one
// value for every token instead of the vector's size and top entry, the pending position
// and the comment buffer, so that the quick reads need not test the last two. The entries
// change only through the members below, which keep the first byte in step; copies and
// moves carry the entries, that byte and the comments' mirror, never the regular
// expression's, which belongs to the state that holds the stack.
class TokenContextStack {
 public:
  using Vec = std::vector<TokenContext>;
  using const_iterator = Vec::const_iterator;

  // A saved size of the stack, to which reset_to brings it back: the entries popped since
  // are kept in a journal while a mark lives, so a save costs the same on a deep stack as on
  // a shallow one (a speculative reading at every level of a deeply nested input would
  // otherwise copy the whole stack at every level). Marks nest: one saved after another is
  // given up or taken back first. A mark cannot be copied.
  class Mark {
   public:
    Mark() = default;
    Mark(const Mark&) = delete;
    Mark& operator=(const Mark&) = delete;
    ~Mark() {
      if (owner_) owner_->release_mark();
    }

   private:
    friend class TokenContextStack;
    TokenContextStack* owner_ = nullptr;
    size_t journal_ = 0;
    uint32_t size_ = 0;
    uint32_t base_ = 0;
  };

  // A view hidden by isolate_bottom, given back by end_isolation.
  struct Isolation {
    uint32_t base = 0;
    uint32_t size = 0;
  };

  TokenContextStack() = default;
  // Copies take the entries, not the journal: marks belong to the stack they were made on.
  TokenContextStack(const TokenContextStack& o) : v_(o.v_), base_(o.base_) {
    gate_[0] = o.gate_[0];
    gate_[2] = o.gate_[2];
  }
  TokenContextStack& operator=(const TokenContextStack& o) {
    v_ = o.v_;
    base_ = o.base_;
    gate_[0] = o.gate_[0];
    gate_[2] = o.gate_[2];
    return *this;
  }
  TokenContextStack(TokenContextStack&& o) noexcept : v_(std::move(o.v_)), base_(o.base_) {
    gate_[0] = o.gate_[0];
    gate_[2] = o.gate_[2];
    o.base_ = 0;
    o.sync();
  }
  TokenContextStack& operator=(TokenContextStack&& o) noexcept {
    if (this != &o) {
      v_ = std::move(o.v_);
      base_ = o.base_;
      o.base_ = 0;
      gate_[2] = o.gate_[2];
      sync();
      o.sync();
    }
    return *this;
  }
  TokenContextStack& operator=(const Vec& v) {
    truncate(0);
    for (const TokenContext& c : v) push_back(c);
    sync();
    return *this;
  }
  operator Vec() const { return Vec(begin(), end()); }

  bool quick_top() const { return gate_[0] == 0; }
  // Whether the quick read may run: quick_top(), no regular expression pending and no
  // leading comments waiting.
  bool quick_read() const {
    uint32_t g;
    std::memcpy(&g, gate_, sizeof g);
    return g == 0;
  }

  bool empty() const { return v_.size() == base_; }
  size_t size() const { return v_.size() - base_; }
  size_t capacity() const { return v_.capacity(); }
  void reserve(size_t n) { v_.reserve(n); }
  const TokenContext* data() const { return v_.data() + base_; }
  const TokenContext& back() const { return v_.back(); }
  const TokenContext& front() const { return v_[base_]; }
  const TokenContext& operator[](size_t i) const { return v_[base_ + i]; }
  const_iterator begin() const { return v_.begin() + base_; }
  const_iterator end() const { return v_.end(); }

  // By value: `c` may be one of the entries, which the push can move. In line at every
  // bracket the lexer reads; the journal's push is a call of its own.
  [[gnu::always_inline]] void push_back(TokenContext c) {
    v_.push_back(c);
    if (marks_ != 0) [[unlikely]] journal_pushed(c);
    gate_[0] = !quick_token_context(c.kind);
  }
  void pop_back() {
    if (marks_ != 0) [[unlikely]] journal_.push_back({v_.back(), false});
    v_.pop_back();
    sync();
  }
  // pop_back for a stack of two entries or more, which keeps one at least.
  void pop_back_above_one() {
    if (marks_ != 0) [[unlikely]] journal_.push_back({v_.back(), false});
    v_.pop_back();
    gate_[0] = !quick_token_context(v_.back().kind);
  }
  void clear() { truncate(0); }
  void assign(const TokenContext* first, const TokenContext* last) {
    truncate(0);
    for (; first != last; ++first) push_back(*first);
  }
  // Drops every entry above the first `n`.
  void truncate(size_t n) {
    while (size() > n) pop_back();
    sync();
  }

  // Saves the stack as it is into `m` (see Mark).
  void save(Mark& m) {
    if (m.owner_ != this) {
      if (m.owner_) m.owner_->release_mark();
      m.owner_ = this;
      ++marks_;
    }
    m.journal_ = journal_.size();
    m.size_ = static_cast<uint32_t>(v_.size());
    m.base_ = base_;
  }
  // Brings the stack back to what it was when `m` was saved; `m` stays a mark of that state.
  void reset_to(const Mark& m) {
    while (journal_.size() > m.journal_) {
      const Change& c = journal_.back();
      if (c.pushed) v_.pop_back();
      else v_.push_back(c.context);
      journal_.pop_back();
    }
    base_ = m.base_;
    sync();
  }

  // Leaves only the bottom entry in view (a copy of it on top, which is what the view's
  // changes act on), hiding the others until end_isolation, without copying them.
  Isolation isolate_bottom() {
    Isolation saved{base_, static_cast<uint32_t>(v_.size())};
    if (!empty()) {
      push_back(front());
      base_ = saved.size;
    }
    sync();
    return saved;
  }
  // Puts back the stack hidden by isolate_bottom, as it was then.
  void end_isolation(const Isolation& saved) {
    while (v_.size() > saved.size) pop_back();
    base_ = saved.base;
    sync();
  }

  friend bool operator==(const TokenContextStack& a, const TokenContextStack& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }
  friend bool operator==(const TokenContextStack& a, const Vec& b) { return std::equal(a.begin(), a.end(), b.begin(), b.end()); }

 private:
  friend class PendingRegexp;
  friend class Lexer;
  struct Change {
    TokenContext context;
    bool pushed;  // else popped
  };
  void sync() { gate_[0] = !(!empty() && quick_token_context(v_.back().kind)); }
  [[gnu::noinline]] void journal_pushed(TokenContext c) { journal_.push_back({c, true}); }
  void release_mark() {
    if (--marks_ == 0) journal_.clear();
  }

  Vec v_;
  // Where the entries in view begin (see isolate_bottom).
  uint32_t base_ = 0;
  // Marks alive on this stack; while there are any, every change is journaled.
  uint32_t marks_ = 0;
  std::vector<Change> journal_;
  // [0]: the quick read may not run under the innermost entry, or the stack is empty;
  // [1]: a regular expression is pending; [2]: leading comments wait for their token;
  // [3]: zero.
  uint8_t gate_[4] = {1, 0, 0, 0};
};

// The position of the slash of a pending regular expression, or none; reads the way an
// optional does. It exists only as LexerState::pending_regexp, and every change is mirrored
// into the gate of that state's context stack.
class PendingRegexp {
 public:
  PendingRegexp& operator=(SourcePos p) {
    pos_ = p;
    set_ = true;
    mirror();
    return *this;
  }
  void reset() {
    set_ = false;
    mirror();
  }
  bool has_value() const { return set_; }
  explicit operator bool() const { return set_; }
  SourcePos operator*() const { return pos_; }

 private:
  friend struct LexerState;
  PendingRegexp() = default;
  PendingRegexp(const PendingRegexp& o) : pos_(o.pos_), set_(o.set_) { mirror(); }
  PendingRegexp& operator=(const PendingRegexp& o) {
    pos_ = o.pos_;
    set_ = o.set_;
    mirror();
    return *this;
  }
  inline void mirror();

  SourcePos pos_;
  bool set_ = false;
};

enum class TokenClassKind : uint8_t {
  Template, Dot, Colon, OpenBrace, CloseParen, Semicolon, Binary, Keyword, JSXName, JSXText,
  JSXTagStart, JSXTagEnd, Arrow, Other,
  None,  // no token yet (see PrevTokenClass)
};

// What the lexer remembers of the previous token.
struct TokenClass {
  TokenClassKind kind = TokenClassKind::Other;
  BinaryOpToken binary = BinaryOpToken::EqEq;  // Binary
  Keyword keyword = Keyword::Await;            // Keyword
  // Bit fields, so that a class fits in four bytes and is stored in one step; the rest of
  // their byte is named and zero, so that a class is a constant of four whole bytes.
  bool other_expr_may_follow : 1 = false;      // Other
  bool takes_trailing_comment : 1 = false;     // Other
  uint8_t unused_bits : 6 = 0;

  static TokenClass of(const Token& t);
  bool expr_may_follow() const;
  bool is_keyword(Keyword k) const { return kind == TokenClassKind::Keyword && keyword == k; }
  bool is_binary(BinaryOpToken op) const { return kind == TokenClassKind::Binary && binary == op; }
  friend bool operator==(const TokenClass&, const TokenClass&) = default;
};

// The class of the previous token, or none before the first token. Reads the way an
// optional does, but absence is the kind None, so that storing a class is one four-byte
// store and a test of its kind needs no separate test of presence.
class PrevTokenClass {
 public:
  PrevTokenClass() = default;
  PrevTokenClass(const TokenClass& c) : c_(c) {}
  PrevTokenClass& operator=(const TokenClass& c) {
    c_ = c;
    return *this;
  }
  void emplace(const TokenClass& c) { c_ = c; }
  bool has_value() const { return c_.kind != TokenClassKind::None; }
  explicit operator bool() const { return has_value(); }
  const TokenClass& operator*() const { return c_; }
  const TokenClass* operator->() const { return &c_; }

 private:
  TokenClass c_{TokenClassKind::None};
};

// The part of the lexer that changes with every token; copied whole by snapshots.
struct LexerState {
  TokenContextStack context;
  // While set, every read reads a regular expression whose slash is at this position. The
  // parser sets and clears it; the lexer never clears it. Declared after `context`, whose
  // gate it mirrors itself into.
  PendingRegexp pending_regexp;
  uint32_t line = 1;
  SourcePos line_start;
  SourcePos token_start;
  // The end of the token before, for placing comments; kept by the full reads (see read_full).
  SourcePos prev_token_end;
  PrevTokenClass prev_token_class;
  bool expr_allowed = true;
  bool had_line_break = false;
  bool had_line_break_before_last = false;
  bool at_file_start = true;
  SourceSyntax syntax;

  // Copies every field of `o` but the context stack, which saves keep apart. A field added
  // above must be added here too.
  void assign_all_but_context(const LexerState& o) {
    pending_regexp = o.pending_regexp;
    line = o.line;
    line_start = o.line_start;
    token_start = o.token_start;
    prev_token_end = o.prev_token_end;
    prev_token_class = o.prev_token_class;
    expr_allowed = o.expr_allowed;
    had_line_break = o.had_line_break;
    had_line_break_before_last = o.had_line_break_before_last;
    at_file_start = o.at_file_start;
    syntax = o.syntax;
  }

  const TokenContext* current_context() const { return context.empty() ? nullptr : &context.back(); }
  bool current_is(TokenContextKind k) const { return !context.empty() && context.back().kind == k; }
  // Pops the innermost entry; nothing happens on an empty stack.
  void pop_context() {
    if (!context.empty()) context.pop_back();
  }
};

static_assert(std::is_standard_layout_v<LexerState>);

inline void PendingRegexp::mirror() {
  auto* state = reinterpret_cast<LexerState*>(reinterpret_cast<char*>(this) - offsetof(LexerState, pending_regexp));
  state->context.gate_[1] = set_;
}

// A list of reference-counted nodes, newest first, that copies share.
template <typename T>
class PersistentList {
 public:
  void push(T item) { head_ = std::make_shared<Node>(Node{std::move(item), std::move(head_)}); }
  bool empty() const { return head_ == nullptr; }
  // Detaches every item, oldest first; items of nodes that a copy still shares are copied.
  std::vector<T> take_all() {
    std::vector<T> out;
    std::shared_ptr<Node> cur = std::move(head_);
    while (cur) {
      if (cur.use_count() == 1) {
        out.push_back(std::move(cur->item));
        cur = std::move(cur->next);
      } else {
        out.push_back(cur->item);
        cur = cur->next;
      }
    }
    return {out.rbegin(), out.rend()};
  }

 private:
  struct Node {
    T item;
    std::shared_ptr<Node> next;
  };
  std::shared_ptr<Node> head_;
};

enum class CommentSide : uint8_t { Leading, Trailing };

struct BufferedComment {
  SourcePos pos;
  CommentSide side = CommentSide::Leading;
  Comment comment;
};

struct CommentsBuffer {
  PersistentList<BufferedComment> comments;
  PersistentList<Comment> pending_leading;
};

// A saved read position: everything a read can change (the cursor, the state with its
// token-context stack, the context flags and the comment buffer), so that a parser can try
// a reading and undo it in place instead of working on a copy of the lexer. The error lists
// are not part of it; the parser trims them itself.
struct LexerMark {
  LexerState state;  // all but the context stack, which is kept below
  TokenContextStack::Mark contexts;
  const char* cur = nullptr;
  LexerContext ctx;
  std::optional<SourcePos> restart;
  std::optional<CommentsBuffer> comments;
};

// The result of a read: a token, no token (the end of the stream), or the Error that
// stopped the reader (held as an Error token).
class LexResult {
 public:
  LexResult(Token&& t) noexcept : tok_(std::move(t)) {}
  LexResult(std::nullopt_t) noexcept : none_(true) {}
  LexResult(std::unexpected<Error>&& e) : tok_(Token::error(std::move(e.error()))) {}
  bool is_none() const { return none_; }
  bool is_error() const { return !none_ && tok_.is(TokenKind::Error); }
  // True unless the read failed.
  explicit operator bool() const { return !is_error(); }
  Token& token() { return tok_; }
  const Error& error() const { return tok_.as_error(); }

 private:
  Token tok_;
  bool none_ = false;
};

class Lexer {
 public:
  // `text` is the whole source file, borrowed for the lexer's lifetime; `start` is the
  // position of its first byte. Comments are collected only when a store is given.
  Lexer(SourceSyntax syntax, uint8_t target, std::string_view text, SourcePos start, CommentStore* comments = nullptr);
  Lexer(const Lexer&);
  Lexer& operator=(const Lexer&);
  Lexer(Lexer&&) noexcept;
  Lexer& operator=(Lexer&&) noexcept;
  ~Lexer();

  // Reads the next token with its span and line-break flag into `out` (its old token is
  // released); false at the end of the stream, leaving `out` unspecified.
  bool next_token(TokenAndSpan& out);
  // The same, returned; absent at the end of the stream.
  std::optional<TokenAndSpan> next_token() {
    std::optional<TokenAndSpan> out(std::in_place);
    if (!next_token(*out)) out.reset();
    return out;
  }

  // Installs the context flags; entering module code moves the deferred module-mode errors.
  void set_context(LexerContext ctx) {
    if (ctx.has(LexerContext::module) && !module_errors_->empty()) [[unlikely]] {
      release_module_errors();
    }
    ctx_ = ctx;
  }
  LexerContext ctx() const { return ctx_; }
  SourcePos cur_pos() const { return pos_of(cur_); }
  // The character after the one at the cursor, or none.
  std::optional<char32_t> peek_next_char() const;
  SourcePos start_pos() const { return SourcePos(base_); }
  // The source text from `p` (a position inside it) to its end; empty outside it.
  std::string_view text_from(SourcePos p) const {
    if (p.value < base_ || p.value - base_ > static_cast<size_t>(end_ - begin_)) return {};
    return std::string_view(begin_ + (p.value - base_), end_);
  }
  const SourceSyntax& syntax() const { return syntax_; }
  uint8_t target() const { return target_; }

  // Saves the read position into `m`; reset_to puts it back (and may empty `m`).
  void save(LexerMark& m);
  void reset_to(LexerMark& m);

  LexerState& state() { return state_; }
  const LexerState& state() const { return state_; }

  // Moves the deferred module-mode errors to the recorded errors.
  void release_module_errors();

  // Recorded errors (shared with copies). The parse entry drains them.
  std::vector<Error>& errors() { return *errors_; }
  std::vector<Error>& module_errors() { return *module_errors_; }
  std::vector<Error> take_errors();
  std::vector<Error> take_module_errors();

  const std::optional<CommentsBuffer>& comments_buffer() const { return comments_buffer_; }
  const std::shared_ptr<RawTextInterner>& raw_texts() const { return raw_texts_; }

  // Error recording for readers that step over a failure (also used by the parser).
  void emit_error(SourcePos start, SyntaxError kind);
  void emit_error_span(SourceSpan span, SyntaxError kind);
  void emit_strict_mode_error(SourcePos start, SyntaxError kind);
  void emit_module_mode_error(SourcePos start, SyntaxError kind);
  void add_error(Error e);
  void add_module_mode_error(Error e);

  // The read step and the byte dispatch.
  LexResult read_token(SourcePos& start);
  LexResult dispatch_byte();

 private:
  // The read step after the start-of-file and line-break flags are set: blanks, comments
  // and the token.
  LexResult read_after_blanks(SourcePos& start);

  // ---- cursor
  SourcePos pos_of(const char* p) const { return SourcePos(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p) + pos_bias_)); }
  const char* ptr_of(SourcePos p) const;
  bool at_end() const { return cur_ >= end_; }
  const char* quick_end() const { return state_.at_file_start || end_ == begin_ ? begin_ : end_ - 1; }
  // The byte k bytes ahead, or -1 past the end.
  int byte_at(size_t k) const { return cur_ + k < end_ ? static_cast<unsigned char>(cur_[k]) : -1; }
  bool starts_with(std::string_view s) const {
    return static_cast<size_t>(end_ - cur_) >= s.size() && std::string_view(cur_, s.size()) == s;
  }
  // The character at the cursor and its length in bytes (malformed bytes read as U+FFFD, one byte).
  char32_t cur_char(size_t* len = nullptr) const;
  void bump(size_t n = 1) { cur_ += n; }
  void bump_char();

  Error error_span(SourcePos a, SourcePos b, SyntaxError kind) const;
  bool is_line_terminator_at(size_t* len) const;

  // ---- whitespace and comments
  std::expected<void, Error> skip_space();
  void skip_line_comment(size_t n);
  std::expected<void, Error> skip_block_comment();
  void flush_comments();
  void place_pending_comments(SourcePos pos);
  void add_comment(CommentKind kind, SourcePos start, SourcePos end, std::string_view text, bool leading);
  // Side-effect-free: position of the first character after blanks and comments, or none
  // for an unterminated block comment.
  std::optional<const char*> scan_past_space(const char* p) const;

  // ---- the quick read's helpers
  // The quick read's step for a token's first byte at p (the cursor), one for each class of
  // byte; next_token takes it from kQuickSteps by the byte's value. kQuickAfterBlank holds
  // the steps for the byte after one blank.
  using QuickStep = bool (*)(Lexer&, TokenAndSpan&, const char*);
  template <uint8_t Q, char C>
  static bool quick_step(Lexer& lx, TokenAndSpan& out, const char* p);
  template <uint8_t Q, char C>
  static bool quick_step_after_blank(Lexer& lx, TokenAndSpan& out, const char* p);
  static const std::array<QuickStep, 256> kQuickSteps;
  static const std::array<QuickStep, 256> kQuickAfterBlank;
  // Reads the word that starts with the ASCII letter at `s` (the cursor) into `out`, with
  // its contexts, span and flags; words with escapes or non-ASCII characters go to the
  // full read.
  [[gnu::noinline]] bool read_quick_blanks(TokenAndSpan& out, const char* p, uint8_t q);
  [[gnu::noinline]] bool read_quick_word(TokenAndSpan& out, const char* s);
  [[gnu::noinline]] bool read_long_word(TokenAndSpan& out, const char* s);
  bool read_quick_known_word(TokenAndSpan& out, const char* s, const char* p, const Atom* atom, uint8_t code,
                             AtomStock& stock);
  [[gnu::noinline]] bool read_quick_counted_ident(TokenAndSpan& out, const char* s, const char* p, const Atom& atom,
                                                  AtomStock& stock);
  [[gnu::noinline]] bool read_quick_fn_or_class(TokenAndSpan& out, const char* s, const char* p, Keyword k);
  bool ident_allows_expr() const;
  [[gnu::noinline]] bool read_quick_punct(TokenAndSpan& out, const char* p, uint8_t kind);
  bool read_quick_punct_of(TokenAndSpan& out, const char* p, uint8_t kind);
  bool read_quick_bracket_of(TokenAndSpan& out, const char* p, TokenKind kind);
  bool take_quick_bracket(TokenAndSpan& out, const char* p, TokenKind kind);
  [[gnu::noinline]] bool read_quick_open_paren(TokenAndSpan& out, const char* p);
  [[gnu::noinline]] bool read_quick_close_paren(TokenAndSpan& out, const char* p);
  [[gnu::noinline]] bool read_quick_open_brace(TokenAndSpan& out, const char* p);
  [[gnu::noinline]] bool read_quick_close_brace(TokenAndSpan& out, const char* p);
  [[gnu::noinline]] bool read_quick_joined(TokenAndSpan& out, const char* p, uint8_t kind);
  [[gnu::noinline]] bool read_quick_punct_slow(TokenAndSpan& out, const char* p, uint8_t kind);
  [[gnu::noinline]] bool release_then_punct(TokenAndSpan& out, const char* p, uint8_t kind);
  [[gnu::noinline]] bool read_unquick(TokenAndSpan& out);
  [[gnu::noinline]] bool release_then_op(TokenAndSpan& out, const char* p);
  [[gnu::noinline]] bool release_then_word(TokenAndSpan& out, const char* s);
  [[gnu::noinline]] bool read_word_general(TokenAndSpan& out, const char* s);
  [[gnu::noinline]] bool read_word_slow(TokenAndSpan& out, const char* s, const char* p);
  void finish_quick(TokenAndSpan& out, SourcePos start, SourcePos end);
  bool quick_bracket_contexts(TokenKind kind);
  // The context a `(` opens: the head of an if, while, with or for statement, else an expression.
  TokenContext paren_context() const {
    if (const auto& prev = state_.prev_token_class; prev && prev->kind == TokenClassKind::Keyword) {
      if (prev->keyword == Keyword::If || prev->keyword == Keyword::While || prev->keyword == Keyword::With)
        return TokenContext{TokenContextKind::ParenStmt, false, {}};
      if (prev->keyword == Keyword::For) return TokenContext{TokenContextKind::ParenStmt, true, {}};
    }
    return TokenContext{TokenContextKind::ParenExpr, false, {}};
  }
  // Whether the text [p, e) takes the interner's short-text path: 1 to 8 bytes, with 8
  // readable bytes from p on.
  bool short_text_at(const char* p, const char* e) const {
    return e - p <= 8 && reinterpret_cast<uintptr_t>(p) <= quick_word_limit_;
  }
  // The interner's entry of the raw text [p, e) of the quick read (short texts through its
  // cache); defined with the quick read.
  auto& intern_quick_raw(const char* p, const char* e);
  bool comments_pending() const { return comments_buffer_ && !comments_buffer_->pending_leading.empty(); }
  // Mirrors comments_pending() into the quick-read gate; called after every change of the
  // waiting comments.
  void sync_comments_gate() { state_.context.gate_[2] = comments_pending(); }
  [[gnu::noinline]] bool read_quick_op(TokenAndSpan& out, const char* p);
  bool read_quick_op_of(TokenAndSpan& out, const char* p, char c);
  [[gnu::noinline]] bool read_quick_string(TokenAndSpan& out, const char* p);
  [[gnu::noinline]] bool read_quick_number(TokenAndSpan& out, const char* p);
  bool finish_quick_literal(TokenAndSpan& out, const char* p, TokenKind kind);
  void quick_punct_contexts(TokenKind kind, const Token& t, SourcePos start);
  // The span, flags and comment placement after a token from `start` to the cursor.
  bool finish_token(TokenAndSpan& out, SourcePos start);
  [[gnu::noinline]] bool read_full(TokenAndSpan& out, uint8_t quick_class, const char* blanks);

  // ---- token contexts
  void update_token_contexts(const Token& next, SourcePos start);
  void close_token_context();
  [[gnu::noinline]] void update_token_contexts_fully(const Token& next, SourcePos start);
  [[gnu::noinline]] void update_token_contexts_briefly(const Token& next);
  bool is_brace_block(const PrevTokenClass& prev, bool had_line_break, bool expr_allowed) const;

  // ---- words and operators
  LexResult read_word_token();
  [[gnu::noinline]] LexResult read_escaped_word_token();
  // The token of a word read from the cursor up to here, with `text` its (cooked) text.
  LexResult word_token(std::string_view text, bool had_escape, SourcePos start_pos);
  std::expected<void, Error> read_word_chars(std::string& out, bool& had_escape, bool first_is_start);
  LexResult read_logical_op();
  LexResult read_mul_mod_op();
  LexResult read_plus_minus_op();
  LexResult read_bang_or_eq_op();
  LexResult read_slash_op();
  LexResult read_angle_op();
  LexResult read_dot();
  LexResult read_question();
  LexResult read_colon();
  LexResult read_non_ascii();
  LexResult after_conflict_marker(SourcePos marker_start, size_t comment_bytes);
  // Reads the token after a skipped comment-like line.
  LexResult dispatch_after_skip();

  // ---- numbers
  struct DigitRun;
  DigitRun read_digits(int radix);
  LexResult read_number(bool starts_with_dot);
  LexResult read_zero_prefixed_number();
  std::expected<double, Error> make_legacy_octal(SourcePos start, double value);
  std::expected<void, Error> ensure_not_ident() const;
  Token make_num_token(double value, std::string_view raw);

 public:
  // Reads hexadecimal digits at the cursor: `count` digits (0: any number). None when too
  // few digits stand there; an error when the value would exceed 32 bits.
  std::expected<std::optional<uint32_t>, Error> read_hex_int(uint8_t count, std::string* raw);

 private:
  // ---- strings, templates, escapes, regular expressions
  LexResult read_string_token();
  LexResult read_template_token(SourcePos tpl_start);
  LexResult read_regex_token(SourcePos slash);
  LexResult read_shebang();
  // Appends the cooked characters of the escape at the cursor (a backslash) to `cooked`
  // (when given); returns the error of an escape that cannot be read.
  std::expected<void, Error> read_escape(std::string* raw, bool in_template, std::string* cooked);
  std::expected<char32_t, Error> read_unicode_escape_value(std::string* raw, std::string* cooked, bool* braced);
  std::expected<void, Error> read_unicode_escape(std::string* raw, std::string* cooked, bool pair_surrogates);

  // ---- JSX
  LexResult read_jsx_token();
  LexResult read_jsx_str(char quote);
  LexResult read_jsx_name();
  void read_jsx_entity(std::string& out_char, std::string* out_text);
  std::string_view read_jsx_new_line(bool normalize);

  // ---- data
  std::optional<CommentsBuffer> comments_buffer_;
  LexerState state_;
  const char* begin_;
  const char* end_;
  const char* cur_;
  // Where the quick read of next_token stops: the last byte of the text, so that it may
  // look one byte past the cursor, and the start of the text while the first token is still
  // to be read, so that the first read (shebang, line-break flag) goes the full way.
  const char* quick_end_;
  // The last address from which 16 bytes of text can be read (0 for shorter texts): the
  // quick word read starts only below it.
  uintptr_t quick_word_limit_;
  uint32_t base_;
  uintptr_t pos_bias_;  // base_ minus the address of the text: a position is an address plus this
  std::shared_ptr<std::vector<Error>> errors_;
  std::shared_ptr<std::vector<Error>> module_errors_;
  std::shared_ptr<RawTextInterner> raw_texts_;
  std::shared_ptr<std::string> text_buffer_;
  std::shared_ptr<WordAtoms> word_atoms_;
  CommentStore* comments_;
  // How far into the text the comments have been handed to the store (shared with copies of
  // this lexer). A reading that reached the end hands its comments over, and a speculative
  // reading rewound after that reads them again: those are not handed over twice.
  std::shared_ptr<uint32_t> comments_handed_until_;
  SourceSyntax syntax_;
  LexerContext ctx_;
  uint8_t target_;
  std::string scratch_;  // per-lexer scratch for raw texts and number texts
  // Set where a reader skipped a comment-like line and read the token after it: the token
  // then starts here, not where the read began.
  std::optional<SourcePos> restart_;
};

// The characters that stand for code point `v` in a cooked text: the character itself for
// a scalar value; otherwise backslash, U+0000, "u" and the hexadecimal digits (in braces
// above U+10FFFF), so later stages can write the escape back.
void code_point_chars(uint32_t v, std::string& out);

// The identifier-start test of the lexer: "$", "_", ASCII letters, and ID_Start at or above U+0080.
bool is_ident_start(char32_t c);

}  // namespace zek::parser
