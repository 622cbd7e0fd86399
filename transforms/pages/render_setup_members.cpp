/*
 * Builds the `$render` method and the static `setup` property of a component class from plain
 * functions. Each builder takes its function by value, adjusts parameters and decorators, and
 * wraps it as a class member, or adds a refusal and returns nothing. For setup the order matters:
 * parameter types are filled in, the function type is derived from them, and only then are they
 * stripped from the parameters.
 */
#include "transforms/pages/render_setup_members.h"

#include <string>
#include <vector>

#include "ast/span.h"
#include "transforms/common/param_shapes.h"
#include "transforms/components/shapes.h"
#include "transforms/pages/generated_code.h"

namespace zek::pages {

using namespace zek::ast;

namespace {

Decorator suppress_unused() { return make_suppress_decorator({"UNUSED_PARAMETER", "UNUSED_VARIABLE"}); }

bool is_context_name(const Pat& p) {
  const auto* id = p.get_if<BindingIdent>();
  if (!id) return false;
  std::string_view n = id->id.sym.str();
  return n == "this" || n == "kThis" || n == "sThis";
}

// Returns a pointer into the pattern, so callers can set or clear the annotation in place; other
// kinds of pattern give null.
Opt<Box<TsTypeAnn>>* annotation_slot(Pat& p) {
  if (auto* id = p.get_if<BindingIdent>()) return &id->type_ann;
  if (auto* a = p.get_if<ArrayPat>()) return &a->type_ann;
  if (auto* o = p.get_if<ObjectPat>()) return &o->type_ann;
  return nullptr;
}

// const _ctx = this.x  ->  const _ctx = this.x as C
void retype_ctx(List<Stmt>& stmts, std::string_view class_name) {
  for (Stmt& s : stmts) {
    auto* decl = s.get_if<Decl>();
    auto* var = decl ? decl->get_if<Box<VarDecl>>() : nullptr;
    if (!var || (*var)->decls.size() != 1) continue;
    VarDeclarator& d = (*var)->decls.front();
    const auto* id = d.name.get_if<BindingIdent>();
    if (!id || id->id.sym.str() != "_ctx" || !d.init) continue;
    Expr& init = **d.init;
    if (init.is<MemberExpr>()) {
      // The member expression is moved out first because the cast that will hold it is assigned to
      // the same slot.
      Box<Expr> member(std::move(init));
      init = TsAsExpr{SourceSpan(), false, std::move(member), Box<TsType>(components::type_ref(class_name))};
    } else if (auto* cast = init.get_if<TsAsExpr>(); cast && cast->expr->is<MemberExpr>()) {
      // An existing cast gets a new type instead of a second cast around it.
      cast->type_ann = Box<TsType>(components::type_ref(class_name));
    }
  }
}

}  // namespace

std::optional<ClassMember> build_render_method(std::string_view class_name, std::optional<Function> render_fn,
                                               const std::optional<Function>& template_render, SourceSpan span,
                                               components::Refusals& refusals) {
  // A render function passed in wins over the template's, and its parameters are kept as written.
  // The template's is copied, and loses its first parameter if that is named this, kThis or sThis,
  // since a method has its own `this`.
  if (!render_fn) {
    if (!template_render) {
      refusals.add(std::string(class_name) + "Render not found", span);
      return std::nullopt;
    }
    render_fn = *template_render;
    if (!render_fn->params.empty() && is_context_name(render_fn->params.front().pat))
      render_fn->params.erase(render_fn->params.begin());
  }
  // Decorators the function already had are replaced, not added to.
  render_fn->decorators.clear();
  render_fn->decorators.push_back(suppress_unused());
  ClassMethod m = components::method("$render", std::move(*render_fn));
  m.is_override = true;
  return ClassMember(std::move(m));
}

std::optional<ClassMember> build_setup_member(Function setup, std::string_view class_name,
                                              components::Refusals& refusals, bool vapor) {
  List<Param>& params = setup.params;
  if (!params.empty()) {
    // Only a plain name without a type is filled in; a type already written stays.
    if (auto* first = params[0].pat.get_if<BindingIdent>(); first && !first->type_ann)
      first->type_ann = components::type_ann(components::type_ref(vapor ? std::string_view("KivDocument") : class_name));
  }
  // Unlike the first parameter, this one is overwritten even if it has a type. Both pattern kinds
  // tested here have an annotation slot, so the dereference cannot hit null.
  if (params.size() >= 2 && (params[1].pat.is<BindingIdent>() || params[1].pat.is<ObjectPat>()))
    *annotation_slot(params[1].pat) = components::type_ann(components::type_ref("SetupContext"));
  // Must run while the parameters still carry their annotations, because the loop below clears
  // them. For `(props, ctx)` in class C the type has the parameters props: C and ctx:
  // SetupContext.
  std::optional<TsFnType> type =
      transforms::fn_type_from_params(params, setup.return_type ? &**setup.return_type : nullptr);
  if (!type) {
    refusals.add("the setup function of " + std::string(class_name) +
                     " has a parameter without a type: give its destructuring a type annotation, or drop its "
                     "default value or rest",
                 setup.span);
    return std::nullopt;
  }
  type->span = SourceSpan();
  // The types now live on the property, so the function expression is left with bare parameters.
  for (Param& p : params)
    if (auto* slot = annotation_slot(p.pat)) slot->reset();
  if (setup.body) retype_ctx(setup.body->stmts, class_name);
  ClassProp member = components::prop("setup");
  member.is_static = true;
  member.decorators.push_back(suppress_unused());
  member.type_ann = components::type_ann(TsType(TsFnOrConstructorType(std::move(*type))));
  // Moves `setup` away, so what needs its body, span or parameters has to come before this.
  member.value = Box<Expr>(FnExpr{std::nullopt, Box<Function>(std::move(setup))});
  return ClassMember(std::move(member));
}

}  // namespace zek::pages
