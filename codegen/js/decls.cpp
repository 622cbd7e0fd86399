// Declarations, module declarations, interfaces, namespace bodies and import-equals.
#include "ast/span.h"
#include "codegen/js/emitter.h"
#include "codegen/js/spacing.h"
#include "common/diagnostics.h"

namespace zek::codegen {

using namespace zek::ast;

void JsEmitter::emit_decl(const Decl& d) {
  switch (d.kind()) {
    case Decl::Kind::Class: return emit_class_decl(d.as<ClassDecl>(), false);
    case Decl::Kind::Fn: return emit_fn_decl(d.as<FnDecl>());
    // emit_var_decl stops before the semicolon, so it is added here and the end point is recorded
    // behind it. The other kinds are left to finish their own text.
    case Decl::Kind::Var: {
      const VarDecl& v = *d.as<Box<VarDecl>>();
      emit_var_decl(v);
      semi();
      return record(v.span.hi);
    }
    case Decl::Kind::TsInterface: return emit_ts_interface_decl(*d.as<Box<TsInterfaceDecl>>());
    case Decl::Kind::TsTypeAlias: return emit_ts_type_alias_decl(*d.as<Box<TsTypeAliasDecl>>());
    case Decl::Kind::TsEnum: return emit_ts_enum_decl(*d.as<Box<TsEnumDecl>>());
    case Decl::Kind::TsModule: return emit_ts_module_decl(*d.as<Box<TsModuleDecl>>());
  }
}

void JsEmitter::emit_fn_decl(const FnDecl& f) {
  const Function& fn = *f.function;
  comments_at(fn.span.lo);
  // Writes out a semicolon the writer may still hold back from the previous item, before this
  // declaration records its point or writes a word.
  commit();
  // The function's span begins after "declare".
  if (f.declare) {
    kw("declare ");
  }
  record(fn.span.lo);
  if (fn.is_async) {
    kw("async ");
  }
  kw("function");
  // The star separates "function" from the name, so its blanks can go: "function*g". Without a
  // star the blank must stay, or "function f" would become "functionf".
  if (fn.is_generator) {
    opt_spaced("* ");
  } else {
    space();
  }
  emit_ident(f.ident);
  return emit_function_tail(fn);
}

void JsEmitter::emit_var_decl(const VarDecl& v) {
  comments_at(v.span.lo);
  commit();
  // The declaration's span begins at its kind keyword, after "declare".
  if (v.declare) {
    kw("declare ");
  }
  record(v.span.lo);
  kw(var_kind_keyword(v.kind));
  // Minified, "const{a}=b" needs no blank because the first target opens with a mark. Only the
  // first declarator counts, since later ones follow a comma. The empty test must come before
  // decls[0] is read; an empty list falls back to the blank.
  bool tight = cfg_.minify && !v.decls.empty() &&
               (v.decls[0].name.is<ArrayPat>() || v.decls[0].name.is<RestPat>() || v.decls[0].name.is<ObjectPat>());
  if (!tight) space();
  return emit_list(
      v.span, &v.decls, 272u, [&](const VarDeclarator& d) { return emit_var_declarator(d); },
      [](const VarDeclarator& d) { return d.span.hi; });
}

// The " = value" of an initializer, a default value or "export =".
void JsEmitter::emit_initializer(const Expr& value) {
  opt_spaced(" = ");
  return emit_expr(value);
}

void JsEmitter::emit_var_declarator(const VarDeclarator& d) {
  comments_at(d.span.lo);
  record(d.span.lo);
  emit_pat(d.name);
  if (d.init) {
    emit_initializer(**d.init);
  }
}

void JsEmitter::emit_ts_type_alias_decl(const TsTypeAliasDecl& d) {
  comments_at(d.span.lo);
  if (d.declare) {
    kw("declare ");
  }
  kw("type ");
  emit_ident(d.id);
  if (d.type_params) emit_ts_type_param_decl(**d.type_params);
  opt_spaced(" = ");
  emit_ts_type(*d.type_ann);
  return semi();
}

void JsEmitter::emit_ts_enum_decl(const TsEnumDecl& d) {
  comments_at(d.span.lo);
  if (d.declare) {
    kw("declare ");
  }
  // TypeScript wants "declare" before "const" on an enum, so the order of these two tests matters.
  if (d.is_const) {
    kw("const ");
  }
  kw("enum ");
  emit_ident(d.id);
  opt_spaced(" {");
  emit_list(
      d.span, &d.members, 81u, [&](const TsEnumMember& m) { return emit_ts_enum_member(m); },
      [](const TsEnumMember& m) { return m.span.hi; });
  return punct("}");
}

void JsEmitter::emit_ts_enum_member(const TsEnumMember& m) {
  comments_at(m.span.lo);
  if (const auto* id = m.id.get_if<Ident>()) emit_ident(*id);
  else emit_str_lit(m.id.as<Str>());
  if (m.init) {
    emit_initializer(**m.init);
  }
}

// `declare global { }` keeps its keyword: "module global" would declare a module named
// global instead of augmenting the global scope.
void JsEmitter::emit_ts_module_decl(const TsModuleDecl& d) {
  comments_at(d.span.lo);
  if (d.declare) {
    kw("declare ");
  }
  if (d.global) {
    kw("global");
  } else {
    kw("module ");
    if (const auto* id = d.id.get_if<Ident>()) emit_ident(*id);
    else emit_str_lit(d.id.as<Str>());
  }
  // A dotted name (module A.B.C) nests its namespaces: the inner names follow the outer one.
  const TsNamespaceContent* body = d.body ? &*d.body : nullptr;
  // For module A.B.C the declaration holds A, its body is the namespace B and B's body is C. The
  // loop writes ".B" and ".C" and leaves body at C's block, so emit_ts_namespace_content is handed
  // a block rather than a nested name. With no body the pointer is null, and both the loop and the
  // block are skipped.
  while (body && body->is<TsNamespaceDecl>()) {
    const TsNamespaceDecl& inner = body->as<TsNamespaceDecl>();
    comments_at(inner.span.lo);
    punct(".");
    emit_ident(inner.id);
    body = inner.body.get();
  }
  opt_space();
  if (body) emit_ts_namespace_content(*body);
}

// Default and namespace specifiers are written as the loop meets them, while named ones are
// gathered and printed afterwards inside one pair of braces. This relies on the default specifier
// coming first in the list, as JavaScript's import syntax orders it.
void JsEmitter::emit_import_decl(const ImportDecl& d) {
  comments_at(d.span.lo);
  record(d.span.lo);
  kw("import");
  // The blank is required only before a default name; "{", "*" and a quote can follow "import"
  // directly, as in the minified import{a}from"m".
  if (!d.specifiers.empty() && d.specifiers[0].is<ImportDefaultSpecifier>()) space();
  else opt_space();
  bool default_written = false, namespace_written = false;
  std::vector<const ImportNamedSpecifier*> named;
  for (const ImportSpec& s : d.specifiers) {
    switch (s.kind()) {
      case ImportSpec::Kind::Named: named.push_back(&s.as<ImportNamedSpecifier>()); break;
      case ImportSpec::Kind::Default:
        emit_ident(s.as<ImportDefaultSpecifier>().local);
        default_written = true;
        break;
      case ImportSpec::Kind::Namespace:
        if (default_written) {
          opt_spaced(", ");
        }
        // A namespace import can be joined only by a default one, so more than two specifiers here
        // means a malformed tree.
        if (d.specifiers.size() > 2) internal_error("assertion failed: n.specifiers.len() <= 2");
        opt_spaced("* ");
        kw("as ");
        emit_ident(s.as<ImportStarAsSpecifier>().local);
        namespace_written = true;
        break;
    }
  }
  // With nothing named, a default or namespace name still needs " from" with its leading blank. If
  // neither was written the text is import "m", which loads the module and binds nothing; import
  // {} from "m" has the same empty list and prints the same way.
  if (named.empty()) {
    if (default_written || namespace_written) {
      kw(" from");
      opt_space();
    }
  } else {
    if (default_written) {
      opt_spaced(", ");
    }
    punct("{");
    emit_list(
        d.span, &named, 432u, [&](const ImportNamedSpecifier* n) { return emit_import_named_specifier(*n); },
        [](const ImportNamedSpecifier* n) { return n->span.hi; });
    opt_spaced("} from ");
  }
  emit_module_source(*d.src, d.asserts ? &**d.asserts : nullptr);
  semi();
  return record(d.span.hi);
}

void JsEmitter::emit_import_named_specifier(const ImportNamedSpecifier& s) {
  record(s.span.lo);
  // The first name is present only when it is spelled out: { a } has just the local name a, while
  // { a as b } has imported a and local b.
  if (s.imported) {
    if (const auto* id = s.imported->get_if<Ident>()) emit_ident(*id);
    else emit_str_lit(s.imported->as<Str>());
    kw(" as ");
  }
  emit_ident(s.local);
  return record(s.span.hi);
}

void JsEmitter::emit_export_decl(const ExportDecl& d) {
  record(d.span.lo);
  if (const auto* c = d.decl.get_if<ClassDecl>()) {
    // The result is "@dec", a line break, then "export class A"; the true passed below tells
    // emit_class_decl that this part is done.
    for (const Decorator& dec : c->class_->decorators) emit_decorator(dec);
    kw("export ");
    emit_class_decl(*c, true);
  } else {
    kw("export ");
    emit_decl(d.decl);
  }
  return record(d.span.hi);
}

void JsEmitter::emit_export_default_decl(const ExportDefaultDecl& d) {
  comments_at(d.span.lo);
  record(d.span.lo);
  // The last blank stays in minified output too, since a class, function or interface starts with
  // a word. No semicolon is added after these forms, unlike after a default expression.
  kw("export default ");
  switch (d.decl.kind()) {
    case DefaultExportDecl::Kind::Class: emit_class_expr(d.decl.as<ClassExpr>()); break;
    case DefaultExportDecl::Kind::Fn: emit_fn_expr(d.decl.as<FnExpr>()); break;
    case DefaultExportDecl::Kind::TsInterfaceDecl:
      emit_ts_interface_decl(*d.decl.as<Box<TsInterfaceDecl>>());
      break;
  }
  return record(d.span.hi);
}

void JsEmitter::emit_export_default_expr(const ExportDefaultExpr& d) {
  record(d.span.lo);
  kw("export default");
  // Minified, "export default[1]" stands without the blank, while "export default a" needs it.
  if (!cfg_.minify || expr_starts_with_word_char(*d.expr)) space();
  emit_expr(*d.expr);
  semi();
  return record(d.span.hi);
}

void JsEmitter::emit_named_export(const NamedExport& d) {
  comments_at(d.span.lo);
  record(d.span.lo);
  const ExportNamespaceSpecifier* ns = nullptr;
  std::vector<const ExportSpec*> others;
  // The namespace specifier is parted from the others because "* as ns" is written outside the
  // braces that hold the named ones.
  for (const ExportSpec& s : d.specifiers) {
    if (const auto* n = s.get_if<ExportNamespaceSpecifier>()) {
      if (!ns) ns = n;
    } else {
      others.push_back(&s);
    }
  }
  opt_spaced("export ");
  if (ns) {
    emit_namespace_export_specifier(*ns);
    if (!others.empty()) {
      opt_spaced(", ");
    }
  }
  // An export with no specifiers keeps its braces: "export {}" is valid and still makes the file a
  // module. A lone namespace gets none, giving export * as ns from "m".
  bool braces = !others.empty() || !ns;
  if (braces) {
    punct("{");
    emit_list(
        d.span, &others, 432u, [&](const ExportSpec* x) { return emit_export_specifier(*x); },
        [](const ExportSpec* x) { return span_of(*x).hi; });
    punct("}");
  }
  if (d.src) {
    // After "}" the blank may go, as in export{a}from"m". Without braces the text so far ends in
    // the namespace's name, and "ns" would run into "from".
    if (braces) opt_space();
    else space();
    opt_spaced("from ");
    emit_module_source(**d.src, d.asserts ? &**d.asserts : nullptr);
  }
  semi();
  return record(d.span.hi);
}

void JsEmitter::emit_export_specifier(const ExportSpec& s) {
  switch (s.kind()) {
    case ExportSpec::Kind::Namespace: return emit_namespace_export_specifier(s.as<ExportNamespaceSpecifier>());
    case ExportSpec::Kind::Default: internal_error("not implemented: codegen of `export default from 'foo';`");
    case ExportSpec::Kind::Named: {
      const ExportNamedSpecifier& n = s.as<ExportNamedSpecifier>();
      comments_at(n.span.lo);
      record(n.span.lo);
      if (const auto* id = n.orig.get_if<Ident>()) emit_ident(*id);
      else emit_str_lit(n.orig.as<Str>());
      if (n.exported) {
        kw(" as ");
        emit_module_export_name(*n.exported);
      }
      return record(n.span.hi);
    }
  }
}

void JsEmitter::emit_namespace_export_specifier(const ExportNamespaceSpecifier& s) {
  comments_at(s.span.lo);
  record(s.span.lo);
  opt_spaced("* ");
  kw("as ");
  emit_module_export_name(s.name);
  return record(s.span.hi);
}

// The module a declaration names, with its import assertions when it has them.
void JsEmitter::emit_module_source(const Str& src, const ObjectLit* asserts) {
  emit_str_lit(src);
  // Callers pass null when the declaration has no assertions, and the source then stands alone.
  // Minified, the quote and the brace set "assert" apart without blanks.
  if (!asserts) return;
  opt_spaced(" assert ");
  return emit_object_lit(*asserts);
}

void JsEmitter::emit_module_export_name(const IdentOrStr& n) {
  if (const auto* id = n.get_if<Ident>()) return emit_ident(*id);
  return emit_str_lit(n.as<Str>());
}

void JsEmitter::emit_export_all(const ExportAll& d) {
  comments_at(d.span.lo);
  record(d.span.lo);
  // These blanks touch the star or the quote, so all of them can go when minified: export*from"m".
  opt_spaced("export * from ");
  emit_module_source(*d.src, d.asserts ? &**d.asserts : nullptr);
  semi();
  return record(d.span.hi);
}

// The TypeScript module forms below end with a semicolon: without one, an item after them
// that starts with "(" or "[" would be read as part of their expression or name.
void JsEmitter::emit_ts_export_assignment(const TsExportAssignment& d) {
  comments_at(d.span.lo);
  kw("export");
  emit_initializer(*d.expr);
  return semi();
}

// ---- interfaces, namespace bodies, import-equals

void JsEmitter::emit_ts_interface_decl(const TsInterfaceDecl& d) {
  comments_at(d.span.lo);
  if (d.declare) {
    kw("declare ");
  }
  kw("interface ");
  emit_ident(d.id);
  if (d.type_params) emit_ts_type_param_decl(**d.type_params);
  if (!d.extends.empty()) {
    kw(" extends ");
    emit_ts_heritage_list(d.span, d.extends, 272u);
  }
  opt_space();
  return emit_ts_interface_body(d.body);
}

void JsEmitter::emit_ts_interface_body(const TsInterfaceBody& b) {
  comments_at(b.span.lo);
  punct("{");
  emit_ts_interface_members(b.span, b.body);
  return punct("}");
}

// Shared by a class's "implements" and an interface's "extends". The caller's format first passes
// through heritage_format, which returns it unchanged by default and which a derived printer can
// override.
void JsEmitter::emit_ts_heritage_list(SourceSpan owner, const List<TsExprWithTypeArgs>& list, ListFormat format) {
  return emit_list(
      owner, &list, heritage_format(format),
      [&](const TsExprWithTypeArgs& h) {
        comments_at(h.span.lo);
        emit_expr(*h.expr);
        if (h.type_args) emit_type_args(**h.type_args);
      },
      [](const TsExprWithTypeArgs& h) { return h.span.hi; });
}

void JsEmitter::emit_ts_namespace_content(const TsNamespaceContent& c) {
  comments_before(c);
  punct("{");
  // The indent raised here covers the body's list and must be lowered again before "}", or the
  // text after this block would stay indented.
  wr_.increase_indent();
  if (const auto* block = c.get_if<TsModuleBlock>()) {
    emit_list(
        block->span, &block->body, 65537u, [&](const ModuleItem& item) { return emit_module_item(item); },
        [](const ModuleItem& item) { return span_of(item).hi; });
    comments_at(block->span.lo);
  } else {
    // The module declaration prints nested namespaces as its dotted name; a body that is
    // one on its own has no text.
    internal_error("not implemented: emit_ts_ns_decl");
  }
  wr_.decrease_indent();
  return punct("}");
}

void JsEmitter::emit_ts_import_equals_decl(const TsImportEqualsDecl& d) {
  comments_at(d.span.lo);
  // The words are tested in the order TypeScript reads them: export import type A.
  if (d.is_export) {
    kw("export ");
  }
  kw("import ");
  if (d.is_type_only) {
    kw("type ");
  }
  emit_ident(d.id);
  if (cfg_.minify) {
    punct("=");
  } else {
    punct(" = ");
  }
  emit_ts_module_reference(d.module_ref);
  return semi();
}

void JsEmitter::emit_ts_module_reference(const TsModuleReference& r) {
  // The right-hand side is either a name, possibly dotted as in A.B, or an external module written
  // as require("m").
  if (const auto* n = r.get_if<TsEntityName>()) {
    comments_before(*n);
    return emit_ts_entity_name(*n);
  }
  const TsExternalModuleRef& e = r.as<TsExternalModuleRef>();
  comments_at(e.span.lo);
  kw("require(");
  emit_str_lit(e.expr);
  return punct(")");
}

void JsEmitter::emit_ts_namespace_export_decl(const TsNamespaceExportDecl& d) {
  comments_at(d.span.lo);
  // This text is nothing but words, so its blanks stay in minified output.
  kw("export as namespace ");
  emit_ident(d.id);
  return semi();
}

}  // namespace zek::codegen
