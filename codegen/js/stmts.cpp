// Statements.
#include "ast/span.h"
#include "codegen/js/emitter.h"
#include "codegen/js/spacing.h"

namespace zek::codegen {

using namespace zek::ast;

// Blocks nest as deeply as the source does: their path through the printer is kept to small
// frames, and every other statement is printed out of line.
EmitResult JsEmitter::emit_stmt(const Stmt& s) {
  if (stack_exhausted()) return too_deep();
  switch (s.kind()) {
    case Stmt::Kind::Block: return emit_block_stmt(s.as<BlockStmt>());
    case Stmt::Kind::Expr: return emit_expr_stmt(s);
    case Stmt::Kind::Decl: return emit_decl_stmt(s);
    default: return emit_other_stmt(s);
  }
}

// Expression statements and declarations, most of the statements printed, have no prologue:
// their span is needed only for the comments after them.
EmitResult JsEmitter::emit_expr_stmt(const Stmt& s) {
  ZEK_EMIT(emit_expr(*s.as<ExprStmt>().expr));
  ZEK_EMIT(semi());
  ZEK_EMIT(trailing_after(s));
  return opt_line();
}

EmitResult JsEmitter::emit_decl_stmt(const Stmt& s) {
  const Decl& d = s.as<Decl>();
  if (const auto* v = d.get_if<Box<VarDecl>>()) {
    ZEK_EMIT(emit_var_decl(**v));
    ZEK_EMIT(semi());
  } else {
    ZEK_EMIT(emit_decl(d));
  }
  ZEK_EMIT(trailing_after(s));
  return opt_line();
}

EmitResult JsEmitter::emit_other_stmt(const Stmt& s) {
  Stmt::Kind k = s.kind();
  if (k == Stmt::Kind::Expr) return emit_expr_stmt(s);
  if (k == Stmt::Kind::Decl) return emit_decl_stmt(s);
  SourceSpan span = span_of(s);
  // The prologue: which kinds commit, print their leading comments and record their start.
  bool do_commit = true, do_comments = true, do_record = true;
  switch (k) {
    case Stmt::Kind::Block: return emit_block_stmt(s.as<BlockStmt>());
    case Stmt::Kind::Empty: do_commit = false; do_record = false; break;
    case Stmt::Kind::Debugger: do_record = false; break;
    case Stmt::Kind::With: do_comments = false; break;
    case Stmt::Kind::Labeled: do_comments = false; do_record = false; break;
    case Stmt::Kind::Break: case Stmt::Kind::Continue: do_comments = false; break;
    case Stmt::Kind::Throw: do_commit = false; break;
    // The if printer has its own prologue; a try statement prints its comments first and
    // commits after them.
    case Stmt::Kind::If: do_commit = do_comments = do_record = false; break;
    case Stmt::Kind::Try:
      ZEK_EMIT(comments_at(span.lo));
      do_comments = false;
      break;
    case Stmt::Kind::Decl: case Stmt::Kind::Expr: case Stmt::Kind::ZekDecoratorExpr:
      do_commit = do_comments = do_record = false;
      break;
    default: break;
  }
  if (do_commit) ZEK_EMIT(commit());
  if (do_comments) ZEK_EMIT(comments_at(span.lo));
  if (do_record) ZEK_EMIT(record(span.lo));

  switch (k) {
    case Stmt::Kind::Block: break;
    case Stmt::Kind::Empty: ZEK_EMIT(punct(";")); break;
    case Stmt::Kind::Debugger:
      // The statement's span holds its semicolon: the end lands after it.
      ZEK_EMIT(record(span.lo));
      ZEK_EMIT(kw("debugger"));
      ZEK_EMIT(semi());
      ZEK_EMIT(record(span.hi));
      break;
    case Stmt::Kind::With: {
      const WithStmt& w = s.as<WithStmt>();
      ZEK_EMIT(opt_spaced("with ("));
      ZEK_EMIT(emit_expr(*w.obj));
      ZEK_EMIT(punct(")"));
      ZEK_EMIT(emit_stmt(*w.body));
      break;
    }
    case Stmt::Kind::Return: {
      const ReturnStmt& r = s.as<ReturnStmt>();
      if (r.arg) {
        ZEK_EMIT(emit_return_like("return ", **r.arg));
      } else {
        ZEK_EMIT(kw("return"));
      }
      ZEK_EMIT(semi());
      break;
    }
    case Stmt::Kind::Labeled: {
      const LabeledStmt& l = s.as<LabeledStmt>();
      ZEK_EMIT(emit_ident(l.label));
      ZEK_EMIT(opt_spaced(": "));
      ZEK_EMIT(emit_stmt(*l.body));
      break;
    }
    case Stmt::Kind::Break: case Stmt::Kind::Continue: {
      const Opt<Ident>& label = k == Stmt::Kind::Break ? s.as<BreakStmt>().label : s.as<ContinueStmt>().label;
      ZEK_EMIT(kw(k == Stmt::Kind::Break ? "break" : "continue"));
      if (label) {
        ZEK_EMIT(space());
        ZEK_EMIT(emit_ident(*label));
      }
      // The end is recorded after the semicolon, which the statement's span holds.
      ZEK_EMIT(semi());
      ZEK_EMIT(record(span.hi));
      break;
    }
    case Stmt::Kind::If: ZEK_EMIT(emit_if_stmt(s.as<IfStmt>())); break;
    case Stmt::Kind::Switch: {
      const SwitchStmt& sw = s.as<SwitchStmt>();
      ZEK_EMIT(kw("switch("));
      ZEK_EMIT(emit_expr(*sw.discriminant));
      ZEK_EMIT(punct("){"));
      ZEK_EMIT(emit_switch_cases(sw.span, sw.cases));
      if (span.hi.value != 0) ZEK_EMIT(record(span.hi - 1));
      ZEK_EMIT(punct("}"));
      break;
    }
    case Stmt::Kind::Throw:
      ZEK_EMIT(emit_return_like("throw ", *s.as<ThrowStmt>().arg));
      ZEK_EMIT(semi());
      ZEK_EMIT(record(span.hi));
      break;
    case Stmt::Kind::Try: {
      const TryStmt& t = *s.as<Box<TryStmt>>();
      ZEK_EMIT(opt_spaced("try "));
      ZEK_EMIT(emit_block_stmt(t.block));
      if (t.handler) {
        ZEK_EMIT(opt_space());
        ZEK_EMIT(emit_catch_clause(*t.handler));
      }
      if (t.finalizer) {
        ZEK_EMIT(opt_space());
        ZEK_EMIT(kw("finally"));
        if (space_after_finally()) ZEK_EMIT(space());
        ZEK_EMIT(emit_block_stmt(*t.finalizer));
      }
      break;
    }
    case Stmt::Kind::While: {
      const WhileStmt& w = s.as<WhileStmt>();
      ZEK_EMIT(kw("while("));
      ZEK_EMIT(emit_expr(*w.test));
      ZEK_EMIT(punct(")"));
      ZEK_EMIT(emit_stmt(*w.body));
      break;
    }
    case Stmt::Kind::DoWhile: {
      const DoWhileStmt& d = s.as<DoWhileStmt>();
      ZEK_EMIT(kw("do"));
      if (!cfg_.minify || stmt_starts_with_word_char(*d.body)) ZEK_EMIT(space());
      ZEK_EMIT(emit_stmt(*d.body));
      ZEK_EMIT(opt_spaced("while ("));
      ZEK_EMIT(emit_expr(*d.test));
      ZEK_EMIT(punct(")"));
      if (cfg_.target < 2) ZEK_EMIT(semi());
      ZEK_EMIT(record(span.hi));
      break;
    }
    case Stmt::Kind::For: {
      const ForStmt& f = s.as<ForStmt>();
      ZEK_EMIT(kw("for("));
      if (f.init) ZEK_EMIT(emit_for_init(*f.init));
      ZEK_EMIT(punct(";"));
      if (f.test) {
        ZEK_EMIT(opt_space());
        ZEK_EMIT(emit_expr(**f.test));
      }
      ZEK_EMIT(punct(";"));
      if (f.update) {
        ZEK_EMIT(opt_space());
        ZEK_EMIT(emit_expr(**f.update));
      }
      ZEK_EMIT(punct(")"));
      ZEK_EMIT(emit_stmt(*f.body));
      break;
    }
    case Stmt::Kind::ForIn: case Stmt::Kind::ForOf: {
      bool is_of = k == Stmt::Kind::ForOf;
      const ForHead& left = is_of ? s.as<ForOfStmt>().left : s.as<ForInStmt>().left;
      const Expr& right = is_of ? *s.as<ForOfStmt>().right : *s.as<ForInStmt>().right;
      const Stmt& body = is_of ? *s.as<ForOfStmt>().body : *s.as<ForInStmt>().body;
      ZEK_EMIT(kw("for"));
      if (is_of) {
        if (s.as<ForOfStmt>().is_await) {
          ZEK_EMIT(kw(" await"));
        }
        ZEK_EMIT(opt_space());
      }
      ZEK_EMIT(punct("("));
      ZEK_EMIT(emit_for_head(left));
      if (!cfg_.minify || for_head_ends_with_word_char(left)) ZEK_EMIT(space());
      ZEK_EMIT(kw(is_of ? "of" : "in"));
      if (!cfg_.minify || expr_starts_with_word_char(right)) ZEK_EMIT(space());
      ZEK_EMIT(emit_expr(right));
      ZEK_EMIT(punct(")"));
      ZEK_EMIT(emit_stmt(body));
      break;
    }
    case Stmt::Kind::Decl: case Stmt::Kind::Expr: break;
    case Stmt::Kind::ZekDecoratorExpr:
      for (const Decorator& d : s.as<DecoratorStmt>().decorators) ZEK_EMIT(emit_decorator(d));
      break;
  }
  ZEK_EMIT(trailing_at(span.hi, true));
  return opt_line();
}

// Return or throw and its argument (`word` holds the keyword and a space): the argument is in
// parentheses right after the keyword when a comment before it would otherwise end the
// statement (a line comment, or one spanning lines).
EmitResult JsEmitter::emit_return_like(std::string_view word, const Expr& arg) {
  const std::string_view bare = word.substr(0, word.size() - 1);
  if (comments_ && needs_paren_for_comment(arg)) {
    ZEK_EMIT(kw(bare));
    ZEK_EMIT(punct("("));
    ZEK_EMIT(emit_expr(arg));
    return punct(")");
  }
  ZEK_EMIT(kw(!cfg_.minify || expr_starts_with_word_char(arg) ? word : bare));
  return emit_expr(arg);
}

EmitResult JsEmitter::emit_block_stmt(const BlockStmt& b) {
  // Without comments, a block that holds statements (most of them) is its lines in a loop of
  // its own: what the list step prints with the block's format, without its tests.
  if (!comments_ && !cfg_.minify && !b.stmts.empty()) [[likely]] {
    ZEK_EMIT(record(b.span.lo));
    ZEK_EMIT(punct("{"));
    ZEK_EMIT(line());
    ZEK_EMIT(wr_.increase_indent());
    bool first = true;
    for (const Stmt& s : b.stmts) {
      if (!first) ZEK_EMIT(line());
      first = false;
      ZEK_EMIT(emit_stmt(s));
    }
    ZEK_EMIT(wr_.decrease_indent());
    ZEK_EMIT(line());
    if (b.span.hi.value != 0) ZEK_EMIT(record(b.span.hi - 1));
    return punct("}");
  }
  ZEK_EMIT(comments_at(b.span.lo));
  ZEK_EMIT(record(b.span.lo));
  ZEK_EMIT(punct("{"));
  // The list's format is a constant on each path, so that its steps test nothing at run time.
  if (!cfg_.minify && (!b.stmts.empty() || !no_comments_before_close(b.span))) {
    ZEK_EMIT(emit_list(b.span, &b.stmts, 65u, StmtItem{this}, StmtEnd{}));
  } else {
    ZEK_EMIT(emit_list(b.span, &b.stmts, 0u, StmtItem{this}, StmtEnd{}));
  }
  if (comments_) ZEK_EMIT(emit_leading_comments(b.span.hi, true));
  if (b.span.hi.value != 0) ZEK_EMIT(record(b.span.hi - 1));
  return punct("}");
}

SourcePos JsEmitter::StmtEnd::operator()(const Stmt& s) const { return span_of(s).hi; }

EmitResult JsEmitter::emit_stmt_list(SourceSpan owner, const List<Stmt>& stmts, ListFormat format) {
  return emit_list(owner, &stmts, format, StmtItem{this}, StmtEnd{});
}

EmitResult JsEmitter::emit_if_stmt(const IfStmt& s) {
  ZEK_EMIT(comments_at(s.span.lo));
  ZEK_EMIT(commit());
  ZEK_EMIT(record(s.span.lo));
  ZEK_EMIT(opt_spaced("if ("));
  ZEK_EMIT(emit_expr(*s.test));
  ZEK_EMIT(opt_spaced(") "));
  ZEK_EMIT(emit_stmt(*s.cons));
  if (s.alt) {
    if (s.cons->is<BlockStmt>()) ZEK_EMIT(opt_space());
    ZEK_EMIT(kw("else"));
    if (!cfg_.minify || stmt_starts_with_word_char(**s.alt)) ZEK_EMIT(space());
    ZEK_EMIT(emit_stmt(**s.alt));
  }
  return record(s.span.hi);
}

EmitResult JsEmitter::emit_switch_cases(SourceSpan owner, const List<SwitchCase>& cases) {
  return emit_list(
      owner, &cases, 65u,
      [&](const SwitchCase& c) -> EmitResult {
        ZEK_EMIT(comments_at(c.span.lo));
        ZEK_EMIT(record(c.span.lo));
        if (c.test) {
          ZEK_EMIT(kw("case"));
          if (!cfg_.minify || expr_starts_with_word_char(**c.test)) ZEK_EMIT(space());
          ZEK_EMIT(emit_expr(**c.test));
        } else {
          ZEK_EMIT(kw("default"));
        }
        ZEK_EMIT(punct(":"));
        return emit_stmt_list(c.span, c.cons, 81985u);
      },
      [](const SwitchCase& c) { return c.span.hi; });
}

EmitResult JsEmitter::emit_catch_clause(const CatchClause& c) {
  ZEK_EMIT(comments_at(c.span.lo));
  ZEK_EMIT(record(c.span.lo));
  ZEK_EMIT(opt_spaced("catch "));
  if (c.param) {
    ZEK_EMIT(punct("("));
    ZEK_EMIT(emit_pat(*c.param));
    ZEK_EMIT(punct(")"));
  }
  ZEK_EMIT(opt_space());
  return emit_block_stmt(c.body);
}

EmitResult JsEmitter::emit_for_init(const ForInit& init) {
  if (const auto* v = init.get_if<Box<VarDecl>>()) return emit_var_decl(**v);
  return emit_expr(*init.as<Box<Expr>>());
}

EmitResult JsEmitter::emit_for_head(const ForHead& head) {
  if (const auto* v = head.get_if<Box<VarDecl>>()) return emit_var_decl(**v);
  return emit_pat(*head.as<Box<Pat>>());
}

namespace {

bool comment_breaks_line(const Comment& c) {
  if (c.kind == CommentKind::Line) return true;
  std::string_view t = c.text.str();
  return t.find('\n') != std::string_view::npos || t.find('\r') != std::string_view::npos ||
         t.find("\xE2\x80\xA8") != std::string_view::npos || t.find("\xE2\x80\xA9") != std::string_view::npos;
}

}  // namespace

bool JsEmitter::needs_paren_for_comment(const Expr& start) const {
  if (!comments_) return false;
  auto any_comment = [&](SourcePos p) { return p.value != 0 && comments_->has_leading(p); };
  const Expr* e = &start;
  for (;;) {
    SourcePos lo = span_of(*e).lo;
    if (lo.value != 0) {
      for (const Comment& c : comments_->get_leading(lo)) {
        if (comment_breaks_line(c)) return true;
      }
    }
    switch (e->kind()) {
      case Expr::Kind::Bin: e = e->as<BinExpr>().left.get(); continue;
      case Expr::Kind::Cond: e = e->as<CondExpr>().test.get(); continue;
      case Expr::Kind::Member: e = e->as<MemberExpr>().obj.get(); continue;
      case Expr::Kind::Seq: {
        const SeqExpr& s = e->as<SeqExpr>();
        if (s.exprs.empty()) return false;
        e = s.exprs.front().get();
        continue;
      }
      case Expr::Kind::Call: {
        const CallTarget& c = e->as<CallExpr>().callee;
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
