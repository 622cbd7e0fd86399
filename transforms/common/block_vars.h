#pragma once
// A `var` declared inside a block lives in its whole function; the ArkTS and Swift texts have
// no such variable: ArkTS writes it `let` and Swift `var`, and both confine it to the block it
// stands in. A read of it outside that block would name nothing there (or another variable),
// so each such `var` is refused at its place, naming the target, rather than written as a
// text that no compiler reads or that means something else.
#include <string_view>
#include <vector>

#include "ast/nodes.h"
#include "common/diagnostics.h"
#include "visit/visitors.h"

namespace zek::transforms {

// One error per `var` (made by the source, not by a pass) that is read or written outside the
// block, loop head or switch case holding it, within its function. A name that anything else binds
// anywhere in the module is left alone: which binding such a read names is not told apart here.
std::vector<Diagnostic> refuse_vars_read_outside_their_block(const ast::Module& module, std::string_view target);

// Notes, in the walk it shares, whether the module declares a `var` of the source at all: most
// modules declare none, and need no walk of their own for the refusal above.
class SourceVarNoter : public visit::SkipTypes<visit::VisitMut> {
 public:
  explicit SourceVarNoter(bool& seen) : seen_(&seen) {}
  visit::Flow enter_var_decl(ast::VarDecl& n) override {
    if (n.kind == ast::VarDeclKind::Var && !n.declare && !n.span.is_dummy()) *seen_ = true;
    return visit::Flow::Descend;
  }

 private:
  bool* seen_;
};

}  // namespace zek::transforms
