#pragma once
// Target decorators: a decorator addressed to a runtime object (ZEKAndroid.x, ZEKiOS.x(...))
// is kept only on its own target, where it becomes the plain attribute x or x(...). On Swift
// the arguments of available(...) become bare names, which the printer writes unquoted.
// Types are not entered.
#include <string>

#include "ast/nodes.h"
#include "visit/visitors.h"

namespace zek::transforms {

class AvailabilityAttrRewriter : public visit::SkipTypes<visit::VisitMut> {
 public:
  // `runtime` is the target's runtime object: ZEKAndroid or ZEKiOS.
  explicit AvailabilityAttrRewriter(std::string runtime) : runtime_(std::move(runtime)) {}
  void visit_mut_decorators(ast::List<ast::Decorator>& n) override;
  // Decorators first, then each parameter (its decorators, then its pattern), then the body.
  void visit_mut_function(ast::Function& n) override;

 private:
  std::string runtime_;
};

void rewrite_availability_attrs(ast::List<ast::ModuleItem>& items, std::string runtime);

}  // namespace zek::transforms
