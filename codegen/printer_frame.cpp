/*
 * Writes the parts of a print that the target languages share: source comments, `for` and `while`,
 * a few type forms and JSX. Comments are taken from the store by position and go through
 * print_comment, which rewrites those that the target's comment rules would let swallow or cut off
 * code. The other forms write their own punctuation and hand their parts to the derived printer's
 * virtual methods. A print that cannot go on throws Stopped. The store pointer can turn null in
 * mid-print, once the last comment is taken, so a loop that prints comments must test it again.
 */
#include "codegen/printer_frame.h"

#include <algorithm>

#include <fmt/format.h>

#include "ast/ops.h"
#include "ast/span.h"

namespace zek::codegen {

using namespace zek::ast;

// The message comes back unchanged when there is no source map, the position is 0 or reserved, or
// the lookup finds no file. The column is written one higher than the lookup gives it.
std::string PrinterFrame::placed(std::string message, SourcePos pos) const {
  if (source_map_ && pos.value != 0 && pos.value < SourcePos::kReservedStart) {
    if (auto loc = source_map_->lookup_char_pos(pos); loc && loc->file)
      message += fmt::format(" (at {}:{}:{})", loc->file->name().display(), loc->line, loc->col + 1);
  }
  return message;
}

bool source_has_trailing_comma(const SourceFileMap* files, SourceSpan list) {
  if (list.is_dummy() || list.lo.is_reserved() || !files) return false;
  auto snippet = files->span_to_snippet(list);
  // The shortest list holding a trailing comma is three bytes: "[,]".
  if (!snippet || snippet->text.size() <= 2) return false;
  std::string_view t = snippet->text;
  // Takes off the closing bracket. `[a, ]` leaves `[a, `, whose last character that is no blank is
  // the comma; `[a]` leaves `[a`, which ends in `a`.
  t.remove_suffix(1);
  // The blanks a source may put between the comma and the bracket, told by byte (never by
  // the process's locale).
  const size_t last = t.find_last_not_of(" \t\n\r\v\f");
  return last != std::string_view::npos && t[last] == ',';
}

// `hi` is one past the closing bracket, so a span of 10 to 15 asks at 14, the bracket itself. The
// test for 0 keeps the subtraction from wrapping around.
bool comment_before_end(const CommentStore* comments, SourceSpan span) {
  if (span.is_dummy() || span.lo.is_reserved() || !comments || span.hi.value == 0) return false;
  return comments->has_leading(SourcePos(span.hi.value - 1));
}

// The opening bracket is one byte wide, so a span that starts at 10 asks at 11, the bracket's end.
bool comment_after_open(const CommentStore* comments, SourceSpan span) {
  if (span.is_dummy() || span.lo.is_reserved() || !comments || span.lo.value == 0) return false;
  return comments->has_trailing(SourcePos(span.lo.value + 1));
}

void qualified_name_parts(const JSXMemberExpr& name, std::vector<const Ident*>& out) {
  // `out` may already hold names. The reversal at the end starts from here, so those keep their
  // order.
  const size_t first = out.size();
  const JSXMemberExpr* cur = &name;
  while (true) {
    // Goes from the outermost node inwards, so `a.b.c` is gathered as c, b, a and then turned
    // round.
    out.push_back(&cur->prop);
    if (const auto* inner = cur->obj.get_if<Box<JSXMemberExpr>>()) {
      cur = inner->get();
      continue;
    }
    out.push_back(&cur->obj.as<Ident>());
    break;
  }
  std::reverse(out.begin() + static_cast<std::ptrdiff_t>(first), out.end());
}

void PrinterFrame::stop(EmitError error) { throw Stopped{std::move(error)}; }

void PrinterFrame::stop(SourceSpan at, EmitError error) { throw Stopped{std::move(error), at}; }

void PrinterFrame::too_deep_at_pos(SourcePos pos) const {
  stop(EmitError{placed(StackGuard::too_deep().error().message, pos)});
}

void PrinterFrame::print_comment(const Comment& c) {
  mark(c.span.lo);
  if (c.kind == CommentKind::Block) {
    w_.write_comment("/*");
    if (hooks_.block_comments_nest) write_unnested_comment_text(c.text.str());
    else w_.write_comment(c.text.str());
    if (c.span.hi.value > 2) mark(SourcePos(c.span.hi.value - 2));
    w_.write_comment("*/");
    if (!hooks_.minify) space();
    if (hooks_.block_comment_ends_line && !in_expression_) line();
    return;
  }
  // Applies only inside an expression and with the hook set; elsewhere a line comment keeps its
  // form and its line end.
  if (in_expression_ && hooks_.line_break_continues && !line_comment_may_break(c)) [[unlikely]]
    return print_line_comment_as_block(c);
  w_.write_comment("//");
  w_.write_comment(c.text.str());
  mark(c.span.hi);
  // The line end is written under minify too, because whatever came next on the line would become
  // part of the comment.
  return line();
}

namespace {

constexpr std::string_view kBlanks = " \t\n\r\v\f";

// The source text before `text`'s end, blanks and block comments at its end taken off.
std::string_view before_blanks_and_comments(std::string_view text) {
  for (;;) {
    const size_t last = text.find_last_not_of(kBlanks);
    if (last == std::string_view::npos) return {};
    text = text.substr(0, last + 1);
    if (!text.ends_with("*/")) return text;
    const size_t open = text.rfind("/*", text.size() - 2);
    if (open == std::string_view::npos) return text;
    text = text.substr(0, open);
  }
}

// The source text from `text`'s start on, blanks and comments at its start taken off.
std::string_view after_blanks_and_comments(std::string_view text) {
  for (;;) {
    const size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    text.remove_prefix(first);
    if (text.starts_with("//")) {
      const size_t end = text.find_first_of("\n\r");
      if (end == std::string_view::npos) return {};
      // Stops at the line end without taking it; the next round drops it as a blank.
      text.remove_prefix(end);
    } else if (text.starts_with("/*")) {
      const size_t end = text.find("*/", 2);
      if (end == std::string_view::npos) return {};
      text.remove_prefix(end + 2);
    } else {
      return text;
    }
  }
}

}  // namespace

bool PrinterFrame::line_comment_may_break(const Comment& c) const {
  // A comment without the source around it (one a pass made) is written as it always was.
  if (!source_map_ || c.span.is_dummy() || c.span.lo.is_reserved()) return true;
  const SourceFileRef file = source_map_->lookup_source_file(c.span.lo);
  // Both ends of the comment must lie in one file, or the offsets below would not fit its text.
  if (!file || !file->contains(c.span.hi)) return true;
  const std::string_view text = file->text();
  const uint32_t lo = c.span.lo.value - file->start_pos().value;
  const uint32_t hi = c.span.hi.value - file->start_pos().value;
  const std::string_view before = before_blanks_and_comments(text.substr(0, lo));
  // For `x // c`, a line end and then `+ y`, the hook gets 'x' and a text that starts with `+ y`.
  // With no code ahead of the comment in the file it gets '\0'.
  return hooks_.line_break_continues(before.empty() ? '\0' : before.back(),
                                     after_blanks_and_comments(text.substr(hi)));
}

// A line comment that may not end its line, as a block comment: a "*/" in its text would end
// the comment early, and where comments nest a "/*" would open one that the closing "*/" ends.
// A blank goes between the two characters of each, and before the closing "*/" (which also
// keeps a last "/" from joining it).
void PrinterFrame::print_line_comment_as_block(const Comment& c) {
  const std::string_view text = c.text.str();
  w_.write_comment("/*");
  size_t from = 0;
  // Written as `at + 1 < size` so that an empty text ends the loop at once; `size - 1` would wrap
  // around.
  for (size_t at = 0; at + 1 < text.size(); ++at) {
    const bool closes = text[at] == '*' && text[at + 1] == '/';
    const bool opens = hooks_.block_comments_nest && text[at] == '/' && text[at + 1] == '*';
    if (!closes && !opens) continue;
    w_.write_comment(text.substr(from, at + 1 - from));
    w_.write_comment(" ");
    from = at + 1;
  }
  w_.write_comment(text.substr(from));
  if (!text.ends_with(' ') && !text.ends_with('\t')) w_.write_comment(" ");
  mark(c.span.hi);
  w_.write_comment("*/");
  if (!hooks_.minify) space();
}

// A source comment ends at its first "*/", but may hold "/*": in a language whose comments
// nest, that would open a comment the closing "*/" ends, and the outer one would run on over
// the rest of the file. A blank goes between the "/" and the "*" of every such opening, and
// after a last "/", which the closing "*/" would join to one.
void PrinterFrame::write_unnested_comment_text(std::string_view text) {
  size_t from = 0;
  for (size_t at = text.find("/*"); at != std::string_view::npos; at = text.find("/*", from)) {
    w_.write_comment(text.substr(from, at + 1 - from));
    w_.write_comment(" ");
    from = at + 1;
  }
  w_.write_comment(text.substr(from));
  if (text.ends_with('/')) w_.write_comment(" ");
}

void PrinterFrame::emit_leading_comments_at(SourcePos at) {
  // Taking removes the comments from the store. Nodes that share a start, such as `a + b` and its
  // `a`, both ask here, and the first to ask prints them.
  auto taken = comments_->take_leading(at);
  if (!taken) return;
  // May set `comments_` to null. The loop below reads `taken`, not the store.
  let_go_of_empty_store();
  for (const auto& c : *taken) print_comment(c);
}

void PrinterFrame::emit_comments_held_between(SourcePos from, SourcePos to) {
  for (uint32_t at = comments_->next_held_from(from); at < to.value;) {
    const SourcePos pos(at);
    if (comments_->has_leading(pos)) {
      if (!hooks_.minify) w_.write_comment(" ");
      emit_leading_comments_at(pos);
    }
    // Printing the leading comments may have let go of the store, so the pointer is tested again
    // here and once more before the next lookup.
    if (comments_ && comments_->has_trailing(pos)) emit_trailing_comments_at(pos, true);
    if (!comments_) return;
    // Steps past the position just handled, so the loop moves on with each round.
    at = comments_->next_held_from(SourcePos(at + 1));
  }
}

void PrinterFrame::emit_trailing_comments_at(SourcePos pos, bool space_before) {
  auto taken = comments_->take_trailing(pos);
  if (!taken) return;
  let_go_of_empty_store();
  for (const auto& c : *taken) {
    if (space_before && !hooks_.minify) w_.write_comment(" ");
    print_comment(c);
  }
}

// ---- forms the languages write alike

void PrinterFrame::print_for_stmt(const ForStmt& f) {
  // The comments go out before the mark, so that the statement's source position falls on the
  // keyword and not on a comment. print_while_stmt keeps the same order.
  leading_comments(f.span.lo, false);
  mark(f.span.lo);
  keyword("for");
  punct("(");
  // Each of the three parts may be missing, but both semicolons are written regardless: with none
  // of them the head is `for(;;)`.
  if (f.init) print_for_init(*f.init);
  punct(";");
  if (f.test) {
    opt_space();
    print_expr(**f.test);
  }
  punct(";");
  if (f.update) {
    opt_space();
    print_expr(**f.update);
  }
  punct(")");
  return print_stmt(*f.body);
}

void PrinterFrame::print_while_stmt(const WhileStmt& w) {
  leading_comments(w.span.lo, false);
  mark(w.span.lo);
  keyword("while");
  punct("(");
  print_expr(*w.test);
  punct(")");
  return print_stmt(*w.body);
}

void PrinterFrame::print_ts_paren_type(const TsParenthesizedType& p) {
  punct("(");
  print_ts_type(*p.type_ann);
  return punct(")");
}

void PrinterFrame::print_ts_type_operator(const TsTypeOperator& o) {
  keyword(operator_text(o.op));
  space();
  return print_ts_type(*o.type_ann);
}

void PrinterFrame::print_ts_indexed_access(const TsIndexedAccessType& ia) {
  print_ts_type(*ia.obj_type);
  punct("[");
  print_ts_type(*ia.index_type);
  return punct("]");
}

void PrinterFrame::print_qualified_name(const JSXMemberExpr& n) {
  std::vector<const Ident*> parts;
  qualified_name_parts(n, parts);
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) punct(".");
    print_ident(*parts[i]);
  }
}

