// Statements: no semicolons, a line per statement; try, do-while, for-in, switch fall-through,
// conditional compilation and availability tests in their Swift forms.
#include "ast/span.h"
#include "codegen/js/spacing.h"
#include "codegen/swift/emitter.h"
#include "utils/expr_predicates.h"

namespace zek::codegen::swift {

using namespace zek::ast;

void SwiftEmitter::emit_stmt_in(const Stmt& s) {
  guard_depth(s);
  if (in_expression_) [[unlikely]] {
    FlagScope out(in_expression_, false);
    return emit_stmt_in(s);
  }
  switch (s.kind()) {
    case StmtKind::Block: return emit_block_stmt(s.as<BlockStmt>());
    case StmtKind::Empty: leading_comments(s.as<EmptyStmt>().span.lo, false); break;
    case StmtKind::Debugger: {
      const auto& d = s.as<DebuggerStmt>();
      leading_comments(d.span.lo, false);
      w_.write_keyword("debugger", d.span);
      break;
    }
    case StmtKind::With: {
      const auto& w = s.as<WithStmt>();
      mark(w.span.lo);
      keyword("with");
      opt_space();
      punct("(");
      emit_expr(*w.obj);
      punct(")");
      emit_stmt_in(*w.body);
      break;
    }
    case StmtKind::Return: emit_return(s.as<ReturnStmt>()); break;
    case StmtKind::Labeled: emit_labeled(s.as<LabeledStmt>()); break;
    case StmtKind::Break:
    case StmtKind::Continue:
      if (!label_aliases_.empty()) [[unlikely]] {
        emit_aliased_jump(s);
        break;
      }
      SharedForms::jump(*this, s, [this] { space(); });
      break;
    case StmtKind::If: emit_if_stmt(s.as<IfStmt>()); break;
    case StmtKind::Switch: {
      const auto& sw = s.as<SwitchStmt>();
      SharedForms::switch_stmt(*this, sw, "switch", ")", [&] { emit_switch_cases(sw.span, sw.cases); });
      break;
    }
    case StmtKind::Throw: {
      const auto& t = s.as<ThrowStmt>();
      leading_comments(t.span.lo, false);
      mark(t.span.lo);
      keyword("throw");
      emit_return_arg(*t.arg);
      mark(t.span.hi);
      break;
    }
    case StmtKind::Try: {
      const auto& t = *s.as<Box<TryStmt>>();
      leading_comments(t.span.lo, false);
      mark(t.span.lo);
      if (t.finalizer) {
        emit_try_finally(t);
        break;
      }
      keyword("do");
      opt_space();
      {
        // `catch` goes on the line of the brace that closes the block before it.
        FlagScope joined(block_continues, t.handler.has_value());
        emit_block_stmt(t.block);
      }
      if (t.handler) {
        opt_space();
        emit_catch_clause(*t.handler);
      }
      break;
    }
    case StmtKind::While: {
      const auto& w = s.as<WhileStmt>();
      leading_comments(w.span.lo, false);
      mark(w.span.lo);
      keyword("while");
      punct("(");
      emit_expr(*w.test);
      punct(")");
      emit_loop_body(*w.body);
      break;
    }
    case StmtKind::DoWhile: {
      const auto& d = s.as<DoWhileStmt>();
      leading_comments(d.span.lo, false);
      mark(d.span.lo);
      keyword("repeat");
      if (!config_.minify || stmt_starts_with_word_char(*d.body)) space();
      emit_loop_body(*d.body);
      keyword("while");
      opt_space();
      punct("(");
      emit_expr(*d.test);
      punct(")");
      mark(d.span.hi);
      break;
    }
    case StmtKind::For: print_for_stmt(s.as<ForStmt>()); break;
    case StmtKind::ForIn: {
      const auto& f = s.as<ForInStmt>();
      leading_comments(f.span.lo, false);
      mark(f.span.lo);
      keyword("for");
      space();
      emit_for_head(f.left);
      if (!config_.minify || for_head_ends_with_word_char(f.left)) space();
      keyword("in");
      if (!config_.minify || expr_starts_with_word_char(*f.right)) space();
      emit_expr(*f.right);
      emit_loop_body(*f.body);
      break;
    }
    case StmtKind::ForOf: {
      const auto& f = s.as<ForOfStmt>();
      leading_comments(f.span.lo, false);
      mark(f.span.lo);
      keyword("for");
      if (f.is_await) {
        space();
        keyword("await");
      }
      opt_space();
      punct("(");
      emit_for_head(f.left);
      if (!config_.minify || for_head_ends_with_word_char(f.left)) space();
      keyword("of");
      if (!config_.minify || expr_starts_with_word_char(*f.right)) space();
      emit_expr(*f.right);
      punct(")");
      emit_loop_body(*f.body);
      break;
    }
    case StmtKind::Decl: {
      const Decl& d = s.as<Decl>();
      if (const auto* v = d.get_if<Box<VarDecl>>()) emit_var_decl(**v);
      else emit_decl(d);
      break;
    }
    case StmtKind::Expr: emit_expr_stmt(*s.as<ExprStmt>().expr); break;
    case StmtKind::ZekDecoratorExpr: break;
  }
  if (comments_) trailing_comments(span_of(s).hi, true);
  if (!config_.minify) line();
}

// A statement among others; a block there is a scope of its own, which Swift writes `do { }`
// (a bare brace there would open a closure).
void SwiftEmitter::emit_listed_stmt(const Stmt& s) {
  if (s.is<BlockStmt>()) {
    keyword("do");
    space();
  }
  return emit_stmt_in(s);
}

// Without a comment store the commonest statements need nothing after them but the line end:
// they are printed here, in a step with a small frame.
void SwiftEmitter::emit_stmt_plain(const Stmt& s) {
  if (s.is<BlockStmt>()) [[unlikely]] return emit_listed_stmt(s);
  if (comments_) return emit_stmt_in(s);
  guard_depth(s);
  switch (s.kind()) {
    case StmtKind::Expr: emit_expr_stmt(*s.as<ExprStmt>().expr); break;
    case StmtKind::Return: emit_return(s.as<ReturnStmt>()); break;
    case StmtKind::If: emit_if_stmt(s.as<IfStmt>()); break;
    case StmtKind::Decl: {
      const auto* v = s.as<Decl>().get_if<Box<VarDecl>>();
      if (!v) return emit_stmt_in(s);
      emit_var_decl(**v);
      break;
    }
    default: return emit_stmt_in(s);
  }
  if (!config_.minify) line();
}

namespace {

// `void x` of an operand that is no literal: the operand is evaluated and its value dropped.
const Expr* voided_operand(const Expr& e) {
  const auto* u = e.get_if<UnaryExpr>();
  return u && u->op == UnaryOperator::Void && !u->arg->is<Lit>() ? u->arg.get() : nullptr;
}

}  // namespace

// Swift has no comma operator: a sequence standing as a statement is a statement per operand,
// and `void x` standing alone evaluates x and drops its value.
void SwiftEmitter::emit_expr_stmt(const Expr& e) {
  const Expr& bare = utils::without_parens(e);
  if (const auto* seq = bare.get_if<SeqExpr>()) {
    for (size_t i = 0; i < seq->exprs.size(); ++i) {
      if (i > 0) line();
      emit_expr_stmt(*seq->exprs[i]);
    }
    return;
  }
  if (const Expr* operand = voided_operand(bare)) {
    leading_comments(span_of(bare).lo, false);
    punct("_ = ");
    return emit_expr(*operand);
  }
  return emit_expr(e);
}

void SwiftEmitter::emit_return(const ReturnStmt& r) {
  leading_comments(r.span.lo, false);
  // The operands of a returned sequence but the last, and a voided operand, are evaluated
  // first, as statements of their own: Swift reads `return (a, b)` as a tuple.
  if (r.arg) {
    const Expr& bare = utils::without_parens(**r.arg);
    const auto* seq = bare.get_if<SeqExpr>();
    const Expr* operand = voided_operand(bare);
    if ((seq && !seq->exprs.empty()) || operand) {
      if (seq) {
        for (size_t i = 0; i + 1 < seq->exprs.size(); ++i) {
          emit_expr_stmt(*seq->exprs[i]);
          line();
        }
      } else {
        emit_expr_stmt(bare);
        line();
      }
      mark(r.span.lo);
      keyword("return");
      if (seq) emit_return_arg(*seq->exprs.back());
      return;
    }
  }
  mark(r.span.lo);
  keyword("return");
  if (r.arg) emit_return_arg(**r.arg);
}

// A Swift loop's body is a block: a single statement goes between braces.
void SwiftEmitter::emit_loop_body(const Stmt& body) {
  if (body.is<BlockStmt>()) return emit_stmt_in(body);
  FlagScope top(at_top_level, false);
  punct("{");
  if (!config_.minify) {
    line();
    w_.increase_indent();
  }
  emit_stmt_in(body);
  if (!config_.minify) w_.decrease_indent();
  punct("}");
  if (!config_.minify) line();
}

namespace {

// The label aliases as they stood, back when the statement is printed.
struct AliasesKept {
  std::vector<std::pair<Atom, Atom>>& list;
  size_t size = list.size();
  ~AliasesKept() { list.resize(size); }
};

}  // namespace

// Swift labels loops, if, switch and do statements: a labelled block is a `do`, and the label of
// any other statement goes, since no break can name it from inside.
// (The passes' own labels, "ZEKiOS_" and a word, print that word before the statement.)
void SwiftEmitter::emit_labeled(const LabeledStmt& l) {
  const bool passes_label = l.label.sym.str().starts_with("ZEKiOS_");
  if (!passes_label && l.body->is<LabeledStmt>() &&
      !l.body->as<LabeledStmt>().label.sym.str().starts_with("ZEKiOS_")) [[unlikely]]
    return emit_label_run(l);
  // A label of a function inside a labelled run names its own statement.
  const AliasesKept kept{label_aliases_};
  if (!label_aliases_.empty() && !passes_label) [[unlikely]] label_aliases_.emplace_back(l.label.sym, l.label.sym);
  switch (passes_label ? StmtKind::Labeled : l.body->kind()) {
    case StmtKind::Block:
      emit_label(l.label);
      opt_space();
      keyword("do");
      opt_space();
      return emit_stmt_in(*l.body);
    case StmtKind::If:
    case StmtKind::Switch:
    case StmtKind::While:
    case StmtKind::DoWhile:
    case StmtKind::For:
    case StmtKind::ForIn:
    case StmtKind::ForOf:
    case StmtKind::Try:
    case StmtKind::Labeled:
      emit_label(l.label);
      opt_space();
      return emit_stmt_in(*l.body);
    default: return emit_stmt_in(*l.body);
  }
}

// `a: b: while c { ... break a ... }`: Swift takes one label, so the statement keeps the
// innermost and a jump to any of the others names it (leaving or continuing the one statement
// they all label).
void SwiftEmitter::emit_label_run(const LabeledStmt& l) {
  const AliasesKept kept{label_aliases_};
  std::vector<Atom> outer;
  const LabeledStmt* inner = &l;
  while (inner->body->is<LabeledStmt>() && !inner->body->as<LabeledStmt>().label.sym.str().starts_with("ZEKiOS_")) {
    outer.push_back(inner->label.sym);
    inner = &inner->body->as<LabeledStmt>();
  }
  for (const Atom& name : outer) label_aliases_.emplace_back(name, inner->label.sym);
  return emit_labeled(*inner);
}

void SwiftEmitter::emit_aliased_jump(const Stmt& s) {
  const bool is_break = s.is<BreakStmt>();
  const auto& label = is_break ? s.as<BreakStmt>().label : s.as<ContinueStmt>().label;
  if (!label) return SharedForms::jump(*this, s, [this] { space(); });
  const SourceSpan sp = is_break ? s.as<BreakStmt>().span : s.as<ContinueStmt>().span;
  Ident named = *label;
  for (auto it = label_aliases_.rbegin(); it != label_aliases_.rend(); ++it) {
    if (it->first != named.sym) continue;
    named.sym = it->second;
    break;
  }
  mark(sp.lo);
  keyword(is_break ? "break" : "continue");
  space();
  emit_ident(named);
  return mark(sp.hi);
}

void SwiftEmitter::emit_return_arg(const Expr& arg) {
  // A comment that breaks the line before the value would end the statement there.
  if (has_leading_comment(arg)) {
    punct("(");
    emit_expr(arg);
    return punct(")");
  }
  if (!config_.minify || expr_starts_with_word_char(arg)) space();
  return emit_expr(arg);
}

void SwiftEmitter::emit_label(const Ident& label) {
  const std::string_view name = label.sym.str();
  // The loop pass names a block "ZEKiOS_do" to have it printed as Swift's do block.
  if (name.size() >= 7 && name.starts_with("ZEKiOS_")) {
    std::string kept;
    for (size_t at = 0;;) {
      const size_t next = name.find("ZEKiOS_", at);
      kept.append(name.substr(at, next == std::string_view::npos ? std::string_view::npos : next - at));
      if (next == std::string_view::npos) break;
      at = next + 7;
    }
    return emit_ident(Ident{SourceSpan(), Atom(kept), false});
  }
  // A label of the source: Swift writes it with its colon, as a labelled loop needs.
  emit_ident(label);
  return punct(":");
}

// Swift has no `finally`: a `defer` placed first in a `do` block runs on every way out of it,
// after the protected block and its `catch`, which an inner `do` then holds:
//   do {
//       defer { <finalizer> }
//       do { <block> } catch { <handler> }
//   }
// Without a handler the block's statements follow the `defer` directly.
void SwiftEmitter::emit_try_finally(const TryStmt& t) {
  keyword("do");
  opt_space();
  punct("{");
  if (!config_.minify) {
    line();
    w_.increase_indent();
  }
  {
    // The blocks inside are statements of the outer `do`, not the consequent's own blocks.
    FlagScope consequent(in_if_consequent, false);
    keyword("defer");
    opt_space();
    emit_block_stmt(*t.finalizer);
    if (t.handler) {
      keyword("do");
      opt_space();
      {
        FlagScope joined(block_continues, true);
        emit_block_stmt(t.block);
      }
      opt_space();
      emit_catch_clause(*t.handler);
    } else if (!t.block.stmts.empty()) {
      emit_stmt_list(t.block.span, t.block.stmts, lf::MultiLine | lf::NoTrailingNewline);
    }
    if (!config_.minify) line();
  }
  if (!config_.minify) w_.decrease_indent();
  if (t.span.hi.value != 0) mark(SourcePos(t.span.hi.value - 1));
  return punct("}");
}

void SwiftEmitter::emit_block_stmt(const BlockStmt& b) {
  // Nothing inside a block stands at the top of the module.
  FlagScope top(at_top_level, false);
  // Whether more of the statement follows the closing brace on its line; not for the blocks
  // inside.
  const bool continues = block_continues;
  FlagScope inner(block_continues, false);
  leading_comments(b.span.lo, false);
  mark(b.span.lo);
  punct("{");
  // A comment on the line of the "{" (the lexer gives it to the brace) goes after it.
  if (comments_ && b.span.lo.value != 0) trailing_comments(SourcePos(b.span.lo.value + 1), true);
  uint32_t format = 0;
  if (!config_.minify && (!b.stmts.empty() || !is_empty_comments(b.span))) format = lf::MultiLineIndented;
  emit_stmt_list(b.span, b.stmts, format);
  leading_comments(b.span.hi, true);
  if (b.span.hi.value != 0) mark(SourcePos(b.span.hi.value - 1));
  punct("}");
  if ((format & lf::MultiLine) && !continues && !(in_if_consequent && if_has_else)) line();
}

void SwiftEmitter::emit_stmt_list(SourceSpan parent, const List<Stmt>& stmts, uint32_t format) {
  return emit_list(parent, stmts.data(), stmts.size(), true, format, [&](const Stmt& s) { return emit_stmt_plain(s); },
                   [](const Stmt& s) { return span_of(s); });
}

void SwiftEmitter::emit_if_branch_of_directive(const Stmt& s) {
  if (const auto* b = s.get_if<BlockStmt>()) return emit_stmt_list(b->span, b->stmts, lf::MultiLineIndented);
  return emit_stmt_in(s);
}

void SwiftEmitter::emit_if_stmt(const IfStmt& first) {
  // An else-if chain is printed in a loop; the statement frame of each inner if (its end
  // point, trailing comments and line end) follows the chain, innermost first.
  std::vector<const IfStmt*> inner;
  const IfStmt* s = &first;
  for (;;) {
    leading_comments(s->span.lo, false);
    mark(s->span.lo);
    // Only a call can be a platform condition.
    const PlatformTest test = s->test->is<CallExpr>() ? platform_condition_call(*s->test) : PlatformTest{};
    if (test.kind == PlatformCondition::Macros) {
      punct("#if ");
      w_.write_text(test.text);
      emit_if_branch_of_directive(*s->cons);
      if (s->alt) {
        punct("#else");
        emit_if_branch_of_directive(**s->alt);
      }
      punct("#endif");
      break;
    }
    keyword("if");
    opt_space();
    if (test.kind != PlatformCondition::None) {
      punct(test.kind == PlatformCondition::Available ? "#available" : "#unavailable");
      punct("(");
      w_.write_text(test.text);
      punct(")");
    } else {
      punct("(");
      emit_expr(*s->test);
      punct(")");
    }
    // The comments held between the test and the branch (after the `)`), where no node starts.
    if (holds_comments_between(span_of(*s->test).hi, SharedForms::branch_start(*s->cons)))
      comments_held_between(span_of(*s->test).hi, SharedForms::branch_start(*s->cons));
    else
      opt_space();
    {
      FlagScope cons(in_if_consequent, true);
      FlagScope has_else(if_has_else, s->alt.has_value());
      emit_stmt_in(*s->cons);
    }
    if (!s->alt) break;
    const Stmt& alt = **s->alt;
    if (s->cons->is<BlockStmt>()) opt_space();
    keyword("else");
    // Likewise between the branches (after the `else`).
    if (holds_comments_between(SharedForms::branch_end(*s->cons), SharedForms::branch_start(alt)))
      comments_held_between(SharedForms::branch_end(*s->cons), SharedForms::branch_start(alt));
    else if (!config_.minify || stmt_starts_with_word_char(alt))
      space();
    const auto* next = alt.get_if<IfStmt>();
    if (!next) {
      emit_stmt_in(alt);
      break;
    }
    guard_depth(alt);
    inner.push_back(next);
    s = next;
  }
  for (size_t i = inner.size(); i-- > 0;) {
    mark(inner[i]->span.hi);
    if (comments_) trailing_comments(inner[i]->span.hi, true);
    if (!config_.minify) line();
  }
  return mark(first.span.hi);
}

void SwiftEmitter::emit_switch_cases(SourceSpan parent, const List<SwitchCase>& cases) {
  const bool minify = config_.minify;
  if (cases.empty()) {
    if (!minify) line();
    return;
  }
  if (!minify) {
    line();
    w_.increase_indent();
  }
  for (size_t i = 0; i < cases.size(); ++i) {
    const SwitchCase& c = cases[i];
    if (i > 0 && !minify) line();
    leading_comments(c.span.lo, false);
    mark(c.span.lo);
    bool falls_through = false;
    if (c.test) {
      keyword("case");
      if (!minify || expr_starts_with_word_char(**c.test)) space();
      emit_expr(**c.test);
      falls_through = c.cons.empty() || !stmts_contain_jump(c.cons);
    } else {
      keyword("default");
      if (c.cons.empty()) {
        // A Swift case needs a statement.
        punct(":");
        line();
        w_.increase_indent();
        punct("break");
        w_.decrease_indent();
        continue;
      }
    }
    punct(":");
    size_t count = c.cons.size();
    if (c.test && count > 0) {
      // A trailing break is Swift's default; a labelled one still leaves its loop.
      const Stmt& last = c.cons[count - 1];
      if (count == 1 && last.is<BlockStmt>() && last.as<BlockStmt>().stmts.empty()) --count;
      else if (count > 1 && last.is<BreakStmt>() && !last.as<BreakStmt>().label) --count;
    }
    emit_list(c.span, c.cons.data(), count, true, lf::CaseStatements, [&](const Stmt& s) { return emit_listed_stmt(s); },
              [](const Stmt& s) { return span_of(s); });
    if (falls_through) {
      line();
      w_.increase_indent();
      keyword("fallthrough");
      w_.decrease_indent();
    }
  }
  if (!minify) {
    w_.decrease_indent();
    line();
  }
}

void SwiftEmitter::emit_catch_clause(const CatchClause& c) {
  // Swift's catch binds the error whole, under one name.
  if (c.param) refuse_destructuring(*c.param);
  leading_comments(c.span.lo, false);
  mark(c.span.lo);
  keyword("catch");
  if (c.param) {
    space();
    punct("let ");
    // A catch binds the error as Swift's Error: a type written for it goes.
    if (const auto* b = c.param->get_if<BindingIdent>(); b && b->type_ann) emit_name(b->id);
    else emit_pat(*c.param);
  }
  space();
  return emit_block_stmt(c.body);
}

void SwiftEmitter::emit_for_head(const ForHead& h) {
  if (const auto* v = h.get_if<Box<VarDecl>>()) return emit_var_decl(**v);
  refuse_destructuring(*h.as<Box<Pat>>());
  return emit_pat(*h.as<Box<Pat>>());
}

}  // namespace zek::codegen::swift
