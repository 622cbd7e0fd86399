#include "transforms/kotlin/json_object_members.h"

#include <fmt/format.h>

#include "transforms/common/declared_types.h"
#include "transforms/kotlin/member_refs.h"
#include "utils/decl_ids.h"
#include "visit/visitors.h"

namespace zek::kotlin {

using namespace zek::ast;

namespace {

// The member reads by name of a name (`o.a`, and the link `o?.a` of an optional chain).
class NamedMemberReads : public visit::SkipTypes<visit::Visit> {
 public:
  std::vector<const MemberExpr*> found;
  void visit_member_expr(const MemberExpr& n) override {
    if (n.obj->is<Ident>() && n.prop.is<Ident>()) found.push_back(&n);
    visit::visit_children_with(n, *this);
  }
};

// A variable of the module's top level declared a JSON object, which items naming no JSON
// object may read.
bool declares_json_object_at_top(const ModuleItem& item, const std::string& json_object_type) {
  const Decl* d = utils::item_decl(item);
  const auto* v = d ? d->get_if<Box<VarDecl>>() : nullptr;
  if (!v) return false;
  for (const VarDeclarator& decl : (*v)->decls) {
    const auto* b = decl.name.get_if<BindingIdent>();
    if (!b || !b->type_ann) continue;
    bool nullable = false;
    const auto* r = transforms::present_type(*(*b->type_ann)->type_ann, nullable)->get_if<TsTypeRef>();
    const auto* name = r ? r->type_name.get_if<Ident>() : nullptr;
    if (name && name->sym.str() == json_object_type) return true;
  }
  return false;
}

// What Kotlin's classes give every object, and the runtime's JSON object its keys: these read
// as they stand.
bool any_member(const Atom& name) {
  const std::string_view s = name.str();
  return s == "toString" || s == "hashCode" || s == "equals" || s == "get" || s == "set" || s == "contains";
}

}  // namespace

std::vector<Diagnostic> refuse_json_object_members_in_items(const Module& module, const std::vector<char>& walk,
                                                            const std::string& json_object_type) {
  NamedMemberReads reads;
  bool every_item = false;
  for (size_t i = 0; i < module.body.size(); ++i) {
    if (i < walk.size() && !walk[i]) continue;
    visit::visit_with(module.body[i], reads);
    every_item = every_item || declares_json_object_at_top(module.body[i], json_object_type);
  }
  // A name of the top level is read in items that name no JSON object of their own.
  if (every_item) {
    for (size_t i = 0; i < module.body.size() && i < walk.size(); ++i)
      if (!walk[i]) visit::visit_with(module.body[i], reads);
  }
  std::vector<Diagnostic> errors;
  if (reads.found.empty()) return errors;
  const transforms::DeclaredTypes types = transforms::read_declared_and_literal_types(module);
  for (const MemberExpr* m : reads.found) {
    const Ident& prop = m->prop.as<Ident>();
    if (any_member(prop.sym)) continue;
    const transforms::DeclaredType* declared = types.of(m->obj->as<Ident>());
    if (!declared || !declared->binding || !declared->type) continue;
    bool nullable = false;
    const auto* r = transforms::present_type(*declared->type, nullable)->get_if<TsTypeRef>();
    const auto* name = r && !r->type_params ? r->type_name.get_if<Ident>() : nullptr;
    if (!name || name->sym.str() != json_object_type) continue;
    errors.push_back(construct_refused(
        fmt::format("the member `{}` of an object of no declared class or interface (a {} in Kotlin, which "
                    "holds its members by key only)",
                    prop.sym.str(), json_object_type),
        m->span));
  }
  return errors;
}

}  // namespace zek::kotlin
