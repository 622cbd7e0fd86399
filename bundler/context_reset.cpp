#include "bundler/context_reset.h"

#include "visit/visitors.h"

namespace zek::bundler {

using namespace zek::ast;

namespace {

// The dialect's decorator statement keeps what it holds.
template <typename Base>
class CtxtResetter : public Base {
 public:
  void visit_mut_ident(Ident& n) override { n.span.ctxt = HygieneContext::empty(); }
  // Not entered (an override of every statement's method would nest per link of an else-if
  // chain).
  void visit_mut_decorator_stmt(DecoratorStmt&) override {}
};

// Every identifier, type-level names included.
using BundleCtxtResetter = CtxtResetter<visit::VisitMut>;

// Type annotations, type parameters and arguments, interface and type-alias declarations,
// index signatures and import-equals module references are not entered.
using ModuleCtxtResetter = CtxtResetter<visit::SkipTypes<visit::VisitMut>>;

}  // namespace

void reset_module_contexts(List<ModuleItem>& items) {
  ModuleCtxtResetter r;
  visit::visit_mut_with(items, r);
}

void reset_bundle_contexts(List<ModuleItem>& items) {
  BundleCtxtResetter r;
  visit::visit_mut_with(items, r);
}

}  // namespace zek::bundler
