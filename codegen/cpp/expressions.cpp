// Expressions. Member access is written "->" (access through a pointer), array literals as
// braced lists, `new` without its keyword, arrow functions as lambdas capturing by value, and
// four call shapes as casts and scoped names. The printer adds no parentheses: grouping comes
// only from the tree's parenthesis nodes.
#include <algorithm>

#include "ast/span.h"
#include "codegen/cpp/emitter.h"
#include "codegen/cpp/emitter_list.h"
#include "codegen/js/spacing.h"
#include "common/diagnostics.h"

namespace zek::codegen::cpp {

using namespace zek::ast;

namespace {

const Atom& zekcpp_name() {
  static const Atom a("ZEKCPP");
  return a;
}

// The key of `ZEKCPP.<key>(...)`, when the callee has that shape.
const Ident* zekcpp_key(const CallExpr& c) {
  const auto* callee = c.callee.get_if<Box<Expr>>();
  if (!callee) return nullptr;
  const auto* m = (*callee)->get_if<MemberExpr>();
  if (!m) return nullptr;
  const auto* obj = m->obj->get_if<Ident>();
  const auto* key = m->prop.get_if<Ident>();
  if (!obj || !key || obj->sym != zekcpp_name()) return nullptr;
  return key;
}

// Which of the written-apart call shapes a call has.
enum class CallShape { General, ZekcppAs, PropertyAccess, SharedData, SharedDataRecycle };

CallShape call_shape(const CallExpr& c) {
  static const Atom kAs("as"), kPropertyAccess("propertyAccess"), kShared("useSharedDataVFor"),
      kRecycle("useSharedDataRecycleVFor");
  if (const Ident* key = zekcpp_key(c)) {
    if (key->sym == kAs) return CallShape::ZekcppAs;
    if (key->sym == kPropertyAccess && c.args.size() == 3) return CallShape::PropertyAccess;
    return CallShape::General;
  }
  const auto* callee = c.callee.get_if<Box<Expr>>();
  if (!callee) return CallShape::General;
  const auto* id = (*callee)->get_if<Ident>();
  if (!id || c.args.size() != 1 || !c.type_args || (*c.type_args)->params.size() != 2) return CallShape::General;
  if (id->sym == kShared) return CallShape::SharedData;
  if (id->sym == kRecycle) return CallShape::SharedDataRecycle;
  return CallShape::General;
}

const Str* str_lit_of(const Expr& e) {
  const auto* lit = e.get_if<Lit>();
  return lit ? lit->get_if<Str>() : nullptr;
}

// A name C++ reads as one identifier: letters, digits (not first), "_", "$" and characters
// beyond ASCII. (Keywords are the passes' to refuse.)
bool is_cpp_name(std::string_view s) {
  if (s.empty() || (s[0] >= '0' && s[0] <= '9')) return false;
  for (unsigned char c : s) {
    if (!(c >= 0x80 || c == '_' || c == '$' || (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z')))
      return false;
  }
  return true;
}

bool is_num_lit(const Expr& e) {
  const auto* lit = e.get_if<Lit>();
  return lit && lit->is<Number>();
}

}  // namespace

// Every expression tells the read-ahead where the walk stands.
void CppEmitter::emit_expr(const Expr& e) {
  if (ahead_.due(&e)) [[unlikely]] return emit_expr_reading_ahead(e);
  return emit_expr_here(e);
}

void CppEmitter::emit_expr_reading_ahead(const Expr& e) {
  ahead_.advance(&e);
  return emit_expr_here(e);
}

void CppEmitter::emit_expr_here(const Expr& e) {
  guard_depth(e);
  // Names and literals without comments are most of the expressions printed.
  if (!comments_) {
    if (const auto* id = e.get_if<Ident>()) return emit_ident(*id);
    if (const auto* lit = e.get_if<Lit>()) return emit_lit(*lit);
  }
  if (chain_operand(e)) return emit_chain(e);
  return emit_expr_node(e);
}

const Expr* CppEmitter::chain_operand(const Expr& e) const {
  switch (e.kind()) {
    case Expr::Kind::Bin: return e.as<BinExpr>().left.get();
    case Expr::Kind::Member: {
      const Expr& obj = *e.as<MemberExpr>().obj;
      return obj.is<NewExpr>() || is_num_lit(obj) ? nullptr : &obj;
    }
    case Expr::Kind::Call: {
      const CallExpr& c = e.as<CallExpr>();
      const auto* callee = c.callee.get_if<Box<Expr>>();
      if (!callee || (*callee)->is<NewExpr>() || call_shape(c) != CallShape::General) return nullptr;
      return callee->get();
    }
    case Expr::Kind::OptChain: {
      const OptChainTarget& b = *e.as<OptChainExpr>().base;
      if (const auto* call = b.get_if<OptCall>()) return call->callee.get();
      const Expr& obj = *b.as<MemberExpr>().obj;
      return obj.is<NewExpr>() ? nullptr : &obj;
    }
    case Expr::Kind::TsNonNull: return e.as<TsNonNullExpr>().expr.get();
    default: return nullptr;
  }
}

void CppEmitter::emit_chain(const Expr& e) {
  const size_t base = chain_nodes_.size();
  chain_nodes_.push_back(&e);
  const Expr* head = chain_operand(e);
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
    emit_chain_close(node, false);
    if (comments_ && !inner_bin(i - 1)) trailing_comments(span_of(node).hi, true);
  }
  chain_nodes_.resize(base);
}

void CppEmitter::emit_chain_open(const Expr& e, bool inner_bin) {
  if (inner_bin) return;
  const SourceSpan span = span_of(e);
  if (e.is<CallExpr>()) flush_pending_semi();
  leading_comments(span.lo, false);
  // An optional link and a non-null assertion (whose value is its operand's) record no start.
  if (!e.is<OptChainExpr>() && !e.is<TsNonNullExpr>()) mark(span.lo);
}

void CppEmitter::emit_chain_close(const Expr& e, bool needs_dot) {
  switch (e.kind()) {
    case Expr::Kind::Bin: return emit_bin_trailing(e.as<BinExpr>());
    case Expr::Kind::Member: {
      const MemberExpr& m = e.as<MemberExpr>();
      emit_member_key(m, needs_dot);
      return mark(m.span.hi);
    }
    case Expr::Kind::Call: {
      const CallExpr& c = e.as<CallExpr>();
      if (c.type_args) emit_ts_type_args(**c.type_args);
      punct("(");
      emit_args(c.span, c.args, 1296);
      return punct(")");
    }
    case Expr::Kind::OptChain: {
      const OptChainTarget& b = *e.as<OptChainExpr>().base;
      punct("?.");
      if (const auto* call = b.get_if<OptCall>()) {
        // The type arguments of an optional call are not written.
        punct("(");
        emit_args(call->span, call->args, 1296);
        return punct(")");
      }
      const MemberKey& key = b.as<MemberExpr>().prop;
      if (const auto* id = key.get_if<Ident>()) return emit_ident(*id);
      if (const auto* p = key.get_if<PrivateName>()) return emit_private_name(*p);
      return emit_computed_prop_name(key.as<ComputedPropName>(), false);
    }
    default: return;
  }
}

void CppEmitter::emit_member_key(const MemberExpr& m, bool needs_dot) {
  if (const auto* c = m.prop.get_if<ComputedPropName>()) return emit_computed_prop_name(*c, false);
  const SourcePos key_lo = m.prop.is<Ident>() ? m.prop.as<Ident>().span.lo : m.prop.as<PrivateName>().span.lo;
  if (needs_dot) {
    if (key_lo.value >= 2) leading_comments(SourcePos(key_lo.value - 2), false);
    punct(".");
  }
  if (key_lo.value != 0) leading_comments(SourcePos(key_lo.value - 1), false);
  punct("->");
  if (const auto* id = m.prop.get_if<Ident>()) return emit_ident(*id);
  return emit_private_name(m.prop.as<PrivateName>());
}

void CppEmitter::emit_bin_trailing(const BinExpr& b) {
  comments_held_between(span_of(*b.left).hi, SourcePos(b.op_span.lo.value + 1));
  space();
  // C++ compares without conversions: its equality is the strict one.
  const BinaryOperator op = b.op == BinaryOperator::EqEqEq   ? BinaryOperator::EqEq
                            : b.op == BinaryOperator::NotEqEq ? BinaryOperator::NotEq
                                                              : b.op;
  (void)out_.write_operator(operator_text(op), b.op_span);
  space();
  emit_expr(*b.right);
}

void CppEmitter::emit_expr_node(const Expr& e) {
  const SourceSpan span = span_of(e);
  switch (e.kind()) {
    case Expr::Kind::This:
      leading_comments(span.lo, false);
      keyword("this", span);
      break;
    case Expr::Kind::Array: {
      const ArrayLit& a = e.as<ArrayLit>();
      leading_comments(span.lo, false);
      mark(span.lo);
      punct("{");
      emit_array_elems(a.span, a.elems);
      punct("}");
      mark(span.hi);
      break;
    }
    case Expr::Kind::Object: emit_object_lit(e.as<ObjectLit>()); break;
    case Expr::Kind::Fn: emit_fn_expr(e.as<FnExpr>()); break;
    case Expr::Kind::Unary:
      leading_comments(span.lo, false);
      mark(span.lo);
      emit_unary(e.as<UnaryExpr>());
      break;
    case Expr::Kind::Update: {
      const UpdateExpr& u = e.as<UpdateExpr>();
      leading_comments(span.lo, false);
      mark(span.lo);
      if (u.prefix) {
        punct(operator_text(u.op));
        emit_expr(*u.arg);
      } else {
        emit_expr(*u.arg);
        punct(operator_text(u.op));
      }
      break;
    }
    case Expr::Kind::Assign: {
      const AssignExpr& a = e.as<AssignExpr>();
      leading_comments(span.lo, false);
      emit_assign_target(a.left);
      space();
      punct(operator_text(a.op));
      space();
      emit_expr(*a.right);
      break;
    }
    case Expr::Kind::SuperProp: {
      const SuperPropExpr& s = e.as<SuperPropExpr>();
      leading_comments(span.lo, false);
      mark(span.lo);
      keyword("super", s.obj.span);
      if (const auto* c = s.prop.get_if<ComputedPropName>()) {
        emit_computed_prop_name(*c, false);
      } else {
        punct(".");
        emit_ident(s.prop.as<Ident>());
      }
      mark(span.hi);
      break;
    }
    case Expr::Kind::Cond: {
      const CondExpr& c = e.as<CondExpr>();
      leading_comments(span.lo, false);
      mark(span.lo);
      emit_expr(*c.test);
      comments_held_between(span_of(*c.test).hi, span_of(*c.cons).lo);
      punct(" ? ");
      emit_expr(*c.cons);
      comments_held_between(span_of(*c.cons).hi, span_of(*c.alt).lo);
      punct(" : ");
      emit_expr(*c.alt);
      mark(span.hi);
      break;
    }
    case Expr::Kind::Call: {
      // A call that is not a chain node: a special shape, or a callee of its own kind.
      const CallExpr& c = e.as<CallExpr>();
      flush_pending_semi();
      leading_comments(span.lo, false);
      mark(span.lo);
      if (emit_special_call(c)) break;
      emit_callee(c.callee);
      emit_chain_close(e, false);
      break;
    }
    case Expr::Kind::Member: {
      // A member access whose object is a `new` expression or a number.
      const MemberExpr& m = e.as<MemberExpr>();
      leading_comments(span.lo, false);
      mark(span.lo);
      bool needs_dot = false;
      if (const auto* n = m.obj->get_if<NewExpr>()) {
        emit_new_expr(*n, false);
      } else {
        needs_dot = emit_num_lit(m.obj->as<Lit>().as<Number>(), true);
      }
      emit_member_key(m, needs_dot);
      mark(span.hi);
      break;
    }
    case Expr::Kind::OptChain: {
      // An optional member access whose object is a `new` expression.
      leading_comments(span.lo, false);
      emit_new_expr(e.as<OptChainExpr>().base->as<MemberExpr>().obj->as<NewExpr>(), false);
      emit_chain_close(e, false);
      break;
    }
    case Expr::Kind::New: emit_new_expr(e.as<NewExpr>(), true); break;
    case Expr::Kind::Seq: {
      const SeqExpr& s = e.as<SeqExpr>();
      leading_comments(span.lo, false);
      mark(span.lo);
      bool first = true;
      for (const Box<Expr>& x : s.exprs) {
        if (!first) punct(", ");
        first = false;
        emit_expr(*x);
      }
      mark(span.hi);
      break;
    }
    case Expr::Kind::Ident: emit_ident(e.as<Ident>()); break;
    case Expr::Kind::Lit: emit_lit(e.as<Lit>()); break;
    case Expr::Kind::Tpl: {
      const Tpl& t = e.as<Tpl>();
      leading_comments(span.lo, false);
      mark(span.lo);
      // A template without substitutions is the string it spells.
      if (t.exprs.empty() && t.quasis.size() == 1 && t.quasis[0].cooked) {
        text(quote_cpp_string(t.quasis[0].cooked->str(), config_.ascii_only, config_.target));
      } else {
        emit_tpl(t);
      }
      mark(span.hi);
      break;
    }
    case Expr::Kind::TaggedTpl: {
      const TaggedTpl& t = e.as<TaggedTpl>();
      leading_comments(span.lo, false);
      mark(span.lo);
      if (const auto* n = t.tag->get_if<NewExpr>()) emit_new_expr(*n, false);
      else emit_expr(*t.tag);
      if (t.type_params) emit_ts_type_args(**t.type_params);
      emit_tpl(*t.tpl);
      mark(span.hi);
      break;
    }
    case Expr::Kind::Arrow: emit_arrow(e.as<ArrowExpr>()); break;
    case Expr::Kind::Class: emit_class_expr(e.as<ClassExpr>()); break;
    case Expr::Kind::Yield: {
      const YieldExpr& y = e.as<YieldExpr>();
      leading_comments(span.lo, false);
      mark(span.lo);
      keyword("yield");
      if (y.delegate) punct("*");
      if (y.arg) {
        space();
        emit_expr(**y.arg);
      }
      break;
    }
    case Expr::Kind::MetaProp:
      leading_comments(span.lo, false);
      mark(span.lo);
      keyword(operator_text(e.as<MetaPropExpr>().kind));
      break;
    case Expr::Kind::Await:
      leading_comments(span.lo, false);
      mark(span.lo);
      keyword_blank("await");
      emit_expr(*e.as<AwaitExpr>().arg);
      break;
    case Expr::Kind::Paren:
      flush_pending_semi();
      leading_comments(span.lo, false);
      mark(span.lo);
      punct("(");
      emit_expr(*e.as<ParenExpr>().expr);
      comments_held_between(span_of(*e.as<ParenExpr>().expr).hi, span.hi);
      record_before(span.hi);
      punct(")");
      break;
    case Expr::Kind::JSXMember: print_qualified_name(e.as<JSXMemberExpr>()); break;
    case Expr::Kind::JSXNamespacedName: print_jsx_namespaced_name(e.as<JSXNamespacedName>()); break;
    case Expr::Kind::JSXEmpty: break;
    case Expr::Kind::JSXElement: print_jsx_element(*e.as<Box<JSXElement>>()); break;
    case Expr::Kind::JSXFragment: print_jsx_fragment(e.as<JSXFragment>()); break;
    case Expr::Kind::TsTypeAssertion: {
      const TsTypeAssertion& t = e.as<TsTypeAssertion>();
      leading_comments(span.lo, false);
      punct("<");
      emit_ts_type(*t.type_ann);
      punct(">");
      emit_expr(*t.expr);
      break;
    }
    case Expr::Kind::TsNonNull:
      // A non-null assertion prints as a link of a chain (emit_chain); one without an operand
      // (a broken tree) prints nothing.
      break;
    case Expr::Kind::TsConstAssertion:
      // `as const` only narrows the source's types; the value is its operand's, and C++ has no
      // such words.
      leading_comments(span.lo, false);
      emit_expr(*e.as<TsConstAssertion>().expr);
      break;
    case Expr::Kind::TsAs: {
      const TsAsExpr& a = e.as<TsAsExpr>();
      leading_comments(span.lo, false);
      // A literal under an assertion is a brace initialization of the type.
      if (a.expr->is<ArrayLit>() || a.expr->is<ObjectLit>()) {
        emit_ts_type(*a.type_ann);
        emit_expr(*a.expr);
        break;
      }
      emit_expr(*a.expr);
      space();
      keyword_blank("as");
      emit_ts_type(*a.type_ann);
      break;
    }
    case Expr::Kind::TsInstantiation: {
      const TsInstantiation& t = e.as<TsInstantiation>();
      leading_comments(span.lo, false);
      emit_expr(*t.expr);
      punct("<");
      emit_ts_type_list(t.type_args->span, t.type_args->params, 26896);
      punct(">");
      break;
    }
    case Expr::Kind::TsSatisfies: {
      // `satisfies` only checks the source's types; the value is its operand's, and C++ has
      // no such word.
      leading_comments(span.lo, false);
      emit_expr(*e.as<TsSatisfiesExpr>().expr);
      break;
    }
    case Expr::Kind::PrivateName: emit_private_name(e.as<PrivateName>()); break;
    case Expr::Kind::Invalid:
      leading_comments(span.lo, false);
      literal("<invalid>", span);
      break;
    case Expr::Kind::ZekIfExpr: emit_if_stmt(e.as<IfStmt>()); break;
    // Made by the Kotlin passes alone.
    case Expr::Kind::ObjectOf: unreachable("a Kotlin _zO call in a C++ print");
    case Expr::Kind::Bin: break;
  }
  trailing_comments(span.hi, true);
}

// ---- calls

bool CppEmitter::emit_special_call(const CallExpr& c) {
  switch (call_shape(c)) {
    case CallShape::General: return false;
    case CallShape::ZekcppAs: emit_zekcpp_as(c); return true;
    case CallShape::PropertyAccess: emit_property_access(c); return true;
    case CallShape::SharedData: emit_shared_data_cast(c, false); return true;
    case CallShape::SharedDataRecycle: emit_shared_data_cast(c, true); return true;
  }
  return false;
}

// ZEKCPP.as<T, " *">(p) is the cast static_cast<T *>(p). The second type argument is pasted
// into the cast as written, so only the pointer and reference marks it is meant for (and
// blanks) are taken: any other text could make the cast say anything.
void CppEmitter::emit_zekcpp_as(const CallExpr& c) {
  punct("static_cast<");
  if (c.type_args) {
    const List<Box<TsType>>& types = (*c.type_args)->params;
    if (!types.empty()) emit_ts_type(*types[0]);
    if (types.size() >= 2) {
      const auto* lit = types[1]->get_if<TsLitType>();
      const Str* marks = lit ? lit->lit.get_if<Str>() : nullptr;
      if (marks) {
        const std::string_view t = marks->value.str();
        if (t.find_first_not_of("*& ") != std::string_view::npos) {
          stop(marks->span, "ZEKCPP.as takes only pointer and reference marks (\"*\", \"&\" and blanks) as its second "
                            "type argument, not \"" + std::string(t) + "\"");
        }
        text(t);
      }
    }
  }
  punct(">");
  punct("(");
  emit_args(c.span, c.args, 1296);
  punct(")");
}

// ZEKCPP.propertyAccess(E, "::", "M") is the scoped name E::M. Its second and third arguments
// are written as names, so they must be string literals: a call with anything else there
// would print nothing in its place. What they hold is pasted into the text, so only an
// access operator and a name are taken: any other text could make the line say anything.
void CppEmitter::emit_property_access(const CallExpr& c) {
  const Str* sep = c.args[1].spread ? nullptr : str_lit_of(*c.args[1].expr);
  const Str* name = c.args[2].spread ? nullptr : str_lit_of(*c.args[2].expr);
  if (!sep || !name) {
    stop(c.span, "ZEKCPP.propertyAccess needs string literals as its second and third arguments");
  }
  const std::string_view op = sep->value.str();
  if (op != "::" && op != "." && op != "->") {
    stop(c.span, "ZEKCPP.propertyAccess takes \"::\", \".\" or \"->\" as its second argument, not \"" +
                     std::string(op) + "\"");
  }
  if (!is_cpp_name(name->value.str())) {
    stop(c.span, "ZEKCPP.propertyAccess takes a name as its third argument, not \"" +
                     std::string(name->value.str()) + "\"");
  }
  emit_expr_or_spread(c.args[0]);
  (void)out_.write_symbol(sep->value.str(), SourceSpan());
  (void)out_.write_symbol(name->value.str(), SourceSpan());
}

// useSharedDataVFor<T1, T2>(x) is static_cast<T2 *>(std::get<T1 *>(x)); the recycling form
// reads the value out of x first.
void CppEmitter::emit_shared_data_cast(const CallExpr& c, bool recycle) {
  const List<Box<TsType>>& types = (*c.type_args)->params;
  punct("static_cast<");
  emit_ts_type(*types[1]);
  punct(" *>(std::get<");
  emit_ts_type(*types[0]);
  punct(recycle ? " *>(*" : " *>(");
  emit_expr(*c.args[0].expr);
  punct(recycle ? "->getValue()))" : "))");
}

void CppEmitter::emit_callee(const CallTarget& c) {
  switch (c.kind()) {
    case CallTarget::Kind::Super: return keyword("super", c.as<Super>().span);
    case CallTarget::Kind::Import: return keyword("import", c.as<Import>().span);
    case CallTarget::Kind::Expr: {
      const Expr& e = *c.as<Box<Expr>>();
      if (const auto* n = e.get_if<NewExpr>()) return emit_new_expr(*n, false);
      return emit_expr(e);
    }
  }
}

// The keyword `new` is not written, only the blank that would follow it; without arguments
// the construction still takes its "()" (a type name alone is no value in C++).
void CppEmitter::emit_new_expr(const NewExpr& n, bool standalone) {
  flush_pending_semi();
  leading_comments(n.span.lo, false);
  mark(n.span.lo);
  space();
  emit_expr(*n.callee);
  if (n.type_args) emit_ts_type_args(**n.type_args);
  punct("(");
  if (n.args) emit_args(n.span, *n.args, 9488);
  punct(")");
  if (!standalone) trailing_comments(n.span.hi, true);
}

void CppEmitter::emit_args(SourceSpan range, const List<ExprOrSpread>& args, uint32_t format) {
  // Without comments the arguments are their expressions after a comma and a blank.
  if (!comments_ && !config_.minify) {
    bool first = true;
    for (const ExprOrSpread& a : args) {
      if (!first) punct(", ");
      first = false;
      if (a.spread) punct("...");
      emit_expr(*a.expr);
    }
    return;
  }
  return emit_list(
      range, &args, format, [&](const ExprOrSpread& a) { emit_expr_or_spread(a); },
      [](const ExprOrSpread& a) { return span_of(a).hi; });
}

void CppEmitter::emit_expr_or_spread(const ExprOrSpread& a) {
  if (comments_) {
    const SourcePos lo = a.spread ? std::min(a.spread->lo, span_of(*a.expr).hi) : span_of(*a.expr).lo;
    leading_comments(lo, false);
  }
  if (a.spread) punct("...");
  emit_expr(*a.expr);
}

void CppEmitter::emit_array_elems(SourceSpan range, const List<Opt<ExprOrSpread>>& elems) {
  const bool last_hole = !elems.empty() && !elems.back();
  return emit_list(
      range, &elems, last_hole ? 1053010 : 4434,
      [&](const Opt<ExprOrSpread>& a) {
        if (a) emit_expr_or_spread(*a);
      },
      [](const Opt<ExprOrSpread>& a) { return a ? span_of(*a).hi : SourcePos(); });
}

void CppEmitter::emit_unary(const UnaryExpr& u) {
  if (u.op == UnaryOperator::TypeOf || u.op == UnaryOperator::Void || u.op == UnaryOperator::Delete) {
    keyword(operator_text(u.op));
    space();
  } else {
    punct(operator_text(u.op));
    if (needs_space_before_operand(u)) space();
  }
  emit_expr(*u.arg);
}

void CppEmitter::emit_assign_target(const AssignLeft& t) {
  if (const auto* p = t.get_if<Box<Pat>>()) return emit_target_pat(**p);
  return emit_expr(*t.as<Box<Expr>>());
}

// A pattern that assigns rather than declares: a name is written alone. Through the pattern
// writer it would get a type or "auto" and so declare a new variable in the C++ text.
void CppEmitter::emit_target_pat(const Pat& p) {
  if (const auto* b = p.get_if<BindingIdent>()) return emit_ident(b->id);
  return emit_pat(p);
}

// (a) => a + 1 is the lambda [=](auto a) { return a + 1; }; at namespace scope, outside every
// function body, a lambda captures nothing: [](auto a) { return a + 1; }.
void CppEmitter::emit_arrow(const ArrowExpr& a) {
  leading_comments(a.span.lo, false);
  mark(a.span.lo);
  if (a.is_async) keyword_blank("async");
  if (a.is_generator) punct("*");
  if (a.type_params) emit_ts_type_param_decl(**a.type_params);
  punct(bodies_ ? "[=](" : "[](");
  emit_arrow_params(a.span, a.params);
  punct(")");
  if (a.return_type) {
    space();
    punct("->");
    space();
    emit_ts_type_ann(**a.return_type);
    space();
  }
  if (const auto* b = a.body->get_if<BlockStmt>()) return emit_block_stmt(*b);
  InBody in_body(bodies_);
  punct(" { return ");
  emit_expr(*a.body->as<Box<Expr>>());
  punct("; }");
}

void CppEmitter::emit_arrow_params(SourceSpan range, const List<Pat>& params) {
  return emit_list(
      range, &params, 272, [&](const Pat& p) { emit_pat(p); }, [](const Pat& p) { return span_of(p).hi; });
}

void CppEmitter::emit_tpl(const Tpl& t) {
  // The parser and the passes keep one more text part than expressions; a template without
  // that shape cannot be written.
  if (t.quasis.size() != t.exprs.size() + 1) {
    stop(t.span, "a template literal needs one more text part than expressions");
  }
  punct("`");
  for (size_t i = 0; i < t.exprs.size(); ++i) {
    emit_quasi(t.quasis[i]);
    punct("${");
    emit_expr(*t.exprs[i]);
    punct("}");
  }
  emit_quasi(t.quasis.back());
  punct("`");
}

void CppEmitter::emit_computed_prop_name(const ComputedPropName& c, bool bare) {
  mark(c.span.lo);
  if (!bare) punct("[");
  emit_expr(*c.expr);
  if (!bare) punct("]");
  mark(c.span.hi);
}

void CppEmitter::emit_private_name(const PrivateName& n) {
  leading_comments(n.span.lo, false);
  mark(n.span.lo);
  punct("#");
  emit_ident(n.id);
  mark(n.span.hi);
}

}  // namespace zek::codegen::cpp