void PrinterFrame::print_jsx_element(const JSXElement& e) {
  // Elements nest through print_jsx_children and print_jsx_child back to here, so the depth of the
  // source's markup is depth on the stack. The guard stops the print before anything of this
  // element is written.
  guard_depth(e);
  const JSXOpeningElement& o = e.opening;
  punct("<");
  print_jsx_tag_name(o.name);
  if (!o.attrs.empty()) {
    space();
    print_jsx_attrs(o);
  }
  if (o.self_closing) punct("/");
  punct(">");
  print_jsx_children(e.span, e.children);
  // An element without a closing tag, such as `<a/>`, ends here.
  if (!e.closing) return;
  punct("</");
  print_jsx_tag_name(e.closing->name);
  return punct(">");
}

void PrinterFrame::print_jsx_fragment(const JSXFragment& f) {
  guard_depth(f);
  punct("<>");
  print_jsx_children(f.span, f.children);
  return punct("</>");
}

void PrinterFrame::print_jsx_tag_name(const JSXTagName& n) {
  switch (n.kind()) {
    case JSXTagNameKind::Ident: return print_ident(n.as<Ident>());
    case JSXTagNameKind::JSXMemberExpr: return print_qualified_name(n.as<JSXMemberExpr>());
    case JSXTagNameKind::JSXNamespacedName: return print_jsx_namespaced_name(n.as<JSXNamespacedName>());
  }
}

