// Declarations, module declarations, interfaces, namespace bodies and import-equals.
#include "ast/span.h"
#include "codegen/js/emitter.h"
#include "codegen/js/spacing.h"
#include "common/diagnostics.h"

namespace zek::codegen {

using namespace zek::ast;

EmitResult JsEmitter::emit_decl(const Decl& d) {
  switch (d.kind()) {
    case Decl::Kind::Class: return emit_class_decl(d.as<ClassDecl>(), false);
    case Decl::Kind::Fn: return emit_fn_decl(d.as<FnDecl>());
    case Decl::Kind::Var: {
      const VarDecl& v = *d.as<Box<VarDecl>>();
      ZEK_EMIT(emit_var_decl(v));
      ZEK_EMIT(semi());
      return record(v.span.hi);
    }
    case Decl::Kind::TsInterface: return emit_ts_interface_decl(*d.as<Box<TsInterfaceDecl>>());
    case Decl::Kind::TsTypeAlias: return emit_ts_type_alias_decl(*d.as<Box<TsTypeAliasDecl>>());
    case Decl::Kind::TsEnum: return emit_ts_enum_decl(*d.as<Box<TsEnumDecl>>());
    case Decl::Kind::TsModule: return emit_ts_module_decl(*d.as<Box<TsModuleDecl>>());
  }
  return {};
}

EmitResult JsEmitter::emit_fn_decl(const FnDecl& f) {
  const Function& fn = *f.function;
  ZEK_EMIT(comments_at(fn.span.lo));
  ZEK_EMIT(commit());
  // The function's span begins after "declare".
  if (f.declare) {
    ZEK_EMIT(kw("declare "));
  }
  ZEK_EMIT(record(fn.span.lo));
  if (fn.is_async) {
    ZEK_EMIT(kw("async "));
  }
  ZEK_EMIT(kw("function"));
  if (fn.is_generator) {
    ZEK_EMIT(opt_spaced("* "));
  } else {
    ZEK_EMIT(space());
  }
  ZEK_EMIT(emit_ident(f.ident));
  return emit_function_tail(fn);
}

EmitResult JsEmitter::emit_var_decl(const VarDecl& v) {
  ZEK_EMIT(comments_at(v.span.lo));
  ZEK_EMIT(commit());
  // The declaration's span begins at its kind keyword, after "declare".
  if (v.declare) {
    ZEK_EMIT(kw("declare "));
  }
  ZEK_EMIT(record(v.span.lo));
  ZEK_EMIT(kw(var_kind_keyword(v.kind)));
  bool tight = cfg_.minify && !v.decls.empty() &&
               (v.decls[0].name.is<ArrayPat>() || v.decls[0].name.is<RestPat>() || v.decls[0].name.is<ObjectPat>());
  if (!tight) ZEK_EMIT(space());
  return emit_list(
      v.span, &v.decls, 272u, [&](const VarDeclarator& d) { return emit_var_declarator(d); },
      [](const VarDeclarator& d) { return d.span.hi; });
}

// The " = value" of an initializer, a default value or "export =".
EmitResult JsEmitter::emit_initializer(const Expr& value) {
  ZEK_EMIT(opt_spaced(" = "));
  return emit_expr(value);
}

EmitResult JsEmitter::emit_var_declarator(const VarDeclarator& d) {
  ZEK_EMIT(comments_at(d.span.lo));
  ZEK_EMIT(record(d.span.lo));
  ZEK_EMIT(emit_pat(d.name));
  if (d.init) {
    ZEK_EMIT(emit_initializer(**d.init));
  }
  return {};
}

EmitResult JsEmitter::emit_ts_type_alias_decl(const TsTypeAliasDecl& d) {
  ZEK_EMIT(comments_at(d.span.lo));
  if (d.declare) {
    ZEK_EMIT(kw("declare "));
  }
  ZEK_EMIT(kw("type "));
  ZEK_EMIT(emit_ident(d.id));
  if (d.type_params) ZEK_EMIT(emit_ts_type_param_decl(**d.type_params));
  ZEK_EMIT(opt_spaced(" = "));
  ZEK_EMIT(emit_ts_type(*d.type_ann));
  return semi();
}

EmitResult JsEmitter::emit_ts_enum_decl(const TsEnumDecl& d) {
  ZEK_EMIT(comments_at(d.span.lo));
  if (d.declare) {
    ZEK_EMIT(kw("declare "));
  }
  if (d.is_const) {
    ZEK_EMIT(kw("const "));
  }
  ZEK_EMIT(kw("enum "));
  ZEK_EMIT(emit_ident(d.id));
  ZEK_EMIT(opt_spaced(" {"));
  ZEK_EMIT(emit_list(
      d.span, &d.members, 81u, [&](const TsEnumMember& m) { return emit_ts_enum_member(m); },
      [](const TsEnumMember& m) { return m.span.hi; }));
  return punct("}");
}

EmitResult JsEmitter::emit_ts_enum_member(const TsEnumMember& m) {
  ZEK_EMIT(comments_at(m.span.lo));
  if (const auto* id = m.id.get_if<Ident>()) ZEK_EMIT(emit_ident(*id));
  else ZEK_EMIT(emit_str_lit(m.id.as<Str>()));
  if (m.init) {
    ZEK_EMIT(emit_initializer(**m.init));
  }
  return {};
}

// `declare global { }` keeps its keyword: "module global" would declare a module named
// global instead of augmenting the global scope.
EmitResult JsEmitter::emit_ts_module_decl(const TsModuleDecl& d) {
  ZEK_EMIT(comments_at(d.span.lo));
  if (d.declare) {
    ZEK_EMIT(kw("declare "));
  }
  if (d.global) {
    ZEK_EMIT(kw("global"));
  } else {
    ZEK_EMIT(kw("module "));
    if (const auto* id = d.id.get_if<Ident>()) ZEK_EMIT(emit_ident(*id));
    else ZEK_EMIT(emit_str_lit(d.id.as<Str>()));
  }
  // A dotted name (module A.B.C) nests its namespaces: the inner names follow the outer one.
  const TsNamespaceContent* body = d.body ? &*d.body : nullptr;
  while (body && body->is<TsNamespaceDecl>()) {
    const TsNamespaceDecl& inner = body->as<TsNamespaceDecl>();
    ZEK_EMIT(comments_at(inner.span.lo));
    ZEK_EMIT(punct("."));
    ZEK_EMIT(emit_ident(inner.id));
    body = inner.body.get();
  }
  ZEK_EMIT(opt_space());
  if (body) ZEK_EMIT(emit_ts_namespace_content(*body));
  return {};
}

EmitResult JsEmitter::emit_import_decl(const ImportDecl& d) {
  ZEK_EMIT(comments_at(d.span.lo));
  ZEK_EMIT(record(d.span.lo));
  ZEK_EMIT(kw("import"));
  if (!d.specifiers.empty() && d.specifiers[0].is<ImportDefaultSpecifier>()) ZEK_EMIT(space());
  else ZEK_EMIT(opt_space());
  bool default_written = false, namespace_written = false;
  std::vector<const ImportNamedSpecifier*> named;
  for (const ImportSpec& s : d.specifiers) {
    switch (s.kind()) {
      case ImportSpec::Kind::Named: named.push_back(&s.as<ImportNamedSpecifier>()); break;
      case ImportSpec::Kind::Default:
        ZEK_EMIT(emit_ident(s.as<ImportDefaultSpecifier>().local));
        default_written = true;
        break;
      case ImportSpec::Kind::Namespace:
        if (default_written) {
          ZEK_EMIT(opt_spaced(", "));
        }
        if (d.specifiers.size() > 2) internal_error("assertion failed: n.specifiers.len() <= 2");
        ZEK_EMIT(opt_spaced("* "));
        ZEK_EMIT(kw("as "));
        ZEK_EMIT(emit_ident(s.as<ImportStarAsSpecifier>().local));
        namespace_written = true;
        break;
    }
  }
  if (named.empty()) {
    if (default_written || namespace_written) {
      ZEK_EMIT(kw(" from"));
      ZEK_EMIT(opt_space());
    }
  } else {
    if (default_written) {
      ZEK_EMIT(opt_spaced(", "));
    }
    ZEK_EMIT(punct("{"));
    ZEK_EMIT(emit_list(
        d.span, &named, 432u, [&](const ImportNamedSpecifier* n) { return emit_import_named_specifier(*n); },
        [](const ImportNamedSpecifier* n) { return n->span.hi; }));
    ZEK_EMIT(opt_spaced("} from "));
  }
  ZEK_EMIT(emit_module_source(*d.src, d.asserts ? &**d.asserts : nullptr));
  ZEK_EMIT(semi());
  return record(d.span.hi);
}

EmitResult JsEmitter::emit_import_named_specifier(const ImportNamedSpecifier& s) {
  ZEK_EMIT(record(s.span.lo));
  if (s.imported) {
    if (const auto* id = s.imported->get_if<Ident>()) ZEK_EMIT(emit_ident(*id));
    else ZEK_EMIT(emit_str_lit(s.imported->as<Str>()));
    ZEK_EMIT(kw(" as "));
  }
  ZEK_EMIT(emit_ident(s.local));
  return record(s.span.hi);
}

EmitResult JsEmitter::emit_export_decl(const ExportDecl& d) {
  ZEK_EMIT(record(d.span.lo));
  if (const auto* c = d.decl.get_if<ClassDecl>()) {
    for (const Decorator& dec : c->class_->decorators) ZEK_EMIT(emit_decorator(dec));
    ZEK_EMIT(kw("export "));
    ZEK_EMIT(emit_class_decl(*c, true));
  } else {
    ZEK_EMIT(kw("export "));
    ZEK_EMIT(emit_decl(d.decl));
  }
  return record(d.span.hi);
}

EmitResult JsEmitter::emit_export_default_decl(const ExportDefaultDecl& d) {
  ZEK_EMIT(comments_at(d.span.lo));
  ZEK_EMIT(record(d.span.lo));
  ZEK_EMIT(kw("export default "));
  switch (d.decl.kind()) {
    case DefaultExportDecl::Kind::Class: ZEK_EMIT(emit_class_expr(d.decl.as<ClassExpr>())); break;
    case DefaultExportDecl::Kind::Fn: ZEK_EMIT(emit_fn_expr(d.decl.as<FnExpr>())); break;
    case DefaultExportDecl::Kind::TsInterfaceDecl:
      ZEK_EMIT(emit_ts_interface_decl(*d.decl.as<Box<TsInterfaceDecl>>()));
      break;
  }
  return record(d.span.hi);
}

EmitResult JsEmitter::emit_export_default_expr(const ExportDefaultExpr& d) {
  ZEK_EMIT(record(d.span.lo));
  ZEK_EMIT(kw("export default"));
  if (!cfg_.minify || expr_starts_with_word_char(*d.expr)) ZEK_EMIT(space());
  ZEK_EMIT(emit_expr(*d.expr));
  ZEK_EMIT(semi());
  return record(d.span.hi);
}

EmitResult JsEmitter::emit_named_export(const NamedExport& d) {
  ZEK_EMIT(comments_at(d.span.lo));
  ZEK_EMIT(record(d.span.lo));
  const ExportNamespaceSpecifier* ns = nullptr;
  std::vector<const ExportSpec*> others;
  for (const ExportSpec& s : d.specifiers) {
    if (const auto* n = s.get_if<ExportNamespaceSpecifier>()) {
      if (!ns) ns = n;
    } else {
      others.push_back(&s);
    }
  }
  ZEK_EMIT(opt_spaced("export "));
  if (ns) {
    ZEK_EMIT(emit_namespace_export_specifier(*ns));
    if (!others.empty()) {
      ZEK_EMIT(opt_spaced(", "));
    }
  }
  bool braces = !others.empty() || !ns;
  if (braces) {
    ZEK_EMIT(punct("{"));
    ZEK_EMIT(emit_list(
        d.span, &others, 432u, [&](const ExportSpec* x) { return emit_export_specifier(*x); },
        [](const ExportSpec* x) { return span_of(*x).hi; }));
    ZEK_EMIT(punct("}"));
  }
  if (d.src) {
    if (braces) ZEK_EMIT(opt_space());
    else ZEK_EMIT(space());
    ZEK_EMIT(opt_spaced("from "));
    ZEK_EMIT(emit_module_source(**d.src, d.asserts ? &**d.asserts : nullptr));
  }
  ZEK_EMIT(semi());
  return record(d.span.hi);
}

EmitResult JsEmitter::emit_export_specifier(const ExportSpec& s) {
  switch (s.kind()) {
    case ExportSpec::Kind::Namespace: return emit_namespace_export_specifier(s.as<ExportNamespaceSpecifier>());
    case ExportSpec::Kind::Default: internal_error("not implemented: codegen of `export default from 'foo';`");
    case ExportSpec::Kind::Named: {
      const ExportNamedSpecifier& n = s.as<ExportNamedSpecifier>();
      ZEK_EMIT(comments_at(n.span.lo));
      ZEK_EMIT(record(n.span.lo));
      if (const auto* id = n.orig.get_if<Ident>()) ZEK_EMIT(emit_ident(*id));
      else ZEK_EMIT(emit_str_lit(n.orig.as<Str>()));
      if (n.exported) {
        ZEK_EMIT(kw(" as "));
        ZEK_EMIT(emit_module_export_name(*n.exported));
      }
      return record(n.span.hi);
    }
  }
  return {};
}

EmitResult JsEmitter::emit_namespace_export_specifier(const ExportNamespaceSpecifier& s) {
  ZEK_EMIT(comments_at(s.span.lo));
  ZEK_EMIT(record(s.span.lo));
  ZEK_EMIT(opt_spaced("* "));
  ZEK_EMIT(kw("as "));
  ZEK_EMIT(emit_module_export_name(s.name));
  return record(s.span.hi);
}

// The module a declaration names, with its import assertions when it has them.
EmitResult JsEmitter::emit_module_source(const Str& src, const ObjectLit* asserts) {
  ZEK_EMIT(emit_str_lit(src));
  if (!asserts) return {};
  ZEK_EMIT(opt_spaced(" assert "));
  return emit_object_lit(*asserts);
}

EmitResult JsEmitter::emit_module_export_name(const IdentOrStr& n) {
  if (const auto* id = n.get_if<Ident>()) return emit_ident(*id);
  return emit_str_lit(n.as<Str>());
}

EmitResult JsEmitter::emit_export_all(const ExportAll& d) {
  ZEK_EMIT(comments_at(d.span.lo));
  ZEK_EMIT(record(d.span.lo));
  ZEK_EMIT(opt_spaced("export * from "));
  ZEK_EMIT(emit_module_source(*d.src, d.asserts ? &**d.asserts : nullptr));
  ZEK_EMIT(semi());
  return record(d.span.hi);
}

// The TypeScript module forms below end with a semicolon: without one, an item after them
// that starts with "(" or "[" would be read as part of their expression or name.
EmitResult JsEmitter::emit_ts_export_assignment(const TsExportAssignment& d) {
  ZEK_EMIT(comments_at(d.span.lo));
  ZEK_EMIT(kw("export"));
  ZEK_EMIT(emit_initializer(*d.expr));
  return semi();
}

// ---- interfaces, namespace bodies, import-equals

EmitResult JsEmitter::emit_ts_interface_decl(const TsInterfaceDecl& d) {
  ZEK_EMIT(comments_at(d.span.lo));
  if (d.declare) {
    ZEK_EMIT(kw("declare "));
  }
  ZEK_EMIT(kw("interface "));
  ZEK_EMIT(emit_ident(d.id));
  if (d.type_params) ZEK_EMIT(emit_ts_type_param_decl(**d.type_params));
  if (!d.extends.empty()) {
    ZEK_EMIT(kw(" extends "));
    ZEK_EMIT(emit_ts_heritage_list(d.span, d.extends, 272u));
  }
  ZEK_EMIT(opt_space());
  return emit_ts_interface_body(d.body);
}

EmitResult JsEmitter::emit_ts_interface_body(const TsInterfaceBody& b) {
  ZEK_EMIT(comments_at(b.span.lo));
  ZEK_EMIT(punct("{"));
  ZEK_EMIT(emit_ts_interface_members(b.span, b.body));
  return punct("}");
}

EmitResult JsEmitter::emit_ts_heritage_list(SourceSpan owner, const List<TsExprWithTypeArgs>& list, ListFormat format) {
  return emit_list(
      owner, &list, heritage_format(format),
      [&](const TsExprWithTypeArgs& h) -> EmitResult {
        ZEK_EMIT(comments_at(h.span.lo));
        ZEK_EMIT(emit_expr(*h.expr));
        if (h.type_args) ZEK_EMIT(emit_type_args(**h.type_args));
        return {};
      },
      [](const TsExprWithTypeArgs& h) { return h.span.hi; });
}

EmitResult JsEmitter::emit_ts_namespace_content(const TsNamespaceContent& c) {
  ZEK_EMIT(comments_before(c));
  ZEK_EMIT(punct("{"));
  ZEK_EMIT(wr_.increase_indent());
  if (const auto* block = c.get_if<TsModuleBlock>()) {
    ZEK_EMIT(emit_list(
        block->span, &block->body, 65537u, [&](const ModuleItem& item) { return emit_module_item(item); },
        [](const ModuleItem& item) { return span_of(item).hi; }));
    ZEK_EMIT(comments_at(block->span.lo));
  } else {
    // The module declaration prints nested namespaces as its dotted name; a body that is
    // one on its own has no text.
    internal_error("not implemented: emit_ts_ns_decl");
  }
  ZEK_EMIT(wr_.decrease_indent());
  return punct("}");
}

EmitResult JsEmitter::emit_ts_import_equals_decl(const TsImportEqualsDecl& d) {
  ZEK_EMIT(comments_at(d.span.lo));
  if (d.is_export) {
    ZEK_EMIT(kw("export "));
  }
  ZEK_EMIT(kw("import "));
  if (d.is_type_only) {
    ZEK_EMIT(kw("type "));
  }
  ZEK_EMIT(emit_ident(d.id));
  if (cfg_.minify) {
    ZEK_EMIT(punct("="));
  } else {
    ZEK_EMIT(punct(" = "));
  }
  ZEK_EMIT(emit_ts_module_reference(d.module_ref));
  return semi();
}

EmitResult JsEmitter::emit_ts_module_reference(const TsModuleReference& r) {
  if (const auto* n = r.get_if<TsEntityName>()) {
    ZEK_EMIT(comments_before(*n));
    return emit_ts_entity_name(*n);
  }
  const TsExternalModuleRef& e = r.as<TsExternalModuleRef>();
  ZEK_EMIT(comments_at(e.span.lo));
  ZEK_EMIT(kw("require("));
  ZEK_EMIT(emit_str_lit(e.expr));
  return punct(")");
}

EmitResult JsEmitter::emit_ts_namespace_export_decl(const TsNamespaceExportDecl& d) {
  ZEK_EMIT(comments_at(d.span.lo));
  ZEK_EMIT(kw("export as namespace "));
  ZEK_EMIT(emit_ident(d.id));
  return semi();
}

}  // namespace zek::codegen
