/*
 * Builds the function for a bridged call and the constructor call for an object literal, from
 * pieces the caller hands over. Values, statements and the literal are taken by value and moved
 * into the result, while parameters and the return type are copied. The two object literal
 * functions share name_of_key, so that they agree on which keys can name an argument.
 */
#include "transforms/kotlin/pass_hooks.h"

#include "transforms/toolkit/build.h"
#include "transforms/toolkit/syntax_builders.h"

namespace zek::kotlin {

using namespace zek::ast;
namespace tk = zek::toolkit;

namespace {

// Holds only for a direct reference by the plain name: a union with Promise in it, or a qualified
// name, gives false.
bool is_promise_ref(const Opt<Box<TsTypeAnn>>& ann) {
  if (!ann) return false;
  const auto* ref = (*ann)->type_ann->get_if<TsTypeRef>();
  if (!ref) return false;
  const auto* id = ref->type_name.get_if<Ident>();
  return id && id->sym.str() == "Promise";
}

// name = value, as a named argument; the name is a binding, as the parser reads `f(name = v)`.
ExprOrSpread named_arg(Atom name, Box<Expr> value) {
  Box<Pat> left(tk::binding({.span = SourceSpan(), .name = name}));
  return ExprOrSpread{std::nullopt, Box<Expr>(Expr(AssignExpr{SourceSpan(), AssignOperator::Assign,
                                                              AssignLeft(std::move(left)), std::move(value)}))};
}

// A computed or numeric key has no name here, and its entry is then dropped by the caller.
std::optional<Atom> name_of_key(const PropKey& key) {
  if (const auto* id = key.get_if<Ident>()) return id->sym;
  if (const auto* s = key.get_if<Str>()) return s->value;
  return std::nullopt;
}

}  // namespace

Function bridge_call_hook(const List<Param>& params, Box<Expr> value, const Opt<Box<TsTypeAnn>>& return_type,
                          List<Stmt> body) {
  // The wrapping comes before the return statement is built, because that statement takes the
  // value over.
  if (is_promise_ref(return_type))
    value = tk::call({.span = SourceSpan(),
                      .callee = tk::ident_expr({.span = SourceSpan(), .name = Atom("toDeferred")}),
                      .args = tk::args(std::move(value))});
  body.push_back(tk::return_stmt(SourceSpan(), std::move(value)));
  Function f{};
  f.params = params;
  f.body = tk::block(SourceSpan(), std::move(body));
  f.return_type = return_type;
  return f;
}

// The cases here mirror those of object_literal_member_hook; a kind of entry added to one has to
// be added to the other, or the answer no longer matches the arguments built.
bool object_literal_member_has_arg(const ObjectLitItem& item) {
  const auto* boxed = item.get_if<Box<Prop>>();
  if (!boxed) return false;
  const Prop& p = **boxed;
  if (p.is<Ident>()) return true;
  if (const auto* kv = p.get_if<KeyValueProp>()) return name_of_key(kv->key).has_value();
  if (const auto* m = p.get_if<MethodProp>()) return name_of_key(m->key).has_value();
  return false;
}

CallExpr object_literal_member_hook(Atom class_name, SourceSpan span, ObjectLit lit) {
  List<ExprOrSpread> args;
  for (auto& item : lit.props) {
    auto* boxed = item.get_if<Box<Prop>>();
    if (!boxed) continue;  // a spread
    Prop& p = **boxed;
    if (auto* id = p.get_if<Ident>()) {
      // The identifier is copied whole, so the value keeps the span and context of the shorthand
      // entry.
      args.push_back(named_arg(id->sym, Box<Expr>(Expr(*id))));
    } else if (auto* kv = p.get_if<KeyValueProp>()) {
      if (auto name = name_of_key(kv->key)) args.push_back(named_arg(*name, std::move(kv->value)));
    } else if (auto* m = p.get_if<MethodProp>()) {
      // The method's function is moved as it is into a function expression without a name of its
      // own; the name goes to the argument.
      if (auto name = name_of_key(m->key))
        args.push_back(named_arg(*name, Box<Expr>(Expr(FnExpr{std::nullopt, std::move(m->function)}))));
    }
  }
  std::string_view name = class_name.str();
  // A path such as a.B has to be split into members, as a single identifier would carry the dot
  // inside its symbol.
  Box<Expr> callee = name.find('.') != std::string_view::npos
                         ? Box<Expr>(tk::make_member_chain_from_path(name, span))
                         : tk::ident_expr({.span = span, .name = class_name});
  return CallExpr{SourceSpan(), CallTarget(std::move(callee)), std::move(args), std::nullopt};
}

}  // namespace zek::kotlin
