/*
 * Widens a plain `any` type to an optional one where the module's own text supplies null or
 * undefined. read_calls must run before the mutating walk: it fills given_null and held_functions,
 * then prunes both to names with a single binding. During the walk, the hooks for function
 * declarations and variable declarators widen parameters first and record them in widened_. The
 * function and arrow hooks, reached further down the tree, use that record to judge the result
 * type. Variables, class properties and parameter defaults are judged from their own values on the
 * way out.
 */
#include "transforms/kotlin/nullable_any.h"

#include <type_traits>
#include <utility>

#include <absl/container/flat_hash_set.h>

#include "transforms/common/bound_names.h"
#include "transforms/common/null_values.h"
#include "utils/expr_predicates.h"

namespace zek::kotlin {

using namespace zek::ast;
using transforms::null_values_of;
using transforms::null_values_returned;

namespace {

// False for a missing type and for one that is already optional, so a place that two hooks reach,
// such as a parameter with a default, is wrapped at most once.
bool plain_any(const Opt<Box<TsTypeAnn>>& type) {
  const auto* k = type ? (*type)->type_ann->get_if<TsKeywordType>() : nullptr;
  return k && k->kind == TsKeywordKind::TsAnyKeyword;
}

// The type, plainly `any`, made optional (Any?) where the value gives null or undefined.
void widen(Opt<Box<TsTypeAnn>>& type, std::uint8_t given) {
  // A zero mask means no null was found. The type is dereferenced below without a check, so
  // callers test plain_any first.
  if (!given) return;
  Box<TsType> any = std::move((*type)->type_ann);
  (*type)->type_ann = Box<TsType>(TsType(TsOptionalType{SourceSpan(), std::move(any)}));
}

Opt<Box<TsTypeAnn>>* binding_type(Pat& p) {
  auto* id = p.get_if<BindingIdent>();
  return id ? &id->type_ann : nullptr;
}

// A variable's value, through parentheses, when it is an arrow or function expression.
const Expr* held_function(const Expr& value) {
  const Expr* cur = &utils::without_parens(value);
  return cur->is<ArrowExpr>() || cur->is<FnExpr>() ? cur : nullptr;
}
// Casting const away is sound here because the expression came in as non-const.
Expr* held_function(Expr& value) { return const_cast<Expr*>(held_function(std::as_const(value))); }

// The calls by a plain name, with the arguments they give null or undefined; the variables of
// no type that hold a function, and the names assigned.
class NullArgs : public visit::SkipTypes<visit::Visit> {
 public:
  explicit NullArgs(NullableAnyTypes& pass) : pass_(pass) {}
  absl::flat_hash_set<Atom> assigned;
  static constexpr std::uint64_t kEnterExprKinds = visit::kinds_of<Expr, CallExpr, AssignExpr, UpdateExpr>();
  void enter_expr(const Expr& e) override {
    if (const auto* a = e.get_if<AssignExpr>()) {
      const auto* left = a->left.get_if<Box<Expr>>();
      const auto* id = left ? (*left)->get_if<Ident>() : nullptr;
      const auto* bound = left ? nullptr : a->left.as<Box<Pat>>()->get_if<BindingIdent>();
      if (id) assigned.insert(id->sym);
      if (bound) assigned.insert(bound->id.sym);
      return;
    }
    if (const auto* u = e.get_if<UpdateExpr>()) {
      if (const auto* id = u->arg->get_if<Ident>()) assigned.insert(id->sym);
      return;
    }
    // kEnterExprKinds lets through three kinds, and the two others have returned above, so this
    // must be a call.
    const CallExpr& n = e.as<CallExpr>();
    const auto* callee = n.callee.get_if<Box<Expr>>();
    const auto* id = callee ? (*callee)->get_if<Ident>() : nullptr;
    if (!id) return;
    // Stops at the first spread, because the positions of the arguments after it can't be known
    // from the text.
    for (size_t i = 0; i < n.args.size() && !n.args[i].spread; ++i) {
      if (!null_values_of(*n.args[i].expr)) continue;
      // The entry is created only once a null argument is found, so a name never given null has
      // none. Calls add up by position: f(1, null) gives {false, true}, and a later f(null) makes
      // it {true, true}.
      std::vector<bool>& at = pass_.given_null[id->sym];
      if (at.size() <= i) at.resize(i + 1, false);
      at[i] = true;
    }
  }
  void visit_var_decl(const VarDecl& n) override {
    if (n.kind != VarDeclKind::Var)
      for (const VarDeclarator& d : n.decls) {
        const auto* id = d.name.get_if<BindingIdent>();
        // Counts declarators rather than marking the name, so that two variables of one name in
        // different scopes reach 2 and are dropped by read_calls.
        if (id && !id->type_ann && d.init && held_function(**d.init)) ++pass_.held_functions[id->id.sym];
      }
    // Initializers and the function bodies in them hold calls and assignments too, which would go
    // unread without this descent.
    visit::visit_children_with(n, *this);
  }

