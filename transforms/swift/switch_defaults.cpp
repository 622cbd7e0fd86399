#include "transforms/swift/switch_defaults.h"

#include <algorithm>

#include <fmt/format.h>

#include "transforms/common/type_queries.h"
#include "transforms/toolkit/copy_size.h"

namespace zek::swift {

using namespace zek::ast;

namespace {

// Whether the Swift printer lets the case run into the next one: the same test it uses to
// write `fallthrough`, so that the moved cases print with the meaning they had in place.
bool falls_through(const SwitchCase& c) { return c.cons.empty() || !transforms::stmts_contain_jump(c.cons); }

}  // namespace

void SwiftSwitchDefaultAdder::visit_mut_switch_stmt(SwitchStmt& n) {
  visit::visit_mut_children_with(n, *this);
  List<SwitchCase>& cases = n.cases;
  const auto def = std::ranges::find_if(cases, [](const SwitchCase& c) { return !c.test; });
  if (def == cases.end()) {
    List<Stmt> cons;
    cons.push_back(Stmt(BreakStmt{SourceSpan(), std::nullopt}));
    cases.push_back(SwitchCase{SourceSpan(), std::nullopt, std::move(cons)});
    return;
  }
  const size_t d = static_cast<size_t>(def - cases.begin());
  const size_t last = cases.size() - 1;
  if (d == last) return;
  // One past the cases after the default that it runs into: up to the first that does not
  // fall through, or to the end.
  size_t chain_end = d + 1;
  if (falls_through(cases[d])) {
    size_t k = d + 1;
    while (k < last && falls_through(cases[k])) ++k;
    chain_end = k + 1;
  }
  const bool before_falls = d > 0 && falls_through(cases[d - 1]);
  size_t copied = before_falls ? toolkit::copy_size(cases[d].cons) : 0;
  for (size_t m = d + 1; m < chain_end; ++m) copied += toolkit::copy_size(cases[m].cons);
  if (copied > kMaxCopiedNodes - copied_) {
    errors.push_back(Diagnostic::error(fmt::format(
                         "moving the default case of this switch statement last, as Swift needs it, would copy {} "
                         "expressions and statements, more than the {} a module may copy; end its cases with break, "
                         "return or throw",
                         copied, kMaxCopiedNodes - copied_))
                         .with_span(n.span));
    return;
  }
  copied_ += copied;

  SwitchCase moved = std::move(cases[d]);
  // The case before the default ran on into the default's body, and on from there as the
  // default does; it now stands before the case after the default.
  if (before_falls) {
    List<Stmt>& body = cases[d - 1].cons;
    body.reserve(body.size() + moved.cons.size());
    for (const Stmt& s : moved.cons) body.push_back(s);
  }
  for (size_t m = d + 1; m < chain_end; ++m)
    for (const Stmt& s : cases[m].cons) moved.cons.push_back(s);
  // The last case ran off the end of the switch; the default will follow it.
  if (falls_through(cases[last])) cases[last].cons.push_back(Stmt(BreakStmt{SourceSpan(), std::nullopt}));
  cases.erase(cases.begin() + static_cast<std::ptrdiff_t>(d));
  cases.push_back(std::move(moved));
}

std::vector<Diagnostic> add_switch_defaults(Module& module) {
  SwiftSwitchDefaultAdder pass;
  visit::visit_mut_with(module.body, pass);
  return std::move(pass.errors);
}

}  // namespace zek::swift
