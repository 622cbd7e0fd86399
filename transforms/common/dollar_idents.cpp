/*
 * Puts the prefix before visited identifiers that start with `$`: `$x` becomes `__$$x`, which a
 * second run leaves alone because it now starts with `_`.
 */
#include "transforms/common/dollar_idents.h"

namespace zek::transforms {

using namespace zek::ast;

void DollarIdentRenamer::visit_mut_ident(Ident& n) {
  std::string_view name = n.sym.str();
  if (name.empty() || name.front() != '$') return;
  std::string renamed;
  renamed.reserve(prefix_.size() + name.size());
  renamed.append(prefix_).append(name);
  n.sym = Atom(renamed);
}

void rename_dollar_idents(List<ModuleItem>& items, std::string_view prefix) {
  DollarIdentRenamer pass{std::string(prefix)};
  for (auto& item : items) visit::visit_mut_with(item, pass);
}

}  // namespace zek::transforms
