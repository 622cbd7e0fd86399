// Statements: they keep their TypeScript form (keywords, parentheses and braces); every
// statement but a block ends its own line.
#include "ast/span.h"
#include "codegen/cpp/emitter.h"
#include "codegen/cpp/emitter_list.h"
#include "codegen/js/spacing.h"
#include "codegen/line_breaking_comments.h"

namespace zek::codegen::cpp {

using namespace zek::ast;

void CppEmitter::emit_stmt_in(const Stmt& s) {
  guard_depth(s);
  const Stmt::Kind k = s.kind();
  // A block writes its own comments and positions, and has no tail.
  if (k == Stmt::Kind::Block) return emit_block_stmt(s.as<BlockStmt>());
  const SourceSpan span = span_of(s);
  switch (k) {
    case Stmt::Kind::Block: break;
    case Stmt::Kind::Empty:
      leading_comments(span.lo, false);
      punct(";");
      break;
    case Stmt::Kind::Debugger:
      leading_comments(span.lo, false);
      keyword("debugger", span);
      semi();
      break;
    case Stmt::Kind::With: {
      const WithStmt& w = s.as<WithStmt>();
      mark(span.lo);
      keyword("with");
      opt_space();
      punct("(");
      emit_expr(*w.obj);
      punct(")");
      emit_stmt_in(*w.body);
      break;
    }
    case Stmt::Kind::Return: {
      const ReturnStmt& r = s.as<ReturnStmt>();
      leading_comments(span.lo, false);
      mark(span.lo);
      keyword("return");
      if (r.arg) emit_return_arg(**r.arg);
      semi();
      break;
    }
    case Stmt::Kind::Labeled: {
      const LabeledStmt& l = s.as<LabeledStmt>();
      emit_ident(l.label);
      punct(":");
      opt_space();
      emit_stmt_in(*l.body);
      break;
    }
    case Stmt::Kind::Break: case Stmt::Kind::Continue: {
      const bool brk = k == Stmt::Kind::Break;
      const Opt<Ident>& label = brk ? s.as<BreakStmt>().label : s.as<ContinueStmt>().label;
      mark(span.lo);
      keyword(brk ? "break" : "continue");
      if (label) {
        space();
        emit_ident(*label);
      }
      mark(span.hi);
      semi();
      break;
    }
    case Stmt::Kind::If: emit_if_stmt(s.as<IfStmt>()); break;
    case Stmt::Kind::Switch: {
      const SwitchStmt& sw = s.as<SwitchStmt>();
      leading_comments(span.lo, false);
      mark(span.lo);
      keyword("switch");
      punct("(");
      emit_expr(*sw.discriminant);
      punct(")");
      punct("{");
      emit_switch_cases(sw.span, sw.cases);
      record_before(span.hi);
      punct("}");
      break;
    }
    case Stmt::Kind::Throw:
      leading_comments(span.lo, false);
      mark(span.lo);
      keyword("throw");
      emit_return_arg(*s.as<ThrowStmt>().arg);
      semi();
      mark(span.hi);
      break;
    case Stmt::Kind::Try: {
      const TryStmt& t = *s.as<Box<TryStmt>>();
      leading_comments(span.lo, false);
      mark(span.lo);
      keyword("try");
      opt_space();
      emit_block_stmt(t.block);
      if (t.handler) {
        opt_space();
        emit_catch_clause(*t.handler);
      }
      if (t.finalizer) {
        opt_space();
        keyword("finally");
        emit_block_stmt(*t.finalizer);
      }
      break;
    }
    case Stmt::Kind::While: print_while_stmt(s.as<WhileStmt>()); break;
    case Stmt::Kind::DoWhile: {
      const DoWhileStmt& d = s.as<DoWhileStmt>();
      leading_comments(span.lo, false);
      mark(span.lo);
      keyword("do");
      if (!config_.minify || stmt_starts_with_word_char(*d.body)) space();
      emit_stmt_in(*d.body);
      keyword("while");
      opt_space();
      punct("(");
      emit_expr(*d.test);
      punct(")");
      // C++ ends the statement with ";" at every language level.
      semi();
      mark(span.hi);
      break;
    }
    case Stmt::Kind::For: print_for_stmt(s.as<ForStmt>()); break;
    case Stmt::Kind::ForIn: case Stmt::Kind::ForOf: {
      const bool of = k == Stmt::Kind::ForOf;
      const ForHead& head = of ? s.as<ForOfStmt>().left : s.as<ForInStmt>().left;
      const Expr& right = of ? *s.as<ForOfStmt>().right : *s.as<ForInStmt>().right;
      const Stmt& body = of ? *s.as<ForOfStmt>().body : *s.as<ForInStmt>().body;
      leading_comments(span.lo, false);
      mark(span.lo);
      keyword("for");
      if (of) {
        if (s.as<ForOfStmt>().is_await) {
          space();
          keyword("await");
        }
        opt_space();
      }
      punct("(");
      emit_for_head(head);
      if (!config_.minify || for_head_ends_with_word_char(head)) space();
      // A loop over the elements is C++'s range-based for.
      if (of) punct(":");
      else keyword("in");
      if (!config_.minify || expr_starts_with_word_char(right)) space();
      emit_expr(right);
      punct(")");
      emit_stmt_in(body);
      break;
    }
    case Stmt::Kind::Decl: {
      const Decl& d = s.as<Decl>();
      if (const auto* v = d.get_if<Box<VarDecl>>()) {
        emit_var_decl(**v);
        semi();
      } else {
        emit_decl(d);
      }
      break;
    }
    case Stmt::Kind::Expr:
      emit_expr(*s.as<ExprStmt>().expr);
      semi();
      break;
    case Stmt::Kind::ZekDecoratorExpr:
      for (const Decorator& d : s.as<DecoratorStmt>().decorators) emit_decorator(d);
      break;
  }
  trailing_comments(span.hi, true);
  opt_line();
}

// The argument of `return` or `throw`: in parentheses right after the keyword when a comment
// before it would otherwise end the statement (a line comment, or one spanning lines).
void CppEmitter::emit_return_arg(const Expr& arg) {
  if (comments_ && has_leading_comment(arg)) {
    punct("(");
    emit_expr(arg);
    return punct(")");
  }
  if (!config_.minify || expr_starts_with_word_char(arg)) space();
  emit_expr(arg);
}

void CppEmitter::emit_block_stmt(const BlockStmt& b) {
  InBody in_body(bodies_);
  leading_comments(b.span.lo, false);
  mark(b.span.lo);
  punct("{");
  // A comment on the line of an empty block's "{" is all the block holds: it is printed
  // inside, as one before the "}" is.
  const bool open_comment = b.stmts.empty() && comment_after_open(comments_, b.span);
  // One before statements goes after the "{".
  if (!b.stmts.empty() && comments_ && b.span.lo.value != 0) trailing_comments(SourcePos(b.span.lo.value + 1), true);
  const bool lines =
      !config_.minify && (!b.stmts.empty() || comment_before_end(comments_, b.span) || open_comment);
  emit_stmts(b.span, b.stmts, lines ? 65 : 0);
  if (open_comment) trailing_comments(SourcePos(b.span.lo.value + 1), false);
  if (comments_ && b.span.hi.value != 0) leading_comments(b.span.hi, true);
  record_before(b.span.hi);
  punct("}");
}

void CppEmitter::emit_stmts(SourceSpan range, const List<Stmt>& stmts, uint32_t format) {
  // Without comments the lines of a block are its statements in a loop of their own: what the
  // list writer writes with the block's format, without its tests.
  if (!comments_ && format == 65 && !stmts.empty()) [[likely]] {
    line();
    indent_more();
    bool first = true;
    for (const Stmt& s : stmts) {
      if (!first) line();
      first = false;
      emit_stmt_in(s);
    }
    indent_less();
    return line();
  }
  return emit_list(
      range, &stmts, format, [&](const Stmt& s) { emit_stmt_in(s); }, [](const Stmt& s) { return span_of(s).hi; });
}

// An else-if chain is written in a loop: each `else if` link is the statement that ends the
// link before it, so its tail (trailing comments, line break) and the enclosing link's end
// position follow once the innermost link is written.
void CppEmitter::emit_if_stmt(const IfStmt& first) {
  const size_t base = else_ifs_.size();
  const IfStmt* s = &first;
  for (;;) {
    leading_comments(s->span.lo, false);
    mark(s->span.lo);
    keyword("if");
    opt_space();
    punct("(");
    emit_expr(*s->test);
    punct(")");
    opt_space();
    emit_stmt_in(*s->cons);
    if (!s->alt) break;
    if (s->cons->is<BlockStmt>()) opt_space();
    keyword("else");
    const Stmt& alt = **s->alt;
    if (!config_.minify || stmt_starts_with_word_char(alt)) space();
    const auto* link = alt.get_if<IfStmt>();
    if (!link) {
      emit_stmt_in(alt);
      break;
    }
    else_ifs_.push_back(s);
    s = link;
  }
  mark(s->span.hi);
  while (else_ifs_.size() > base) {
    const IfStmt* outer = else_ifs_.back();
    else_ifs_.pop_back();
    trailing_comments(s->span.hi, true);
    opt_line();
    mark(outer->span.hi);
    s = outer;
  }
}

void CppEmitter::emit_switch_cases(SourceSpan range, const List<SwitchCase>& cases) {
  return emit_list(
      range, &cases, 65,
      [&, last = cases.empty() ? nullptr : &cases.back()](const SwitchCase& c) {
        leading_comments(c.span.lo, false);
        mark(c.span.lo);
        if (c.test) {
          keyword("case");
          if (!config_.minify || expr_starts_with_word_char(**c.test)) space();
          emit_expr(**c.test);
        } else {
          keyword("default");
        }
        punct(":");
        // A label must be followed by a statement: an empty last clause gets an empty one.
        if (&c == last && c.cons.empty()) return punct(";");
        emit_stmts(c.span, c.cons, 81985);
      },
      [](const SwitchCase& c) { return c.span.hi; });
}

// Without a parameter the clause catches whatever is thrown: C++ writes that "(...)".
void CppEmitter::emit_catch_clause(const CatchClause& c) {
  leading_comments(c.span.lo, false);
  mark(c.span.lo);
  keyword("catch");
  opt_space();
  punct("(");
  if (c.param) emit_pat(*c.param);
  else punct("...");
  punct(")");
  opt_space();
  emit_block_stmt(c.body);
}

void CppEmitter::emit_for_init(const ForInit& i) {
  if (const auto* v = i.get_if<Box<VarDecl>>()) return emit_var_decl(**v);
  return emit_expr(*i.as<Box<Expr>>());
}

void CppEmitter::emit_for_head(const ForHead& h) {
  if (const auto* v = h.get_if<Box<VarDecl>>()) return emit_var_decl(**v);
  return emit_target_pat(*h.as<Box<Pat>>());
}

void CppEmitter::emit_decorator(const Decorator& d) {
  leading_comments(d.span.lo, false);
  mark(d.span.lo);
  punct("@");
  emit_expr(*d.expr);
  line();
  mark(d.span.hi);
}

bool CppEmitter::has_leading_comment(const Expr& e) const {
  return comments_ && has_line_breaking_comment(*comments_, e);
}

}  // namespace zek::codegen::cpp
