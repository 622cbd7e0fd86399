#include "transforms/common/declared_types.h"

#include "ast/equality.h"
#include "visit/visitors.h"

namespace zek::transforms {

using namespace zek::ast;

namespace {

class DeclaredTypeReader : public visit::Visit {
 public:
  DeclaredTypes types;
  // A binding without an annotation leaves its name untyped, even beside a typed one.
  void visit_binding_ident(const BindingIdent& n) override {
    note(n.id, DeclaredType{n.type_ann ? &*(*n.type_ann)->type_ann : nullptr, n.id.optional, true});
    visit::visit_children_with(n, *this);
  }
  void visit_fn_decl(const FnDecl& n) override { untyped(n.ident, n); }
  void visit_class_decl(const ClassDecl& n) override { untyped(n.ident, n); }
  void visit_fn_expr(const FnExpr& n) override { untyped(n.ident, n); }
  void visit_class_expr(const ClassExpr& n) override { untyped(n.ident, n); }
  void visit_ts_enum_decl(const TsEnumDecl& n) override { untyped(n.id, n); }
  void visit_assign_pat_prop(const AssignPatProp& n) override { untyped(n.key, n); }
  void visit_ts_module_decl(const TsModuleDecl& n) override {
    if (const auto* id = n.id.get_if<Ident>()) note(*id, DeclaredType{});
    visit::visit_children_with(n, *this);
  }
  void visit_import_named_specifier(const ImportNamedSpecifier& n) override { note(n.local, DeclaredType{}); }
  void visit_import_default_specifier(const ImportDefaultSpecifier& n) override { note(n.local, DeclaredType{}); }
  void visit_import_star_as_specifier(const ImportStarAsSpecifier& n) override { note(n.local, DeclaredType{}); }
  // The name an assignment assigns is bound already: its target is no binding of its own.
  void visit_assign_expr(const AssignExpr& n) override {
    if (const auto* p = n.left.get_if<Box<Pat>>(); p && (*p)->is<BindingIdent>()) return visit::visit_with(*n.right, *this);
    visit::visit_children_with(n, *this);
  }
  // A variable without an annotation whose value is a name typed already (`var m = p`) has
  // that name's type, as the target reads it.
  void visit_var_declarator(const VarDeclarator& n) override {
    const auto* b = n.name.get_if<BindingIdent>();
    const auto* from = n.init ? (*n.init)->get_if<Ident>() : nullptr;
    if (b && !b->type_ann && from) {
      auto it = types.find(DeclaredTypeKey{from->sym, from->span.ctxt});
      if (it != types.end() && it->second.type) return note(b->id, it->second);
    }
    visit::visit_children_with(n, *this);
  }

 private:
  template <typename N>
  void untyped(const Ident& id, const N& n) {
    note(id, DeclaredType{});
    visit::visit_children_with(n, *this);
  }
  template <typename N>
  void untyped(const std::optional<Ident>& id, const N& n) {
    if (id) note(*id, DeclaredType{});
    visit::visit_children_with(n, *this);
  }
  void note(const Ident& id, const DeclaredType d) {
    auto [it, fresh] = types.try_emplace(DeclaredTypeKey{id.sym, id.span.ctxt}, d);
    if (fresh) return;
    if (it->second.type &&
        (!d.type || it->second.optional != d.optional || !equals_ignoring_spans(*it->second.type, *d.type)))
      it->second.type = nullptr;
    it->second.binding |= d.binding;
  }
};

// The type `T` of a union `T | null` (or `| undefined`, or both), which is a nullable T.
const TsType* nullable_member(const TsType& t) {
  const auto* u = t.get_if<TsUnionOrIntersectionType>();
  const auto* un = u ? u->get_if<TsUnionType>() : nullptr;
  if (!un) return nullptr;
  const TsType* other = nullptr;
  bool absent = false;
  for (const auto& member : un->types) {
    const auto* k = member->get_if<TsKeywordType>();
    if (k && (k->kind == TsKeywordKind::TsNullKeyword || k->kind == TsKeywordKind::TsUndefinedKeyword)) absent = true;
    else if (other) return nullptr;
    else other = &*member;
  }
  return absent ? other : nullptr;
}

}  // namespace

const TsType* present_type(const TsType& t, bool& nullable) {
  const TsType* inner = &t;
  while (true) {
    if (const auto* o = inner->get_if<TsOptionalType>()) {
      nullable = true;
      inner = &*o->type_ann;
    } else if (const auto* p = inner->get_if<TsParenthesizedType>()) {
      inner = &*p->type_ann;
    } else if (const TsType* other = nullable_member(*inner)) {
      nullable = true;
      inner = other;
    } else {
      return inner;
    }
  }
}

DeclaredTypes read_declared_types(const Module& module) {
  DeclaredTypeReader reader;
  visit::visit_with(module, reader);
  return std::move(reader.types);
}

}  // namespace zek::transforms
