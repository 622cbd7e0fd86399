/*
 * Finds names the module uses but does not bind, and appends imports for them from a table.
 * auto_import gathers the bound names first, then a collector walks the items and files each hit
 * under its source, and at the end each source with hits becomes one import declaration. The
 * collector keeps references to the table and the bound set, so both must outlive it.
 */
#include "transforms/common/auto_imports.h"

#include "common/diagnostics.h"
#include "transforms/toolkit/build.h"

namespace zek::transforms {

using namespace zek::ast;

namespace {

const Atom& last_name(const NamePath& path) {
  // Calling back() on an empty vector is undefined, so a path without names stops the run here.
  if (path.empty()) internal_error("auto-import table holds an empty name path");
  return path.back();
}

// Recurses down to the names a pattern binds: `{ a, b: [c, ...d] }` gives a, c and d, while b is
// just a key. Defaults are not searched, as they bind nothing.
void bind_pattern_names(const Pat& p, AutoImportCollector::BoundNames& out) {
  if (const auto* b = p.get_if<BindingIdent>()) {
    out.insert(b->id.sym);
  } else if (const auto* a = p.get_if<ArrayPat>()) {
    // Array patterns can have holes, which are empty optionals and bind nothing.
    for (const auto& e : a->elems)
      if (e) bind_pattern_names(*e, out);
  } else if (const auto* r = p.get_if<RestPat>()) {
    bind_pattern_names(*r->arg, out);
  } else if (const auto* o = p.get_if<ObjectPat>()) {
    for (const auto& prop : o->props) {
      if (const auto* kv = prop.get_if<KeyValuePatProp>()) bind_pattern_names(*kv->value, out);
      else if (const auto* ap = prop.get_if<AssignPatProp>()) out.insert(ap->key.sym);
      else bind_pattern_names(*prop.as<RestPat>().arg, out);
    }
  } else if (const auto* as = p.get_if<AssignPat>()) {
    bind_pattern_names(*as->left, out);
  }
}

// Every name the module declares at its top level, exported or not: importing one of them
// again would clash with the declaration.
void bind_decl_names(const Decl& d, AutoImportCollector::BoundNames& out) {
  if (const auto* c = d.get_if<ClassDecl>()) out.insert(c->ident.sym);
  else if (const auto* f = d.get_if<FnDecl>()) out.insert(f->ident.sym);
  else if (const auto* i = d.get_if<Box<TsInterfaceDecl>>()) out.insert((*i)->id.sym);
  else if (const auto* t = d.get_if<Box<TsTypeAliasDecl>>()) out.insert((*t)->id.sym);
  else if (const auto* e = d.get_if<Box<TsEnumDecl>>()) out.insert((*e)->id.sym);
  else if (const auto* m = d.get_if<Box<TsModuleDecl>>()) {
    // A module named by a string instead of an identifier adds no name.
    if (const auto* id = (*m)->id.get_if<Ident>()) out.insert(id->sym);
  } else if (const auto* v = d.get_if<Box<VarDecl>>()) {
    for (const auto& decl : (*v)->decls) bind_pattern_names(decl.name, out);
  }
}

AutoImportCollector::BoundNames bound_names(const List<ModuleItem>& items) {
  AutoImportCollector::BoundNames out;
  for (const auto& item : items) {
    if (const auto* s = item.get_if<Stmt>()) {
      if (const auto* d = s->get_if<Decl>()) bind_decl_names(*d, out);
      continue;
    }
    const auto& md = item.as<ModuleDecl>();
    if (const auto* imp = md.get_if<ImportDecl>()) {
      for (const auto& spec : imp->specifiers) {
        // The local name is what counts, whatever the kind of specifier: `import { a as b }` binds
        // b and leaves a free.
        spec.visit([&](const auto& sp) { out.insert(sp.local.sym); });
      }
    } else if (const auto* ed = md.get_if<ExportDecl>()) {
      bind_decl_names(ed->decl, out);
    } else if (const auto* dd = md.get_if<ExportDefaultDecl>()) {
      // A default export may be anonymous, and then there is no name to record.
      if (const auto* c = dd->decl.get_if<ClassExpr>(); c && c->ident) out.insert(c->ident->sym);
      if (const auto* f = dd->decl.get_if<FnExpr>(); f && f->ident) out.insert(f->ident->sym);
    }
  }
  return out;
}

}  // namespace

void AutoImportCollector::inspect_ident(const Ident& n) {
  // The recorded set keeps a name used many times from being imported more than once from the same
  // source; the bound set keeps out names that would clash.
  if (recorded_.contains(n.sym) || bound_.contains(n.sym)) return;
  for (const auto& [source, paths] : table_) {
    for (const auto& path : paths) {
      // The last name is the one the module would see, so the path [a, b] answers to a use of b,
      // not of a.
      if (last_name(path) != n.sym) continue;
      // Indexing creates the source's entry at its first hit, so sources also come out in order of
      // first use.
      found[source].push_back(path);
      recorded_.insert(n.sym);
      break;
    }
  }
}

void auto_import(const AutoImportTable& table, List<ModuleItem>& items) {
  if (table.empty()) return;
  auto bound = bound_names(items);
  AutoImportCollector collector(table, bound);
  // The walk ends before any import is appended, so the generated names are not counted as uses.
  for (const auto& item : items) visit::visit_with(item, collector);
  for (const auto& [source, paths] : collector.found) {
    ImportDecl decl;
    for (const auto& path : paths) {
      ImportNamedSpecifier spec;
      spec.local = tk::ident({.span = SourceSpan(), .name = last_name(path)});
      // For [a, b] the specifier gets imported a and local b; for other lengths the imported name
      // stays unset.
      if (path.size() == 2) spec.imported = IdentOrStr(tk::ident({.span = SourceSpan(), .name = path.front()}));
      decl.specifiers.push_back(ImportSpec(std::move(spec)));
    }
    decl.src = Box<Str>(tk::str({.span = SourceSpan(), .value = source}));
    items.push_back(ModuleItem(ModuleDecl(std::move(decl))));
  }
}

}  // namespace zek::transforms
