// Expressions.
#include <vector>

#include "ast/span.h"
#include "codegen/js/emitter.h"
#include "codegen/list_comments.h"
#include "codegen/js/spacing.h"
#include "common/diagnostics.h"

namespace zek::codegen {

using namespace zek::ast;

// Prints one expression node together with the comments around it, in two switches. The first
// hands some kinds to methods of their own and returns through trailing_after. The second works
// out the span once, because its cases use it to place comments and record positions, and they
// leave through trailing_at at the bottom. A new kind must end in one of these two calls, or the
// comments after it are not written here. Operands go back through emit_expr, so nested
// expressions get the same treatment.
void JsEmitter::emit_expr_node(const Expr& e) {
  // Kinds printed whole by a step of their own: their span is worked out only for the
  // comments after them.
  switch (e.kind()) {
    case Expr::Kind::Object: emit_object_lit(e.as<ObjectLit>()); return trailing_after(e);
    case Expr::Kind::Fn: emit_fn_expr(e.as<FnExpr>()); return trailing_after(e);
    case Expr::Kind::New: emit_new_expr(e.as<NewExpr>(), true); return trailing_after(e);
    case Expr::Kind::Lit: emit_lit(e.as<Lit>()); return trailing_after(e);
    case Expr::Kind::Tpl: emit_tpl(e.as<Tpl>()); return trailing_after(e);
    case Expr::Kind::Arrow: emit_arrow(e.as<ArrowExpr>()); return trailing_after(e);
    case Expr::Kind::Class: emit_class_expr(e.as<ClassExpr>()); return trailing_after(e);
    default: break;
  }
  SourceSpan span = span_of(e);
  switch (e.kind()) {
    // The first switch has already returned for these kinds. They are listed because this switch
    // has no default, which lets the compiler warn about a kind that is left out.
    case Expr::Kind::Object: case Expr::Kind::Fn: case Expr::Kind::New: case Expr::Kind::Lit:
    case Expr::Kind::Tpl: case Expr::Kind::Arrow: case Expr::Kind::Class:
      break;
    case Expr::Kind::This:
      comments_at(span.lo);
      wr_.write_keyword("this", span);
      break;
    case Expr::Kind::Array: {
      const ArrayLit& a = e.as<ArrayLit>();
      comments_at(span.lo);
      record(span.lo);
      punct("[");
      // In JavaScript one comma after the last element adds nothing: [1,] has length 1, while
      // [1,,] has length 2. An array that ends in a hole therefore takes a list format of its own,
      // since losing its last comma would shorten it by one. An empty array has no back() to look
      // at, so that is tested first.
      bool last_hole = !a.elems.empty() && !a.elems.back().has_value();
      emit_array_elements(a.span, a.elems, last_hole ? 1053010u : 4434u);
      punct("]");
      record(span.hi);
      break;
    }
    case Expr::Kind::Unary:
      comments_at(span.lo);
      record(span.lo);
      emit_unary(e.as<UnaryExpr>());
      break;
    case Expr::Kind::Update: {
      const UpdateExpr& u = e.as<UpdateExpr>();
      // Only the prefix form, as in ++a, is printed here. The postfix form has its operand on the
      // left and goes to the same printer as member accesses and calls.
      if (!u.prefix) {
        emit_whole_chain_node(e);
        break;
      }
      comments_at(span.lo);
      record(span.lo);
      op(operator_text(u.op));
      emit_expr(*u.arg);
      break;
    }
    case Expr::Kind::Assign: {
      const AssignExpr& a = e.as<AssignExpr>();
      comments_at(span.lo);
      emit_assign_left(a.left);
      opt_space();
      op(operator_text(a.op));
      opt_space();
      emit_expr(*a.right);
      break;
    }
    case Expr::Kind::Bin: case Expr::Kind::Member: case Expr::Kind::Call: case Expr::Kind::OptChain:
    case Expr::Kind::TsConstAssertion: case Expr::Kind::TsNonNull: case Expr::Kind::TsAs:
    case Expr::Kind::TsInstantiation: case Expr::Kind::TsSatisfies:
      emit_whole_chain_node(e);
      break;
    case Expr::Kind::SuperProp: {
      const SuperPropExpr& s = e.as<SuperPropExpr>();
      comments_at(span.lo);
      record(span.lo);
      wr_.write_keyword("super", s.obj.span);
      if (const auto* c = s.prop.get_if<ComputedPropName>()) {
        emit_computed_prop_name(*c);
      } else {
        const Ident& id = s.prop.as<Ident>();
        // The position just before the name is where the dot stands in super.x, so comments up to
        // the dot come out ahead of it. Position 0 has nothing before it, and the test keeps the
        // subtraction from going below zero.
        if (id.span.lo.value != 0) comments_at(id.span.lo - 1);
        punct(".");
        emit_ident(id);
      }
      record(span.hi);
      break;
    }
    case Expr::Kind::Cond: {
      const CondExpr& c = e.as<CondExpr>();
      comments_at(span.lo);
      record(span.lo);
      emit_expr(*c.test);
      // The range runs from the end of the test to the start of the next operand, so it covers
      // both sides of the question mark. What is held there is written before the mark; the colon
      // below is treated the same way.
      comments_held_between(span_of(*c.test).hi, span_of(*c.cons).lo);
      opt_spaced(" ? ");
      emit_expr(*c.cons);
      comments_held_between(span_of(*c.cons).hi, span_of(*c.alt).lo);
      opt_spaced(" : ");
      emit_expr(*c.alt);
      record(span.hi);
      break;
    }
    case Expr::Kind::Seq: {
      const SeqExpr& s = e.as<SeqExpr>();
      comments_at(span.lo);
      record(span.lo);
      bool first = true;
      for (const Box<Expr>& x : s.exprs) {
        if (!first) {
          opt_spaced(", ");
        }
        first = false;
        emit_expr(*x);
      }
      record(span.hi);
      break;
    }
    case Expr::Kind::Ident: emit_ident(e.as<Ident>()); break;
    case Expr::Kind::TaggedTpl: emit_whole_chain_node(e); break;
    case Expr::Kind::Yield: {
      const YieldExpr& y = e.as<YieldExpr>();
      comments_at(span.lo);
      record(span.lo);
      kw("yield");
      // A delegating yield always gets its star, and the argument follows after an optional space.
      // A plain yield without an argument is the bare keyword.
      if (y.delegate) {
        op("*");
        if (y.arg) {
          opt_space();
          emit_expr(**y.arg);
        }
      } else if (y.arg) {
        // Minified output keeps the space only where the keyword would run into the argument:
        // yield a must not become yielda, but yield[a] reads correctly.
        if (!cfg_.minify || expr_starts_with_word_char(**y.arg)) space();
        emit_expr(**y.arg);
      }
      break;
    }
    case Expr::Kind::MetaProp:
      comments_at(span.lo);
      record(span.lo);
      kw(operator_text(e.as<MetaPropExpr>().kind));
      break;
    case Expr::Kind::Await:
      comments_at(span.lo);
      record(span.lo);
      // The space is part of the keyword text, so it stays under minify as well.
      kw("await ");
      emit_expr(*e.as<AwaitExpr>().arg);
      break;
    case Expr::Kind::Paren:
      commit();
      comments_at(span.lo);
      record(span.lo);
      punct("(");
      emit_expr(*e.as<ParenExpr>().expr);
      comments_held_between(span_of(*e.as<ParenExpr>().expr).hi, span.hi);
      // The end of the span lies just past the closing parenthesis, so the parenthesis itself is
      // at hi - 1. A span ending at 0 has no such position and records nothing.
      if (span.hi.value != 0) record(span.hi - 1);
      punct(")");
      break;
    case Expr::Kind::JSXMember: emit_jsx_member_expr(e.as<JSXMemberExpr>()); break;
    case Expr::Kind::JSXNamespacedName: {
      const JSXNamespacedName& n = e.as<JSXNamespacedName>();
      emit_ident(n.ns);
      punct(":");
      emit_ident(n.name);
      break;
    }
    // Nothing is printed for the node itself, but control still reaches the trailing comments
    // below.
    case Expr::Kind::JSXEmpty: break;
    case Expr::Kind::JSXElement: emit_jsx_element(*e.as<Box<JSXElement>>()); break;
    case Expr::Kind::JSXFragment: {
      const JSXFragment& f = e.as<JSXFragment>();
      punct("<>");
      emit_jsx_children(f.span, f.children);
      punct("</>");
      break;
    }
    case Expr::Kind::TsTypeAssertion: {
      const TsTypeAssertion& t = e.as<TsTypeAssertion>();
      comments_at(span.lo);
      punct("<");
      emit_ts_type(*t.type_ann);
      punct(">");
      emit_expr(*t.expr);
      break;
    }
    case Expr::Kind::PrivateName: emit_private_name(e.as<PrivateName>()); break;
    case Expr::Kind::Invalid:
      comments_at(span.lo);
      wr_.write_literal("<invalid>", span);
      break;
    case Expr::Kind::ZekIfExpr: emit_if_stmt(e.as<IfStmt>()); break;
    case Expr::Kind::ObjectOf: {
      // The call of `to` pairs it stands for: _zO("key" to value, ...).
      const ObjectOfCall& o = e.as<ObjectOfCall>();
      comments_at(span.lo);
      record(span.lo);
      static const Atom kObjectOf("_zO");
      // The name is printed through a temporary identifier with a default span, so it goes the
      // same way as any other identifier without claiming a place in the source.
      emit_expr(Expr(Ident{SourceSpan(), kObjectOf, false}));
      if (o.pairs.empty()) {
        punct("()");
        break;
      }
      punct("(");
      for (size_t i = 0; i < o.pairs.size(); ++i) {
        if (i > 0) cfg_.minify ? punct(",") : punct(", ");
        // The key is wrapped in a temporary literal so that it is written by the same code as
        // literals from the source. One pair with key a and value 1 gives _zO("a" to 1) in spaced
        // output.
        emit_expr(Expr(Lit(o.pairs[i].key)));
        opt_space();
        op(operator_text(AssignOperator::To));
        opt_space();
        emit_expr(*o.pairs[i].value);
      }
      punct(")");
      break;
    }
  }
  return trailing_at(span.hi, true);
}

// Type arguments of an expression: comments at their start, then "<", the types, ">".
void JsEmitter::emit_type_args(const TsTypeParamInstantiation& args) {
  comments_at(args.span.lo);
  punct("<");
  emit_ts_types(args.span, &args.params, 26896u);
  return punct(">");
}

// Prints only the operator and its operand. The caller has already written the leading comments
// and recorded the start.
void JsEmitter::emit_unary(const UnaryExpr& u) {
  bool keyword = u.op == UnaryOperator::TypeOf || u.op == UnaryOperator::Void || u.op == UnaryOperator::Delete;
  if (keyword) {
    kw(operator_text(u.op));
    if (!cfg_.minify || needs_space_before_operand(u)) space();
  } else {
    op(operator_text(u.op));
    // Symbol operators get a space only when the operand requires it, even in spaced output.
    // Without one, a minus applied to -x would come out as --x, which is a decrement.
    if (needs_space_before_operand(u)) space();
  }
  return emit_expr(*u.arg);
}


// Prints the brackets and the expression between them. Unlike emit_private_name it does not ask
// for comments at its start, so that is left to the caller.
void JsEmitter::emit_computed_prop_name(const ComputedPropName& c) {
  record(c.span.lo);
  punct("[");
  emit_expr(*c.expr);
  punct("]");
  return record(c.span.hi);
}

void JsEmitter::emit_private_name(const PrivateName& p) {
  comments_at(p.span.lo);
  record(p.span.lo);
  // The hash is written here, so the identifier inside must hold the name without it.
  punct("#");
  emit_ident(p.id);
  return record(p.span.hi);
}

void JsEmitter::emit_callee(const CallTarget& c) {
  switch (c.kind()) {
    case CallTarget::Kind::Super: wr_.write_keyword("super", c.as<Super>().span); return;
    case CallTarget::Kind::Import: wr_.write_keyword("import", c.as<Import>().span); return;
    case CallTarget::Kind::Expr: {
      const Expr& e = *c.as<Box<Expr>>();
      // A new expression that is itself called must keep its empty parentheses. Calling the result
      // of new A() prints as new A()(); if the first pair were dropped, the output would be new
      // A(), which only constructs. This is why it bypasses emit_expr, which would allow the drop.
      if (const auto* n = e.get_if<NewExpr>()) return emit_new_expr(*n, false);
      return emit_expr(e);
    }
  }
}

void JsEmitter::emit_new_expr(const NewExpr& n, bool may_drop_empty) {
  commit();
  comments_at(n.span.lo);
  record(n.span.lo);
  kw("new");
  // Under minify the space remains only before a word character: new A needs it, new(a) does not.
  if (!cfg_.minify || expr_starts_with_word_char(*n.callee)) space();
  emit_expr(*n.callee);
  if (n.type_args) emit_type_args(**n.type_args);
  if (n.args) {
    // An empty list dropped under minify keeps its parentheses for a comment they hold.
    const bool holds_comment = comments_ && n.args->empty() && span_of(*n.callee).hi.value != 0 &&
                               comments_->next_held_from(span_of(*n.callee).hi) < n.span.hi.value;
    if (!(n.args->empty() && cfg_.minify && may_drop_empty && !holds_comment)) {
      punct("(");
      // The comments held after the `(` (or, with no arguments, before the `)`), where no node
      // starts.
      if (comments_)
        comments_held_between(span_of(*n.callee).hi, n.args->empty() ? n.span.hi : span_of(n.args->front()).lo);
      emit_expr_or_spreads(n.span, *n.args, 9488u);
      punct(")");
    }
  }
  // When called from emit_expr_node, that method writes the trailing comments after this one
  // returns. The callee path has no such step, so they are written here; doing it in both cases
  // would ask for them twice.
  if (!may_drop_empty) trailing_at(n.span.hi, true);
}

void JsEmitter::emit_expr_or_spreads(SourceSpan owner, const List<ExprOrSpread>& args, ListFormat format) {
  // Arguments without comments, in the formats of calls and `new`: each after a comma and its
  // space, with its spread mark.
  constexpr uint32_t kAsArguments = ListFormat::CommaSeparated | ListFormat::SpaceBetweenItems;
  // InParentheses and SkipIfAbsent are masked off before comparing, so a format that differs in
  // any other bit goes to emit_list. The short loop is also limited to runs without comments,
  // because it never asks for them between arguments.
  if (!comments_ && (format.bits & ~uint32_t(ListFormat::InParentheses | ListFormat::SkipIfAbsent)) == kAsArguments) {
    bool first = true;
    for (const ExprOrSpread& a : args) {
      if (!first) cfg_.minify ? punct(",") : punct(", ");
      first = false;
      if (a.spread) punct("...");
      emit_expr(*a.expr);
    }
    return;
  }
  return emit_list(
      owner, &args, format,
      [&](const ExprOrSpread& a) {
        comments_before(a);
        if (a.spread) punct("...");
        emit_expr(*a.expr);
        // The comments after an argument that no node of it takes (after a closing bracket),
        // up to the next argument or the closing parenthesis.
        if (comments_) comments_held_between(span_of(a).hi, held_until(args, a, owner));
      },
      [](const ExprOrSpread& a) { return span_of(a).hi; });
}

void JsEmitter::emit_arrow(const ArrowExpr& a) {
  emit_arrow_head(a);
  return emit_arrow_body(*a.body);
}

// Everything of an arrow function before its body.
void JsEmitter::emit_arrow_head(const ArrowExpr& a) {
  comments_at(a.span.lo);
  record(a.span.lo);
  // The only shape that may lose its parentheses: one plain identifier, with no type annotation,
  // optional mark, type parameters or return type. Any of those needs the parentheses to parse.
  bool single = a.params.size() == 1 && a.params[0].is<BindingIdent>() &&
                !a.params[0].as<BindingIdent>().type_ann && !a.params[0].as<BindingIdent>().id.optional &&
                !a.type_params && !a.return_type;
  if (a.is_async) {
    kw("async");
    // Under minify a single parameter is printed bare, so async x=>x needs the space. With
    // parentheses, as in async(x,y)=>x, the keyword is already separated.
    if (!cfg_.minify || single) space();
  }
  if (a.is_generator && prints_arrow_star()) punct("*");
  if (a.type_params) {
    emit_ts_type_param_decl(**a.type_params);
  }
  // Spaced output keeps the parentheses even around a single plain parameter.
  if (cfg_.minify && single) {
    emit_arrow_params(a.span, a.params);
  } else {
    punct("(");
    emit_arrow_params(a.span, a.params);
    punct(")");
  }
  if (a.return_type) {
    opt_spaced(": ");
    emit_ts_type_ann(**a.return_type);
    opt_space();
  }
  return punct("=>");
}

// Gives emit_list one callback that prints a parameter and one that tells where it ends in the
// source. The parentheses belong to emit_arrow_head, which sometimes leaves them out.
void JsEmitter::emit_arrow_params(SourceSpan owner, const List<Pat>& params) {
  return emit_list(
      owner, &params, 272u, [&](const Pat& p) { return emit_pat(p); },
      [](const Pat& p) { return span_of(p).hi; });
}

// A block body is left to the block printer. An expression body is printed one indent deeper, and
// the two indent calls must stay paired or everything after it shifts. No parentheses are added
// here, although a brace right after the arrow would start a block.
void JsEmitter::emit_arrow_body(const ArrowBody& body) {
  if (const auto* b = body.get_if<BlockStmt>()) return emit_block_stmt(*b);
  wr_.increase_indent();
  emit_expr(*body.as<Box<Expr>>());
  wr_.decrease_indent();
}

void JsEmitter::emit_tpl(const Tpl& t) {
  comments_at(t.span.lo);
  record(t.span.lo);
  punct("`");
  size_t n = t.exprs.size() + t.quasis.size();
  // Quasis sit at even steps and expressions at odd ones, both indexed by i / 2. With 3 quasis and
  // 2 expressions n is 5: steps 0, 2 and 4 print quasis 0, 1 and 2, and steps 1 and 3 print
  // expressions 0 and 1.
  for (size_t i = 0; i < n; ++i) {
    if (i % 2 == 0) {
      // With 1 quasi and 2 expressions n is 3, and step 2 asks for quasi 1, which does not exist.
      if (i / 2 >= t.quasis.size()) unreachable("template without the quasi between its expressions");
      emit_tpl_element(t.quasis[i / 2]);
    } else {
      // With 3 quasis and 1 expression n is 4, and step 3 asks for expression 1, which does not
      // exist.
      if (i / 2 >= t.exprs.size()) unreachable("template with more quasis than its expressions allow");
      punct("${");
      emit_expr(*t.exprs[i / 2]);
      punct("}");
    }
  }
  punct("`");
  return record(t.span.hi);
}

// Follows the same alternation as emit_tpl, but writes the raw text of each quasi directly instead
// of going through emit_tpl_element. An escape such as \n thus stays a backslash and a letter.
void JsEmitter::emit_raw_tpl(const Tpl& t) {
  comments_at(t.span.lo);
  record(t.span.lo);
  punct("`");
  size_t n = t.exprs.size() + t.quasis.size();
  for (size_t i = 0; i < n; ++i) {
    if (i % 2 == 0) {
      if (i / 2 >= t.quasis.size()) unreachable("template without the quasi between its expressions");
      const TplElement& q = t.quasis[i / 2];
      record(q.span.lo);
      wr_.write_text(q.raw.str());
      record(q.span.hi);
    } else {
      if (i / 2 >= t.exprs.size()) unreachable("template with more quasis than its expressions allow");
      punct("${");
      emit_expr(*t.exprs[i / 2]);
      punct("}");
    }
  }
  punct("`");
  return record(t.span.hi);
}

void JsEmitter::emit_fn_expr(const FnExpr& f) {
  const Function& fn = *f.function;
  comments_at(fn.span.lo);
  commit();
  record(fn.span.lo);
  if (fn.is_async) {
    kw("async ");
  }
  kw("function");
  if (fn.is_generator) punct("*");
  if (f.ident) {
    // This space is unconditional, since function and the name would otherwise join into one word.
    // An anonymous function gets none.
    space();
    emit_ident(*f.ident);
  }
  return emit_function_tail(fn);
}

// The left side is either a pattern, printed as in a binding, or an ordinary expression.
void JsEmitter::emit_assign_left(const AssignLeft& l) {
  if (const auto* p = l.get_if<Box<Pat>>()) return emit_pat(**p);
  return emit_expr(*l.as<Box<Expr>>());
}

void JsEmitter::emit_spread_element(const SpreadElement& s) {
  SourcePos a = s.dot3_token.lo, b = span_of(*s.expr).hi;
  // Ordering the two positions keeps lo no greater than hi even if one of them was never set. With
  // the dots at 40 and an expression ending at 0, lo becomes 0 and hi 40.
  SourcePos lo = std::min(a, b), hi = std::max(a, b);
  if (comments_) comments_at(lo);
  record(lo);
  punct("...");
  emit_expr(*s.expr);
  return record(hi);
}

void JsEmitter::emit_array_elements(SourceSpan owner, const List<Opt<ExprOrSpread>>& elems, ListFormat format) {
  return emit_list(
      owner, &elems, format,
      [&](const Opt<ExprOrSpread>& a) {
        // A hole prints nothing of its own; it shows only through the separators around it, as in
        // [1, , 2]. Returning early also keeps the lines below from reading an empty optional.
        if (!a) return;
        comments_before(*a);
        if (a->spread) punct("...");
        emit_expr(*a->expr);
        // The comments after an element that no node of it takes (after a closing bracket), up
        // to the next element or the closing bracket.
        if (comments_) comments_held_between(span_of(*a).hi, held_until(elems, a, owner));
      },
      [](const Opt<ExprOrSpread>& a) { return a ? span_of(*a).hi : SourcePos(); });
}

void JsEmitter::emit_jsx_member_expr(const JSXMemberExpr& m) {
  // The object side is printed first by recursion, so names come out from left to right. For A.B.C
  // the inner call prints A.B, then this one adds the dot and C.
  if (const auto* inner = m.obj.get_if<Box<JSXMemberExpr>>()) emit_jsx_member_expr(**inner);
  else emit_ident(m.obj.as<Ident>());
  punct(".");
  return emit_ident(m.prop);
}

}  // namespace zek::codegen
