/*
 * Walks a syntax tree and gathers the names it declares into one set. The declaring flag steers
 * the walk: variable declarators, parameters and arrow parameters turn it on around their
 * patterns, while default values, computed keys and arrow bodies turn it off. DeclaringScope puts
 * the earlier value back when its block ends, so a function nested in a default value does not
 * disturb the pattern around it. Each collect_declared_names overload builds a fresh collector,
 * calls prime_walk, visits its input and moves the set out.
 */
#include "transforms/optimization/declared_names.h"

namespace zek::opt {

using namespace zek::ast;

namespace {

class DeclaringScope {
 public:
  // saved_ copies the flag before the body overwrites it, so nested scopes unwind to the value
  // each one found.
  DeclaringScope(bool& flag, bool value) : flag_(flag), saved_(flag) { flag_ = value; }
  ~DeclaringScope() { flag_ = saved_; }

 private:
  bool& flag_;
  bool saved_;
};

}  // namespace

void DeclaredNameCollector::add(const Ident& id) {
  // The collect_declared_names overloads leave this filter unset, so there identifiers of any
  // context pass.
  if (only && *only != id.span.ctxt) return;
  names.insert(to_key(id));
}

void DeclaredNameCollector::visit_binding_ident(const BindingIdent& n) {
  if (declaring) add(n.id);
}

void DeclaredNameCollector::visit_assign_pat_prop(const AssignPatProp& n) {
  if (n.value) {
    // In { a = b } the default b is walked with the mode off; this block must end before the test
    // below reads the restored mode for a.
    DeclaringScope d(declaring, false);
    visit_expr(**n.value);
  }
  if (declaring) add(n.key);
}

void DeclaredNameCollector::visit_var_declarator(const VarDeclarator& n) {
  {
    DeclaringScope d(declaring, true);
    visit_pat(n.name);
  }
  if (n.init) visit_expr(**n.init);
}

void DeclaredNameCollector::visit_param(const Param& n) {
  // Decorators are expressions, not bindings, so they are walked before the mode goes on.
  visit_decorators(n.decorators);
  DeclaringScope d(declaring, true);
  visit_pat(n.pat);
}

void DeclaredNameCollector::visit_arrow_expr(const ArrowExpr& n) {
  {
    DeclaringScope d(declaring, true);
    for (const Pat& p : n.params) visit_pat(p);
  }
  DeclaringScope d(declaring, false);
  visit_arrow_body(*n.body);
}

// Expressions are reached from declaration patterns only through default values and computed
// keys; the mode is cleared there, so every other expression keeps the default walk.
void DeclaredNameCollector::visit_assign_pat(const AssignPat& n) {
  visit_pat(*n.left);
  DeclaringScope d(declaring, false);
  visit_expr(*n.right);
}

void DeclaredNameCollector::visit_key_value_pat_prop(const KeyValuePatProp& n) {
  {
    DeclaringScope d(declaring, false);
    visit_prop_key(n.key);
  }
  visit_pat(*n.value);
}

void DeclaredNameCollector::visit_pat(const Pat& n) {
  if (const Box<Expr>* e = n.get_if<Box<Expr>>()) {
    // A pattern that is a plain expression, such as the assignment target x.y, declares nothing.
    DeclaringScope d(declaring, false);
    visit_expr(**e);
    return;
  }
  visit::visit_children_with(n, *this);
}

void DeclaredNameCollector::visit_fn_decl(const FnDecl& n) {
  visit_function(*n.function);
  add(n.ident);
}

void DeclaredNameCollector::visit_class_decl(const ClassDecl& n) {
  visit_class(*n.class_);
  add(n.ident);
}

// The own name of a function or class expression is visible only inside it, so it is not recorded.
void DeclaredNameCollector::visit_fn_expr(const FnExpr& n) { visit_function(*n.function); }
void DeclaredNameCollector::visit_class_expr(const ClassExpr& n) { visit_class(*n.class_); }

void DeclaredNameCollector::visit_import_spec(const ImportSpec& n) {
  switch (n.kind()) {
    case ImportSpec::Kind::Named: add(n.as<ImportNamedSpecifier>().local); break;
    case ImportSpec::Kind::Default: add(n.as<ImportDefaultSpecifier>().local); break;
    case ImportSpec::Kind::Namespace: add(n.as<ImportStarAsSpecifier>().local); break;
  }
}

void DeclaredNameCollector::visit_named_export(const NamedExport& n) {
  if (n.asserts) visit_object_lit(**n.asserts);
}

void DeclaredNameCollector::visit_ts_enum_decl(const TsEnumDecl& n) {
  // Neither the enum's name nor its member names are recorded; only declarations nested in
  // initializers count.
  for (const TsEnumMember& m : n.members)
    if (m.init) visit_expr(**m.init);
}

void DeclaredNameCollector::visit_ts_module_decl(const TsModuleDecl& n) {
  if (n.body) visit_ts_namespace_content(*n.body);
}

void DeclaredNameCollector::visit_ts_namespace_decl(const TsNamespaceDecl& n) { visit_ts_namespace_content(*n.body); }

IdentKeySet collect_declared_names(const List<ModuleItem>& items) {
  DeclaredNameCollector c;
  visit::prime_walk(c);
  for (const ModuleItem& it : items) c.visit_module_item(it);
  // names is a member of the local c, so without the explicit move the set would be copied.
  return std::move(c.names);
}
IdentKeySet collect_declared_names(const Stmt& s) {
  DeclaredNameCollector c;
  visit::prime_walk(c);
  c.visit_stmt(s);
  return std::move(c.names);
}
IdentKeySet collect_declared_names(const Expr& e) {
  DeclaredNameCollector c;
  visit::prime_walk(c);
  c.visit_expr(e);
  return std::move(c.names);
}
IdentKeySet collect_declared_names(const Function& f) {
  DeclaredNameCollector c;
  visit::prime_walk(c);
  c.visit_function(f);
  return std::move(c.names);
}
IdentKeySet collect_declared_names(const Pat& p) {
  DeclaredNameCollector c;
  visit::prime_walk(c);
  // A bare pattern has no declarator or parameter around it to turn the mode on.
  c.declaring = true;
  c.visit_pat(p);
  return std::move(c.names);
}

}  // namespace zek::opt
