#include "transforms/common/bound_names.h"

#include <algorithm>

#include "visit/visitors.h"

namespace zek::transforms {

using namespace zek::ast;

namespace {

bool is_static_member(const ClassMember& m) {
  if (const auto* method = m.get_if<ClassMethod>()) return method->is_static;
  if (const auto* prop = m.get_if<ClassProp>()) return prop->is_static;
  if (const auto* method = m.get_if<PrivateMethod>()) return method->is_static;
  if (const auto* prop = m.get_if<PrivateProp>()) return prop->is_static;
  return m.is<StaticBlock>();
}

class Collector final : public visit::SkipTypes<visit::Visit> {
 public:
  BoundNames names;

  void visit_class_decl(const ClassDecl& n) override {
    ++names.classes[n.ident.sym];
    // Static members stand in the companion list once they are moved there.
    const Class& c = *n.class_;
    if (!c.companion.empty() || std::any_of(c.body.begin(), c.body.end(), is_static_member))
      names.classes_with_statics.insert(n.ident.sym);
    SkipTypes::visit_class_decl(n);
  }
  void visit_fn_decl(const FnDecl& n) override {
    ++names.functions[n.ident.sym];
    SkipTypes::visit_fn_decl(n);
  }
  void visit_binding_ident(const BindingIdent& n) override { names.others.insert(n.id.sym); }
  void visit_fn_expr(const FnExpr& n) override {
    if (n.ident) names.others.insert(n.ident->sym);
    SkipTypes::visit_fn_expr(n);
  }
  void visit_class_expr(const ClassExpr& n) override {
    if (n.ident) names.others.insert(n.ident->sym);
    SkipTypes::visit_class_expr(n);
  }
  void visit_ts_enum_decl(const TsEnumDecl& n) override { ++names.enums[n.id.sym]; }
  void visit_import_named_specifier(const ImportNamedSpecifier& n) override { names.others.insert(n.local.sym); }
  void visit_import_default_specifier(const ImportDefaultSpecifier& n) override { names.others.insert(n.local.sym); }
  void visit_import_star_as_specifier(const ImportStarAsSpecifier& n) override { names.others.insert(n.local.sym); }
  void visit_assign_pat_prop(const AssignPatProp& n) override {
    names.shorthand_pattern_keys.insert(n.key.sym);
    SkipTypes::visit_assign_pat_prop(n);
  }
  void visit_ts_module_decl(const TsModuleDecl& n) override {
    if (const auto* id = n.id.get_if<Ident>()) names.namespaces.insert(id->sym);
    SkipTypes::visit_ts_module_decl(n);
  }
};

}  // namespace

BoundNames collect_bound_names(const List<ModuleItem>& items) {
  Collector collector;
  for (const auto& item : items) visit::visit_with(item, collector);
  return std::move(collector.names);
}

}  // namespace zek::transforms
