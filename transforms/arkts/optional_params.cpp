#include "transforms/arkts/functions.h"
#include "transforms/base/restore.h"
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

void OptionalParamRewriter::visit_mut_function(Function& n) {
  transforms::Restore r(signature_, !n.body);
  visit::visit_mut_children_with(n, *this);
}

void OptionalParamRewriter::visit_mut_constructor(Constructor& n) {
  transforms::Restore r(signature_, !n.body);
  visit::visit_mut_children_with(n, *this);
}

void OptionalParamRewriter::visit_mut_param(Param& n) {
  // What the parameter holds (a decorator's arrow, say) is not the signature's.
  {
    transforms::Restore r(signature_, false);
    visit::visit_mut_children_with(n, *this);
  }
  if (auto made = rewrite_optional_param(n.pat, signature_)) n.pat = std::move(*made);
}

void OptionalParamRewriter::visit_mut_arrow_expr(ArrowExpr& n) {
  visit::visit_mut_children_with(n, *this);
  for (Pat& p : n.params)
    if (auto made = rewrite_optional_param(p, false)) p = std::move(*made);
}

void optional_params_to_nullable(List<ModuleItem>& items) {
  OptionalParamRewriter pass;
  for (ModuleItem& item : items) visit::visit_mut_with(item, pass);
}

}  // namespace zek::arkts
