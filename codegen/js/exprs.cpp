// Expressions.
#include <vector>

#include "ast/span.h"
#include "codegen/js/emitter.h"
#include "codegen/js/spacing.h"
#include "common/diagnostics.h"

namespace zek::codegen {

using namespace zek::ast;

EmitResult JsEmitter::emit_expr_node(const Expr& e) {
  // Kinds printed whole by a step of their own: their span is worked out only for the
  // comments after them.
  switch (e.kind()) {
    case Expr::Kind::Object: ZEK_EMIT(emit_object_lit(e.as<ObjectLit>())); return trailing_after(e);
    case Expr::Kind::Fn: ZEK_EMIT(emit_fn_expr(e.as<FnExpr>())); return trailing_after(e);
    case Expr::Kind::New: ZEK_EMIT(emit_new_expr(e.as<NewExpr>(), true)); return trailing_after(e);
    case Expr::Kind::Lit: ZEK_EMIT(emit_lit(e.as<Lit>())); return trailing_after(e);
    case Expr::Kind::Tpl: ZEK_EMIT(emit_tpl(e.as<Tpl>())); return trailing_after(e);
    case Expr::Kind::Arrow: ZEK_EMIT(emit_arrow(e.as<ArrowExpr>())); return trailing_after(e);
    case Expr::Kind::Class: ZEK_EMIT(emit_class_expr(e.as<ClassExpr>())); return trailing_after(e);
    default: break;
  }
  SourceSpan span = span_of(e);
  switch (e.kind()) {
    case Expr::Kind::Object: case Expr::Kind::Fn: case Expr::Kind::New: case Expr::Kind::Lit:
    case Expr::Kind::Tpl: case Expr::Kind::Arrow: case Expr::Kind::Class:
      break;
    case Expr::Kind::This:
      ZEK_EMIT(comments_at(span.lo));
      ZEK_EMIT(wr_.write_keyword("this", span));
      break;
    case Expr::Kind::Array: {
      const ArrayLit& a = e.as<ArrayLit>();
      ZEK_EMIT(comments_at(span.lo));
      ZEK_EMIT(record(span.lo));
      ZEK_EMIT(punct("["));
      bool last_hole = !a.elems.empty() && !a.elems.back().has_value();
      ZEK_EMIT(emit_array_elements(a.span, a.elems, last_hole ? 1053010u : 4434u));
      ZEK_EMIT(punct("]"));
      ZEK_EMIT(record(span.hi));
      break;
    }
    case Expr::Kind::Unary:
      ZEK_EMIT(comments_at(span.lo));
      ZEK_EMIT(record(span.lo));
      ZEK_EMIT(emit_unary(e.as<UnaryExpr>()));
      break;
    case Expr::Kind::Update: {
      const UpdateExpr& u = e.as<UpdateExpr>();
      if (!u.prefix) {
        ZEK_EMIT(emit_whole_chain_node(e));
        break;
      }
      ZEK_EMIT(comments_at(span.lo));
      ZEK_EMIT(record(span.lo));
      ZEK_EMIT(op(operator_text(u.op)));
      ZEK_EMIT(emit_expr(*u.arg));
      break;
    }
    case Expr::Kind::Assign: {
      const AssignExpr& a = e.as<AssignExpr>();
      ZEK_EMIT(comments_at(span.lo));
      ZEK_EMIT(emit_assign_left(a.left));
      ZEK_EMIT(opt_space());
      ZEK_EMIT(op(operator_text(a.op)));
      ZEK_EMIT(opt_space());
      ZEK_EMIT(emit_expr(*a.right));
      break;
    }
    case Expr::Kind::Bin: case Expr::Kind::Member: case Expr::Kind::Call: case Expr::Kind::OptChain:
    case Expr::Kind::TsConstAssertion: case Expr::Kind::TsNonNull: case Expr::Kind::TsAs:
    case Expr::Kind::TsInstantiation: case Expr::Kind::TsSatisfies:
      ZEK_EMIT(emit_whole_chain_node(e));
      break;
    case Expr::Kind::SuperProp: {
      const SuperPropExpr& s = e.as<SuperPropExpr>();
      ZEK_EMIT(comments_at(span.lo));
      ZEK_EMIT(record(span.lo));
      ZEK_EMIT(wr_.write_keyword("super", s.obj.span));
      if (const auto* c = s.prop.get_if<ComputedPropName>()) {
        ZEK_EMIT(emit_computed_prop_name(*c));
      } else {
        const Ident& id = s.prop.as<Ident>();
        if (id.span.lo.value != 0) ZEK_EMIT(comments_at(id.span.lo - 1));
        ZEK_EMIT(punct("."));
        ZEK_EMIT(emit_ident(id));
      }
      ZEK_EMIT(record(span.hi));
      break;
    }
    case Expr::Kind::Cond: {
      const CondExpr& c = e.as<CondExpr>();
      ZEK_EMIT(comments_at(span.lo));
      ZEK_EMIT(record(span.lo));
      ZEK_EMIT(emit_expr(*c.test));
      ZEK_EMIT(opt_spaced(" ? "));
      ZEK_EMIT(emit_expr(*c.cons));
      ZEK_EMIT(opt_spaced(" : "));
      ZEK_EMIT(emit_expr(*c.alt));
      ZEK_EMIT(record(span.hi));
      break;
    }
    case Expr::Kind::Seq: {
      const SeqExpr& s = e.as<SeqExpr>();
      ZEK_EMIT(comments_at(span.lo));
      ZEK_EMIT(record(span.lo));
      bool first = true;
      for (const Box<Expr>& x : s.exprs) {
        if (!first) {
          ZEK_EMIT(opt_spaced(", "));
        }
        first = false;
        ZEK_EMIT(emit_expr(*x));
      }
      ZEK_EMIT(record(span.hi));
      break;
    }
    case Expr::Kind::Ident: ZEK_EMIT(emit_ident(e.as<Ident>())); break;
    case Expr::Kind::TaggedTpl: ZEK_EMIT(emit_whole_chain_node(e)); break;
    case Expr::Kind::Yield: {
      const YieldExpr& y = e.as<YieldExpr>();
      ZEK_EMIT(comments_at(span.lo));
      ZEK_EMIT(record(span.lo));
      ZEK_EMIT(kw("yield"));
      if (y.delegate) {
        ZEK_EMIT(op("*"));
        if (y.arg) {
          ZEK_EMIT(opt_space());
          ZEK_EMIT(emit_expr(**y.arg));
        }
      } else if (y.arg) {
        if (!cfg_.minify || expr_starts_with_word_char(**y.arg)) ZEK_EMIT(space());
        ZEK_EMIT(emit_expr(**y.arg));
      }
      break;
    }
    case Expr::Kind::MetaProp:
      ZEK_EMIT(comments_at(span.lo));
      ZEK_EMIT(record(span.lo));
      ZEK_EMIT(kw(operator_text(e.as<MetaPropExpr>().kind)));
      break;
    case Expr::Kind::Await:
      ZEK_EMIT(comments_at(span.lo));
      ZEK_EMIT(record(span.lo));
      ZEK_EMIT(kw("await "));
      ZEK_EMIT(emit_expr(*e.as<AwaitExpr>().arg));
      break;
    case Expr::Kind::Paren:
      ZEK_EMIT(commit());
      ZEK_EMIT(comments_at(span.lo));
      ZEK_EMIT(record(span.lo));
      ZEK_EMIT(punct("("));
      ZEK_EMIT(emit_expr(*e.as<ParenExpr>().expr));
      if (span.hi.value != 0) ZEK_EMIT(record(span.hi - 1));
      ZEK_EMIT(punct(")"));
      break;
    case Expr::Kind::JSXMember: ZEK_EMIT(emit_jsx_member_expr(e.as<JSXMemberExpr>())); break;
    case Expr::Kind::JSXNamespacedName: {
      const JSXNamespacedName& n = e.as<JSXNamespacedName>();
      ZEK_EMIT(emit_ident(n.ns));
      ZEK_EMIT(punct(":"));
      ZEK_EMIT(emit_ident(n.name));
      break;
    }
    case Expr::Kind::JSXEmpty: break;
    case Expr::Kind::JSXElement: ZEK_EMIT(emit_jsx_element(*e.as<Box<JSXElement>>())); break;
    case Expr::Kind::JSXFragment: {
      const JSXFragment& f = e.as<JSXFragment>();
      ZEK_EMIT(punct("<>"));
      ZEK_EMIT(emit_jsx_children(f.span, f.children));
      ZEK_EMIT(punct("</>"));
      break;
    }
    case Expr::Kind::TsTypeAssertion: {
      const TsTypeAssertion& t = e.as<TsTypeAssertion>();
      ZEK_EMIT(comments_at(span.lo));
      ZEK_EMIT(punct("<"));
      ZEK_EMIT(emit_ts_type(*t.type_ann));
      ZEK_EMIT(punct(">"));
      ZEK_EMIT(emit_expr(*t.expr));
      break;
    }
    case Expr::Kind::PrivateName: ZEK_EMIT(emit_private_name(e.as<PrivateName>())); break;
    case Expr::Kind::Invalid:
      ZEK_EMIT(comments_at(span.lo));
      ZEK_EMIT(wr_.write_literal("<invalid>", span));
      break;
    case Expr::Kind::ZekIfExpr: ZEK_EMIT(emit_if_stmt(e.as<IfStmt>())); break;
  }
  return trailing_at(span.hi, true);
}

// Type arguments of an expression: comments at their start, then "<", the types, ">".
EmitResult JsEmitter::emit_type_args(const TsTypeParamInstantiation& args) {
  ZEK_EMIT(comments_at(args.span.lo));
  ZEK_EMIT(punct("<"));
  ZEK_EMIT(emit_ts_types(args.span, &args.params, 26896u));
  return punct(">");
}

EmitResult JsEmitter::emit_unary(const UnaryExpr& u) {
  bool keyword = u.op == UnaryOperator::TypeOf || u.op == UnaryOperator::Void || u.op == UnaryOperator::Delete;
  if (keyword) {
    ZEK_EMIT(kw(operator_text(u.op)));
    if (!cfg_.minify || needs_space_before_operand(u)) ZEK_EMIT(space());
  } else {
    ZEK_EMIT(op(operator_text(u.op)));
    if (needs_space_before_operand(u)) ZEK_EMIT(space());
  }
  return emit_expr(*u.arg);
}


EmitResult JsEmitter::emit_computed_prop_name(const ComputedPropName& c) {
  ZEK_EMIT(record(c.span.lo));
  ZEK_EMIT(punct("["));
  ZEK_EMIT(emit_expr(*c.expr));
  ZEK_EMIT(punct("]"));
  return record(c.span.hi);
}

EmitResult JsEmitter::emit_private_name(const PrivateName& p) {
  ZEK_EMIT(comments_at(p.span.lo));
  ZEK_EMIT(record(p.span.lo));
  ZEK_EMIT(punct("#"));
  ZEK_EMIT(emit_ident(p.id));
  return record(p.span.hi);
}

EmitResult JsEmitter::emit_callee(const CallTarget& c) {
  switch (c.kind()) {
    case CallTarget::Kind::Super: return wr_.write_keyword("super", c.as<Super>().span);
    case CallTarget::Kind::Import: return wr_.write_keyword("import", c.as<Import>().span);
    case CallTarget::Kind::Expr: {
      const Expr& e = *c.as<Box<Expr>>();
      if (const auto* n = e.get_if<NewExpr>()) return emit_new_expr(*n, false);
      return emit_expr(e);
    }
  }
  return {};
}

EmitResult JsEmitter::emit_new_expr(const NewExpr& n, bool may_drop_empty) {
  ZEK_EMIT(commit());
  ZEK_EMIT(comments_at(n.span.lo));
  ZEK_EMIT(record(n.span.lo));
  ZEK_EMIT(kw("new"));
  if (!cfg_.minify || expr_starts_with_word_char(*n.callee)) ZEK_EMIT(space());
  ZEK_EMIT(emit_expr(*n.callee));
  if (n.type_args) ZEK_EMIT(emit_type_args(**n.type_args));
  if (n.args) {
    if (!(n.args->empty() && cfg_.minify && may_drop_empty)) {
      ZEK_EMIT(punct("("));
      ZEK_EMIT(emit_expr_or_spreads(n.span, *n.args, 9488u));
      ZEK_EMIT(punct(")"));
    }
  }
  if (!may_drop_empty) ZEK_EMIT(trailing_at(n.span.hi, true));
  return {};
}

EmitResult JsEmitter::emit_expr_or_spreads(SourceSpan owner, const List<ExprOrSpread>& args, ListFormat format) {
  // Arguments without comments, in the formats of calls and `new`: each after a comma and its
  // space, with its spread mark.
  constexpr uint32_t kAsArguments = ListFormat::CommaSeparated | ListFormat::SpaceBetweenItems;
  if (!comments_ && (format.bits & ~uint32_t(ListFormat::InParentheses | ListFormat::SkipIfAbsent)) == kAsArguments) {
    bool first = true;
    for (const ExprOrSpread& a : args) {
      if (!first) ZEK_EMIT(cfg_.minify ? punct(",") : punct(", "));
      first = false;
      if (a.spread) ZEK_EMIT(punct("..."));
      ZEK_EMIT(emit_expr(*a.expr));
    }
    return {};
  }
  return emit_list(
      owner, &args, format,
      [&](const ExprOrSpread& a) -> EmitResult {
        ZEK_EMIT(comments_before(a));
        if (a.spread) ZEK_EMIT(punct("..."));
        return emit_expr(*a.expr);
      },
      [](const ExprOrSpread& a) { return span_of(a).hi; });
}

EmitResult JsEmitter::emit_arrow(const ArrowExpr& a) {
  ZEK_EMIT(emit_arrow_head(a));
  return emit_arrow_body(*a.body);
}

// Everything of an arrow function before its body.
EmitResult JsEmitter::emit_arrow_head(const ArrowExpr& a) {
  ZEK_EMIT(comments_at(a.span.lo));
  ZEK_EMIT(record(a.span.lo));
  bool single = a.params.size() == 1 && a.params[0].is<BindingIdent>() &&
                !a.params[0].as<BindingIdent>().type_ann && !a.params[0].as<BindingIdent>().id.optional &&
                !a.type_params && !a.return_type;
  if (a.is_async) {
    ZEK_EMIT(kw("async"));
    if (!cfg_.minify || single) ZEK_EMIT(space());
  }
  if (a.is_generator) ZEK_EMIT(punct("*"));
  if (a.type_params) {
    ZEK_EMIT(emit_ts_type_param_decl(**a.type_params));
  }
  if (cfg_.minify && single) {
    ZEK_EMIT(emit_arrow_params(a.span, a.params));
  } else {
    ZEK_EMIT(punct("("));
    ZEK_EMIT(emit_arrow_params(a.span, a.params));
    ZEK_EMIT(punct(")"));
  }
  if (a.return_type) {
    ZEK_EMIT(opt_spaced(": "));
    ZEK_EMIT(emit_ts_type_ann(**a.return_type));
    ZEK_EMIT(opt_space());
  }
  return punct("=>");
}

EmitResult JsEmitter::emit_arrow_params(SourceSpan owner, const List<Pat>& params) {
  return emit_list(
      owner, &params, 272u, [&](const Pat& p) { return emit_pat(p); },
      [](const Pat& p) { return span_of(p).hi; });
}

EmitResult JsEmitter::emit_arrow_body(const ArrowBody& body) {
  if (const auto* b = body.get_if<BlockStmt>()) return emit_block_stmt(*b);
  ZEK_EMIT(wr_.increase_indent());
  ZEK_EMIT(emit_expr(*body.as<Box<Expr>>()));
  return wr_.decrease_indent();
}

EmitResult JsEmitter::emit_tpl(const Tpl& t) {
  ZEK_EMIT(comments_at(t.span.lo));
  ZEK_EMIT(record(t.span.lo));
  ZEK_EMIT(punct("`"));
  size_t n = t.exprs.size() + t.quasis.size();
  for (size_t i = 0; i < n; ++i) {
    if (i % 2 == 0) {
      if (i / 2 >= t.quasis.size()) unreachable("template without the quasi between its expressions");
      ZEK_EMIT(emit_tpl_element(t.quasis[i / 2]));
    } else {
      if (i / 2 >= t.exprs.size()) unreachable("template with more quasis than its expressions allow");
      ZEK_EMIT(punct("${"));
      ZEK_EMIT(emit_expr(*t.exprs[i / 2]));
      ZEK_EMIT(punct("}"));
    }
  }
  ZEK_EMIT(punct("`"));
  return record(t.span.hi);
}

EmitResult JsEmitter::emit_raw_tpl(const Tpl& t) {
  ZEK_EMIT(comments_at(t.span.lo));
  ZEK_EMIT(record(t.span.lo));
  ZEK_EMIT(punct("`"));
  size_t n = t.exprs.size() + t.quasis.size();
  for (size_t i = 0; i < n; ++i) {
    if (i % 2 == 0) {
      if (i / 2 >= t.quasis.size()) unreachable("template without the quasi between its expressions");
      const TplElement& q = t.quasis[i / 2];
      ZEK_EMIT(record(q.span.lo));
      ZEK_EMIT(wr_.write_text(q.raw.str()));
      ZEK_EMIT(record(q.span.hi));
    } else {
      if (i / 2 >= t.exprs.size()) unreachable("template with more quasis than its expressions allow");
      ZEK_EMIT(punct("${"));
      ZEK_EMIT(emit_expr(*t.exprs[i / 2]));
      ZEK_EMIT(punct("}"));
    }
  }
  ZEK_EMIT(punct("`"));
  return record(t.span.hi);
}

EmitResult JsEmitter::emit_fn_expr(const FnExpr& f) {
  const Function& fn = *f.function;
  ZEK_EMIT(comments_at(fn.span.lo));
  ZEK_EMIT(commit());
  ZEK_EMIT(record(fn.span.lo));
  if (fn.is_async) {
    ZEK_EMIT(kw("async "));
  }
  ZEK_EMIT(kw("function"));
  if (fn.is_generator) ZEK_EMIT(punct("*"));
  if (f.ident) {
    ZEK_EMIT(space());
    ZEK_EMIT(emit_ident(*f.ident));
  }
  return emit_function_tail(fn);
}

EmitResult JsEmitter::emit_assign_left(const AssignLeft& l) {
  if (const auto* p = l.get_if<Box<Pat>>()) return emit_pat(**p);
  return emit_expr(*l.as<Box<Expr>>());
}

EmitResult JsEmitter::emit_spread_element(const SpreadElement& s) {
  SourcePos a = s.dot3_token.lo, b = span_of(*s.expr).hi;
  SourcePos lo = std::min(a, b), hi = std::max(a, b);
  if (comments_) ZEK_EMIT(comments_at(lo));
  ZEK_EMIT(record(lo));
  ZEK_EMIT(punct("..."));
  ZEK_EMIT(emit_expr(*s.expr));
  return record(hi);
}

EmitResult JsEmitter::emit_array_elements(SourceSpan owner, const List<Opt<ExprOrSpread>>& elems, ListFormat format) {
  return emit_list(
      owner, &elems, format,
      [&](const Opt<ExprOrSpread>& a) -> EmitResult {
        if (!a) return {};
        ZEK_EMIT(comments_before(*a));
        if (a->spread) ZEK_EMIT(punct("..."));
        return emit_expr(*a->expr);
      },
      [](const Opt<ExprOrSpread>& a) { return a ? span_of(*a).hi : SourcePos(); });
}

EmitResult JsEmitter::emit_jsx_member_expr(const JSXMemberExpr& m) {
  if (const auto* inner = m.obj.get_if<Box<JSXMemberExpr>>()) ZEK_EMIT(emit_jsx_member_expr(**inner));
  else ZEK_EMIT(emit_ident(m.obj.as<Ident>()));
  ZEK_EMIT(punct("."));
  return emit_ident(m.prop);
}

}  // namespace zek::codegen