void PrinterFrame::print_jsx_namespaced_name(const JSXNamespacedName& ns) {
  print_ident(ns.ns);
  punct(":");
  return print_ident(ns.name);
}

void PrinterFrame::print_jsx_attr(const JSXAttrItem& item) {
  // A spread attribute has no name or value: the braces are written here, and print_spread writes
  // what stands between them.
  if (const auto* s = item.get_if<SpreadElement>()) {
    punct("{");
    print_spread(*s);
    return punct("}");
  }
  const auto& a = item.as<JSXAttr>();
  if (const auto* id = a.name.get_if<Ident>()) print_ident(*id);
  else print_jsx_namespaced_name(a.name.as<JSXNamespacedName>());
  // An attribute without a value, as in `<input disabled>`, is its name alone, with no `=`.
  if (!a.value) return;
  punct("=");
  const JSXAttrVal& v = *a.value;
  switch (v.kind()) {
    case JSXAttrValKind::Lit: return print_lit(v.as<Lit>());
    case JSXAttrValKind::JSXExprContainer: return print_jsx_expr_container(v.as<JSXExprContainer>());
    // An element or fragment as a value follows the `=` directly, without braces; a braced value
    // arrives as a JSXExprContainer.
    case JSXAttrValKind::JSXElement: return print_jsx_element(*v.as<Box<JSXElement>>());
    case JSXAttrValKind::JSXFragment: return print_jsx_fragment(v.as<JSXFragment>());
  }
}

void PrinterFrame::print_jsx_expr_container(const JSXExprContainer& c) {
  punct("{");
  // A container that holds no expression prints as `{}`.
  if (const auto* e = c.expr.get_if<Box<Expr>>()) print_expr(**e);
  return punct("}");
}

void PrinterFrame::print_jsx_child(const JSXChild& c) {
  switch (c.kind()) {
    case JSXChildKind::JSXText: {
      const auto& t = c.as<JSXText>();
      // The two forms differ where the source used an entity: `&amp;` is the raw text and `&` the
      // value. The span goes along with the text to the writer.
      return w_.write_literal(hooks_.jsx_text_as_written ? t.raw.str() : t.value.str(), t.span);
    }
    case JSXChildKind::JSXExprContainer: return print_jsx_expr_container(c.as<JSXExprContainer>());
    case JSXChildKind::JSXSpreadChild: {
      punct("{");
      punct("...");
      print_expr(*c.as<JSXSpreadChild>().expr);
      return punct("}");
    }
    case JSXChildKind::JSXElement: return print_jsx_element(*c.as<Box<JSXElement>>());
    case JSXChildKind::JSXFragment: return print_jsx_fragment(c.as<JSXFragment>());
  }
}

}  // namespace zek::codegen
