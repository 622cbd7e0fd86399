#include "driver/targets/common/module_prepare.h"

#include "chain/census/census_counting.h"

#include "transforms/common/class_members.h"
#include "transforms/common/null_unions.h"

namespace zek::driver {

using namespace zek::ast;

namespace {

// The nullable-union rewrite's walk, which reaches every type, with the parameter-property
// lowering of each class and the names of each declaration on the way out of it. On
// Base = CensusCounting<...>, the census the pass chain starts from is taken on the way.
template <typename Base>
class ModulePrep final : public Base {
 public:
  ModulePrep(bool lower_param_props, ModuleNames& names) : names(names), lower_param_props_(lower_param_props) {}

  // The record being filled, the caller's: a record moved out of the walk would allocate its
  // ordered tables afresh.
  ModuleNames& names;

  void visit_mut_class(Class& n) override {
    Base::visit_mut_class(n);
    if (lower_param_props_) transforms::lower_class_param_props(n);
  }
  // A keyword or `this` type holds nothing that is rewritten or counted (most annotations are
  // one), but `any`, which the census counts: its walk, and the union test before it, are left
  // out.
  static bool bare(const TsType& t) {
    const auto* k = t.get_if<TsKeywordType>();
    return (k && k->kind != TsKeywordKind::TsAnyKeyword) || t.is<TsThisType>();
  }
  void visit_mut_ts_type_ann(TsTypeAnn& n) override {
    if (n.type_ann && bare(*n.type_ann)) return;
    Base::visit_mut_ts_type_ann(n);
  }
  void visit_mut_ts_type(TsType& t) override {
    if (bare(t)) return;
    Base::visit_mut_ts_type(t);
  }
  void visit_mut_class_decl(ClassDecl& n) override {
    Base::visit_mut_class_decl(n);
    names.classes.insert(n.ident.sym);
  }
  void visit_mut_ts_type_alias_decl(TsTypeAliasDecl& n) override {
    Base::visit_mut_ts_type_alias_decl(n);
    transforms::record_type_alias(n, names.fn_type_aliases, names.object_types);
  }
  void visit_mut_named_export(NamedExport& n) override {
    Base::visit_mut_named_export(n);
    transforms::record_exported_aliases(n, names.exported_aliases);
  }

 private:
  bool lower_param_props_;
};

template <typename Base>
ModuleNames prepare(Module& module, decltype(transforms::ModuleNameTables::object_types)&& object_types,
                    bool lower_param_props, ModuleCensus* census) {
  ModuleNames names;
  names.object_types = std::move(object_types);
  ModulePrep<Base> prep(lower_param_props, names);
  if constexpr (!std::is_same_v<Base, transforms::UnionMemberTypeRewriter>) {
    // One entry per item in each of these: no regrowth on the way.
    census->items.reserve(census->items.size() + module.body.size());
    census->shells.reserve(census->shells.size() + module.body.size());
    census->parts.reserve(census->parts.size() + module.body.size());
    census->part_census.reserve(census->part_census.size() + census_detail::parts_in(module));
  }
  for (auto& item : module.body) {
    if constexpr (std::is_same_v<Base, transforms::UnionMemberTypeRewriter>) {
      visit::visit_mut_with(item, prep);
    } else {
      prep.begin_item(item, *census);
      visit::visit_mut_with(item, prep);
      prep.end_item(*census);
    }
  }
  return names;
}

}  // namespace

ModuleNames prepare_module_names(Module& module, decltype(transforms::ModuleNameTables::object_types) object_types,
                                 bool lower_param_props, ModuleCensus* census, bool class_reads) {
  using transforms::UnionMemberTypeRewriter;
  if (!census) return prepare<UnionMemberTypeRewriter>(module, std::move(object_types), lower_param_props, nullptr);
  if (class_reads)
    return prepare<ClassReadsNoted<CensusCounting<UnionMemberTypeRewriter>>>(module, std::move(object_types),
                                                                             lower_param_props, census);
  return prepare<CensusCounting<UnionMemberTypeRewriter>>(module, std::move(object_types), lower_param_props, census);
}

}  // namespace zek::driver
