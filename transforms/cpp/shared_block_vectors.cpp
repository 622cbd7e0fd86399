#include "transforms/cpp/shared_block_vectors.h"

#include "transforms/toolkit/build.h"

namespace zek::cpp {

using namespace zek::ast;
namespace tk = zek::toolkit;

namespace {

// The vector factory for an array type of blocks, or nothing: the element type must be named
// by a plain identifier (its type arguments, and its hygiene, do not matter).
const Atom* factory_for(const TsType& type) {
  static const Atom kNativeViewBlock("KivNativeViewBlock"), kElementBlock("KivElementBlock"),
      kNativeViewFactory("createNativeViewSharedBlockVector"), kElementFactory("createElementSharedBlockVector");
  const auto* array = type.get_if<TsArrayType>();
  if (!array) return nullptr;
  const auto* ref = array->elem_type->get_if<TsTypeRef>();
  const Ident* name = ref ? ref->type_name.get_if<Ident>() : nullptr;
  if (!name) return nullptr;
  if (name->sym == kNativeViewBlock) return &kNativeViewFactory;
  if (name->sym == kElementBlock) return &kElementFactory;
  return nullptr;
}

}  // namespace

void SharedBlockVectorRewriter::leave_expr(Expr& e) {
  auto* as = e.get_if<TsAsExpr>();
  if (!as || !as->expr->is<ArrayLit>()) return;
  const Atom* factory = factory_for(*as->type_ann);
  if (!factory) return;
  List<ExprOrSpread> args;
  for (Opt<ExprOrSpread>& elem : as->expr->as<ArrayLit>().elems) {
    if (elem) args.push_back(tk::arg(std::move(elem->expr)));
  }
  Box<Expr> call = tk::call({.span = SourceSpan(), .callee = tk::ident_expr({.span = SourceSpan(), .name = *factory}),
                             .args = std::move(args)});
  e = take(call);
}

void rewrite_shared_block_vectors(List<ModuleItem>& items) {
  SharedBlockVectorRewriter pass;
  for (ModuleItem& item : items) visit::visit_mut_with(item, pass);
}

}  // namespace zek::cpp
