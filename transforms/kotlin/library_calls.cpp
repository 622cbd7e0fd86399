#include "transforms/kotlin/library_calls.h"

#include <string_view>
#include <utility>

#include "transforms/toolkit/syntax_builders.h"

namespace zek::kotlin {

using namespace zek::ast;

namespace {

// The names the rewrites key on, compared as atoms: the walk asks at every call.
struct Names {
  Atom string{"String"}, number{"Number"}, json{"JSON"}, parse{"parse"}, reduce{"reduce"},
      reduce_right{"reduceRight"}, to_string{"toString"}, runtime_number{"ZEKNumber"};
};
const Names& names() {
  static const Names n;
  return n;
}

bool named(const Expr& e, const Atom& name) {
  const auto* id = e.get_if<Ident>();
  return id && id->sym == name;
}

// A number literal, or one negated.
bool is_number_literal(const Expr& e) {
  const Expr* at = &e;
  if (const auto* u = at->get_if<UnaryExpr>(); u && u->op == UnaryOperator::Minus) at = u->arg.get();
  const auto* lit = at->get_if<Lit>();
  return lit && lit->is<ast::Number>();
}

// The callee of a call of `obj.prop`, when the call has no type arguments.
const MemberExpr* member_callee(const CallExpr& call) {
  if (call.type_args) return nullptr;
  const auto* callee = call.callee.get_if<Box<Expr>>();
  return callee ? (*callee)->get_if<MemberExpr>() : nullptr;
}

bool prop_named(const MemberExpr& m, const Atom& name) {
  const auto* prop = m.prop.get_if<Ident>();
  return prop && prop->sym == name;
}

bool is_reduce(const MemberExpr& m) {
  const auto* prop = m.prop.get_if<Ident>();
  if (!prop) return false;
  const Names& n = names();
  return prop->sym == n.reduce || prop->sym == n.reduce_right;
}

// JSON.parse(s), the call a cast may type.
const CallExpr* untyped_json_parse(const Expr& e) {
  auto* call = e.get_if<CallExpr>();
  const MemberExpr* m = call ? member_callee(*call) : nullptr;
  if (!m || !named(*m->obj, names().json) || !prop_named(*m, names().parse)) return nullptr;
  if (call->args.size() != 1 || call->args[0].spread) return nullptr;
  return call;
}

// A cast that names a type to build: not `any` or `unknown`.
bool names_a_type(const TsType& t) {
  const auto* k = t.get_if<TsKeywordType>();
  return !k || (k->kind != TsKeywordKind::TsAnyKeyword && k->kind != TsKeywordKind::TsUnknownKeyword);
}

// A conversion String(x) or Number(x) of one argument; none otherwise.
const Ident* conversion_callee(const CallExpr& call) {
  const auto* callee = call.callee.get_if<Box<Expr>>();
  if (!callee || call.type_args || call.args.size() != 1 || call.args[0].spread) return nullptr;
  const auto* id = (*callee)->get_if<Ident>();
  if (!id) return nullptr;
  const Names& n = names();
  return id->sym == n.string || id->sym == n.number ? id : nullptr;
}

// new Number(x) of one argument.
bool is_number_object(const NewExpr& n) {
  return named(*n.callee, names().number) && !n.type_args && n.args && n.args->size() == 1 && !(*n.args)[0].spread;
}

// The name a noted call needs the module not to bind, while it still has the shape it was
// noted with; none otherwise.
const Ident* called_name(const Expr& e) {
  if (const auto* as = e.get_if<TsAsExpr>()) {
    const CallExpr* call = untyped_json_parse(*as->expr);
    return call ? &member_callee(*call)->obj->as<Ident>() : nullptr;
  }
  if (const auto* n = e.get_if<NewExpr>()) return is_number_object(*n) ? &n->callee->as<Ident>() : nullptr;
  const auto* call = e.get_if<CallExpr>();
  return call ? conversion_callee(*call) : nullptr;
}

bool binds(const transforms::BoundNames& bound, const Atom& name) {
  return bound.functions.contains(name) || bound.classes.contains(name) || bound.enums.contains(name) ||
         bound.others.contains(name) || bound.namespaces.contains(name);
}

// x.toString(), x in parentheses unless it is read as a whole already.
Expr to_string_call(Box<Expr> x, SourceSpan span) {
  if (!(x->is<Ident>() || x->is<MemberExpr>() || x->is<CallExpr>() || x->is<ParenExpr>() || x->is<ThisExpr>()))
    x = Box<Expr>(Expr(ParenExpr{SourceSpan(), std::move(x)}));
  Box<Expr> callee(
      Expr(MemberExpr{SourceSpan(), std::move(x), MemberKey(Ident{SourceSpan(), names().to_string, false})}));
  return Expr(CallExpr{span, CallTarget(std::move(callee)), {}, std::nullopt});
}

void rewrite(Expr& e) {
  const Atom& runtime_number = names().runtime_number;
  if (auto* as = e.get_if<TsAsExpr>()) {
    CallExpr call = std::move(as->expr->as<CallExpr>());
    auto inst = Box<TsTypeParamInstantiation>(TsTypeParamInstantiation{SourceSpan(), {}});
    inst->params.push_back(std::move(as->type_ann));
    call.type_args = std::move(inst);
    call.span = as->span;
    e = Expr(std::move(call));
  } else if (auto* n = e.get_if<NewExpr>()) {
    n->callee->as<Ident>().sym = runtime_number;
  } else {
    auto& call = e.as<CallExpr>();
    Ident& callee = call.callee.as<Box<Expr>>()->as<Ident>();
    if (callee.sym == names().number) {
      callee.sym = runtime_number;
      return;
    }
    e = to_string_call(std::move(call.args[0].expr), call.span);
  }
}

}  // namespace

void LibraryCalls::enter(Expr& e, bool generic) {
  // The argument counts first: most calls are neither shape, and a count is the cheapest test.
  if (auto* call = e.get_if<CallExpr>()) {
    if (call->args.size() == 2) {
      const MemberExpr* m = member_callee(*call);
      if (m && is_reduce(*m) && !call->args[0].spread &&
          !call->args[1].spread && is_number_literal(*call->args[1].expr)) {
        // The cast is the pass's own (no place): it gives Kotlin the type, the literal keeps its place.
        Box<Expr>& seed = call->args[1].expr;
        Box<TsType> number(toolkit::make_keyword_type(TsKeywordKind::TsNumberKeyword));
        seed = Box<Expr>(Expr(TsAsExpr{SourceSpan(), false, std::move(seed), std::move(number)}));
      }
    } else if (call->args.size() == 1 && conversion_callee(*call)) {
      noted_.push_back(&e);
    }
  } else if (auto* n = e.get_if<NewExpr>()) {
    if (is_number_object(*n)) noted_.push_back(&e);
  } else if (auto* as = e.get_if<TsAsExpr>()) {
    if (!generic && untyped_json_parse(*as->expr) && names_a_type(*as->type_ann)) noted_.push_back(&e);
  }
}

void LibraryCalls::rewrite_noted(const transforms::BoundNames& bound) {
  for (Expr* e : noted_)
    if (const Ident* name = called_name(*e); name && !binds(bound, name->sym)) rewrite(*e);
  noted_.clear();
}

}  // namespace zek::kotlin
