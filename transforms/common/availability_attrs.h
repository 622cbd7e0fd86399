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
  // Drops the decorators addressed to another runtime object, keeping the order of the rest.
  void retain_available(ast::List<ast::Decorator>& n) const;
  // Turns a decorator addressed to this target's runtime object into the plain attribute.
  void rewrite_decorator(ast::Decorator& d) const;
  // A decorator list is filtered, then each decorator left is rewritten; a decorator's
  // expression is not walked further.
  void visit_mut_decorators(ast::List<ast::Decorator>& n) override;
  // The function's own decorators are filtered before any of its parts is walked.
  void visit_mut_function(ast::Function& n) override;
  // The decorators of a constructor, a parameter property and an auto accessor are only
  // rewritten, never dropped: those members are kept on every target, and so are their
  // decorators.
  void visit_mut_constructor(ast::Constructor& n) override;
  void visit_mut_ts_param_prop(ast::TsParamProp& n) override;
  void visit_mut_auto_accessor(ast::AutoAccessor& n) override;

 private:
  // Walks `n`, then rewrites its decorators without filtering them.
  template <typename N>
  void walk_keeping_decorators(N& n);
  std::string runtime_;
};

void rewrite_availability_attrs(ast::List<ast::ModuleItem>& items, std::string runtime);

}  // namespace zek::transforms
