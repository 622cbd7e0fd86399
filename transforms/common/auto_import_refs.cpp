/*
 * Names anonymous class values after their property keys before descending, so class properties
 * nested inside such a class are handled too.
 */
#include "transforms/common/auto_import_refs.h"

namespace zek::transforms {

using namespace zek::ast;

void AutoImportRefScanner::name_class_value(ClassProp& n) {
  const auto* key = n.key.get_if<Ident>();
  if (!key || !n.value) return;
  auto* cls = (*n.value)->get_if<ClassExpr>();
  if (!cls || cls->ident) return;
  // The key's span comes along, syntax context included.
  cls->ident = Ident{key->span, key->sym, false};
}

void scan_auto_import_refs(List<ModuleItem>& items) {
  AutoImportRefScanner pass;
  for (auto& item : items) visit::visit_mut_with(item, pass);
}

}  // namespace zek::transforms
