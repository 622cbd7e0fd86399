#include "transforms/arkts/functions.h"
#include "transforms/common/type_queries.h"
#include "transforms/toolkit/syntax_builders.h"

namespace zek::arkts {

using namespace zek::ast;

std::optional<Pat> rewrite_optional_param(Pat& pat) {
  auto* id = pat.get_if<BindingIdent>();
  if (!id || !id->id.optional || !id->type_ann) return std::nullopt;
  id->id.optional = false;
  const TsType& type = *(*id->type_ann)->type_ann;
  if (!transforms::is_nullable_type(type)) *id->type_ann = Box<TsTypeAnn>(toolkit::make_nullable_type_ann(type));
  return Pat(AssignPat{SourceSpan(), Box<Pat>(std::move(pat)), Box<Expr>(Expr(Lit(Null{SourceSpan()}))), std::nullopt});
}

void OptionalParamRewriter::visit_mut_param(Param& n) {
  visit::visit_mut_children_with(n, *this);
  if (auto made = rewrite_optional_param(n.pat)) n.pat = std::move(*made);
}

void OptionalParamRewriter::visit_mut_arrow_expr(ArrowExpr& n) {
  visit::visit_mut_children_with(n, *this);
  for (Pat& p : n.params)
    if (auto made = rewrite_optional_param(p)) p = std::move(*made);
}

void optional_params_to_nullable(List<ModuleItem>& items) {
  OptionalParamRewriter pass;
  for (ModuleItem& item : items) visit::visit_mut_with(item, pass);
}

}  // namespace zek::arkts
