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

void KotlinEmitter::emit_stmt_in(const Stmt& s) {
  if (stack_guard_.exhausted()) [[unlikely]] too_deep_at(s);
  if (comments_ && no_comments_in(span_of(s))) [[unlikely]]
    return without_store([&] { return emit_stmt_in(s); });
  if (in_expression_) [[unlikely]] {
    FlagScope out(in_expression_, false);
    return emit_stmt_in(s);
  }
  switch (s.kind()) {
    case StmtKind::Block: return emit_block_stmt(s.as<BlockStmt>());
    case StmtKind::Empty: leading_comments(s.as<EmptyStmt>().span.lo, false); break;
    case StmtKind::Debugger: {
      const auto& d = s.as<DebuggerStmt>();
      w_.commit_pending_semi();
      leading_comments(d.span.lo, false);
      w_.write_keyword("debugger", d.span);
      break;
    }
    case StmtKind::With: {
      const auto& w = s.as<WithStmt>();
      w_.commit_pending_semi();
      mark(w.span.lo);
      keyword(by_minify("with(", "with ("));
      emit_expr(*w.obj);
      punct(")");
      emit_stmt_in(*w.body);
      break;
    }
    case StmtKind::Return: emit_return(s.as<ReturnStmt>()); break;
    case StmtKind::Labeled: {
      const auto& l = s.as<LabeledStmt>();
      w_.commit_pending_semi();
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
        w_.write_symbol(word, SourceSpan());
      } else {
        // Kotlin marks a label with "@" where it is declared and where a jump names it.
        emit_ident(l.label);
        punct(by_minify("@", "@ "));
        emit_stmt_in(*l.body);
        break;
      }
      opt_space();
      emit_stmt_in(*l.body);
      break;
    }
    case StmtKind::Break:
    case StmtKind::Continue:
      w_.commit_pending_semi();
      // Kotlin names the loop a jump leaves as `break@label`.
      SharedForms::jump(*this, s, [this] { punct("@"); });
      break;
    case StmtKind::If: emit_if_stmt(s.as<IfStmt>()); break;
    case StmtKind::Switch: {
      const auto& sw = s.as<SwitchStmt>();
      w_.commit_pending_semi();
      SharedForms::switch_stmt(*this, sw, "when ", ") ", [&] { emit_when_branches(sw.span, sw.cases); });
      break;
    }
    case StmtKind::Throw: {
      const auto& t = s.as<ThrowStmt>();
      leading_comments(t.span.lo, false);
      mark(t.span.lo);
      keyword("throw");
      if (comments_ && has_newline_leading_comment(*t.arg)) {
        punct("(");
        emit_expr(*t.arg);
        punct(")");
      } else {
        if (!config_.minify || starts_with_alnum(*t.arg)) space();
        emit_expr(*t.arg);
      }
      mark(t.span.hi);
      break;
    }
    case StmtKind::Try: {
      const auto& t = *s.as<Box<TryStmt>>();
      leading_comments(t.span.lo, false);
      w_.commit_pending_semi();
      mark(t.span.lo);
      keyword(by_minify("try", "try "));
      emit_block_stmt(t.block);
      if (t.handler) {
        opt_space();
        emit_catch_clause(*t.handler);
      }
      if (t.finalizer) {
        keyword(by_minify("finally ", " finally "));
        emit_block_stmt(*t.finalizer);
      }
      break;
    }
    case StmtKind::While:
      w_.commit_pending_semi();
      print_while_stmt(s.as<WhileStmt>());
      break;
    case StmtKind::DoWhile: {
      const auto& d = s.as<DoWhileStmt>();
      w_.commit_pending_semi();
      leading_comments(d.span.lo, false);
      mark(d.span.lo);
      keyword("do");
      if (!config_.minify || stmt_starts_with_alnum(*d.body)) space();
      emit_stmt_in(*d.body);
      keyword(by_minify("while(", "while ("));
      emit_expr(*d.test);
      punct(")");
      mark(d.span.hi);
      break;
    }
    case StmtKind::For:
      w_.commit_pending_semi();
      print_for_stmt(s.as<ForStmt>());
      break;
    case StmtKind::ForIn:
    case StmtKind::ForOf: {
      bool of = s.is<ForOfStmt>();
      SourceSpan sp = of ? s.as<ForOfStmt>().span : s.as<ForInStmt>().span;
      const ForHead& left = of ? s.as<ForOfStmt>().left : s.as<ForInStmt>().left;
      const Expr& right = of ? *s.as<ForOfStmt>().right : *s.as<ForInStmt>().right;
      const Stmt& body = of ? *s.as<ForOfStmt>().body : *s.as<ForInStmt>().body;
      w_.commit_pending_semi();
      leading_comments(sp.lo, false);
      mark(sp.lo);
      keyword("for");
      if (of) {
        if (s.as<ForOfStmt>().is_await) {
          keyword(" await");
        }
        opt_space();
      }
      punct("(");
      emit_for_head(left);
      if (!config_.minify || for_head_ends_with_alnum(left)) space();
      keyword(of ? "of" : "in");
      if (!config_.minify || starts_with_alnum(right)) space();
      emit_expr(right);
      punct(")");
      emit_stmt_in(body);
      break;
    }
    case StmtKind::Decl: {
      const auto& d = s.as<Decl>();
      if (const auto* v = d.get_if<Box<VarDecl>>()) emit_var_decl(**v);
      else emit_decl(d);
      break;
    }
    case StmtKind::Expr: emit_expr(*s.as<ExprStmt>().expr); break;
    case StmtKind::ZekDecoratorExpr:
      for (const auto& d : s.as<DecoratorStmt>().decorators) emit_decorator(d);
      break;
  }
  if (comments_) trailing_comments(span_of(s).hi, true);
  if (!config_.minify) line();
}

