// Statements.
#include "ast/span.h"
#include "codegen/js/emitter.h"
#include "codegen/js/spacing.h"
#include "codegen/line_breaking_comments.h"
#include "codegen/printer_frame.h"
#include "codegen/printer_shared_forms.h"

namespace zek::codegen {

using namespace zek::ast;

// Blocks nest as deeply as the source does: their path through the printer is kept to small
// frames, and every other statement is printed out of line.
void JsEmitter::emit_stmt(const Stmt& s) {
  if (stack_exhausted()) [[unlikely]] too_deep_at(s);
  switch (s.kind()) {
    case Stmt::Kind::Block: return emit_block_stmt(s.as<BlockStmt>());
    case Stmt::Kind::Expr: return emit_expr_stmt(s);
    case Stmt::Kind::Decl: return emit_decl_stmt(s);
    default: return emit_other_stmt(s);
  }
}

// Expression statements and declarations, most of the statements printed, have no prologue:
// their span is needed only for the comments after them.
void JsEmitter::emit_expr_stmt(const Stmt& s) {
  emit_expr(*s.as<ExprStmt>().expr);
  semi();
  trailing_after(s);
  return opt_line();
}

void JsEmitter::emit_decl_stmt(const Stmt& s) {
  const Decl& d = s.as<Decl>();
  if (const auto* v = d.get_if<Box<VarDecl>>()) {
    emit_var_decl(**v);
    semi();
  } else {
    emit_decl(d);
  }
  trailing_after(s);
  return opt_line();
}

void JsEmitter::emit_other_stmt(const Stmt& s) {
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
      comments_at(span.lo);
      do_comments = false;
      break;
    case Stmt::Kind::Decl: case Stmt::Kind::Expr: case Stmt::Kind::ZekDecoratorExpr:
      do_commit = do_comments = do_record = false;
      break;
    default: break;
  }
  if (do_commit) commit();
  if (do_comments) comments_at(span.lo);
  if (do_record) record(span.lo);

