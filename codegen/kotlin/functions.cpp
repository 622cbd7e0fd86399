// Parameters, decorators as annotations, function tails, function expressions and lambdas.
#include "ast/span.h"
#include "codegen/kotlin/emitter.h"
#include "utils/expr_predicates.h"

namespace zek::codegen::kotlin {

using namespace zek::ast;

namespace {

// ZEKPromise<...> as a plain name with type arguments: an async Kotlin function returns a
// Deferred of the same arguments.
bool is_zek_promise_ref(const TsTypeAnn& ann) {
  const auto* ref = ann.type_ann->get_if<TsTypeRef>();
  if (!ref || !ref->type_params) return false;
  const auto* id = ref->type_name.get_if<Ident>();
  return id && id->sym.str() == "ZEKPromise";
}

}  // namespace

const List<ExprOrSpread>* decorator_call_args(const Decorator& d, std::string_view name) {
  const auto* call = d.expr->get_if<CallExpr>();
  if (!call) return nullptr;
  const auto* callee = call->callee.get_if<Box<Expr>>();
  if (!callee) return nullptr;
  const auto* id = (*callee)->get_if<Ident>();
  if (!id || id->sym != name) return nullptr;
  return &call->args;
}

void KotlinEmitter::emit_params(SourceSpan owner, const List<Param>& params) {
  return emit_list(owner, params.data(), params.size(), true, lf::Parameters,
                   [&](const Param& p) { return emit_param(p); }, [](const Param& p) { return p.span; });
}

void KotlinEmitter::emit_param(const Param& p) {
  leading_comments(p.span.lo, false);
  if (!p.decorators.empty() || !name_marks_start(p.pat, p.span.lo)) mark(p.span.lo);
  for (const auto& d : p.decorators) {
    // by(x) on a parameter is Kotlin delegation, written by the class printers.
    if (utils::by_call_argument(d)) continue;
    emit_decorator(d);
  }
  emit_pat(p.pat);
  return mark(p.span.hi);
}

void KotlinEmitter::emit_binding_ident(const BindingIdent& b) {
  emit_ident_inline(b.id);
  if (b.type_ann) {
    punct(by_minify(":", ": "));
    emit_ts_type_ann(**b.type_ann);
    if (b.id.optional && !(*b.type_ann)->type_ann->is<TsOptionalType>()) punct("?");
  }
}

void KotlinEmitter::emit_rest_pat(const RestPat& r) {
  leading_comments(r.span.lo, false);
  w_.write_punct("vararg ", r.dot3_token);
  emit_pat(*r.arg);
  if (r.type_ann) {
    punct(by_minify(":", ": "));
    emit_ts_type_ann(**r.type_ann);
  }
}

void KotlinEmitter::emit_assign_pat(const AssignPat& a) {
  leading_comments(a.span.lo, false);
  mark(a.span.lo);
  emit_pat(*a.left);
  punct(by_minify("=", " = "));
  emit_expr(*a.right);
  return mark(a.span.hi);
}

void KotlinEmitter::emit_private_name(const PrivateName& n) {
  leading_comments(n.span.lo, false);
  mark(n.span.lo);
  punct("#");
  emit_ident(n.id);
  return mark(n.span.hi);
}

void KotlinEmitter::emit_decorator(const Decorator& d) {
  // Compiler markers, overload lists and renames are read by other printers, not written.
  if (utils::is_compiler_marker_expr(d) || decorator_call_args(d, "Overload") ||
      utils::is_ident_or_call_named(d, "Rename"))
    return;
  leading_comments(d.span.lo, false);
  mark(d.span.lo);
  punct("@");
  const auto* call = d.expr->get_if<CallExpr>();
  in_annotation_args = call && !call->args.empty() && call->args[0].expr->is<ObjectLit>();
  emit_expr(*d.expr);
  in_annotation_args = false;
  line();
  return mark(d.span.hi);
}

void KotlinEmitter::emit_decorators(SourceSpan owner, const List<Decorator>& list) {
  return emit_list(owner, list.data(), list.size(), true, lf::Decorators,
                   [&](const Decorator& d) { return emit_decorator(d); },
                   [](const Decorator& d) { return d.span; });
}

void KotlinEmitter::emit_fn_tail(const Function& f) {
  punct("(");
  emit_params(f.span, f.params);
  punct(")");
  if (f.return_type) {
    punct(by_minify(":", ": "));
    const TsTypeAnn& rt = **f.return_type;
    if (f.is_async && is_zek_promise_ref(rt)) {
      // The same arguments under the coroutine type; the tree keeps its name.
      const auto& ref = rt.type_ann->as<TsTypeRef>();
      leading_comments(rt.span.lo, false);
      leading_comments(ref.span.lo, false);
      Ident deferred{ref.type_name.as<Ident>().span, Atom("Deferred"), false};
      emit_ident(deferred);
      punct("<");
      emit_ts_type_list((*ref.type_params)->span, (*ref.type_params)->params, lf::TypeArguments);
      punct(">");
    } else {
      emit_ts_type_ann(rt);
    }
  }
  if (f.body) {
    if (f.is_async) {
      punct(" = CoroutineScope(Dispatchers.Default).async");
      in_async_body = true;
    }
    opt_space();
    const ResultScope result(*this, &f.return_type);
    emit_block_stmt(*f.body);
    if (f.is_async) in_async_body = false;
  }
}

namespace {
// The lambda body's layout: none under minify, and none for an empty body without comments.
uint32_t lambda_body_format(const KotlinEmitter& e, const BlockStmt& b) {
  if (e.config().minify) return 0;
  if (b.stmts.empty() && e.is_empty_comments(b.span)) return 0;
  return lf::MultiLineIndented;
}
}  // namespace

// A function expression's `this` is its own, which Kotlin reads as the innermost class's or
// object's (see this_classes).
void KotlinEmitter::emit_fn_expr(const FnExpr& fe) {
  const bool saved_this = this_of_enclosing_class;
  this_of_enclosing_class = false;
  emit_fn_expr_in(fe);
  this_of_enclosing_class = saved_this;
}

void KotlinEmitter::emit_fn_expr_in(const FnExpr& fe) {
  const Function& f = *fe.function;
  leading_comments(f.span.lo, false);
  w_.commit_pending_semi();
  mark(f.span.lo);
  if (!in_inline_fn && !f.is_async) {
    keyword("fun");
    if (f.is_generator) punct("*");
    if (f.type_params) {
      space();
      emit_ts_type_param_decl(**f.type_params);
    }
    if (fe.ident) {
      space();
      emit_ident(*fe.ident);
    }
    return emit_fn_tail(f);
  }
  if (f.is_async) {
    keyword("suspend ");
  }
  for (const auto& d : f.decorators) {
    if (auto label = utils::named_call_string_arg(d, "label")) w_.write_raw(*label + "@");
  }
  punct("{");
  if (!f.params.empty()) {
    space();
    emit_params(f.span, f.params);
    punct(" -> ");
  }
  line();
  // The statement list indents its statements itself: the body stands one level deeper.
  const ResultScope result(*this, nullptr);
  if (f.body) emit_stmt_list(f.body->span, f.body->stmts, lambda_body_format(*this, *f.body));
  line();
  punct("}");
  return mark(f.span.hi);
}

void KotlinEmitter::emit_arrow_lambda(const ArrowExpr& a) {
  const ResultScope result(*this, nullptr);
  if (a.is_async) {
    keyword("suspend ");
  }
  punct("{");
  if (!a.params.empty()) {
    space();
    emit_pat_list(a.span, a.params);
    punct(" -> ");
  }
  line();
  if (const auto* b = a.body->get_if<BlockStmt>()) {
    // The statement list indents its statements itself: the body stands one level deeper.
    emit_stmt_list(b->span, b->stmts, lambda_body_format(*this, *b));
  } else {
    w_.increase_indent();
    emit_expr(*a.body->as<Box<Expr>>());
    w_.decrease_indent();
  }
  line();
  punct("}");
  return mark(a.span.hi);
}

}  // namespace zek::codegen::kotlin
