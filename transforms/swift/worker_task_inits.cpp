/*
 * Marks the parameterless constructor of a class whose superclass is the plain identifier
 * `WorkerTaskImpl` as an override, editing the module body in place.
 */
#include "transforms/swift/class_adjustments.h"

namespace zek::swift {

using namespace zek::ast;

void SwiftWorkerTaskInit::visit_mut_class(Class& n) {
  if (!n.super_class) return;
  const auto* base = (*n.super_class)->get_if<Ident>();
  if (!base || base->sym.str() != "WorkerTaskImpl") return;
  for (ClassMember& m : n.body) {
    auto* ctor = m.get_if<Constructor>();
    if (!ctor) continue;
    if (ctor->params.empty()) ctor->is_override = true;
    // The first constructor settles the matter: one with parameters ends the search unmarked.
    return;
  }
}

void override_worker_task_inits(Module& module) {
  SwiftWorkerTaskInit pass;
  visit::visit_mut_with(module.body, pass);
}

}  // namespace zek::swift
