#pragma once
// What every target printer keeps and does alike, written once: the writer and its run, the
// comment store and the source files, the stack guard and the read-ahead, the one way a print
// stops, the small writing steps and the source comments. A printer derives from PrinterFrame
// and keeps only what differs by language; the few places where the languages part are hooks
// given when the frame is made (data, not virtual calls: the steps here are on the printers'
// hottest paths and stay inline). The statement and JSX forms the languages write alike are
// printed here too; they reach the language's own printers for their parts through a small
// table of virtual hooks (those forms are rare enough that the table costs nothing measured).
//
// The free functions below answer questions about the source that every printer asks.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ast/nodes.h"
#include "ast/span.h"
#include "codegen/read_ahead.h"
#include "codegen/stack_guard.h"
#include "codegen/text_writer.h"
#include "codegen/writer_ref.h"
#include "common/comments.h"
#include "common/scoped.h"
#include "common/source_files.h"

namespace zek::codegen {

// Whether the source text of a list ends with a comma before its closing bracket (blanks and
// line ends between them). A made-up span, or no source files, tells nothing: false.
bool source_has_trailing_comma(const SourceFileMap* files, SourceSpan list);

// Whether a comment stands just before the end of `span` (inside its closing bracket). A
// made-up span, or no store, has none.
bool comment_before_end(const CommentStore* comments, SourceSpan span);

// Whether a comment follows the opening bracket of `span` on the bracket's line (the lexer
// attaches such a comment to the bracket's end). A made-up span, or no store, has none.
bool comment_after_open(const CommentStore* comments, SourceSpan span);

// The names of a dotted JSX tag name, root first (`a.b.c`: a, b, c). A loop: dotted names
// nest to the left.
void qualified_name_parts(const ast::JSXMemberExpr& name, std::vector<const ast::Ident*>& out);

class PrinterFrame {
 public:
  BasicTextWriter& writer() { return *writer_; }
  // Fits the tree's read-ahead to the print of one source file's module, spanning `module`.
  void fit_read_ahead(SourceSpan module) { ahead_.fit(module); }

  PrinterFrame(const PrinterFrame&) = delete;
  PrinterFrame& operator=(const PrinterFrame&) = delete;

 protected:
  // Where the languages part.
  struct Hooks {
    // Optional blanks and line breaks are left out.
    bool minify = false;
    // A block comment is followed by a line break, as a line comment is (a printer whose
    // statements would run on after a comment on the same line). Not inside an expression:
    // there the break could end the statement before the rest of the expression.
    bool block_comment_ends_line = false;
    // JSX text is written as the source spelled it, not as its value.
    bool jsx_text_as_written = false;
    // Block comments nest: a "/*" inside one opens another, which its "*/" then closes.
    bool block_comments_nest = false;
    // Whether the target reads a line break at a line comment inside an expression as going
    // on with the expression, told from the source around the comment: `before` is the last
    // character ahead of it, `after` the text that follows it (blanks and other comments
    // skipped over, both). Where it would not (a call parted from its callee), the comment is
    // written as a block comment and the line goes on. Null: a target that reads line breaks
    // as the source does, whose line comments always end their line.
    bool (*line_break_continues)(char before, std::string_view after) = nullptr;
  };
  // `comments` and `source_map` may be null; both outlive the printer. A store holding no
  // comment at all holds none of this module's: the print then takes the ways meant for no
  // store.
  PrinterFrame(std::unique_ptr<BasicTextWriter> writer, CommentStore* comments, const SourceFileMap* source_map,
               Hooks hooks)
      : writer_(std::move(writer)),
        w_(writer_.get()),
        comments_(comments && !comments->empty() ? comments : nullptr),
        source_map_(source_map),
        hooks_(hooks) {}
  ~PrinterFrame() = default;

  // The message of a print that stops, with the place in the source it stops at when that is
  // known: "... (at file:line:column)".
  std::string placed(std::string message, SourcePos pos) const;

