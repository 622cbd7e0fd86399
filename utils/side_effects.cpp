#include "utils/side_effects.h"

#include <vector>

#include "common/diagnostics.h"

namespace zek::utils {

using namespace zek::ast;

namespace {

class Extractor {
 public:
  Extractor(const PurityContext& ctx, List<Box<Expr>>& out) : ctx_(ctx), out_(out) {}

  void add(Expr e);

 private:
  void keep(Expr e) { out_.push_back(Box<Expr>(std::move(e))); }
  void add_object(Expr e);
  bool computed_key_has_effects(const PropKey& key) const {
    const auto* c = key.get_if<ComputedPropName>();
    return c && may_have_side_effects(*c->expr, ctx_);
  }
  void add_computed_key(PropKey& key) {
    if (auto* c = key.get_if<ComputedPropName>()) add(std::move(*c->expr));
  }

  const PurityContext& ctx_;
  List<Box<Expr>>& out_;
};

bool is_logical(BinaryOperator op) {
  return op == BinaryOperator::LogicalOr || op == BinaryOperator::LogicalAnd || op == BinaryOperator::NullishCoalescing;
}

void Extractor::add(Expr e) {
  // Wrappers and the left spine of operator chains are followed in a loop, so long chains
  // take no stack per link; the right operands met on the way wait, innermost last.
  std::vector<Box<Expr>> pending;
  for (;;) {
    switch (e.kind()) {
      case ExprKind::This:
      case ExprKind::Fn:
      case ExprKind::Arrow:
      case ExprKind::Lit:
      case ExprKind::PrivateName:
        break;
      case ExprKind::Ident:
        if (may_have_side_effects(e, ctx_)) keep(std::move(e));
        break;
      case ExprKind::Update:
      case ExprKind::Assign:
      case ExprKind::Yield:
      case ExprKind::Await:
      case ExprKind::MetaProp:
      case ExprKind::Member:
      case ExprKind::SuperProp:
      case ExprKind::Cond:
      case ExprKind::Call:
      case ExprKind::OptChain:
      case ExprKind::ZekIfExpr:
      case ExprKind::ObjectOf:
      case ExprKind::JSXMember:
      case ExprKind::JSXNamespacedName:
      case ExprKind::JSXEmpty:
      case ExprKind::JSXElement:
      case ExprKind::JSXFragment:
        keep(std::move(e));
        break;
      case ExprKind::New: {
        // `new Date()` only reads the clock.
        const NewExpr& n = e.as<NewExpr>();
        const auto* callee = n.callee->get_if<Ident>();
        bool no_args = !n.args || n.args->empty();
        if (!(callee && callee->sym.str() == "Date" && no_args)) keep(std::move(e));
        break;
      }
      case ExprKind::TaggedTpl: {
        // The tag is called: only a tag known to be free of effects leaves just the
        // substitutions to run.
        TaggedTpl& t = e.as<TaggedTpl>();
        if (!is_side_effect_free_callee(*t.tag, ctx_)) {
          keep(std::move(e));
          break;
        }
        for (Box<Expr>& x : t.tpl->exprs) add(std::move(*x));
        break;
      }
      case ExprKind::Unary: {
        UnaryExpr& u = e.as<UnaryExpr>();
        if (u.op == UnaryOperator::Delete) {
          keep(std::move(e));
          break;
        }
        // typeof of a bare name never throws, while reading the name alone would for an
        // undeclared global.
        if (u.op == UnaryOperator::TypeOf && u.arg->is<Ident>()) break;
        Expr arg = std::move(*u.arg);
        e = std::move(arg);
        continue;
      }
      case ExprKind::Bin: {
        BinExpr& b = e.as<BinExpr>();
        // `in` and `instanceof` throw for a right side of the wrong kind: they run whole.
        if (is_logical(b.op) || b.op == BinaryOperator::In || b.op == BinaryOperator::InstanceOf) {
          keep(std::move(e));
          break;
        }
        pending.push_back(std::move(b.right));
        Expr left = std::move(*b.left);
        e = std::move(left);
        continue;
      }
      case ExprKind::Seq:
        for (Box<Expr>& x : e.as<SeqExpr>().exprs) add(std::move(*x));
        break;
      case ExprKind::Paren: { Expr inner = std::move(*e.as<ParenExpr>().expr); e = std::move(inner); continue; }
      case ExprKind::TsTypeAssertion: { Expr inner = std::move(*e.as<TsTypeAssertion>().expr); e = std::move(inner); continue; }
      case ExprKind::TsConstAssertion: { Expr inner = std::move(*e.as<TsConstAssertion>().expr); e = std::move(inner); continue; }
      case ExprKind::TsNonNull: { Expr inner = std::move(*e.as<TsNonNullExpr>().expr); e = std::move(inner); continue; }
      case ExprKind::TsAs: { Expr inner = std::move(*e.as<TsAsExpr>().expr); e = std::move(inner); continue; }
      case ExprKind::TsInstantiation: { Expr inner = std::move(*e.as<TsInstantiation>().expr); e = std::move(inner); continue; }
      case ExprKind::TsSatisfies: { Expr inner = std::move(*e.as<TsSatisfiesExpr>().expr); e = std::move(inner); continue; }
      case ExprKind::Array: {
        ArrayLit& a = e.as<ArrayLit>();
        // Spreading runs the operand's iterator, which may have effects of its own: an array
        // with a spread stays whole.
        for (const auto& el : a.elems) {
          if (el && el->spread) {
            keep(std::move(e));
            goto next;
          }
        }
        for (auto& el : a.elems)
          if (el) add(std::move(*el->expr));
        break;
      }
      case ExprKind::Tpl:
        for (Box<Expr>& x : e.as<Tpl>().exprs) add(std::move(*x));
        break;
      case ExprKind::Object:
        add_object(std::move(e));
        break;
      case ExprKind::Class:
        // Defining a class runs its heritage expression, computed keys and static
        // initialisers; a class that does none of that with an effect can go.
        if (class_may_have_side_effects(*e.as<ClassExpr>().class_, ctx_)) keep(std::move(e));
        break;
      case ExprKind::Invalid:
        unreachable();
    }
  next:
    if (pending.empty()) return;
    Expr right = std::move(*pending.back());
    pending.pop_back();
    e = std::move(right);
  }
}

void Extractor::add_object(Expr e) {
  ObjectLit& obj = e.as<ObjectLit>();
  List<ObjectLitItem> kept;
  bool has_spread = false;
  for (ObjectLitItem& item : obj.props) {
    if (item.is<SpreadElement>()) {
      has_spread = true;
      kept.push_back(std::move(item));
      continue;
    }
    const Prop& p = *item.as<Box<Prop>>();
    bool retain = false;
    switch (p.kind()) {
      case PropKind::Shorthand: break;
      case PropKind::KeyValue: {
        const auto& kv = p.as<KeyValueProp>();
        retain = computed_key_has_effects(kv.key) || may_have_side_effects(*kv.value, ctx_);
        break;
      }
      case PropKind::Getter: retain = computed_key_has_effects(p.as<GetterProp>().key); break;
      case PropKind::Setter: retain = computed_key_has_effects(p.as<SetterProp>().key); break;
      case PropKind::Method: retain = computed_key_has_effects(p.as<MethodProp>().key); break;
      case PropKind::GetterAndSetter: retain = computed_key_has_effects(p.as<GetterAndSetterProp>().key); break;
      case PropKind::Assign: unreachable("assign property in object literal is not a valid syntax");
    }
    if (retain) kept.push_back(std::move(item));
  }
  if (has_spread) {
    // A spread reads every property of its operand, getters included, in order with the
    // other entries: the retained entries stay together in one literal.
    keep(Expr(ObjectLit{obj.span, std::move(kept)}));
    return;
  }
  for (ObjectLitItem& item : kept) {
    Prop& p = *item.as<Box<Prop>>();
    switch (p.kind()) {
      case PropKind::KeyValue: {
        auto& kv = p.as<KeyValueProp>();
        add_computed_key(kv.key);
        add(std::move(*kv.value));
        break;
      }
      case PropKind::Getter: add_computed_key(p.as<GetterProp>().key); break;
      case PropKind::Setter: add_computed_key(p.as<SetterProp>().key); break;
      case PropKind::Method: add_computed_key(p.as<MethodProp>().key); break;
      case PropKind::GetterAndSetter: add_computed_key(p.as<GetterAndSetterProp>().key); break;
      default: break;
    }
  }
}

}  // namespace

void extract_side_effects_to(const PurityContext& ctx, List<Box<Expr>>& effects, Expr e) {
  Extractor(ctx, effects).add(std::move(e));
}

void extract_side_effects_to(const PurityContext& ctx, List<Box<Expr>>& effects, Box<Expr> e) {
  Extractor(ctx, effects).add(std::move(*e));
}

}  // namespace zek::utils
