#pragma once
// Target decorators: a decorator addressed to a runtime object (ZEKAndroid.x, ZEKiOS.x(...))
// is kept only on its own target, where it becomes the plain attribute x or x(...). On Swift
// the arguments of available(...) become bare names, which the printer writes unquoted.
// Types are not entered.
#include <string>
#include <vector>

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
  visit::Flow enter_decorators(ast::List<ast::Decorator>& n) override;
  // The function's own decorators are filtered before any of its parts is walked.
  visit::Flow enter_function(ast::Function& n) override;
  // The decorators of a constructor, a parameter property and an auto accessor are only
  // rewritten, never dropped: those members are kept on every target, and so are their
  // decorators.
  visit::Flow enter_constructor(ast::Constructor& n) override { return keep_decorators(n); }
  void leave_constructor(ast::Constructor&) override { kept_.pop_back(); }
  visit::Flow enter_ts_param_prop(ast::TsParamProp& n) override { return keep_decorators(n); }
  void leave_ts_param_prop(ast::TsParamProp&) override { kept_.pop_back(); }
  visit::Flow enter_auto_accessor(ast::AutoAccessor& n) override { return keep_decorators(n); }
  void leave_auto_accessor(ast::AutoAccessor&) override { kept_.pop_back(); }

 private:
  // Notes that the decorators of `n` are only rewritten when their list is met.
  template <typename N>
  visit::Flow keep_decorators(N& n) {
    kept_.push_back(&n.decorators);
    return visit::Flow::Descend;
  }
  std::string runtime_;
  // The decorator lists of the members walked into that keep theirs, innermost last.
  std::vector<const ast::List<ast::Decorator>*> kept_;
};

void rewrite_availability_attrs(ast::List<ast::ModuleItem>& items, std::string runtime);

}  // namespace zek::transforms
