// Rename application (see rename.h).
#include "transforms/base/rename.h"

#include <string>

#include "ast/span.h"

namespace zek::transforms {

namespace {

// Applies a table of new names to a module's syntax tree. The walk hands identifiers to
// rename_through_table, which swaps the name in place and reports whether it changed. Overrides
// cover the places where a name is more than a binding: plain property keys are left alone, while
// renamed shorthands, imports and export specifiers are spelled out so that the outside name
// stays. An exported declaration that gets renamed turns into a plain statement, and its export
// goes through pending_items, which visit_mut_module_items empties into the list.
ModuleItem export_of(SourceSpan span, List<ExportSpec> specs) {
  NamedExport e;
  e.span = span;
  e.specifiers = std::move(specs);
  return ModuleItem(ModuleDecl(std::move(e)));
}

// Stands for export { orig as exported }: the local name comes first, the public name second.
ExportSpec export_spec(const Ident& orig, const Ident& exported, SourceSpan span) {
  return ExportSpec(ExportNamedSpecifier{span, IdentOrStr(orig), IdentOrStr(exported), false});
}

// The key a renamed shorthand keeps: the old name, without a context.
Ident old_key(const Ident& old_id) {
  Ident k = old_id;
  k.span.ctxt = HygieneContext::empty();
  k.optional = false;
  return k;
}

bool same(const Ident& a, const Ident& b) { return a.sym == b.sym && a.span.ctxt == b.span.ctxt; }

}  // namespace

// Returns true only when the name really changed. An empty table, an absent key and an entry that
// maps a name to itself all give false and leave the identifier as it was, context included.
bool rename_through_table(const RenameTable& map, Ident& id) {
  if (map.empty()) return false;
  auto it = map.find(to_key(id));
  if (it == map.end() || it->second == id.sym) return false;
  id.sym = it->second;
  // The positions stay, but the context is dropped along with the old name. A caller that still
  // needs the old identifier must copy it before the call.
  id.span = SourceSpan(id.span.lo, id.span.hi, HygieneContext::empty());
  return true;
}

// Advances the counter on each call, the first included. Starting from 0 with base "a", successive
// calls give "a", "a__1" and "a__2", so a caller can keep asking until a candidate is free.
Atom rename_candidate(const Atom& base, uint32_t& counter) {
  uint32_t n = counter++;
  if (n == 0) return base;
  return Atom(std::string(base.str()) + "__" + std::to_string(n));
}

void RenameApplier::visit_mut_ident(Ident& n) { rename_through_table(map_, n); }

void RenameApplier::visit_mut_module_items(List<ModuleItem>& items) {
  // The items are renamed in place. A new list is made only from the first item whose renames
  // add export declarations after it: a large module's list is megabytes, and most renames add
  // none.
  List<ModuleItem> out;
  bool moved = false;
  for (size_t i = 0; i < items.size(); ++i) {
    // Each item gets its own applier, so whatever is pending after the visit belongs to that item
    // and can be placed right behind it.
    RenameApplier child(map_);
    // Told its defaults, the child's walk takes long chains in one activation.
    visit::prime_walk(child);
    child.visit_mut_module_item(items[i]);
    if (!moved && child.pending_items.empty()) continue;
    if (!moved) {
      out.reserve(items.size() + child.pending_items.size());
      // The items before this one were renamed in place and had nothing to add, so they move over
      // unchanged. If the second of three items adds one export, the result is first, second,
      // export, third.
      for (size_t j = 0; j < i; ++j) out.push_back(std::move(items[j]));
      moved = true;
    }
    out.push_back(std::move(items[i]));
    for (ModuleItem& p : child.pending_items) out.push_back(std::move(p));
  }
  if (moved) items = std::move(out);
  // Items pending on this applier itself, rather than on a child, have no item to follow and go to
  // the end of the list.
  for (ModuleItem& p : pending_items) items.push_back(std::move(p));
  pending_items.clear();
}

// Takes the old name first, the reverse of export_spec: the renamed binding is the local side and
// the old name the public one.
void RenameApplier::record_export(const Ident& old_id, const Ident& renamed, List<ExportSpec>& specs) {
  specs.push_back(export_spec(renamed, old_id, renamed.span));
}

// Walks a binding pattern down to the names it binds and adds a specifier for each one that a
// rename changed. Default values, computed keys and type annotations bind nothing, so they go
// through the ordinary visitor.
void RenameApplier::collect_export_bindings(Pat& p, List<ExportSpec>& specs) {
  switch (p.kind()) {
    case PatKind::Ident: {
      BindingIdent& b = p.as<BindingIdent>();
      if (b.type_ann) visit_mut_ts_type_ann(**b.type_ann);
      Ident old_id = b.id;
      if (rename_through_table(map_, b.id)) record_export(old_id, b.id, specs);
      break;
    }
    case PatKind::Array: {
      ArrayPat& a = p.as<ArrayPat>();
      for (auto& e : a.elems)
        if (e) collect_export_bindings(*e, specs);
      if (a.type_ann) visit_mut_ts_type_ann(**a.type_ann);
      break;
    }
    case PatKind::Rest: {
      RestPat& r = p.as<RestPat>();
      collect_export_bindings(*r.arg, specs);
      if (r.type_ann) visit_mut_ts_type_ann(**r.type_ann);
      break;
    }
    case PatKind::Assign: {
      AssignPat& a = p.as<AssignPat>();
      collect_export_bindings(*a.left, specs);
      visit_mut_expr(*a.right);
      if (a.type_ann) visit_mut_ts_type_ann(**a.type_ann);
      break;
    }
    case PatKind::Object: {
      ObjectPat& o = p.as<ObjectPat>();
      for (ObjectPatItem& item : o.props) {
        switch (item.kind()) {
          case ObjectPatItemKind::KeyValue: {
            KeyValuePatProp& kv = item.as<KeyValuePatProp>();
            visit_mut_prop_key(kv.key);
            collect_export_bindings(*kv.value, specs);
            break;
          }
          case ObjectPatItemKind::Assign: {
            // A renamed shorthand keeps reading the same property: { a } becomes { a: a1 }.
            AssignPatProp& ap = item.as<AssignPatProp>();
            // The default is visited before the rename is tried, since it may mention renamed
            // names even when the key itself keeps its name.
            if (ap.value) visit_mut_expr(**ap.value);
            // The rename is tried on a copy, because the old name is still needed as the property
            // key and as the exported name.
            Ident renamed = ap.key;
            if (!rename_through_table(map_, renamed)) break;
            record_export(ap.key, renamed, specs);
            Pat value = BindingIdent{renamed, std::nullopt};
            if (ap.value) value = AssignPat{ap.span, Box<Pat>(std::move(value)), std::move(*ap.value), std::nullopt};
            // ap points into item, so the replacement is built in full before the assignment
            // overwrites what ap refers to. With a default, { a = 1 } becomes { a: a1 = 1 }.
            item = ObjectPatItem(KeyValuePatProp{PropKey(old_key(ap.key)), Box<Pat>(std::move(value))});
            break;
          }
          case ObjectPatItemKind::Rest: {
            RestPat& r = item.as<RestPat>();
            collect_export_bindings(*r.arg, specs);
            if (r.type_ann) visit_mut_ts_type_ann(**r.type_ann);
            break;
          }
        }
      }
      if (o.type_ann) visit_mut_ts_type_ann(**o.type_ann);
      break;
    }
    default: break;
  }
}

void RenameApplier::visit_mut_module_item(ModuleItem& item) {
  ModuleDecl* md = item.get_if<ModuleDecl>();
  if (!md) {
    visit_mut_stmt(item.as<Stmt>());
    return;
  }
  ExportDecl* ed = md->get_if<ExportDecl>();
  if (!ed) {
    visit::visit_mut_children_with(*md, *this);
    return;
  }
  // Copied now because the export declaration lives inside item, which may be replaced below while
  // the span is still needed for the new export.
  const SourceSpan span = ed->span;
  Decl& decl = ed->decl;
  // The name a declaration is exported under, when a rename changed it.
  Ident* name = nullptr;
  Ident old_name;
  switch (decl.kind()) {
    case DeclKind::Class: {
      ClassDecl& c = decl.as<ClassDecl>();
      visit_mut_class(*c.class_);
      old_name = c.ident;
      if (rename_through_table(map_, c.ident)) name = &c.ident;
      break;
    }
    case DeclKind::Fn: {
      FnDecl& f = decl.as<FnDecl>();
      visit_mut_function(*f.function);
      old_name = f.ident;
      if (rename_through_table(map_, f.ident)) name = &f.ident;
      break;
    }
    case DeclKind::Var: {
      VarDecl& v = *decl.as<Box<VarDecl>>();
      List<ExportSpec> specs;
      for (VarDeclarator& d : v.decls) {
        collect_export_bindings(d.name, specs);
        if (d.init) visit_mut_expr(**d.init);
      }
      if (specs.empty()) return;
      // The declaration is part of item, so it is moved out before item is overwritten.
      Decl plain = std::move(decl);
      item = ModuleItem(Stmt(std::move(plain)));
      pending_items.push_back(export_of(span, std::move(specs)));
      return;
    }
    case DeclKind::TsEnum: {
      // An enum or namespace keeps its public name too, like classes and functions.
      TsEnumDecl& e = *decl.as<Box<TsEnumDecl>>();
      old_name = e.id;
      visit_mut_ts_enum_decl(e);
      // The visitor renames the enum's own identifier along with its body and returns no result,
      // so a change is found by comparing with the copy taken before the visit.
      if (!same(old_name, e.id)) name = &e.id;
      break;
    }
    case DeclKind::TsModule: {
      TsModuleDecl& m = *decl.as<Box<TsModuleDecl>>();
      Ident* id = m.id.get_if<Ident>();
      // A module named by a string has no identifier, so name stays null and the item remains an
      // exported declaration.
      if (id) old_name = *id;
      visit_mut_ts_module_decl(m);
      if (id && !same(old_name, *id)) name = id;
      break;
    }
    default: visit_mut_decl(decl); return;
  }
  if (!name) return;
  // name points into decl, so the identifier is copied before decl is moved away.
  Ident renamed = *name;
  Decl plain = std::move(decl);
  item = ModuleItem(Stmt(std::move(plain)));
  List<ExportSpec> specs;
  specs.push_back(export_spec(renamed, old_name, SourceSpan()));
  pending_items.push_back(export_of(span, std::move(specs)));
}

// In a.b the b names a property, not a binding. Only a computed key such as a[b] holds an
// expression in which names can be renamed.
void RenameApplier::visit_mut_member_key(MemberKey& n) {
  if (ComputedPropName* c = n.get_if<ComputedPropName>()) visit_mut_expr(*c->expr);
}

void RenameApplier::visit_mut_super_prop_expr(SuperPropExpr& n) {
  if (ComputedPropName* c = n.prop.get_if<ComputedPropName>()) visit_mut_expr(*c->expr);
}

void RenameApplier::visit_mut_prop_key(PropKey& n) {
  if (ComputedPropName* c = n.get_if<ComputedPropName>()) visit_mut_expr(*c->expr);
}

// A shorthand { a } is both key and reference. When a becomes a1 it is written out as { a: a1 },
// so the object keeps its property name.
void RenameApplier::visit_mut_prop(Prop& n) {
  if (Ident* id = n.get_if<Ident>()) {
    Ident renamed = *id;
    if (!rename_through_table(map_, renamed)) return;
    PropKey key(old_key(*id));
    n = Prop(KeyValueProp{std::move(key), Box<Expr>(Expr(std::move(renamed)))});
    return;
  }
  visit::visit_mut_children_with(n, *this);
}

void RenameApplier::visit_mut_object_pat_item(ObjectPatItem& n) {
  AssignPatProp* ap = n.get_if<AssignPatProp>();
  if (!ap) {
    visit::visit_mut_children_with(n, *this);
    return;
  }
  // Must come before the default is moved into the new pattern, and runs even when the key is not
  // renamed.
  if (ap->value) visit_mut_expr(**ap->value);
  Ident renamed = ap->key;
  if (!rename_through_table(map_, renamed)) return;
  Pat value = BindingIdent{std::move(renamed), std::nullopt};
  if (ap->value) value = AssignPat{ap->span, Box<Pat>(std::move(value)), std::move(*ap->value), std::nullopt};
  Ident key = ap->key;
  n = ObjectPatItem(KeyValuePatProp{PropKey(std::move(key)), Box<Pat>(std::move(value))});
}

void RenameApplier::visit_mut_import_named_specifier(ImportNamedSpecifier& n) {
  if (n.imported) {
    rename_through_table(map_, n.local);
    return;
  }
  // import { a } names both the export of the other module and the local binding. After a rename
  // to a1 it has to read import { a as a1 }, or it would ask for an export called a1.
  Ident old_local = n.local;
  if (rename_through_table(map_, n.local)) n.imported = IdentOrStr(std::move(old_local));
}

void RenameApplier::visit_mut_named_export(NamedExport& n) {
  // With a source, as in export { a } from "m", the names belong to the other module and not to
  // bindings here, so the table must not touch them.
  if (n.src) return;
  visit_mut_export_specs(n.specifiers);
  if (n.asserts) visit_mut_object_lit(**n.asserts);
}

void RenameApplier::visit_mut_export_named_specifier(ExportNamedSpecifier& n) {
  Ident* orig = n.orig.get_if<Ident>();
  if (!orig) return;
  if (n.exported) {
    rename_through_table(map_, *orig);
    return;
  }
  // Without an alias the local name is also the public one, so export { a } becomes export { a1 as
  // a }. Where an alias exists, only the local side changes.
  Ident old_orig = *orig;
  if (rename_through_table(map_, *orig)) n.exported = IdentOrStr(std::move(old_orig));
}

// In a member tag only the head of the chain names a binding.
void RenameApplier::visit_mut_jsx_member_expr(JSXMemberExpr& n) { visit_mut_jsx_object(n.obj); }

}  // namespace zek::transforms
