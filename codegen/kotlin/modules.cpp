// Imports and exports: imports become Kotlin import lines of package paths; export forms
// lose their keywords, so an exported declaration is a plain top-level declaration.
#include "ast/span.h"
#include "codegen/kotlin/emitter.h"
#include "common/diagnostics.h"
#include "utils/expr_predicates.h"

namespace zek::codegen::kotlin {

using namespace zek::ast;

EmitResult KotlinEmitter::emit_module_decl(const ModuleDecl& d) {
  switch (d.kind()) {
    case ModuleDeclKind::Import: return emit_import_decl(d.as<ImportDecl>());
    case ModuleDeclKind::ExportDecl: return emit_export_decl(d.as<ExportDecl>());
    case ModuleDeclKind::ExportNamed: return emit_named_export(d.as<NamedExport>());
    case ModuleDeclKind::ExportDefaultDecl: return emit_export_default_decl(d.as<ExportDefaultDecl>());
    case ModuleDeclKind::ExportDefaultExpr: return emit_export_default_expr(d.as<ExportDefaultExpr>());
    case ModuleDeclKind::ExportAll: return emit_export_all(d.as<ExportAll>());
    case ModuleDeclKind::TsImportEquals: return emit_ts_import_equals_decl(*d.as<Box<TsImportEqualsDecl>>());
    case ModuleDeclKind::TsExportAssignment: return emit_ts_export_assignment(d.as<TsExportAssignment>());
    case ModuleDeclKind::TsNamespaceExport: return emit_ts_namespace_export_decl(d.as<TsNamespaceExportDecl>());
  }
  return {};
}

EmitResult KotlinEmitter::emit_import_decl(const ImportDecl& d) {
  std::string_view src = d.src->value.str();
  // The source is pasted into the output as a package path: anything else (a quote, a
  // line break, a blank) would change the text around it.
  if (!is_kotlin_package_path(src)) {
    std::string shown = d.src->raw ? std::string(d.src->raw->str()) : "\"" + std::string(src) + "\"";
    return std::unexpected(EmitError{"import source " + shown + " is not a package path"});
  }
  ZEK_EMIT(emit_leading_comments(d.span.lo, false));
  ZEK_EMIT(mark(d.span.lo));
  const ImportDefaultSpecifier* def = nullptr;
  std::vector<const ImportNamedSpecifier*> named;
  for (const auto& s : d.specifiers) {
    if (const auto* n = s.get_if<ImportNamedSpecifier>()) named.push_back(n);
    else if (const auto* df = s.get_if<ImportDefaultSpecifier>()) def = df;
  }
  if (!def && named.empty()) {
    ZEK_EMIT(keyword("import "));
    ZEK_EMIT(w_.write_raw(src));
    return mark(d.span.hi);
  }
  if (def) {
    ZEK_EMIT(keyword("import "));
    ZEK_EMIT(w_.write_symbol(src, d.src->span));
    std::string_view local = def->local.sym.str();
    bool same = src == local ||
                (src.size() > local.size() && src.ends_with(local) && src[src.size() - local.size() - 1] == '.');
    if (!same) {
      ZEK_EMIT(keyword(" as "));
      ZEK_EMIT(emit_ident(def->local));
    }
    // The named imports of the same declaration follow, one line each.
    if (!named.empty()) ZEK_EMIT(line());
  }
  for (const auto* n : named) {
    ZEK_EMIT(keyword("import "));
    ZEK_EMIT(w_.write_symbol(src, d.src->span));
    ZEK_EMIT(w_.write_raw("."));
    if (n->imported) {
      if (const auto* id = n->imported->get_if<Ident>()) {
        ZEK_EMIT(emit_ident(*id));
      } else {
        // import {"a-b" as c}: the member named by the string, as Kotlin spells such a name.
        const auto& s = n->imported->as<Str>();
        ZEK_EMIT(emit_ident(Ident{s.span, s.value, false}));
      }
      ZEK_EMIT(keyword(" as "));
    }
    ZEK_EMIT(emit_ident(n->local));
    ZEK_EMIT(line());
  }
  return mark(d.span.hi);
}

EmitResult KotlinEmitter::emit_export_decl(const ExportDecl& d) {
  ZEK_EMIT(mark(d.span.lo));
  if (const auto* cd = d.decl.get_if<ClassDecl>()) {
    const auto& decorators = cd->class_->decorators;
    if (decorators.size() == 1 && decorators[0].expr->is<Ident>() &&
        decorators[0].expr->as<Ident>().sym.str() == "JSONObject") {
      json_object_class = true;
    } else {
      json_object_class = false;
      for (const auto& dec : decorators)
        if (!utils::as_keyword_call_ident(dec)) ZEK_EMIT(emit_decorator(dec));
    }
    ZEK_EMIT(emit_class_decl(*cd, true));
  } else {
    ZEK_EMIT(emit_decl(d.decl));
  }
  return mark(d.span.hi);
}

EmitResult KotlinEmitter::emit_module_export_name(const IdentOrStr& n) {
  if (const auto* s = n.get_if<Str>()) return emit_str_lit(*s);
  return emit_ident(n.as<Ident>());
}

EmitResult KotlinEmitter::emit_namespace_export_specifier(const ExportNamespaceSpecifier& s) {
  ZEK_EMIT(emit_leading_comments(s.span.lo, false));
  ZEK_EMIT(mark(s.span.lo));
  ZEK_EMIT(punct(by_minify("*as", "* as")));
  ZEK_EMIT(space());
  ZEK_EMIT(emit_module_export_name(s.name));
  return mark(s.span.hi);
}

EmitResult KotlinEmitter::emit_named_export(const NamedExport& d) {
  ZEK_EMIT(emit_leading_comments(d.span.lo, false));
  ZEK_EMIT(mark(d.span.lo));
  const ExportNamespaceSpecifier* ns = nullptr;
  std::vector<const ExportSpec*> others;
  for (const auto& s : d.specifiers) {
    if (const auto* n = s.get_if<ExportNamespaceSpecifier>()) {
      if (!ns) ns = n;
    } else {
      others.push_back(&s);
    }
  }
  if (ns) {
    ZEK_EMIT(emit_namespace_export_specifier(*ns));
    if (!others.empty()) {
      ZEK_EMIT(punct(by_minify(",", ", ")));
    }
  }
  if (!others.empty() || !ns) {
    ZEK_EMIT(punct("{"));
    auto print = [&](const ExportSpec* s) -> EmitResult {
      if (s->is<ExportDefaultSpecifier>()) internal_error("not implemented: codegen of `export default from 'foo';`");
      const auto& n = s->as<ExportNamedSpecifier>();
      ZEK_EMIT(emit_leading_comments(n.span.lo, false));
      ZEK_EMIT(mark(n.span.lo));
      ZEK_EMIT(emit_module_export_name(n.orig));
      if (n.exported) {
        ZEK_EMIT(keyword(" as "));
        ZEK_EMIT(emit_module_export_name(*n.exported));
      }
      return {};
    };
    ZEK_EMIT(emit_list(d.span, others.data(), others.size(), true, lf::NamedSpecifiers, print,
                       [](const ExportSpec* s) { return span_of(*s); }));
    ZEK_EMIT(punct("}"));
  }
  if (d.src) {
    if (!others.empty() || !ns) ZEK_EMIT(opt_space());
    else ZEK_EMIT(space());
    ZEK_EMIT(keyword(by_minify("from", "from ")));
    ZEK_EMIT(emit_str_lit(**d.src));
    if (d.asserts) {
      ZEK_EMIT(keyword(by_minify("assert", " assert ")));
      ZEK_EMIT(emit_object_lit(**d.asserts));
    }
  }
  return mark(d.span.hi);
}

EmitResult KotlinEmitter::emit_export_default_decl(const ExportDefaultDecl& d) {
  ZEK_EMIT(emit_leading_comments(d.span.lo, false));
  ZEK_EMIT(mark(d.span.lo));
  switch (d.decl.kind()) {
    case DefaultExportDeclKind::Class: ZEK_EMIT(emit_class_expr(d.decl.as<ClassExpr>())); break;
    case DefaultExportDeclKind::Fn: ZEK_EMIT(emit_fn_expr(d.decl.as<FnExpr>())); break;
    case DefaultExportDeclKind::TsInterfaceDecl:
      ZEK_EMIT(emit_ts_interface_decl(*d.decl.as<Box<TsInterfaceDecl>>()));
      break;
  }
  return mark(d.span.hi);
}

EmitResult KotlinEmitter::emit_export_default_expr(const ExportDefaultExpr& d) {
  ZEK_EMIT(mark(d.span.lo));
  if (!config_.minify || starts_with_alnum(*d.expr)) ZEK_EMIT(space());
  ZEK_EMIT(emit_expr(*d.expr));
  return mark(d.span.hi);
}

EmitResult KotlinEmitter::emit_export_all(const ExportAll& d) {
  ZEK_EMIT(emit_leading_comments(d.span.lo, false));
  ZEK_EMIT(mark(d.span.lo));
  ZEK_EMIT(punct("*"));
  ZEK_EMIT(keyword(by_minify("from", " from ")));
  ZEK_EMIT(emit_str_lit(*d.src));
  if (d.asserts) {
    ZEK_EMIT(keyword(by_minify("assert", " assert ")));
    ZEK_EMIT(emit_object_lit(**d.asserts));
  }
  return mark(d.span.hi);
}

EmitResult KotlinEmitter::emit_ts_import_equals_decl(const TsImportEqualsDecl& d) {
  ZEK_EMIT(emit_leading_comments(d.span.lo, false));
  if (d.is_export) {
    ZEK_EMIT(keyword("export "));
  }
  ZEK_EMIT(keyword("import "));
  if (d.is_type_only) {
    ZEK_EMIT(keyword("type "));
  }
  ZEK_EMIT(emit_ident(d.id));
  ZEK_EMIT(punct(by_minify("=", " = ")));
  return emit_ts_module_ref(d.module_ref);
}

EmitResult KotlinEmitter::emit_ts_namespace_export_decl(const TsNamespaceExportDecl& d) {
  ZEK_EMIT(emit_leading_comments(d.span.lo, false));
  ZEK_EMIT(keyword("export"));
  ZEK_EMIT(punct(" = "));
  return emit_ident(d.id);
}

}  // namespace zek::codegen::kotlin
