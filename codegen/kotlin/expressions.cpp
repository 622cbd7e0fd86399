// Expressions, patterns, calls and JSX.

#include <algorithm>
#include <array>

#include "absl/container/inlined_vector.h"
#include "ast/span.h"
#include "codegen/kotlin/emitter.h"
#include "common/diagnostics.h"
#include "utils/expr_predicates.h"

namespace zek::codegen::kotlin {

using namespace zek::ast;

namespace {

bool usable_pos(uint32_t p) { return p != 0 && p < SourcePos::kReservedStart - 4; }

}  // namespace

// The most common kinds go to their printers with nothing to do afterwards (no trailing
// comments without a comment store), so this step keeps no frame of its own.
EmitResult KotlinEmitter::emit_expr(const Expr& e) {
  if (stack_guard_.exhausted()) return StackGuard::too_deep();
  if (!comments_) [[likely]] {
    switch (e.kind()) {
      case ExprKind::Ident: return emit_ident(e.as<Ident>());
      case ExprKind::Member:
      case ExprKind::Call: return emit_access_chain(e);
      case ExprKind::Lit: {
        const Lit& lit = e.as<Lit>();
        if (lit.is<Str>()) return emit_str_lit(lit.as<Str>());
        if (lit.is<Number>()) return emit_num_lit(lit.as<Number>());
        return emit_lit(lit);
      }
      case ExprKind::Bin: return emit_bin_chain(e.as<BinExpr>());
      case ExprKind::Assign: return emit_assign(e.as<AssignExpr>());
      case ExprKind::Object: return emit_object_lit(e.as<ObjectLit>());
      case ExprKind::New: return emit_new(e.as<NewExpr>(), true);
      case ExprKind::Unary: return emit_unary(e.as<UnaryExpr>());
      case ExprKind::Tpl: return emit_tpl(e.as<Tpl>());
      case ExprKind::Arrow: return emit_arrow(e.as<ArrowExpr>());
      case ExprKind::Paren: return emit_paren(e.as<ParenExpr>());
      default: break;
    }
  }
  return emit_expr_any(e);
}

EmitResult KotlinEmitter::emit_expr_any(const Expr& e) {
  switch (e.kind()) {
    case ExprKind::This: {
      const auto& t = e.as<ThisExpr>();
      ZEK_EMIT(emit_leading_comments(t.span.lo, false));
      ZEK_EMIT(w_.write_keyword("this", t.span));
      break;
    }
    case ExprKind::Array: {
      const auto& a = e.as<ArrayLit>();
      ZEK_EMIT(emit_leading_comments(a.span.lo, false));
      ZEK_EMIT(mark(a.span.lo));
      ZEK_EMIT(punct("_zA("));
      bool hole_last = !a.elems.empty() && !a.elems.back();
      ZEK_EMIT(emit_array_elems(a.span, a.elems, hole_last ? lf::ArrayElements | lf::ForceTrailingComma : lf::ArrayElements));
      ZEK_EMIT(punct(")"));
      ZEK_EMIT(mark(a.span.hi));
      break;
    }
    case ExprKind::Object: ZEK_EMIT(emit_object_lit(e.as<ObjectLit>())); break;
    case ExprKind::Fn: ZEK_EMIT(emit_fn_expr(e.as<FnExpr>())); break;
    case ExprKind::Unary: ZEK_EMIT(emit_unary(e.as<UnaryExpr>())); break;
    case ExprKind::Update: {
      const auto& u = e.as<UpdateExpr>();
      ZEK_EMIT(emit_leading_comments(u.span.lo, false));
      ZEK_EMIT(mark(u.span.lo));
      if (u.prefix) {
        ZEK_EMIT(w_.write_operator(operator_text(u.op)));
        ZEK_EMIT(emit_expr(*u.arg));
      } else {
        ZEK_EMIT(emit_expr(*u.arg));
        ZEK_EMIT(w_.write_operator(operator_text(u.op)));
      }
      break;
    }
    case ExprKind::Bin: ZEK_EMIT(emit_bin_chain(e.as<BinExpr>())); break;
    case ExprKind::Assign: ZEK_EMIT(emit_assign(e.as<AssignExpr>())); break;
    case ExprKind::Member: ZEK_EMIT(emit_access_chain(e)); break;
    case ExprKind::SuperProp: {
      const auto& s = e.as<SuperPropExpr>();
      ZEK_EMIT(emit_leading_comments(s.span.lo, false));
      ZEK_EMIT(mark(s.span.lo));
      ZEK_EMIT(w_.write_keyword("super", s.obj.span));
      if (const auto* c = s.prop.get_if<ComputedPropName>()) {
        ZEK_EMIT(emit_computed_prop_name(*c));
      } else {
        const auto& id = s.prop.as<Ident>();
        if (id.span.lo.value != 0) ZEK_EMIT(emit_leading_comments(id.span.lo, true));
        ZEK_EMIT(punct("."));
        ZEK_EMIT(emit_ident(id));
      }
      ZEK_EMIT(mark(s.span.hi));
      break;
    }
    case ExprKind::Cond: {
      const auto& c = e.as<CondExpr>();
      ZEK_EMIT(emit_leading_comments(c.span.lo, false));
      ZEK_EMIT(mark(c.span.lo));
      ZEK_EMIT(emit_expr(*c.test));
      ZEK_EMIT(punct(by_minify("?", " ? ")));
      ZEK_EMIT(emit_expr(*c.cons));
      ZEK_EMIT(punct(by_minify(":", " : ")));
      ZEK_EMIT(emit_expr(*c.alt));
      ZEK_EMIT(mark(c.span.hi));
      break;
    }
    case ExprKind::Call: ZEK_EMIT(emit_access_chain(e)); break;
    case ExprKind::New: ZEK_EMIT(emit_new(e.as<NewExpr>(), true)); break;
    case ExprKind::Seq: {
      const auto& s = e.as<SeqExpr>();
      ZEK_EMIT(emit_leading_comments(s.span.lo, false));
      ZEK_EMIT(mark(s.span.lo));
      for (size_t i = 0; i < s.exprs.size(); ++i) {
        if (i > 0) {
          ZEK_EMIT(punct(by_minify(",", ", ")));
        }
        ZEK_EMIT(emit_expr(*s.exprs[i]));
      }
      ZEK_EMIT(mark(s.span.hi));
      break;
    }
    case ExprKind::Ident: ZEK_EMIT(emit_ident(e.as<Ident>())); break;
    case ExprKind::Lit: ZEK_EMIT(emit_lit(e.as<Lit>())); break;
    case ExprKind::Tpl: ZEK_EMIT(emit_tpl(e.as<Tpl>())); break;
    case ExprKind::TaggedTpl: {
      const auto& t = e.as<TaggedTpl>();
      ZEK_EMIT(emit_leading_comments(t.span.lo, false));
      ZEK_EMIT(mark(t.span.lo));
      if (const auto* n = t.tag->get_if<NewExpr>()) ZEK_EMIT(emit_new(*n, false));
      else ZEK_EMIT(emit_expr(*t.tag));
      if (t.type_params) ZEK_EMIT(emit_ts_type_args(**t.type_params));
      ZEK_EMIT(emit_backtick_tpl(*t.tpl));
      ZEK_EMIT(mark(t.span.hi));
      break;
    }
    case ExprKind::Arrow: ZEK_EMIT(emit_arrow(e.as<ArrowExpr>())); break;
    case ExprKind::Class: ZEK_EMIT(emit_class_expr(e.as<ClassExpr>())); break;
    case ExprKind::Yield: {
      const auto& y = e.as<YieldExpr>();
      ZEK_EMIT(emit_leading_comments(y.span.lo, false));
      ZEK_EMIT(mark(y.span.lo));
      ZEK_EMIT(keyword("yield"));
      if (y.delegate) ZEK_EMIT(w_.write_operator("*"));
      if (y.arg) {
        bool sp = y.delegate ? !config_.minify : (!config_.minify || starts_with_alnum(**y.arg));
        if (sp) ZEK_EMIT(space());
        ZEK_EMIT(emit_expr(**y.arg));
      }
      break;
    }
    case ExprKind::MetaProp: {
      const auto& m = e.as<MetaPropExpr>();
      ZEK_EMIT(emit_leading_comments(m.span.lo, false));
      ZEK_EMIT(mark(m.span.lo));
      ZEK_EMIT(keyword(operator_text(m.kind)));
      break;
    }
    case ExprKind::Await: {
      const auto& a = e.as<AwaitExpr>();
      ZEK_EMIT(emit_leading_comments(a.span.lo, false));
      ZEK_EMIT(mark(a.span.lo));
      ZEK_EMIT(punct("await("));
      ZEK_EMIT(emit_expr(*a.arg));
      ZEK_EMIT(punct(")"));
      break;
    }
    case ExprKind::Paren: ZEK_EMIT(emit_paren(e.as<ParenExpr>())); break;
    case ExprKind::JSXMember: ZEK_EMIT(emit_qualified_name(e.as<JSXMemberExpr>())); break;
    case ExprKind::JSXNamespacedName: {
      const auto& n = e.as<JSXNamespacedName>();
      ZEK_EMIT(emit_ident(n.ns));
      ZEK_EMIT(punct(":"));
      ZEK_EMIT(emit_ident(n.name));
      break;
    }
    case ExprKind::JSXEmpty: break;
    case ExprKind::JSXElement: ZEK_EMIT(emit_jsx_element(*e.as<Box<JSXElement>>())); break;
    case ExprKind::JSXFragment: {
      const auto& f = e.as<JSXFragment>();
      ZEK_EMIT(punct("<>"));
      ZEK_EMIT(emit_jsx_children(f.span, f.children));
      ZEK_EMIT(punct("</>"));
      break;
    }
    case ExprKind::TsTypeAssertion: {
      const auto& t = e.as<TsTypeAssertion>();
      ZEK_EMIT(emit_leading_comments(t.span.lo, false));
      ZEK_EMIT(punct("<"));
      ZEK_EMIT(emit_ts_type(*t.type_ann));
      ZEK_EMIT(punct(">"));
      ZEK_EMIT(emit_expr(*t.expr));
      break;
    }
    case ExprKind::TsConstAssertion: {
      const auto& t = e.as<TsConstAssertion>();
      ZEK_EMIT(emit_leading_comments(t.span.lo, false));
      ZEK_EMIT(emit_expr(*t.expr));
      break;
    }
    case ExprKind::TsNonNull: {
      const auto& t = e.as<TsNonNullExpr>();
      ZEK_EMIT(emit_leading_comments(t.span.lo, false));
      ZEK_EMIT(emit_expr(*t.expr));
      ZEK_EMIT(punct("!!"));
      break;
    }
    case ExprKind::TsAs: {
      const auto& t = e.as<TsAsExpr>();
      ZEK_EMIT(emit_leading_comments(t.span.lo, false));
      ZEK_EMIT(emit_expr(*t.expr));
      ZEK_EMIT(space());
      // The keyword's place in the source: after the operand and its blank.
      uint32_t end = span_of(*t.expr).hi.value;
      if (usable_pos(end)) ZEK_EMIT(mark(SourcePos(end + 1)));
      ZEK_EMIT(keyword("as"));
      if (usable_pos(end)) ZEK_EMIT(mark(SourcePos(end + 3)));
      if (t.optional) ZEK_EMIT(punct("?"));
      ZEK_EMIT(space());
      ZEK_EMIT(emit_ts_type(*t.type_ann));
      break;
    }
    case ExprKind::TsInstantiation: {
      const auto& t = e.as<TsInstantiation>();
      ZEK_EMIT(emit_leading_comments(t.span.lo, false));
      ZEK_EMIT(emit_expr(*t.expr));
      ZEK_EMIT(emit_leading_comments(t.type_args->span.lo, false));
      ZEK_EMIT(punct("<"));
      ZEK_EMIT(emit_ts_type_list(t.type_args->span, t.type_args->params, lf::TypeArguments));
      ZEK_EMIT(punct(">"));
      break;
    }
    case ExprKind::TsSatisfies: {
      const auto& t = e.as<TsSatisfiesExpr>();
      ZEK_EMIT(emit_leading_comments(t.span.lo, false));
      ZEK_EMIT(emit_expr(*t.expr));
      ZEK_EMIT(keyword(" satisfies "));
      ZEK_EMIT(emit_ts_type(*t.type_ann));
      break;
    }
    case ExprKind::PrivateName: ZEK_EMIT(emit_private_name(e.as<PrivateName>())); break;
    case ExprKind::OptChain: {
      const auto& o = e.as<OptChainExpr>();
      ZEK_EMIT(emit_leading_comments(o.span.lo, false));
      if (const auto* call = o.base->get_if<OptCall>()) {
        ZEK_EMIT(emit_expr(*call->callee));
        ZEK_EMIT(punct("?.invoke"));
        ZEK_EMIT(punct("("));
        ZEK_EMIT(emit_expr_or_spreads(call->span, call->args, lf::CallArguments));
        ZEK_EMIT(punct(")"));
      } else {
        const auto& m = o.base->as<MemberExpr>();
        if (const auto* n = m.obj->get_if<NewExpr>()) ZEK_EMIT(emit_new(*n, false));
        else ZEK_EMIT(emit_expr(*m.obj));
        ZEK_EMIT(punct("?."));
        if (const auto* c = m.prop.get_if<ComputedPropName>()) ZEK_EMIT(emit_computed_prop_name(*c));
        else if (const auto* pn = m.prop.get_if<PrivateName>()) ZEK_EMIT(emit_private_name(*pn));
        else ZEK_EMIT(emit_ident(m.prop.as<Ident>()));
      }
      break;
    }
    case ExprKind::Invalid: {
      const auto& i = e.as<Invalid>();
      ZEK_EMIT(emit_leading_comments(i.span.lo, false));
      ZEK_EMIT(w_.write_literal("<invalid>", i.span));
      break;
    }
    case ExprKind::ZekIfExpr: ZEK_EMIT(emit_if_stmt(e.as<IfStmt>())); break;
  }
  if (comments_) ZEK_EMIT(emit_trailing_comments(span_of(e).hi, true));
  return {};
}

EmitResult KotlinEmitter::emit_assign(const AssignExpr& a) {
  ZEK_EMIT(emit_leading_comments(a.span.lo, false));
  ZEK_EMIT(emit_assign_target(a.left));
  bool always = a.op == AssignOperator::To || a.op == AssignOperator::BitAndAssign ||
                a.op == AssignOperator::BitOrAssign || a.op == AssignOperator::BitXorAssign ||
                a.op == AssignOperator::LShiftAssign || a.op == AssignOperator::RShiftAssign ||
                a.op == AssignOperator::ZeroFillRShiftAssign;
  if (always || !config_.minify) ZEK_EMIT(space());
  ZEK_EMIT(w_.write_operator(operator_text(a.op)));
  if (always || !config_.minify) ZEK_EMIT(space());
  return emit_expr(*a.right);
}

EmitResult KotlinEmitter::emit_paren(const ParenExpr& p) {
  ZEK_EMIT(w_.commit_pending_semi());
  ZEK_EMIT(emit_leading_comments(p.span.lo, false));
  ZEK_EMIT(mark(p.span.lo));
  ZEK_EMIT(punct("("));
  ZEK_EMIT(emit_expr(*p.expr));
  if (p.span.hi.value != 0) ZEK_EMIT(mark(SourcePos(p.span.hi.value - 1)));
  return punct(")");
}

EmitResult KotlinEmitter::emit_unary(const UnaryExpr& u) {
  ZEK_EMIT(emit_leading_comments(u.span.lo, false));
  ZEK_EMIT(mark(u.span.lo));
  switch (u.op) {
    case UnaryOperator::TypeOf: {
      ZEK_EMIT(punct("ZEKAndroid.`typeof`"));
      bool parens = !u.arg->is<ParenExpr>();
      if (parens) ZEK_EMIT(punct("("));
      if (needs_space_before_operand(u)) ZEK_EMIT(space());
      ZEK_EMIT(emit_expr(*u.arg));
      if (parens) ZEK_EMIT(punct(")"));
      return {};
    }
    case UnaryOperator::Void:
      if (u.arg->is<Lit>()) return keyword("Unit");
      [[fallthrough]];
    case UnaryOperator::Delete:
      ZEK_EMIT(keyword(operator_text(u.op)));
      if (!config_.minify || needs_space_before_operand(u)) ZEK_EMIT(space());
      return emit_expr(*u.arg);
    default:
      ZEK_EMIT(punct(operator_text(u.op)));
      if (needs_space_before_operand(u)) ZEK_EMIT(space());
      return emit_expr(*u.arg);
  }
}

EmitResult KotlinEmitter::emit_bin_chain(const BinExpr& outer) {
  // The left spine of a chain is followed with a loop: a chain of any length costs one
  // frame for the operators and one per nested operand.
  // The operators are kept on the stack; a longer chain goes on in heap room.
  if (!outer.left->is<BinExpr>()) {
    // Mostly a single operator: nothing to gather.
    ZEK_EMIT(emit_leading_comments(outer.span.lo, false));
    ZEK_EMIT(mark(outer.span.lo));
    ZEK_EMIT(emit_expr(*outer.left));
    return emit_bin_expr_trailing(outer);
  }
  absl::InlinedVector<const BinExpr*, 16> chain;
  for (const BinExpr* cur = &outer; cur; cur = cur->left->get_if<BinExpr>()) chain.push_back(cur);
  const size_t count = chain.size();
  const BinExpr* const* const links = chain.data();
  ZEK_EMIT(emit_leading_comments(outer.span.lo, false));
  ZEK_EMIT(mark(outer.span.lo));
  ZEK_EMIT(emit_expr(*links[count - 1]->left));
  for (size_t i = count; i-- > 0;) ZEK_EMIT(emit_bin_expr_trailing(*links[i]));
  return {};
}

namespace {

bool is_in_or_instanceof(BinaryOperator op) { return op == BinaryOperator::In || op == BinaryOperator::InstanceOf; }

bool is_bitwise(BinaryOperator op) { return is_bitwise_op_text(operator_text(op)); }

// What the writer writes for a binary operator: `is` for instanceof, `?:` for `??`, Kotlin's
// infix words for the bitwise operators and the shifts, any other as it stands.
constexpr std::string_view kotlin_binary_text(BinaryOperator op) {
  switch (op) {
    case BinaryOperator::InstanceOf: return "is";
    case BinaryOperator::NullishCoalescing: return "?:";
    case BinaryOperator::BitAnd: return "and";
    case BinaryOperator::BitOr: return "or";
    case BinaryOperator::BitXor: return "xor";
    case BinaryOperator::LShift: return "shl";
    case BinaryOperator::RShift: return "shr";
    case BinaryOperator::ZeroFillRShift: return "ushr";
    default: return operator_text(op);
  }
}

// Those texts held in words (first byte lowest), each at most 4 bytes: one store writes one.
struct OperatorWord {
  uint64_t bytes = 0;
  size_t size = 0;
};
constexpr auto kBinaryWords = [] {
  std::array<OperatorWord, std::size(kBinaryOperatorTexts)> out{};
  for (size_t i = 0; i < out.size(); ++i) {
    const std::string_view t = kotlin_binary_text(static_cast<BinaryOperator>(i));
    for (size_t j = 0; j < t.size(); ++j) out[i].bytes |= uint64_t(static_cast<unsigned char>(t[j])) << (8 * j);
    out[i].size = t.size();
  }
  return out;
}();
static_assert(std::ranges::all_of(kBinaryWords, [](const OperatorWord& w) { return w.size >= 1 && w.size <= 7; }));

}  // namespace

EmitResult KotlinEmitter::emit_bin_expr_trailing(const BinExpr& b) {
  if (!config_.minify) [[likely]] {
    // The blank before the operator and its text in one store, with the operator's points,
    // then the blank after it.
    const OperatorWord& word = kBinaryWords[static_cast<size_t>(b.op)];
    if (w_.write_marked_word_at(' ', b.op_span.lo, word.bytes, word.size)) [[likely]] {
      ZEK_EMIT(w_.add_source_pos(b.op_span.hi));
      ZEK_EMIT(space());
      return emit_expr(*b.right);
    }
  }
  bool before = !config_.minify;
  if (config_.minify) {
    const Expr& l = *b.left;
    if (is_bitwise(b.op)) {
      before = true;
    } else if (is_in_or_instanceof(b.op)) {
      bool tight = l.is<ArrayLit>() || l.is<ObjectLit>() || l.is<ParenExpr>() ||
                   (l.is<MemberExpr>() && l.as<MemberExpr>().prop.is<ComputedPropName>()) ||
                   (l.is<Lit>() && l.as<Lit>().is<Str>());
      before = !tight;
    } else if (const auto* up = l.get_if<UpdateExpr>();
               up && !up->prefix && up->op == UpdateOperator::MinusMinus &&
               (b.op == BinaryOperator::Gt || b.op == BinaryOperator::GtEq || b.op == BinaryOperator::RShift ||
                b.op == BinaryOperator::ZeroFillRShift)) {
      before = true;
    }
  }
  if (before) ZEK_EMIT(space());
  if (b.op == BinaryOperator::InstanceOf) ZEK_EMIT(w_.write_between(b.op_span.lo, "is", b.op_span.hi));
  else if (b.op == BinaryOperator::NullishCoalescing) ZEK_EMIT(w_.write_between(b.op_span.lo, "?:", b.op_span.hi));
  else ZEK_EMIT(w_.write_operator_between(b.op_span.lo, operator_text(b.op), b.op_span.hi));
  bool after = !config_.minify;
  if (config_.minify) {
    if (is_in_or_instanceof(b.op)) after = starts_with_alnum(*b.right);
    else after = needs_space_before_rhs(*b.right, b.op);
    after = after || is_bitwise(b.op);
  }
  if (after) ZEK_EMIT(space());
  return emit_expr(*b.right);
}

EmitResult KotlinEmitter::emit_assign_target(const AssignLeft& t) {
  if (const auto* p = t.get_if<Box<Pat>>()) return emit_pat(**p);
  return emit_expr(*t.as<Box<Expr>>());
}

EmitResult KotlinEmitter::emit_array_elems(SourceSpan owner, const List<Opt<ExprOrSpread>>& elems, uint32_t format) {
  return emit_list(owner, elems.data(), elems.size(), true, format,
                   [&](const Opt<ExprOrSpread>& e) { return e ? emit_expr_or_spread(*e) : EmitResult{}; },
                   [](const Opt<ExprOrSpread>& e) { return e ? span_of(*e) : SourceSpan(); });
}

EmitResult KotlinEmitter::emit_pat_list(SourceSpan owner, const List<Pat>& pats) {
  return emit_list(owner, pats.data(), pats.size(), true, lf::Parameters,
                   [&](const Pat& p) { return emit_pat(p); }, [](const Pat& p) { return span_of(p); });
}

EmitResult KotlinEmitter::emit_spread_element(const SpreadElement& s) {
  SourceSpan sp = span_of(s);
  ZEK_EMIT(emit_leading_comments(sp.lo, false));
  ZEK_EMIT(mark(sp.lo));
  ZEK_EMIT(punct("..."));
  ZEK_EMIT(emit_expr(*s.expr));
  return mark(sp.hi);
}

EmitResult KotlinEmitter::emit_computed_prop_name(const ComputedPropName& c) {
  ZEK_EMIT(mark(c.span.lo));
  ZEK_EMIT(punct("["));
  ZEK_EMIT(emit_expr(*c.expr));
  ZEK_EMIT(punct("]"));
  return mark(c.span.hi);
}

EmitResult KotlinEmitter::emit_prop_name(const PropKey& k) {
  switch (k.kind()) {
    case PropKeyKind::Ident: return emit_ident(k.as<Ident>());
    case PropKeyKind::Str: return emit_str_lit(k.as<Str>());
    case PropKeyKind::Num: return emit_num_lit(k.as<Number>());
    case PropKeyKind::Computed: return emit_computed_prop_name(k.as<ComputedPropName>());
    case PropKeyKind::BigInt: return emit_bigint_lit(k.as<BigInt>());
  }
  return {};
}

EmitResult KotlinEmitter::emit_new(const NewExpr& n, bool ignore_empty_args) {
  ZEK_EMIT(w_.commit_pending_semi());
  ZEK_EMIT(emit_leading_comments(n.span.lo, false));
  ZEK_EMIT(mark(n.span.lo));
  ZEK_EMIT(emit_expr(*n.callee));
  if (n.type_args) {
    ZEK_EMIT(emit_leading_comments((*n.type_args)->span.lo, false));
    ZEK_EMIT(punct("<"));
    ZEK_EMIT(emit_ts_type_list((*n.type_args)->span, (*n.type_args)->params, lf::TypeArguments));
    ZEK_EMIT(punct(">"));
  }
  const auto* paren = n.callee->get_if<ParenExpr>();
  bool class_alone = paren && paren->expr->is<ClassExpr>();
  if (n.args && !class_alone && !(config_.minify && n.args->empty() && ignore_empty_args)) {
    ZEK_EMIT(punct("("));
    ZEK_EMIT(emit_expr_or_spreads(n.span, *n.args, lf::NewArguments));
    ZEK_EMIT(punct(")"));
  }
  if (!ignore_empty_args && comments_) ZEK_EMIT(emit_trailing_comments(n.span.hi, true));
  return {};
}

EmitResult KotlinEmitter::emit_tpl(const Tpl& t) {
  if (t.quasis.size() != t.exprs.size() + 1) unreachable("template without one more quasi than expressions");
  ZEK_EMIT(emit_leading_comments(t.span.lo, false));
  ZEK_EMIT(mark(t.span.lo));
  ZEK_EMIT(punct("\"\"\""));
  for (size_t i = 0; i < t.quasis.size() + t.exprs.size(); ++i) {
    if (i % 2 == 0) {
      ZEK_EMIT(emit_tpl_element(t.quasis[i / 2]));
    } else {
      ZEK_EMIT(punct("${"));
      ZEK_EMIT(emit_expr(*t.exprs[(i - 1) / 2]));
      ZEK_EMIT(punct("}"));
    }
  }
  ZEK_EMIT(punct("\"\"\""));
  return mark(t.span.hi);
}

EmitResult KotlinEmitter::emit_backtick_tpl(const Tpl& t) {
  if (t.quasis.size() != t.exprs.size() + 1) unreachable("template without one more quasi than expressions");
  ZEK_EMIT(emit_leading_comments(t.span.lo, false));
  ZEK_EMIT(mark(t.span.lo));
  ZEK_EMIT(punct("`"));
  for (size_t i = 0; i < t.quasis.size() + t.exprs.size(); ++i) {
    if (i % 2 == 0) {
      const auto& q = t.quasis[i / 2];
      ZEK_EMIT(mark(q.span.lo));
      ZEK_EMIT(w_.write_literal(q.raw.str(), SourceSpan()));
      ZEK_EMIT(mark(q.span.hi));
    } else {
      ZEK_EMIT(punct("${"));
      ZEK_EMIT(emit_expr(*t.exprs[(i - 1) / 2]));
      ZEK_EMIT(punct("}"));
    }
  }
  ZEK_EMIT(punct("`"));
  return mark(t.span.hi);
}

EmitResult KotlinEmitter::emit_arrow(const ArrowExpr& a) {
  ZEK_EMIT(emit_leading_comments(a.span.lo, false));
  ZEK_EMIT(mark(a.span.lo));
  if (in_inline_fn || a.is_async) return emit_arrow_lambda(a);
  if (a.is_generator) ZEK_EMIT(punct("*"));
  ZEK_EMIT(punct("fun"));
  if (a.type_params) ZEK_EMIT(emit_ts_type_param_decl(**a.type_params));
  bool parens = !(config_.minify && a.params.size() == 1 && a.params[0].is<BindingIdent>());
  if (parens) ZEK_EMIT(punct("("));
  ZEK_EMIT(emit_pat_list(a.span, a.params));
  if (parens) ZEK_EMIT(punct(")"));
  if (a.return_type) {
    ZEK_EMIT(punct(by_minify(":", ": ")));
    ZEK_EMIT(emit_ts_type_ann(**a.return_type));
    ZEK_EMIT(opt_space());
  }
  if (const auto* b = a.body->get_if<BlockStmt>()) return emit_block_stmt(*b);
  // An expression body: Kotlin infers the result from it.
  if (!a.return_type) ZEK_EMIT(opt_space());
  ZEK_EMIT(punct("="));
  ZEK_EMIT(opt_space());
  ZEK_EMIT(w_.increase_indent());
  ZEK_EMIT(emit_expr(*a.body->as<Box<Expr>>()));
  return w_.decrease_indent();
}

// An else-if chain is printed link by link in a loop, so a chain of any length costs the
// stack of one link; each link is closed afterwards as the statement printer would close it.
EmitResult KotlinEmitter::emit_if_stmt(const IfStmt& first) {
  const IfStmt* s = &first;
  std::vector<const IfStmt*> open_links;  // links whose else is the next link, outermost first
  for (;;) {
    ZEK_EMIT(emit_leading_comments(s->span.lo, false));
    ZEK_EMIT(w_.commit_pending_semi());
    ZEK_EMIT(mark(s->span.lo));
    ZEK_EMIT(keyword(by_minify("if(", "if (")));
    ZEK_EMIT(emit_expr(*s->test));
    ZEK_EMIT(punct(by_minify(")", ") ")));
    bool saved_cons = in_if_consequent, saved_else = if_has_else;
    in_if_consequent = true;
    if_has_else = s->alt.has_value();
    auto r = emit_stmt_in(*s->cons);
    in_if_consequent = saved_cons;
    if_has_else = saved_else;
    ZEK_EMIT(std::move(r));
    if (!s->alt) break;
    const Stmt& alt = **s->alt;
    if (s->cons->is<BlockStmt>() && !config_.minify) ZEK_EMIT(space());
    // "else" stands for the start of its branch; the branch's end is recorded where the
    // branch ends, not here, where it would send the text between "else" and the branch to
    // the end of the whole if.
    ZEK_EMIT(mark(span_of(alt).lo));
    ZEK_EMIT(keyword("else"));
    if (!config_.minify || stmt_starts_with_alnum(alt)) ZEK_EMIT(space());
    if (const auto* next = alt.get_if<IfStmt>()) {
      open_links.push_back(s);
      s = next;
      continue;
    }
    ZEK_EMIT(emit_stmt_in(alt));
    break;
  }
  ZEK_EMIT(mark(s->span.hi));
  for (auto it = open_links.rbegin(); it != open_links.rend(); ++it) {
    const Stmt& inner = **(*it)->alt;
    if (comments_) ZEK_EMIT(emit_trailing_comments(span_of(inner).hi, true));
    if (!config_.minify) ZEK_EMIT(line());
    ZEK_EMIT(mark((*it)->span.hi));
  }
  return {};
}

EmitResult KotlinEmitter::emit_pat(const Pat& p) {
  if (stack_guard_.exhausted()) return StackGuard::too_deep();
  // A name without a comment store has nothing after it: no frame here.
  if (!comments_ && p.kind() == PatKind::Ident) [[likely]] return emit_binding_ident(p.as<BindingIdent>());
  switch (p.kind()) {
    case PatKind::Ident: ZEK_EMIT(emit_binding_ident(p.as<BindingIdent>())); break;
    case PatKind::Array: ZEK_EMIT(emit_array_pat(p.as<ArrayPat>())); break;
    case PatKind::Rest: ZEK_EMIT(emit_rest_pat(p.as<RestPat>())); break;
    case PatKind::Object: ZEK_EMIT(emit_object_pat(p.as<ObjectPat>())); break;
    case PatKind::Assign: ZEK_EMIT(emit_assign_pat(p.as<AssignPat>())); break;
    case PatKind::Invalid: ZEK_EMIT(w_.write_literal("<invalid>", p.as<Invalid>().span)); break;
    case PatKind::Expr: ZEK_EMIT(emit_expr(*p.as<Box<Expr>>())); break;
  }
  if (comments_) ZEK_EMIT(emit_trailing_comments(span_of(p).hi, true));
  return {};
}

template <typename P>
EmitResult KotlinEmitter::emit_pat_annotation(const P& p) {
  if (!p.type_ann) return {};
  ZEK_EMIT(punct(": "));
  ZEK_EMIT(emit_ts_type_ann(**p.type_ann));
  if (p.optional) ZEK_EMIT(punct("?"));
  return {};
}

EmitResult KotlinEmitter::emit_array_pat(const ArrayPat& p) {
  ZEK_EMIT(emit_leading_comments(p.span.lo, false));
  ZEK_EMIT(mark(p.span.lo));
  ZEK_EMIT(punct("["));
  ZEK_EMIT(emit_list(p.span, p.elems.data(), p.elems.size(), true, lf::ArrayPatElements,
                     [&](const Opt<Pat>& e) { return e ? emit_pat(*e) : EmitResult{}; },
                     [](const Opt<Pat>& e) { return e ? span_of(*e) : SourceSpan(); }));
  ZEK_EMIT(punct("]"));
  ZEK_EMIT(emit_pat_annotation(p));
  return mark(p.span.hi);
}

EmitResult KotlinEmitter::emit_object_pat(const ObjectPat& p) {
  ZEK_EMIT(emit_leading_comments(p.span.lo, false));
  ZEK_EMIT(mark(p.span.lo));
  ZEK_EMIT(punct("{"));
  auto print = [&](const ObjectPatItem& item) -> EmitResult {
    switch (item.kind()) {
      case ObjectPatItemKind::KeyValue: {
        const auto& kv = item.as<KeyValuePatProp>();
        SourceSpan sp = span_of(kv);
        ZEK_EMIT(emit_leading_comments(sp.lo, false));
        ZEK_EMIT(mark(sp.lo));
        ZEK_EMIT(emit_prop_name(kv.key));
        ZEK_EMIT(punct(by_minify(":", ": ")));
        ZEK_EMIT(emit_pat(*kv.value));
        ZEK_EMIT(opt_space());
        return mark(sp.hi);
      }
      case ObjectPatItemKind::Assign: {
        const auto& a = item.as<AssignPatProp>();
        ZEK_EMIT(emit_leading_comments(a.span.lo, false));
        ZEK_EMIT(mark(a.span.lo));
        ZEK_EMIT(emit_ident(a.key));
        ZEK_EMIT(opt_space());
        if (a.value) {
          ZEK_EMIT(punct("="));
          ZEK_EMIT(emit_expr(**a.value));
          ZEK_EMIT(opt_space());
        }
        return mark(a.span.hi);
      }
      case ObjectPatItemKind::Rest: return emit_rest_pat(item.as<RestPat>());
    }
    return {};
  };
  ZEK_EMIT(emit_list(p.span, p.props.data(), p.props.size(), true, lf::ObjectPatMembers, print,
                     [](const ObjectPatItem& i) { return span_of(i); }));
  ZEK_EMIT(punct("}"));
  ZEK_EMIT(emit_pat_annotation(p));
  return mark(p.span.hi);
}

// ---- JSX: written back in its own shape

EmitResult KotlinEmitter::emit_jsx_element(const JSXElement& e) {
  ZEK_EMIT(emit_jsx_opening_element(e.opening));
  ZEK_EMIT(emit_jsx_children(e.span, e.children));
  if (e.closing) {
    ZEK_EMIT(punct("</"));
    ZEK_EMIT(emit_jsx_tag_name(e.closing->name));
    ZEK_EMIT(punct(">"));
  }
  return {};
}

EmitResult KotlinEmitter::emit_jsx_opening_element(const JSXOpeningElement& o) {
  ZEK_EMIT(punct("<"));
  ZEK_EMIT(emit_jsx_tag_name(o.name));
  if (!o.attrs.empty()) {
    ZEK_EMIT(space());
    auto print = [&](const JSXAttrItem& item) -> EmitResult {
      if (const auto* s = item.get_if<SpreadElement>()) {
        ZEK_EMIT(punct("{"));
        ZEK_EMIT(emit_spread_element(*s));
        return punct("}");
      }
      const auto& a = item.as<JSXAttr>();
      if (const auto* id = a.name.get_if<Ident>()) {
        ZEK_EMIT(emit_ident(*id));
      } else {
        const auto& ns = a.name.as<JSXNamespacedName>();
        ZEK_EMIT(emit_ident(ns.ns));
        ZEK_EMIT(punct(":"));
        ZEK_EMIT(emit_ident(ns.name));
      }
      if (!a.value) return {};
      ZEK_EMIT(punct("="));
      const auto& v = *a.value;
      switch (v.kind()) {
        case JSXAttrValKind::Lit: return emit_lit(v.as<Lit>());
        case JSXAttrValKind::JSXExprContainer: {
          const auto& c = v.as<JSXExprContainer>();
          ZEK_EMIT(punct("{"));
          if (const auto* ex = c.expr.get_if<Box<Expr>>()) ZEK_EMIT(emit_expr(**ex));
          return punct("}");
        }
        case JSXAttrValKind::JSXElement: return emit_jsx_element(*v.as<Box<JSXElement>>());
        case JSXAttrValKind::JSXFragment: {
          const auto& f = v.as<JSXFragment>();
          ZEK_EMIT(punct("<>"));
          ZEK_EMIT(emit_jsx_children(f.span, f.children));
          return punct("</>");
        }
      }
      return {};
    };
    ZEK_EMIT(emit_list(o.span, o.attrs.data(), o.attrs.size(), true, lf::JsxAttributes, print,
                       [](const JSXAttrItem& i) { return span_of(i); }));
  }
  if (o.self_closing) ZEK_EMIT(punct("/"));
  return punct(">");
}

EmitResult KotlinEmitter::emit_jsx_tag_name(const JSXTagName& n) {
  switch (n.kind()) {
    case JSXTagNameKind::Ident: return emit_ident(n.as<Ident>());
    case JSXTagNameKind::JSXMemberExpr: return emit_qualified_name(n.as<JSXMemberExpr>());
    case JSXTagNameKind::JSXNamespacedName: {
      const auto& ns = n.as<JSXNamespacedName>();
      ZEK_EMIT(emit_ident(ns.ns));
      ZEK_EMIT(punct(":"));
      return emit_ident(ns.name);
    }
  }
  return {};
}

EmitResult KotlinEmitter::emit_jsx_children(SourceSpan owner, const List<JSXChild>& children) {
  auto print = [&](const JSXChild& c) -> EmitResult {
    switch (c.kind()) {
      case JSXChildKind::JSXText: {
        const auto& t = c.as<JSXText>();
        return w_.write_literal(t.raw.str(), t.span);
      }
      case JSXChildKind::JSXExprContainer: {
        const auto& ec = c.as<JSXExprContainer>();
        ZEK_EMIT(punct("{"));
        if (const auto* ex = ec.expr.get_if<Box<Expr>>()) ZEK_EMIT(emit_expr(**ex));
        return punct("}");
      }
      case JSXChildKind::JSXSpreadChild: {
        ZEK_EMIT(punct("{"));
        ZEK_EMIT(punct("..."));
        ZEK_EMIT(emit_expr(*c.as<JSXSpreadChild>().expr));
        return punct("}");
      }
      case JSXChildKind::JSXElement: return emit_jsx_element(*c.as<Box<JSXElement>>());
      case JSXChildKind::JSXFragment: {
        const auto& f = c.as<JSXFragment>();
        ZEK_EMIT(punct("<>"));
        ZEK_EMIT(emit_jsx_children(f.span, f.children));
        return punct("</>");
      }
    }
    return {};
  };
  return emit_list(owner, children.data(), children.size(), true, lf::JsxChildren, print,
                   [](const JSXChild& c) { return span_of(c); });
}

}  // namespace zek::codegen::kotlin
