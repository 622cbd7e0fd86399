#include "transforms/arkts/class_expr_decls.h"

#include "transforms/arkts/functions.h"

namespace zek::arkts {

using namespace zek::ast;

namespace {

// Whether the function expression becomes an arrow, which has no name, in the chain's walk of
// function expressions. That walk and this rewrite share one walk, in which the function is an
// arrow by the time the list holding the class is left; read here, the answer is the same
// whether or not the two run in one walk.
bool becomes_arrow(const FnExpr& n) {
  Expr e{FnExpr(n)};
  FnExprToArrowRewriter rewrite;
  visit::visit_mut_with(e, rewrite);
  return e.is<ArrowExpr>();
}

// Finds (and, when asked, renames) the references to a class's own name inside the class:
// identifiers in expressions, type names (the first part of a dotted one), JSX tag names.
// Property names, member names, labels and the keys of type members are names of something
// else and are passed over. A declaration of either name inside the class, or a shorthand
// property of the own name, makes the rename unsafe.
class OwnNameRefs : public visit::VisitMut {
 public:
  OwnNameRefs(Atom own, Atom outer, bool rename) : own_(std::move(own)), outer_(std::move(outer)), rename_(rename) {}

  size_t refs = 0;
  bool unsafe = false;

  void visit_mut_ident(Ident& n) override {
    if (n.sym != own_) return;
    ++refs;
    if (rename_) n.sym = outer_;
  }
  void visit_mut_ts_entity_name(TsEntityName& n) override {
    TsEntityName* cur = &n;
    while (auto* q = cur->get_if<Box<TsQualifiedName>>()) cur = &(*q)->left;
    visit_mut_ident(cur->as<Ident>());
  }

  // ---- names of something else
  // A member's name is none of the names looked for: only a computed key is walked.
  void visit_mut_member_key(MemberKey& n) override {
    if (auto* c = n.get_if<ComputedPropName>()) visit::visit_mut_with(*c, *this);
  }
  void visit_mut_super_prop_expr(SuperPropExpr& n) override {
    if (auto* c = n.prop.get_if<ComputedPropName>()) visit::visit_mut_with(*c, *this);
  }
  void visit_mut_prop_key(PropKey& n) override {
    if (auto* c = n.get_if<ComputedPropName>()) visit::visit_mut_with(*c, *this);
  }
  void visit_mut_private_name(PrivateName&) override {}
  void visit_mut_labeled_stmt(LabeledStmt& n) override { visit::visit_mut_with(*n.body, *this); }
  void visit_mut_break_stmt(BreakStmt&) override {}
  void visit_mut_continue_stmt(ContinueStmt&) override {}
  void visit_mut_jsx_attr(JSXAttr& n) override {
    if (n.value) visit::visit_mut_with(*n.value, *this);
  }
  void visit_mut_jsx_member_expr(JSXMemberExpr& n) override { visit::visit_mut_with(n.obj, *this); }
  void visit_mut_jsx_namespaced_name(JSXNamespacedName&) override {}
  void visit_mut_ts_enum_member(TsEnumMember& n) override {
    if (n.init) visit::visit_mut_with(**n.init, *this);
  }
  void visit_mut_ts_import_type(TsImportType& n) override {
    if (n.type_args) visit::visit_mut_with(**n.type_args, *this);
  }
  void visit_mut_ts_property_signature(TsPropertySignature& n) override {
    if (n.computed) visit::visit_mut_with(*n.key, *this);
    if (n.init) visit::visit_mut_with(**n.init, *this);
    visit::visit_mut_with(n.params, *this);
    if (n.type_ann) visit::visit_mut_with(**n.type_ann, *this);
    if (n.type_params) visit::visit_mut_with(**n.type_params, *this);
  }
  void visit_mut_ts_method_signature(TsMethodSignature& n) override {
    if (n.computed) visit::visit_mut_with(*n.key, *this);
    visit::visit_mut_with(n.params, *this);
    if (n.type_ann) visit::visit_mut_with(**n.type_ann, *this);
    if (n.type_params) visit::visit_mut_with(**n.type_params, *this);
  }
  void visit_mut_ts_getter_signature(TsGetterSignature& n) override {
    if (n.computed) visit::visit_mut_with(*n.key, *this);
    if (n.type_ann) visit::visit_mut_with(**n.type_ann, *this);
  }
  void visit_mut_ts_setter_signature(TsSetterSignature& n) override {
    if (n.computed) visit::visit_mut_with(*n.key, *this);
    visit::visit_mut_with(n.param, *this);
  }

