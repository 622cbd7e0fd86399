#include "transforms/common/class_members.h"

#include <algorithm>

#include <optional>
#include <string>

#include <absl/container/flat_hash_map.h>

#include "transforms/toolkit/build.h"
#include "utils/expr_predicates.h"
#include "utils/prop_names.h"

namespace zek::transforms {

using namespace zek::ast;

namespace {

// The text of `by("...")`: a call of the identifier `by` with one string literal.
std::optional<Atom> by_delegate_text(const Decorator& d) {
  const auto* call = d.expr->get_if<CallExpr>();
  if (!call || call->args.size() != 1 || call->args[0].spread) return std::nullopt;
  const auto* callee = call->callee.get_if<Box<Expr>>();
  const auto* id = callee ? (*callee)->get_if<Ident>() : nullptr;
  if (!id || id->sym.str() != "by") return std::nullopt;
  const auto* lit = call->args[0].expr->get_if<Lit>();
  const auto* str = lit ? lit->get_if<Str>() : nullptr;
  if (!str) return std::nullopt;
  return str->value;
}

// this.name = name; the property keeps the parameter's span.
Stmt this_assign(const Ident& name) {
  return tk::expr_stmt(SourceSpan(),
                       tk::assign({.span = SourceSpan(),
                                   .op = AssignOperator::Assign,
                                   .left = Box<Expr>(MemberExpr{SourceSpan(), tk::this_expr(SourceSpan()), MemberKey(name)}),
                                   .right = Box<Expr>(name)}));
}

struct Lowered {
  Param param;
  std::optional<ClassProp> prop;
  std::optional<Stmt> stmt;
};

std::optional<Lowered> lower_param_prop(const TsParamProp& pp) {
  std::optional<Atom> delegate;
  for (const auto& d : pp.decorators)
    if (auto text = by_delegate_text(d)) delegate = std::move(text);

  const BindingIdent* binding = nullptr;
  const Expr* default_value = nullptr;
  Lowered out{Param{pp.span, pp.decorators, Pat()}, std::nullopt, std::nullopt};
  if (const auto* b = pp.param.get_if<BindingIdent>()) {
    binding = b;
    out.param.pat = Pat(*b);
  } else {
    const auto& a = pp.param.as<AssignPat>();
    binding = a.left->get_if<BindingIdent>();
    if (!binding) return std::nullopt;
    default_value = a.right.get();
    out.param.pat = delegate ? Pat(*binding) : Pat(a);
  }
  if (!pp.accessibility && !pp.readonly) return out;

  ClassProp prop;
  prop.key = PropKey(binding->id);
  prop.type_ann = binding->type_ann;
  if (!prop.type_ann) {
    if (const auto* a = pp.param.get_if<AssignPat>()) prop.type_ann = a->type_ann;
  }
  if (default_value) prop.value = Box<Expr>(*default_value);
  prop.accessibility = pp.accessibility;
  prop.is_override = pp.is_override;
  prop.is_optional = binding->id.optional;
  if (delegate) prop.decorators.push_back(utils::by_decorator(delegate->str()));
  out.prop = std::move(prop);
  out.stmt = this_assign(binding->id);
  return out;
}

}  // namespace

void ParamPropLowering::visit_mut_class(Class& n) {
  visit::visit_mut_children_with(n, *this);
  lower_class_param_props(n);
}

void lower_class_param_props(Class& n) {
  List<ClassMember> props;
  for (auto& member : n.body) {
    auto* ctor = member.get_if<Constructor>();
    if (!ctor) continue;
    List<Stmt> stmts;
    for (auto& p : ctor->params) {
      const auto* pp = p.get_if<TsParamProp>();
      if (!pp) continue;
      auto lowered = lower_param_prop(*pp);
      if (!lowered) continue;
      if (lowered->prop) props.push_back(ClassMember(std::move(*lowered->prop)));
      if (lowered->stmt) stmts.push_back(std::move(*lowered->stmt));
      p = CtorParam(std::move(lowered->param));
    }
    if (stmts.empty()) continue;
    if (!ctor->body) ctor->body = BlockStmt{SourceSpan(), {}};
    ctor->body->stmts.insert(ctor->body->stmts.begin(), std::make_move_iterator(stmts.begin()),
                             std::make_move_iterator(stmts.end()));
  }
  n.body.insert(n.body.begin(), std::make_move_iterator(props.begin()), std::make_move_iterator(props.end()));
}

void ClassExprNamer::visit_mut_class_prop(ClassProp& n) {
  if (const auto* key = n.key.get_if<Ident>(); key && n.value) {
    if (auto* cls = (*n.value)->get_if<ClassExpr>(); cls && !cls->ident) cls->ident = *key;
  }
  visit::visit_mut_children_with(n, *this);
}

namespace {
// The more visible of two accessibilities (none is public).
Opt<AccessModifier> wider_access(Opt<AccessModifier> a, Opt<AccessModifier> b) {
  auto rank = [](Opt<AccessModifier> m) { return m ? static_cast<int>(*m) : 0; };
  return rank(a) <= rank(b) ? a : b;
}
}  // namespace

visit::Flow AccessorPropMerger::enter_class_members(List<ClassMember>& n) {
  // A list without accessors keeps its members where they are.
  const bool accessors = std::any_of(n.begin(), n.end(), [](const ClassMember& m) {
    const auto* method = m.get_if<ClassMethod>();
    return method && method->kind != MethodKind::Method;
  });
  if (!accessors) return visit::Flow::Descend;
  List<ClassMember> members = std::move(n);
  n.clear();
  n.reserve(members.size());
  // The place of the first rebuilt property of each name, kept apart by whether it stands for
  // a static member of the source: a property made from a static accessor may itself be an
  // instance property (keep-static off), and a later accessor must still pair only with
  // members of its own kind. get "a-b"() and set ["a-b"](v) are one property, as are get x()
  // and set x(v); a key computed at run time names none.
  absl::flat_hash_map<Atom, size_t> first_prop[2];  // [source static]
  auto note_prop = [&](const PropKey& key, bool source_static) {
    if (const auto name = utils::prop_key_name(key)) first_prop[source_static].try_emplace(*name, n.size());
  };
  for (auto& member : members) {
    auto* method = member.get_if<ClassMethod>();
    if (!method || method->kind == MethodKind::Method) {
      if (const auto* prop = member.get_if<ClassProp>()) note_prop(prop->key, prop->is_static);
      n.push_back(std::move(member));
      continue;
    }
    bool is_getter = method->kind == MethodKind::Getter;
    ClassProp* target = nullptr;
    if (const auto key = utils::prop_key_name(method->key)) {
      const auto& props = first_prop[method->is_static];
      if (const auto at = props.find(*key); at != props.end()) target = &n[at->second].as<ClassProp>();
    }
    // The type a setter gives: its one parameter's annotation.
    auto setter_type = [&]() -> Opt<Box<TsTypeAnn>> {
      if (is_getter || method->function->params.size() != 1) return std::nullopt;
      const auto* b = method->function->params[0].pat.get_if<BindingIdent>();
      return b ? b->type_ann : std::nullopt;
    };
    if (target) {
      if (!is_getter && !target->type_ann) target->type_ann = setter_type();
      // A property made from its other accessor is as visible as the more visible of the
      // two; the printer restricts a narrower setter on its own.
      if (target->getter || target->setter) target->accessibility = wider_access(target->accessibility, method->accessibility);
      if (method->is_override) target->is_override = true;
      // An abstract accessor has no body to carry: the property it joins is abstract.
      if (method->is_abstract) target->is_abstract = true;
      (is_getter ? target->getter : target->setter) = std::move(*method);
      continue;
    }
    ClassProp prop;
    prop.key = method->key;
    prop.type_ann = is_getter ? method->function->return_type : setter_type();
    prop.is_static = keep_static_ && method->is_static;
    prop.is_override = method->is_override;
    prop.is_abstract = method->is_abstract;
    // A private or protected accessor gives a property of the same visibility, not a public one.
    prop.accessibility = method->accessibility;
    note_prop(prop.key, method->is_static);
    (is_getter ? prop.getter : prop.setter) = std::move(*method);
    n.push_back(ClassMember(std::move(prop)));
  }
  return visit::Flow::Descend;
}

namespace {
template <typename P>
void run_over(List<ModuleItem>& items, P& pass) {
  for (auto& item : items) visit::visit_mut_with(item, pass);
}
}  // namespace

void lower_param_props(List<ModuleItem>& items) {
  ParamPropLowering pass;
  run_over(items, pass);
}

void name_class_exprs(List<ModuleItem>& items) {
  ClassExprNamer pass;
  run_over(items, pass);
}

void merge_accessor_props(List<ModuleItem>& items, bool keep_static) {
  AccessorPropMerger pass(keep_static);
  run_over(items, pass);
}

}  // namespace zek::transforms
