// Module declarations: imports become module imports; exports print what they export, without
// the export keywords; forms that export another file's names, or a name under another one, have
// no Swift text and are refused.
#include <string>
#include <string_view>

#include "ast/span.h"
#include "codegen/js/spacing.h"
#include "codegen/swift/emitter.h"
#include "utils/case_and_path.h"

namespace zek::codegen::swift {

using namespace zek::ast;

void SwiftEmitter::emit_module_decl(const ModuleDecl& d) { return SharedForms::module_decl(*this, d); }

void SwiftEmitter::emit_import_decl(const ImportDecl& d) {
  if (std::string_view src = d.src->value.str(); !utils::pastes_as_module_name(src)) [[unlikely]] {
    std::string shown = d.src->raw ? std::string(d.src->raw->str()) : "\"" + std::string(src) + "\"";
    refuse("import source " + shown + " cannot be written as a Swift module name", d.src->span.lo);
  }
  leading_comments(d.span.lo, false);
  mark(d.span.lo);
  bool has_default = false, has_named = false;
  for (const auto& s : d.specifiers) {
    imported_names_.insert(import_local(s).sym);
    if (s.is<ImportDefaultSpecifier>()) has_default = true;
    else if (s.is<ImportNamedSpecifier>()) has_named = true;
  }
  if (is_implementation_only_import(d)) {
    punct("@_implementationOnly");
    space();
  }
  keyword("import");
  space();
  // Swift imports whole modules: the module name, whatever names the source imported.
  if (has_default) {
    w_.write_literal(d.src->value.str(), d.src->span);
  } else {
    w_.write_text(d.src->value.str());
    if (has_named) line();
  }
  mark(d.span.hi);
}

void SwiftEmitter::emit_export_decl(const ExportDecl& d) {
  if (is_ambient_decl(d.decl)) return leading_comments(d.span.lo, false);
  mark(d.span.lo);
  if (const auto* c = d.decl.get_if<ClassDecl>()) {
    for (const auto& dec : c->class_->decorators)
      if (!is_swift_marker_decorator(dec)) emit_decorator(dec);
    emit_class_decl(*c, true);
  } else {
    emit_decl(d.decl);
  }
  mark(d.span.hi);
}

void SwiftEmitter::emit_named_export(const NamedExport& d) {
  // A Swift file exports what it declares at the top level, so a list of the file's own names
  // under those names has nothing to say. Names exported from another file, or under another
  // name, have no Swift text at all.
  if (d.src) return refuse("a re-export from another module cannot be written as Swift", d.span.lo);
  for (const auto& s : d.specifiers) {
    const auto* n = s.get_if<ExportNamedSpecifier>();
    if (!n) continue;
    if (n->exported && export_name_text(*n->exported) != export_name_text(n->orig))
      refuse("an export under another name cannot be written as Swift", n->span.lo);
    if (const auto* id = n->orig.get_if<Ident>(); id && imported_names_.contains(id->sym))
      refuse("a re-export of an imported name cannot be written as Swift", n->span.lo);
  }
}

void SwiftEmitter::emit_export_default_decl(const ExportDefaultDecl& d) {
  leading_comments(d.span.lo, false);
  mark(d.span.lo);
  switch (d.decl.kind()) {
    case DefaultExportDeclKind::Class: emit_class_expr(d.decl.as<ClassExpr>()); break;
    case DefaultExportDeclKind::Fn:
      in_export_default_fn = true;
      emit_fn_expr(d.decl.as<FnExpr>());
      break;
    case DefaultExportDeclKind::TsInterfaceDecl: emit_ts_protocol(*d.decl.as<Box<TsInterfaceDecl>>()); break;
  }
  mark(d.span.hi);
}

void SwiftEmitter::emit_export_default_expr(const ExportDefaultExpr& d) {
  // The default export of a binding: the binding is a declaration of the file already, and
  // its bare name would be an expression standing at the top level, which is no valid code.
  if (d.expr->is<Ident>()) return;
  mark(d.span.lo);
  if (!config_.minify || expr_starts_with_word_char(*d.expr)) space();
  emit_expr(*d.expr);
  mark(d.span.hi);
}

void SwiftEmitter::emit_export_all(const ExportAll& d) {
  return refuse("a re-export from another module cannot be written as Swift", d.span.lo);
}

void SwiftEmitter::emit_ts_import_equals_decl(const TsImportEqualsDecl& d) {
  leading_comments(d.span.lo, false);
  if (d.is_export) {
    keyword("export");
    space();
  }
  keyword("import");
  space();
  if (d.is_type_only) {
    keyword("type");
    space();
  }
  emit_ident(d.id);
  punct(by_minify("=", " = "));
  if (const auto* ext = d.module_ref.get_if<TsExternalModuleRef>()) {
    leading_comments(ext->span.lo, false);
    keyword("require");
    punct("(");
    emit_str_lit(ext->expr);
    punct(")");
    return;
  }
  const auto& name = d.module_ref.as<TsEntityName>();
  leading_comments(span_of(name).lo, false);
  return emit_ts_entity_name(name);
}

void SwiftEmitter::emit_ts_export_assignment(const TsExportAssignment& d) {
  leading_comments(d.span.lo, false);
  keyword("export");
  punct(by_minify("=", " = "));
  return emit_expr(*d.expr);
}

void SwiftEmitter::emit_ts_namespace_export_decl(const TsNamespaceExportDecl& d) {
  return refuse("a global namespace export (`export as namespace`) cannot be written as Swift", d.span.lo);
}

void SwiftEmitter::emit_pat_or_expr(const AssignLeft& t) {
  if (const auto* p = t.get_if<Box<Pat>>()) return emit_pat(**p);
  return emit_expr(*t.as<Box<Expr>>());
}

void SwiftEmitter::emit_for_init(const ForInit& i) {
  if (const auto* v = i.get_if<Box<VarDecl>>()) return emit_var_decl(**v);
  return emit_expr(*i.as<Box<Expr>>());
}

}  // namespace zek::codegen::swift
