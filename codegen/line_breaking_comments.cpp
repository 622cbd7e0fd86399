/*
 * Follows an expression down through the node that prints first at each step, asking the comment
 * store at each node's start whether a comment there would put a line end ahead of the first
 * token. The store is only read, so the comments stay in it for the print that follows. The walk
 * ends at the first hit, or at a node the switch does not step into.
 */
#include "codegen/line_breaking_comments.h"

#include "ast/span.h"

namespace zek::codegen {

using namespace zek::ast;

namespace {

// The two escaped strings are U+2028 and U+2029 in UTF-8. They are looked for as whole three-byte
// runs, since other characters share their first bytes.
bool comment_breaks_line(const Comment& c) {
  if (c.kind == CommentKind::Line) return true;
  std::string_view t = c.text.str();
  return t.find('\n') != std::string_view::npos || t.find('\r') != std::string_view::npos ||
         t.find("\xE2\x80\xA8") != std::string_view::npos || t.find("\xE2\x80\xA9") != std::string_view::npos;
}

}  // namespace

bool has_line_breaking_comment(const CommentStore& comments, const Expr& start, bool every_comment_breaks) {
  auto any_comment = [&](SourcePos p) { return p.value != 0 && comments.has_leading(p); };
  const Expr* e = &start;
  for (;;) {
    SourcePos lo = span_of(*e).lo;
    if (lo.value != 0 && every_comment_breaks) {
      if (comments.has_leading(lo)) return true;
    } else if (lo.value != 0) {
      for (const Comment& c : comments.get_leading(lo)) {
        if (comment_breaks_line(c)) return true;
      }
    }
    switch (e->kind()) {
      case Expr::Kind::Bin: e = e->as<BinExpr>().left.get(); continue;
      case Expr::Kind::Cond: e = e->as<CondExpr>().test.get(); continue;
      case Expr::Kind::Member: e = e->as<MemberExpr>().obj.get(); continue;
      case Expr::Kind::Seq: {
        const SeqExpr& s = e->as<SeqExpr>();
        // front() on an empty list is undefined, and with no first part there is nothing further
        // to look at.
        if (s.exprs.empty()) return false;
        e = s.exprs.front().get();
        continue;
      }
      case Expr::Kind::Call: {
        const CallTarget& c = e->as<CallExpr>().callee;
        // For `a.b(c)` the walk goes on to `a.b`, then `a`. A `super` or `import` callee is no
        // expression node, so its position is asked about here and the walk ends.
        if (const auto* x = c.get_if<Box<Expr>>()) {
          e = x->get();
          continue;
        }
        return any_comment(c.is<Super>() ? c.as<Super>().span.lo : c.as<Import>().span.lo);
      }
      case Expr::Kind::Assign: {
        const AssignExpr& a = e->as<AssignExpr>();
        if (any_comment(a.span.lo)) return true;
        if (const auto* x = a.left.get_if<Box<Expr>>()) {
          e = x->get();
          continue;
        }
        // A target held as a pattern may still wrap a plain expression, which the walk goes on
        // into; another pattern ends it.
        const Pat& p = *a.left.as<Box<Pat>>();
        if (const auto* pe = p.get_if<Box<Expr>>()) {
          e = pe->get();
          continue;
        }
        return false;
      }
      case Expr::Kind::SuperProp: return any_comment(e->as<SuperPropExpr>().span.lo);
      default: return false;
    }
  }
}

}  // namespace zek::codegen