  switch (k) {
    case Stmt::Kind::Block: break;
    case Stmt::Kind::Empty: punct(";"); break;
    case Stmt::Kind::Debugger:
      // The statement's span holds its semicolon: the end lands after it.
      record(span.lo);
      kw("debugger");
      semi();
      record(span.hi);
      break;
    case Stmt::Kind::With: {
      const WithStmt& w = s.as<WithStmt>();
      opt_spaced("with (");
      emit_expr(*w.obj);
      punct(")");
      emit_stmt(*w.body);
      break;
    }
    case Stmt::Kind::Return: {
      const ReturnStmt& r = s.as<ReturnStmt>();
      if (r.arg) {
        emit_return_like("return ", **r.arg);
      } else {
        kw("return");
      }
      semi();
      break;
    }
    case Stmt::Kind::Labeled: {
      const LabeledStmt& l = s.as<LabeledStmt>();
      emit_ident(l.label);
      opt_spaced(": ");
      emit_stmt(*l.body);
      break;
    }
    case Stmt::Kind::Break: case Stmt::Kind::Continue: {
      const Opt<Ident>& label = k == Stmt::Kind::Break ? s.as<BreakStmt>().label : s.as<ContinueStmt>().label;
      kw(k == Stmt::Kind::Break ? "break" : "continue");
      if (label) {
        space();
        emit_ident(*label);
      }
      // The end is recorded after the semicolon, which the statement's span holds.
      semi();
      record(span.hi);
      break;
    }
    case Stmt::Kind::If: emit_if_stmt(s.as<IfStmt>()); break;
    case Stmt::Kind::Switch: {
      const SwitchStmt& sw = s.as<SwitchStmt>();
      kw("switch(");
      emit_expr(*sw.discriminant);
      punct("){");
      // The comments held after the `{` (on its line), where no case starts: up to the first
      // case of the source, as a case a pass added has no place in it.
      if (comments_) comments_held_between(span_of(*sw.discriminant).hi, SharedForms::switch_body_start(sw));
      emit_switch_cases(sw.span, sw.cases);
      if (span.hi.value != 0) record(span.hi - 1);
      punct("}");
      break;
    }
    case Stmt::Kind::Throw:
      emit_return_like("throw ", *s.as<ThrowStmt>().arg);
      semi();
      record(span.hi);
      break;
    case Stmt::Kind::Try: {
      const TryStmt& t = *s.as<Box<TryStmt>>();
      opt_spaced("try ");
      emit_block_stmt(t.block);
      if (t.handler) {
        opt_space();
        emit_catch_clause(*t.handler);
      }
      if (t.finalizer) {
        opt_space();
        kw("finally");
        if (space_after_finally()) space();
        emit_block_stmt(*t.finalizer);
      }
      break;
    }
    case Stmt::Kind::While: {
      const WhileStmt& w = s.as<WhileStmt>();
      kw("while(");
      emit_expr(*w.test);
      punct(")");
      emit_stmt(*w.body);
      break;
    }
    case Stmt::Kind::DoWhile: {
      const DoWhileStmt& d = s.as<DoWhileStmt>();
      kw("do");
      if (!cfg_.minify || stmt_starts_with_word_char(*d.body)) space();
      emit_stmt(*d.body);
      opt_spaced("while (");
      emit_expr(*d.test);
      punct(")");
      if (cfg_.target < 2) semi();
      record(span.hi);
      break;
    }
    case Stmt::Kind::For: {
      const ForStmt& f = s.as<ForStmt>();
      kw("for(");
      if (f.init) emit_for_init(*f.init);
      punct(";");
      if (f.test) {
        opt_space();
        emit_expr(**f.test);
      }
      punct(";");
      if (f.update) {
        opt_space();
        emit_expr(**f.update);
      }
      punct(")");
      emit_stmt(*f.body);
      break;
    }
    case Stmt::Kind::ForIn: case Stmt::Kind::ForOf: {
      bool is_of = k == Stmt::Kind::ForOf;
      const ForHead& left = is_of ? s.as<ForOfStmt>().left : s.as<ForInStmt>().left;
      const Expr& right = is_of ? *s.as<ForOfStmt>().right : *s.as<ForInStmt>().right;
      const Stmt& body = is_of ? *s.as<ForOfStmt>().body : *s.as<ForInStmt>().body;
      kw("for");
      if (is_of) {
        if (s.as<ForOfStmt>().is_await) {
          kw(" await");
        }
        opt_space();
      }
      punct("(");
      emit_for_head(left);
      if (!cfg_.minify || for_head_ends_with_word_char(left)) space();
      kw(is_of ? "of" : "in");
      if (!cfg_.minify || expr_starts_with_word_char(right)) space();
      emit_expr(right);
      punct(")");
      emit_stmt(body);
      break;
    }
    case Stmt::Kind::Decl: case Stmt::Kind::Expr: break;
    case Stmt::Kind::ZekDecoratorExpr:
      for (const Decorator& d : s.as<DecoratorStmt>().decorators) emit_decorator(d);
      break;
  }
  trailing_at(span.hi, true);
  return opt_line();
}

// Return or throw and its argument (`word` holds the keyword and a space): the argument is in
// parentheses right after the keyword when a comment before it would otherwise end the
// statement (a line comment, or one spanning lines).
void JsEmitter::emit_return_like(std::string_view word, const Expr& arg) {
  const std::string_view bare = word.substr(0, word.size() - 1);
  if (comments_ && needs_paren_for_comment(arg)) {
    kw(bare);
    punct("(");
    emit_expr(arg);
    return punct(")");
  }
  kw(!cfg_.minify || expr_starts_with_word_char(arg) ? word : bare);
  return emit_expr(arg);
}

void JsEmitter::emit_block_stmt(const BlockStmt& b) {
  // Without comments, a block that holds statements (most of them) is its lines in a loop of
  // its own: what the list step prints with the block's format, without its tests.
  if (!comments_ && !cfg_.minify && !b.stmts.empty()) [[likely]] {
    record(b.span.lo);
    punct("{");
    line();
    wr_.increase_indent();
    bool first = true;
    for (const Stmt& s : b.stmts) {
      if (!first) line();
      first = false;
      emit_stmt(s);
    }
    wr_.decrease_indent();
    line();
    if (b.span.hi.value != 0) record(b.span.hi - 1);
    return punct("}");
  }
  comments_at(b.span.lo);
  record(b.span.lo);
  punct("{");
  // A comment on the line of an empty block's "{" is all the block holds: it is printed
  // inside, as one before the "}" is.
  const bool open_comment = b.stmts.empty() && comment_after_open(comments_.get(), b.span);
  // One before statements goes after the "{".
  if (!b.stmts.empty() && comments_ && b.span.lo.value != 0) emit_trailing_comments(b.span.lo + 1, true);
  // The list's format is a constant on each path, so that its steps test nothing at run time.
  if (!cfg_.minify && (!b.stmts.empty() || !no_comments_before_close(b.span) || open_comment)) {
    emit_list(b.span, &b.stmts, 65u, StmtItem{this}, StmtEnd{});
  } else {
    emit_list(b.span, &b.stmts, 0u, StmtItem{this}, StmtEnd{});
  }
  if (open_comment) emit_trailing_comments(b.span.lo + 1, false);
  if (comments_) emit_leading_comments(b.span.hi, true);
  if (b.span.hi.value != 0) record(b.span.hi - 1);
  return punct("}");
}

