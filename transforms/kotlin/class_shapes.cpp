/*
 * Four separate passes reshape functions and classes for Kotlin, each started by its own entry
 * point through `run`, which walks the module with a fresh visitor. One drops the names of
 * function values, one lifts super(...) statements out of constructor bodies, one splits static
 * members off into the companion list, and one turns a plain base class name into a call. They
 * share no state beyond the tree they edit.
 */
#include "transforms/kotlin/class_shapes.h"

namespace zek::kotlin {

using namespace zek::ast;

namespace {

void strip_name(Opt<Box<Expr>>& value) {
  if (!value) return;
  if (auto* fn = (*value)->get_if<FnExpr>()) fn->ident.reset();
}

bool is_named_fn(const Opt<Box<Expr>>& value) {
  if (!value) return false;
  const auto* fn = (*value)->get_if<FnExpr>();
  return fn && fn->ident;
}

// Takes every top-level super(...) statement out of `stmts`; the last one's call, if any.
Opt<CallExpr> take_super_calls(List<Stmt>& stmts) {
  Opt<CallExpr> last;
  List<Stmt> kept;
  kept.reserve(stmts.size());
  for (Stmt& s : stmts) {
    if (auto* es = s.get_if<ExprStmt>()) {
      if (auto* call = es->expr->get_if<CallExpr>(); call && call->callee.is<Super>()) {
        // A later call overwrites an earlier one, though both leave the body: `super(1); a();
        // super(2);` keeps `a();` and returns `super(2)`. A super call nested in another
        // statement, such as an if, is not found and stays.
        last = std::move(*call);
        continue;
      }
    }
    kept.push_back(std::move(s));
  }
  stmts = std::move(kept);
  return last;
}

bool moves_to_companion(const ClassMember& m) {
  // A static property without a value counts as movable; one that holds a class expression stays
  // in the class body.
  auto not_class_value = [](const Opt<Box<Expr>>& v) { return !v || !(*v)->is<ClassExpr>(); };
  switch (m.kind()) {
    case ClassMember::Kind::Method: return m.as<ClassMethod>().is_static;
    case ClassMember::Kind::PrivateMethod: return m.as<PrivateMethod>().is_static;
    case ClassMember::Kind::ClassProp: {
      const auto& p = m.as<ClassProp>();
      return p.is_static && not_class_value(p.value);
    }
    case ClassMember::Kind::PrivateProp: {
      const auto& p = m.as<PrivateProp>();
      return p.is_static && not_class_value(p.value);
    }
    case ClassMember::Kind::StaticBlock: return true;
    default: return false;
  }
}

template <typename V>
void run(Module& module) {
  V pass;
  visit::visit_mut_with(module, pass);
}

}  // namespace

void FnExprNameStripper::visit_mut_var_declarator(VarDeclarator& n) {
  // A named function value is not walked further: its name goes and the rest stays.
  if (is_named_fn(n.init)) return strip_name(n.init);
  visit::visit_mut_children_with(n, *this);
}

void FnExprNameStripper::visit_mut_class_prop(ClassProp& n) {
  if (is_named_fn(n.value)) return strip_name(n.value);
  visit::visit_mut_children_with(n, *this);
}

void ConstructorMethodRewriter::visit_mut_constructor(Constructor& n) {
  // Children go first, so the super call's arguments are already rewritten when the call leaves
  // the body.
  visit::visit_mut_children_with(n, *this);
  if (!n.body) return;
  // Without a super statement in the body, the slot keeps what it held.
  if (Opt<CallExpr> call = take_super_calls(n.body->stmts)) n.super_expr = std::move(call);
}

void ConstructorMethodRewriter::visit_mut_class_method(ClassMethod& n) {
  visit::visit_mut_children_with(n, *this);
  const auto* key = n.key.get_if<Ident>();
  if (!key || key->sym.str() != "$constructor" || !n.function->body) return;
  Opt<CallExpr> call = take_super_calls(n.function->body->stmts);
  if (!call) return;
  // The printer writes a "$constructor" method as a secondary constructor whose delegation
  // call is its function's only decorator.
  n.function->decorators.clear();
  n.function->decorators.push_back(Decorator{SourceSpan(), Box<Expr>(Expr(std::move(*call)))});
}

void StaticMembersToCompanion::visit_mut_class(Class& n) {
  List<ClassMember> kept;
  kept.reserve(n.body.size());
  for (ClassMember& m : n.body) {
    // Both lists keep source order, and moved members go after those already in the companion.
    if (moves_to_companion(m)) n.companion.push_back(std::move(m));
    else kept.push_back(std::move(m));
  }
  n.body = std::move(kept);
  visit::visit_mut_children_with(n, *this);
}

void SuperConstructorCall::visit_mut_class(Class& n) {
  visit::visit_mut_children_with(n, *this);
  if (!n.super_class) return;
  for (const ClassMember& m : n.body)
    if (m.is<Constructor>()) return;
  const Expr& sup = **n.super_class;
  // Only `Base` or `ns.Base` qualifies. A base that is already a call fails both tests, so a
  // second run does not wrap it again. This must be settled before the move below, as `sup` refers
  // into the slot being emptied.
  bool named = sup.is<Ident>();
  if (const auto* m = sup.get_if<MemberExpr>()) named = m->prop.is<Ident>();
  if (!named) return;
  Box<Expr> callee = std::move(*n.super_class);
  Opt<Box<TsTypeParamInstantiation>> type_args = std::move(n.super_type_params);
  // Moving from an optional does not disengage it, so the reset is what leaves the arguments on
  // the call alone: `Base<T>` becomes `Base<T>()`.
  n.super_type_params.reset();
  n.super_class = Box<Expr>(Expr(CallExpr{SourceSpan(), CallTarget(std::move(callee)), List<ExprOrSpread>(), std::move(type_args)}));
}

void strip_fn_expr_names(Module& module) { run<FnExprNameStripper>(module); }
void rewrite_constructor_super_calls(Module& module) { run<ConstructorMethodRewriter>(module); }
void move_statics_to_companion(Module& module) { run<StaticMembersToCompanion>(module); }
void write_super_constructor_calls(Module& module) { run<SuperConstructorCall>(module); }

}  // namespace zek::kotlin
