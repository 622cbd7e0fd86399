// Chains: member access, calls and the other kinds printed operand first, in loops, and the
// expression step that sends every expression to its printer. (A file of their own: these are
// the printer's hottest steps, and the compiler inlines the writer's appends into them only
// while their unit stays small.)
#include <array>
#include <vector>

#include "ast/span.h"
#include "codegen/js/emitter.h"
#include "codegen/js/spacing.h"

namespace zek::codegen {

using namespace zek::ast;

// ---- chains
// Many kinds print one operand first and the rest after it: member access, calls, optional
// chains, tagged templates, postfix updates, binary operators, and non-null and type
// assertions. A left-nested
// run of them (a.b.c(d).e, a + b + c) is printed in a loop: the openings of the run from the
// outside in, its innermost operand, then the rest of each node from the inside out, so that
// the length of the run never turns into stack depth.

namespace {
// The operand a chain node begins with, when that operand is printed the ordinary way; null
// for other kinds and for operands printed in a form of their own (a new expression kept
// with its parentheses, a number that may need a second dot, super and import).
[[gnu::always_inline]] inline const Expr* chain_head(const Expr& e) {
  switch (e.kind()) {
    case Expr::Kind::Member: {
      const Expr& obj = *e.as<MemberExpr>().obj;
      if (obj.is<NewExpr>() || (obj.is<Lit>() && obj.as<Lit>().is<Number>())) return nullptr;
      return &obj;
    }
    case Expr::Kind::Call: {
      const CallTarget& c = e.as<CallExpr>().callee;
      if (!c.is<Box<Expr>>() || c.as<Box<Expr>>()->is<NewExpr>()) return nullptr;
      return c.as<Box<Expr>>().get();
    }
    case Expr::Kind::OptChain: {
      const OptChainTarget& b = *e.as<OptChainExpr>().base;
      if (const auto* call = b.get_if<OptCall>()) return call->callee.get();
      const Expr& obj = *b.as<MemberExpr>().obj;
      return obj.is<NewExpr>() ? nullptr : &obj;
    }
    case Expr::Kind::Update: return e.as<UpdateExpr>().arg.get();
    case Expr::Kind::Bin: return e.as<BinExpr>().left.get();
    case Expr::Kind::TaggedTpl: {
      const Expr& tag = *e.as<TaggedTpl>().tag;
      return tag.is<NewExpr>() ? nullptr : &tag;
    }
    // Forms that print their operand last but for a closing mark: a run of them nests as
    // deeply as the run is long.
    case Expr::Kind::Unary: return e.as<UnaryExpr>().arg.get();
    case Expr::Kind::Await: return e.as<AwaitExpr>().arg.get();
    case Expr::Kind::Paren: return e.as<ParenExpr>().expr.get();
    case Expr::Kind::TsTypeAssertion: return e.as<TsTypeAssertion>().expr.get();
    case Expr::Kind::Cond: return e.as<CondExpr>().alt.get();
    case Expr::Kind::Yield: {
      const YieldExpr& y = e.as<YieldExpr>();
      return y.arg ? y.arg->get() : nullptr;
    }
    case Expr::Kind::Arrow: {
      const ArrowBody& body = *e.as<ArrowExpr>().body;
      return body.is<Box<Expr>>() ? body.as<Box<Expr>>().get() : nullptr;
    }
    case Expr::Kind::TsNonNull: return e.as<TsNonNullExpr>().expr.get();
    case Expr::Kind::TsAs: return e.as<TsAsExpr>().expr.get();
    case Expr::Kind::TsSatisfies: return e.as<TsSatisfiesExpr>().expr.get();
    case Expr::Kind::TsConstAssertion: return e.as<TsConstAssertion>().expr.get();
    case Expr::Kind::TsInstantiation: return e.as<TsInstantiation>().expr.get();
    default: return nullptr;
  }
}
// A member access by name on a name or `this` (a.b, this.b): most member accesses, printed
// whole by emit_name_member.
[[gnu::always_inline]] inline bool is_name_member(const Expr& e) {
  if (e.kind() != Expr::Kind::Member) return false;
  const MemberExpr& m = e.as<MemberExpr>();
  const Expr::Kind k = m.obj->kind();
  return m.prop.is<Ident>() && (k == Expr::Kind::Ident || k == Expr::Kind::This);
}

// The operand a chain is printed down to: a member access by name on a name or `this` is
// printed whole, as one operand, in the order the chain would print its parts.
[[gnu::always_inline]] inline const Expr* chain_operand(const Expr& e) {
  return is_name_member(e) ? nullptr : chain_head(e);
}

// `this` held in a word, its first byte the lowest.
constexpr uint64_t kThisWord = uint64_t('t') | uint64_t('h') << 8 | uint64_t('i') << 16 | uint64_t('s') << 24;

// The runs a print meets are short: their nodes are kept in the step's own frame up to this
// length, and longer ones on the printer's stack.
constexpr size_t kShortChain = 8;
}  // namespace

// Names, `this`, literals and member accesses by name on them are most of the expressions
// printed: without comments they go straight to their printers, through a step that keeps no
// frame of its own. Every expression tells the read-ahead where the walk stands.
void JsEmitter::emit_expr(const Expr& e) {
  if (ahead_.due(&e)) [[unlikely]] return emit_expr_reading_ahead(e);
  return emit_expr_here(e);
}

void JsEmitter::emit_expr_reading_ahead(const Expr& e) {
  ahead_.advance(&e);
  return emit_expr_here(e);
}

inline void JsEmitter::emit_expr_here(const Expr& e) {
  if (!comments_) [[likely]] {
    switch (e.kind()) {
      case Expr::Kind::Ident: return emit_ident(e.as<Ident>());
      case Expr::Kind::This: wr_.write_keyword("this", e.as<ThisExpr>().span); return;
      case Expr::Kind::Lit: return emit_lit(e.as<Lit>());
      case Expr::Kind::Member:
        if (is_name_member(e)) return emit_name_member(e.as<MemberExpr>());
        break;
      default: break;
    }
  }
  return emit_expr_any(e);
}

// What the chain step prints for a.b or this.b without comments: the start, the object, the
// dot and the name, the end.
void JsEmitter::emit_name_member(const MemberExpr& m) {
  const Expr& obj = *m.obj;
  if (const Ident* o = obj.get_if<Ident>()) {
    // The name's own point at the same place and position stands for the access's start.
    if (o->span.lo != m.span.lo) record(m.span.lo);
    const Atom& sym = o->sym;
    if (o->optional || !plain_word(sym) ||
        !wr_.write_word_at(o->span.lo, sym.inline_bytes(), sym.inline_size())) [[unlikely]] {
      emit_ident(*o);
    }
  } else {
    record(m.span.lo);
    const SourceSpan span = obj.as<ThisExpr>().span;
    if (span.lo == m.span.lo) [[likely]] {
      // Its start is the point just recorded: the word, and its end.
      wr_.write_word(kThisWord, 4);
      record(span.hi);
    } else {
      wr_.write_keyword("this", span);
    }
  }
  const Ident& id = m.prop.as<Ident>();
  const Atom& sym = id.sym;
  if (id.optional || !plain_word(sym) ||
      !wr_.write_marked_word_at('.', id.span.lo, sym.inline_bytes(), sym.inline_size())) [[unlikely]] {
    punct(".");
    emit_ident(id);
  }
  return record(m.span.hi);
}

// The rest of a chain node: a member access by name without comments (most of them) is its
// dot, the name and its end, here; any other through emit_chain_close.
[[gnu::always_inline]] inline void JsEmitter::close_chain_node(const Expr& e) {
  if (const MemberExpr* m = e.get_if<MemberExpr>(); m && !comments_) {
    if (const Ident* id = m->prop.get_if<Ident>()) [[likely]] {
      // A short name goes with its dot in one store.
      const Atom& sym = id->sym;
      if (id->optional || !plain_word(sym) ||
          !wr_.write_marked_word_at('.', id->span.lo, sym.inline_bytes(), sym.inline_size())) [[unlikely]] {
        punct(".");
        emit_ident(*id);
      }
      return record(m->span.hi);
    }
  }
  return emit_chain_close(e, false);
}

// Every expression that emit_expr does not print itself: a chain node, through emit_chain;
// any other kind through emit_expr_node.
void JsEmitter::emit_expr_any(const Expr& e) {
  if (stack_exhausted()) [[unlikely]] too_deep_at(e);
  if (e.is<Ident>()) return emit_ident_and_comments(e.as<Ident>());
  const Expr* head = chain_head(e);
  if (!head) return emit_expr_node(e);
  return emit_chain(e, *head);
}

void JsEmitter::emit_ident_and_comments(const Ident& id) {
  emit_ident(id);
  return trailing_at(id.span.hi, true);
}

// A chain node `e` whose operand is `operand`: the run of chain nodes down from it.
void JsEmitter::emit_chain(const Expr& e, const Expr& operand) {
  const Expr* head = &operand;
  // A run of one node (a.b, f(x), a + b, a.b(x)) needs no stack.
  const Expr* next = chain_operand(*head);
  if (!next) {
    emit_chain_open(e, false);
    if (const Ident* id = head->get_if<Ident>()) {
      emit_ident(*id);
      trailing_at(id->span.hi, true);
    } else {
      emit_expr(*head);
    }
    close_chain_node(e);
    return trailing_after(e);
  }
  // A short run is kept in the frame: its nodes from the outside in.
  const Expr* nodes[kShortChain];
  nodes[0] = &e;
  size_t n = 1;
  do {
    if (n == kShortChain) [[unlikely]] return emit_long_chain(e);
    nodes[n++] = head;
    head = next;
    next = chain_operand(*head);
  } while (next);
  // The operands of a left-nested binary chain are one expression: its inner operators get no
  // comments, start position or trailing comments of their own.
  bool bin = false;
  for (size_t i = 0; i < n; ++i) {
    const bool inner = bin && nodes[i]->is<BinExpr>();
    bin = nodes[i]->is<BinExpr>();
    emit_chain_open(*nodes[i], inner);
  }
  emit_expr(*head);
  for (size_t i = n; i > 0; --i) {
    const Expr& node = *nodes[i - 1];
    close_chain_node(node);
    if (comments_ && !(i > 1 && node.is<BinExpr>() && nodes[i - 2]->is<BinExpr>())) trailing_after(node);
  }
}

// A run longer than the frame holds, on the printer's stack.
void JsEmitter::emit_long_chain(const Expr& e) {
  const size_t base = chain_nodes_.size();
  chain_nodes_.push_back(&e);
  const Expr* head = chain_head(e);
  for (const Expr* next = chain_operand(*head); next; next = chain_operand(*head)) {
    chain_nodes_.push_back(head);
    head = next;
  }
  const size_t end = chain_nodes_.size();
  // The operands of a left-nested binary chain are one expression: its inner operators get no
  // comments, start position or trailing comments of their own.
  auto inner_bin = [&](size_t i) {
    return i > base && chain_nodes_[i]->is<BinExpr>() && chain_nodes_[i - 1]->is<BinExpr>();
  };
  for (size_t i = base; i < end; ++i) emit_chain_open(*chain_nodes_[i], inner_bin(i));
  emit_expr(*head);
  for (size_t i = end; i > base; --i) {
    const Expr& node = *chain_nodes_[i - 1];
    const bool inner = inner_bin(i - 1);
    close_chain_node(node);
    if (comments_ && !inner) trailing_after(node);
  }
  chain_nodes_.resize(base);
}

// A chain node whose operand has a form of its own: opening, operand, rest.
void JsEmitter::emit_whole_chain_node(const Expr& e) {
  emit_chain_open(e, false);
  bool needs_dot = false;
  switch (e.kind()) {
    case Expr::Kind::Member: {
      const Expr& obj = *e.as<MemberExpr>().obj;
      if (const auto* n = obj.get_if<NewExpr>()) {
        emit_new_expr(*n, false);
      } else if (const Lit* l = obj.get_if<Lit>(); l && l->is<Number>()) {
        needs_dot = emit_num_lit(l->as<Number>(), true);
      } else {
        emit_expr(obj);
      }
      break;
    }
    case Expr::Kind::Call: emit_callee(e.as<CallExpr>().callee); break;
    case Expr::Kind::OptChain: {
      const OptChainTarget& b = *e.as<OptChainExpr>().base;
      if (const auto* call = b.get_if<OptCall>()) {
        emit_expr(*call->callee);
      } else if (const auto* n = b.as<MemberExpr>().obj->get_if<NewExpr>()) {
        emit_new_expr(*n, false);
      } else {
        emit_expr(*b.as<MemberExpr>().obj);
      }
      break;
    }
    case Expr::Kind::TaggedTpl: {
      const Expr& tag = *e.as<TaggedTpl>().tag;
      if (const auto* n = tag.get_if<NewExpr>()) emit_new_expr(*n, false);
      else emit_expr(tag);
      break;
    }
    default: {
      const Expr* head = chain_head(e);
      if (head) emit_expr(*head);
      break;
    }
  }
  return emit_chain_close(e, needs_dot);
}

inline void JsEmitter::emit_chain_open(const Expr& e, bool inner_bin) {
  // Member access, calls and binary operators open with their comments and start alone.
  SourcePos lo;
  switch (e.kind()) {
    case Expr::Kind::Member: lo = e.as<MemberExpr>().span.lo; break;
    case Expr::Kind::Call: lo = e.as<CallExpr>().span.lo; break;
    case Expr::Kind::Bin:
      if (inner_bin) return;
      lo = e.as<BinExpr>().span.lo;
      break;
    default: return emit_other_chain_open(e);
  }
  comments_at(lo);
  return record(lo);
}

void JsEmitter::emit_other_chain_open(const Expr& e) {
  switch (e.kind()) {
    case Expr::Kind::Update: {
      const UpdateExpr& u = e.as<UpdateExpr>();
      comments_at(u.span.lo);
      record(u.span.lo);
      return u.prefix ? op(operator_text(u.op)) : void();
    }
    case Expr::Kind::Unary: {
      const UnaryExpr& u = e.as<UnaryExpr>();
      comments_at(u.span.lo);
      record(u.span.lo);
      bool keyword = u.op == UnaryOperator::TypeOf || u.op == UnaryOperator::Void || u.op == UnaryOperator::Delete;
      if (keyword) {
        kw(operator_text(u.op));
        if (!cfg_.minify || needs_space_before_operand(u)) space();
        return;
      }
      op(operator_text(u.op));
      // The comments held after the operator (a line comment on its line), where no node starts.
      if (comments_ && !u.span.is_generated()) comments_held_between(SourcePos(u.span.lo.value + 1), span_of(*u.arg).lo);
      return needs_space_before_operand(u) ? space() : void();
    }
    case Expr::Kind::Await: {
      const AwaitExpr& a = e.as<AwaitExpr>();
      comments_at(a.span.lo);
      record(a.span.lo);
      kw("await");
      return space();
    }
    case Expr::Kind::Paren: {
      const ParenExpr& p = e.as<ParenExpr>();
      commit();
      comments_at(p.span.lo);
      record(p.span.lo);
      return punct("(");
    }
    case Expr::Kind::TsTypeAssertion: {
      const TsTypeAssertion& t = e.as<TsTypeAssertion>();
      comments_at(t.span.lo);
      punct("<");
      emit_ts_type(*t.type_ann);
      return punct(">");
    }
    case Expr::Kind::Cond: {
      const CondExpr& c = e.as<CondExpr>();
      comments_at(c.span.lo);
      record(c.span.lo);
      emit_expr(*c.test);
      comments_held_between(span_of(*c.test).hi, span_of(*c.cons).lo);
      opt_spaced(" ? ");
      emit_expr(*c.cons);
      comments_held_between(span_of(*c.cons).hi, span_of(*c.alt).lo);
      opt_spaced(" :");
      return opt_space();
    }
    case Expr::Kind::Yield: {
      const YieldExpr& y = e.as<YieldExpr>();
      comments_at(y.span.lo);
      record(y.span.lo);
      kw("yield");
      if (y.delegate) {
        op("*");
        return y.arg ? opt_space() : void();
      }
      if (y.arg && (!cfg_.minify || expr_starts_with_word_char(**y.arg))) return space();
      return;
    }
    case Expr::Kind::Arrow: {
      emit_arrow_head(e.as<ArrowExpr>());
      // An expression body is indented one level for the lines it breaks onto.
      wr_.increase_indent();
      return;
    }
    case Expr::Kind::TaggedTpl: {
      const TaggedTpl& t = e.as<TaggedTpl>();
      comments_at(t.span.lo);
      return record(t.span.lo);
    }
    default: return comments_before(e);
  }
}

void JsEmitter::emit_chain_close(const Expr& e, bool needs_dot) {
  switch (e.kind()) {
    case Expr::Kind::Member: {
      const MemberExpr& m = e.as<MemberExpr>();
      if (const Ident* id = m.prop.get_if<Ident>()) [[likely]] {
        if (needs_dot || comments_) [[unlikely]] {
          emit_member_dots(id->span.lo, needs_dot);
        } else {
          punct(".");
        }
        emit_ident(*id);
      } else if (const auto* p = m.prop.get_if<PrivateName>()) {
        emit_member_dots(p->span.lo, needs_dot);
        emit_private_name(*p);
      } else {
        emit_computed_prop_name(m.prop.as<ComputedPropName>());
      }
      return record(m.span.hi);
    }
    case Expr::Kind::Call: {
      const CallExpr& c = e.as<CallExpr>();
      if (c.type_args && prints_call_type_args()) emit_type_args(**c.type_args);
      // The comments held after the `(` (or, with no arguments, before the `)`), where no node
      // starts.
      const auto* callee = c.callee.get_if<Box<Expr>>();
      const SourcePos open = comments_ && callee ? span_of(**callee).hi : SourcePos();
      if (c.args.empty() && (open.value == 0 || comments_->next_held_from(open) >= c.span.hi.value))
        return punct("()");
      punct("(");
      if (c.args.empty()) {
        comments_held_between(open, c.span.hi);
        return punct(")");
      }
      if (comments_) comments_held_between(open, span_of(c.args[0]).lo);
      emit_expr_or_spreads(c.span, c.args, 1296u);
      return punct(")");
    }
    case Expr::Kind::OptChain: {
      const OptChainExpr& c = e.as<OptChainExpr>();
      // A block comment after an operand that ends in a bracket is held at the `?.`.
      if (comments_) {
        const auto* call = c.base->get_if<OptCall>();
        const SourcePos end = span_of(call ? *call->callee : *c.base->as<MemberExpr>().obj).hi;
        comments_held_between(end, SourcePos(c.question_dot_token.lo.value + 1));
      }
      punct("?.");
      if (const auto* call = c.base->get_if<OptCall>()) {
        punct("(");
        // The comments held after the `(` (or, with no arguments, before the `)`), where no
        // node starts.
        if (comments_)
          comments_held_between(c.question_dot_token.hi, call->args.empty() ? c.span.hi : span_of(call->args[0]).lo);
        emit_expr_or_spreads(c.span, call->args, 1296u);
        return punct(")");
      }
      const MemberExpr& m = c.base->as<MemberExpr>();
      switch (m.prop.kind()) {
        case MemberKey::Kind::Computed: return emit_computed_prop_name(m.prop.as<ComputedPropName>());
        case MemberKey::Kind::PrivateName: return emit_private_name(m.prop.as<PrivateName>());
        case MemberKey::Kind::Ident: return emit_ident(m.prop.as<Ident>());
      }
      return;
    }
    case Expr::Kind::Update: {
      const UpdateExpr& u = e.as<UpdateExpr>();
      return u.prefix ? void() : op(operator_text(u.op));
    }
    case Expr::Kind::Paren: {
      const ParenExpr& p = e.as<ParenExpr>();
      comments_held_between(span_of(*p.expr).hi, p.span.hi);
      if (p.span.hi.value != 0) record(p.span.hi - 1);
      return punct(")");
    }
    case Expr::Kind::Cond: return record(e.as<CondExpr>().span.hi);
    case Expr::Kind::Arrow: wr_.decrease_indent(); return;
    case Expr::Kind::Bin: return emit_bin_expr_trailing(e.as<BinExpr>());
    case Expr::Kind::TaggedTpl: {
      const TaggedTpl& t = e.as<TaggedTpl>();
      if (t.type_params) emit_type_args(**t.type_params);
      emit_raw_tpl(*t.tpl);
      return record(t.span.hi);
    }
    case Expr::Kind::TsNonNull:
      // Likewise at the `!`.
      if (comments_) comments_held_between(span_of(*e.as<TsNonNullExpr>().expr).hi, e.as<TsNonNullExpr>().span.hi);
      return punct("!");
    case Expr::Kind::TsAs:
      kw(" as ");
      return emit_ts_type(*e.as<TsAsExpr>().type_ann);
    case Expr::Kind::TsSatisfies:
      kw(" satisfies ");
      return emit_ts_type(*e.as<TsSatisfiesExpr>().type_ann);
    case Expr::Kind::TsConstAssertion:
      kw(" as ");
      return kw("const");
    case Expr::Kind::TsInstantiation: return emit_type_args(*e.as<TsInstantiation>().type_args);
    default: return;
  }
}

// The dot of a member access, and a second one after a number that needs it, each with the
// comments before it.
void JsEmitter::emit_member_dots(SourcePos lo, bool needs_dot) {
  if (needs_dot) {
    if (lo.value >= 2) comments_at(lo - 2);
    punct(".");
  }
  if (lo.value != 0) comments_at(lo - 1);
  return punct(".");
}

namespace {
bool is_keyword_op(BinaryOperator op) { return op == BinaryOperator::In || op == BinaryOperator::InstanceOf; }

// The binary operators' texts held in words, their first byte the lowest (those of up to 7
// bytes: a word's texts are left 0).
constexpr auto kBinaryOperatorWords = [] {
  std::array<uint64_t, std::size(kBinaryOperatorTexts)> words{};
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string_view t = kBinaryOperatorTexts[i];
    if (t.size() > 7) continue;
    for (size_t j = 0; j < t.size(); ++j) words[i] |= uint64_t(static_cast<unsigned char>(t[j])) << (8 * j);
  }
  return words;
}();
}  // namespace