namespace {

bool is_keyword_type(const TsType& t, TsKeywordKind kind) {
  const auto* k = t.get_if<TsKeywordType>();
  return k && k->kind == kind;
}

// Whether a declared result is written as a nullable Kotlin type that Unit is no value of:
// `undefined` (Nothing?), or one type that is neither any, unknown nor void with undefined or
// null (T?).
bool result_is_nullable(const TsType& t) {
  if (is_keyword_type(t, TsKeywordKind::TsUndefinedKeyword) || is_keyword_type(t, TsKeywordKind::TsNullKeyword))
    return true;
  auto plain = [](const TsType& other) {
    return !is_keyword_type(other, TsKeywordKind::TsAnyKeyword) && !is_keyword_type(other, TsKeywordKind::TsUnknownKeyword) &&
           !is_keyword_type(other, TsKeywordKind::TsVoidKeyword);
  };
  // The passes write `T | undefined` as an optional T.
  if (const auto* o = t.get_if<TsOptionalType>()) return plain(*o->type_ann);
  const auto* u = t.get_if<TsUnionOrIntersectionType>();
  const auto* un = u ? u->get_if<TsUnionType>() : nullptr;
  if (!un) return false;
  const TsType* other = nullptr;
  bool absent = false;
  for (const auto& member : un->types) {
    if (is_keyword_type(*member, TsKeywordKind::TsUndefinedKeyword) || is_keyword_type(*member, TsKeywordKind::TsNullKeyword))
      absent = true;
    else if (other)
      return false;
    else
      other = &*member;
  }
  return absent && other && plain(*other);
}

}  // namespace

// How a return of undefined is written for the declared result of its function: `void 0` (Unit
// as written) or no value where the result is nullable is null, and undefined where the result
// is void is no value.
KotlinEmitter::UndefinedReturn KotlinEmitter::undefined_return(const Expr* value) {
  if (!fn_result_) return UndefinedReturn::AsWritten;
  const TsType& result = *fn_result_->type_ann;
  const auto* v = value ? value->get_if<UnaryExpr>() : nullptr;
  if (!value || (v && v->op == UnaryOperator::Void && v->arg->is<Lit>()))
    return result_is_nullable(result) ? UndefinedReturn::Null : UndefinedReturn::AsWritten;
  // `void` of what has effects gives Unit after them, which is no value of a nullable result.
  if (v && v->op == UnaryOperator::Void && result_is_nullable(result)) return UndefinedReturn::NullAfterEffects;
  const auto* id = value->get_if<Ident>();
  if (id && id->sym == undefined_atom_ && is_keyword_type(result, TsKeywordKind::TsVoidKeyword) && !undefined_is_bound())
    return UndefinedReturn::Nothing;
  return UndefinedReturn::AsWritten;
}

