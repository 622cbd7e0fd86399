#pragma once
// Forms that the Kotlin and Swift printers write alike, written once over the printer's type:
// each reaches the printer's own steps by direct calls and is always inlined where it is used,
// so the printer's code is what it was when it wrote the form itself (these forms sit on hot
// paths: parentheses, conditionals, `new`, jumps; measured, a call to each cost 0.25%). A printer lets
// them in by naming SharedForms a friend; each form names the steps it calls. Where the
// languages part inside a form, the printer hands in the part (a word, a callable).
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "ast/nodes.h"
#include "ast/ops.h"
#include "ast/span.h"

namespace zek::codegen {

struct SharedForms {
  // An import or export, each kind to the printer's own step for it.
  template <class P>
  [[gnu::always_inline]] static void module_decl(P& p, const ast::ModuleDecl& d) {
    using ast::ModuleDeclKind;
    switch (d.kind()) {
      case ModuleDeclKind::Import: return p.emit_import_decl(d.as<ast::ImportDecl>());
      case ModuleDeclKind::ExportDecl: return p.emit_export_decl(d.as<ast::ExportDecl>());
      case ModuleDeclKind::ExportNamed: return p.emit_named_export(d.as<ast::NamedExport>());
      case ModuleDeclKind::ExportDefaultDecl: return p.emit_export_default_decl(d.as<ast::ExportDefaultDecl>());
      case ModuleDeclKind::ExportDefaultExpr: return p.emit_export_default_expr(d.as<ast::ExportDefaultExpr>());
      case ModuleDeclKind::ExportAll: return p.emit_export_all(d.as<ast::ExportAll>());
      case ModuleDeclKind::TsImportEquals:
        return p.emit_ts_import_equals_decl(*d.as<ast::Box<ast::TsImportEqualsDecl>>());
      case ModuleDeclKind::TsExportAssignment: return p.emit_ts_export_assignment(d.as<ast::TsExportAssignment>());
      case ModuleDeclKind::TsNamespaceExport:
        return p.emit_ts_namespace_export_decl(d.as<ast::TsNamespaceExportDecl>());
    }
  }

  // `break` or `continue` (`s` is one of them) and its label, `label_lead()` written between
  // the word and the label.
  template <class P, class Lead>
  [[gnu::always_inline]] static void jump(P& p, const ast::Stmt& s, Lead&& label_lead) {
    const bool is_break = s.is<ast::BreakStmt>();
    const SourceSpan sp = is_break ? s.as<ast::BreakStmt>().span : s.as<ast::ContinueStmt>().span;
    const auto& label = is_break ? s.as<ast::BreakStmt>().label : s.as<ast::ContinueStmt>().label;
    p.mark(sp.lo);
    p.keyword(is_break ? "break" : "continue");
    if (label) {
      std::forward<Lead>(label_lead)();
      p.emit_ident(*label);
    }
    p.mark(sp.hi);
  }

  // Where a branch of an if starts and ends: a block a pass made around a lone statement has
  // no place in the source, and the branch is that statement.
  static SourcePos branch_start(const ast::Stmt& s) {
    if (const auto* b = s.get_if<ast::BlockStmt>(); b && b->span.lo.value == 0 && !b->stmts.empty())
      return ast::span_of(b->stmts.front()).lo;
    return ast::span_of(s).lo;
  }
  static SourcePos branch_end(const ast::Stmt& s) {
    if (const auto* b = s.get_if<ast::BlockStmt>(); b && b->span.lo.value == 0 && !b->stmts.empty())
      return ast::span_of(b->stmts.back()).hi;
    return ast::span_of(s).hi;
  }

  // Where the first case of the source in a switch starts (a pass may add one), or, without
  // one, its closing brace (a switch a pass made: none).
  static SourcePos switch_body_start(const ast::SwitchStmt& sw) {
    for (const ast::SwitchCase& c : sw.cases)
      if (!c.span.is_generated()) return c.span.lo;
    return sw.span.hi.value == 0 ? SourcePos() : SourcePos(sw.span.hi.value - 1);
  }
  // `<word>(discriminant<close>{ cases }`: the language's word and what closes the
  // discriminant; `cases()` prints the cases inside the braces.
  template <class P, class Cases>
  [[gnu::always_inline]] static void switch_stmt(P& p, const ast::SwitchStmt& sw, std::string_view word, std::string_view close,
                          Cases&& cases) {
    p.leading_comments(sw.span.lo, false);
    p.mark(sw.span.lo);
    p.keyword(word);
    p.punct("(");
    p.emit_expr(*sw.discriminant);
    p.punct(close);
    p.punct("{");
    // The comments held after the `{` (on its line), where no case starts.
    p.comments_held_between(ast::span_of(*sw.discriminant).hi, switch_body_start(sw));
    std::forward<Cases>(cases)();
    if (sw.span.hi.value != 0) p.mark(SourcePos(sw.span.hi.value - 1));
    p.punct("}");
  }

  // `test ? cons : alt`.
  template <class P>
  [[gnu::always_inline]] static void cond(P& p, const ast::CondExpr& c) {
    p.leading_comments(c.span.lo, false);
    p.mark(c.span.lo);
    p.emit_expr(*c.test);
    p.comments_held_between(ast::span_of(*c.test).hi, ast::span_of(*c.cons).lo);
    p.punct(p.by_minify("?", " ? "));
    p.emit_expr(*c.cons);
    p.comments_held_between(ast::span_of(*c.cons).hi, ast::span_of(*c.alt).lo);
    p.punct(p.by_minify(":", " : "));
    p.emit_expr(*c.alt);
    p.mark(c.span.hi);
  }

