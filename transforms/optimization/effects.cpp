#include "transforms/optimization/effects.h"

#include <cmath>

#include "common/diagnostics.h"

namespace zek::opt {

using namespace zek::ast;

ExprContext make_expr_context(HygieneMark unresolved_mark, std::vector<Atom> pure_names, bool assume_pure) {
  ExprContext ctx;
  ctx.pure_names = std::move(pure_names);
  ctx.unresolved_context = HygieneContext::empty().apply_mark(unresolved_mark);
  ctx.unresolved_refs_are_pure = false;
  ctx.assume_no_side_effects = assume_pure;
  return ctx;
}

bool is_generated_span(const SourceSpan& s) {
  return (s.lo.value == 0 && s.hi.value == 0) || s.lo.value >= SourcePos::kReservedStart;
}

Box<Expr> num_lit(double value, SourceSpan span) { return Box<Expr>(Expr(Lit(Number{span, value, std::nullopt}))); }
Box<Expr> bool_lit(bool value, SourceSpan span) { return Box<Expr>(Expr(Lit(Bool{span, value}))); }
Box<Expr> str_lit(std::string_view value, SourceSpan span) {
  return Box<Expr>(Expr(Lit(Str{span, Atom(value), std::nullopt})));
}
Box<Expr> void_zero(SourceSpan span) {
  return Box<Expr>(Expr(UnaryExpr{span, UnaryOperator::Void, num_lit(0, span)}));
}
Box<Expr> nan_ident(SourceSpan span, const ExprContext& ctx) {
  return Box<Expr>(Expr(Ident{span.with_ctxt(ctx.unresolved_context), Atom("NaN"), false}));
}
Box<Expr> number_expr(double value, SourceSpan span, const ExprContext& ctx) {
  if (std::isnan(value)) return nan_ident(span, ctx);
  if (std::signbit(value)) return Box<Expr>(Expr(UnaryExpr{span, UnaryOperator::Minus, num_lit(-value, span)}));
  return num_lit(value, span);
}

bool is_num_lit(const Expr& e, double* value) {
  const Lit* l = e.get_if<Lit>();
  if (!l || !l->is<Number>()) return false;
  if (value) *value = l->as<Number>().value;
  return true;
}
bool is_str_lit(const Expr& e) {
  const Lit* l = e.get_if<Lit>();
  return l && l->is<Str>();
}
bool is_ident_named(const Expr& e, std::string_view name) {
  const Ident* i = e.get_if<Ident>();
  return i && i->sym.str() == name;
}
bool is_global_named(const Expr& e, const ExprContext& ctx, std::string_view name) {
  return utils::is_unresolved_ident_named(e, ctx.unresolved_context, name);
}

namespace {

bool key_has_effects(const PropKey& k, const ExprContext& ctx) {
  const ComputedPropName* c = k.get_if<ComputedPropName>();
  return c && utils::may_have_side_effects(*c->expr, ctx);
}

void extract_key(List<Box<Expr>>& out, PropKey& k, const ExprContext& ctx) {
  if (ComputedPropName* c = k.get_if<ComputedPropName>()) extract_side_effects_to(out, take_box(c->expr), ctx);
}

void extract_object(List<Box<Expr>>& out, Box<Expr> e, const ExprContext& ctx) {
  ObjectLit& o = e->as<ObjectLit>();
  bool has_spread = false;
  List<ObjectLitItem> kept;
  kept.reserve(o.props.size());
  for (ObjectLitItem& item : o.props) {
    if (item.is<SpreadElement>()) {
      has_spread = true;
      kept.push_back(std::move(item));
      continue;
    }
    Prop& p = *item.as<Box<Prop>>();
    bool keep = false;
    switch (p.kind()) {
      case Prop::Kind::Shorthand: break;
      case Prop::Kind::KeyValue: {
        KeyValueProp& kv = p.as<KeyValueProp>();
        keep = key_has_effects(kv.key, ctx) || utils::may_have_side_effects(*kv.value, ctx);
        break;
      }
      case Prop::Kind::Assign:
        unreachable("assign property in object literal is not a valid syntax");
      case Prop::Kind::Getter: keep = key_has_effects(p.as<GetterProp>().key, ctx); break;
      case Prop::Kind::Setter: keep = key_has_effects(p.as<SetterProp>().key, ctx); break;
      case Prop::Kind::GetterAndSetter: keep = key_has_effects(p.as<GetterAndSetterProp>().key, ctx); break;
      case Prop::Kind::Method: keep = key_has_effects(p.as<MethodProp>().key, ctx); break;
    }
    if (keep) kept.push_back(std::move(item));
  }
  if (has_spread) {
    o.props = std::move(kept);
    out.push_back(std::move(e));
    return;
  }
  for (ObjectLitItem& item : kept) {
    Prop& p = *item.as<Box<Prop>>();
    switch (p.kind()) {
      case Prop::Kind::KeyValue: {
        KeyValueProp& kv = p.as<KeyValueProp>();
        extract_key(out, kv.key, ctx);
        extract_side_effects_to(out, take_box(kv.value), ctx);
        break;
      }
      case Prop::Kind::Getter: extract_key(out, p.as<GetterProp>().key, ctx); break;
      case Prop::Kind::Setter: extract_key(out, p.as<SetterProp>().key, ctx); break;
      case Prop::Kind::GetterAndSetter: extract_key(out, p.as<GetterAndSetterProp>().key, ctx); break;
      case Prop::Kind::Method: extract_key(out, p.as<MethodProp>().key, ctx); break;
      default: break;
    }
  }
}

}  // namespace

void extract_side_effects_to(List<Box<Expr>>& out, Box<Expr> e, const ExprContext& ctx) {
  switch (e->kind()) {
    case Expr::Kind::Lit:
    case Expr::Kind::This:
    case Expr::Kind::Fn:
    case Expr::Kind::Arrow:
    case Expr::Kind::PrivateName: return;
    case Expr::Kind::Ident:
      if (utils::may_have_side_effects(*e, ctx)) out.push_back(std::move(e));
      return;
    case Expr::Kind::Bin: {
      BinExpr& b = e->as<BinExpr>();
      switch (b.op) {
        case BinaryOperator::LogicalOr:
        case BinaryOperator::LogicalAnd:
        case BinaryOperator::NullishCoalescing:
        // `in` and `instanceof` throw for a right side of the wrong kind: they run whole.
        case BinaryOperator::In:
        case BinaryOperator::InstanceOf: out.push_back(std::move(e)); return;
        default:
          extract_side_effects_to(out, take_box(b.left), ctx);
          extract_side_effects_to(out, take_box(b.right), ctx);
          return;
      }
    }
    case Expr::Kind::Unary: {
      UnaryExpr& u = e->as<UnaryExpr>();
      // A delete is its own effect; typeof of a bare name never throws, while the name alone
      // would for an undeclared global.
      if (u.op == UnaryOperator::Delete) {
        out.push_back(std::move(e));
        return;
      }
      if (u.op == UnaryOperator::TypeOf && u.arg->is<Ident>()) return;
      extract_side_effects_to(out, take_box(u.arg), ctx);
      return;
    }
    case Expr::Kind::Seq:
      for (Box<Expr>& x : e->as<SeqExpr>().exprs) extract_side_effects_to(out, std::move(x), ctx);
      return;
    case Expr::Kind::Array: {
      ArrayLit& a = e->as<ArrayLit>();
      // Spreading runs an iterator: an array with a spread element runs whole.
      for (const Opt<ExprOrSpread>& el : a.elems)
        if (el && el->spread) {
          if (utils::may_have_side_effects(*e, ctx)) out.push_back(std::move(e));
          return;
        }
      for (Opt<ExprOrSpread>& el : a.elems)
        if (el) extract_side_effects_to(out, std::move(el->expr), ctx);
      return;
    }
    case Expr::Kind::Tpl:
      for (Box<Expr>& x : e->as<Tpl>().exprs) extract_side_effects_to(out, std::move(x), ctx);
      return;
    case Expr::Kind::TaggedTpl: {
      TaggedTpl& t = e->as<TaggedTpl>();
      // The tag is called: only a tag known to be free of effects may go.
      if (!utils::is_side_effect_free_callee(*t.tag, ctx)) {
        out.push_back(std::move(e));
        return;
      }
      for (Box<Expr>& x : t.tpl->exprs) extract_side_effects_to(out, std::move(x), ctx);
      return;
    }
    case Expr::Kind::Paren: extract_side_effects_to(out, take_box(e->as<ParenExpr>().expr), ctx); return;
    case Expr::Kind::TsTypeAssertion: extract_side_effects_to(out, take_box(e->as<TsTypeAssertion>().expr), ctx); return;
    case Expr::Kind::TsConstAssertion: extract_side_effects_to(out, take_box(e->as<TsConstAssertion>().expr), ctx); return;
    case Expr::Kind::TsNonNull: extract_side_effects_to(out, take_box(e->as<TsNonNullExpr>().expr), ctx); return;
    case Expr::Kind::TsAs: extract_side_effects_to(out, take_box(e->as<TsAsExpr>().expr), ctx); return;
    case Expr::Kind::TsInstantiation: extract_side_effects_to(out, take_box(e->as<TsInstantiation>().expr), ctx); return;
    case Expr::Kind::TsSatisfies: extract_side_effects_to(out, take_box(e->as<TsSatisfiesExpr>().expr), ctx); return;
    case Expr::Kind::Object: extract_object(out, std::move(e), ctx); return;
    case Expr::Kind::New: {
      NewExpr& n = e->as<NewExpr>();
      if (is_ident_named(*n.callee, "Date") && (!n.args || n.args->empty())) return;
      out.push_back(std::move(e));
      return;
    }
    case Expr::Kind::Class:
      if (utils::class_may_have_side_effects(*e->as<ClassExpr>().class_, ctx)) out.push_back(std::move(e));
      return;
    case Expr::Kind::Invalid: unreachable();
    default: out.push_back(std::move(e)); return;
  }
}

Box<Expr> preserve_effects(SourceSpan span, Box<Expr> value, List<Box<Expr>> sources, const ExprContext& ctx) {
  List<Box<Expr>> effects;
  for (Box<Expr>& s : sources) extract_side_effects_to(effects, std::move(s), ctx);
  if (effects.empty()) return value;
  effects.push_back(std::move(value));
  return Box<Expr>(Expr(SeqExpr{span, std::move(effects)}));
}

// ---- literal test

namespace {

bool literal_key(const PropKey& k) {
  switch (k.kind()) {
    case PropKey::Kind::Ident:
    case PropKey::Kind::Str: return true;
    case PropKey::Kind::Num: {
      double v = k.as<Number>().value;
      return std::isfinite(v) && v == std::trunc(v);
    }
    default: return false;
  }
}

}  // namespace

bool is_literal_prop(const ObjectLitItem& item, bool allow_non_json) {
  const Box<Prop>* bp = item.get_if<Box<Prop>>();
  if (!bp) return false;
  const KeyValueProp* kv = (*bp)->get_if<KeyValueProp>();
  return kv && literal_key(kv->key) && is_literal_expr(*kv->value, allow_non_json);
}

bool is_literal_expr(const Expr& start, bool allow_non_json) {
  const Expr* e = &start;
  for (;;) {
    switch (e->kind()) {
      case Expr::Kind::Lit: {
        const Lit& l = e->as<Lit>();
        if (l.is<Regex>()) return false;
        if (const Number* n = l.get_if<Number>(); n && !std::isfinite(n->value)) return allow_non_json;
        return true;
      }
      case Expr::Kind::Tpl: return e->as<Tpl>().exprs.empty();
      case Expr::Kind::Array:
        for (const Opt<ExprOrSpread>& el : e->as<ArrayLit>().elems) {
          if (!el) {
            if (!allow_non_json) return false;
            continue;
          }
          if (el->spread || !is_literal_expr(*el->expr, allow_non_json)) return false;
        }
        return true;
      case Expr::Kind::Object:
        for (const ObjectLitItem& item : e->as<ObjectLit>().props)
          if (!is_literal_prop(item, allow_non_json)) return false;
        return true;
      case Expr::Kind::Paren: e = e->as<ParenExpr>().expr.get(); continue;
      case Expr::Kind::TsAs: e = e->as<TsAsExpr>().expr.get(); continue;
      case Expr::Kind::TsSatisfies: e = e->as<TsSatisfiesExpr>().expr.get(); continue;
      case Expr::Kind::TsTypeAssertion: e = e->as<TsTypeAssertion>().expr.get(); continue;
      case Expr::Kind::TsInstantiation: e = e->as<TsInstantiation>().expr.get(); continue;
      default: return false;
    }
  }
}

bool prop_name_eq(const PropKey& key, std::string_view name) {
  switch (key.kind()) {
    case PropKey::Kind::Ident: return key.as<Ident>().sym.str() == name;
    case PropKey::Kind::Str: return key.as<Str>().value.str() == name;
    case PropKey::Kind::Computed: {
      const Expr& x = *key.as<ComputedPropName>().expr;
      return is_str_lit(x) && x.as<Lit>().as<Str>().value.str() == name;
    }
    default: return false;
  }
}

}  // namespace zek::opt