void KotlinEmitter::emit_return(const ReturnStmt& r) {
  w_.commit_pending_semi();
  leading_comments(r.span.lo, false);
  w_.write_between(r.span.lo, "return", SourcePos());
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
  if (!label.empty()) w_.write_raw(std::string("@").append(label));
  const UndefinedReturn undefined = undefined_return(value);
  switch (undefined) {
    case UndefinedReturn::AsWritten: break;
    // Kotlin's Unit is no value of a nullable result, where the dialect's undefined is null.
    case UndefinedReturn::Null:
      if (value && comments_) leading_comments(span_of(*value).lo, false);
      space();
      return w_.write_literal("null", value ? span_of(*value) : r.span);
    case UndefinedReturn::NullAfterEffects: break;
    // A function of no result returns nothing: Kotlin's null is no Unit.
    case UndefinedReturn::Nothing:
      if (comments_) leading_comments(span_of(*value).lo, false);
      return;
  }
  if (value) {
    // The value of a `void` with effects is null for a nullable result: Unit is none of its values.
    auto emit_value = [&] {
      if (undefined != UndefinedReturn::NullAfterEffects) [[likely]] return emit_expr(*value);
      const auto& v = value->as<UnaryExpr>();
      leading_comments(v.span.lo, false);
      mark(v.span.lo);
      emit_void_operand(v, by_minify(".let{null}", ".let { null }"));
    };
    if (comments_ && has_newline_leading_comment(*value)) {
      punct("(");
      emit_value();
      punct(")");
    } else {
      if (!config_.minify || starts_with_alnum(*value)) space();
      emit_value();
    }
  }
}