  // `++x` or `x++`.
  template <class P>
  [[gnu::always_inline]] static void update(P& p, const ast::UpdateExpr& u) {
    p.leading_comments(u.span.lo, false);
    p.mark(u.span.lo);
    if (u.prefix) {
      p.w_.write_operator(ast::operator_text(u.op));
      return p.emit_expr(*u.arg);
    }
    p.emit_expr(*u.arg);
    p.w_.write_operator(ast::operator_text(u.op));
  }

  // `(e)`; the closing parenthesis is marked at its own place.
  template <class P>
  [[gnu::always_inline]] static void paren(P& p, const ast::ParenExpr& e) {
    p.leading_comments(e.span.lo, false);
    p.mark(e.span.lo);
    p.punct("(");
    p.emit_expr(*e.expr);
    p.comments_held_between(ast::span_of(*e.expr).hi, e.span.hi);
    if (e.span.hi.value != 0) p.mark(SourcePos(e.span.hi.value - 1));
    p.punct(")");
  }

  // `[e]` of a computed property name.
  template <class P>
  [[gnu::always_inline]] static void computed_prop_name(P& p, const ast::ComputedPropName& c) {
    p.mark(c.span.lo);
    p.punct("[");
    p.emit_expr(*c.expr);
    p.punct("]");
    p.mark(c.span.hi);
  }

  // A shorthand property of an object pattern, with its default: `key = value`.
  template <class P>
  [[gnu::always_inline]] static void assign_pat_prop(P& p, const ast::AssignPatProp& a) {
    p.leading_comments(a.span.lo, false);
    p.mark(a.span.lo);
    p.emit_ident(a.key);
    p.opt_space();
    if (a.value) {
      p.punct("=");
      p.emit_expr(**a.value);
      p.opt_space();
    }
    p.mark(a.span.hi);
  }

  // `[a, , b]` of an array pattern (a hole prints nothing), laid out by `format`; what follows
  // the bracket is the printer's.
  template <class P>
  [[gnu::always_inline]] static void array_pat_elems(P& p, const ast::ArrayPat& a, uint32_t format) {
    p.leading_comments(a.span.lo, false);
    p.mark(a.span.lo);
    p.punct("[");
    p.emit_list(
        a.span, a.elems.data(), a.elems.size(), true, format,
        [&](const ast::Opt<ast::Pat>& e) {
          if (e) p.emit_pat(*e);
        },
        [](const ast::Opt<ast::Pat>& e) { return e ? span_of(*e) : SourceSpan(); });
    p.punct("]");
  }

  // A parameter of a function type, each kind to the printer's own pattern step.
  template <class P>
  [[gnu::always_inline]] static void fn_type_param(P& p, const ast::TsFnTypeParam& t) {
    using ast::TsFnTypeParamKind;
    switch (t.kind()) {
      case TsFnTypeParamKind::Ident: return p.emit_binding_ident(t.as<ast::BindingIdent>());
      case TsFnTypeParamKind::Array: return p.emit_array_pat(t.as<ast::ArrayPat>());
      case TsFnTypeParamKind::Rest: return p.emit_rest_pat(t.as<ast::RestPat>());
      case TsFnTypeParamKind::Object: return p.emit_object_pat(t.as<ast::ObjectPat>());
    }
  }

  // What follows the word of an import type: `("m").Q<T>`.
  template <class P>
  [[gnu::always_inline]] static void import_type_rest(P& p, const ast::TsImportType& t) {
    p.punct("(");
    p.emit_str_lit(t.arg);
    p.punct(")");
    if (t.qualifier) {
      p.punct(".");
      p.emit_ts_entity_name(*t.qualifier);
    }
    if (t.type_args) p.emit_ts_type_args(**t.type_args);
  }

  // The constructed part of a `new` expression, as both languages construct without a
  // keyword: the callee and its type arguments (laid out by `type_args_format`).
  template <class P>
  [[gnu::always_inline]] static void new_callee(P& p, const ast::NewExpr& n, uint32_t type_args_format) {
    p.w_.commit_pending_semi();
    p.leading_comments(n.span.lo, false);
    p.mark(n.span.lo);
    p.emit_expr(*n.callee);
    if (n.type_args) {
      p.leading_comments((*n.type_args)->span.lo, false);
      p.punct("<");
      p.emit_ts_type_list((*n.type_args)->span, (*n.type_args)->params, type_args_format);
      p.punct(">");
    }
  }
};

// The name an import specifier binds in the file.
inline const ast::Ident& import_local(const ast::ImportSpec& s) {
  if (const auto* n = s.get_if<ast::ImportNamedSpecifier>()) return n->local;
  if (const auto* d = s.get_if<ast::ImportDefaultSpecifier>()) return d->local;
  return s.as<ast::ImportStarAsSpecifier>().local;
}

// The text of an export name, whichever form it was written in.
inline std::string_view export_name_text(const ast::IdentOrStr& n) {
  if (const auto* s = n.get_if<ast::Str>()) return s->value.str();
  return n.as<ast::Ident>().sym.str();
}

}  // namespace zek::codegen
