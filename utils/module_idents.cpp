#include "utils/module_idents.h"

namespace zek::utils {

void NameTextCollector::visit_ident(const ast::Ident& n) { names.insert(n.sym); }

void ModuleIdentCollector::visit_ident(const ast::Ident& n) { names_by_pos.insert_or_assign(n.span.lo, n.sym); }

}  // namespace zek::utils
