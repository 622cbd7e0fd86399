// Expressions, with the printer's own rewrites: `this` as self, `new` dropped, typeof and
// instanceof in their Swift forms, casts, the ZEKiOS call forms and templates as multi-line
// strings.
#include <algorithm>
#include <array>
#include <cmath>

#include <absl/container/inlined_vector.h>

#include "ast/span.h"
#include "codegen/js/spacing.h"
#include "codegen/list_comments.h"
#include "codegen/swift/emitter.h"
#include "codegen/text_word.h"
#include "common/diagnostics.h"
#include "utils/expr_predicates.h"

namespace zek::codegen::swift {

using namespace zek::ast;

namespace {

bool is_bitwise_op(BinaryOperator op) {
  switch (op) {
    case BinaryOperator::BitAnd:
    case BinaryOperator::BitOr:
    case BinaryOperator::BitXor:
    case BinaryOperator::LShift:
    case BinaryOperator::RShift:
    case BinaryOperator::ZeroFillRShift: return true;
    default: return false;
  }
}

bool is_bitwise_assign_op(AssignOperator op) {
  switch (op) {
    case AssignOperator::BitAndAssign:
    case AssignOperator::BitOrAssign:
    case AssignOperator::BitXorAssign:
    case AssignOperator::LShiftAssign:
    case AssignOperator::RShiftAssign:
    case AssignOperator::ZeroFillRShiftAssign: return true;
    default: return false;
  }
}

// Whether the printed left operand ends with a word character, judged by its kind.
bool ends_with_word_char(const Expr& e) {
  switch (e.kind()) {
    case ExprKind::Array:
    case ExprKind::Object:
    case ExprKind::Paren: return false;
    case ExprKind::Member: return !e.as<MemberExpr>().prop.is<ComputedPropName>();
    case ExprKind::Lit: return !e.as<Lit>().is<Str>();
    default: return true;
  }
}

// Whether the printed expression begins with an operator character: Swift reads a run of them
// as one operator, so `!!x` or `-!x` would name an operator no one declares. The expression's
// leftmost part decides (its text comes first).
bool opens_with_operator(const Expr& e) {
  const Expr* at = &e;
  for (unsigned depth = 0; depth < 256; ++depth) {
    switch (at->kind()) {
      case ExprKind::Unary: {
        const UnaryOperator op = at->as<UnaryExpr>().op;
        return op == UnaryOperator::Minus || op == UnaryOperator::Plus || op == UnaryOperator::Bang ||
               op == UnaryOperator::Tilde;
      }
      case ExprKind::Update: {
        const auto& u = at->as<UpdateExpr>();
        if (u.prefix) return true;
        at = u.arg.get();
        continue;
      }
      case ExprKind::Lit: {
        const Lit& l = at->as<Lit>();
        return l.is<Number>() && std::signbit(l.as<Number>().value);
      }
      case ExprKind::Bin: at = at->as<BinExpr>().left.get(); continue;
      case ExprKind::Cond: at = at->as<CondExpr>().test.get(); continue;
      case ExprKind::Member: at = at->as<MemberExpr>().obj.get(); continue;
      case ExprKind::Call: {
        const auto* callee = at->as<CallExpr>().callee.get_if<Box<Expr>>();
        if (!callee) return false;
        at = callee->get();
        continue;
      }
      case ExprKind::OptChain: {
        const OptChainTarget& base = *at->as<OptChainExpr>().base;
        at = base.is<MemberExpr>() ? base.as<MemberExpr>().obj.get() : base.as<OptCall>().callee.get();
        continue;
      }
      case ExprKind::TsAs: at = at->as<TsAsExpr>().expr.get(); continue;
      case ExprKind::TsNonNull: at = at->as<TsNonNullExpr>().expr.get(); continue;
      case ExprKind::TsTypeAssertion: at = at->as<TsTypeAssertion>().expr.get(); continue;
      case ExprKind::TsConstAssertion: at = at->as<TsConstAssertion>().expr.get(); continue;
      case ExprKind::TsSatisfies: at = at->as<TsSatisfiesExpr>().expr.get(); continue;
      case ExprKind::TsInstantiation: at = at->as<TsInstantiation>().expr.get(); continue;
      default: return false;
    }
  }
  return false;
}

bool is_postfix_decrement(const Expr& e) {
  const auto* u = e.get_if<UpdateExpr>();
  return u && !u->prefix && u->op == UpdateOperator::MinusMinus;
}

// Each binary operator's Swift text in a word, for a write in one store: `instanceof` is
// Swift's `is`.
constexpr auto kBinaryWords = [] {
  std::array<TextWord, std::size(kBinaryOperatorTexts)> out{};
  for (size_t i = 0; i < out.size(); ++i) {
    const auto op = static_cast<BinaryOperator>(i);
    out[i] = text_word(op == BinaryOperator::InstanceOf ? "is" : operator_text(op));
  }
  return out;
}();
static_assert(std::ranges::all_of(kBinaryWords, [](const TextWord& w) { return w.size >= 1 && w.size <= 7; }));

}  // namespace

void SwiftEmitter::emit_expr(const Expr& e) {
  if (ahead_.due(&e)) [[unlikely]] ahead_.advance(&e);
  guard_depth(e);
  if (!comments_) [[likely]] {
    // The most common kinds, with nothing to do after them without a comment store.
    switch (e.kind()) {
      case ExprKind::Ident: return emit_name(e.as<Ident>());
      case ExprKind::Member:
      case ExprKind::Call: return emit_access_chain(e);
      case ExprKind::Lit: {
        const Lit& lit = e.as<Lit>();
        if (lit.is<Str>()) return emit_str_lit(lit.as<Str>());
        if (lit.is<Number>()) return emit_num_lit(lit.as<Number>());
        return emit_lit(lit);
      }
      case ExprKind::Bin: return emit_bin_chain(e.as<BinExpr>());
      case ExprKind::This: return w_.write_keyword("self", e.as<ThisExpr>().span);
      case ExprKind::Assign: return emit_assign(e.as<AssignExpr>());
      case ExprKind::Object: return emit_object_lit(e.as<ObjectLit>());
      case ExprKind::New: return emit_new_expr(e.as<NewExpr>(), true);
      case ExprKind::Unary: return emit_unary(e.as<UnaryExpr>());
      case ExprKind::Tpl: return emit_tpl(e.as<Tpl>());
      case ExprKind::Arrow: return emit_arrow(e.as<ArrowExpr>());
      case ExprKind::Paren: return emit_paren(e.as<ParenExpr>());
      default: return emit_expr_any(e);
    }
  }
  if (!in_expression_) {
    FlagScope in(in_expression_, true);
    emit_expr_any(e);
  } else {
    emit_expr_any(e);
  }
  if (comments_ && span_of(e).hi.value != held_for_postfix_) trailing_comments(span_of(e).hi, true);
}

void SwiftEmitter::emit_expr_any(const Expr& e) {
  switch (e.kind()) {
    case ExprKind::This: {
      const auto& t = e.as<ThisExpr>();
      leading_comments(t.span.lo, false);
      return w_.write_keyword("self", t.span);
    }
    case ExprKind::Array: return emit_array_lit(e.as<ArrayLit>());
    case ExprKind::Object: return emit_object_lit(e.as<ObjectLit>());
    case ExprKind::Fn: return emit_fn_expr(e.as<FnExpr>());
    case ExprKind::Unary: return emit_unary(e.as<UnaryExpr>());
    case ExprKind::Update: return SharedForms::update(*this, e.as<UpdateExpr>());
    case ExprKind::Bin: return emit_bin_chain(e.as<BinExpr>());
    case ExprKind::Assign: return emit_assign(e.as<AssignExpr>());
    case ExprKind::Member:
    case ExprKind::Call:
    case ExprKind::OptChain: return emit_access_chain(e);
    case ExprKind::SuperProp: {
      const auto& s = e.as<SuperPropExpr>();
      leading_comments(s.span.lo, false);
      mark(s.span.lo);
      emit_super(s.obj);
      if (const auto* c = s.prop.get_if<ComputedPropName>()) {
        emit_computed_prop_name(*c);
      } else {
        const auto& id = s.prop.as<Ident>();
        leading_comments(id.span.lo, true);
        punct(".");
        emit_ident(id);
      }
      return mark(s.span.hi);
    }
    case ExprKind::Cond: return SharedForms::cond(*this, e.as<CondExpr>());
    case ExprKind::New: return emit_new_expr(e.as<NewExpr>(), true);
    case ExprKind::Seq: {
      const auto& s = e.as<SeqExpr>();
      leading_comments(s.span.lo, false);
      mark(s.span.lo);
      for (size_t i = 0; i < s.exprs.size(); ++i) {
        if (i > 0) punct(by_minify(",", ", "));
        emit_expr(*s.exprs[i]);
      }
      return mark(s.span.hi);
    }
    case ExprKind::Ident: return emit_name(e.as<Ident>());
    case ExprKind::Lit: return emit_lit(e.as<Lit>());
    case ExprKind::Tpl: return emit_tpl(e.as<Tpl>());
    case ExprKind::TaggedTpl: {
      const auto& t = e.as<TaggedTpl>();
      leading_comments(t.span.lo, false);
      mark(t.span.lo);
      if (const auto* n = t.tag->get_if<NewExpr>()) emit_new_expr(*n, false);
      else emit_expr(*t.tag);
      if (t.type_params) emit_ts_type_args(**t.type_params);
      emit_tagged_tpl_body(*t.tpl);
      return mark(t.span.hi);
    }
    case ExprKind::Arrow: return emit_arrow(e.as<ArrowExpr>());
    case ExprKind::Class: return emit_class_expr(e.as<ClassExpr>());
    case ExprKind::Yield: {
      const auto& y = e.as<YieldExpr>();
      leading_comments(y.span.lo, false);
      mark(y.span.lo);
      keyword("yield");
      if (y.delegate) w_.write_operator("*");
      if (y.arg) {
        if (!config_.minify || (!y.delegate && expr_starts_with_word_char(**y.arg))) space();
        emit_expr(**y.arg);
      }
      return;
    }
    case ExprKind::MetaProp: {
      const auto& m = e.as<MetaPropExpr>();
      leading_comments(m.span.lo, false);
      mark(m.span.lo);
      return keyword(operator_text(m.kind));
    }
    case ExprKind::Await: {
      const auto& a = e.as<AwaitExpr>();
      leading_comments(a.span.lo, false);
      mark(a.span.lo);
      keyword("await");
      space();
      return emit_expr(*a.arg);
    }
    case ExprKind::Paren: return emit_paren(e.as<ParenExpr>());
    case ExprKind::JSXMember: return print_qualified_name(e.as<JSXMemberExpr>());
    case ExprKind::JSXNamespacedName: {
      const auto& n = e.as<JSXNamespacedName>();
      emit_ident(n.ns);
      punct(":");
      return emit_ident(n.name);
    }
    case ExprKind::JSXEmpty: return;
    case ExprKind::JSXElement: return print_jsx_element(*e.as<Box<JSXElement>>());
    case ExprKind::JSXFragment: return print_jsx_fragment(e.as<JSXFragment>());
    case ExprKind::TsTypeAssertion: {
      // `<T>x` is the cast `x as T`.
      const auto& t = e.as<TsTypeAssertion>();
      leading_comments(t.span.lo, false);
      emit_cast_operand(*t.expr);
      space();
      keyword("as");
      const auto* lit = t.expr->get_if<Lit>();
      if (!(lit && lit->is<Null>())) punct("!");
      space();
      return emit_ts_type(*t.type_ann);
    }
    case ExprKind::TsConstAssertion: {
      const auto& c = e.as<TsConstAssertion>();
      leading_comments(c.span.lo, false);
      return emit_expr(*c.expr);
    }
    case ExprKind::TsNonNull: return emit_access_chain(e);
    case ExprKind::TsAs: return emit_ts_as(e.as<TsAsExpr>());
    case ExprKind::TsInstantiation: {
      const auto& i = e.as<TsInstantiation>();
      leading_comments(i.span.lo, false);
      emit_expr(*i.expr);
      return emit_ts_type_args(*i.type_args);
    }
    case ExprKind::TsSatisfies: {
      // A check of the source's types alone: the value is the expression's.
      const auto& s = e.as<TsSatisfiesExpr>();
      leading_comments(s.span.lo, false);
      return emit_expr(*s.expr);
    }
    case ExprKind::PrivateName: return emit_private_name(e.as<PrivateName>());
    case ExprKind::Invalid: {
      const auto& inv = e.as<Invalid>();
      leading_comments(inv.span.lo, false);
      return w_.write_literal("<invalid>", inv.span);
    }
    case ExprKind::ZekIfExpr: return emit_if_stmt(e.as<IfStmt>());
    // Made by the Kotlin passes alone.
    case ExprKind::ObjectOf: unreachable("a Kotlin _zO call in a Swift print");
  }
}

void SwiftEmitter::emit_paren(const ParenExpr& p) { return SharedForms::paren(*this, p); }

void SwiftEmitter::emit_array_lit(const ArrayLit& a) {
  leading_comments(a.span.lo, false);
  mark(a.span.lo);
  const bool zek = zek_array();
  punct(zek ? "ZEKArray(" : "[");
  const bool hole_last = !a.elems.empty() && !a.elems.back();
  emit_list(a.span, a.elems.data(), a.elems.size(), true,
            hole_last ? lf::ArrayElements | lf::ForceTrailingComma : lf::ArrayElements,
            [&](const Opt<ExprOrSpread>& e) {
              if (!e) return;
              emit_expr_or_spread(*e);
              // The comments after an element that no node of it takes (after a closing
              // bracket), up to the next element or the closing bracket.
              if (comments_) comments_held_between(span_of(*e).hi, held_until(a.elems, e, a.span));
            },
            [](const Opt<ExprOrSpread>& e) { return e ? span_of(*e) : SourceSpan(); });
  punct(zek ? ")" : "]");
  return mark(a.span.hi);
}

void SwiftEmitter::emit_unary(const UnaryExpr& u) {
  leading_comments(u.span.lo, false);
  mark(u.span.lo);
  switch (u.op) {
    case UnaryOperator::Minus:
    case UnaryOperator::Plus:
    case UnaryOperator::Bang:
    case UnaryOperator::Tilde:
      // Swift's prefix operators must touch their operand: the comments between them (those
      // held after the operator, and the operand's own) are printed before the operator.
      if (comments_ && !u.span.is_generated()) {
        comments_held_between(SourcePos(u.span.lo.value + 1), span_of(*u.arg).lo);
        leading_comments(span_of(*u.arg).lo, false);
      }
      punct(operator_text(u.op));
      // `!(!x)`, `-(-x)`: the operand's own operator stays apart from this one.
      if (opens_with_operator(*u.arg)) {
        punct("(");
        emit_expr(*u.arg);
        return punct(")");
      }
      if (needs_space_before_operand(u)) space();
      return emit_expr(*u.arg);
    case UnaryOperator::Void:
      // `void <literal>` is the empty value.
      if (u.arg->is<Lit>()) return keyword("()");
      [[fallthrough]];
    case UnaryOperator::Delete:
      keyword(operator_text(u.op));
      if (!config_.minify || expr_starts_with_word_char(*u.arg)) space();
      return emit_expr(*u.arg);
    case UnaryOperator::TypeOf: {
      // `undefined` and `void <literal>` are written as nil and (), whose typeof the runtime
      // cannot tell from a null's or an object's: the source's answer is written instead.
      const Expr* arg = &utils::without_parens(*u.arg);
      const auto* v = arg->get_if<UnaryExpr>();
      if ((arg->is<Ident>() && is_absent_value(*arg)) ||
          (v && v->op == UnaryOperator::Void && v->arg->is<Lit>())) {
        leading_comments(span_of(*arg).lo, false);
        return w_.write_literal("\"undefined\"", span_of(*arg));
      }
      punct("ZEKiOS.typeof");
      const bool paren = u.arg->is<ParenExpr>();
      if (!paren) punct("(");
      emit_expr(*u.arg);
      if (!paren) punct(")");
      return;
    }
  }
}

namespace {

// Swift's standard grouping of the binary operators it is written with, tightest first: shifts
// (not associative), multiplication (`&` among them), addition (`|` and `^` among them), casts,
// `??`, comparison with equality (not associative), `&&`, `||`. `**` and `>>>` are the runtime's
// own operators, printed as they stand: 0, nothing is added around or inside them.
enum class SwiftAssoc : uint8_t { Left, Right, None };
struct SwiftGroup {
  int level;
  SwiftAssoc assoc;
};
constexpr SwiftGroup swift_group(BinaryOperator op) {
  switch (op) {
    case BinaryOperator::LShift:
    case BinaryOperator::RShift: return {10, SwiftAssoc::None};
    case BinaryOperator::Mul:
    case BinaryOperator::Div:
    case BinaryOperator::Mod:
    case BinaryOperator::BitAnd: return {9, SwiftAssoc::Left};
    case BinaryOperator::Add:
    case BinaryOperator::Sub:
    case BinaryOperator::BitOr:
    case BinaryOperator::BitXor: return {8, SwiftAssoc::Left};
    case BinaryOperator::InstanceOf: return {7, SwiftAssoc::Left};
    case BinaryOperator::NullishCoalescing: return {6, SwiftAssoc::Right};
    case BinaryOperator::Lt:
    case BinaryOperator::LtEq:
    case BinaryOperator::Gt:
    case BinaryOperator::GtEq:
    case BinaryOperator::EqEq:
    case BinaryOperator::NotEq:
    case BinaryOperator::EqEqEq:
    case BinaryOperator::NotEqEq: return {5, SwiftAssoc::None};
    case BinaryOperator::LogicalAnd: return {4, SwiftAssoc::Left};
    case BinaryOperator::LogicalOr: return {3, SwiftAssoc::Left};
    case BinaryOperator::ZeroFillRShift:
    case BinaryOperator::Exp:
    case BinaryOperator::In: break;
  }
  return {0, SwiftAssoc::Left};
}

// Whether an operand of `parent` that is itself a `child` operation needs parentheses for Swift
// to read the tree's grouping (the source's own parentheses are kept apart). A `??` in the left
// operand of a `??` is left as it is: either grouping gives the first value that is not nil,
// trying the operands in order.
constexpr bool swift_wraps(BinaryOperator parent, BinaryOperator child, bool left) {
  const SwiftGroup p = swift_group(parent), c = swift_group(child);
  if (p.level == 0 || c.level == 0 || c.level > p.level) return false;
  if (c.level < p.level) return true;
  if (p.assoc == SwiftAssoc::None) return true;
  if (parent == BinaryOperator::NullishCoalescing) return false;
  return left != (p.assoc == SwiftAssoc::Left);
}

// Swift's level of a cast (`as!`, `as?`, `as`, and `is`): below addition, above `??`.
constexpr int kSwiftCastLevel = 7;

// Whether `e` prints as a cast: `x as! T` or `x as? T` (`T.self`, a type used as a value, is no
// cast), seen through the checks that print their operand alone.
bool prints_as_cast(const Expr& e) {
  const Expr* at = &e;
  for (;;) {
    if (const auto* s = at->get_if<TsSatisfiesExpr>()) at = s->expr.get();
    else if (const auto* c = at->get_if<TsConstAssertion>()) at = c->expr.get();
    else break;
  }
  if (at->is<TsTypeAssertion>()) return true;
  const auto* a = at->get_if<TsAsExpr>();
  if (!a) return false;
  const auto* id = a->expr->get_if<Ident>();
  return !(id && id->sym.str() == "GENERIC_TYPE_SELF");
}

// Whether a cast that is an operand of `parent` needs parentheses: under an operator that binds
// tighter than casts (`a + (b as! T)`, `(a as! T) * b`), and on the left of `<` or `<=`, which
// Swift would read as the opening of the cast type's generic arguments (`(a as! T) < b`).
constexpr bool swift_wraps_cast(BinaryOperator parent, bool left) {
  if (swift_group(parent).level > kSwiftCastLevel) return true;
  return left && (parent == BinaryOperator::Lt || parent == BinaryOperator::LtEq);
}

// Whether the operand of a cast needs parentheses: an operation that binds looser than casts
// (`(a < b) as! Bool`, `(s ?? t) as! String`).
bool swift_wraps_cast_operand(const Expr& operand) {
  const auto* b = operand.get_if<BinExpr>();
  if (!b) return false;
  const int level = swift_group(b->op).level;
  return level != 0 && level < kSwiftCastLevel;
}

}  // namespace

void SwiftEmitter::emit_bin_chain(const BinExpr& outer) {
  // Mostly one operator.
  if (!outer.left->is<BinExpr>() && !outer.left->is<ParenExpr>()) {
    leading_comments(outer.span.lo, false);
    mark(outer.span.lo);
    emit_left_operand(outer);
    return emit_bin_expr_trailing(outer);
  }
  // A left-nested chain (a + b + c ..., or ((a << b) << c) << d, whose links stand in
  // parentheses) is printed in a loop: the operands' openings outside in, the innermost left
  // operand, then each operator and right operand inside out. An innermost operand that goes
  // on as a chain of another kind prints the rest of the chain in the loop of emit_spine.
  absl::InlinedVector<BinLink, 16> links;
  append_bin_run(outer, links);
  open_bin_run(links.data(), links.size());
  // The innermost left operand, or a parenthesis holding no chain.
  emit_left_operand(*links.back().bin);
  return close_bin_run(links.data(), links.size());
}

bool SwiftEmitter::left_operand_wraps(const BinExpr& b) {
  return prints_as_cast(*b.left) && swift_wraps_cast(b.op, true);
}

void SwiftEmitter::emit_left_operand(const BinExpr& b) {
  if (!left_operand_wraps(b)) [[likely]] return emit_expr(*b.left);
  punct("(");
  emit_expr(*b.left);
  return punct(")");
}

void SwiftEmitter::open_bin_run(const BinLink* links, size_t count) {
  // A link in parentheses is printed as emit_paren would, its own chain starting afresh inside
  // them.
  uint32_t opened = UINT32_MAX;
  for (size_t i = 0; i < count; ++i) {
    if (const ParenExpr* p = links[i].paren) {
      leading_comments(p->span.lo, false);
      mark(p->span.lo);
      punct("(");
      opened = UINT32_MAX;
    } else if (i > 0 && swift_wraps(links[i - 1].bin->op, links[i].bin->op, true)) {
      // A link Swift would group otherwise than the tree does.
      punct("(");
    }
    const SourcePos lo = links[i].bin->span.lo;
    if (lo.value == opened) continue;
    opened = lo.value;
    leading_comments(lo, false);
    mark(lo);
  }
}

void SwiftEmitter::close_bin_run(const BinLink* links, size_t count) {
  for (size_t i = count; i-- > 0;) {
    emit_bin_expr_trailing(*links[i].bin);
    if (i > 0 && !links[i].paren && swift_wraps(links[i - 1].bin->op, links[i].bin->op, true)) punct(")");
    if (i > 0 && comments_) trailing_comments(links[i].bin->span.hi, true);
    if (const ParenExpr* p = links[i].paren) {
      if (p->span.hi.value != 0) mark(SourcePos(p->span.hi.value - 1));
      punct(")");
      if (comments_) trailing_comments(p->span.hi, true);
    }
  }
}

void SwiftEmitter::emit_bin_expr_trailing(const BinExpr& b) {
  if (comments_) [[unlikely]] comments_held_between(span_of(*b.left).hi, SourcePos(b.op_span.lo.value + 1));
  const bool minify = config_.minify;
  if (!minify) [[likely]] {
    // The blank before the operator and its text in one store, with the operator's points,
    // then the blank after it.
    const TextWord& word = kBinaryWords[static_cast<size_t>(b.op)];
    if (w_.write_marked_word_at(' ', b.op_span.lo, word.bytes, word.size)) [[likely]] {
      mark(b.op_span.hi);
      space();
      return emit_right_operand(b);
    }
  }
  const bool keyword_op = b.op == BinaryOperator::In || b.op == BinaryOperator::InstanceOf;
  const bool bitwise = is_bitwise_op(b.op);
  if (!minify) {
    space();
  } else if (keyword_op ? ends_with_word_char(*b.left)
                        : bitwise || (is_postfix_decrement(*b.left) &&
                                      (b.op == BinaryOperator::Gt || b.op == BinaryOperator::GtEq ||
                                       b.op == BinaryOperator::RShift || b.op == BinaryOperator::ZeroFillRShift))) {
    space();
  }
  mark(b.op_span.lo);
  if (b.op == BinaryOperator::InstanceOf) keyword("is");
  else w_.write_operator(operator_text(b.op));
  mark(b.op_span.hi);
  if (!minify) {
    space();
  } else if (keyword_op ? expr_starts_with_word_char(*b.right) : needs_space_before_rhs(*b.right, b.op) || bitwise) {
    space();
  }
  return emit_right_operand(b);
}

void SwiftEmitter::emit_right_operand(const BinExpr& b) {
  const auto* right = b.right->get_if<BinExpr>();
  const bool wraps =
      right ? swift_wraps(b.op, right->op, false) : prints_as_cast(*b.right) && swift_wraps_cast(b.op, false);
  if (!wraps) [[likely]] return emit_expr(*b.right);
  punct("(");
  emit_expr(*b.right);
  return punct(")");
}

void SwiftEmitter::emit_assign(const AssignExpr& a) {
  // Swift assigns no elements or members by position or name: the print stops at the target.
  if (const auto* target = a.left.get_if<Box<Pat>>()) refuse_destructuring(**target);
  leading_comments(a.span.lo, false);
  emit_pat_or_expr(a.left);
  const std::string_view op = operator_text(a.op);
  if (is_bitwise_assign_op(a.op)) {
    space();
    w_.write_operator(op);
    space();
  } else {
    opt_space();
    w_.write_operator(op);
    opt_space();
  }
  const Expr& right = *a.right;
  if (right.is<ArrowExpr>() || right.is<FnExpr>()) {
    FlagScope init(in_initializer, true);
    return emit_expr(right);
  }
  return emit_expr(right);
}

void SwiftEmitter::emit_computed_prop_name(const ComputedPropName& c) { return SharedForms::computed_prop_name(*this, c); }

void SwiftEmitter::emit_tpl(const Tpl& t) {
  leading_comments(t.span.lo, false);
  mark(t.span.lo);
  // A multi-line string literal: its lines start in column 0 whatever the code's indentation.
  punct("\"\"\"");
  line();
  const uint32_t level = writer_->get_indent();
  (void)writer_->set_indent(0);
  for (size_t i = 0; i < t.quasis.size(); ++i) {
    emit_tpl_element(t.quasis[i]);
    if (i < t.exprs.size()) {
      punct("\\(");
      emit_expr(*t.exprs[i]);
      punct(")");
    }
  }
  line();
  punct("\"\"\"");
  (void)writer_->set_indent(level);
  return mark(t.span.hi);
}

void SwiftEmitter::emit_tagged_tpl_body(const Tpl& t) {
  leading_comments(t.span.lo, false);
  mark(t.span.lo);
  punct("`");
  for (size_t i = 0; i < t.quasis.size(); ++i) {
    const TplElement& q = t.quasis[i];
    w_.write_literal(q.raw.str(), q.span);
    if (i < t.exprs.size()) {
      punct("\\(");
      emit_expr(*t.exprs[i]);
      punct(")");
    }
  }
  punct("`");
  return mark(t.span.hi);
}

void SwiftEmitter::emit_ts_as(const TsAsExpr& a) {
  leading_comments(a.span.lo, false);
  // A type used as a value: T.self.
  if (const auto* id = a.expr->get_if<Ident>(); id && id->sym.str() == "GENERIC_TYPE_SELF") {
    emit_ts_type(*a.type_ann);
    return punct(".self");
  }
  emit_cast_operand(*a.expr);
  space();
  keyword("as");
  const auto* lit = a.expr->get_if<Lit>();
  if (!(lit && lit->is<Null>())) punct(a.optional ? "?" : "!");
  space();
  return emit_ts_type(*a.type_ann);
}

void SwiftEmitter::emit_cast_operand(const Expr& operand) {
  if (!swift_wraps_cast_operand(operand)) [[likely]] return emit_expr(operand);
  punct("(");
  emit_expr(operand);
  return punct(")");
}

}  // namespace zek::codegen::swift
