#pragma once
// Swift has no `finally`: the printer runs a finalizer as the `defer` body of a `do` block,
// and a `defer` body can neither leave it (return, or break or continue to a statement around
// it), throw nor call what throws (a plain `try`; `try?` and `try!` handle the error there). A
// finalizer doing one of these outside its own nested functions, closures and classes has no
// Swift form with the same meaning: each is an error at its place. An await is such a call
// only inside another try statement or a throwing function (elsewhere it is a try!, whose
// failure stops the program as an await's does anywhere outside them); it is refused as one.
#include <vector>

#include "ast/nodes.h"
#include "common/diagnostics.h"

namespace zek::swift {

std::vector<Diagnostic> refuse_finally_exits(const ast::Module& module);
// The same over the items marked in `walk` (one mark per item; every item past its end): the
// others hold no finally block.
std::vector<Diagnostic> refuse_finally_exits_in_items(const ast::Module& module, const std::vector<char>& walk);

}  // namespace zek::swift
