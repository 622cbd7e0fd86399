#include "transforms/common/declared_types.h"

#include "ast/equality.h"
#include "utils/expr_predicates.h"
#include "visit/visitors.h"

namespace zek::transforms {

using namespace zek::ast;

namespace {

// The type of a string or number literal (a template, a negated number) as a value's
// initialiser gives it, and, for a variable of a function or block (`local`, or any with
// `top_level_objects`), that of an object literal made the runtime's JSON object (`_zO(...)`);
// none for any other value.
const TsType* literal_type(const Expr& e, bool local, bool top_level_objects) {
  static const TsType string_type(TsKeywordType{SourceSpan(), TsKeywordKind::TsStringKeyword});
  static const TsType number_type(TsKeywordType{SourceSpan(), TsKeywordKind::TsNumberKeyword});
  static const TsType json_object_type(
      TsTypeRef{SourceSpan(), TsEntityName(Ident{SourceSpan(), Atom("ZEKJSONObject"), false}), std::nullopt});
  if (e.is<Tpl>()) return &string_type;
  // `as const` and `satisfies` leave the object literal's type as it is.
  const Expr* object = &e;
  while (true) {
    if (const auto* c = object->get_if<TsConstAssertion>()) object = &*c->expr;
    else if (const auto* t = object->get_if<TsSatisfiesExpr>()) object = &*t->expr;
    else if (const auto* p = object->get_if<ParenExpr>()) object = &*p->expr;
    else break;
  }
  if (object->is<ObjectOfCall>() && (local || top_level_objects)) return &json_object_type;
  const Expr* value = &e;
  if (const auto* u = e.get_if<UnaryExpr>(); u && u->op == UnaryOperator::Minus) value = &*u->arg;
  const auto* lit = value->get_if<Lit>();
  if (lit && lit->is<Number>()) return &number_type;
  if (lit && lit->is<Str>() && value == &e) return &string_type;
  return nullptr;
}

class DeclaredTypeReader : public visit::Visit {
 public:
  explicit DeclaredTypeReader(bool literal_types, bool top_level_objects = false,
                              ConstructedClasses* constructed = nullptr)
      : literal_types_(literal_types), top_level_objects_(top_level_objects), constructed_(constructed) {}
  DeclaredTypes types;
  // The scopes a binding may stand in: a variable declared `var` is its function's.
  void visit_function(const Function& n) override { in_scope(n.span, true, n); }
  void visit_arrow_expr(const ArrowExpr& n) override { in_scope(n.span, true, n); }
  void visit_constructor(const Constructor& n) override { in_scope(n.span, true, n); }
  void visit_catch_clause(const CatchClause& n) override { in_scope(n.span, false, n); }
  void visit_block_stmt(const BlockStmt& n) override { in_scope(n.span, false, n); }
  void visit_var_decl(const VarDecl& n) override {
    const bool was = in_var_;
    in_var_ = n.kind == VarDeclKind::Var;
    visit::visit_children_with(n, *this);
    in_var_ = was;
  }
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
    if (const TsType* t = b && !b->type_ann && literal_types_ && n.init ? literal_type(**n.init, !scopes_.empty(), top_level_objects_) : nullptr)
      return note(b->id, DeclaredType{t, false, true});
    if (constructed_ && b && !b->type_ann && n.init) constructed(b->id, **n.init);
    visit::visit_children_with(n, *this);
  }

 private:
  bool literal_types_;
  bool top_level_objects_;
  ConstructedClasses* constructed_;
  struct Scope {
    SourceSpan span;
    bool function;
  };
  std::vector<Scope> scopes_;
  bool in_var_ = false;

