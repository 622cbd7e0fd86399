/*
 * Rewrites logging calls so that their last argument tells where in the source they stand. One
 * pass takes that text from the call's own arguments; the other computes it from the receiver's
 * span and the source file's lines. The second also keeps a pointer between entering and leaving
 * an expression, so that calls nested in an already positioned one are left alone.
 */
#include "transforms/common/console_calls.h"

#include "transforms/toolkit/build.h"

namespace zek::transforms {

using namespace zek::ast;
namespace tk = zek::toolkit;

namespace {

const Str* as_str(const Expr& e) {
  const auto* lit = e.get_if<Lit>();
  return lit ? lit->get_if<Str>() : nullptr;
}

}  // namespace

void ConsoleCallRewriter::leave_expr(Expr& e) {
  auto* call = e.get_if<CallExpr>();
  if (!call || call->args.size() < 2) return;
  CallExpr& n = *call;
  auto* callee = n.callee.get_if<Box<Expr>>();
  const auto* id = callee ? (*callee)->get_if<Ident>() : nullptr;
  if (!id || id->sym.str() != "__f__") return;
  // Both are moved out before the erase because `m` and `l` point into them and are read to the
  // end.
  ExprOrSpread method = std::move(n.args[0]);
  ExprOrSpread location = std::move(n.args[1]);
  n.args.erase(n.args.begin(), n.args.begin() + 2);
  const Str* m = as_str(*method.expr);
  const Str* l = as_str(*location.expr);
  if (!m || !l) return;
  Box<Expr> receiver =
      target_ == TargetLanguage::ArkTS
          ? tk::member({.span = {}, .obj = tk::ident_expr({.span = {}, .name = Atom("ZEK")}), .prop = Atom("console")})
          : tk::ident_expr({.span = {}, .name = Atom("console")});
  *callee = tk::member({.span = {}, .obj = std::move(receiver), .prop = m->value});
  // `__f__("log", "at a.ts:3", x)` becomes `console.log(x, " at a.ts:3")` off ArkTS; the added
  // space completes the " at " that ConsoleLogRewriter::rewrite looks for.
  std::string text = " " + std::string(l->value.str());
  n.args.push_back(ExprOrSpread{std::nullopt, tk::str_expr({.span = {}, .value = Atom(text)})});
}

bool ConsoleLogRewriter::rewrite(CallExpr& n) {
  auto* callee = n.callee.get_if<Box<Expr>>();
  auto* m = callee ? (*callee)->get_if<MemberExpr>() : nullptr;
  auto* prop = m ? m->prop.get_if<Ident>() : nullptr;
  auto* obj = prop ? m->obj->get_if<Ident>() : nullptr;
  // True here only lets the walk go on to calls nested inside this one.
  if (!obj || (obj->sym.str() != "console" && prop->sym.str() != "consoleDebugError")) return true;
  if (!n.args.empty()) {
    const Str* last = as_str(*n.args.back().expr);
    if (last && last->value.str().find(" at ") != std::string_view::npos) return false;
  }
  // A callee the loader built has no place in the file, and so no line to report.
  std::optional<size_t> line = file_ ? file_->line_index(obj->span.lo) : std::nullopt;
  // Returning before any change leaves such a call on its console receiver, on ArkTS too.
  if (!line) return true;
  std::string_view file = file_name_;
  file = file.substr(0, file.find('?'));
  // Line index 11 in `a.ts?x=1` gives " at a.ts:12": the query is cut off and the index counts
  // from zero.
  std::string position = " at " + std::string(file) + ":" + std::to_string(*line + 1);
  n.args.push_back(ExprOrSpread{std::nullopt, tk::str_expr({.span = {}, .value = Atom(position)})});
  if (target_ == TargetLanguage::ArkTS) {
    // The method name must be read before `prop->sym` is overwritten: `console.log(x)` becomes
    // `kiv.__log__("log", x, " at a.ts:12")`.
    n.args.insert(n.args.begin(), ExprOrSpread{std::nullopt, tk::str_expr({.span = {}, .value = prop->sym})});
    m->obj = tk::ident_expr({.span = {}, .name = Atom("kiv")});
    prop->sym = Atom("__log__");
  }
  return true;
}

void ConsoleLogRewriter::enter_expr(Expr& e) {
  auto* call = e.get_if<CallExpr>();
  if (!call || untouched_) return;
  if (!rewrite(*call)) untouched_ = &e;
}

void ConsoleLogRewriter::leave_expr(Expr& e) {
  // Nested calls are left first, and comparing addresses keeps them from ending the skip early.
  if (untouched_ == &e) untouched_ = nullptr;
}

void rewrite_console_calls(List<ModuleItem>& items, TargetLanguage target) {
  ConsoleCallRewriter pass(target);
  for (auto& item : items) visit::visit_mut_with(item, pass);
}

void rewrite_console_logs(List<ModuleItem>& items, std::string file_name, SourceFileRef file, TargetLanguage target) {
  ConsoleLogRewriter pass(std::move(file_name), std::move(file), target);
  for (auto& item : items) visit::visit_mut_with(item, pass);
}

}  // namespace zek::transforms
