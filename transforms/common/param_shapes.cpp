/*
 * Converts parameter lists and functions between the node shapes that declarations, arrows,
 * callback types and calls need. Some conversions keep one output per input, while those that
 * accept only identifiers drop the rest, so their result can be shorter and its positions can
 * shift. fn_type_from_params is stricter: it either represents each parameter or returns nothing.
 */
#include "transforms/common/param_shapes.h"

#include <string>
#include <utility>

namespace zek::transforms {

using namespace zek::ast;

List<Param> pats_to_params(const List<Pat>& pats) {
  List<Param> out;
  out.reserve(pats.size());
  for (const auto& p : pats) out.push_back(Param{SourceSpan(), {}, p});
  return out;
}

List<TsFnTypeParam> params_to_ts_fn_params(const List<Param>& params) {
  List<TsFnTypeParam> out;
  // A pattern with a default is not a BindingIdent and is dropped too: (a, b = 1, c) gives a, c.
  for (const auto& p : params)
    if (const auto* id = p.pat.get_if<BindingIdent>()) out.push_back(TsFnTypeParam(*id));
  return out;
}

List<Param> fn_params_to_params(const List<TsFnTypeParam>& params) {
  List<Param> out;
  for (const auto& p : params)
    if (const auto* id = p.get_if<BindingIdent>()) out.push_back(Param{SourceSpan(), {}, Pat(*id)});
  return out;
}

List<Param> constructor_params_to_params(const List<CtorParam>& params) {
  List<Param> out;
  out.reserve(params.size());
  for (const auto& cp : params) {
    if (const auto* p = cp.get_if<Param>()) {
      // A plain parameter is copied whole, decorators and span included.
      out.push_back(*p);
      continue;
    }
    const auto& prop = cp.as<TsParamProp>();
    // The property holds one of several pattern kinds; the visit wraps whichever it is in a Pat,
    // so a default value survives.
    Pat pat = prop.param.visit([](const auto& v) { return Pat(v); });
    out.push_back(Param{prop.span, {}, std::move(pat)});
  }
  return out;
}

List<ExprOrSpread> params_to_ident_args(const List<Param>& params) {
  List<ExprOrSpread> out;
  for (const auto& p : params) {
    const BindingIdent* id = p.pat.get_if<BindingIdent>();
    if (!id) {
      // For b = 1 the argument is b: the call forwards the parameter's value, not its default.
      if (const auto* a = p.pat.get_if<AssignPat>()) id = a->left->get_if<BindingIdent>();
    }
    if (id) out.push_back(ExprOrSpread{std::nullopt, make_box(Expr(id->id))});
  }
  return out;
}

ArrowExpr function_to_arrow(const Function& f) {
  List<Pat> pats;
  pats.reserve(f.params.size());
  // Only the pattern is taken, so decorators on the parameters are lost.
  for (const auto& p : f.params) pats.push_back(p.pat);
  BlockStmt body = f.body ? *f.body : BlockStmt{SourceSpan(), {}};
  return ArrowExpr{f.span,         std::move(pats), make_box(ArrowBody(std::move(body))),
                   f.is_async,     f.is_generator,  f.is_throws,
                   f.type_params,  f.return_type};
}

// Afterwards f still has its parameters, but their patterns are moved from, so the caller must not
// read them again.
ArrowExpr function_to_arrow(Function&& f) {
  List<Pat> pats;
  pats.reserve(f.params.size());
  for (auto& p : f.params) pats.push_back(std::move(p.pat));
  BlockStmt body = f.body ? std::move(*f.body) : BlockStmt{SourceSpan(), {}};
  return ArrowExpr{f.span,          std::move(pats), make_box(ArrowBody(std::move(body))),
                   f.is_async,      f.is_generator,  f.is_throws,
                   std::move(f.type_params), std::move(f.return_type)};
}

Function arrow_to_function(const ArrowExpr& a) {
  BlockStmt body;
  if (const auto* b = a.body->get_if<BlockStmt>()) {
    body = *b;
  } else {
    const Expr& e = *a.body->as<Box<Expr>>();
    List<Stmt> stmts;
    stmts.push_back(Stmt(ReturnStmt{SourceSpan(), make_box(e)}));
    body = BlockStmt{SourceSpan(), std::move(stmts)};
  }
  // Function takes is_generator before is_async, the reverse of ArrowExpr. Both are filled by
  // position, so swapped flags would still compile.
  return Function{pats_to_params(a.params), {},          a.span,        std::move(body), a.is_generator,
                  a.is_async,               a.is_throws, a.type_params, a.return_type};
}

std::optional<TsFnType> fn_type_from_params(const List<Param>& params, const TsTypeAnn* return_type) {
  List<TsFnTypeParam> out;
  out.reserve(params.size());
  // The index in a made-up name is the parameter's position, not a count of patterns: (a, [b, c]:
  // T) gives a, _arg1: T.
  for (size_t i = 0; i < params.size(); ++i) {
    const Pat& pat = params[i].pat;
    // Points at the annotation inside the pattern; it stays null for kinds that are not handled
    // below, such as rest and default patterns, which ends the conversion.
    const Opt<Box<TsTypeAnn>>* ann = nullptr;
    if (const auto* id = pat.get_if<BindingIdent>()) {
      out.push_back(TsFnTypeParam(*id));
      continue;
    }
    if (const auto* arr = pat.get_if<ArrayPat>()) ann = &arr->type_ann;
    if (const auto* obj = pat.get_if<ObjectPat>()) ann = &obj->type_ann;
    // A pattern without a type has nothing to give its callback parameter.
    if (!ann || !*ann) return std::nullopt;
    Ident name{SourceSpan(), Atom("_arg" + std::to_string(i)), false};
    out.push_back(TsFnTypeParam(BindingIdent{std::move(name), *ann}));
  }
  TsTypeAnn ret = return_type ? *return_type
                              : TsTypeAnn{SourceSpan(), make_box(TsType(TsKeywordType{
                                                            SourceSpan(), TsKeywordKind::TsVoidKeyword}))};
  return TsFnType{SourceSpan(), std::move(out), std::nullopt, make_box(std::move(ret))};
}

}  // namespace zek::transforms
