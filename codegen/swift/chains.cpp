// Member accesses, calls and optional chains: printed in a loop along the chain, so a long
// chain (a.b().c.d()...) takes no stack per link. Also `new`, the ZEKiOS call forms and
// argument lists.
#include <vector>

#include <absl/container/inlined_vector.h>

#include "ast/span.h"
#include "codegen/swift/emitter.h"
#include "utils/expr_predicates.h"

namespace zek::codegen::swift {

using namespace zek::ast;

namespace {

enum class SpecialCall : uint8_t { None, Try, Await, GetPointer, ArgumentLabel };

// ZEKiOS.try(...), ZEKiOS.await(...), ZEKiOS.getPointer(...) and ZEKiOS.argumentLabel(...):
// the passes' markers for Swift syntax the tree has no node for.
[[gnu::always_inline]] inline SpecialCall special_call_of(const CallExpr& c) {
  const auto* callee = c.callee.get_if<Box<Expr>>();
  if (!callee) return SpecialCall::None;
  const auto* m = (*callee)->get_if<MemberExpr>();
  if (!m) return SpecialCall::None;
  const auto* obj = m->obj->get_if<Ident>();
  const auto* prop = m->prop.get_if<Ident>();
  if (!obj || !prop) return SpecialCall::None;
  static const Atom kZekIos("ZEKiOS"), kTry("try"), kAwait("await"), kGetPointer("getPointer"),
      kArgumentLabel("argumentLabel");
  if (obj->sym != kZekIos) return SpecialCall::None;
  if (prop->sym == kTry) return SpecialCall::Try;
  if (prop->sym == kAwait) return SpecialCall::Await;
  if (prop->sym == kGetPointer) return SpecialCall::GetPointer;
  if (prop->sym == kArgumentLabel) return SpecialCall::ArgumentLabel;
  return SpecialCall::None;
}

bool is_chain_link(const Expr& e) {
  const ExprKind k = e.kind();
  return k == ExprKind::Member || k == ExprKind::Call || k == ExprKind::OptChain || k == ExprKind::TsNonNull;
}

// The start of a link, where its own printing would begin.
SourcePos link_start(const Expr& e) {
  switch (e.kind()) {
    case ExprKind::Member: return e.as<MemberExpr>().span.lo;
    case ExprKind::Call: return e.as<CallExpr>().span.lo;
    case ExprKind::TsNonNull: return e.as<TsNonNullExpr>().span.lo;
    default: return e.as<OptChainExpr>().span.lo;
  }
}

// The link inside `link` (its operand, when that is a link too), or null where the chain ends:
// at an operand that is no link, or at a call printed whole (on super or import, or a ZEKiOS
// form), which sets `whole`.
[[gnu::always_inline]] inline const Expr* inner_link(const Expr& link, bool& whole) {
  const Expr* next;
  switch (link.kind()) {
    case ExprKind::Member: next = link.as<MemberExpr>().obj.get(); break;
    case ExprKind::Call: {
      const auto& c = link.as<CallExpr>();
      const auto* callee = c.callee.get_if<Box<Expr>>();
      if (!callee || special_call_of(c) != SpecialCall::None) {
        whole = true;
        return nullptr;
      }
      next = callee->get();
      break;
    }
    case ExprKind::TsNonNull: next = link.as<TsNonNullExpr>().expr.get(); break;
    default: {
      const OptChainTarget& base = *link.as<OptChainExpr>().base;
      if (const auto* m = base.get_if<MemberExpr>()) next = m->obj.get();
      else next = base.as<OptCall>().callee.get();
      break;
    }
  }
  return is_chain_link(*next) ? next : nullptr;
}

// The call `e` is when its first argument is a call that its print takes in the loop of
// emit_first_arg_chain: its arguments are printed after its links, as a plain call's are.
[[gnu::always_inline]] inline const CallExpr* first_arg_call(const Expr& e) {
  const auto* c = e.get_if<CallExpr>();
  if (!c || c->args.empty()) return nullptr;
  const ExprOrSpread& first = c->args.front();
  if (first.spread || !first.expr->is<CallExpr>()) return nullptr;
  return c->callee.is<Box<Expr>>() && special_call_of(*c) == SpecialCall::None ? c : nullptr;
}

}  // namespace

// Inlined into its two callers: the print of most chains takes no call more.
[[gnu::always_inline]] inline void SwiftEmitter::emit_access_links(const Expr& e, bool args_open) {
  // The links from the outermost in; a call printed whole is kept as the last link. Most
  // chains have a few links, kept in a small array here; a longer one goes to the step that
  // keeps its links in heap room.
  constexpr size_t kShortChain = 8;
  const Expr* links[kShortChain];
  size_t count = 0;
  bool whole = false;
  for (const Expr* cur = &e; cur; cur = inner_link(*cur, whole)) {
    if (count == kShortChain) [[unlikely]] return emit_long_access_chain(e, args_open);
    links[count++] = cur;
  }
  return emit_chain_links(links, count, whole, args_open);
}

void SwiftEmitter::emit_access_chain(const Expr& e) {
  if (first_arg_call(e)) [[unlikely]] return emit_first_arg_chain(e);
  return emit_access_links(e, false);
}

void SwiftEmitter::emit_first_arg_chain(const Expr& e) {
  // The calls from the outermost in, each printed up to its opening parenthesis; then the
  // innermost, whole; then each one's other arguments, inside out. Around the first argument
  // go the comments its print as an argument and as an expression would take.
  absl::InlinedVector<const CallExpr*, 8> calls;
  const Expr* cur = &e;
  for (const CallExpr* c; (c = first_arg_call(*cur));) {
    emit_access_links(*cur, true);
    calls.push_back(c);
    cur = c->args.front().expr.get();
    leading_comments(span_of(*cur).lo, false);
    if (ahead_.due(cur)) [[unlikely]] ahead_.advance(cur);
  }
  emit_access_links(*cur, false);
  for (size_t i = calls.size(); i-- > 0;) {
    const CallExpr& c = *calls[i];
    if (comments_) {
      trailing_comments(span_of(*c.args.front().expr).hi, true);
      trailing_comments(span_of(c.args.front()).hi, false);
    }
    for (size_t k = 1; k < c.args.size(); ++k) {
      punct(",");
      opt_space();
      emit_expr_or_spread(c.args[k]);
      if (comments_) trailing_comments(span_of(c.args[k]).hi, false);
    }
    punct(")");
  }
}

void SwiftEmitter::emit_long_access_chain(const Expr& e, bool args_open) {
  std::vector<const Expr*> links;
  bool whole = false;
  for (const Expr* cur = &e; cur; cur = inner_link(*cur, whole)) links.push_back(cur);
  return emit_chain_links(links.data(), links.size(), whole, args_open);
}

void SwiftEmitter::emit_chain_links(const Expr* const* links, size_t count, bool whole, bool args_open) {
  const size_t opens = whole ? count - 1 : count;
  uint32_t opened = UINT32_MAX;
  // Where the last point of the openings was written (an optional link writes none).
  uint32_t marked = UINT32_MAX;
  for (size_t i = 0; i < opens; ++i) {
    const Expr& link = *links[i];
    const SourcePos lo = link_start(link);
    // A non-null assertion prints its operand as an expression of its own: the links inside it
    // open afresh, as that print's chain would.
    if (link.is<TsNonNullExpr>()) {
      if (lo.value != opened) leading_comments(lo, false);
      opened = marked = UINT32_MAX;
      continue;
    }
    // A link that starts where the link outside it started adds nothing: its comments were
    // taken there and its point was recorded at this same place.
    if (lo.value == opened) continue;
    opened = lo.value;
    leading_comments(lo, false);
    if (link.is<OptChainExpr>()) {
      marked = UINT32_MAX;
      continue;
    }
    mark(lo);
    marked = lo.value;
  }
  const Expr& last = *links[count - 1];
  size_t close_from = count;
  if (whole) {
    emit_call_expr(last.as<CallExpr>());
    if (count > 1 && comments_) trailing_comments(last.as<CallExpr>().span.hi, true);
    close_from = count - 1;
  } else {
    const Expr* root;
    switch (last.kind()) {
      case ExprKind::Member: root = last.as<MemberExpr>().obj.get(); break;
      case ExprKind::Call: root = last.as<CallExpr>().callee.as<Box<Expr>>().get(); break;
      case ExprKind::TsNonNull: root = last.as<TsNonNullExpr>().expr.get(); break;
      default: {
        const OptChainTarget& base = *last.as<OptChainExpr>().base;
        root = base.is<MemberExpr>() ? base.as<MemberExpr>().obj.get() : base.as<OptCall>().callee.get();
        break;
      }
    }
    emit_chain_root(*root, marked);
  }
  // The outermost call's opening, where its arguments are left to the caller.
  auto open_args = [&] {
    const auto& c = links[0]->as<CallExpr>();
    if (c.type_args && config_.is_pure_swift) emit_ts_type_args(**c.type_args);
    return punct("(");
  };
  if (comments_) {
    for (size_t i = close_from; i-- > 0;) {
      if (i == 0 && args_open) return open_args();
      emit_chain_link_close(*links[i]);
      if (i > 0) trailing_comments(span_of(*links[i]).hi, true);
    }
    return;
  }
  // Without comments, a call's arguments and an access by a name written as it stands are
  // written here; the other links go to their printer.
  for (size_t i = close_from; i-- > 0;) {
    if (i == 0 && args_open) return open_args();
    const Expr& link = *links[i];
    if (link.kind() == ExprKind::Call) {
      const auto& c = link.as<CallExpr>();
      if (!(c.type_args && config_.is_pure_swift)) [[likely]] {
        punct("(");
        emit_plain_args(c.args);
        punct(")");
        continue;
      }
    } else if (link.kind() == ExprKind::Member) {
      const auto& m = link.as<MemberExpr>();
      if (const auto* id = m.prop.get_if<Ident>()) {
        // A short name goes with its dot and both points in one store; a longer one is its
        // dot, then its text between its start and the access's end.
        const FormSlot& slot = form_slot(id->sym);
        if (slot.whole_word &&
            w_.write_marked_word_between('.', id->span.lo, id->sym.inline_bytes(), slot.form.length, m.span.hi))
            [[likely]]
          continue;
        if (slot.plain) {
          punct(".");
          w_.write_between(id->span.lo, std::string_view(slot.text, slot.form.length), m.span.hi);
          continue;
        }
      }
    }
    emit_chain_link_close(link);
  }
}

// Inlined into its one caller: most chains' roots are a name or `this`, written in a few stores.
[[gnu::always_inline]] inline void SwiftEmitter::emit_chain_root(const Expr& root, uint32_t marked) {
  // The operand at the root of a chain mostly starts where the chain does, whose point is
  // written: without a comment store, a name or `this` there is written as it stands.
  if (!comments_) [[likely]] {
    if (const auto* id = root.get_if<Ident>(); id && id->span.lo.value == marked && !form_slot(id->sym).keyword_name) {
      const FormSlot& slot = form_slot(id->sym);
      if (slot.whole_word) return w_.write_word(id->sym.inline_bytes(), slot.form.length);
      if (slot.plain) return w_.write_raw(std::string_view(slot.text, slot.form.length));
    } else if (const auto* t = root.get_if<ThisExpr>(); t && t->span.lo.value == marked) {
      keyword("self");
      return mark(t->span.hi);
    }
  }
  if (const auto* n = root.get_if<NewExpr>()) return emit_new_expr(*n, false);
  return emit_expr(root);
}

void SwiftEmitter::emit_chain_link_close(const Expr& link) {
  switch (link.kind()) {
    case ExprKind::Member: {
      const auto& m = link.as<MemberExpr>();
      switch (m.prop.kind()) {
        case MemberKeyKind::Ident: {
          const auto& id = m.prop.as<Ident>();
          leading_comments(id.span.lo, true);
          punct(".");
          emit_ident(id);
          break;
        }
        case MemberKeyKind::PrivateName: {
          const auto& p = m.prop.as<PrivateName>();
          leading_comments(p.span.lo, true);
          punct(".");
          emit_private_name(p);
          break;
        }
        case MemberKeyKind::Computed:
          if (m.obj->is<ThisExpr>()) emit_self_member_key(m.prop.as<ComputedPropName>());
          else emit_computed_prop_name(m.prop.as<ComputedPropName>());
          break;
      }
      return mark(m.span.hi);
    }
    case ExprKind::Call: {
      const auto& c = link.as<CallExpr>();
      if (c.type_args && config_.is_pure_swift) emit_ts_type_args(**c.type_args);
      punct("(");
      emit_call_args(c.span, c.args, lf::CallArguments);
      return punct(")");
    }
    case ExprKind::TsNonNull: return punct("!");
    default: {
      const OptChainTarget& base = *link.as<OptChainExpr>().base;
      if (const auto* oc = base.get_if<OptCall>()) {
        punct("?(");
        emit_call_args(oc->span, oc->args, lf::CallArguments);
        return punct(")");
      }
      const auto& m = base.as<MemberExpr>();
      switch (m.prop.kind()) {
        case MemberKeyKind::Computed:
          punct("?");
          return emit_computed_prop_name(m.prop.as<ComputedPropName>());
        case MemberKeyKind::Ident:
          punct("?.");
          return emit_ident(m.prop.as<Ident>());
        case MemberKeyKind::PrivateName:
          punct("?.");
          return emit_private_name(m.prop.as<PrivateName>());
      }
      return;
    }
  }
}

// `self["k"]`: a Swift class has no subscript by member name, so a string key that is an
// identifier reads the member it names, as the key names a member where it is declared (a
// reserved word in backticks); any other key stays an element access.
void SwiftEmitter::emit_self_member_key(const ComputedPropName& c) {
  const auto* lit = c.expr->get_if<Lit>();
  const Str* key = lit ? lit->get_if<Str>() : nullptr;
  if (!key || !utils::is_identifier_name(key->value.str())) return emit_computed_prop_name(c);
  leading_comments(c.span.lo, true);
  punct(".");
  const bool ticks = is_swift_reserved_word(key->value.str());
  if (ticks) punct("`");
  emit_ident(Ident{key->span, key->value, false});
  if (ticks) punct("`");
}

void SwiftEmitter::emit_call_expr(const CallExpr& c) {
  w_.commit_pending_semi();
  leading_comments(c.span.lo, false);
  mark(c.span.lo);
  switch (c.callee.kind()) {
    case CallTargetKind::Super:
      emit_super(c.callee.as<Super>());
      punct(".init");
      break;
    case CallTargetKind::Import: w_.write_keyword("import", c.callee.as<Import>().span); break;
    case CallTargetKind::Expr: {
      if (emit_special_call(c)) return;
      const Expr& callee = *c.callee.as<Box<Expr>>();
      if (const auto* n = callee.get_if<NewExpr>()) emit_new_expr(*n, false);
      else emit_expr(callee);
      break;
    }
  }
  if (c.type_args && config_.is_pure_swift) emit_ts_type_args(**c.type_args);
  punct("(");
  emit_call_args(c.span, c.args, lf::CallArguments);
  return punct(")");
}

bool SwiftEmitter::emit_special_call(const CallExpr& c) {
  const SpecialCall kind = special_call_of(c);
  const auto& args = c.args;
  switch (kind) {
    case SpecialCall::None: return false;
    case SpecialCall::Try: {
      w_.write_literal("try", c.span);
      if (args.size() == 2) {
        if (const auto* l = args[1].expr->get_if<Lit>(); l && l->is<Str>()) {
          const std::string_view v = l->as<Str>().value.str();
          if (v == "?" || v == "!") punct(v);
        }
      }
      space();
      if (!args.empty()) emit_expr_or_spread(args[0]);
      return true;
    }
    case SpecialCall::Await:
      keyword("await");
      space();
      if (!args.empty()) emit_expr_or_spread(args[0]);
      return true;
    case SpecialCall::GetPointer:
      punct("&");
      if (!args.empty()) emit_expr_or_spread(args[0]);
      return true;
    case SpecialCall::ArgumentLabel:
      if (args.size() == 2) {
        emit_expr_or_spread(args[0]);
        punct(": ");
        emit_expr_or_spread(args[1]);
      }
      return true;
  }
  return false;
}

void SwiftEmitter::emit_new_expr(const NewExpr& n, bool drop_empty_args) {
  SharedForms::new_callee(*this, n, lf::TypeArguments);
  if (n.args && !(n.args->empty() && config_.minify && drop_empty_args)) {
    punct("(");
    emit_call_args(n.span, *n.args, lf::NewArguments);
    punct(")");
  } else if (!n.args) {
    // `new C` constructs as `new C()` does; a bare `C` in Swift names the type.
    punct("()");
  }
  if (!drop_empty_args && comments_) trailing_comments(n.span.hi, true);
}

void SwiftEmitter::emit_call_args(SourceSpan parent, const List<ExprOrSpread>& args, uint32_t format) {
  // Arguments without comments: the list printer's layout for call and new arguments, written
  // here (a comma, then a blank unless minify).
  if (!comments_ && (format == lf::CallArguments || format == lf::NewArguments)) [[likely]] {
    static_assert((lf::CallArguments & ~(lf::CommaDelimited | lf::SpaceBetweenSiblings | lf::Parentheses)) == 0);
    static_assert((lf::NewArguments & ~(lf::CommaDelimited | lf::SpaceBetweenSiblings | lf::Parentheses |
                                        lf::OptionalIfAbsent)) == 0);
    return emit_plain_args(args);
  }
  return emit_list(parent, args.data(), args.size(), true, format,
                   [&](const ExprOrSpread& e) { return emit_expr_or_spread(e); },
                   [](const ExprOrSpread& e) { return span_of(e); });
}

void SwiftEmitter::emit_plain_args(const List<ExprOrSpread>& args) {
  for (size_t i = 0; i < args.size(); ++i) {
    if (i > 0) {
      punct(",");
      opt_space();
    }
    const ExprOrSpread& arg = args[i];
    if (arg.spread) punct("...");
    emit_expr(*arg.expr);
  }
}

void SwiftEmitter::emit_expr_or_spread(const ExprOrSpread& e) {
  if (comments_) leading_comments(e.spread ? e.spread->lo : span_of(*e.expr).lo, false);
  if (e.spread) punct("...");
  return emit_expr(*e.expr);
}

}  // namespace zek::codegen::swift
