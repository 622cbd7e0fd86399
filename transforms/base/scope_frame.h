#pragma once
// A child scope of the resolver, open while the construct that makes it is visited. It lives
// on the call stack; its declarations are taken off the resolver's binding stack with it.
#include "transforms/base/resolver.h"

namespace zek::transforms {

class ScopeFrame {
 public:
  ScopeFrame(Resolver& r, ResolverScopeKind kind) : r_(r), saved_role_(r.ident_role_) {
    scope_.parent = r.scope_;
    scope_.kind = kind;
    scope_.first_binding = r.bindings_.size();
    r.scope_ = &scope_;
    r.ident_role_ = IdentRole::Reference;
  }
  ~ScopeFrame() {
    r_.bindings_.close(scope_.first_binding);
    r_.scope_ = scope_.parent;
    r_.ident_role_ = saved_role_;
  }
  ScopeFrame(const ScopeFrame&) = delete;
  ScopeFrame& operator=(const ScopeFrame&) = delete;

 private:
  Resolver& r_;
  IdentRole saved_role_;
  ResolverScope scope_;
};

}  // namespace zek::transforms
