#include "driver/road/dead_code.h"

#include "transforms/optimization/dce.h"
#include "visit/visitors.h"

namespace zek::driver::road {

namespace {

class ContextResetter : public visit::VisitMut {
 public:
  void visit_mut_ident(ast::Ident& id) override { id.span.ctxt = HygieneContext::empty(); }
};

}  // namespace

void reset_contexts(ast::Module& module) {
  ContextResetter resetter;
  resetter.visit_mut_module_items(module.body);
}

void eliminate_dead_code(ast::Module& module, HygieneMark unresolved_mark) {
  opt::DceConfig config;
  config.remove_top_level = true;
  config.keep_bare_imports = false;
  config.drop_unused_var_decls = true;
  config.assume_pure = true;
  opt::run_dce(module, std::move(config), unresolved_mark);
}

}  // namespace zek::driver::road
