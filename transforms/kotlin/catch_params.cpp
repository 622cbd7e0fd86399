#include "transforms/kotlin/catch_params.h"

#include <fmt/format.h>

#include "utils/module_idents.h"

namespace zek::kotlin {

using namespace zek::ast;

visit::Flow ThrowableCatchParam::enter_try_stmt(TryStmt& n) {
  if (n.handler && !n.handler->param) {
    // A Kotlin catch clause always names what it catches: a name the clause's body does not
    // hold, so that it hides nothing the body reads.
    utils::NameTextCollector used;
    visit::visit_with(n.handler->body, used);
    Atom name("e");
    for (int i = 1; used.names.contains(name); ++i) name = Atom(fmt::format("e{}", i));
    n.handler->param = Pat(BindingIdent{Ident{SourceSpan(), name, false}, std::nullopt});
  }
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
  return visit::Flow::Descend;
}

void type_catch_params(Module& module) {
  ThrowableCatchParam pass;
  visit::visit_mut_with(module, pass);
}

}  // namespace zek::kotlin
