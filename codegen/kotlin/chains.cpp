// Access chains, calls and their arguments: the most common expressions, in a unit of their
// own, small enough that the compiler inlines the writer's steps into them.
#include <algorithm>
#include <vector>

#include "ast/span.h"
#include "codegen/kotlin/emitter.h"
#include "codegen/list_comments.h"
#include "common/diagnostics.h"

namespace zek::codegen::kotlin {

using namespace zek::ast;

void KotlinEmitter::emit_expr_or_spread(const ExprOrSpread& e) {
  if (comments_) leading_comments(e.spread ? e.spread->lo : span_of(*e.expr).lo, false);
  if (e.spread) punct("*");
  emit_expr(*e.expr);
  if (e.spread) {
    const auto* id = e.expr->get_if<Ident>();
    bool marker = id && id->sym.str() == "do_not_transform_spread";
    if (!marker && !mentions_huge_object(*e.expr)) punct(".toTypedArray()");
  }
}

// Arguments without comments: the list printer's layout for call and new arguments, written
// here (a comma carries the points of the argument before it, then a blank unless minify).
void KotlinEmitter::emit_plain_args(const List<ExprOrSpread>& list) {
  const ExprOrSpread* items = list.data();
  const size_t count = list.size();
  for (size_t i = 0; i < count; ++i) {
    if (i > 0) {
      const SourceSpan prev = span_of(items[i - 1]);
      comma_blank(prev.is_dummy() ? span_of(items[i]) : prev);
    }
    const ExprOrSpread& item = items[i];
    if (!item.spread) emit_expr(*item.expr);
    else emit_expr_or_spread(item);
  }
}

void KotlinEmitter::emit_expr_or_spreads(SourceSpan owner, const List<ExprOrSpread>& list, uint32_t format) {
  // Arguments without comments: the list printer's layout for this format, written here (a
  // comma carries the points of the argument before it, then a blank unless minify).
  if (!comments_ && (format == lf::CallArguments || format == lf::NewArguments)) [[likely]] {
    static_assert((lf::CallArguments & ~(lf::CommaDelimited | lf::SpaceBetweenSiblings | lf::Parentheses)) == 0);
    static_assert((lf::NewArguments & ~(lf::CommaDelimited | lf::SpaceBetweenSiblings | lf::Parentheses |
                                        lf::OptionalIfAbsent)) == 0);
    return emit_plain_args(list);
  }
  return emit_list(owner, list.data(), list.size(), true, format,
                   [&](const ExprOrSpread& e) {
                     emit_expr_or_spread(e);
                     // The comments after an argument that no node of it takes (after a closing
                     // bracket), up to the next argument or the closing parenthesis.
                     if (comments_) comments_held_between(span_of(e).hi, held_until(list, e, owner));
                   },
                   [](const ExprOrSpread& e) { return span_of(e); });
}

namespace {

// A call printed in a shape of its own (a function reference, a float literal) ends a chain.
// Both shapes call a member: most calls are told apart without a call.
[[gnu::always_inline]] inline bool is_special_call(const CallExpr& c, bool float_literals) {
  const auto* callee = c.callee.get_if<Box<Expr>>();
  if (!callee || !(*callee)->is<MemberExpr>()) return false;
  if (float_literals) return kotlin_function_ref_arg(c) || is_float_literal_call(c);
  // A function reference calls a member of this name with arguments.
  static const Atom kGetKotlinFunction("getKotlinFunction");
  const auto* prop = (*callee)->as<MemberExpr>().prop.get_if<Ident>();
  return !c.args.empty() && prop && prop->sym == kGetKotlinFunction && kotlin_function_ref_arg(c);
}

// How the walk down a chain ended: at its innermost operand, at a call printed whole (which
// ends the chain), or where the links outgrew the room the caller gave them.
enum class ChainEnd : uint8_t { Operand, WholeCall, Full };

// Hands the links of a left-nested chain of member accesses and calls to `add`, from the
// outermost in; `add` returns false to stop the walk (Full). A call in a shape of its own, or
// on super or import, ends the chain and is printed whole.
template <typename Add>
[[gnu::always_inline]] inline ChainEnd walk_chain(const Expr& e, bool float_literals, Add&& add) {
  for (const Expr* cur = &e;;) {
    if (!add(cur)) [[unlikely]] return ChainEnd::Full;
    const Expr* next;
    if (cur->kind() == ExprKind::Member) {
      next = cur->as<MemberExpr>().obj.get();
    } else {
      const auto& c = cur->as<CallExpr>();
      const auto* callee = c.callee.get_if<Box<Expr>>();
      if (!callee || is_special_call(c, float_literals)) return ChainEnd::WholeCall;
      next = callee->get();
    }
    if (!next->is<MemberExpr>() && !next->is<CallExpr>()) return ChainEnd::Operand;
    cur = next;
  }
}

// Optional links and non-null assertions: links of their own between the runs of member
// accesses and calls, printed by the same loop (emit_chain_across).
bool is_boundary(const Expr& e) { return e.is<OptChainExpr>() || e.is<TsNonNullExpr>(); }

// The operand of the innermost link of a run that ends at one (not at a call printed whole).
const Expr& run_root(const Expr& last) {
  const auto* call = last.get_if<CallExpr>();
  return call ? *call->callee.as<Box<Expr>>() : *last.as<MemberExpr>().obj;
}

}  // namespace

void KotlinEmitter::emit_access_open(const Expr& e, uint32_t& opened) {
  SourcePos lo;
  if (const auto* m = e.get_if<MemberExpr>()) {
    lo = m->span.lo;
  } else {
    lo = e.as<CallExpr>().span.lo;
    w_.commit_pending_semi();
  }
  // A link that starts where the link outside it started adds nothing: its comments were
  // taken there and its point was recorded at this same place.
  if (lo.value == opened) return;
  opened = lo.value;
  leading_comments(lo, false);
  return mark(lo);
}

void KotlinEmitter::emit_access_root(const Expr& root, uint32_t opened) {
  // The operand at the root of a chain mostly starts where the chain does: its comments and
  // point are already written, and a name or `this` is written as it stands.
  if (const auto* id = root.get_if<Ident>(); id && id->span.lo.value == opened) {
    w_.commit_pending_semi();
    emit_ident_name(*id);
  } else if (const auto* t = root.get_if<ThisExpr>(); t && t->span.lo.value == opened) {
    const Atom* enclosing = enclosing_this_class();
    keyword(enclosing ? "this@" + std::string(enclosing->str()) : std::string("this"));
    mark(t->span.hi);
  } else if (const auto* n = root.get_if<NewExpr>()) {
    return emit_new(*n, false);
  } else if (const auto* o = root.get_if<ObjectOfCall>()) {
    emit_object_of_call(*o, opened);
  } else {
    return emit_expr(root);
  }
  if (comments_) trailing_comments(span_of(root).hi, true);
}

void KotlinEmitter::emit_object_of_call(const ObjectOfCall& o, uint32_t opened) {
  // As the chain printer writes a call of a name: the call's start (unless a link outside it
  // took the same start), its callee, then its arguments.
  w_.commit_pending_semi();
  if (o.span.lo.value != opened) {
    leading_comments(o.span.lo, false);
    mark(o.span.lo);
  }
  static const Atom kObjectOf("_zO");
  emit_access_root(Expr(Ident{SourceSpan(), kObjectOf, false}), o.span.lo.value);
  // The comments held after the `{` (on its line), where no pair starts.
  const SourcePos open = comments_ && !o.span.is_generated() ? SourcePos(o.span.lo.value + 1) : SourcePos();
  if (o.pairs.empty()) return empty_parens(open, o.span.hi);
  punct("(");
  if (comments_) comments_held_between(open, o.pairs.front().key.span.lo);
  if (!comments_) {
    for (size_t i = 0; i < o.pairs.size(); ++i) {
      if (i > 0) comma_blank(SourceSpan());
      emit_object_of_pair(o.pairs[i]);
    }
  } else {
    // A pair has no span of its own, as the `to` expression it stands for has none.
    emit_list(o.span, o.pairs.data(), o.pairs.size(), true, lf::CallArguments,
              [&](const ObjectOfPair& p) {
                leading_comments(SourcePos(), false);
                emit_object_of_pair(p);
                trailing_comments(SourcePos(), true);
                // The comments after a pair's value that no node of it takes (beside its comma,
                // or before the `}`), up to the next pair's key.
                const SourcePos next = &p == &o.pairs.back() ? o.span.hi : (&p + 1)->key.span.lo;
                comments_held_between(span_of(*p.value).hi, next);
              },
              [](const ObjectOfPair&) { return SourceSpan(); });
  }
  return punct(")");
}

void KotlinEmitter::emit_object_of_pair(const ObjectOfPair& p) {
  // As an assignment of the `to` operator writes it, its key a string literal.
  leading_comments(SourcePos(), false);
  if (comments_) leading_comments(p.key.span.lo, false);
  emit_str_lit(p.key);
  if (comments_) trailing_comments(p.key.span.hi, true);
  space();
  w_.write_operator(operator_text(AssignOperator::To));
  space();
  return emit_expr(*p.value);
}

void KotlinEmitter::emit_access_close(const Expr& e) {
  if (const auto* c = e.get_if<CallExpr>()) return emit_call_close(*c);
  {
    const auto* m = &e.as<MemberExpr>();
    if (const auto* c = m->prop.get_if<ComputedPropName>()) {
      emit_computed_prop_name(*c);
    } else {
      SourcePos p = span_of(m->prop).lo;
      if (p.value != 0) leading_comments(p, true);
      punct(".");
      if (const auto* id = m->prop.get_if<Ident>()) {
        // The name and the access end together: one write records both points.
        leading_comments(id->span.lo, false);
        w_.commit_pending_semi();
        return emit_ident_marked(*id, m->span.hi);
      }
      emit_private_name(m->prop.as<PrivateName>());
    }
    return mark(m->span.hi);
  }
}

void KotlinEmitter::emit_call_close(const CallExpr& c) {
  if (c.type_args) emit_ts_type_args(**c.type_args);
  if (!c.args.empty()) {
    if (const auto* fn = c.args[0].expr->get_if<FnExpr>()) {
      const Function& f = *fn->function;
      bool scope = !f.decorators.empty() && f.decorators[0].expr->is<Ident>() &&
                   f.decorators[0].expr->as<Ident>().sym.str() == "Scope";
      if (scope && f.body) {
        // A function marked Scope is Kotlin's trailing lambda: its block follows the callee.
        space();
        const ResultScope result(*this, nullptr);
        return emit_block_stmt(*f.body);
      }
    }
  }
  // No arguments are no list: a call's empty list writes nothing, comments or not, but the
  // comments held after its `(` or before its `)`, where no node starts.
  const auto* callee = c.callee.get_if<Box<Expr>>();
  const SourcePos open = comments_ && callee ? span_of(**callee).hi : SourcePos();
  if (c.args.empty()) return empty_parens(open, c.span.hi);
  punct("(");
  if (!comments_) {
    emit_plain_args(c.args);
  } else {
    comments_held_between(open, span_of(c.args[0]).lo);
    emit_expr_or_spreads(c.span, c.args, lf::CallArguments);
  }
  return punct(")");
}

void KotlinEmitter::emit_access_chain(const Expr& e) {
  // A left-nested run of member accesses and calls (a.b().c.d()...) is printed in a loop:
  // the openings outside in, the innermost operand, then the links inside out. Most chains
  // have a few links, kept in a small array here; a longer one is found before anything is
  // written and goes to the step that keeps its links in heap room.
  constexpr size_t kShortChain = 8;
  const Expr* links[kShortChain];
  size_t count = 0;
  const ChainEnd end = walk_chain(e, config_.float_literals, [&](const Expr* link) {
    if (count == kShortChain) return false;
    links[count++] = link;
    return true;
  });
  if (end == ChainEnd::Full) [[unlikely]] return emit_long_access_chain(e);
  if (end == ChainEnd::Operand && is_boundary(run_root(*links[count - 1]))) [[unlikely]] return emit_chain_across(e);
  return emit_chain_links(links, count, end == ChainEnd::WholeCall);
}

void KotlinEmitter::emit_long_access_chain(const Expr& e) {
  std::vector<const Expr*> links;
  const ChainEnd end = walk_chain(e, config_.float_literals, [&](const Expr* link) {
    links.push_back(link);
    return true;
  });
  if (end == ChainEnd::Operand && is_boundary(run_root(*links.back()))) return emit_chain_across(e);
  return emit_chain_links(links.data(), links.size(), end == ChainEnd::WholeCall);
}

void KotlinEmitter::emit_chain_links(const Expr* const* links, size_t count, bool whole) {
  const Expr& last = *links[count - 1];
  uint32_t opened = UINT32_MAX;
  const size_t opens = whole ? count - 1 : count;
  for (size_t i = 0; i < opens; ++i) emit_access_open(*links[i], opened);
  if (whole) emit_call_expr(last.as<CallExpr>());
  else emit_access_root(run_root(last), opened);
  return emit_chain_closes(links, count, whole);
}

const Expr* KotlinEmitter::emit_boundary_open(const Expr& b) {
  if (const auto* o = b.get_if<OptChainExpr>()) {
    leading_comments(o->span.lo, false);
    if (const auto* call = o->base->get_if<OptCall>()) return call->callee.get();
    const auto& m = o->base->as<MemberExpr>();
    if (const auto* n = m.obj->get_if<NewExpr>()) {
      emit_new(*n, false);
      return nullptr;
    }
    return m.obj.get();
  }
  const auto& t = b.as<TsNonNullExpr>();
  leading_comments(t.span.lo, false);
  return t.expr.get();
}

void KotlinEmitter::emit_boundary_close(const Expr& b) {
  if (const auto* o = b.get_if<OptChainExpr>()) {
    // A block comment after an operand that ends in a bracket is held at the `?.`.
    if (comments_) {
      const auto* call = o->base->get_if<OptCall>();
      const SourcePos end = span_of(call ? *call->callee : *o->base->as<MemberExpr>().obj).hi;
      comments_held_between(end, SourcePos(o->question_dot_token.lo.value + 1));
    }
    if (const auto* call = o->base->get_if<OptCall>()) {
      punct("?.invoke");
      // The comments held after the `(` (or, with no arguments, before the `)`), where no node
      // starts.
      const SourcePos open = comments_ ? o->question_dot_token.hi : SourcePos();
      if (call->args.empty()) return empty_parens(open, call->span.hi);
      punct("(");
      if (comments_) comments_held_between(open, span_of(call->args[0]).lo);
      emit_expr_or_spreads(call->span, call->args, lf::CallArguments);
      return punct(")");
    }
    const auto& m = o->base->as<MemberExpr>();
    punct("?.");
    if (const auto* c = m.prop.get_if<ComputedPropName>()) emit_computed_prop_name(*c);
    else if (const auto* pn = m.prop.get_if<PrivateName>()) emit_private_name(*pn);
    else emit_ident(m.prop.as<Ident>());
    return;
  }
  // Likewise at the `!`.
  const auto& t = b.as<TsNonNullExpr>();
  if (comments_) comments_held_between(span_of(*t.expr).hi, t.span.hi);
  punct("!!");
}

void KotlinEmitter::emit_chain_across(const Expr& top) {
  // A chain whose runs of member accesses and calls are joined by optional links or non-null
  // assertions (a?.b.c?.d, a!!.b!!): printed as the nested prints of each run and each such link
  // would print them, from a stack of what is left to close instead of nested calls, so a long
  // chain takes no stack per link. Each run opens and closes as emit_chain_links does; a link
  // between runs writes its start, its operand, then its end (and, but for the top, the
  // trailing comments its print is followed by).
  struct Pending {
    // A run; a link between runs; the top (a link, whose trailing comments are the caller's);
    // the trailing comments of a run's print.
    enum Kind : uint8_t { Run, Link, TopLink, Trailing } kind;
    const Expr* e = nullptr;
    size_t begin = 0, count = 0;
    bool whole = false;
  };
  std::vector<Pending> pending;
  std::vector<const Expr*> links;
  // The next expression walked, as emit_expr would enter it (the read-ahead).
  auto enter = [&](const Expr& x) {
    if (ahead_.due(&x)) ahead_.advance(&x);
  };
  bool is_top = true;
  for (const Expr* cur = &top; cur;) {
    if (stack_guard_.exhausted()) [[unlikely]] too_deep_at(*cur);
    if (!is_boundary(*cur)) {
      const size_t begin = links.size();
      const ChainEnd end = walk_chain(*cur, config_.float_literals, [&](const Expr* link) {
        links.push_back(link);
        return true;
      });
      const size_t count = links.size() - begin;
      const bool whole = end == ChainEnd::WholeCall;
      const Expr& last = *links.back();
      uint32_t opened = UINT32_MAX;
      for (size_t i = 0; i < (whole ? count - 1 : count); ++i) emit_access_open(*links[begin + i], opened);
      pending.push_back({Pending::Run, cur, begin, count, whole});
      is_top = false;
      if (whole) {
        emit_call_expr(last.as<CallExpr>());
        break;
      }
      const Expr& root = run_root(last);
      if (!is_boundary(root)) {
        emit_access_root(root, opened);
        break;
      }
      // The root goes to emit_expr (an optional link or assertion is no name, `this` or `new`).
      enter(root);
      cur = &root;
      continue;
    }
    const Expr* head = emit_boundary_open(*cur);
    pending.push_back({is_top ? Pending::TopLink : Pending::Link, cur});
    is_top = false;
    if (!head) break;
    if (head->is<MemberExpr>() || head->is<CallExpr>()) {
      enter(*head);
      if (comments_) pending.push_back({Pending::Trailing, head});
      cur = head;
    } else if (is_boundary(*head)) {
      enter(*head);
      cur = head;
    } else {
      emit_expr(*head);
      cur = nullptr;
    }
  }
  while (!pending.empty()) {
    const Pending p = pending.back();
    pending.pop_back();
    switch (p.kind) {
      case Pending::Run:
        emit_chain_closes(links.data() + p.begin, p.count, p.whole);
        links.resize(p.begin);
        break;
      case Pending::TopLink: emit_boundary_close(*p.e); break;
      case Pending::Link:
        emit_boundary_close(*p.e);
        if (comments_) trailing_comments(span_of(*p.e).hi, true);
        break;
      case Pending::Trailing: trailing_comments(span_of(*p.e).hi, true); break;
    }
  }
}

void KotlinEmitter::emit_chain_closes(const Expr* const* links, size_t count, bool whole) {
  const Expr& last = *links[count - 1];
  // The outermost link's trailing comments are the caller's (emit_expr).
  if (comments_) {
    if (!whole) emit_access_close(last);
    if (count > 1) trailing_comments(span_of(last).hi, true);
    for (size_t i = count - 1; i-- > 0;) {
      emit_access_close(*links[i]);
      if (i > 0) trailing_comments(span_of(*links[i]).hi, true);
    }
    return;
  }
  // Without comments, an access by name is its dot and the name, written here, and a call
  // goes straight to its arguments. The innermost link is closed here too, unless the call
  // printed whole closed it.
  for (size_t i = whole ? count - 1 : count; i-- > 0;) {
    const Expr& link = *links[i];
    if (link.kind() == ExprKind::Call) {
      const auto& c = link.as<CallExpr>();
      // Arguments with no type arguments before them and no function first (which may be a
      // trailing lambda) are written here, without the frame of the call's close.
      if (!c.type_args && !c.args.empty() && !c.args[0].expr->is<FnExpr>()) [[likely]] {
        punct("(");
        emit_plain_args(c.args);
        punct(")");
        continue;
      }
      emit_call_close(c);
      continue;
    }
    const auto& m = link.as<MemberExpr>();
    if (const auto* id = m.prop.get_if<Ident>()) {
      // A short name written as it stands goes with its dot in one store.
      const FormSlot& slot = form_slot(id->sym);
      if (slot.whole_word &&
          w_.write_marked_word_between('.', id->span.lo, id->sym.inline_bytes(), slot.form.length, m.span.hi))
          [[likely]]
        continue;
      punct(".");
      // A longer name written as it stands: its text, between its start and the access's end.
      if (slot.plain) [[likely]] {
        w_.write_between(id->span.lo, std::string_view(slot.text, slot.form.length), m.span.hi);
        continue;
      }
      emit_ident_marked(*id, m.span.hi);
      continue;
    }
    emit_access_close(link);
  }
}

void KotlinEmitter::emit_call_expr(const CallExpr& c) {
  w_.commit_pending_semi();
  leading_comments(c.span.lo, false);
  mark(c.span.lo);
  if (const Expr* ref = kotlin_function_ref_arg(c)) {
    w_.write_literal("::", SourceSpan());
    return emit_expr(*ref);
  }
  if (config_.float_literals) {
    if (const Expr* lit = is_float_literal_call(c)) {
      const Expr* cur = lit;
      while (true) {
        if (const auto* u = cur->get_if<UnaryExpr>()) {
          if (u->op != UnaryOperator::Minus && u->op != UnaryOperator::Plus) break;
          w_.write_literal(operator_text(u->op), u->span);
          cur = u->arg.get();
        } else if (const auto* p = cur->get_if<ParenExpr>()) {
          cur = p->expr.get();
        } else if (const auto* l = cur->get_if<Lit>(); l && l->is<Number>()) {
          return w_.write_literal(float_literal_text(l->as<Number>()), l->as<Number>().span);
        } else {
          break;
        }
      }
      unreachable("emit_float_literal_expr only handles numeric literal expressions");
    }
  }
  switch (c.callee.kind()) {
    case CallTargetKind::Super: w_.write_keyword("super", c.callee.as<Super>().span); break;
    case CallTargetKind::Import: w_.write_keyword("import", c.callee.as<Import>().span); break;
    case CallTargetKind::Expr: {
      const Expr& callee = *c.callee.as<Box<Expr>>();
      if (const auto* n = callee.get_if<NewExpr>()) emit_new(*n, false);
      else emit_expr(callee);
      break;
    }
  }
  return emit_call_close(c);
}

}  // namespace zek::codegen::kotlin
