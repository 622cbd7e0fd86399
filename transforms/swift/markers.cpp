/*
 * Builds and recognises calls on the ZEKiOS object. try_marker builds on zekios_call, and that on
 * zekios_member, so they share one shape: a call whose callee is a member expression with an
 * identifier on both sides. is_zekios_call tests for that shape and ignores the arguments.
 */
#include "transforms/swift/markers.h"

#include <utility>

namespace zek::swift {

using namespace zek::ast;

namespace {

Ident name(std::string_view text) { return Ident{SourceSpan(), Atom(text), false}; }

}  // namespace

Box<Expr> zekios_member(std::string_view prop) {
  static const Atom zekios("ZEKiOS");
  return Box<Expr>(MemberExpr{SourceSpan(), Box<Expr>(Ident{SourceSpan(), zekios, false}), MemberKey(name(prop))});
}

Box<Expr> zekios_call(std::string_view prop, List<ExprOrSpread> args) {
  return Box<Expr>(CallExpr{SourceSpan(), CallTarget(zekios_member(prop)), std::move(args), std::nullopt});
}

Box<Expr> try_marker(Box<Expr> x, std::string_view kind) {
  List<ExprOrSpread> args;
  args.reserve(kind.empty() ? 1 : 2);
  args.push_back(ExprOrSpread{std::nullopt, std::move(x)});
  // An empty `kind` adds no second argument, so the argument count alone tells a plain try from
  // the other forms: one argument for it, two for "!" or "?".
  if (!kind.empty()) args.push_back(ExprOrSpread{std::nullopt, Box<Expr>(Lit(Str{SourceSpan(), Atom(kind), std::nullopt}))});
  return zekios_call("try", std::move(args));
}

bool is_zekios_call(const Expr& e, std::string_view prop) {
  const auto* call = e.get_if<CallExpr>();
  return call && is_zekios_call(*call, prop);
}

bool is_zekios_call(const CallExpr& call, std::string_view prop) {
  const auto* callee = call.callee.get_if<Box<Expr>>();
  if (!callee) return false;
  const auto* member = (*callee)->get_if<MemberExpr>();
  if (!member) return false;
  const auto* obj = member->obj->get_if<Ident>();
  const auto* key = member->prop.get_if<Ident>();
  return obj && key && obj->sym.str() == "ZEKiOS" && key->sym.str() == prop;
}

}  // namespace zek::swift
