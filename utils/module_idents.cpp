#include "utils/module_idents.h"

namespace zek::utils {

void ModuleIdentCollector::visit_ident(const ast::Ident& n) { names_by_pos.insert_or_assign(n.span.lo, n.sym); }

}  // namespace zek::utils
