// Imports and exports: imports become Kotlin import lines of package paths; export forms
// lose their keywords, so an exported declaration is a plain top-level declaration.
#include "ast/span.h"
#include "codegen/kotlin/emitter.h"
#include "common/diagnostics.h"
#include "utils/expr_predicates.h"

namespace zek::codegen::kotlin {

using namespace zek::ast;

void KotlinEmitter::emit_module_decl(const ModuleDecl& d) { return SharedForms::module_decl(*this, d); }

void KotlinEmitter::emit_import_decl(const ImportDecl& d) {
  std::string_view src = d.src->value.str();
  // The source is pasted into the output as a package path: anything else (a quote, a
  // line break, a blank) would change the text around it.
  if (!is_kotlin_package_path(src)) {
    std::string shown = d.src->raw ? std::string(d.src->raw->str()) : "\"" + std::string(src) + "\"";
    stop(EmitError{"import source " + shown + " is not a package path"});
  }
  leading_comments(d.span.lo, false);
  mark(d.span.lo);
  const ImportDefaultSpecifier* def = nullptr;
  std::vector<const ImportNamedSpecifier*> named;
  for (const auto& s : d.specifiers) {
    if (const auto* n = s.get_if<ImportNamedSpecifier>()) named.push_back(n);
    else if (const auto* df = s.get_if<ImportDefaultSpecifier>()) def = df;
  }
  if (!def && named.empty()) {
    keyword("import ");
    w_.write_raw(src);
    return mark(d.span.hi);
  }
  if (def) {
    keyword("import ");
    w_.write_symbol(src, d.src->span);
    std::string_view local = def->local.sym.str();
    bool same = src == local ||
                (src.size() > local.size() && src.ends_with(local) && src[src.size() - local.size() - 1] == '.');
    if (!same) {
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

void KotlinEmitter::emit_module_export_name(const IdentOrStr& n) {
  if (const auto* s = n.get_if<Str>()) return emit_str_lit(*s);
  return emit_ident(n.as<Ident>());
}

void KotlinEmitter::emit_namespace_export_specifier(const ExportNamespaceSpecifier& s) {
  leading_comments(s.span.lo, false);
  mark(s.span.lo);
  punct(by_minify("*as", "* as"));
  space();
  emit_module_export_name(s.name);
  return mark(s.span.hi);
}

void KotlinEmitter::emit_named_export(const NamedExport& d) {
  leading_comments(d.span.lo, false);
  mark(d.span.lo);
  auto [ns, others] = split_export_specifiers(d);
  if (ns) {
    emit_namespace_export_specifier(*ns);
    if (!others.empty()) {
      punct(by_minify(",", ", "));
    }
  }
  if (!others.empty() || !ns) {
    punct("{");
    auto print = [&](const ExportSpec* s) -> void {
      if (s->is<ExportDefaultSpecifier>()) internal_error("not implemented: codegen of `export default from 'foo';`");
      const auto& n = s->as<ExportNamedSpecifier>();
      leading_comments(n.span.lo, false);
      mark(n.span.lo);
      emit_module_export_name(n.orig);
      if (n.exported) {
        keyword(" as ");
        emit_module_export_name(*n.exported);
      }
      return;
    };
    emit_list(d.span, others.data(), others.size(), true, lf::NamedSpecifiers, print,
              [](const ExportSpec* s) { return span_of(*s); });
    punct("}");
  }
  if (d.src) {
    if (!others.empty() || !ns) opt_space();
    else space();
    keyword(by_minify("from", "from "));
    emit_str_lit(**d.src);
    if (d.asserts) {
      keyword(by_minify("assert", " assert "));
      emit_object_lit(**d.asserts);
    }
  }
  return mark(d.span.hi);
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
  leading_comments(d.span.lo, false);
  mark(d.span.lo);
  punct("*");
  keyword(by_minify("from", " from "));
  emit_str_lit(*d.src);
  if (d.asserts) {
    keyword(by_minify("assert", " assert "));
    emit_object_lit(**d.asserts);
  }
  return mark(d.span.hi);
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
  leading_comments(d.span.lo, false);
  keyword("export");
  punct(" = ");
  return emit_ident(d.id);
}

}  // namespace zek::codegen::kotlin
