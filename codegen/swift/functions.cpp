// Function expressions, closures and the signature every function shares.
#include "ast/span.h"
#include "codegen/swift/emitter.h"
#include "visit/visitors.h"

namespace zek::codegen::swift {

using namespace zek::ast;

namespace {

bool returns_nothing(const std::optional<Box<TsTypeAnn>>& ret) {
  if (!ret) return true;
  const auto* k = (*ret)->type_ann->get_if<TsKeywordType>();
  return k && k->kind == TsKeywordKind::TsVoidKeyword;
}

// A return with a value at the closure's own level: nested functions, closures and classes
// return for themselves, and no expression holds a return statement of its own.
class ValueReturnFinder final : public visit::Visit {
 public:
  bool found = false;
  void visit_return_stmt(const ReturnStmt& r) override { found = found || r.arg.has_value(); }
  void visit_expr(const Expr&) override {}
  void visit_fn_decl(const FnDecl&) override {}
  void visit_class_decl(const ClassDecl&) override {}
};

bool returns_a_value(const List<Stmt>& stmts) {
  ValueReturnFinder finder;
  for (const Stmt& s : stmts) {
    visit::visit_with(s, finder);
    if (finder.found) return true;
  }
  return false;
}

bool has_throws_decorator(const List<Decorator>& list) {
  for (const auto& d : list) {
    const auto* id = d.expr->get_if<Ident>();
    if (id && id->sym.str() == "throws") return true;
  }
  return false;
}

}  // namespace

void SwiftEmitter::emit_fn_expr(const FnExpr& fe) {
  const Function& f = *fe.function;
  // Nothing inside a function stands at the top of the module.
  FlagScope top(at_top_level, false);
  const bool as_declaration = in_export_default_fn;
  in_export_default_fn = false;
  leading_comments(f.span.lo, false);
  mark(f.span.lo);
  if (as_declaration) {
    keyword("func");
    if (f.is_generator) punct("*");
    if (fe.ident) {
      space();
      emit_name(*fe.ident);
    }
    return emit_fn_signature(f);
  }
  std::optional<std::string> capture;
  if (f.body) capture = capture_list_text(f.body->stmts);
  emit_closure_open(capture);
  if (f.params.empty()) {
    punct("() ");
  } else {
    punct("(");
    {
      FlagScope closure(in_closure_params, true);
      emit_params(f.span, f.params);
    }
    punct(") ");
  }
  const bool gives_nothing = !f.body || !returns_a_value(f.body->stmts);
  emit_closure_result(f.is_async, f.return_type, gives_nothing, f.body ? f.body->span : SourceSpan());
  if (f.body) emit_closure_stmts(f.body->stmts, capture, gives_nothing && returns_nothing(f.return_type));
  return emit_closure_close();
}

void SwiftEmitter::emit_closure_open(const std::optional<std::string>& capture) {
  punct("{");
  if (capture) {
    space();
    w_.write_text(*capture);
  }
  return space();
}

// After the parameters: the effects, the result type and `in`; the body goes on the lines
// below, one level in. A closure without a written result type names `Void` only when its
// body gives back nothing; otherwise Swift infers the type from what it returns.
void SwiftEmitter::emit_closure_result(bool is_async, const std::optional<Box<TsTypeAnn>>& return_type,
                                       bool gives_nothing, SourceSpan body) {
  if (is_async) {
    keyword("async");
    space();
  }
  if (return_type) {
    punct("-> ");
    emit_ts_type_ann(**return_type);
    space();
  } else if (gives_nothing) {
    punct("-> Void ");
  }
  punct("in");
  if (comments_ && body.lo.value != 0) trailing_comments(SourcePos(body.lo.value + 1), true);
  line();
  return w_.increase_indent();
}

void SwiftEmitter::emit_closure_close() {
  w_.decrease_indent();
  line();
  return punct("}");
}

void SwiftEmitter::emit_closure_stmts(const List<Stmt>& stmts, const std::optional<std::string>& capture,
                                      bool returns_nothing) {
  if (capture && returns_nothing) {
    const auto names = guard_names_for_body(*capture, stmts);
    emit_guard_lets(names ? &*names : nullptr);
  }
  for (const Stmt& s : stmts) {
    if (capture && capture_list_statement(s)) continue;
    emit_listed_stmt(s);
  }
}

void SwiftEmitter::emit_guard_lets(const std::vector<std::string>* names) {
  if (!names) return;
  w_.write_text("guard");
  for (size_t i = 0; i < names->size(); ++i) {
    if (i > 0) punct(",");
    space();
    const std::string& n = (*names)[i];
    std::string text;
    text.reserve(n.size() * 2 + 7);
    text += "let ";
    text += n;
    text += " = ";
    text += n;
    w_.write_text(text);
  }
  w_.write_text(" else { return }");
  return line();
}

void SwiftEmitter::emit_fn_signature(const Function& f) {
  if (f.type_params) emit_ts_type_param_decl(**f.type_params);
  punct("(");
  {
    // A setter's parameter takes its type from the property.
    FlagScope omit(omit_param_types, omit_param_types || in_setter_signature);
    emit_params(f.span, f.params);
  }
  punct(")");
  if (f.is_async) {
    space();
    keyword("async");
  }
  if (f.is_throws || has_throws_decorator(f.decorators)) {
    space();
    keyword("throws");
  }
  if (f.return_type) {
    opt_space();
    punct("->");
    opt_space();
    emit_ts_type_ann(**f.return_type);
  }
  if (f.body) {
    opt_space();
    emit_block_stmt(*f.body);
  }
}

void SwiftEmitter::emit_arrow(const ArrowExpr& a) {
  FlagScope top(at_top_level, false);
  leading_comments(a.span.lo, false);
  mark(a.span.lo);
  const auto* block = a.body->get_if<BlockStmt>();
  std::optional<std::string> capture;
  if (block) capture = capture_list_text(block->stmts);
  emit_closure_open(capture);
  if (a.params.empty()) {
    punct("() ");
  } else {
    punct("(");
    emit_arrow_params(a.span, a.params);
    punct(") ");
  }
  const bool gives_nothing = block && !returns_a_value(block->stmts);
  emit_closure_result(a.is_async, a.return_type, gives_nothing, block ? block->span : SourceSpan());
  if (block) emit_closure_stmts(block->stmts, capture, gives_nothing && returns_nothing(a.return_type));
  else emit_expr(*a.body->as<Box<Expr>>());
  return emit_closure_close();
}

void SwiftEmitter::emit_arrow_params(SourceSpan parent, const List<Pat>& params) {
  // In an initializer the parameters take the form of a function's (an argument label first).
  if (in_initializer) {
    return emit_list(parent, params.data(), params.size(), true, lf::CommaList,
                     [&](const Pat& p) {
                       const SourceSpan sp = span_of(p);
                       leading_comments(sp.lo, false);
                       mark(sp.lo);
                       refuse_destructuring(p);
                       // A closure's parameter written without a type takes no label.
                       const auto* b = p.get_if<BindingIdent>();
                       if (!omit_param_types && !keep_argument_labels && !(b && !b->type_ann)) punct("_ ");
                       emit_pat(p);
                       mark(sp.hi);
                     },
                     [](const Pat& p) { return span_of(p); });
  }
  return emit_list(parent, params.data(), params.size(), true, lf::CommaList,
                   [&](const Pat& p) {
                     refuse_destructuring(p);
                     return emit_pat(p);
                   },
                   [](const Pat& p) { return span_of(p); });
}

}  // namespace zek::codegen::swift
