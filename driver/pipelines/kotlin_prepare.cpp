/*
 * Rewrites a module's types and classes and fills its name tables in a single walk. Each override
 * walks the node's children first and acts on the node afterwards, so a record is taken from a
 * finished declaration. The entry point seeds the tables, walks the items in order and hands the
 * tables over at the end.
 */
#include "driver/pipelines/kotlin_prepare.h"

#include "transforms/common/class_members.h"
#include "transforms/common/null_unions.h"

namespace zek::driver {

using namespace zek::ast;

namespace {

// The nullable-union rewrite's walk, which reaches every type, with the parameter-property
// lowering of each class and the name records of each declaration on the way out of it.
class KotlinModulePrep final : public transforms::UnionMemberTypeRewriter {
 public:
  explicit KotlinModulePrep(bool lower_param_props) : lower_param_props_(lower_param_props) {}

  transforms::ModuleNameSetBuilder names;

  void visit_mut_class(Class& n) override {
    visit::visit_mut_children_with(n, *this);
    // The lowering follows the children, so parameter types are already rewritten when they turn
    // into property types.
    if (lower_param_props_) transforms::lower_class_param_props(n);
  }
  void visit_mut_class_decl(ClassDecl& n) override {
    visit::visit_mut_children_with(n, *this);
    // Read only after the walk has passed through visit_mut_class; a later class of the same name
    // replaces the earlier entry.
    names.tables.classes[n.ident.sym] = *n.class_;
  }
  void visit_mut_ts_interface_decl(TsInterfaceDecl& n) override {
    visit::visit_mut_children_with(n, *this);
    names.record_name(n);
  }
  void visit_mut_ts_type_alias_decl(TsTypeAliasDecl& n) override {
    visit::visit_mut_children_with(n, *this);
    names.record_fn_typed_name(n);
  }
  void visit_mut_named_export(NamedExport& n) override {
    visit::visit_mut_children_with(n, *this);
    for (const auto& spec : n.specifiers) {
      const auto* named = spec.get_if<ExportNamedSpecifier>();
      if (!named || !named->exported) continue;
      // Records the outer name: `export { a as b }` adds b, while `export { a }` adds nothing and
      // a string name is passed over.
      if (const auto* id = named->exported->get_if<Ident>()) names.tables.exported_aliases.insert(id->sym);
    }
  }

 private:
  bool lower_param_props_;
};

}  // namespace

transforms::ModuleNameTables prepare_kotlin_names(Module& module,
                                                  decltype(transforms::ModuleNameTables::object_types) object_types,
                                                  bool lower_param_props) {
  KotlinModulePrep prep(lower_param_props);
  prep.names.tables.object_types = std::move(object_types);
  for (auto& item : module.body) {
    visit::visit_mut_with(item, prep);
    // A default-exported interface is recorded like a declared one.
    if (auto* md = item.get_if<ModuleDecl>())
      if (auto* dd = md->get_if<ExportDefaultDecl>())
        if (auto* i = dd->decl.get_if<Box<TsInterfaceDecl>>()) prep.names.record_name(**i);
  }
  // A member of a local is not moved implicitly on return, so without std::move the tables would
  // be copied.
  return std::move(prep.names.tables);
}

}  // namespace zek::driver
