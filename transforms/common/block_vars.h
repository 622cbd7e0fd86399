#pragma once
// A `var` declared inside a block lives in its whole function; the ArkTS, Swift and Kotlin
// texts have no such variable: ArkTS writes it `let`, Swift and Kotlin `var`, and all confine it
// to the block it stands in. A read of it outside that block would name nothing there (or another variable),
// so each such `var` is refused at its place, naming the target, rather than written as a
// text that no compiler reads or that means something else.
#include <string_view>
#include <vector>

#include "ast/nodes.h"
#include "common/diagnostics.h"

namespace zek::transforms {

// One error per `var` (made by the source, not by a pass) that is read or written outside the
// block, loop head or switch case holding it, within its function. A name that anything else
// binds anywhere in the items is left alone: which binding such a read names is not told apart
// here.
std::vector<Diagnostic> refuse_vars_read_outside_their_block(const ast::List<ast::ModuleItem>& items,
                                                            std::string_view target);

}  // namespace zek::transforms
