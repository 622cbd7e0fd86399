#include "utils/module_idents.h"

namespace zek::utils {

void NameTextCollector::visit_ident(const ast::Ident& n) { names.insert(n.sym); }

void ValueNameCollector::visit_ident(const ast::Ident& n) { names.insert(n.sym); }
void ValueNameCollector::visit_member_key(const ast::MemberKey& n) {
  if (n.is<ast::ComputedPropName>()) SkipTypes::visit_member_key(n);
}
void ValueNameCollector::visit_prop_key(const ast::PropKey& n) {
  if (n.is<ast::ComputedPropName>()) SkipTypes::visit_prop_key(n);
}

void ModuleIdentCollector::visit_ident(const ast::Ident& n) { names_by_pos.insert_or_assign(n.span.lo, n.sym); }

}  // namespace zek::utils