SourcePos JsEmitter::StmtEnd::operator()(const Stmt& s) const { return span_of(s).hi; }

void JsEmitter::emit_stmt_list(SourceSpan owner, const List<Stmt>& stmts, ListFormat format) {
  return emit_list(owner, &stmts, format, StmtItem{this}, StmtEnd{});
}

void JsEmitter::emit_if_stmt(const IfStmt& first) {
  // An else-if chain is printed in a loop; the end of each inner if (its end point, then the
  // trailing comments and line end of its statement) follows the chain, innermost first.
  std::vector<const IfStmt*> chain{&first};
  for (;;) {
    const IfStmt& s = *chain.back();
    comments_at(s.span.lo);
    commit();
    record(s.span.lo);
    opt_spaced("if (");
    emit_expr(*s.test);
    // The comments held between the test and the branch (after the `)`), where no node starts.
    if (holds_comments_between(span_of(*s.test).hi, span_of(*s.cons).lo)) {
      punct(")");
      comments_held_between(span_of(*s.test).hi, span_of(*s.cons).lo);
    } else {
      opt_spaced(") ");
    }
    emit_stmt(*s.cons);
    if (!s.alt) break;
    if (s.cons->is<BlockStmt>()) opt_space();
    kw("else");
    const Stmt& alt = **s.alt;
    // Likewise between the branches (after the `else`).
    if (holds_comments_between(span_of(*s.cons).hi, span_of(alt).lo))
      comments_held_between(span_of(*s.cons).hi, span_of(alt).lo);
    else if (!cfg_.minify || stmt_starts_with_word_char(alt))
      space();
    const IfStmt* next = alt.get_if<IfStmt>();
    if (!next) {
      emit_stmt(alt);
      break;
    }
    chain.push_back(next);
  }
  for (size_t i = chain.size(); i-- > 0;) {
    record(chain[i]->span.hi);
    if (i == 0) break;
    trailing_at(span_of(**chain[i - 1]->alt).hi, true);
    opt_line();
  }
}

void JsEmitter::emit_switch_cases(SourceSpan owner, const List<SwitchCase>& cases) {
  return emit_list(
      owner, &cases, 65u,
      [&](const SwitchCase& c) {
        comments_at(c.span.lo);
        record(c.span.lo);
        if (c.test) {
          kw("case");
          if (!cfg_.minify || expr_starts_with_word_char(**c.test)) space();
          emit_expr(**c.test);
        } else {
          kw("default");
        }
        punct(":");
        return emit_stmt_list(c.span, c.cons, 81985u);
      },
      [](const SwitchCase& c) { return c.span.hi; });
}

void JsEmitter::emit_catch_clause(const CatchClause& c) {
  comments_at(c.span.lo);
  record(c.span.lo);
  opt_spaced("catch ");
  if (c.param) {
    punct("(");
    const auto* named = c.param->get_if<BindingIdent>();
    if (named && named->type_ann && !prints_catch_param_type()) {
      emit_ident(named->id);
      trailing_at(named->id.span.hi, true);
    } else {
      emit_pat(*c.param);
    }
    punct(")");
  }
  opt_space();
  return emit_block_stmt(c.body);
}

void JsEmitter::emit_for_init(const ForInit& init) {
  if (const auto* v = init.get_if<Box<VarDecl>>()) return emit_var_decl(**v);
  return emit_expr(*init.as<Box<Expr>>());
}

void JsEmitter::emit_for_head(const ForHead& head) {
  if (const auto* v = head.get_if<Box<VarDecl>>()) return emit_var_decl(**v);
  return emit_pat(*head.as<Box<Pat>>());
}

bool JsEmitter::needs_paren_for_comment(const Expr& start) const {
  return comments_ && has_line_breaking_comment(*comments_, start);
}

}  // namespace zek::codegen
