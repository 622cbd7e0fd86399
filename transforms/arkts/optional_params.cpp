#include "transforms/arkts/functions.h"

#include <utility>

#include "transforms/common/type_queries.h"
#include "transforms/toolkit/syntax_builders.h"

namespace zek::arkts {

using namespace zek::ast;

std::optional<Pat> rewrite_optional_param(Pat& pat, bool signature) {
  auto* id = pat.get_if<BindingIdent>();
  if (!id || !id->id.optional || !id->type_ann) return std::nullopt;
  const TsType& type = *(*id->type_ann)->type_ann;
  if (!transforms::is_nullable_type(type)) *id->type_ann = Box<TsTypeAnn>(toolkit::make_nullable_type_ann(type));
  // A signature without a body (an overload, an abstract method, a declared function) may not
  // give a parameter a default value: it stays optional, with the type that admits null.
  if (signature) return std::nullopt;
  id->id.optional = false;
  return Pat(AssignPat{SourceSpan(), Box<Pat>(std::move(pat)), Box<Expr>(Expr(Lit(Null{SourceSpan()}))), std::nullopt});
}

visit::Flow OptionalParamRewriter::enter_with(bool signature) {
  outer_.push_back(std::exchange(signature_, signature));
  return visit::Flow::Descend;
}

void OptionalParamRewriter::restore() {
  signature_ = outer_.back();
  outer_.pop_back();
}

visit::Flow OptionalParamRewriter::enter_function(Function& n) { return enter_with(!n.body); }

visit::Flow OptionalParamRewriter::enter_constructor(Constructor& n) { return enter_with(!n.body); }

// What the parameter holds (a decorator's arrow, say) is not the signature's.
visit::Flow OptionalParamRewriter::enter_param(Param&) { return enter_with(false); }

void OptionalParamRewriter::leave_param(Param& n) {
  restore();
  if (auto made = rewrite_optional_param(n.pat, signature_)) n.pat = std::move(*made);
}

void OptionalParamRewriter::leave_arrow_expr(ArrowExpr& n) {
  for (Pat& p : n.params)
    if (auto made = rewrite_optional_param(p, false)) p = std::move(*made);
}

void optional_params_to_nullable(List<ModuleItem>& items) {
  OptionalParamRewriter pass;
  for (ModuleItem& item : items) visit::visit_mut_with(item, pass);
}

}  // namespace zek::arkts