  // ---- hooks: the language's printers of the parts that the shared forms hold
  virtual void print_ident(const ast::Ident& id) = 0;
  virtual void print_expr(const ast::Expr& e) = 0;
  virtual void print_stmt(const ast::Stmt& s) = 0;
  virtual void print_for_init(const ast::ForInit& i) = 0;
  virtual void print_ts_type(const ast::TsType& t) = 0;
  virtual void print_lit(const ast::Lit& lit) = 0;
  virtual void print_spread(const ast::SpreadElement& s) = 0;
  // The attributes of an opening tag (there is at least one) through the language's list
  // printer, each with print_jsx_attr; the children likewise with print_jsx_child.
  virtual void print_jsx_attrs(const ast::JSXOpeningElement& o) = 0;
  virtual void print_jsx_children(SourceSpan parent, const ast::List<ast::JSXChild>& children) = 0;

  // ---- forms the languages write alike
  // `for (init; test; update) body` and `while (test) body`, with the comments before them.
  void print_for_stmt(const ast::ForStmt& f);
  void print_while_stmt(const ast::WhileStmt& w);
  // `(T)`, `keyof T` (the operator's word and a blank) and `T[K]`.
  void print_ts_paren_type(const ast::TsParenthesizedType& p);
  void print_ts_type_operator(const ast::TsTypeOperator& o);
  void print_ts_indexed_access(const ast::TsIndexedAccessType& ia);
  // `a.b.c`, root first.
  void print_qualified_name(const ast::JSXMemberExpr& n);
  // JSX is written back in its own shape.
  void print_jsx_element(const ast::JSXElement& e);
  void print_jsx_fragment(const ast::JSXFragment& f);
  void print_jsx_attr(const ast::JSXAttrItem& item);
  void print_jsx_child(const ast::JSXChild& c);
  void print_jsx_tag_name(const ast::JSXTagName& n);
  void print_jsx_namespaced_name(const ast::JSXNamespacedName& ns);
  void print_jsx_expr_container(const ast::JSXExprContainer& c);

  // ---- stopping
  // What stop throws; only the entries catch it.
  struct Stopped {
    EmitError error;
    // The source range of the node the print could not go on with; empty when no node is to
    // blame (the stack ran short) or the printer names none.
    SourceSpan at{};
  };
  // Stops the print with `error`: it unwinds to the entry that began the print.
  [[noreturn, gnu::cold, gnu::noinline]] static void stop(EmitError error);
  // The same, naming the node the print stopped at.
  [[noreturn, gnu::cold, gnu::noinline]] static void stop(SourceSpan at, EmitError error);
  // Stops the print where the stack ran short, naming the place of node `n`.
  template <typename N>
  [[noreturn, gnu::cold, gnu::noinline]] void too_deep_at(const N& n) const {
    too_deep_at_pos(ast::span_of(n).lo);
  }
  [[noreturn, gnu::cold, gnu::noinline]] void too_deep_at_pos(SourcePos pos) const;
  // Runs an entry's print, returning the error that stopped it; where it stopped goes to
  // `stopped_at` when given (a print that runs through leaves it as it was).
  template <typename Print>
  EmitResult caught(Print&& print, SourceSpan* stopped_at = nullptr) {
    try {
      print();
    } catch (const Stopped& s) {
      if (stopped_at) *stopped_at = s.at;
      return std::unexpected(s.error);
    }
    return {};
  }
  // Stops the print at node `n` where the stack runs short.
  template <typename N>
  [[gnu::always_inline]] void guard_depth(const N& n) {
    if (stack_guard_.exhausted()) [[unlikely]] too_deep_at(n);
  }

  // ---- small writing steps (the language's printers call these directly)
  [[gnu::always_inline]] void mark(SourcePos pos) {
    if (pos.value != 0) w_.add_source_pos(pos);
  }
  [[gnu::always_inline]] void punct(std::string_view text) { return w_.write_punct(text); }
  [[gnu::always_inline]] void keyword(std::string_view text) { return w_.write_keyword(text); }
  [[gnu::always_inline]] void space() { return w_.write_space(); }
  // A space unless minify.
  [[gnu::always_inline]] void opt_space() {
    if (!hooks_.minify) w_.write_space();
  }
  [[gnu::always_inline]] void line() { return w_.write_line(); }
  // The first text under minify, else the second, with their lengths known where written.
  template <size_t A, size_t B>
  [[gnu::always_inline]] std::string_view by_minify(const char (&minified)[A], const char (&spaced)[B]) const {
    return hooks_.minify ? std::string_view(minified, A - 1) : std::string_view(spaced, B - 1);
  }