 private:
  NullableAnyTypes& pass_;
};

}  // namespace

void NullableAnyTypes::read_calls(const Module& module) {
  NullArgs calls(*this);
  visit::visit_with(module, calls);
  if (given_null.empty()) {
    held_functions.clear();
    return;
  }
  const transforms::BoundNames bound = transforms::collect_bound_names(module.body);
  // A variable holding a function is the one binding of its name, and never assigned.
  absl::erase_if(held_functions, [&](const auto& entry) {
    const Atom& name = entry.first;
    return entry.second != 1 || !given_null.contains(name) || calls.assigned.contains(name) ||
           bound.functions.contains(name) || bound.classes.contains(name) || bound.enums.contains(name) ||
           bound.namespaces.contains(name) || bound.shorthand_pattern_keys.contains(name);
  });
  if (!held_functions.empty()) {
    absl::flat_hash_map<Atom, int> counts;
    for (const auto& [name, n] : held_functions) counts.emplace(name, 0);
    // Any other declaration of the name (an import among them) leaves the variable's function
    // unwidened: a call of the name may be one of that.
    transforms::count_bindings(module.body, counts);
    // The variable itself accounts for one binding, so a count of 1 means nothing else declares
    // the name.
    absl::erase_if(held_functions, [&counts](const auto& entry) { return counts[entry.first] != 1; });
  }
  // Runs after held_functions is pruned, since a name still there is kept at once. Any other name
  // needs exactly one function declaration and no binding of another kind: two declarations of f,
  // for instance, drop it.
  absl::erase_if(given_null, [&](const auto& entry) {
    const Atom& name = entry.first;
    if (held_functions.contains(name)) return false;
    auto f = bound.functions.find(name);
    return f == bound.functions.end() || f->second != 1 || bound.classes.contains(name) || bound.enums.contains(name) ||
           bound.others.contains(name) || bound.namespaces.contains(name);
  });
}

template <typename Params>
void NullableAnyTypes::widen_params(const void* fn, Params& params, const std::vector<bool>& given) {
  // Arguments beyond the parameters, and parameters beyond the recorded arguments, are left alone.
  for (size_t i = 0; i < params.size() && i < given.size(); ++i) {
    if (!given[i]) continue;
    Pat* p;
    // A Function wraps each pattern in a Param, while an arrow lists its patterns directly.
    if constexpr (std::is_same_v<Params, List<Param>>) p = &params[i].pat;
    else p = &params[i];
    // With a default, as in `x: any = 1`, the type sits on the left side of the assignment
    // pattern.
    if (auto* a = p->get_if<AssignPat>()) p = &*a->left;
    auto* type = binding_type(*p);
    if (!type || !plain_any(*type)) continue;
    widen(*type, transforms::kGivesNull);
    // The syntax context goes with the name, so that the parameter can be told from another
    // binding spelled the same.
    const Ident& id = p->as<BindingIdent>().id;
    widened_[fn].push_back({id.sym, id.span.ctxt});
  }
}

visit::Flow NullableAnyTypes::enter_fn_decl(FnDecl& n) {
  auto it = given_null.find(n.ident.sym);
  // The key is the address of the Function node, the one enter_function looks up afterwards. For
  // `function f(x: any): any { return x }` and a call f(null), x is widened here and the result
  // follows from it.
  if (it != given_null.end()) widen_params(n.function.get(), n.function->params, it->second);
  return visit::Flow::Descend;
}

visit::Flow NullableAnyTypes::enter_var_declarator(VarDeclarator& n) {
  const auto* id = n.name.get_if<BindingIdent>();
  if (!id || id->type_ann || !n.init || !held_functions.contains(id->id.sym)) return visit::Flow::Descend;
  auto it = given_null.find(id->id.sym);
  Expr* fn = held_function(**n.init);
  if (it == given_null.end() || !fn) return visit::Flow::Descend;
  // Each key matches the node whose hook reads the result: the ArrowExpr itself, or the Function
  // inside a function expression.
  if (auto* arrow = fn->get_if<ArrowExpr>()) widen_params(arrow, arrow->params, it->second);
  else widen_params(fn->as<FnExpr>().function.get(), fn->as<FnExpr>().function->params, it->second);
  return visit::Flow::Descend;
}

// The result of an async function or a generator is no value its `return`s give.
visit::Flow NullableAnyTypes::enter_function(Function& n) {
  // A declaration without a body has no returns to read, so its result type stays as written.
  if (plain_any(n.return_type) && n.body && !n.is_async && !n.is_generator)
    widen(n.return_type, null_values_returned(n.body->stmts, widened_of(&n)));
  return visit::Flow::Descend;
}

void NullableAnyTypes::enter_expr(Expr& n) {
  ArrowExpr& arrow = n.as<ArrowExpr>();
  if (arrow.is_async || arrow.is_generator || !plain_any(arrow.return_type)) return;
  // This views the list stored in widened_, so it is used before the walk goes on and can add
  // entries.
  const auto names = widened_of(&arrow);
  if (const auto* body = arrow.body->get_if<BlockStmt>()) widen(arrow.return_type, null_values_returned(body->stmts, names));
  else widen(arrow.return_type, null_values_of(*arrow.body->as<Box<Expr>>(), names));
}

visit::Flow NullableAnyTypes::enter_getter_prop(GetterProp& n) {
  // A getter takes no parameters, so there are no widened names to pass.
  if (n.body && plain_any(n.type_ann)) widen(n.type_ann, null_values_returned(n.body->stmts));
  return visit::Flow::Descend;
}

void NullableAnyTypes::leave_var_declarator(VarDeclarator& n) {
  if (auto* type = binding_type(n.name); type && n.init && plain_any(*type)) widen(*type, null_values_of(**n.init));
}

void NullableAnyTypes::leave_class_members(List<ClassMember>& n) {
  for (ClassMember& member : n)
    if (auto* p = member.get_if<Box<ClassProp>>(); p && (*p)->value && plain_any((*p)->type_ann))
      widen((*p)->type_ann, null_values_of(**(*p)->value));
}

void NullableAnyTypes::leave_assign_pat(AssignPat& n) {
  // A parameter already widened from a call is no longer plain `any`, and is passed over here.
  if (auto* type = binding_type(*n.left); type && plain_any(*type)) widen(*type, null_values_of(*n.right));
}

}  // namespace zek::kotlin