  template <typename N>
  void in_scope(SourceSpan span, bool function, const N& n) {
    scopes_.push_back(Scope{span, function});
    const bool was = in_var_;
    // A function's own variables are its own, whatever declares the function.
    if (function) in_var_ = false;
    visit::visit_children_with(n, *this);
    in_var_ = was;
    scopes_.pop_back();
  }
  // The binding `d` of the scope a name is bound in here: the innermost one, or for a `var` the
  // innermost function (the module outside every one).
  ScopedDeclaredType scoped(const DeclaredType& d) const {
    for (auto it = scopes_.rbegin(); it != scopes_.rend(); ++it) {
      if (in_var_ && !it->function) continue;
      return ScopedDeclaredType{it->span.lo.value, it->span.hi.value, d, !it->span.is_generated()};
    }
    return ScopedDeclaredType{0, UINT32_MAX, d, true};
  }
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
  // A name not bound yet, whose one binding this may be, holding a construction of a class.
  void constructed(const Ident& id, const Expr& value) {
    const Expr* cur = &utils::without_parens(value);
    const auto* made = cur->get_if<NewExpr>();
    const auto* cls = made ? made->callee->get_if<Ident>() : nullptr;
    const DeclaredTypeKey key{id.sym, id.span.ctxt};
    if (cls && !types.contains(key)) constructed_->emplace(key, cls->sym);
  }
  void note(const Ident& id, const DeclaredType d) {
    const DeclaredTypeKey key{id.sym, id.span.ctxt};
    auto [it, fresh] = types.try_emplace(key, d);
    if (fresh) {
      first_scopes_.emplace(key, scoped(d));
      return;
    }
    if (constructed_) constructed_->erase(key);
    auto bindings = types.scoped.find(key);
    if (bindings != types.scoped.end()) {
      bindings->second.push_back(scoped(d));
    } else if (it->second.type &&
               (!d.type || it->second.optional != d.optional || !equals_ignoring_spans(*it->second.type, *d.type))) {
      // The first binding of another type: both are kept with their scopes.
      auto first = first_scopes_.find(key);
      if (first != first_scopes_.end()) types.scoped[key] = {first->second, scoped(d)};
    }
    if (it->second.type &&
        (!d.type || it->second.optional != d.optional || !equals_ignoring_spans(*it->second.type, *d.type)))
      it->second.type = nullptr;
    it->second.binding |= d.binding;
  }
  // The scope of each name's first binding, kept until another binding of another type asks.
  absl::flat_hash_map<DeclaredTypeKey, ScopedDeclaredType> first_scopes_;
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

const DeclaredType* DeclaredTypes::of(const Ident& id) const {
  auto it = find(DeclaredTypeKey{id.sym, id.span.ctxt});
  if (it == end()) return nullptr;
  if (it->second.type || scoped.empty() || id.span.is_generated()) return &it->second;
  auto bindings = scoped.find(it->first);
  if (bindings == scoped.end()) return &it->second;
  const std::uint32_t at = id.span.lo.value;
  const ScopedDeclaredType* found = nullptr;
  for (const ScopedDeclaredType& b : bindings->second) {
    // A binding whose scope has no place may be around any read.
    if (!b.placed) return &it->second;
    if (b.lo > at || at > b.hi) continue;
    if (!found || b.hi - b.lo < found->hi - found->lo) {
      found = &b;
    } else if (b.lo == found->lo && b.hi == found->hi) {
      // Bound twice in one scope: no one type.
      const bool same = b.type.optional == found->type.optional && b.type.binding == found->type.binding &&
                        b.type.type && found->type.type && equals_ignoring_spans(*b.type.type, *found->type.type);
      if (!same) return &it->second;
    }
  }
  return found ? &found->type : &it->second;
}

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
  DeclaredTypeReader reader(false);
  visit::visit_with(module, reader);
  return std::move(reader.types);
}

DeclaredTypes read_declared_types(const Module& module, ConstructedClasses& constructed) {
  DeclaredTypeReader reader(false, false, &constructed);
  visit::visit_with(module, reader);
  return std::move(reader.types);
}

DeclaredTypes read_declared_and_literal_types(const Module& module, bool top_level_objects) {
  DeclaredTypeReader reader(true, top_level_objects);
  visit::visit_with(module, reader);
  return std::move(reader.types);
}

}  // namespace zek::transforms
