/*
 * Builds a new module from the object-type aliases that the given one exports, leaving the source
 * module unchanged. Self-exports seed a set of names, the collector walks the members of the
 * aliases in that set and adds the names they use, and a last pass copies each alias whose name
 * ended up in it. The copies keep the order of the source module.
 */
#include "transforms/common/exported_type_literals.h"

#include "transforms/common/module_name_tables.h"

namespace zek::transforms {

using namespace zek::ast;

namespace {

// The alias a statement item declares when its type is an object type literal.
const TsTypeAliasDecl* object_alias(const ModuleItem& item) {
  const auto* s = item.get_if<Stmt>();
  const auto* d = s ? s->get_if<Decl>() : nullptr;
  const auto* a = d ? d->get_if<Box<TsTypeAliasDecl>>() : nullptr;
  // An alias declared inside an export declaration is no plain statement, so it has already given
  // null by here, as has an alias of any other type.
  if (!a || !(*a)->type_ann->is<TsTypeLit>()) return nullptr;
  return a->get();
}

// export { N as N }, without a source: N.
const Ident* self_export_name(const ModuleItem& item) {
  const auto* md = item.get_if<ModuleDecl>();
  const auto* ne = md ? md->get_if<NamedExport>() : nullptr;
  // Only a lone specifier counts: export { A as A, B as B } seeds neither name, and export { N }
  // fails below because it has no exported name of its own.
  if (!ne || ne->src || ne->specifiers.size() != 1) return nullptr;
  const auto* spec = ne->specifiers[0].get_if<ExportNamedSpecifier>();
  const auto* orig = spec ? spec->orig.get_if<Ident>() : nullptr;
  const auto* exported = spec && spec->exported ? spec->exported->get_if<Ident>() : nullptr;
  if (!orig || !exported || orig->sym != exported->sym) return nullptr;
  return orig;
}

bool is_original_position(const TsInterfaceMember& m) {
  const auto* p = m.get_if<TsPropertySignature>();
  const auto* id = p ? p->key->get_if<Ident>() : nullptr;
  return id && id->sym.str() == "__$originalPosition";
}

}  // namespace

void collect_exported_type_literals(const Module& module, std::optional<Module>& out) {
  tsl::ordered_map<Atom, List<TsInterfaceMember>, std::hash<Atom>> aliases;
  for (const auto& item : module.body)
    if (const auto* a = object_alias(item)) aliases[a->id.sym] = a->type_ann->as<TsTypeLit>().members;
  AtomSet exported;
  for (const auto& item : module.body)
    if (const Ident* n = self_export_name(item)) exported.insert(n->sym);
  if (!exported.empty()) {
    AtomSet no_fn_aliases;
    tsl::ordered_map<Atom, Class, std::hash<Atom>> no_classes;
    UsedIdentCollector collector(aliases, no_fn_aliases, exported, no_classes, false, false);
    // The set grows while it is read: take the names of the module's aliases in order.
    for (const auto& item : module.body) {
      const auto* a = object_alias(item);
      if (!a || !exported.contains(a->id.sym)) continue;
      for (const auto& m : a->type_ann->as<TsTypeLit>().members) visit::visit_with(m, collector);
    }
  }
  // Copying waits until the set is complete, so an alias that stands before the one that
  // references it is still taken.
  List<ModuleItem> items;
  for (const auto& item : module.body) {
    const auto* a = object_alias(item);
    if (!a || !exported.contains(a->id.sym)) continue;
    ModuleItem copy = item;
    auto& alias = *copy.as<Stmt>().as<Decl>().as<Box<TsTypeAliasDecl>>();
    // The member is erased from the copy; the alias in the source module keeps it.
    std::erase_if(alias.type_ann->as<TsTypeLit>().members, is_original_position);
    items.push_back(std::move(copy));
  }
  // A self-exported name may belong to something other than an object alias, so this can be empty
  // even when the set is not.
  if (items.empty()) return;
  out = Module{SourceSpan(), std::move(items), std::nullopt};
}

}  // namespace zek::transforms
