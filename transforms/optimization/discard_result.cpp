/*
 * Reduces an expression whose value is unread by switching on its kind and recursing into the
 * operands that may have effects. An empty result means nothing is left to run; otherwise the
 * caller owns the returned expression. Where several operands survive, or a template or object is
 * taken apart, they pass through preserve_effects with void 0 as a dummy value and then through
 * discard_result again, whose sequence case strips the void 0. The input box is consumed and
 * operands are moved out of it, so whatever is needed from a node must be read before its parts
 * are taken.
 */
#include "transforms/optimization/discard_result.h"

#include "ast/span.h"

namespace zek::opt {

using namespace zek::ast;
using utils::Purity;

namespace {

using Result = std::optional<Box<Expr>>;

Result discard(Box<Expr> e, const ExprContext& ctx) { return discard_result(std::move(e), true, ctx); }

// If sources yield the effect f(), preserve_effects gives (f(), void 0), and the sequence case
// cuts that down to f(). If they yield none, it gives void 0 alone, which reduces to nothing.
Result discard_effects_of(SourceSpan span, List<Box<Expr>> sources, const ExprContext& ctx, SourceSpan void_span) {
  return discard(preserve_effects(span, void_zero(void_span), std::move(sources), ctx), ctx);
}

// Only the operator and spans are read from b, so its operands may already have been taken out.
Box<Expr> rebuild_bin(BinExpr& b, Box<Expr> left, Box<Expr> right) {
  return Box<Expr>(Expr(BinExpr{b.span, b.op, b.op_span, std::move(left), std::move(right)}));
}

Result discard_array(Box<Expr> e, const ExprContext& ctx) {
  ArrayLit& a = e->as<ArrayLit>();
  List<Opt<ExprOrSpread>> kept;
  kept.reserve(a.elems.size());
  bool spread = false;
  for (Opt<ExprOrSpread>& el : a.elems) {
    if (!el) continue;
    if (el->spread) {
      spread = true;
      kept.push_back(std::move(el));
      continue;
    }
    if (Result r = discard(std::move(el->expr), ctx)) kept.push_back(ExprOrSpread{std::nullopt, std::move(*r)});
  }
  if (kept.empty()) return std::nullopt;
  // A spread runs its operand's iterator, so the array literal has to stay around it. With f and g
  // not known to be free of effects, [1, f(), ...g()] becomes [f(), ...g()].
  if (spread) {
    a.elems = std::move(kept);
    return e;
  }
  List<Box<Expr>> sources;
  sources.reserve(kept.size());
  for (Opt<ExprOrSpread>& el : kept) sources.push_back(std::move(el->expr));
  return discard_effects_of(a.span, std::move(sources), ctx, a.span);
}

Result discard_object(Box<Expr> e, const ExprContext& ctx) {
  ObjectLit& o = e->as<ObjectLit>();
  List<ObjectLitItem> kept;
  for (ObjectLitItem& item : o.props)
    if (item.is<SpreadElement>() || !is_literal_value_prop(item, true)) kept.push_back(std::move(item));
  if (kept.empty()) return std::nullopt;
  o.props = std::move(kept);
  // o lives inside e, so the span is copied before e is handed over.
  const SourceSpan span = o.span;
  List<Box<Expr>> sources;
  // The trimmed object goes in whole as a single source. The sequence case reduces only its last
  // item, the void 0, so effects extracted from the object are not sent through discard a second
  // time.
  sources.push_back(std::move(e));
  return discard_effects_of(span, std::move(sources), ctx, SourceSpan());
}

// The arguments of a call of a callee known to be free of effects, as an array literal to
// discard (spread arguments stay spread elements).
Result discard_args(SourceSpan span, List<ExprOrSpread> args, const ExprContext& ctx) {
  List<Opt<ExprOrSpread>> elems;
  elems.reserve(args.size());
  for (ExprOrSpread& a : args) elems.push_back(std::move(a));
  return discard(Box<Expr>(Expr(ArrayLit{span, std::move(elems)})), ctx);
}

}  // namespace

Result discard_result(Box<Expr> e, bool drop_string_literals, const ExprContext& ctx) {
  switch (e->kind()) {
    case Expr::Kind::Lit: {
      const Lit& l = e->as<Lit>();
      switch (l.kind()) {
        case Lit::Kind::Str:
          if (drop_string_literals || l.as<Str>().value.empty()) return std::nullopt;
          return e;
        case Lit::Kind::BigInt:
        case Lit::Kind::JSXText: return e;
        default: return std::nullopt;
      }
    }
    // discard passes true, so a string in parentheses is dropped even when drop_string_literals is
    // false.
    case Expr::Kind::Paren: return discard(take_box(e->as<ParenExpr>().expr), ctx);
    // Evaluating a function expression only creates the function; its body does not run.
    case Expr::Kind::Fn: return std::nullopt;
    case Expr::Kind::Assign: {
      const AssignExpr& a = e->as<AssignExpr>();
      if (a.op != AssignOperator::Assign) return e;
      // left stays null unless the target is a plain binding identifier, so destructuring patterns
      // fail the test below and the assignment is kept.
      const Ident* left = nullptr;
      if (const Box<Pat>* p = a.left.get_if<Box<Pat>>()) {
        if (const BindingIdent* bi = (*p)->get_if<BindingIdent>()) left = &bi->id;
      }
      const Ident* right = a.right->get_if<Ident>();
      // x = x of a declared binding does nothing; for an undeclared global it reads (and may
      // throw), so it stays.
      if (left && right && left->sym == right->sym && left->span.ctxt == right->span.ctxt &&
          left->span.ctxt != ctx.unresolved_context)
        return std::nullopt;
      return e;
    }
    case Expr::Kind::Unary: {
      UnaryExpr& u = e->as<UnaryExpr>();
      switch (u.op) {
        case UnaryOperator::Minus:
        case UnaryOperator::Plus:
        case UnaryOperator::Tilde:
        case UnaryOperator::Void: return discard(take_box(u.arg), ctx);
        case UnaryOperator::Bang: {
          if (const CallExpr* c = u.arg->get_if<CallExpr>()) {
            const Box<Expr>* callee = c->callee.get_if<Box<Expr>>();
            // In !function(){}() the operator keeps the function keyword from starting a
            // statement, where it would parse as a declaration, so the whole expression stays.
            if (callee && (*callee)->is<FnExpr>()) return e;
          }
          return discard(take_box(u.arg), ctx);
        }
        default: return e;
      }
    }
    case Expr::Kind::Bin: {
      BinExpr& b = e->as<BinExpr>();
      switch (b.op) {
        case BinaryOperator::LogicalAnd:
        case BinaryOperator::LogicalOr: {
          const bool is_and = b.op == BinaryOperator::LogicalAnd;
          // This must run before take_box empties the operands. The left side can be dropped only
          // when it is both pure and known: a call with a known truthy result still has to run.
          utils::StaticBool t = utils::as_pure_bool_if_known(*b.left, ctx);
          const bool known = t.purity == Purity::Pure && t.value.has_value();
          if (is_and) {
            Result r = discard(take_box(b.right), ctx);
            // With nothing left to run on the right, the left value decides nothing any more, so
            // the left side is reduced too.
            if (!r) return discard(take_box(b.left), ctx);
            if (known) {
              // true && f() becomes f(), while false && f() vanishes because f() would not have
              // run.
              if (*t.value) return r;
              return std::nullopt;
            }
            return rebuild_bin(b, take_box(b.left), std::move(*r));
          }
          if (known) {
            // The cases swap for the other operator: true || f() vanishes and false || f() becomes
            // f().
            if (*t.value) return std::nullopt;
            return discard(take_box(b.right), ctx);
          }
          Result r = discard(take_box(b.right), ctx);
          if (r) return rebuild_bin(b, take_box(b.left), std::move(*r));
          return discard(take_box(b.left), ctx);
        }
        case BinaryOperator::NullishCoalescing: {
          Result r = discard(take_box(b.right), ctx);
          if (r) return rebuild_bin(b, take_box(b.left), std::move(*r));
          return discard(take_box(b.left), ctx);
        }
        // These throw for a right side of the wrong kind; they run whole.
        case BinaryOperator::In:
        case BinaryOperator::InstanceOf: return e;
        default: {
          const SourceSpan span = b.span;
          Result l = discard(take_box(b.left), ctx);
          Result r = discard(take_box(b.right), ctx);
          if (!l && !r) return std::nullopt;
          if (!l) return r;
          if (!r) return l;
          // With effects on both sides, as in f() + g(), the left goes in first to keep the
          // evaluation order.
          List<Box<Expr>> sources;
          sources.push_back(std::move(*l));
          sources.push_back(std::move(*r));
          return discard_effects_of(span, std::move(sources), ctx, span);
        }
      }
    }
    case Expr::Kind::Array: return discard_array(std::move(e), ctx);
    case Expr::Kind::Object: return discard_object(std::move(e), ctx);
    case Expr::Kind::Call: {
      CallExpr& c = e->as<CallExpr>();
      const Box<Expr>* callee = c.callee.get_if<Box<Expr>>();
      // Past this test the call itself may go, but its arguments would still have been evaluated,
      // so they are reduced in its place.
      if (!callee || !utils::is_side_effect_free_callee(**callee, ctx)) return e;
      return discard_args(c.span, std::move(c.args), ctx);
    }
    case Expr::Kind::New: {
      NewExpr& n = e->as<NewExpr>();
      // Only a free identifier is known to be a constructor; `new` of a free method such as
      // Math.max throws.
      if (!n.callee->is<Ident>() || !utils::is_side_effect_free_callee(*n.callee, ctx)) return e;
      // new X without parentheses has no argument list and is treated like an empty one.
      List<ExprOrSpread> args = n.args ? std::move(*n.args) : List<ExprOrSpread>{};
      return discard_args(n.span, std::move(args), ctx);
    }
    case Expr::Kind::Tpl: {
      Tpl& t = e->as<Tpl>();
      const SourceSpan span = t.span;
      return discard_effects_of(span, std::move(t.exprs), ctx, span);
    }
    case Expr::Kind::TaggedTpl: {
      TaggedTpl& t = e->as<TaggedTpl>();
      if (!utils::is_side_effect_free_callee(*t.tag, ctx)) return e;
      const SourceSpan span = t.span;
      return discard_effects_of(span, std::move(t.tpl->exprs), ctx, span);
    }
    case Expr::Kind::Seq: {
      SeqExpr& s = e->as<SeqExpr>();
      if (s.exprs.empty()) return std::nullopt;
      Box<Expr> last = std::move(s.exprs.back());
      s.exprs.pop_back();
      // Only the last expression supplies the sequence's value, so only it is reduced; earlier
      // ones stay as they are. (f(), g(), 1) becomes (f(), g()), and (f(), 1) is unwrapped to f()
      // below.
      if (Result r = discard(std::move(last), ctx)) s.exprs.push_back(std::move(*r));
      if (s.exprs.empty()) return std::nullopt;
      if (s.exprs.size() == 1) return std::move(s.exprs[0]);
      return e;
    }
    // Identifiers end up here and are kept, since reading an undeclared one throws.
    default: return e;
  }
}

}  // namespace zek::opt
