#pragma once
// SelfReferenceFinder: tells the Swift printer whether a closure body reaches, through an
// optional chain, a name of the closure's capture list. With "this" or "self" among the names
// it looks for chains on `this`; otherwise for chains on an identifier that is one of the
// names. The caller runs it over every statement of the body (visit_stmt on each) and then
// reads found(). Once found, later optional chains are not looked into; the rest of the tree
// is still walked.
#include <string>
#include <vector>

#include "visit/visitors.h"

namespace zek::utils {

class SelfReferenceFinder : public visit::Visit {
 public:
  explicit SelfReferenceFinder(std::vector<std::string> names);

  bool found() const { return found_; }
  bool this_mode() const { return this_mode_; }

  void visit_opt_chain_target(const ast::OptChainTarget& n) override;

 private:
  std::vector<std::string> names_;
  bool this_mode_ = false;
  bool found_ = false;
};

}  // namespace zek::utils