  // ---- declarations: a name declared inside could capture the renamed references
  void visit_mut_binding_ident(BindingIdent& n) override {
    declares(n.id);
    if (n.type_ann) visit::visit_mut_with(**n.type_ann, *this);
  }
  void visit_mut_assign_pat_prop(AssignPatProp& n) override {
    declares(n.key);
    if (n.value) visit::visit_mut_with(**n.value, *this);
  }
  void visit_mut_fn_decl(FnDecl& n) override {
    declares(n.ident);
    visit::visit_mut_with(*n.function, *this);
  }
  void visit_mut_class_decl(ClassDecl& n) override {
    declares(n.ident);
    visit::visit_mut_with(*n.class_, *this);
  }
  void visit_mut_fn_expr(FnExpr& n) override {
    if (n.ident && (n.ident->sym == own_ || n.ident->sym == outer_) && !becomes_arrow(n)) unsafe = true;
    visit::visit_mut_with(*n.function, *this);
  }
  void visit_mut_class_expr(ClassExpr& n) override {
    if (n.ident) declares(*n.ident);
    visit::visit_mut_with(*n.class_, *this);
  }
  void visit_mut_ts_type_param(TsTypeParam& n) override {
    declares(n.name);
    if (n.constraint) visit::visit_mut_with(**n.constraint, *this);
    if (n.default_) visit::visit_mut_with(**n.default_, *this);
  }
  void visit_mut_ts_interface_decl(TsInterfaceDecl& n) override {
    declares(n.id);
    visit::visit_mut_children_with(n, *this);
  }
  void visit_mut_ts_type_alias_decl(TsTypeAliasDecl& n) override {
    declares(n.id);
    visit::visit_mut_children_with(n, *this);
  }
  void visit_mut_ts_enum_decl(TsEnumDecl& n) override {
    declares(n.id);
    visit::visit_mut_with(n.members, *this);
  }
  void visit_mut_prop(Prop& n) override {
    // {Inner} is {Inner: Inner}: renaming would rename the key too.
    if (const auto* id = n.get_if<Ident>(); id && id->sym == own_) unsafe = true;
    visit::visit_mut_children_with(n, *this);
  }

 private:
  void declares(const Ident& id) {
    if (id.sym == own_ || id.sym == outer_) unsafe = true;
  }

  Atom own_;
  Atom outer_;
  bool rename_;
};

}  // namespace

VarDeclarator* class_declarator(Stmt& s) {
  auto* d = s.get_if<Decl>();
  auto* var = d ? d->get_if<Box<VarDecl>>() : nullptr;
  if (!var || (*var)->decls.size() != 1) return nullptr;
  VarDeclarator& declarator = (*var)->decls.front();
  if (!declarator.name.is<BindingIdent>() || !declarator.init || !(*declarator.init)->is<ClassExpr>()) return nullptr;
  return &declarator;
}

const Ident& declared_class_name(VarDeclarator& d) {
  const Ident& binding = d.name.as<BindingIdent>().id;
  ClassExpr& class_expr = (*d.init)->as<ClassExpr>();
  if (!class_expr.ident || class_expr.ident->sym == binding.sym) return binding;
  OwnNameRefs scan(class_expr.ident->sym, binding.sym, false);
  visit::visit_mut_with(*class_expr.class_, scan);
  return scan.refs > 0 && scan.unsafe ? *class_expr.ident : binding;
}

void rewrite_class_expr_decl(Stmt& s) {
  VarDeclarator* declarator = class_declarator(s);
  if (!declarator) return;
  auto& binding = declarator->name.as<BindingIdent>();
  auto& class_expr = (*declarator->init)->as<ClassExpr>();
  if (class_expr.ident && class_expr.ident->sym != binding.id.sym) {
    OwnNameRefs scan(class_expr.ident->sym, binding.id.sym, false);
    visit::visit_mut_with(*class_expr.class_, scan);
    if (scan.refs > 0) {
      if (scan.unsafe) return;
      OwnNameRefs rename(class_expr.ident->sym, binding.id.sym, true);
      visit::visit_mut_with(*class_expr.class_, rename);
    }
  }
  Box<Class> cls = std::move(class_expr.class_);
  Ident id = std::move(binding.id);
  s = Stmt(Decl(ClassDecl{std::move(id), false, std::move(cls)}));
}

// Only a declaration can declare a class expression's name: the other statements of a list
// (most of them) are passed over without a call.
void ClassExprDeclRewriter::leave_module_items(List<ModuleItem>& n) {
  for (ModuleItem& item : n)
    if (auto* s = item.get_if<Stmt>(); s && s->is<Decl>()) rewrite_class_expr_decl(*s);
}

void ClassExprDeclRewriter::leave_stmts(List<Stmt>& n) {
  for (Stmt& s : n)
    if (s.is<Decl>()) rewrite_class_expr_decl(s);
}

void class_exprs_to_decls(Module& module) {
  ClassExprDeclRewriter pass;
  visit::visit_mut_with(module.body, pass);
}

}  // namespace zek::arkts
