#include "codegen/printer_frame.h"

#include <algorithm>

#include "ast/span.h"

namespace zek::codegen {

using namespace zek::ast;

bool source_has_trailing_comma(const SourceFileMap* files, SourceSpan list) {
  if (list.is_dummy() || list.lo.is_reserved() || !files) return false;
  auto snippet = files->span_to_snippet(list);
  // The shortest list holding a trailing comma is three bytes: "[,]".
  if (!snippet || snippet->text.size() <= 2) return false;
  std::string_view t = snippet->text;
  t.remove_suffix(1);
  // The blanks a source may put between the comma and the bracket, told by byte (never by
  // the process's locale).
  const size_t last = t.find_last_not_of(" \t\n\r\v\f");
  return last != std::string_view::npos && t[last] == ',';
}

bool comment_before_end(const CommentStore* comments, SourceSpan span) {
  if (span.is_dummy() || span.lo.is_reserved() || !comments || span.hi.value == 0) return false;
  return comments->has_leading(SourcePos(span.hi.value - 1));
}

void qualified_name_parts(const JSXMemberExpr& name, std::vector<const Ident*>& out) {
  const size_t first = out.size();
  const JSXMemberExpr* cur = &name;
  while (true) {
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

void PrinterFrame::too_deep() { stop(StackGuard::too_deep().error()); }

void PrinterFrame::print_comment(const Comment& c) {
  mark(c.span.lo);
  if (c.kind == CommentKind::Block) {
    w_.write_comment("/*");
    w_.write_comment(c.text.str());
    if (c.span.hi.value > 2) mark(SourcePos(c.span.hi.value - 2));
    w_.write_comment("*/");
    if (!hooks_.minify) space();
    if (hooks_.block_comment_ends_line) line();
    return;
  }
  w_.write_comment("//");
  w_.write_comment(c.text.str());
  mark(c.span.hi);
  return line();
}

void PrinterFrame::emit_leading_comments_at(SourcePos at) {
  auto taken = comments_->take_leading(at);
  if (!taken) return;
  let_go_of_empty_store();
  for (const auto& c : *taken) print_comment(c);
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

}  // namespace zek::codegen
