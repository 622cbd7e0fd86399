/*
 * Makes public the constructors, methods and properties that state no access, in each class a
 * plain top-level statement declares.
 */
#include "transforms/swift/class_adjustments.h"

namespace zek::swift {

using namespace zek::ast;

namespace {

void default_to_public(Opt<AccessModifier>& access) {
  if (!access) access = AccessModifier::Public;
}

}  // namespace

void SwiftDefaultMemberAccess::visit_mut_module(Module& module) {
  for (ModuleItem& item : module.body) {
    // An exported class is a module declaration, not a statement, so it is passed over here, as
    // are classes nested in functions or expressions.
    auto* s = item.get_if<Stmt>();
    auto* d = s ? s->get_if<Decl>() : nullptr;
    auto* c = d ? d->get_if<ClassDecl>() : nullptr;
    if (!c) continue;
    for (ClassMember& m : c->class_->body) {
      if (auto* ctor = m.get_if<Constructor>()) default_to_public(ctor->accessibility);
      else if (auto* method = m.get_if<ClassMethod>()) default_to_public(method->accessibility);
      else if (auto* prop = m.get_if<ClassProp>()) default_to_public(prop->accessibility);
    }
  }
}

void default_member_access(Module& module) { SwiftDefaultMemberAccess().visit_mut_module(module); }

}  // namespace zek::swift
