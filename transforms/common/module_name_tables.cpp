/*
 * Builds name tables from a module and answers questions about the types in them.
 * collect_module_names walks the module with a ModuleNameSetBuilder, whose visit hooks call the
 * record functions; these write into the builder's own tables, which replace the caller's at the
 * end. UsedIdentCollector runs on such tables later: from a type reference it follows object types
 * and classes by name and adds the names it accepts to a set the caller owns. Lookups go by symbol
 * alone, so two declarations of one name share an entry and the later one wins.
 */
#include "transforms/common/module_name_tables.h"

#include "ast/span.h"

namespace zek::transforms {

using namespace zek::ast;

void ModuleNameSetBuilder::record_name(const TsInterfaceDecl& n) { tables.interfaces[n.id.sym] = n; }

void record_type_alias(const TsTypeAliasDecl& n, decltype(ModuleNameTables::fn_type_aliases)& fn_type_aliases,
                       decltype(ModuleNameTables::object_types)& object_types) {
  const TsType& t = *n.type_ann;
  if (const auto* f = t.get_if<TsFnOrConstructorType>()) {
    const auto* fn = f->get_if<TsFnType>();
    // A constructor type (new () => T) leaves the tables as they were, including an earlier entry
    // of the same name.
    if (!fn) return;
    FnTypeAliasSig sig{fn_params_to_params(fn->params), fn->type_ann, {}};
    // Only the names are kept: for type F<T extends X> = (a: T) => void the entry holds T and
    // drops the bound.
    if (n.type_params)
      for (const auto& tp : n.type_params->get()->params) sig.type_params.push_back(tp.name.sym);
    fn_type_aliases[n.id.sym] = std::move(sig);
  } else if (const auto* lit = t.get_if<TsTypeLit>()) {
    object_types[n.id.sym] = lit->members;
  }
}

void record_exported_aliases(const NamedExport& n, AtomSet& exported_aliases) {
  // export { a as b } adds b; export { a } has no exported name and adds nothing, and neither does
  // a name written as a string. The source of a re-export is not looked at, so its aliases count
  // too.
  for (const auto& spec : n.specifiers) {
    const auto* named = spec.get_if<ExportNamedSpecifier>();
    if (!named || !named->exported) continue;
    if (const auto* id = named->exported->get_if<Ident>()) exported_aliases.insert(id->sym);
  }
}

void ModuleNameSetBuilder::record_fn_typed_name(const TsTypeAliasDecl& n) {
  record_type_alias(n, tables.fn_type_aliases, tables.object_types);
}

void ModuleNameSetBuilder::record_decl_name(const ClassDecl& n) {
  // Overriding the visit hook stops the default descent, so the body is walked here to reach
  // declarations nested in it. The class is entered after that walk, so it replaces a nested class
  // of the same name.
  visit::visit_with(*n.class_, *this);
  tables.classes[n.ident.sym] = *n.class_;
}

void ModuleNameSetBuilder::record_export_names(const NamedExport& n) {
  if (n.asserts) visit::visit_with(**n.asserts, *this);
  record_exported_aliases(n, tables.exported_aliases);
}

void collect_module_names(ModuleNameTables& tables, const Module& module) {
  ModuleNameSetBuilder builder;
  // Only the object types are carried over. The other tables start empty, so whatever the caller
  // had in them is gone after the final move.
  builder.tables.object_types = tables.object_types;
  for (const auto& item : module.body) {
    // A default-exported interface is recorded like a declared one.
    if (const auto* md = item.get_if<ModuleDecl>()) {
      if (const auto* dd = md->get_if<ExportDefaultDecl>()) {
        if (const auto* i = dd->decl.get_if<Box<TsInterfaceDecl>>()) {
          builder.record_name(**i);
          continue;
        }
      }
    }
    visit::visit_with(item, builder);
  }
  tables = std::move(builder.tables);
}

namespace {
// Strips optional and parenthesized layers in whatever order they nest. The result refers into `t`
// and lives only as long as it does.
const TsType& unwrap(const TsType& t) {
  const TsType* cur = &t;
  for (;;) {
    if (const auto* o = cur->get_if<TsOptionalType>()) cur = o->type_ann.get();
    else if (const auto* p = cur->get_if<TsParenthesizedType>()) cur = p->type_ann.get();
    else return *cur;
  }
}

// A qualified name such as a.B gives null, as its type name is no plain identifier. Type arguments
// are ignored.
const Ident* plain_ref_name(const TsType& t) {
  const auto* ref = t.get_if<TsTypeRef>();
  return ref ? ref->type_name.get_if<Ident>() : nullptr;
}
}  // namespace

// One matching member is enough for a union: (() => void) | null is true. Constructor types and
// intersections are false.
bool is_fn_type_or_alias(const TsType& t, const AtomSet& fn_aliases) {
  const TsType& u = unwrap(t);
  if (const auto* f = u.get_if<TsFnOrConstructorType>()) return f->is<TsFnType>();
  if (const auto* id = plain_ref_name(u)) return fn_aliases.contains(id->sym);
  if (const auto* ui = u.get_if<TsUnionOrIntersectionType>()) {
    if (const auto* un = ui->get_if<TsUnionType>()) {
      for (const auto& m : un->types)
        if (is_fn_type_or_alias(*m, fn_aliases)) return true;
    }
  }
  return false;
}

// Only the outer type is unwrapped, not the element: (T[])? gives T, while T[][], (T)[] and
// string[] give nothing. The generic form needs exactly one argument.
std::optional<Atom> array_element_type_name(const TsType& t) {
  const TsType& u = unwrap(t);
  if (const auto* arr = u.get_if<TsArrayType>()) {
    if (const auto* id = plain_ref_name(*arr->elem_type)) return id->sym;
    return std::nullopt;
  }
  const auto* ref = u.get_if<TsTypeRef>();
  const auto* name = ref ? ref->type_name.get_if<Ident>() : nullptr;
  if (!name || (name->sym.str() != "Array" && name->sym.str() != "ZEKArray")) return std::nullopt;
  if (!ref->type_params || ref->type_params->get()->params.size() != 1) return std::nullopt;
  if (const auto* id = plain_ref_name(*ref->type_params->get()->params[0])) return id->sym;
  return std::nullopt;
}

bool has_fn_member(const List<TsInterfaceMember>& members, const AtomSet& fn_aliases) {
  for (const auto& m : members) {
    if (m.is<TsMethodSignature>()) return true;
    if (const auto* p = m.get_if<TsPropertySignature>(); p && p->type_ann) {
      if (is_fn_type_or_alias(*p->type_ann->get()->type_ann, fn_aliases)) return true;
    }
  }
  return false;
}

void UsedIdentCollector::inspect_ts_type_ref(const TsTypeRef& n) {
  // Arguments are walked before the name is looked at, so Array<Foo> reaches Foo although Array
  // itself may be in neither table.
  if (n.type_params) visit::visit_with(**n.type_params, *this);
  const auto* id = n.type_name.get_if<Ident>();
  if (!id) return;
  const Atom& name = id->sym;
  if (auto it = object_types_.find(name); it != object_types_.end()) {
    // A recorded name is not walked again, which also ends recursion. That holds for names the
    // caller put in the set beforehand, too.
    if (out_.contains(name)) return;
    bool record = !callable_only_ || has_fn_member(it->second, fn_aliases_);
    // With callable_only_ and array_members_ both set, { items: B[] } is recorded for its array of
    // a named type even if it has no function member.
    if (!record && array_members_) {
      for (const auto& m : it->second) {
        const auto* p = m.get_if<TsPropertySignature>();
        if (p && p->type_ann && array_element_type_name(*p->type_ann->get()->type_ann)) {
          record = true;
          break;
        }
      }
    }
    // The name must enter one of the two sets before its members are walked: for type N = { next:
    // N } the inner N then returns at once. Members are walked even when the name is not recorded,
    // since they can lead to types that are.
    if (record) out_.insert(name);
    else if (!examined_.insert(name).second) return;
    for (const auto& m : it->second) visit::visit_with(m, *this);
    return;
  }
  // Reached only for names that are no object type. Under callable_only_ a class is never recorded
  // itself, just walked for what it references.
  if (auto it = classes_.find(name); it != classes_.end()) {
    if (out_.contains(name)) return;
    if (!callable_only_) out_.insert(name);
    else if (!examined_.insert(name).second) return;
    visit::visit_with(it->second, *this);
  }
}

}  // namespace zek::transforms
