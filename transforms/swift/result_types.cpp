#include "transforms/swift/result_types.h"

#include "transforms/toolkit/build.h"
#include "utils/returned_types.h"
#include "utils/stmt_completion.h"
#include "visit/visitors.h"

namespace zek::swift {

using namespace zek::ast;
namespace tk = zek::toolkit;

namespace {

// `return void 0` gives the empty value, Swift's `return ()`: no value of the function's.
bool is_voided_literal(const Expr& e) {
  const auto* u = e.get_if<UnaryExpr>();
  return u && u->op == UnaryOperator::Void && u->arg->is<Lit>();
}

void give_result_type(Function& f) {
  if (f.return_type || !f.body || f.is_async || f.is_generator) return;
  utils::BodyReturns facts = utils::body_returns(*f.body, is_voided_literal);
  if (facts.returned.empty()) return;
  auto type = utils::agreed_returned_type(facts, utils::param_pats(f.params));
  if (!type) return;
  const bool runs_off = utils::stmts_complete_normally(f.body->stmts);
  if (!facts.bare.empty() || runs_off) {
    for (ReturnStmt* r : facts.bare) r->arg = tk::null_expr(SourceSpan());
    if (runs_off) f.body->stmts.push_back(tk::return_stmt(SourceSpan(), tk::null_expr(SourceSpan())));
    if (!(*type)->is<TsOptionalType>()) *type = Box<TsType>(TsType(TsOptionalType{SourceSpan(), std::move(*type)}));
  }
  f.return_type = Box<TsTypeAnn>(TsTypeAnn{SourceSpan(), std::move(*type)});
}

// The functions Swift declares with `func`: declarations, methods and a default-exported
// function.
class ResultTypes final : public visit::SkipTypes<visit::VisitMut> {
 public:
  void visit_mut_fn_decl(FnDecl& n) override {
    give_result_type(*n.function);
    SkipTypes::visit_mut_fn_decl(n);
  }
  void visit_mut_class_method(ClassMethod& n) override {
    if (n.kind == MethodKind::Method) give_result_type(*n.function);
    SkipTypes::visit_mut_class_method(n);
  }
  void visit_mut_export_default_decl(ExportDefaultDecl& n) override {
    if (auto* f = n.decl.get_if<FnExpr>()) give_result_type(*f->function);
    SkipTypes::visit_mut_export_default_decl(n);
  }
};

}  // namespace

void give_result_types(Module& module) {
  ResultTypes pass;
  visit::visit_mut_with(module, pass);
}

}  // namespace zek::swift