  // Sets a value for the life of the guard and gives it its old value back after.
  template <typename T>
  struct ValueScope {
    T& value;
    T old;
    ValueScope(T& v, T now) : value(v), old(v) { v = now; }
    ~ValueScope() { value = old; }
    ValueScope(const ValueScope&) = delete;
    ValueScope& operator=(const ValueScope&) = delete;
  };
  using FlagScope = ValueScope<bool>;

  // ---- source comments
  // Asked at nearly every position printed: the common answers, no store or no comment at
  // the position (which the store's filter mostly tells without its lock), are inline.
  // `is_end`: the comments of the position before `pos`.
  void leading_comments(SourcePos pos, bool is_end) {
    if (!comments_) [[likely]] return;
    if (pos.value == 0) return;
    const SourcePos at = is_end ? SourcePos(pos.value - 1) : pos;
    if (!comments_->has_leading(at)) return;
    return emit_leading_comments_at(at);
  }
  void trailing_comments(SourcePos pos, bool space_before) {
    if (!comments_) [[likely]] return;
    if (pos.value == 0 || !comments_->has_trailing(pos)) return;
    return emit_trailing_comments_at(pos, space_before);
  }
  // The comments held from `from` up to `to` (not at it), each with a blank before it: those
  // the lexer gave to a token that no node starts at, which no node's print takes. A block
  // comment after a closing bracket goes with the token after it: `f(a) /* c */ + b` holds it
  // at the operator, `(g(a) /* c */)` at the closing parenthesis.
  void comments_held_between(SourcePos from, SourcePos to) {
    if (!comments_) [[likely]] return;
    if (from.value == 0 || to.value <= from.value || to.is_reserved()) return;
    return emit_comments_held_between(from, to);
  }
  void emit_comments_held_between(SourcePos from, SourcePos to);
  // Whether comments_held_between(from, to) has a comment to print: the blank a form writes
  // before what follows is then left to the comments, which end in a blank or a line break.
  bool holds_comments_between(SourcePos from, SourcePos to) const {
    return comments_ && from.value != 0 && to.value > from.value && !to.is_reserved() &&
           comments_->next_held_from(from) < to.value;
  }
  // The `()` of an empty argument list whose `(` follows `open` and whose `)` ends at `end`,
  // with the comments held inside it, where no node starts.
  void empty_parens(SourcePos open, SourcePos end) {
    if (!comments_ || open.value == 0 || comments_->next_held_from(open) >= end.value) return punct("()");
    punct("(");
    comments_held_between(open, end);
    return punct(")");
  }
  void emit_leading_comments_at(SourcePos at);
  void emit_trailing_comments_at(SourcePos pos, bool space_before);
  void print_comment(const Comment& c);
  void write_unnested_comment_text(std::string_view text);
  // Whether the line comment `c`, inside an expression, may end its line there.
  bool line_comment_may_break(const Comment& c) const;
  void print_line_comment_as_block(const Comment& c);
  // The printer only takes comments from its store, and this module's were all in it when
  // the print began, so a store that has given up its last comment stays empty for the rest
  // of the print: it is let go of, and the rest takes the ways meant for no store.
  void let_go_of_empty_store() {
    if (comments_ && comments_->empty()) comments_ = nullptr;
  }
  // Whether no comment stands just before the end of `span` (a made-up span has none).
  bool is_empty_comments(SourceSpan span) const { return !comment_before_end(comments_, span); }
  bool source_has_trailing_comma(SourceSpan parent) const {
    return codegen::source_has_trailing_comma(source_map_, parent);
  }

  std::unique_ptr<BasicTextWriter> writer_;
  PrinterWriter w_;
  CommentStore* comments_;
  const SourceFileMap* source_map_;
  // The printer recurses with the tree; a print that nearly uses up the thread's stack stops
  // with an error instead of overflowing it.
  StackGuard stack_guard_;
  // Asks for the tree's memory ahead of the walk (told at each expression).
  ReadAhead ahead_;
  Hooks hooks_;
  // Whether the print is inside an expression (kept only while comments print). A statement
  // or member inside one (a function body) is out of it again.
  bool in_expression_ = false;
};

}  // namespace zek::codegen
