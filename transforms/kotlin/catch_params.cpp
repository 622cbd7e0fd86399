#include "transforms/kotlin/catch_params.h"


namespace zek::kotlin {

using namespace zek::ast;

void ThrowableCatchParam::visit_mut_try_stmt(TryStmt& n) {
  if (n.handler && n.handler->param) {
    if (auto* id = n.handler->param->get_if<BindingIdent>()) {
      bool untyped = !id->type_ann;
      bool any = false;
      if (!untyped) {
        const auto* kw = (*id->type_ann)->type_ann->get_if<TsKeywordType>();
        any = kw && kw->kind == TsKeywordKind::TsAnyKeyword;
      }
      if (untyped || any) {
        // Interned once per process.
        static const Atom throwable("Throwable");
        TsType type(TsTypeRef{SourceSpan(), TsEntityName(Ident{SourceSpan(), throwable, false}), std::nullopt});
        id->type_ann = Box<TsTypeAnn>(TsTypeAnn{SourceSpan(), Box<TsType>(std::move(type))});
      }
    }
  }
  visit::visit_mut_children_with(n, *this);
}

void type_catch_params(Module& module) {
  ThrowableCatchParam pass;
  visit::visit_mut_with(module, pass);
}

}  // namespace zek::kotlin
