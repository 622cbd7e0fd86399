#include "transforms/swift/instanceof.h"

#include <utility>

#include "transforms/swift/markers.h"
#include "transforms/toolkit/syntax_builders.h"

namespace zek::swift {

using namespace zek::ast;

namespace {

// The names the module declares as classes, and those it binds in any other way.
class ClassNames final : public visit::SkipTypes<visit::Visit> {
 public:
  absl::flat_hash_set<Atom> classes;
  absl::flat_hash_set<Atom> others;

  void visit_class_decl(const ClassDecl& n) override {
    classes.insert(n.ident.sym);
    visit::visit_children_with(n, *this);
  }
  void visit_binding_ident(const BindingIdent& n) override { others.insert(n.id.sym); }
  void visit_assign_pat_prop(const AssignPatProp& n) override {
    others.insert(n.key.sym);
    visit::visit_children_with(n, *this);
  }
  void visit_fn_decl(const FnDecl& n) override {
    others.insert(n.ident.sym);
    visit::visit_children_with(n, *this);
  }
  void visit_fn_expr(const FnExpr& n) override {
    if (n.ident) others.insert(n.ident->sym);
    visit::visit_children_with(n, *this);
  }
  // A named class expression's name is its own inside it only.
  void visit_class_expr(const ClassExpr& n) override {
    if (n.ident) others.insert(n.ident->sym);
    visit::visit_children_with(n, *this);
  }
  void visit_import_named_specifier(const ImportNamedSpecifier& n) override { others.insert(n.local.sym); }
  void visit_import_default_specifier(const ImportDefaultSpecifier& n) override { others.insert(n.local.sym); }
  void visit_import_star_as_specifier(const ImportStarAsSpecifier& n) override { others.insert(n.local.sym); }
  void visit_ts_enum_decl(const TsEnumDecl& n) override { others.insert(n.id.sym); }
  void visit_ts_module_decl(const TsModuleDecl& n) override {
    if (const auto* id = n.id.get_if<Ident>()) others.insert(id->sym);
    visit::visit_children_with(n, *this);
  }
};

// GENERIC_TYPE_SELF as A, at the name's place.
Box<Expr> metatype_of(const Ident& id) {
  Box<Expr> cast = toolkit::make_generic_self_cast(toolkit::make_ts_type_ref(id.sym.str(), id.span));
  cast->as<TsAsExpr>().span = id.span;
  return cast;
}

}  // namespace

void SwiftInstanceofRewriter::visit_mut_module_items(List<ModuleItem>& items) {
  ClassNames names;
  for (const auto& item : items) visit::visit_with(item, names);
  classes_.clear();
  for (const auto& c : names.classes)
    if (!names.others.contains(c)) classes_.insert(c);
  kept_.clear();
  SkipTypes<VisitMut>::visit_mut_module_items(items);
}

bool SwiftInstanceofRewriter::is_class_value(const Expr& e) const {
  const auto* id = e.get_if<Ident>();
  return id && classes_.contains(id->sym);
}

template <typename N>
void SwiftInstanceofRewriter::walk_keeping(N& n, const Expr* kept) {
  if (!kept || !is_class_value(*kept)) return visit::visit_mut_children_with(n, *this);
  kept_.insert(kept);
  visit::visit_mut_children_with(n, *this);
  kept_.erase(kept);
}

void SwiftInstanceofRewriter::leave_expr(Expr& n) {
  if (const auto* id = n.get_if<Ident>()) {
    if (decorators_ == 0 && classes_.contains(id->sym) && !kept_.contains(&n)) n = std::move(*metatype_of(*id));
    return;
  }
  auto* bin = n.get_if<BinExpr>();
  if (!bin || bin->op != BinaryOperator::InstanceOf) return;
  static const Atom self("self");
  const SourceSpan span = bin->span;
  Box<Expr> metatype(MemberExpr{SourceSpan(), std::move(bin->right), MemberKey(Ident{SourceSpan(), self, false})});
  List<ExprOrSpread> args;
  args.reserve(2);
  args.push_back(ExprOrSpread{std::nullopt, std::move(bin->left)});
  args.push_back(ExprOrSpread{std::nullopt, std::move(metatype)});
  Box<Expr> call = zekios_call("instanceof", std::move(args));
  call->as<CallExpr>().span = span;
  n = std::move(*call);
}

void SwiftInstanceofRewriter::visit_mut_decorator(Decorator& n) {
  ++decorators_;
  visit::visit_mut_children_with(n, *this);
  --decorators_;
}

// { A } holds the class as a value under its name.
void SwiftInstanceofRewriter::visit_mut_prop(Prop& n) {
  if (const auto* id = n.get_if<Ident>(); id && decorators_ == 0 && classes_.contains(id->sym)) {
    Box<Expr> value = metatype_of(*id);
    n = Prop(KeyValueProp{PropKey(*id), std::move(value)});
    return;
  }
  visit::visit_mut_children_with(n, *this);
}

void SwiftInstanceofRewriter::visit_mut_new_expr(NewExpr& n) { walk_keeping(n, n.callee.get()); }
void SwiftInstanceofRewriter::visit_mut_member_expr(MemberExpr& n) { walk_keeping(n, n.obj.get()); }
void SwiftInstanceofRewriter::visit_mut_call_expr(CallExpr& n) {
  const auto* callee = n.callee.get_if<Box<Expr>>();
  walk_keeping(n, callee ? callee->get() : nullptr);
}
void SwiftInstanceofRewriter::visit_mut_bin_expr(BinExpr& n) {
  walk_keeping(n, n.op == BinaryOperator::InstanceOf ? n.right.get() : nullptr);
}
void SwiftInstanceofRewriter::visit_mut_unary_expr(UnaryExpr& n) {
  walk_keeping(n, n.op == UnaryOperator::TypeOf ? n.arg.get() : nullptr);
}
void SwiftInstanceofRewriter::visit_mut_tagged_tpl(TaggedTpl& n) { walk_keeping(n, n.tag.get()); }
void SwiftInstanceofRewriter::visit_mut_class(Class& n) {
  walk_keeping(n, n.super_class ? n.super_class->get() : nullptr);
}
void SwiftInstanceofRewriter::visit_mut_export_default_expr(ExportDefaultExpr& n) { walk_keeping(n, n.expr.get()); }

}  // namespace zek::swift
