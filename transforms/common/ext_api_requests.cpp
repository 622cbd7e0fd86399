/*
 * Walks each item and, on leaving a call expression, gives it a single any type argument if its
 * callee is one of the two request forms. The calls are changed in place.
 */
#include "transforms/common/ext_api_requests.h"

namespace zek::transforms {

using namespace zek::ast;

namespace {

bool is_request_callee(const CallTarget& callee) {
  const auto* e = callee.get_if<Box<Expr>>();
  if (!e) return false;
  if (const auto* id = (*e)->get_if<Ident>()) return id->sym.str() == "kiv_request";
  const auto* m = (*e)->get_if<MemberExpr>();
  if (!m) return false;
  // The object must be a plain identifier, so a longer chain such as a.kiv.request does not match.
  const auto* obj = m->obj->get_if<Ident>();
  const auto* key = m->prop.get_if<Ident>();
  return obj && key && obj->sym.str() == "kiv" && key->sym.str() == "request";
}

}  // namespace

void ExtApiRequestRewriter::type_request_call(CallExpr& call) {
  // Existing type arguments are kept, which also makes a second run over the same items change
  // nothing.
  if (call.type_args || !is_request_callee(call.callee)) return;
  TsTypeParamInstantiation args{SourceSpan(), {}};
  args.params.push_back(Box<TsType>(TsType(TsKeywordType{SourceSpan(), TsKeywordKind::TsAnyKeyword})));
  call.type_args = Box<TsTypeParamInstantiation>(std::move(args));
}

void ExtApiRequestRewriter::leave_expr(Expr& e) {
  if (auto* call = e.get_if<CallExpr>()) type_request_call(*call);
}

void rewrite_ext_api_requests(List<ModuleItem>& items) {
  ExtApiRequestRewriter pass;
  for (auto& item : items) visit::visit_mut_with(item, pass);
}

}  // namespace zek::transforms
