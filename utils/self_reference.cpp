/*
 * Matches optional member accesses whose object is directly this, or an identifier with one of the
 * given names.
 */
#include "utils/self_reference.h"

#include <algorithm>
#include <utility>

namespace zek::utils {

using namespace zek::ast;

SelfReferenceFinder::SelfReferenceFinder(std::vector<std::string> names) : names_(std::move(names)) {
  // One "this" or "self" among the names turns the whole search to this, and the other names are
  // then ignored.
  this_mode_ = std::ranges::any_of(names_, [](const std::string& s) { return s == "this" || s == "self"; });
}

void SelfReferenceFinder::visit_opt_chain_target(const OptChainTarget& n) {
  if (found_) return;
  // Inner chains are examined before this one.
  visit::visit_children_with(n, *this);
  const auto* member = n.get_if<MemberExpr>();
  if (!member) return;  // an optional call never counts
  const Expr& obj = *member->obj;
  if (this_mode_) {
    if (obj.is<ThisExpr>()) found_ = true;
  } else if (const auto* id = obj.get_if<Ident>()) {
    std::string_view name = id->sym.str();
    found_ = std::ranges::any_of(names_, [&](const std::string& s) { return s == name; });
  }
}

}  // namespace zek::utils
