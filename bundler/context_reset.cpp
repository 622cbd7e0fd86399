#include "bundler/context_reset.h"

#include "visit/visitors.h"

namespace zek::bundler {

using namespace zek::ast;

namespace {

class BundleCtxtResetter : public visit::VisitMut {
 public:
  void visit_mut_ident(Ident& n) override { n.span.ctxt = HygieneContext::empty(); }
};

// Types, type parameters and type declarations are not entered.
class ModuleCtxtResetter final : public BundleCtxtResetter {
 public:
  void visit_mut_ts_type(TsType&) override {}
  void visit_mut_ts_type_ann(TsTypeAnn&) override {}
  void visit_mut_ts_type_param_decl(TsTypeParamDecl&) override {}
  void visit_mut_ts_type_param_instantiation(TsTypeParamInstantiation&) override {}
  void visit_mut_ts_interface_decl(TsInterfaceDecl&) override {}
  void visit_mut_ts_type_alias_decl(TsTypeAliasDecl&) override {}
};

}  // namespace

void reset_module_contexts(List<ModuleItem>& items) {
  ModuleCtxtResetter r;
  r.visit_mut_module_items(items);
}

void reset_bundle_contexts(List<ModuleItem>& items) {
  BundleCtxtResetter r;
  r.visit_mut_module_items(items);
}

}  // namespace zek::bundler
