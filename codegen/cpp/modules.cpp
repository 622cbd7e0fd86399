// Imports and exports: an import becomes an "#include" line, an exported declaration is
// written as the plain declaration, and the other forms keep their TypeScript shape. (The
// C++ passes leave only header imports and no export forms but default-exported declarations;
// the writers below print whatever reaches them.)
#include "ast/span.h"
#include "codegen/cpp/emitter.h"
#include "codegen/cpp/emitter_list.h"
#include "codegen/js/spacing.h"

namespace zek::codegen::cpp {

using namespace zek::ast;

// Routes one non-statement module item to the writer for its kind, and that writer sends keywords,
// punctuation and names in source-language order to the emitter's shared output. module_item calls
// it after writing the comments that lead the item, then adds the trailing comments and the line
// break, so the writers here do neither of those last two. Names go through one helper that
// accepts an identifier or a string, and the two re-export forms share the helper for the "from"
// part. Class, function and interface bodies, expressions and other declarations are handed on to
// the emitter's general writers.
void CppEmitter::emit_module_decl(const ModuleDecl& d) {
  switch (d.kind()) {
    case ModuleDecl::Kind::Import: return emit_import(d.as<ImportDecl>());
    case ModuleDecl::Kind::ExportDecl: return emit_export_decl(d.as<ExportDecl>());
    case ModuleDecl::Kind::ExportNamed: return emit_named_export(d.as<NamedExport>());
    case ModuleDecl::Kind::ExportDefaultDecl: return emit_export_default_decl(d.as<ExportDefaultDecl>());
    case ModuleDecl::Kind::ExportDefaultExpr: return emit_export_default_expr(d.as<ExportDefaultExpr>());
    case ModuleDecl::Kind::ExportAll: return emit_export_all(d.as<ExportAll>());
    case ModuleDecl::Kind::TsImportEquals: return emit_ts_import_equals(*d.as<Box<TsImportEqualsDecl>>());
    case ModuleDecl::Kind::TsExportAssignment: return emit_ts_export_assignment(d.as<TsExportAssignment>());
    case ModuleDecl::Kind::TsNamespaceExport: return emit_ts_namespace_export(d.as<TsNamespaceExportDecl>());
  }
}

// The specifiers, the type-only mark and the attributes of an import have no place in an
// include line; no ";" follows it.
void CppEmitter::emit_import(const ImportDecl& d) {
  leading_comments(d.span.lo, false);
  mark(d.span.lo);
  keyword("#include");
  opt_space();
  // The path is quoted afresh from its value, so './a.h' in single quotes comes out as #include
  // "./a.h".
  emit_str_lit(*d.src);
  mark(d.span.hi);
}

void CppEmitter::emit_export_decl(const ExportDecl& d) {
  mark(d.span.lo);
  if (const auto* c = d.decl.get_if<ClassDecl>()) {
    // Decorators go out before the class itself, and only a class takes this branch.
    for (const Decorator& dec : c->class_->decorators) emit_decorator(dec);
    emit_class_decl(*c, true);
  } else {
    emit_decl(d.decl);
  }
  mark(d.span.hi);
}

// Serves both sides of "as": a string name is quoted by emit_str_lit, an identifier is written by
// emit_ident.
void CppEmitter::emit_module_export_name(const IdentOrStr& n) {
  if (const auto* s = n.get_if<Str>()) return emit_str_lit(*s);
  return emit_ident(n.as<Ident>());
}

void CppEmitter::emit_export_namespace_specifier(const ExportNamespaceSpecifier& s) {
  leading_comments(s.span.lo, false);
  mark(s.span.lo);
  punct("*");
  opt_space();
  keyword_blank("as");
  emit_module_export_name(s.name);
  mark(s.span.hi);
}

void CppEmitter::emit_named_export(const NamedExport& d) {
  leading_comments(d.span.lo, false);
  mark(d.span.lo);
  // The first namespace specifier is written as such (later ones are dropped); the others
  // form the braced list, in source order.
  const ExportNamespaceSpecifier* ns = nullptr;
  bool has_ns = false;
  // Holds pointers into d.specifiers, so the node must outlive the call.
  std::vector<const ExportNamedSpecifier*> named;
  for (const ExportSpec& s : d.specifiers) {
    if (const auto* n = s.get_if<ExportNamespaceSpecifier>()) {
      if (!ns) ns = n;
      has_ns = true;
    } else if (const auto* def = s.get_if<ExportDefaultSpecifier>()) {
      // The specifiers are sorted before "export" is written, so a default specifier is reported
      // while only leading comments and the start mark have gone out.
      stop(def->exported.span, "not implemented: codegen of `export default from 'foo';`");
    } else {
      named.push_back(&s.as<ExportNamedSpecifier>());
    }
  }
  keyword("export");
  opt_space();
  if (ns) {
    emit_export_namespace_specifier(*ns);
    if (!named.empty()) {
      punct(",");
      opt_space();
    }
  }
  // A lone namespace specifier gets no braces, but an export with no specifiers at all still needs
  // its empty pair: "export {}" must not shrink to a bare "export".
  if (!named.empty() || !has_ns) {
    punct("{");
    emit_export_specifiers(d.span, named);
    punct("}");
  }
  if (d.src) {
    // Without braces the text ends in the namespace's name, and a dropped space would join "ns"
    // and "from" into "nsfrom". After "}" the space may go.
    if (has_ns && named.empty()) space();
    else opt_space();
    emit_module_source(**d.src, d.asserts);
  }
  semi();
  mark(d.span.hi);
}

// The range is the span of the whole export statement, not just of the braces.
void CppEmitter::emit_export_specifiers(SourceSpan range, const std::vector<const ExportNamedSpecifier*>& specs) {
  return emit_list(
      range, &specs, 432,
      [&](const ExportNamedSpecifier* n) {
        leading_comments(n->span.lo, false);
        mark(n->span.lo);
        emit_module_export_name(n->orig);
        // With no exported name the original stands alone: "a" against "a as b".
        if (n->exported) {
          space();
          keyword_blank("as");
          emit_module_export_name(*n->exported);
        }
        mark(n->span.hi);
      },
      [](const ExportNamedSpecifier* n) { return n->span.hi; });
}

// The caller writes the gap before "from" and the semicolon after; attributes, when present,
// follow the path as an object literal.
void CppEmitter::emit_module_source(const Str& src, const Opt<Box<ObjectLit>>& asserts) {
  keyword("from");
  opt_space();
  emit_str_lit(src);
  if (asserts) {
    opt_space();
    keyword("assert");
    opt_space();
    emit_object_lit(**asserts);
  }
}

void CppEmitter::emit_export_default_decl(const ExportDefaultDecl& d) {
  leading_comments(d.span.lo, false);
  mark(d.span.lo);
  keyword_blank("export");
  // The blank is unconditional because a declaration follows, not an arbitrary expression.
  keyword_blank("default");
  switch (d.decl.kind()) {
    case DefaultExportDecl::Kind::Class: emit_class_expr(d.decl.as<ClassExpr>()); break;
    case DefaultExportDecl::Kind::Fn: emit_fn_expr(d.decl.as<FnExpr>()); break;
    case DefaultExportDecl::Kind::TsInterfaceDecl: emit_ts_interface_decl(*d.decl.as<Box<TsInterfaceDecl>>()); break;
  }
  mark(d.span.hi);
}

void CppEmitter::emit_export_default_expr(const ExportDefaultExpr& d) {
  mark(d.span.lo);
  keyword_blank("export");
  keyword("default");
  // Minified output keeps this space only when the expression starts with a word character: the
  // name a would otherwise give "defaulta".
  if (!config_.minify || expr_starts_with_word_char(*d.expr)) space();
  emit_expr(*d.expr);
  semi();
  mark(d.span.hi);
}

void CppEmitter::emit_export_all(const ExportAll& d) {
  leading_comments(d.span.lo, false);
  mark(d.span.lo);
  keyword("export");
  opt_space();
  punct("*");
  opt_space();
  emit_module_source(*d.src, d.asserts);
  semi();
  mark(d.span.hi);
}

void CppEmitter::emit_ts_import_equals(const TsImportEqualsDecl& d) {
  leading_comments(d.span.lo, false);
  // The order is fixed: with both flags set the line starts "export import type", then the name.
  if (d.is_export) keyword_blank("export");
  keyword_blank("import");
  if (d.is_type_only) keyword_blank("type");
  emit_ident(d.id);
  punct(config_.minify ? "=" : " = ");
  emit_ts_module_ref(d.module_ref);
}

void CppEmitter::emit_ts_export_assignment(const TsExportAssignment& d) {
  leading_comments(d.span.lo, false);
  keyword("export");
  // The "=" already parts the keyword from the expression, so minified text can read "export=a"
  // with no check of the first character.
  punct(config_.minify ? "=" : " = ");
  emit_expr(*d.expr);
}

void CppEmitter::emit_ts_namespace_export(const TsNamespaceExportDecl& d) {
  leading_comments(d.span.lo, false);
  keyword_blank("export");
  punct("=");
  space();
  emit_ident(d.id);
}

}  // namespace zek::codegen::cpp
