// Imports and exports: imports become Kotlin import lines of package paths; export forms
// lose their keywords, so an exported declaration is a plain top-level declaration; forms that
// export another file's names, or a name under another one, have no Kotlin text and are refused.
#include <algorithm>

#include <fmt/format.h>

#include "ast/span.h"
#include "codegen/kotlin/emitter.h"
#include "common/diagnostics.h"
#include "utils/expr_predicates.h"

namespace zek::codegen::kotlin {

using namespace zek::ast;

void KotlinEmitter::emit_module_decl(const ModuleDecl& d) { return SharedForms::module_decl(*this, d); }

namespace {

// Whether the import of `path` binds `name`: the path is that name, or ends with it after a dot.
bool path_binds(std::string_view path, std::string_view name) {
  return path == name ||
         (path.size() > name.size() && path.ends_with(name) && path[path.size() - name.size() - 1] == '.');
}

}  // namespace

void KotlinEmitter::emit_import_decl(const ImportDecl& d) {
  std::string_view src = d.src->value.str();
  // The source is pasted into the output as a package path: anything else (a quote, a
  // line break, a blank) would change the text around it. Only an import that names no
  // member of it may take the whole of a package (`import a.*`, not `import a.*.b`).
  const bool names_members = std::ranges::any_of(d.specifiers, [](const ImportSpec& s) {
    return s.is<ImportDefaultSpecifier>() || s.is<ImportNamedSpecifier>();
  });
  if (!is_kotlin_package_path(src, !names_members)) {
    std::string shown = d.src->raw ? std::string(d.src->raw->str()) : "\"" + std::string(src) + "\"";
    stop(EmitError{placed("import source " + shown + " is not a package path", d.src->span.lo)});
  }
  // A Kotlin import binds the last name of its path, or the name after `as`. A namespace
  // import is written as the import of its source alone, which binds its local name only when
  // that is the path's last name (the members of an object, as `R.string.x`); a default import
  // of a path of one name under another name would bind a package, which has no value.
  for (const auto& s : d.specifiers) {
    if (const auto* ns = s.get_if<ImportStarAsSpecifier>()) {
      const std::string_view local = ns->local.sym.str();
      if (!src.ends_with(".*") && !path_binds(src, local))
        stop(EmitError{placed(fmt::format("the namespace import `* as {}` of '{}' cannot be written as Kotlin: a Kotlin "
                                          "import binds no name to a package; import the names it uses by name",
                                          local, src),
                              ns->span.lo)});
    } else if (const auto* df = s.get_if<ImportDefaultSpecifier>();
               df && src.find('.') == std::string_view::npos && src != df->local.sym.str()) {
      stop(EmitError{placed(fmt::format("the default import `{}` of '{}' cannot be written as Kotlin: a Kotlin import "
                                        "of a package binds no value; import a declaration by its path",
                                        df->local.sym.str(), src),
                            df->span.lo)});
    }
  }
  leading_comments(d.span.lo, false);
  mark(d.span.lo);
  const ImportDefaultSpecifier* def = nullptr;
  std::vector<const ImportNamedSpecifier*> named;
  for (const auto& s : d.specifiers) {
    imported_names_.insert(import_local(s).sym);
    if (const auto* n = s.get_if<ImportNamedSpecifier>()) named.push_back(n);
    else if (const auto* df = s.get_if<ImportDefaultSpecifier>()) def = df;
  }
  if (!def && named.empty()) {
    // An import for its effects alone of a one-name path (a package, as `import 'm2'` of an
    // external package) has no Kotlin text: a Kotlin import names a declaration of a package,
    // and importing runs nothing.
    if (d.specifiers.empty() && src.find('.') == std::string_view::npos)
      stop(EmitError{placed(fmt::format("the import of '{}' for its effects cannot be written as Kotlin: a Kotlin import "
                                        "names a declaration of a package and runs nothing; import the names the code "
                                        "uses from it by name",
                                        src),
                            d.src->span.lo)});
    keyword("import ");
    w_.write_raw(src);
    return mark(d.span.hi);
  }
  if (def) {
    keyword("import ");
    w_.write_symbol(src, d.src->span);
    if (!path_binds(src, def->local.sym.str())) {
      keyword(" as ");
      emit_ident(def->local);
    }
    // The named imports of the same declaration follow, one line each.
    if (!named.empty()) line();
  }
  for (const auto* n : named) {
    keyword("import ");
    w_.write_symbol(src, d.src->span);
    w_.write_raw(".");
    if (n->imported) {
      if (const auto* id = n->imported->get_if<Ident>()) {
        emit_ident(*id);
      } else {
        // import {"a-b" as c}: the member named by the string, as Kotlin spells such a name.
        const auto& s = n->imported->as<Str>();
        emit_ident(Ident{s.span, s.value, false});
      }
      keyword(" as ");
    }
    emit_ident(n->local);
    line();
  }
  return mark(d.span.hi);
}

void KotlinEmitter::emit_export_decl(const ExportDecl& d) {
  mark(d.span.lo);
  if (const auto* cd = d.decl.get_if<ClassDecl>()) {
    const auto& decorators = cd->class_->decorators;
    if (decorators.size() == 1 && decorators[0].expr->is<Ident>() &&
        decorators[0].expr->as<Ident>().sym.str() == "JSONObject") {
      json_object_class = true;
    } else {
      json_object_class = false;
      for (const auto& dec : decorators)
        if (!utils::as_keyword_call_ident(dec)) emit_decorator(dec);
    }
    emit_class_decl(*cd, true);
  } else {
    emit_decl(d.decl);
  }
  return mark(d.span.hi);
}

void KotlinEmitter::emit_named_export(const NamedExport& d) {
  // A Kotlin file exports what it declares at the top level, so a list of the file's own names
  // under those names has nothing to say. Names exported from another file, or under another
  // name, have no Kotlin text at all.
  if (d.src) {
    return stop(EmitError{placed("a re-export from another module cannot be written as Kotlin", d.span.lo)});
  }
  for (const auto& s : d.specifiers) {
    const auto* n = s.get_if<ExportNamedSpecifier>();
    if (!n) continue;
    if (n->exported && export_name_text(*n->exported) != export_name_text(n->orig))
      stop(EmitError{placed("an export under another name cannot be written as Kotlin", n->span.lo)});
    if (const auto* id = n->orig.get_if<Ident>(); id && imported_names_.contains(id->sym))
      stop(EmitError{placed("a re-export of an imported name cannot be written as Kotlin", n->span.lo)});
  }
}

void KotlinEmitter::emit_export_default_decl(const ExportDefaultDecl& d) {
  leading_comments(d.span.lo, false);
  mark(d.span.lo);
  switch (d.decl.kind()) {
    case DefaultExportDeclKind::Class: emit_class_expr(d.decl.as<ClassExpr>()); break;
    case DefaultExportDeclKind::Fn: emit_fn_expr(d.decl.as<FnExpr>()); break;
    case DefaultExportDeclKind::TsInterfaceDecl:
      emit_ts_interface_decl(*d.decl.as<Box<TsInterfaceDecl>>());
      break;
  }
  return mark(d.span.hi);
}

void KotlinEmitter::emit_export_default_expr(const ExportDefaultExpr& d) {
  // The default export of a binding: the binding is a declaration of the file already, and
  // its bare name would be an expression standing at the top level, which is no valid code.
  if (d.expr->is<Ident>()) return;
  mark(d.span.lo);
  if (!config_.minify || starts_with_alnum(*d.expr)) space();
  emit_expr(*d.expr);
  return mark(d.span.hi);
}

void KotlinEmitter::emit_export_all(const ExportAll& d) {
  return stop(EmitError{placed("a re-export from another module cannot be written as Kotlin", d.span.lo)});
}

void KotlinEmitter::emit_ts_import_equals_decl(const TsImportEqualsDecl& d) {
  leading_comments(d.span.lo, false);
  if (d.is_export) {
    keyword("export ");
  }
  keyword("import ");
  if (d.is_type_only) {
    keyword("type ");
  }
  emit_ident(d.id);
  punct(by_minify("=", " = "));
  return emit_ts_module_ref(d.module_ref);
}

void KotlinEmitter::emit_ts_namespace_export_decl(const TsNamespaceExportDecl& d) {
  return stop(
      EmitError{placed("a global namespace export (`export as namespace`) cannot be written as Kotlin", d.span.lo)});
}

}  // namespace zek::codegen::kotlin