// A right-nested run (a ** b ** c) is printed in a loop too: each right operand that is an
// operator whose own left operand is not one is opened in place, and the trailing comments of
// the run are printed from the inside out at its end.
void JsEmitter::emit_bin_expr_trailing(const BinExpr& outer) {
  // Right operands opened in place, on the printer's stack (most runs open none).
  size_t opened = 0;
  const BinExpr* b = &outer;
  // The operator of `n` with its spaces.
  auto emit_operator = [&](const BinExpr* n) {
    comments_held_between(span_of(*n->left).hi, SourcePos(n->op_span.lo.value + 1));
    const bool keyword = is_keyword_op(n->op);
    bool before = !cfg_.minify;
    if (cfg_.minify && keyword) {
      const Expr& l = *n->left;
      before = !(l.is<ArrayLit>() || l.is<ObjectLit>() || l.is<ParenExpr>() ||
                 (l.is<MemberExpr>() && l.as<MemberExpr>().prop.is<ComputedPropName>()) ||
                 (l.is<Lit>() && l.as<Lit>().is<Str>()));
    } else if (cfg_.minify) {
      const auto* u = n->left->get_if<UpdateExpr>();
      before = u && !u->prefix && u->op == UpdateOperator::MinusMinus &&
               (n->op == BinaryOperator::Gt || n->op == BinaryOperator::GtEq || n->op == BinaryOperator::RShift ||
                n->op == BinaryOperator::ZeroFillRShift);
    }
    const uint8_t i = static_cast<uint8_t>(n->op);
    // An operator that is not a word, after its space: the space and the operator in one store.
    if (!before || keyword || i >= kBinaryOperatorWords.size() ||
        !wr_.write_marked_word_at(' ', n->op_span.lo, kBinaryOperatorWords[i], operator_text(n->op).size()))
        [[unlikely]] {
      if (before) space();
      record(n->op_span.lo);
      op(operator_text(n->op));
    }
    record(n->op_span.hi);
    bool after = !cfg_.minify || (keyword ? expr_starts_with_word_char(*n->right) : needs_space_before_rhs(*n->right, n->op));
    if (after) space();
  };
  for (;;) {
    emit_operator(b);
    const BinExpr* next = b->right->get_if<BinExpr>();
    if (!next || next->left->is<BinExpr>()) {
      emit_expr(*b->right);
      break;
    }
    chain_nodes_.push_back(b->right.get());
    ++opened;
    emit_chain_open(*b->right, false);
    emit_expr(*next->left);
    b = next;
  }
  if (opened == 0) return;
  // The steps inside restore the stack as they found it.
  const size_t base = chain_nodes_.size() - opened;
  for (size_t i = chain_nodes_.size(); i > base; --i) trailing_after(*chain_nodes_[i - 1]);
  chain_nodes_.resize(base);
}

}  // namespace zek::codegen
