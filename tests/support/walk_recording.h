#pragma once
// Walk rows of type-level syntax: a pass wrapped in RecordingTypes logs each annotation and
// type-argument list it meets ("ann", "args"), whether or not its walk then enters it, and
// each type it enters ("type"). A pass that walks types goes on to the type inside and the
// types nested in it; one that does not stops at the annotation.
#include <string>
#include <string_view>
#include <utility>

#include "ast/nodes.h"
#include "visit/visitors.h"

namespace zek::pass_test {

inline void append_word(std::string& seen, std::string_view s) {
  if (!seen.empty()) seen += ' ';
  seen += s;
}

template <typename Pass>
class RecordingTypes : public Pass {
 public:
  using Pass::Pass;
  void visit_mut_ts_type_ann(ast::TsTypeAnn& n) override {
    append_word(seen, "ann");
    Pass::visit_mut_ts_type_ann(n);
  }
  void visit_mut_ts_type_param_instantiation(ast::TsTypeParamInstantiation& n) override {
    append_word(seen, "args");
    Pass::visit_mut_ts_type_param_instantiation(n);
  }
  void visit_mut_ts_type(ast::TsType& n) override {
    append_word(seen, "type");
    Pass::visit_mut_ts_type(n);
  }
  std::string seen;
};

// What the pass's walk reaches of the module's items, visited one by one.
template <typename Pass, typename... Args>
std::string types_reached(ast::Module& m, Args&&... args) {
  RecordingTypes<Pass> pass(std::forward<Args>(args)...);
  for (auto& item : m.body) visit::visit_mut_with(item, pass);
  return pass.seen;
}

}  // namespace zek::pass_test
