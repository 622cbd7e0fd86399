// Member accesses, calls and optional chains: printed in a loop along the chain, so a long
// chain (a.b().c.d()...) takes no stack per link, and chains that run on through operators
// and first arguments in one loop with them. Also `new`, the ZEKiOS call forms and argument
// lists.
#include <vector>

#include <absl/container/inlined_vector.h>

#include "ast/span.h"
#include "codegen/swift/emitter.h"
#include "utils/expr_predicates.h"

namespace zek::codegen::swift {

using namespace zek::ast;

namespace {

enum class SpecialCall : uint8_t { None, Try, Await, GetPointer, ArgumentLabel, Described };

// ZEKiOS.try(...), ZEKiOS.await(...), ZEKiOS.getPointer(...), ZEKiOS.argumentLabel(...) and
// ZEKiOS.described(...): the passes' markers for Swift syntax the tree has no node for.
[[gnu::always_inline]] inline SpecialCall special_call_of(const CallExpr& c) {
  const auto* callee = c.callee.get_if<Box<Expr>>();
  if (!callee) return SpecialCall::None;
  const auto* m = (*callee)->get_if<MemberExpr>();
  if (!m) return SpecialCall::None;
  const auto* obj = m->obj->get_if<Ident>();
  const auto* prop = m->prop.get_if<Ident>();
  if (!obj || !prop) return SpecialCall::None;
  static const Atom kZekIos("ZEKiOS"), kTry("try"), kAwait("await"), kGetPointer("getPointer"),
      kArgumentLabel("argumentLabel"), kDescribed("described");
  if (obj->sym != kZekIos) return SpecialCall::None;
  if (prop->sym == kTry) return SpecialCall::Try;
  if (prop->sym == kAwait) return SpecialCall::Await;
  if (prop->sym == kGetPointer) return SpecialCall::GetPointer;
  if (prop->sym == kArgumentLabel) return SpecialCall::ArgumentLabel;
  if (prop->sym == kDescribed) return SpecialCall::Described;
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

// The operand inside the innermost link of a run that ends at no call printed whole.
const Expr& chain_root(const Expr& last) {
  switch (last.kind()) {
    case ExprKind::Member: return *last.as<MemberExpr>().obj;
    case ExprKind::Call: return *last.as<CallExpr>().callee.as<Box<Expr>>();
    case ExprKind::TsNonNull: return *last.as<TsNonNullExpr>().expr;
    default: {
      const OptChainTarget& base = *last.as<OptChainExpr>().base;
      return base.is<MemberExpr>() ? *base.as<MemberExpr>().obj : *base.as<OptCall>().callee;
    }
  }
}

// The kinds emit_spine takes in its loop: binary operators and the links of access chains.
bool on_spine(const Expr& e) { return e.is<BinExpr>() || is_chain_link(e); }

// The call `e` is when its print goes on through its first argument in the loop of
// emit_spine: its arguments are printed after its links, as a plain call's are. So it is when
// that argument is a call (f(g(h(x), 2), 1)), or operators whose innermost left operand is one
// (the type tests `ZEKiOS.instanceof(ZEKiOS.instanceof(a, A.self) < b, B.self)` of `a
// instanceof A < b instanceof B`); any other argument is printed as it is in any call, by a
// print that goes on in the loop where it meets such a call.
[[gnu::always_inline]] inline const CallExpr* first_arg_call(const Expr& e) {
  const auto* c = e.get_if<CallExpr>();
  if (!c || c->args.empty()) return nullptr;
  const ExprOrSpread& first = c->args.front();
  if (first.spread) return nullptr;
  const Expr* operand = first.expr.get();
  while (const auto* b = operand->get_if<BinExpr>()) operand = b->left.get();
  if (!operand->is<CallExpr>()) return nullptr;
  return c->callee.is<Box<Expr>>() && special_call_of(*c) == SpecialCall::None ? c : nullptr;
}

// The type named in `T.self` where a pass added the `.self` (the access has no place in the
// source) to a name.
const Ident* added_self_type(const Expr& e) {
  const auto* m = e.get_if<MemberExpr>();
  if (!m || m->span.lo.value != 0 || !m->obj->is<Ident>()) return nullptr;
  static const Atom kSelf("self");
  const auto* prop = m->prop.get_if<Ident>();
  return prop && prop->sym == kSelf ? &m->obj->as<Ident>() : nullptr;
}

// A link that writes a postfix `?` or `!` right after its operand.
bool is_postfix_link(const Expr& link) { return link.is<OptChainExpr>() || link.is<TsNonNullExpr>(); }

}  // namespace

// Inlined into its one caller: the print of most chains takes no call more.
[[gnu::always_inline]] inline void SwiftEmitter::emit_access_links(const Expr& e) {
  // The links from the outermost in; a call printed whole is kept as the last link. Most
  // chains have a few links, kept in a small array here; a longer one goes to the step that
  // keeps its links in heap room.
  constexpr size_t kShortChain = 8;
  const Expr* links[kShortChain];
  size_t count = 0;
  bool whole = false;
  for (const Expr* cur = &e; cur; cur = inner_link(*cur, whole)) {
    if (count == kShortChain) [[unlikely]] return emit_long_access_chain(e);
    links[count++] = cur;
  }
  // A root that is an operator goes on the chain.
  if (!whole && chain_root(*links[count - 1]).is<BinExpr>()) [[unlikely]] return emit_spine(e);
  return emit_chain_links(links, count, whole);
}

void SwiftEmitter::emit_access_chain(const Expr& e) {
  if (comments_) [[unlikely]] {
    if (const Ident* type = added_self_type(e)) {
      // A comment after the type's name goes after `.self`: a blank between the name and the
      // `.` would leave `.self` reading as a member of its own.
      emit_name(*type);
      emit_chain_link_close(e);
      return trailing_comments(type->span.hi, true);
    }
  }
  if (first_arg_call(e)) return emit_spine(e);
  return emit_access_links(e);
}

void SwiftEmitter::emit_long_access_chain(const Expr& e) {
  std::vector<const Expr*> links;
  bool whole = false;
  for (const Expr* cur = &e; cur; cur = inner_link(*cur, whole)) links.push_back(cur);
  if (!whole && chain_root(*links.back()).is<BinExpr>()) return emit_spine(e);
  return emit_chain_links(links.data(), links.size(), whole);
}

void SwiftEmitter::emit_spine(const Expr& top) {
  // The chain is followed from the top down to an operand that is none of its links, each link
  // printed up to where its inner operand goes (a run of operators to its innermost left
  // operand, a run of accesses to its root, a call through its first argument to its opening
  // parenthesis) with what it prints after that operand kept here: a stack of closing steps
  // instead of nested calls, so a chain takes no stack per link. A closing step that ends at
  // a first argument goes down the chain again from there.
  struct Close {
    enum Kind : uint8_t {
      BinRun,     // the closings of the last `count` links of `bins`
      AccessRun,  // the ends of the last `count` links of `links`, and its first argument
      Args,       // the arguments of call `e` after its first one
      Trailing,   // the comments after `e`, as emit_expr prints them
    };
    const Expr* e;
    uint32_t count;
    Kind kind;
    bool whole = false;      // AccessRun: its innermost link is a call printed whole
    bool args_open = false;  // AccessRun: its outermost link is a call through its first argument
  };
  absl::InlinedVector<Close, 8> closes;
  absl::InlinedVector<BinLink, 8> bins;
  absl::InlinedVector<const Expr*, 16> links;
  // An operand of a link: a link of the chain goes on in the loop, entered as emit_expr enters
  // an expression; any other operand goes to emit_expr.
  auto enter = [&](const Expr& x) -> const Expr* {
    if (!on_spine(x)) {
      emit_expr(x);
      return nullptr;
    }
    if (ahead_.due(&x)) [[unlikely]] ahead_.advance(&x);
    if (comments_) closes.push_back({&x, 0, Close::Trailing});
    return &x;
  };
  const Expr* cur = &top;
  for (;;) {
    while (cur) {
      if (const auto* b = cur->get_if<BinExpr>()) {
        const size_t begin = bins.size();
        append_bin_run(*b, bins);
        const size_t count = bins.size() - begin;
        open_bin_run(bins.data() + begin, count);
        closes.push_back({nullptr, static_cast<uint32_t>(count), Close::BinRun});
        // The innermost left operand, or a parenthesis holding no chain.
        const BinExpr& innermost = *bins.back().bin;
        if (left_operand_wraps(innermost)) {
          emit_left_operand(innermost);
          cur = nullptr;
        } else {
          cur = enter(*innermost.left);
        }
        continue;
      }
      const size_t begin = links.size();
      bool whole = false;
      for (const Expr* l = cur; l; l = inner_link(*l, whole)) links.push_back(l);
      const size_t count = links.size() - begin;
      const uint32_t marked = open_access_run(links.data() + begin, whole ? count - 1 : count);
      closes.push_back({nullptr, static_cast<uint32_t>(count), Close::AccessRun, whole, first_arg_call(*cur) != nullptr});
      const Expr& last = *links.back();
      cur = nullptr;
      if (whole) {
        emit_call_expr(last.as<CallExpr>());
        if (count > 1 && comments_ && !is_postfix_link(*links[links.size() - 2]))
          trailing_comments(last.as<CallExpr>().span.hi, true);
      } else if (const Expr& root = chain_root(last); root.is<BinExpr>()) {
        cur = enter(root);
      } else {
        emit_chain_root(root, last, marked);
      }
    }
    if (closes.empty()) return;
    const Close c = closes.back();
    closes.pop_back();
    switch (c.kind) {
      case Close::BinRun: {
        const size_t begin = bins.size() - c.count;
        close_bin_run(bins.data() + begin, c.count);
        bins.resize(begin);
        break;
      }
      case Close::AccessRun: {
        const size_t begin = links.size() - c.count;
        close_access_run(links.data() + begin, c.whole ? c.count - 1 : c.count, c.args_open);
        const Expr* outer = links[begin];
        links.resize(begin);
        if (!c.args_open) break;
        // Around the first argument go the comments its print as an argument and as an
        // expression would take.
        const Expr& first = *outer->as<CallExpr>().args.front().expr;
        closes.push_back({outer, 0, Close::Args});
        leading_comments(span_of(first).lo, false);
        cur = enter(first);
        break;
      }
      case Close::Args: {
        const auto& args = c.e->as<CallExpr>().args;
        if (comments_) trailing_comments(span_of(args.front()).hi, false);
        for (size_t k = 1; k < args.size(); ++k) {
          if (comments_) comments_before_comma(span_of(args[k - 1]).hi, span_of(args[k]).lo);
          punct(",");
          opt_space();
          emit_expr_or_spread(args[k]);
          if (comments_) trailing_comments(span_of(args[k]).hi, false);
        }
        if (comments_) comments_before_close_paren(c.e->as<CallExpr>().span.hi, true);
        punct(")");
        break;
      }
      case Close::Trailing: trailing_comments(span_of(*c.e).hi, true); break;
    }
  }
}

void SwiftEmitter::emit_chain_links(const Expr* const* links, size_t count, bool whole) {
  const size_t opens = whole ? count - 1 : count;
  const uint32_t marked = open_access_run(links, opens);
  const Expr& last = *links[count - 1];
  if (whole) {
    emit_call_expr(last.as<CallExpr>());
    if (count > 1 && comments_ && !is_postfix_link(*links[count - 2]))
      trailing_comments(last.as<CallExpr>().span.hi, true);
  } else {
    emit_chain_root(chain_root(last), last, marked);
  }
  return close_access_run(links, opens, false);
}

[[gnu::always_inline]] inline uint32_t SwiftEmitter::open_access_run(const Expr* const* links, size_t opens) {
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
  return marked;
}

[[gnu::always_inline]] inline void SwiftEmitter::close_access_run(const Expr* const* links, size_t close_from,
                                                                  bool args_open) {
  // The outermost call's opening, where its arguments are left to the caller.
  auto open_args = [&] {
    const auto& c = links[0]->as<CallExpr>();
    if (c.type_args && config_.is_pure_swift) emit_ts_type_args(**c.type_args);
    punct("(");
    if (comments_) comments_after_open_paren(c);
  };
  if (comments_) {
    // Swift's postfix `?` and `!` must touch their operand: the comments around a run of them
    // (`a /* c */?.b /* d */!`) are printed after the run's last link, in their order.
    size_t run_from = SIZE_MAX;
    for (size_t i = close_from; i-- > 0;) {
      if (i == 0 && args_open) return open_args();
      emit_chain_link_close(*links[i]);
      if (is_postfix_link(*links[i])) {
        if (run_from == SIZE_MAX) run_from = i;
        if (i > 0 && is_postfix_link(*links[i - 1])) continue;
        for (size_t k = run_from + 1; k-- > i;) postfix_link_comments(*links[k]);
        run_from = SIZE_MAX;
      }
      if (i > 0 && !is_postfix_link(*links[i - 1])) trailing_comments(span_of(*links[i]).hi, true);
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
[[gnu::always_inline]] inline void SwiftEmitter::emit_chain_root(const Expr& root, const Expr& last,
                                                                  uint32_t marked) {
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
  // The comments after the operand of a postfix `?` or `!` are the link's to print.
  const ValueScope<uint32_t> held(held_for_postfix_, is_postfix_link(last) ? span_of(root).hi.value : 0);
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
      if (comments_) comments_after_open_paren(c);
      emit_call_args(c.span, c.args, lf::CallArguments);
      return punct(")");
    }
    case ExprKind::TsNonNull: return punct("!");
    default: return emit_opt_chain_link(link.as<OptChainExpr>());
  }
}

void SwiftEmitter::postfix_link_comments(const Expr& link) {
  if (const auto* n = link.get_if<TsNonNullExpr>()) return comments_held_between(span_of(*n->expr).hi, n->span.hi);
  // Those after the operand, and a block comment after one that ends in a bracket, which is
  // held at the `?.`.
  const OptChainExpr& o = link.as<OptChainExpr>();
  const auto* call = o.base->get_if<OptCall>();
  const SourcePos end = span_of(call ? *call->callee : *o.base->as<MemberExpr>().obj).hi;
  return comments_held_between(end, SourcePos(o.question_dot_token.lo.value + 1));
}

void SwiftEmitter::emit_opt_chain_link(const OptChainExpr& link) {
  const OptChainTarget& base = *link.base;
  if (const auto* oc = base.get_if<OptCall>()) {
    punct("?(");
    if (comments_) comments_after_open_paren(link.question_dot_token.hi, oc->span, oc->args);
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
  if (comments_) comments_after_open_paren(c);
  emit_call_args(c.span, c.args, lf::CallArguments);
  return punct(")");
}

void SwiftEmitter::comments_after_open_paren(const CallExpr& c) {
  const auto* callee = c.callee.get_if<Box<Expr>>();
  if (callee) comments_after_open_paren(span_of(**callee).hi, c.span, c.args);
}

void SwiftEmitter::comments_after_open_paren(SourcePos callee_end, SourceSpan call, const List<ExprOrSpread>& args) {
  // Those held after the `(` (on its line), where no node starts; one before the `)` of a list
  // without arguments is comments_before_close_paren's.
  const SourcePos to = args.empty() ? SourcePos(call.hi.value - 1) : span_of(args[0]).lo;
  return comments_held_between(callee_end, to);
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
    case SpecialCall::Described:
      // The description of an optional's value where it holds one, as a template prints it.
      if (args.size() == 1) {
        emit_expr_or_spread(args[0]);
        punct(".map");
        opt_space();
        punct("{");
        opt_space();
        punct("\"\\($0)\"");
        opt_space();
        punct("}");
      }
      return true;
  }
  return false;
}

void SwiftEmitter::emit_new_expr(const NewExpr& n, bool drop_empty_args) {
  SharedForms::new_callee(*this, n, lf::TypeArguments);
  if (n.args && !(n.args->empty() && config_.minify && drop_empty_args)) {
    punct("(");
    if (comments_) comments_after_open_paren(span_of(*n.callee).hi, n.span, *n.args);
    emit_call_args(n.span, *n.args, lf::NewArguments);
    punct(")");
  } else if (!n.args) {
    // `new C` constructs as `new C()` does; a bare `C` in Swift names the type.
    punct("()");
  }
  if (!drop_empty_args && comments_ && n.span.hi.value != held_for_postfix_) trailing_comments(n.span.hi, true);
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
  emit_list(parent, args.data(), args.size(), true, format,
            [&](const ExprOrSpread& e) {
              emit_expr_or_spread(e);
              if (&e == &args.back()) return;
              // The comments after the argument, then those before the comma after it.
              trailing_comments(span_of(e).hi, false);
              return comments_before_comma(span_of(e).hi, span_of(*(&e + 1)).lo);
            },
            [](const ExprOrSpread& e) { return span_of(e); });
  return comments_before_close_paren(parent.hi, !args.empty());
}

void SwiftEmitter::comments_before_comma(SourcePos from, SourcePos to) {
  // A block comment after an argument that ends in a parenthesis or a bracket (`f(g(x) /* c
  // */, y)`) is kept as a leading comment of the comma after it, and one on the comma's line
  // after it as its trailing comment; the comma stands somewhere between the two arguments:
  // the only comments held there are the comma's.
  return comments_held_between(from, to);
}

void SwiftEmitter::comments_before_close_paren(SourcePos end, bool after_arg) {
  // A block comment after the last argument (`f(g(x) /* c */)`), or one alone in the list, is
  // kept as a leading comment of the closing parenthesis, the last character of the call.
  if (!comments_ || end.value == 0) return;
  const SourcePos at(end.value - 1);
  if (!comments_->has_leading(at)) return;
  // After an argument it is written as a comment after one is, a blank before it.
  if (after_arg && !config_.minify) w_.write_comment(" ");
  return emit_leading_comments_at(at);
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
