/*
 * Renames the return type ZEKPromise to Deferred on functions and methods whose name ends in ByJs,
 * editing the identifier in place so that its type arguments stay.
 */
#include "transforms/kotlin/by_js_deferred.h"

#include "visit/visitors.h"

namespace zek::kotlin {

using namespace zek::ast;

void promote_by_js_function(std::string_view name, Function& f) {
  if (!name.ends_with("ByJs") || !f.return_type) return;
  auto* ref = (*f.return_type)->type_ann->get_if<TsTypeRef>();
  // A ZEKPromise without type arguments is left alone.
  if (!ref || !ref->type_params) return;
  auto* id = ref->type_name.get_if<Ident>();
  if (id && id->sym.str() == "ZEKPromise") id->sym = Atom("Deferred");
}

namespace {

class ByJsPromoter final : public visit::VisitMut {
 public:
  void visit_mut_fn_decl(FnDecl& n) override {
    promote_by_js_function(n.ident.sym.str(), *n.function);
    // The base walk goes on into the function, so declarations nested in it are reached too.
    visit::VisitMut::visit_mut_fn_decl(n);
  }
  void visit_mut_class_method(ClassMethod& n) override {
    if (const auto* id = n.key.get_if<Ident>()) promote_by_js_function(id->sym.str(), *n.function);
    visit::VisitMut::visit_mut_class_method(n);
  }
};

}  // namespace

void promote_by_js_deferred(Module& module) {
  ByJsPromoter p;
  p.visit_mut_module(module);
}

}  // namespace zek::kotlin
