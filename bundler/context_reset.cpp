#include "bundler/context_reset.h"

#include <algorithm>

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

void reset_bundle_contexts(List<ModuleItem>& items,
                           absl::FunctionRef<void(size_t n, absl::FunctionRef<void(size_t)> f)> run) {
  // Each identifier is reset on its own: a stretch of items is reset as the walk of all of them
  // resets it.
  const size_t stretches = std::min<size_t>(items.size(), 32);
  run(stretches, [&](size_t at) {
    BundleCtxtResetter r;
    visit::prime_walk(r);
    for (size_t i = items.size() * at / stretches; i < items.size() * (at + 1) / stretches; ++i)
      r.visit_mut_module_item(items[i]);
  });
}

}  // namespace zek::bundler
