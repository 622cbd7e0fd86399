/*
 * Strips the export syntax from module items one at a time and collects the exported names as
 * object literal entries. Type names have to be noted before the first item is folded, since the
 * export-list case reads that set to leave out names that hold no value. Each fold takes its item
 * by value and gives back exactly one item, while the entries build up in the folder and are
 * complete only after the last item.
 */
#include "bundler/export_fold.h"

#include "bundler/bundler.h"
#include "utils/decl_ids.h"

namespace zek::bundler {

using namespace zek::ast;

namespace {

ModuleItem empty_statement() { return ModuleItem(Stmt(EmptyStmt{SourceSpan()})); }

const Ident& ident_name(const IdentOrStr& name) {
  const auto* id = name.get_if<Ident>();
  if (!id) stop(std::string(kStringNamesMessage));
  return *id;
}

// An anonymous default-exported class or function is declared under this name, each in a
// context of its own.
Ident anonymous_default_name() {
  return ident_with_ctxt(Atom("_default_decl"), HygieneContext::empty().apply_mark(HygieneMark::fresh()));
}

}  // namespace


void ExportObjectFolder::add_shorthand_entry(const Ident& id) {
  entries.push_back(ObjectLitItem(Box<Prop>(Prop(Ident(id)))));
}

void ExportObjectFolder::add_key_value_entry(const Ident& exported, const Ident& local) {
  // A property name binds nothing: it keeps its place, not its context, so no later renaming
  // of the exported binding reaches it.
  Ident key{SourceSpan(exported.span.lo, exported.span.hi, HygieneContext::empty()), exported.sym, false};
  entries.push_back(ObjectLitItem(Box<Prop>(Prop(KeyValueProp{PropKey(std::move(key)), Box<Expr>(Expr(Ident(local)))}))));
}

void add_value_names(const Decl& decl, absl::flat_hash_set<IdentKey>& out) {
  for (const Ident& id : utils::decl_value_idents(decl)) out.insert(to_key(id));
}

void add_decl_names(const ModuleItem& item, absl::flat_hash_set<IdentKey>& types, absl::flat_hash_set<IdentKey>& values) {
  const Stmt* s = item.get_if<Stmt>();
  const Decl* d = s ? s->get_if<Decl>() : nullptr;
  if (!d) return;
  if (const auto* i = d->get_if<Box<TsInterfaceDecl>>()) types.insert(to_key((*i)->id));
  else if (const auto* t = d->get_if<Box<TsTypeAliasDecl>>()) types.insert(to_key((*t)->id));
  else add_value_names(*d, values);
}

void ExportObjectFolder::note_types(const List<ModuleItem>& items) {
  absl::flat_hash_set<IdentKey> values;
  for (const ModuleItem& item : items) add_decl_names(item, types_, values);
  // Values are taken out after the whole list is read, so the order of declarations does not
  // matter: with `interface A {}` and `const A = 1` under one key, A leaves the set and `export {
  // A }` still adds its entry.
  for (const IdentKey& k : values) types_.erase(k);
}

ModuleItem ExportObjectFolder::fold_module_item(ModuleItem item) {
  auto* d = item.get_if<ModuleDecl>();
  if (!d) return item;
  switch (d->kind()) {
    case ModuleDecl::Kind::Import:
    case ModuleDecl::Kind::ExportAll:
      return item;
    case ModuleDecl::Kind::ExportDecl: {
      // The names are read before the declaration moves on into the statement: `export const a =
      // 1, b = 2` adds a and b and leaves `const a = 1, b = 2`.
      Decl decl = std::move(d->as<ExportDecl>().decl);
      if (const auto* c = decl.get_if<ClassDecl>()) add_shorthand_entry(c->ident);
      else if (const auto* f = decl.get_if<FnDecl>()) add_shorthand_entry(f->ident);
      else if (const auto* v = decl.get_if<Box<VarDecl>>())
        for (const Ident& id : utils::var_binding_idents(**v)) add_shorthand_entry(id);
      else stop("internal error: entered unreachable code");
      return ModuleItem(Stmt(std::move(decl)));
    }
    case ModuleDecl::Kind::ExportNamed: {
      const auto& named = d->as<NamedExport>();
      for (const auto& spec : named.specifiers) {
        const auto* s = spec.get_if<ExportNamedSpecifier>();
        if (!s || named.type_only || s->is_type_only) continue;
        const Ident& orig = ident_name(s->orig);
        // With a source the name belongs to the other module, so a local type under the same key
        // must not hide it.
        if (!named.src && types_.contains(to_key(orig))) continue;
        if (s->exported) add_key_value_entry(ident_name(*s->exported), orig);
        else add_shorthand_entry(orig);
      }
      // The entries were added above in either case, so the names of a list that stays are in the
      // object too.
      if (named.src || named.span.ctxt == generated_ctxt || keeps_export_lists_) return item;
      return empty_statement();
    }
    case ModuleDecl::Kind::ExportDefaultDecl: {
      auto& def = d->as<ExportDefaultDecl>();
      Ident key{def.span, Atom("default"), false};
      if (auto* c = def.decl.get_if<ClassExpr>()) {
        // The entry and the declaration must share this one Ident: each call for an anonymous name
        // makes a fresh mark, so a second call would name a binding nothing declares. `export
        // default class {}` becomes `class _default_decl {}` with the entry `default:
        // _default_decl`.
        Ident name = c->ident ? *c->ident : anonymous_default_name();
        add_key_value_entry(key, name);
        return ModuleItem(Stmt(Decl(ClassDecl{name, false, std::move(c->class_)})));
      }
      if (auto* f = def.decl.get_if<FnExpr>()) {
        Ident name = f->ident ? *f->ident : anonymous_default_name();
        add_key_value_entry(key, name);
        return ModuleItem(Stmt(Decl(FnDecl{name, false, std::move(f->function)})));
      }
      return empty_statement();
    }
    default:
      // A default-exported value, import-equals, export assignment and namespace export.
      return empty_statement();
  }
}

}  // namespace zek::bundler
