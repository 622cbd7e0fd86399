/*
 * Builds small syntax tree pieces for generated classes: call decorators, a prefixed name and
 * property accessors. A getter returns the expression it is given, while a setter runs its
 * expression as a statement that can read the parameter `value`; the assignment builder makes such
 * an expression. Nothing is kept between calls.
 */
#include "transforms/pages/generated_code.h"

#include "transforms/components/shapes.h"
#include "transforms/toolkit/build.h"
#include "transforms/toolkit/state.h"
#include "transforms/toolkit/syntax_builders.h"

namespace zek::pages {

using namespace zek::ast;
using components::name_expr;
using components::str_expr;

Decorator make_split_decorator(std::string_view file_name) {
  return tk::make_call_with_str_arg("split", file_name);
}

Decorator make_suppress_decorator(const std::vector<std::string>& names) {
  List<ExprOrSpread> args;
  args.reserve(names.size());
  for (const auto& n : names) args.push_back(tk::arg(str_expr(n)));
  return tk::make_call_by_name("Suppress", std::move(args));
}

// "Home" with the prefix "Kiv" gives "KivHome"; an absent prefix and an empty one both give
// "Home".
std::string format_name_pair(std::string_view name, const std::optional<std::string>& prefix) {
  return prefix ? *prefix + std::string(name) : std::string(name);
}

ClassMethod make_getter_method(Expr expr, bool is_static) {
  List<Stmt> body;
  body.push_back(tk::return_stmt(SourceSpan(), Box<Expr>(std::move(expr))));
  ClassMethod m = components::method("get", components::function(List<Param>(), components::block(std::move(body))),
                                     MethodKind::Getter);
  m.is_static = is_static;
  return m;
}

void give_getter_property_type(ClassProp& p) {
  if (!p.getter || !p.type_ann || p.getter->function->return_type) return;
  // The type is cloned so that the property keeps its own annotation beside the getter's.
  p.getter->function->return_type = Box<TsTypeAnn>(toolkit::clone(*p.type_ann));
}

ClassMethod make_setter_method(Expr expr) {
  List<Param> params;
  // This name must stay the same as the identifier make_assign_from_value puts on the right-hand
  // side, or the generated setter would assign from an undeclared name.
  params.push_back(components::param(tk::binding({.span = SourceSpan(), .name = Atom("value")})));
  List<Stmt> body;
  body.push_back(tk::expr_stmt(SourceSpan(), Box<Expr>(std::move(expr))));
  ClassMethod m = components::method("set", components::function(std::move(params), components::block(std::move(body))),
                                     MethodKind::Setter);
  m.is_override = true;
  return m;
}

Expr make_assign_from_value(Expr target, SourceSpan span) {
  // Only the positions are taken from the span: its hygiene context could make this `value` a
  // different name from the setter's parameter.
  Ident value{SourceSpan(span.lo, span.hi, HygieneContext::empty()), Atom("value"), false};
  return AssignExpr{span, AssignOperator::Assign, AssignLeft(Box<Expr>(std::move(target))), Box<Expr>(std::move(value))};
}

}  // namespace zek::pages
