// Expressions, patterns, calls and JSX.

#include <algorithm>
#include <array>

#include "absl/container/inlined_vector.h"
#include "ast/span.h"
#include "codegen/kotlin/emitter.h"
#include "codegen/list_comments.h"
#include "common/diagnostics.h"
#include "utils/expr_predicates.h"

namespace zek::codegen::kotlin {

using namespace zek::ast;

namespace {

bool usable_pos(uint32_t p) { return p != 0 && p < SourcePos::kReservedStart - 4; }

}  // namespace

// The most common kinds go to their printers with nothing to do afterwards (no trailing
// comments without a comment store), so this step keeps no frame of its own. Every expression
// tells the read-ahead where the walk stands.
void KotlinEmitter::emit_expr(const Expr& e) {
  if (ahead_.due(&e)) [[unlikely]] return emit_expr_reading_ahead(e);
  return emit_expr_here(e);
}

void KotlinEmitter::emit_expr_reading_ahead(const Expr& e) {
  ahead_.advance(&e);
  return emit_expr_here(e);
}

inline void KotlinEmitter::emit_expr_here(const Expr& e) {
  if (stack_guard_.exhausted()) [[unlikely]] too_deep_at(e);
  if (!comments_) [[likely]] {
    switch (e.kind()) {
      case ExprKind::Ident: return emit_value_ident(e.as<Ident>());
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
  } else if (!in_expression_) {
    FlagScope in(in_expression_, true);
    return emit_expr_any(e);
  }
  return emit_expr_any(e);
}

void KotlinEmitter::emit_assertion_chain(const Expr& top) {
  // A chain of them (a as T as U ...) nested to the left: each link's opening outside in, as
  // emit_expr would open it, the innermost operand, then each link's type inside out.
  absl::InlinedVector<const Expr*, 4> links;
  const Expr* operand = &top;
  for (;;) {
    const Expr* inner = nullptr;
    if (const auto* t = operand->get_if<TsAsExpr>()) inner = t->expr.get();
    else if (const auto* t = operand->get_if<TsSatisfiesExpr>()) inner = t->expr.get();
    else break;
    if (!links.empty() && ahead_.due(operand)) ahead_.advance(operand);
    leading_comments(span_of(*operand).lo, false);
    links.push_back(operand);
    operand = inner;
  }
  // Kotlin's casts bind tighter than any of its binary operators: an operation cast as a whole
  // stands in parentheses (`(a + b) as T`). A power is a call and needs none.
  const auto* bin = operand->get_if<BinExpr>();
  const bool wrap = bin && bin->op != BinaryOperator::Exp && links.back()->is<TsAsExpr>();
  if (wrap) punct("(");
  emit_expr(*operand);
  if (wrap) punct(")");
  for (size_t i = links.size(); i-- > 0;) {
    const Expr& link = *links[i];
    // A `satisfies` link prints nothing: it checks the source's types alone, its value is its
    // operand's, and Kotlin has no such word.
    if (const auto* t = link.get_if<TsAsExpr>()) {
      space();
      // The keyword's place in the source: after the operand and its blank. A cast that a pass
      // added has no keyword in the source, and the places after its operand hold other text.
      uint32_t end = span_of(*t->expr).hi.value;
      const bool written = usable_pos(end) && t->span.hi.value >= end + 3;
      if (written) mark(SourcePos(end + 1));
      keyword("as");
      if (written) mark(SourcePos(end + 3));
      if (t->optional) punct("?");
      space();
      emit_ts_type(*t->type_ann);
    }
    // The trailing comments of each inner link, as emit_expr prints them; the top's are its
    // caller's.
    if (i > 0 && comments_) trailing_comments(span_of(link).hi, true);
  }
}

void KotlinEmitter::emit_expr_any(const Expr& e) {
  switch (e.kind()) {
    case ExprKind::This: {
      const auto& t = e.as<ThisExpr>();
      leading_comments(t.span.lo, false);
      if (const Atom* enclosing = enclosing_this_class()) {
        w_.write_keyword("this@" + std::string(enclosing->str()), t.span);
        break;
      }
      w_.write_keyword("this", t.span);
      break;
    }
    case ExprKind::Array: {
      const auto& a = e.as<ArrayLit>();
      // An argument of _zA cannot be left out: a hole has no Kotlin form.
      if (std::ranges::any_of(a.elems, [](const auto& el) { return !el; })) [[unlikely]]
        stop(EmitError{placed("an array literal with a hole cannot be written as Kotlin", a.span.lo)});
      leading_comments(a.span.lo, false);
      mark(a.span.lo);
      punct("_zA(");
      emit_array_elems(a.span, a.elems, lf::ArrayElements);
      punct(")");
      mark(a.span.hi);
      break;
    }
    case ExprKind::Object: emit_object_lit(e.as<ObjectLit>()); break;
    case ExprKind::ObjectOf: emit_object_of_call(e.as<ObjectOfCall>()); break;
    case ExprKind::Fn: emit_fn_expr(e.as<FnExpr>()); break;
    case ExprKind::Unary: emit_unary(e.as<UnaryExpr>()); break;
    case ExprKind::Update: SharedForms::update(*this, e.as<UpdateExpr>()); break;
    case ExprKind::Bin: emit_bin_chain(e.as<BinExpr>()); break;
    case ExprKind::Assign: emit_assign(e.as<AssignExpr>()); break;
    case ExprKind::Member: emit_access_chain(e); break;
    case ExprKind::SuperProp: {
      const auto& s = e.as<SuperPropExpr>();
      leading_comments(s.span.lo, false);
      mark(s.span.lo);
      w_.write_keyword("super", s.obj.span);
      if (const auto* c = s.prop.get_if<ComputedPropName>()) {
        emit_computed_prop_name(*c);
      } else {
        const auto& id = s.prop.as<Ident>();
        if (id.span.lo.value != 0) leading_comments(id.span.lo, true);
        punct(".");
        emit_ident(id);
      }
      mark(s.span.hi);
      break;
    }
    case ExprKind::Cond: SharedForms::cond(*this, e.as<CondExpr>()); break;
    case ExprKind::Call: emit_access_chain(e); break;
    case ExprKind::New: emit_new(e.as<NewExpr>(), true); break;
    case ExprKind::Seq: {
      // Kotlin has no comma operator: a sequence read as a value is a run block of its steps,
      // whose value is the last one (the passes make the steps of a sequence statement
      // statements of their own).
      const auto& s = e.as<SeqExpr>();
      leading_comments(s.span.lo, false);
      mark(s.span.lo);
      punct(by_minify("run{", "run { "));
      for (size_t i = 0; i < s.exprs.size(); ++i) {
        if (i > 0) {
          punct(by_minify(";", "; "));
        }
        emit_expr(*s.exprs[i]);
      }
      punct(by_minify("}", " }"));
      mark(s.span.hi);
      break;
    }
    case ExprKind::Ident: emit_value_ident(e.as<Ident>()); break;
    case ExprKind::Lit: emit_lit(e.as<Lit>()); break;
    case ExprKind::Tpl: emit_tpl(e.as<Tpl>()); break;
    case ExprKind::TaggedTpl: {
      const auto& t = e.as<TaggedTpl>();
      leading_comments(t.span.lo, false);
      mark(t.span.lo);
      if (const auto* n = t.tag->get_if<NewExpr>()) emit_new(*n, false);
      else emit_expr(*t.tag);
      if (t.type_params) emit_ts_type_args(**t.type_params);
      emit_backtick_tpl(*t.tpl);
      mark(t.span.hi);
      break;
    }
    case ExprKind::Arrow: emit_arrow(e.as<ArrowExpr>()); break;
    case ExprKind::Class: emit_class_expr(e.as<ClassExpr>()); break;
    case ExprKind::Yield: {
      const auto& y = e.as<YieldExpr>();
      leading_comments(y.span.lo, false);
      mark(y.span.lo);
      keyword("yield");
      if (y.delegate) w_.write_operator("*");
      if (y.arg) {
        bool sp = y.delegate ? !config_.minify : (!config_.minify || starts_with_alnum(**y.arg));
        if (sp) space();
        emit_expr(**y.arg);
      }
      break;
    }
    case ExprKind::MetaProp: {
      const auto& m = e.as<MetaPropExpr>();
      leading_comments(m.span.lo, false);
      mark(m.span.lo);
      keyword(operator_text(m.kind));
      break;
    }
    case ExprKind::Await: {
      const auto& a = e.as<AwaitExpr>();
      leading_comments(a.span.lo, false);
      mark(a.span.lo);
      punct("await(");
      emit_expr(*a.arg);
      punct(")");
      break;
    }
    case ExprKind::Paren: emit_paren(e.as<ParenExpr>()); break;
    case ExprKind::JSXMember: print_qualified_name(e.as<JSXMemberExpr>()); break;
    case ExprKind::JSXNamespacedName: {
      const auto& n = e.as<JSXNamespacedName>();
      emit_ident(n.ns);
      punct(":");
      emit_ident(n.name);
      break;
    }
    case ExprKind::JSXEmpty: break;
    case ExprKind::JSXElement: print_jsx_element(*e.as<Box<JSXElement>>()); break;
    case ExprKind::JSXFragment: print_jsx_fragment(e.as<JSXFragment>()); break;
    case ExprKind::TsTypeAssertion: {
      const auto& t = e.as<TsTypeAssertion>();
      // `<T>x` binds as a prefix operator does, Kotlin's cast looser than one: `(x as T)`.
      leading_comments(t.span.lo, false);
      punct("(");
      emit_expr(*t.expr);
      space();
      keyword("as");
      space();
      emit_ts_type(*t.type_ann);
      punct(")");
      break;
    }
    case ExprKind::TsConstAssertion: {
      const auto& t = e.as<TsConstAssertion>();
      leading_comments(t.span.lo, false);
      emit_expr(*t.expr);
      break;
    }
    case ExprKind::TsNonNull: emit_chain_across(e); break;
    case ExprKind::TsAs: emit_assertion_chain(e); break;
    case ExprKind::TsInstantiation: {
      const auto& t = e.as<TsInstantiation>();
      leading_comments(t.span.lo, false);
      emit_expr(*t.expr);
      leading_comments(t.type_args->span.lo, false);
      // The type an `is` test reads has its arguments erased to star projections: the JVM
      // cannot test for any other.
      punct("<");
      emit_ts_type_arg_list(t.type_args->span, t.type_args->params);
      punct(">");
      break;
    }
    case ExprKind::TsSatisfies: emit_assertion_chain(e); break;
    case ExprKind::PrivateName: emit_private_name(e.as<PrivateName>()); break;
    case ExprKind::OptChain: emit_chain_across(e); break;
    case ExprKind::Invalid: {
      const auto& i = e.as<Invalid>();
      leading_comments(i.span.lo, false);
      w_.write_literal("<invalid>", i.span);
      break;
    }
    case ExprKind::ZekIfExpr: emit_if_stmt(e.as<IfStmt>()); break;
  }
  if (comments_) trailing_comments(span_of(e).hi, true);
}

void KotlinEmitter::emit_assign(const AssignExpr& a) {
  leading_comments(a.span.lo, false);
  emit_assign_target(a.left);
  bool always = a.op == AssignOperator::To || a.op == AssignOperator::BitAndAssign ||
                a.op == AssignOperator::BitOrAssign || a.op == AssignOperator::BitXorAssign ||
                a.op == AssignOperator::LShiftAssign || a.op == AssignOperator::RShiftAssign ||
                a.op == AssignOperator::ZeroFillRShiftAssign;
  if (always || !config_.minify) space();
  w_.write_operator(operator_text(a.op));
  if (always || !config_.minify) space();
  return emit_expr(*a.right);
}

void KotlinEmitter::emit_paren(const ParenExpr& p) {
  w_.commit_pending_semi();
  return SharedForms::paren(*this, p);
}

// Kotlin has one absent value where the source has two: `undefined` and `void x` are written
// as null and Unit, whose typeof the runtime cannot tell from the typeof of a null or an
// object. Where the operand is plainly one of them the source's answer is written instead,
// after the effects of a `void` operand that has any.
bool KotlinEmitter::emit_typeof_absent(const UnaryExpr& u) {
  const Expr* arg = &utils::without_parens(*u.arg);
  if (const auto* id = arg->get_if<Ident>()) {
    if (id->sym != undefined_atom_ || undefined_is_bound()) return false;
    if (comments_) leading_comments(id->span.lo, false);
    w_.write_literal("\"undefined\"", id->span);
    return true;
  }
  const auto* v = arg->get_if<UnaryExpr>();
  if (!v || v->op != UnaryOperator::Void) return false;
  const Expr* operand = &utils::without_parens(*v->arg);
  if (operand->is<Lit>()) {
    if (comments_) leading_comments(span_of(*operand).lo, false);
    w_.write_literal("\"undefined\"", v->span);
    return true;
  }
  // As `void` itself is written, with the answer in place of Unit.
  const ExprKind k = v->arg->kind();
  const bool parens = k != ExprKind::Ident && k != ExprKind::Member && k != ExprKind::Call &&
                      k != ExprKind::Paren && k != ExprKind::This;
  if (parens) punct("(");
  emit_expr(*v->arg);
  if (parens) punct(")");
  punct(by_minify(".let{", ".let { "));
  w_.write_literal("\"undefined\"", SourceSpan());
  punct(by_minify("}", " }"));
  return true;
}

// The operand of a `void` run for its effects, then `tail` giving the value. `.let` binds
// tighter than any operator, so an operand that is no name, member, call or group of its own is
// held in parentheses.
void KotlinEmitter::emit_void_operand(const UnaryExpr& u, std::string_view tail) {
  const ExprKind k = u.arg->kind();
  const bool parens = k != ExprKind::Ident && k != ExprKind::Member && k != ExprKind::Call &&
                      k != ExprKind::Paren && k != ExprKind::This;
  if (parens) punct("(");
  emit_expr(*u.arg);
  if (parens) punct(")");
  punct(tail);
}

void KotlinEmitter::emit_unary(const UnaryExpr& u) {
  leading_comments(u.span.lo, false);
  mark(u.span.lo);
  switch (u.op) {
    case UnaryOperator::TypeOf: {
      if (emit_typeof_absent(u)) return;
      punct("ZEKAndroid.`typeof`");
      bool parens = !u.arg->is<ParenExpr>();
      if (parens) punct("(");
      if (needs_space_before_operand(u)) space();
      emit_expr(*u.arg);
      if (parens) punct(")");
      return;
    }
    case UnaryOperator::Void: {
      if (u.arg->is<Lit>()) return keyword("Unit");
      // Kotlin has no `void`: the operand is run for its effects and the value is Unit, as the
      // literal's is.
      return emit_void_operand(u, by_minify(".let{Unit}", ".let { Unit }"));
    }
    case UnaryOperator::Delete:
      keyword(operator_text(u.op));
      if (!config_.minify || needs_space_before_operand(u)) space();
      return emit_expr(*u.arg);
    default:
      punct(operator_text(u.op));
      // The comments held after the operator (a line comment on its line), where no node starts.
      if (comments_ && !u.span.is_generated()) comments_held_between(SourcePos(u.span.lo.value + 1), span_of(*u.arg).lo);
      if (needs_space_before_operand(u)) space();
      return emit_expr(*u.arg);
  }
}

// Kotlin has no power operator: a ** b is the runtime's Math.pow(a, b), a call, which holds
// its operands apart from whatever surrounds it.
void KotlinEmitter::emit_power(const BinExpr& b) {
  leading_comments(b.span.lo, false);
  mark(b.span.lo);
  punct("Math.pow(");
  emit_expr(*b.left);
  punct(by_minify(",", ", "));
  emit_expr(*b.right);
  return punct(")");
}

namespace {

// Kotlin's grouping of the binary operators it is written with, tightest first: multiplicative,
// additive, the infix words (one level for shifts and bit operations alike), `?:`, `in` and
// `is`, comparison, equality, `&&`, `||`; all group to the left. A power is a call, tighter
// than any of them.
constexpr int kotlin_level(BinaryOperator op) {
  switch (op) {
    case BinaryOperator::Exp: return 11;
    case BinaryOperator::Mul:
    case BinaryOperator::Div:
    case BinaryOperator::Mod: return 10;
    case BinaryOperator::Add:
    case BinaryOperator::Sub: return 9;
    case BinaryOperator::LShift:
    case BinaryOperator::RShift:
    case BinaryOperator::ZeroFillRShift:
    case BinaryOperator::BitAnd:
    case BinaryOperator::BitOr:
    case BinaryOperator::BitXor: return 8;
    case BinaryOperator::NullishCoalescing: return 7;
    case BinaryOperator::In:
    case BinaryOperator::InstanceOf: return 6;
    case BinaryOperator::Lt:
    case BinaryOperator::LtEq:
    case BinaryOperator::Gt:
    case BinaryOperator::GtEq: return 5;
    case BinaryOperator::EqEq:
    case BinaryOperator::NotEq:
    case BinaryOperator::EqEqEq:
    case BinaryOperator::NotEqEq: return 4;
    case BinaryOperator::LogicalAnd: return 3;
    case BinaryOperator::LogicalOr: return 2;
  }
  return 0;
}

// Whether an operand of `parent` that is itself a `child` operation needs parentheses for Kotlin
// to read the tree's grouping: the source's parentheses are kept apart, so this is about
// JavaScript's levels and Kotlin's differing.
constexpr bool kotlin_wraps(BinaryOperator parent, BinaryOperator child, bool left) {
  const int p = kotlin_level(parent), c = kotlin_level(child);
  return c < p || (c == p && !left);
}

}  // namespace

void KotlinEmitter::emit_bin_chain(const BinExpr& outer) {
  if (outer.op == BinaryOperator::Exp) return emit_power(outer);
  // The left spine of a chain is followed with a loop: a chain of any length costs one
  // frame for the operators and one per nested operand (a power among them is an operand).
  // The operators are kept on the stack; a longer chain goes on in heap room.
  if (!outer.left->is<BinExpr>()) {
    // Mostly a single operator: nothing to gather.
    leading_comments(outer.span.lo, false);
    mark(outer.span.lo);
    emit_left_operand(outer);
    return emit_bin_expr_trailing(outer);
  }
  absl::InlinedVector<const BinExpr*, 16> chain;
  for (const BinExpr* cur = &outer; cur && cur->op != BinaryOperator::Exp; cur = cur->left->get_if<BinExpr>())
    chain.push_back(cur);
  const size_t count = chain.size();
  const BinExpr* const* const links = chain.data();
  leading_comments(outer.span.lo, false);
  mark(outer.span.lo);
  // A link Kotlin would not group as the tree does stands in parentheses: their openings go
  // before the first leaf, outside in, each closing after its link's right operand.
  for (size_t i = 1; i < count; ++i)
    if (kotlin_wraps(links[i - 1]->op, links[i]->op, true)) punct("(");
  emit_left_operand(*links[count - 1]);
  for (size_t i = count; i-- > 0;) {
    emit_bin_expr_trailing(*links[i]);
    if (i > 0 && kotlin_wraps(links[i - 1]->op, links[i]->op, true)) punct(")");
  }
}

void KotlinEmitter::emit_left_operand(const BinExpr& b) {
  // Kotlin reads a `<` after a cast's type as the opening of the type's arguments (a
  // `satisfies` around the cast prints nothing).
  const Expr* left = b.left.get();
  if (b.op == BinaryOperator::Lt)
    while (const auto* s = left->get_if<TsSatisfiesExpr>()) left = s->expr.get();
  const bool wrap = b.op == BinaryOperator::Lt && left->is<TsAsExpr>();
  if (wrap) punct("(");
  emit_expr(*b.left);
  if (wrap) punct(")");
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

void KotlinEmitter::emit_bin_expr_trailing(const BinExpr& b) {
  if (comments_) [[unlikely]] comments_held_between(span_of(*b.left).hi, SourcePos(b.op_span.lo.value + 1));
  if (!config_.minify) [[likely]] {
    // The blank before the operator and its text in one store, with the operator's points,
    // then the blank after it.
    const OperatorWord& word = kBinaryWords[static_cast<size_t>(b.op)];
    if (w_.write_marked_word_at(' ', b.op_span.lo, word.bytes, word.size)) [[likely]] {
      w_.add_source_pos(b.op_span.hi);
      space();
      return emit_right_operand(b);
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
  if (before) space();
  if (b.op == BinaryOperator::InstanceOf) w_.write_between(b.op_span.lo, "is", b.op_span.hi);
  else if (b.op == BinaryOperator::NullishCoalescing) w_.write_between(b.op_span.lo, "?:", b.op_span.hi);
  else w_.write_operator_between(b.op_span.lo, operator_text(b.op), b.op_span.hi);
  bool after = !config_.minify;
  if (config_.minify) {
    if (is_in_or_instanceof(b.op)) after = starts_with_alnum(*b.right);
    else after = needs_space_before_rhs(*b.right, b.op);
    after = after || is_bitwise(b.op);
  }
  if (after) space();
  return emit_right_operand(b);
}

void KotlinEmitter::emit_right_operand(const BinExpr& b) {
  const auto* right = b.right->get_if<BinExpr>();
  if (!right || !kotlin_wraps(b.op, right->op, false)) [[likely]] return emit_expr(*b.right);
  punct("(");
  emit_expr(*b.right);
  return punct(")");
}

void KotlinEmitter::emit_assign_target(const AssignLeft& t) {
  if (const auto* p = t.get_if<Box<Pat>>()) return emit_pat(**p);
  return emit_expr(*t.as<Box<Expr>>());
}

void KotlinEmitter::emit_array_elems(SourceSpan owner, const List<Opt<ExprOrSpread>>& elems, uint32_t format) {
  return emit_list(owner, elems.data(), elems.size(), true, format,
                   [&](const Opt<ExprOrSpread>& e) {
                     if (!e) return;
                     emit_expr_or_spread(*e);
                     // The comments after an element that no node of it takes (after a closing
                     // bracket), up to the next element or the closing bracket.
                     if (comments_) comments_held_between(span_of(*e).hi, held_until(elems, e, owner));
                   },
                   [](const Opt<ExprOrSpread>& e) { return e ? span_of(*e) : SourceSpan(); });
}

void KotlinEmitter::emit_pat_list(SourceSpan owner, const List<Pat>& pats) {
  return emit_list(owner, pats.data(), pats.size(), true, lf::Parameters,
                   [&](const Pat& p) { return emit_pat(p); }, [](const Pat& p) { return span_of(p); });
}

void KotlinEmitter::emit_spread_element(const SpreadElement& s) {
  SourceSpan sp = span_of(s);
  leading_comments(sp.lo, false);
  mark(sp.lo);
  punct("...");
  emit_expr(*s.expr);
  return mark(sp.hi);
}

void KotlinEmitter::emit_computed_prop_name(const ComputedPropName& c) { return SharedForms::computed_prop_name(*this, c); }

void KotlinEmitter::emit_prop_name(const PropKey& k) {
  switch (k.kind()) {
    case PropKeyKind::Ident: return emit_ident(k.as<Ident>());
    case PropKeyKind::Str: return emit_str_lit(k.as<Str>());
    case PropKeyKind::Num: return emit_num_lit(k.as<Number>());
    case PropKeyKind::Computed: return emit_computed_prop_name(k.as<ComputedPropName>());
    case PropKeyKind::BigInt: return emit_bigint_lit(k.as<BigInt>());
  }
}

void KotlinEmitter::emit_new(const NewExpr& n, bool ignore_empty_args) {
  SharedForms::new_callee(*this, n, lf::TypeArguments);
  const auto* paren = n.callee->get_if<ParenExpr>();
  bool class_alone = paren && paren->expr->is<ClassExpr>();
  if (n.args && !class_alone && !(config_.minify && n.args->empty() && ignore_empty_args)) {
    punct("(");
    // The comments held after the `(` (or, with no arguments, before the `)`), where no node
    // starts.
    if (comments_)
      comments_held_between(span_of(*n.callee).hi, n.args->empty() ? n.span.hi : span_of(n.args->front()).lo);
    emit_expr_or_spreads(n.span, *n.args, lf::NewArguments);
    punct(")");
  } else if (!n.args && !class_alone) {
    // `new Foo` makes an instance as `new Foo()` does; the bare name would be the class.
    punct("()");
  }
  if (!ignore_empty_args && comments_) trailing_comments(n.span.hi, true);
}

void KotlinEmitter::emit_tpl(const Tpl& t) {
  if (t.quasis.size() != t.exprs.size() + 1) unreachable("template without one more quasi than expressions");
  leading_comments(t.span.lo, false);
  mark(t.span.lo);
  punct("\"\"\"");
  for (size_t i = 0; i < t.quasis.size() + t.exprs.size(); ++i) {
    if (i % 2 == 0) {
      emit_tpl_element(t.quasis[i / 2]);
    } else {
      punct("${");
      emit_expr(*t.exprs[(i - 1) / 2]);
      punct("}");
    }
  }
  punct("\"\"\"");
  return mark(t.span.hi);
}

void KotlinEmitter::emit_backtick_tpl(const Tpl& t) {
  if (t.quasis.size() != t.exprs.size() + 1) unreachable("template without one more quasi than expressions");
  leading_comments(t.span.lo, false);
  mark(t.span.lo);
  punct("`");
  for (size_t i = 0; i < t.quasis.size() + t.exprs.size(); ++i) {
    if (i % 2 == 0) {
      const auto& q = t.quasis[i / 2];
      mark(q.span.lo);
      w_.write_literal(q.raw.str(), SourceSpan());
      mark(q.span.hi);
    } else {
      punct("${");
      emit_expr(*t.exprs[(i - 1) / 2]);
      punct("}");
    }
  }
  punct("`");
  return mark(t.span.hi);
}

void KotlinEmitter::emit_arrow(const ArrowExpr& a) {
  leading_comments(a.span.lo, false);
  mark(a.span.lo);
  if (in_inline_fn || a.is_async) return emit_arrow_lambda(a);
  if (a.is_generator) punct("*");
  punct("fun");
  if (a.type_params) emit_ts_type_param_decl(**a.type_params);
  bool parens = !(config_.minify && a.params.size() == 1 && a.params[0].is<BindingIdent>());
  if (parens) punct("(");
  emit_pat_list(a.span, a.params);
  if (parens) punct(")");
  if (a.return_type) {
    punct(by_minify(":", ": "));
    emit_ts_type_ann(**a.return_type);
    opt_space();
  }
  const ResultScope result(*this, &a.return_type);
  if (const auto* b = a.body->get_if<BlockStmt>()) return emit_block_stmt(*b);
  // An expression body: Kotlin infers the result from it.
  if (!a.return_type) opt_space();
  punct("=");
  opt_space();
  w_.increase_indent();
  emit_expr(*a.body->as<Box<Expr>>());
  return w_.decrease_indent();
}

// An else-if chain is printed link by link in a loop, so a chain of any length costs the
// stack of one link; each link is closed afterwards as the statement printer would close it.
void KotlinEmitter::emit_if_stmt(const IfStmt& first) {
  const IfStmt* s = &first;
  std::vector<const IfStmt*> open_links;  // links whose else is the next link, outermost first
  for (;;) {
    leading_comments(s->span.lo, false);
    w_.commit_pending_semi();
    mark(s->span.lo);
    keyword(by_minify("if(", "if ("));
    emit_expr(*s->test);
    // The comments held between the test and the branch (those after a conditional's `?`, which
    // the `if` was made of, or after the `)`), where no node starts.
    if (holds_comments_between(span_of(*s->test).hi, SharedForms::branch_start(*s->cons))) {
      punct(")");
      comments_held_between(span_of(*s->test).hi, SharedForms::branch_start(*s->cons));
    } else {
      punct(by_minify(")", ") "));
    }
    bool saved_cons = in_if_consequent, saved_else = if_has_else;
    in_if_consequent = true;
    if_has_else = s->alt.has_value();
    emit_stmt_in(*s->cons);
    in_if_consequent = saved_cons;
    if_has_else = saved_else;
    if (!s->alt) break;
    const Stmt& alt = **s->alt;
    if (s->cons->is<BlockStmt>() && !config_.minify) space();
    // "else" stands for the start of its branch; the branch's end is recorded where the
    // branch ends, not here, where it would send the text between "else" and the branch to
    // the end of the whole if.
    mark(span_of(alt).lo);
    keyword("else");
    // Likewise between the branches (after a conditional's `:`, or the `else`).
    if (holds_comments_between(SharedForms::branch_end(*s->cons), SharedForms::branch_start(alt)))
      comments_held_between(SharedForms::branch_end(*s->cons), SharedForms::branch_start(alt));
    else if (!config_.minify || stmt_starts_with_alnum(alt))
      space();
    if (const auto* next = alt.get_if<IfStmt>()) {
      open_links.push_back(s);
      s = next;
      continue;
    }
    emit_stmt_in(alt);
    break;
  }
  mark(s->span.hi);
  for (auto it = open_links.rbegin(); it != open_links.rend(); ++it) {
    const Stmt& inner = **(*it)->alt;
    if (comments_) trailing_comments(span_of(inner).hi, true);
    if (!config_.minify) line();
    mark((*it)->span.hi);
  }
}

void KotlinEmitter::emit_pat(const Pat& p) {
  if (stack_guard_.exhausted()) [[unlikely]] too_deep_at(p);
  // A name without a comment store has nothing after it: no frame here.
  if (!comments_ && p.kind() == PatKind::Ident) [[likely]] return emit_binding_ident(p.as<BindingIdent>());
  switch (p.kind()) {
    case PatKind::Ident: emit_binding_ident(p.as<BindingIdent>()); break;
    case PatKind::Array: emit_array_pat(p.as<ArrayPat>()); break;
    case PatKind::Rest: emit_rest_pat(p.as<RestPat>()); break;
    case PatKind::Object: emit_object_pat(p.as<ObjectPat>()); break;
    case PatKind::Assign: emit_assign_pat(p.as<AssignPat>()); break;
    case PatKind::Invalid: w_.write_literal("<invalid>", p.as<Invalid>().span); break;
    case PatKind::Expr: emit_expr(*p.as<Box<Expr>>()); break;
  }
  if (comments_) trailing_comments(span_of(p).hi, true);
}

template <typename P>
void KotlinEmitter::emit_pat_annotation(const P& p) {
  if (!p.type_ann) return;
  punct(": ");
  emit_ts_type_ann(**p.type_ann);
  if (p.optional) punct("?");
}

void KotlinEmitter::emit_array_pat(const ArrayPat& p) {
  SharedForms::array_pat_elems(*this, p, lf::ArrayPatElements);
  emit_pat_annotation(p);
  return mark(p.span.hi);
}

void KotlinEmitter::emit_object_pat(const ObjectPat& p) {
  leading_comments(p.span.lo, false);
  mark(p.span.lo);
  punct("{");
  auto print = [&](const ObjectPatItem& item) -> void {
    switch (item.kind()) {
      case ObjectPatItemKind::KeyValue: {
        const auto& kv = item.as<KeyValuePatProp>();
        SourceSpan sp = span_of(kv);
        leading_comments(sp.lo, false);
        mark(sp.lo);
        emit_prop_name(kv.key);
        punct(by_minify(":", ": "));
        emit_pat(*kv.value);
        opt_space();
        return mark(sp.hi);
      }
      case ObjectPatItemKind::Assign: return SharedForms::assign_pat_prop(*this, item.as<AssignPatProp>());
      case ObjectPatItemKind::Rest: return emit_rest_pat(item.as<RestPat>());
    }
    return;
  };
  emit_list(p.span, p.props.data(), p.props.size(), true, lf::ObjectPatMembers, print,
            [](const ObjectPatItem& i) { return span_of(i); });
  punct("}");
  emit_pat_annotation(p);
  return mark(p.span.hi);
}

// ---- the frame's hooks

void KotlinEmitter::print_ident(const Ident& id) { return emit_ident(id); }
void KotlinEmitter::print_expr(const Expr& e) { return emit_expr(e); }
void KotlinEmitter::print_stmt(const Stmt& s) { return emit_stmt_in(s); }
void KotlinEmitter::print_for_init(const ForInit& i) { return emit_for_init(i); }
void KotlinEmitter::print_ts_type(const TsType& t) { return emit_ts_type(t); }
void KotlinEmitter::print_lit(const Lit& lit) { return emit_lit(lit); }
void KotlinEmitter::print_spread(const SpreadElement& s) { return emit_spread_element(s); }

void KotlinEmitter::print_jsx_attrs(const JSXOpeningElement& o) {
  return emit_list(o.span, o.attrs.data(), o.attrs.size(), true, lf::JsxAttributes,
                   [&](const JSXAttrItem& item) { return print_jsx_attr(item); },
                   [](const JSXAttrItem& i) { return span_of(i); });
}

void KotlinEmitter::print_jsx_children(SourceSpan owner, const List<JSXChild>& children) {
  return emit_list(owner, children.data(), children.size(), true, lf::JsxChildren,
                   [&](const JSXChild& c) { return print_jsx_child(c); },
                   [](const JSXChild& c) { return span_of(c); });
}

}  // namespace zek::codegen::kotlin
