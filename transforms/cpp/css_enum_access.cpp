#include "transforms/cpp/css_enum_access.h"

#include "transforms/toolkit/build.h"
#include "utils/decl_ids.h"

namespace zek::cpp {

using namespace zek::ast;
namespace tk = zek::toolkit;

void CssEnumAccessRewriter::leave_expr(Expr& e) {
  static const Atom kFlexDirection("KivCSSFlexDirectionType"), kUnit("KivCSSUnitType"), kRuntime("ZEKCPP"),
      kPropertyAccess("propertyAccess"), kScope("::");
  auto* m = e.get_if<MemberExpr>();
  if (!m) return;
  const auto* key = m->prop.get_if<Ident>();
  const auto* type = m->obj->get_if<Ident>();
  if (!key || !type || (type->sym != kFlexDirection && type->sym != kUnit && !enums_.contains(type->sym))) return;
  const SourceSpan none;
  Box<Expr> call = tk::call(
      {.span = none,
       .callee = tk::member({.span = none, .obj = tk::ident_expr({.span = none, .name = kRuntime}), .prop = kPropertyAccess}),
       .args = tk::args(Box<Expr>(Expr(*type)), tk::str_expr({.span = none, .value = kScope}),
                        tk::str_expr({.span = none, .value = key->sym}))});
  e = take(call);
}

void rewrite_css_enum_access(List<ModuleItem>& items) {
  absl::flat_hash_set<Atom> enums;
  for (const ModuleItem& item : items) {
    const Decl* d = utils::item_decl(item);
    if (const auto* en = d ? d->get_if<Box<TsEnumDecl>>() : nullptr) enums.insert((*en)->id.sym);
  }
  CssEnumAccessRewriter pass(std::move(enums));
  for (ModuleItem& item : items) visit::visit_mut_with(item, pass);
}

}  // namespace zek::cpp