void KotlinEmitter::emit_stmt_plain(const Stmt& s) {
  if (stack_guard_.exhausted()) [[unlikely]] too_deep_at(s);
  switch (s.kind()) {
    case StmtKind::Expr: emit_expr(*s.as<ExprStmt>().expr); break;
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

void KotlinEmitter::emit_block_stmt(const BlockStmt& b) {
  leading_comments(b.span.lo, false);
  w_.write_between(b.span.lo, "{", SourcePos());
  // A comment on the line of the "{" (the lexer gives it to the brace) goes after it.
  if (comments_ && b.span.lo.value != 0) trailing_comments(SourcePos(b.span.lo.value + 1), true);
  const bool inner_comments = comments_ && !is_empty_comments(b.span);
  uint32_t format = 0;
  if (!config_.minify && (!b.stmts.empty() || inner_comments)) format = lf::MultiLineIndented;
  // This block's closing brace is what the enclosing if reads the two flags for; the
  // statements inside are no consequent of that if, so nested blocks end their lines.
  const bool keep_line_open = in_if_consequent && if_has_else;
  const bool saved_cons = in_if_consequent, saved_else = if_has_else;
  in_if_consequent = false;
  if_has_else = false;
  emit_stmt_list(b.span, b.stmts, format);
  in_if_consequent = saved_cons;
  if_has_else = saved_else;
  leading_comments(b.span.hi, true);
  w_.write_between(SourcePos(b.span.hi.value != 0 ? b.span.hi.value - 1 : 0), "}", SourcePos());
  if (config_.minify || (b.stmts.empty() && !inner_comments) || keep_line_open) return;
  return line();
}

// A block among statements: braces there would make a lambda that never runs. A block that
// declares nothing is written as its statements, in place (so a break or continue in it
// still reaches its loop); one that declares names keeps them to itself in a run block.
void KotlinEmitter::emit_nested_block(const BlockStmt& b) {
  if (stack_guard_.exhausted()) [[unlikely]] too_deep_at(b);
  const bool declares = std::ranges::any_of(b.stmts, [](const Stmt& s) { return s.is<Decl>(); });
  if (declares || config_.minify) {
    keyword(by_minify("run", "run "));
    return emit_block_stmt(b);
  }
  leading_comments(b.span.lo, false);
  mark(b.span.lo);
  for (const Stmt& s : b.stmts) {
    if (const auto* inner = s.get_if<BlockStmt>()) emit_nested_block(*inner);
    else emit_stmt_in(s);
  }
  return leading_comments(b.span.hi, true);
}

void KotlinEmitter::emit_stmt_list(SourceSpan owner, const List<Stmt>& stmts, uint32_t format,
                                   bool nested_blocks_run) {
  // A block's statements without comments: the list printer's layout for this format, written
  // here (a line before each statement, indented, and a line after the last).
  if (!comments_ && format == lf::MultiLineIndented) [[likely]] {
    static_assert(lf::MultiLineIndented == (lf::MultiLine | lf::Indented));
    const bool minify = config_.minify;
    if (!minify) line();
    if (stmts.empty()) return;
    if (!minify) w_.increase_indent();
    bool first = true;
    for (const Stmt& s : stmts) {
      if (!first && !minify) line();
      first = false;
      if (nested_blocks_run && s.is<BlockStmt>()) emit_nested_block(s.as<BlockStmt>());
      else emit_stmt_plain(s);
    }
    if (minify) return;
    w_.decrease_indent();
    return line();
  }
  return emit_list(
      owner, stmts.data(), stmts.size(), true, format,
      [&](const Stmt& s) -> void {
        if (nested_blocks_run && s.is<BlockStmt>()) return emit_nested_block(s.as<BlockStmt>());
        return emit_stmt_in(s);
      },
      [](const Stmt& s) { return span_of(s); });
}

void KotlinEmitter::emit_catch_clause(const CatchClause& c) {
  leading_comments(c.span.lo, false);
  mark(c.span.lo);
  keyword(by_minify("catch", "catch "));
  if (c.param) {
    punct("(");
    emit_pat(*c.param);
    punct(")");
  }
  opt_space();
  return emit_block_stmt(c.body);
}

void KotlinEmitter::emit_when_branches(SourceSpan owner, const List<SwitchCase>& cases) {
  auto print = [&](const SwitchCase& c) -> void {
    leading_comments(c.span.lo, false);
    mark(c.span.lo);
    if (c.test) {
      // A branch of several values (case 1: case 2:) lists them with commas.
      if (const auto* values = (*c.test)->get_if<SeqExpr>()) {
        mark(values->span.lo);
        for (size_t i = 0; i < values->exprs.size(); ++i) {
          if (i > 0) punct(by_minify(",", ", "));
          emit_expr(*values->exprs[i]);
        }
        mark(values->span.hi);
      } else {
        emit_expr(**c.test);
      }
      if (c.cons.empty()) {
        punct(",");
      } else {
        punct(" -> ");
        emit_stmt_list(c.span, c.cons, lf::WhenBranchStatements, false);
      }
    } else if (!c.cons.empty()) {
      keyword("else");
      punct(" -> ");
      emit_stmt_list(c.span, c.cons, lf::WhenBranchStatements, false);
    }
    return trailing_comments(c.span.hi, false);
  };
  return emit_list(owner, cases.data(), cases.size(), true, lf::MultiLineIndented, print,
                   [](const SwitchCase& c) { return c.span; });
}

void KotlinEmitter::emit_for_head(const ForHead& h) {
  if (const auto* p = h.get_if<Box<Pat>>()) return emit_pat(**p);
  return emit_var_decl(*h.as<Box<VarDecl>>());
}

void KotlinEmitter::emit_for_init(const ForInit& i) {
  if (const auto* v = i.get_if<Box<VarDecl>>()) return emit_var_decl(**v);
  return emit_expr(*i.as<Box<Expr>>());
}

}  // namespace zek::codegen::kotlin
