/*
 * Wraps the calls that can throw in a call of the target runtime's consoleDebugError, changing the
 * tree in place. visit_mut_call_expr decides how far the walk goes down, and leave_expr does the
 * wrapping on the way back up, so calls nested in the arguments are wrapped before the call that
 * holds them.
 */
#include "transforms/common/global_functions.h"

#include "transforms/toolkit/build.h"

namespace zek::transforms {

using namespace zek::ast;
namespace tk = zek::toolkit;

namespace {

const Expr* callee_expr(const CallExpr& n) {
  const auto* c = n.callee.get_if<Box<Expr>>();
  return c ? c->get() : nullptr;
}

// The identifier whose span the wrapper takes, when the call is one to wrap.
const Ident* wrapped_target(const CallExpr& n) {
  const Expr* callee = callee_expr(n);
  if (!callee) return nullptr;
  if (const auto* id = callee->get_if<Ident>()) {
    std::string_view s = id->sym.str();
    bool uri = s == "decodeURI" || s == "decodeURIComponent" || s == "encodeURI" || s == "encodeURIComponent";
    return uri ? id : nullptr;
  }
  // Each step passes a null on, so one test of `obj` covers a callee that is no member expression,
  // a computed property such as `JSON["parse"]`, and an object that is no bare name.
  const auto* m = callee->get_if<MemberExpr>();
  const auto* prop = m ? m->prop.get_if<Ident>() : nullptr;
  const auto* obj = prop ? m->obj->get_if<Ident>() : nullptr;
  if (!obj || obj->sym.str() != "JSON") return nullptr;
  std::string_view p = prop->sym.str();
  return p == "parse" || p == "parseObject" || p == "parseArray" ? obj : nullptr;
}

bool is_console_debug_error_call(const CallExpr& n) {
  const Expr* callee = callee_expr(n);
  const auto* m = callee ? callee->get_if<MemberExpr>() : nullptr;
  const auto* prop = m ? m->prop.get_if<Ident>() : nullptr;
  return prop && prop->sym.str() == "consoleDebugError";
}

}  // namespace

void GlobalFunctionRewriter::visit_mut_call_expr(CallExpr& n) {
  // Not walking into a wrapped call keeps its inner JSON.parse from being wrapped a second time
  // when the pass runs over its own output.
  if (target_ == TargetLanguage::ArkTS || is_console_debug_error_call(n)) return;
  if (auto* callee = n.callee.get_if<Box<Expr>>()) visit::visit_mut_with(**callee, *this);
  for (auto& a : n.args) visit::visit_mut_with(*a.expr, *this);
  if (n.type_args) visit::visit_mut_with(**n.type_args, *this);
}

void GlobalFunctionRewriter::leave_expr(Expr& n) {
  if (target_ == TargetLanguage::ArkTS) return;
  auto* call = n.get_if<CallExpr>();
  const Ident* at = call ? wrapped_target(*call) : nullptr;
  if (!at) return;
  // Copied out before the call is moved below, because `at` points into `n`.
  SourceSpan span = at->span;
  const char* runtime = target_ == TargetLanguage::Kotlin ? "ZEKAndroid" : "ZEKiOS";
  Box<Expr> callee = tk::member({.span = span, .obj = tk::ident_expr({.span = span, .name = Atom(runtime)}),
                                 .prop = Atom("consoleDebugError")});
  // The property name carries no position of its own.
  callee->as<MemberExpr>().prop.as<Ident>().span = SourceSpan();
  // The whole call becomes the one argument: on Kotlin `JSON.parse(s)` turns into
  // `ZEKAndroid.consoleDebugError(JSON.parse(s))`. `n` is empty after the move until the next line
  // refills it.
  Box<Expr> wrapped = tk::call({.span = span, .callee = std::move(callee), .args = tk::args(std::move(n))});
  n = std::move(*wrapped);
}

void wrap_global_functions(List<ModuleItem>& items, TargetLanguage target) {
  GlobalFunctionRewriter pass(target);
  for (auto& item : items) visit::visit_mut_with(item, pass);
}

}  // namespace zek::transforms
