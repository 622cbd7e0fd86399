#include "driver/pipelines/kotlin_finish.h"

#include "codegen/kotlin/emitter.h"
#include "transforms/kotlin/labelled_blocks.h"
#include "transforms/kotlin/result_types.h"

namespace zek::driver {

using namespace zek::ast;

namespace {

// The labelled-block lowering's walk, with each function given its result type (and, when
// its name asks for it, its deferred result) as the walk enters it.
class KotlinModuleFinish final : public kotlin::LabelledBlockLowering {
 public:
  using kotlin::LabelledBlockLowering::LabelledBlockLowering;

  void visit_mut_fn_decl(FnDecl& n) override {
    typed_ = n.function.get();
    kotlin::fill_result_type(*n.function);
    codegen::kotlin::promote_by_js_function(n.ident.sym.str(), *n.function);
    kotlin::LabelledBlockLowering::visit_mut_fn_decl(n);
  }
  void visit_mut_class_method(ClassMethod& n) override {
    typed_ = n.function.get();
    kotlin::fill_result_type(*n.function);
    if (const auto* id = n.key.get_if<Ident>()) codegen::kotlin::promote_by_js_function(id->sym.str(), *n.function);
    kotlin::LabelledBlockLowering::visit_mut_class_method(n);
  }
  void visit_mut_function(Function& n) override {
    if (&n == typed_) typed_ = nullptr;
    else kotlin::fill_result_type(n);
    kotlin::LabelledBlockLowering::visit_mut_function(n);
  }
  void visit_mut_arrow_expr(ArrowExpr& n) override {
    kotlin::fill_result_type(n);
    kotlin::LabelledBlockLowering::visit_mut_arrow_expr(n);
  }

 private:
  // The function of the declaration or method just entered, already typed.
  const Function* typed_ = nullptr;
};

}  // namespace

void finish_kotlin_module(Module& module) {
  KotlinModuleFinish pass(module);
  visit::visit_mut_with(module, pass);
}

}  // namespace zek::driver
