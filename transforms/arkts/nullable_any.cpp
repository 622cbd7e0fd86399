#include "transforms/arkts/nullable_any.h"

#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>

#include "transforms/common/bound_names.h"
#include "transforms/common/null_values.h"
#include "transforms/toolkit/syntax_builders.h"

namespace zek::arkts {

using namespace zek::ast;

namespace {

constexpr std::uint8_t kNull = transforms::kGivesNull;
constexpr std::uint8_t kUndefined = transforms::kGivesUndefined;

// What the parameters of a function are given (by their defaults, by the calls of the
// function), by name: a result that returns one as it stands is given the same.
using GivenParams = absl::flat_hash_map<Atom, std::uint8_t>;

// Which of null and undefined a value is.
std::uint8_t gives(const Expr& e, const GivenParams* params = nullptr) {
  if (const auto* lit = e.get_if<Lit>()) return lit->is<Null>() ? kNull : 0;
  if (const auto* id = e.get_if<Ident>()) {
    if (id->sym == std::string_view("undefined")) return kUndefined;
    if (!params) return 0;
    auto at = params->find(id->sym);
    return at == params->end() ? 0 : at->second;
  }
  if (const auto* paren = e.get_if<ParenExpr>()) return gives(*paren->expr, params);
  if (const auto* cond = e.get_if<CondExpr>()) return gives(*cond->cons, params) | gives(*cond->alt, params);
  if (const auto* unary = e.get_if<UnaryExpr>()) return unary->op == UnaryOperator::Void ? kUndefined : 0;
  return 0;
}

bool is_any_keyword(const TsType& t) {
  const auto* k = t.get_if<TsKeywordType>();
  return k && (k->kind == TsKeywordKind::TsAnyKeyword || k->kind == TsKeywordKind::TsUnknownKeyword);
}

bool plain_any(const Opt<Box<TsTypeAnn>>& type) { return type && is_any_keyword(*(*type)->type_ann); }

// The type, plainly `any` or `unknown`, made a union with what the value gives.
void widen(Opt<Box<TsTypeAnn>>& type, std::uint8_t given) {
  if (!given) return;
  TsUnionType u;
  u.types.push_back(std::move((*type)->type_ann));
  if (given & kNull) u.types.push_back(Box<TsType>(toolkit::make_keyword_type(TsKeywordKind::TsNullKeyword)));
  if (given & kUndefined) u.types.push_back(Box<TsType>(toolkit::make_keyword_type(TsKeywordKind::TsUndefinedKeyword)));
  (*type)->type_ann = Box<TsType>(TsType(TsUnionOrIntersectionType(std::move(u))));
}

// Which of null and undefined a type `any` or `unknown` takes: a union of the keyword first and
// of those (as `widen` makes it); none for every other type.
std::optional<std::uint8_t> any_takes(const Opt<Box<TsTypeAnn>>& type) {
  if (!type) return std::nullopt;
  const TsType& t = *(*type)->type_ann;
  if (is_any_keyword(t)) return 0;
  const auto* u = t.get_if<TsUnionOrIntersectionType>();
  const auto* members = u ? u->get_if<TsUnionType>() : nullptr;
  if (!members || members->types.empty() || !is_any_keyword(*members->types.front())) return std::nullopt;
  std::uint8_t takes = 0;
  for (size_t i = 1; i < members->types.size(); ++i) {
    const auto* k = members->types[i]->get_if<TsKeywordType>();
    if (k && k->kind == TsKeywordKind::TsNullKeyword) takes |= kNull;
    else if (k && k->kind == TsKeywordKind::TsUndefinedKeyword) takes |= kUndefined;
    else return std::nullopt;
  }
  return takes;
}

// The type `any` or `unknown`, widened or not, made to take what `given` adds to it; what it
// takes then (none for every other type).
std::optional<std::uint8_t> gain(Opt<Box<TsTypeAnn>>& type, std::uint8_t given) {
  const auto takes = any_takes(type);
  if (!takes) return std::nullopt;
  const std::uint8_t missing = given & ~*takes;
  if (*takes == 0) {
    widen(type, missing);
  } else {
    auto& members = (*type)->type_ann->as<TsUnionOrIntersectionType>().as<TsUnionType>().types;
    if (missing & kNull) members.push_back(Box<TsType>(toolkit::make_keyword_type(TsKeywordKind::TsNullKeyword)));
    if (missing & kUndefined)
      members.push_back(Box<TsType>(toolkit::make_keyword_type(TsKeywordKind::TsUndefinedKeyword)));
  }
  return *takes | given;
}

Opt<Box<TsTypeAnn>>* binding_type(Pat& p) {
  auto* id = p.get_if<BindingIdent>();
  return id ? &id->type_ann : nullptr;
}

// Which of null and undefined the returns of a function's statements give, those of the
// functions inside them aside.
std::uint8_t returns_give(const List<Stmt>& stmts, const GivenParams* params) {
  return transforms::null_values_returned(stmts, [params](const Expr& e) { return gives(e, params); });
}

// The annotation of the name a parameter binds, with a default or not; none for a pattern.
Opt<Box<TsTypeAnn>>* annotated_type(Pat& p) {
  if (auto* a = p.get_if<AssignPat>()) return binding_type(*a->left);
  return binding_type(p);
}
Opt<Box<TsTypeAnn>>* annotated_type(Param& p) { return annotated_type(p.pat); }
Opt<Box<TsTypeAnn>>* annotated_type(CtorParam& p) {
  if (auto* plain = p.get_if<Param>()) return annotated_type(*plain);
  TsParamPropTarget& target = p.as<TsParamProp>().param;
  if (auto* a = target.get_if<AssignPat>()) return binding_type(*a->left);
  return &target.as<BindingIdent>().type_ann;
}
Atom bound_name(const Pat& p) {
  const Pat& named = p.is<AssignPat>() ? *p.as<AssignPat>().left : p;
  const auto* id = named.get_if<BindingIdent>();
  return id ? id->id.sym : Atom();
}
Atom bound_name(const Param& p) { return bound_name(p.pat); }
Atom bound_name(const CtorParam& p) {
  if (const auto* plain = p.get_if<Param>()) return bound_name(*plain);
  const TsParamPropTarget& target = p.as<TsParamProp>().param;
  if (const auto* a = target.get_if<AssignPat>()) return bound_name(*a->left);
  return target.as<BindingIdent>().id.sym;
}
bool is_rest_param(const Pat& p) { return p.is<RestPat>(); }
bool is_rest_param(const Param& p) { return is_rest_param(p.pat); }
bool is_rest_param(const CtorParam& p) { return p.is<Param>() && is_rest_param(p.as<Param>()); }

// The parameters given null or undefined by their defaults, by name.
template <typename Params>
GivenParams given_by_defaults(const Params& params) {
  GivenParams out;
  for (const auto& p : params) {
    const Pat* pat = nullptr;
    if constexpr (std::is_same_v<std::decay_t<decltype(p)>, Pat>) pat = &p;
    else pat = &p.pat;
    const auto* a = pat->template get_if<AssignPat>();
    const auto* id = a ? a->left->template get_if<BindingIdent>() : nullptr;
    if (id && plain_any(id->type_ann))
      if (const std::uint8_t given = gives(*a->right)) out.emplace(id->id.sym, given);
  }
  return out;
}

template <typename Params>
bool any_param(Params& params) {
  for (auto& p : params) {
    if (is_rest_param(p)) return false;
    if (const auto* type = annotated_type(p); type && plain_any(*type)) return true;
  }
  return false;
}

// The parameters, in order up to a rest parameter, gain what the calls give them at their
// places (a `this` parameter types the receiver and stands for no argument); those that take
// null or undefined then, by name.
template <typename Params>
GivenParams give_params(Params& params, const std::vector<std::uint8_t>& given) {
  GivenParams out;
  const size_t first = !params.empty() && bound_name(params.front()) == std::string_view("this") ? 1 : 0;
  for (size_t i = first; i < params.size() && i - first < given.size() && !is_rest_param(params[i]); ++i) {
    auto* type = annotated_type(params[i]);
    const auto takes = type ? gain(*type, given[i - first]) : std::nullopt;
    if (takes && *takes) out.emplace(bound_name(params[i]), *takes);
  }
  return out;
}

}  // namespace

// The result of an async function or a generator is no value its `return`s give.
visit::Flow NullableAnyTypes::enter_function(Function& n) {
  if (plain_any(n.return_type) && n.body && !n.is_async && !n.is_generator) {
    const GivenParams params = given_by_defaults(n.params);
    widen(n.return_type, returns_give(n.body->stmts, &params));
  }
  return visit::Flow::Descend;
}

void NullableAnyTypes::enter_expr(Expr& n) {
  if (const auto* call = n.get_if<CallExpr>()) {
    if (const auto* callee = call->callee.get_if<Box<Expr>>()) note_call(**callee, call->args);
    return;
  }
  if (const auto* made = n.get_if<NewExpr>()) {
    if (made->args) note_call(*made->callee, *made->args);
    return;
  }
  ArrowExpr& arrow = n.as<ArrowExpr>();
  if (arrow.is_async || arrow.is_generator || !plain_any(arrow.return_type)) return;
  const GivenParams params = given_by_defaults(arrow.params);
  if (const auto* body = arrow.body->get_if<BlockStmt>()) widen(arrow.return_type, returns_give(body->stmts, &params));
  else widen(arrow.return_type, gives(*arrow.body->as<Box<Expr>>(), &params));
}

visit::Flow NullableAnyTypes::enter_getter_prop(GetterProp& n) {
  if (n.body && plain_any(n.type_ann)) widen(n.type_ann, returns_give(n.body->stmts, nullptr));
  return visit::Flow::Descend;
}

void NullableAnyTypes::leave_var_declarator(VarDeclarator& n) {
  auto* type = binding_type(n.name);
  if (type && n.init && plain_any(*type)) widen(*type, gives(**n.init));
  // A name declared with a type of its own is called as that type says.
  if (!type || *type || !n.init) return;
  const Atom name = n.name.as<BindingIdent>().id.sym;
  if (auto* arrow = (*n.init)->get_if<ArrowExpr>(); arrow && any_param(arrow->params))
    callees_.push_back(Callee{name, nullptr, arrow, nullptr});
  else if (auto* fn = (*n.init)->get_if<FnExpr>(); fn && any_param(fn->function->params))
    callees_.push_back(Callee{name, fn->function.get(), nullptr, nullptr});
}

void NullableAnyTypes::leave_class_members(List<ClassMember>& n) {
  for (ClassMember& member : n)
    if (auto* p = member.get_if<Box<ClassProp>>(); p && (*p)->value && plain_any((*p)->type_ann))
      widen((*p)->type_ann, gives(**(*p)->value));
}

void NullableAnyTypes::leave_assign_pat(AssignPat& n) {
  if (auto* type = binding_type(*n.left); type && plain_any(*type)) widen(*type, gives(*n.right));
}

visit::Flow NullableAnyTypes::enter_fn_decl(FnDecl& n) {
  if (any_param(n.function->params)) callees_.push_back(Callee{n.ident.sym, n.function.get(), nullptr, nullptr});
  return visit::Flow::Descend;
}

// Only a class of one constructor, which `new` calls as it is written.
visit::Flow NullableAnyTypes::enter_class_decl(ClassDecl& n) {
  Constructor* only = nullptr;
  for (ClassMember& m : n.class_->body) {
    auto* ctor = m.get_if<Box<Constructor>>();
    if (!ctor) continue;
    if (only) return visit::Flow::Descend;
    only = ctor->get();
  }
  if (only && any_param(only->params)) callees_.push_back(Callee{n.ident.sym, nullptr, nullptr, only});
  return visit::Flow::Descend;
}

void NullableAnyTypes::note_call(const Expr& callee, const List<ExprOrSpread>& args) {
  const auto* name = callee.get_if<Ident>();
  if (!name) return;
  for (size_t i = 0; i < args.size() && !args[i].spread; ++i) {
    const std::uint8_t given = gives(*args[i].expr);
    if (!given) continue;
    auto& places = given_[name->sym];
    if (places.size() <= i) places.resize(i + 1, 0);
    places[i] |= given;
  }
}

visit::Flow NullableAnyTypes::enter_module_items(List<ModuleItem>&) {
  ++item_lists_;
  return visit::Flow::Descend;
}

void NullableAnyTypes::leave_module_items(List<ModuleItem>& n) {
  if (--item_lists_ > 0) return;
  if (!callees_.empty() && !given_.empty()) give_calls(n);
  callees_.clear();
  given_.clear();
}

void NullableAnyTypes::give_calls(const List<ModuleItem>& items) {
  absl::flat_hash_map<Atom, int> counts;
  for (const Callee& c : callees_)
    if (given_.contains(c.name)) counts.emplace(c.name, 0);
  if (counts.empty()) return;
  transforms::count_bindings(items, counts);
  for (const Callee& c : callees_) {
    auto at = counts.find(c.name);
    if (at == counts.end() || at->second != 1) continue;
    const std::vector<std::uint8_t>& given = given_.at(c.name);
    if (c.constructor) {
      give_params(c.constructor->params, given);
    } else if (Function* f = c.function) {
      const GivenParams params = give_params(f->params, given);
      if (!params.empty() && f->body && !f->is_async && !f->is_generator)
        gain(f->return_type, returns_give(f->body->stmts, &params));
    } else {
      ArrowExpr& arrow = *c.arrow;
      const GivenParams params = give_params(arrow.params, given);
      if (params.empty() || arrow.is_async || arrow.is_generator) continue;
      if (const auto* body = arrow.body->get_if<BlockStmt>())
        gain(arrow.return_type, returns_give(body->stmts, &params));
      else
        gain(arrow.return_type, gives(*arrow.body->as<Box<Expr>>(), &params));
    }
  }
}

}  // namespace zek::arkts
