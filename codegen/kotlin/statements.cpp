// Statements: switch as when, labelled returns in coroutine bodies, run-scope labels.
#include <algorithm>

#include "ast/span.h"
#include "codegen/kotlin/emitter.h"

namespace zek::codegen::kotlin {

using namespace zek::ast;

namespace {

bool for_head_ends_with_alnum(const ForHead& h) {
  auto expr_test = [](const Expr& e) {
    if (e.is<ArrayLit>() || e.is<ObjectLit>() || e.is<ParenExpr>()) return false;
    if (const auto* l = e.get_if<Lit>(); l && l->is<Str>()) return false;
    return true;
  };
  auto pat_test = [&](const Pat& start) {
    const Pat* p = &start;
    while (true) {
      switch (p->kind()) {
        case PatKind::Ident: case PatKind::Invalid: return true;
        case PatKind::Array: case PatKind::Object: return false;
        case PatKind::Rest: p = p->as<RestPat>().arg.get(); continue;
        case PatKind::Assign: return expr_test(*p->as<AssignPat>().right);
        case PatKind::Expr: return expr_test(*p->as<Box<Expr>>());
      }
      return true;
    }
  };
  if (const auto* p = h.get_if<Box<Pat>>()) return pat_test(**p);
  const VarDecl& v = *h.as<Box<VarDecl>>();
  if (v.decls.empty()) return true;
  const auto& last = v.decls.back();
  if (last.init) return expr_test(**last.init);
  return pat_test(last.name);
}

}  // namespace

EmitResult KotlinEmitter::emit_stmt(const Stmt& s) {
  BasicTextWriter::Run run(*w_.basic());
  return emit_stmt_in(s);
}

EmitResult KotlinEmitter::emit_stmt_in(const Stmt& s) {
  if (stack_guard_.exhausted()) return StackGuard::too_deep();
  if (comments_ && no_comments_in(span_of(s))) [[unlikely]]
    return without_store([&] { return emit_stmt_in(s); });
  switch (s.kind()) {
    case StmtKind::Block: return emit_block_stmt(s.as<BlockStmt>());
    case StmtKind::Empty: ZEK_EMIT(emit_leading_comments(s.as<EmptyStmt>().span.lo, false)); break;
    case StmtKind::Debugger: {
      const auto& d = s.as<DebuggerStmt>();
      ZEK_EMIT(w_.commit_pending_semi());
      ZEK_EMIT(emit_leading_comments(d.span.lo, false));
      ZEK_EMIT(w_.write_keyword("debugger", d.span));
      break;
    }
    case StmtKind::With: {
      const auto& w = s.as<WithStmt>();
      ZEK_EMIT(w_.commit_pending_semi());
      ZEK_EMIT(mark(w.span.lo));
      ZEK_EMIT(keyword(by_minify("with(", "with (")));
      ZEK_EMIT(emit_expr(*w.obj));
      ZEK_EMIT(punct(")"));
      ZEK_EMIT(emit_stmt_in(*w.body));
      break;
    }
    case StmtKind::Return: ZEK_EMIT(emit_return(s.as<ReturnStmt>())); break;
    case StmtKind::Labeled: {
      const auto& l = s.as<LabeledStmt>();
      ZEK_EMIT(w_.commit_pending_semi());
      std::string_view text = l.label.sym.str();
      if (text.size() >= 11 && text.starts_with("ZEKAndroid_")) {
        // A pass's request for a plain word before the statement (run, a label@...).
        std::string word;
        for (size_t i = 0; i < text.size();) {
          if (text.substr(i).starts_with("ZEKAndroid_")) {
            i += 11;
          } else {
            word += text[i++];
          }
        }
        // Written as it stands: the word is the pass's own text (run, outer@), never escaped.
        ZEK_EMIT(w_.write_symbol(word, SourceSpan()));
      } else {
        // Kotlin marks a label with "@" where it is declared and where a jump names it.
        ZEK_EMIT(emit_ident(l.label));
        ZEK_EMIT(punct(by_minify("@", "@ ")));
        ZEK_EMIT(emit_stmt_in(*l.body));
        break;
      }
      ZEK_EMIT(opt_space());
      ZEK_EMIT(emit_stmt_in(*l.body));
      break;
    }
    case StmtKind::Break:
    case StmtKind::Continue: {
      bool brk = s.is<BreakStmt>();
      SourceSpan sp = brk ? s.as<BreakStmt>().span : s.as<ContinueStmt>().span;
      const Opt<Ident>& label = brk ? s.as<BreakStmt>().label : s.as<ContinueStmt>().label;
      ZEK_EMIT(w_.commit_pending_semi());
      ZEK_EMIT(mark(sp.lo));
      ZEK_EMIT(keyword(brk ? "break" : "continue"));
      if (label) {
        ZEK_EMIT(punct("@"));
        ZEK_EMIT(emit_ident(*label));
      }
      ZEK_EMIT(mark(sp.hi));
      break;
    }
    case StmtKind::If: ZEK_EMIT(emit_if_stmt(s.as<IfStmt>())); break;
    case StmtKind::Switch: {
      const auto& sw = s.as<SwitchStmt>();
      ZEK_EMIT(w_.commit_pending_semi());
      ZEK_EMIT(emit_leading_comments(sw.span.lo, false));
      ZEK_EMIT(mark(sw.span.lo));
      ZEK_EMIT(keyword("when "));
      ZEK_EMIT(punct("("));
      ZEK_EMIT(emit_expr(*sw.discriminant));
      ZEK_EMIT(punct(") "));
      ZEK_EMIT(punct("{"));
      ZEK_EMIT(emit_when_branches(sw.span, sw.cases));
      if (sw.span.hi.value != 0) ZEK_EMIT(mark(SourcePos(sw.span.hi.value - 1)));
      ZEK_EMIT(punct("}"));
      break;
    }
    case StmtKind::Throw: {
      const auto& t = s.as<ThrowStmt>();
      ZEK_EMIT(emit_leading_comments(t.span.lo, false));
      ZEK_EMIT(mark(t.span.lo));
      ZEK_EMIT(keyword("throw"));
      if (comments_ && has_newline_leading_comment(*t.arg)) {
        ZEK_EMIT(punct("("));
        ZEK_EMIT(emit_expr(*t.arg));
        ZEK_EMIT(punct(")"));
      } else {
        if (!config_.minify || starts_with_alnum(*t.arg)) ZEK_EMIT(space());
        ZEK_EMIT(emit_expr(*t.arg));
      }
      ZEK_EMIT(mark(t.span.hi));
      break;
    }
    case StmtKind::Try: {
      const auto& t = *s.as<Box<TryStmt>>();
      ZEK_EMIT(emit_leading_comments(t.span.lo, false));
      ZEK_EMIT(w_.commit_pending_semi());
      ZEK_EMIT(mark(t.span.lo));
      ZEK_EMIT(keyword(by_minify("try", "try ")));
      ZEK_EMIT(emit_block_stmt(t.block));
      if (t.handler) {
        ZEK_EMIT(opt_space());
        ZEK_EMIT(emit_catch_clause(*t.handler));
      }
      if (t.finalizer) {
        ZEK_EMIT(keyword(by_minify("finally ", " finally ")));
        ZEK_EMIT(emit_block_stmt(*t.finalizer));
      }
      break;
    }
    case StmtKind::While: {
      const auto& w = s.as<WhileStmt>();
      ZEK_EMIT(w_.commit_pending_semi());
      ZEK_EMIT(emit_leading_comments(w.span.lo, false));
      ZEK_EMIT(mark(w.span.lo));
      ZEK_EMIT(keyword("while"));
      ZEK_EMIT(punct("("));
      ZEK_EMIT(emit_expr(*w.test));
      ZEK_EMIT(punct(")"));
      ZEK_EMIT(emit_stmt_in(*w.body));
      break;
    }
    case StmtKind::DoWhile: {
      const auto& d = s.as<DoWhileStmt>();
      ZEK_EMIT(w_.commit_pending_semi());
      ZEK_EMIT(emit_leading_comments(d.span.lo, false));
      ZEK_EMIT(mark(d.span.lo));
      ZEK_EMIT(keyword("do"));
      if (!config_.minify || stmt_starts_with_alnum(*d.body)) ZEK_EMIT(space());
      ZEK_EMIT(emit_stmt_in(*d.body));
      ZEK_EMIT(keyword(by_minify("while(", "while (")));
      ZEK_EMIT(emit_expr(*d.test));
      ZEK_EMIT(punct(")"));
      ZEK_EMIT(mark(d.span.hi));
      break;
    }
    case StmtKind::For: {
      const auto& f = s.as<ForStmt>();
      ZEK_EMIT(w_.commit_pending_semi());
      ZEK_EMIT(emit_leading_comments(f.span.lo, false));
      ZEK_EMIT(mark(f.span.lo));
      ZEK_EMIT(keyword("for"));
      ZEK_EMIT(punct("("));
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
      ZEK_EMIT(emit_stmt_in(*f.body));
      break;
    }
    case StmtKind::ForIn:
    case StmtKind::ForOf: {
      bool of = s.is<ForOfStmt>();
      SourceSpan sp = of ? s.as<ForOfStmt>().span : s.as<ForInStmt>().span;
      const ForHead& left = of ? s.as<ForOfStmt>().left : s.as<ForInStmt>().left;
      const Expr& right = of ? *s.as<ForOfStmt>().right : *s.as<ForInStmt>().right;
      const Stmt& body = of ? *s.as<ForOfStmt>().body : *s.as<ForInStmt>().body;
      ZEK_EMIT(w_.commit_pending_semi());
      ZEK_EMIT(emit_leading_comments(sp.lo, false));
      ZEK_EMIT(mark(sp.lo));
      ZEK_EMIT(keyword("for"));
      if (of) {
        if (s.as<ForOfStmt>().is_await) {
          ZEK_EMIT(keyword(" await"));
        }
        ZEK_EMIT(opt_space());
      }
      ZEK_EMIT(punct("("));
      ZEK_EMIT(emit_for_head(left));
      if (!config_.minify || for_head_ends_with_alnum(left)) ZEK_EMIT(space());
      ZEK_EMIT(keyword(of ? "of" : "in"));
      if (!config_.minify || starts_with_alnum(right)) ZEK_EMIT(space());
      ZEK_EMIT(emit_expr(right));
      ZEK_EMIT(punct(")"));
      ZEK_EMIT(emit_stmt_in(body));
      break;
    }
    case StmtKind::Decl: {
      const auto& d = s.as<Decl>();
      if (const auto* v = d.get_if<Box<VarDecl>>()) ZEK_EMIT(emit_var_decl(**v));
      else ZEK_EMIT(emit_decl(d));
      break;
    }
    case StmtKind::Expr: ZEK_EMIT(emit_expr(*s.as<ExprStmt>().expr)); break;
    case StmtKind::ZekDecoratorExpr:
      for (const auto& d : s.as<DecoratorStmt>().decorators) ZEK_EMIT(emit_decorator(d));
      break;
  }
  if (comments_) ZEK_EMIT(emit_trailing_comments(span_of(s).hi, true));
  if (!config_.minify) ZEK_EMIT(line());
  return {};
}

EmitResult KotlinEmitter::emit_return(const ReturnStmt& r) {
  ZEK_EMIT(w_.commit_pending_semi());
  ZEK_EMIT(emit_leading_comments(r.span.lo, false));
  ZEK_EMIT(w_.write_between(r.span.lo, "return", SourcePos()));
  std::string_view label;
  const Expr* value = r.arg ? r.arg->get() : nullptr;
  if (value) {
    if (auto parts = label_call_parts(*value)) {
      label = parts->label;
      value = parts->value;
    } else if (in_async_body) {
      label = "async";
    }
  } else if (in_async_body) {
    label = "async";
  }
  if (!label.empty()) ZEK_EMIT(w_.write_raw(std::string("@").append(label)));
  if (value) {
    if (comments_ && has_newline_leading_comment(*value)) {
      ZEK_EMIT(punct("("));
      ZEK_EMIT(emit_expr(*value));
      ZEK_EMIT(punct(")"));
    } else {
      if (!config_.minify || starts_with_alnum(*value)) ZEK_EMIT(space());
      ZEK_EMIT(emit_expr(*value));
    }
  }
  return {};
}

EmitResult KotlinEmitter::emit_stmt_plain(const Stmt& s) {
  if (stack_guard_.exhausted()) return StackGuard::too_deep();
  switch (s.kind()) {
    case StmtKind::Expr: ZEK_EMIT(emit_expr(*s.as<ExprStmt>().expr)); break;
    case StmtKind::Return: ZEK_EMIT(emit_return(s.as<ReturnStmt>())); break;
    case StmtKind::If: ZEK_EMIT(emit_if_stmt(s.as<IfStmt>())); break;
    case StmtKind::Decl: {
      const auto* v = s.as<Decl>().get_if<Box<VarDecl>>();
      if (!v) return emit_stmt_in(s);
      ZEK_EMIT(emit_var_decl(**v));
      break;
    }
    default: return emit_stmt_in(s);
  }
  if (!config_.minify) ZEK_EMIT(line());
  return {};
}

EmitResult KotlinEmitter::emit_block_stmt(const BlockStmt& b) {
  ZEK_EMIT(emit_leading_comments(b.span.lo, false));
  ZEK_EMIT(w_.write_between(b.span.lo, "{", SourcePos()));
  const bool inner_comments = comments_ && !is_empty_comments(b.span);
  uint32_t format = 0;
  if (!config_.minify && (!b.stmts.empty() || inner_comments)) format = lf::MultiLineIndented;
  // This block's closing brace is what the enclosing if reads the two flags for; the
  // statements inside are no consequent of that if, so nested blocks end their lines.
  const bool keep_line_open = in_if_consequent && if_has_else;
  const bool saved_cons = in_if_consequent, saved_else = if_has_else;
  in_if_consequent = false;
  if_has_else = false;
  auto r = emit_stmt_list(b.span, b.stmts, format);
  in_if_consequent = saved_cons;
  if_has_else = saved_else;
  ZEK_EMIT(std::move(r));
  ZEK_EMIT(emit_leading_comments(b.span.hi, true));
  ZEK_EMIT(w_.write_between(SourcePos(b.span.hi.value != 0 ? b.span.hi.value - 1 : 0), "}", SourcePos()));
  if (config_.minify || (b.stmts.empty() && !inner_comments) || keep_line_open) return {};
  return line();
}

// A block among statements: braces there would make a lambda that never runs. A block that
// declares nothing is written as its statements, in place (so a break or continue in it
// still reaches its loop); one that declares names keeps them to itself in a run block.
EmitResult KotlinEmitter::emit_nested_block(const BlockStmt& b) {
  if (stack_guard_.exhausted()) return StackGuard::too_deep();
  const bool declares = std::ranges::any_of(b.stmts, [](const Stmt& s) { return s.is<Decl>(); });
  if (declares || config_.minify) {
    ZEK_EMIT(keyword(by_minify("run", "run ")));
    return emit_block_stmt(b);
  }
  ZEK_EMIT(emit_leading_comments(b.span.lo, false));
  ZEK_EMIT(mark(b.span.lo));
  for (const Stmt& s : b.stmts) {
    if (const auto* inner = s.get_if<BlockStmt>()) ZEK_EMIT(emit_nested_block(*inner));
    else ZEK_EMIT(emit_stmt_in(s));
  }
  return emit_leading_comments(b.span.hi, true);
}

EmitResult KotlinEmitter::emit_stmt_list(SourceSpan owner, const List<Stmt>& stmts, uint32_t format,
                                         bool nested_blocks_run) {
  // A block's statements without comments: the list printer's layout for this format, written
  // here (a line before each statement, indented, and a line after the last).
  if (!comments_ && format == lf::MultiLineIndented) [[likely]] {
    static_assert(lf::MultiLineIndented == (lf::MultiLine | lf::Indented));
    const bool minify = config_.minify;
    if (!minify) ZEK_EMIT(line());
    if (stmts.empty()) return {};
    if (!minify) ZEK_EMIT(w_.increase_indent());
    bool first = true;
    for (const Stmt& s : stmts) {
      if (!first && !minify) ZEK_EMIT(line());
      first = false;
      if (nested_blocks_run && s.is<BlockStmt>()) ZEK_EMIT(emit_nested_block(s.as<BlockStmt>()));
      else ZEK_EMIT(emit_stmt_plain(s));
    }
    if (minify) return {};
    ZEK_EMIT(w_.decrease_indent());
    return line();
  }
  return emit_list(
      owner, stmts.data(), stmts.size(), true, format,
      [&](const Stmt& s) -> EmitResult {
        if (nested_blocks_run && s.is<BlockStmt>()) return emit_nested_block(s.as<BlockStmt>());
        return emit_stmt_in(s);
      },
      [](const Stmt& s) { return span_of(s); });
}

EmitResult KotlinEmitter::emit_catch_clause(const CatchClause& c) {
  ZEK_EMIT(emit_leading_comments(c.span.lo, false));
  ZEK_EMIT(mark(c.span.lo));
  ZEK_EMIT(keyword(by_minify("catch", "catch ")));
  if (c.param) {
    ZEK_EMIT(punct("("));
    ZEK_EMIT(emit_pat(*c.param));
    ZEK_EMIT(punct(")"));
  }
  ZEK_EMIT(opt_space());
  return emit_block_stmt(c.body);
}

EmitResult KotlinEmitter::emit_when_branches(SourceSpan owner, const List<SwitchCase>& cases) {
  auto print = [&](const SwitchCase& c) -> EmitResult {
    ZEK_EMIT(emit_leading_comments(c.span.lo, false));
    ZEK_EMIT(mark(c.span.lo));
    if (c.test) {
      ZEK_EMIT(emit_expr(**c.test));
      if (c.cons.empty()) {
        ZEK_EMIT(punct(","));
      } else {
        ZEK_EMIT(punct(" -> "));
        ZEK_EMIT(emit_stmt_list(c.span, c.cons, lf::WhenBranchStatements, false));
      }
    } else if (!c.cons.empty()) {
      ZEK_EMIT(keyword("else"));
      ZEK_EMIT(punct(" -> "));
      ZEK_EMIT(emit_stmt_list(c.span, c.cons, lf::WhenBranchStatements, false));
    }
    return emit_trailing_comments(c.span.hi, false);
  };
  return emit_list(owner, cases.data(), cases.size(), true, lf::MultiLineIndented, print,
                   [](const SwitchCase& c) { return c.span; });
}

EmitResult KotlinEmitter::emit_for_head(const ForHead& h) {
  if (const auto* p = h.get_if<Box<Pat>>()) return emit_pat(**p);
  return emit_var_decl(*h.as<Box<VarDecl>>());
}

EmitResult KotlinEmitter::emit_for_init(const ForInit& i) {
  if (const auto* v = i.get_if<Box<VarDecl>>()) return emit_var_decl(**v);
  return emit_expr(*i.as<Box<Expr>>());
}

}  // namespace zek::codegen::kotlin
