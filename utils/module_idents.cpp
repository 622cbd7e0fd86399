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

void ModuleIdentCollector::collect(const ast::Module& module) {
  // About one identifier starts in every dozen bytes of everyday code: the table is made that
  // large at once, instead of growing and rehashing its names step by step.
  const SourceSpan span = module.span;
  names_by_pos.reserve(names_by_pos.size() + (span.hi.value > span.lo.value ? (span.hi.value - span.lo.value) / 12 : 0));
  for (const auto& item : module.body) visit::visit_with(item, *this);
}

void ModuleIdentCollector::visit_ident(const ast::Ident& n) { names_by_pos.insert_or_assign(n.span.lo, n.sym); }

}  // namespace zek::utils
