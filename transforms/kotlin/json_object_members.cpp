#include "transforms/kotlin/json_object_members.h"

#include <string_view>

#include <fmt/format.h>

#include "transforms/common/declared_types.h"
#include "transforms/kotlin/member_refs.h"
#include "utils/expr_predicates.h"
#include "visit/visitors.h"

namespace zek::kotlin {

using namespace zek::ast;

namespace {

// Whether `t` is the class named `json` (or it made nullable or optional).
bool names_class(const TsType& t, const Atom& json) {
  bool nullable = false;
  const auto* r = transforms::present_type(t, nullable)->get_if<TsTypeRef>();
  const auto* name = r && !r->type_params ? r->type_name.get_if<Ident>() : nullptr;
  return name && name->sym == json;
}

// What Kotlin's classes give every object, and the runtime's JSON object its keys: these read
// as they stand.
bool any_member(const Atom& name) {
  const std::string_view s = name.str();
  return s == "toString" || s == "hashCode" || s == "equals" || s == "get" || s == "set" || s == "contains";
}

// The member reads by name of names: `o.a`, and the link `o?.a` of an optional chain.
class NamedMemberReads : public visit::SkipTypes<visit::Visit> {
 public:
  std::vector<const MemberExpr*> found;
  void visit_member_expr(const MemberExpr& n) override {
    if (n.obj->is<Ident>() && n.prop.is<Ident>()) found.push_back(&n);
    visit::visit_children_with(n, *this);
  }
};

}  // namespace

Diagnostic JsonObjectMembers::member_refused(const Atom& name, SourceSpan span) const {
  return construct_refused(fmt::format("the member `{}` of an object of no declared class or interface (a {} in "
                                       "Kotlin, which holds its members by key only)",
                                       name.str(), json_object_.str()),
                           span);
}

bool JsonObjectMembers::declares_json_object(const Pat& name, const Expr* init) const {
  // A parameter with a default value (an optional one, by now) is declared on its left.
  const Pat* bound = &name;
  if (const auto* a = name.get_if<AssignPat>()) bound = &*a->left;
  const auto* b = bound->get_if<BindingIdent>();
  if (!b) return false;
  if (b->type_ann) return names_class(*(*b->type_ann)->type_ann, json_object_);
  // `as const` and `satisfies` leave an object literal's type as it is.
  while (init) {
    if (const auto* c = init->get_if<TsConstAssertion>()) init = &*c->expr;
    else if (const auto* t = init->get_if<TsSatisfiesExpr>()) init = &*t->expr;
    else if (const auto* p = init->get_if<ParenExpr>()) init = &*p->expr;
    else break;
  }
  return init && init->is<ObjectOfCall>();
}

std::optional<Diagnostic> JsonObjectMembers::literal_member_refused(const MemberExpr& m) const {
  const auto* prop = m.prop.get_if<Ident>();
  if (!prop || any_member(prop->sym)) return std::nullopt;
  const Expr* obj = &utils::without_parens(*m.obj);
  if (!obj->is<ObjectOfCall>()) return std::nullopt;
  return member_refused(prop->sym, m.span);
}

void JsonObjectMembers::refuse(const Module& module, std::vector<Diagnostic>& errors) {
  if (!declared_) return;
  declared_ = false;
  NamedMemberReads reads;
  visit::visit_with(module, reads);
  if (reads.found.empty()) return;
  const transforms::DeclaredTypes types = transforms::read_declared_and_literal_types(module, true);
  for (const MemberExpr* m : reads.found) {
    const Ident& prop = m->prop.as<Ident>();
    if (any_member(prop.sym)) continue;
    const transforms::DeclaredType* declared = types.of(m->obj->as<Ident>());
    if (!declared || !declared->binding || !declared->type || !names_class(*declared->type, json_object_)) continue;
    errors.push_back(member_refused(prop.sym, m->span));
  }
}

}  // namespace zek::kotlin
