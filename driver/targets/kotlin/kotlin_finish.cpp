#include "driver/targets/kotlin/kotlin_finish.h"

#include "transforms/common/bare_temporaries.h"
#include "transforms/common/block_vars.h"
#include "transforms/common/bound_names.h"
#include "transforms/common/unoffered_globals.h"
#include "transforms/kotlin/by_js_deferred.h"
#include "transforms/kotlin/labelled_blocks.h"
#include "transforms/kotlin/member_refs.h"
#include "transforms/kotlin/result_types.h"
#include "utils/module_idents.h"

namespace zek::driver {

using namespace zek::ast;

namespace {

// The labelled-block lowering's walk, with each function given its result type (and, when
// its name asks for it, its deferred result) as the walk enters it.
class ResultsAndLabels : public kotlin::LabelledBlockLowering {
 public:
  using kotlin::LabelledBlockLowering::LabelledBlockLowering;

  void visit_mut_fn_decl(FnDecl& n) override {
    named_ = n.function.get();
    name_ = n.ident.sym.str();
    kotlin::LabelledBlockLowering::visit_mut_fn_decl(n);
  }
  void visit_mut_class_method(ClassMethod& n) override {
    if (const auto* id = n.key.get_if<Ident>()) {
      named_ = n.function.get();
      name_ = id->sym.str();
    }
    kotlin::LabelledBlockLowering::visit_mut_class_method(n);
  }
  void visit_mut_function(Function& n) override {
    kotlin::fill_result_type(n);
    if (&n == named_) {
      named_ = nullptr;
      kotlin::promote_by_js_function(name_, n);
    }
    kotlin::LabelledBlockLowering::visit_mut_function(n);
  }
  void visit_mut_arrow_expr(ArrowExpr& n) override {
    kotlin::fill_result_type(n);
    kotlin::LabelledBlockLowering::visit_mut_arrow_expr(n);
  }

 private:
  // The function of the declaration or method just entered, and its name: the walk enters
  // that function next.
  const Function* named_ = nullptr;
  std::string_view name_;
};

// Expected results are read as each function is entered, before its own result is filled, as
// when their pass runs first; the member references are rewritten on the way out of each
// expression, after everything above has read it, as when their pass runs last. When asked,
// the variables declared with neither a type nor a value are read on the way too: nothing of
// the walk gives a variable a type or a value, or declares one. Nor does it bind or unbind a
// name: the names the module binds, which tell the functions and classes read as values, are
// read on the way, and those values rewritten once it is over (see finish()).
class KotlinModuleFinish
    : public kotlin::MemberRefsOver<kotlin::ExpectedResultsOver<transforms::BoundNamesOver<ResultsAndLabels>>> {
 public:
  explicit KotlinModuleFinish(Module& module, bool check_untyped)
      : MemberRefsOver(ValuesLater{}, module, module), check_untyped_(check_untyped) {
    read_values_against(bound.names);
  }
  std::vector<Diagnostic> untyped;
  // Whether the module declares a `var` of the source, whose uses are then checked.
  bool declares_source_var = false;
  // The globals read, noted on the way out of each expression before the member references
  // are rewritten (which leave the globals as they are).
  transforms::UnofferedGlobalReads globals{transforms::GlobalsRoad::Kotlin};
  void finish(Module& module) {
    visit::visit_mut_with(module, *this);
    rewrite_values_read(bound.names);
  }

  void visit_mut_for_of_stmt(ForOfStmt& n) override {
    loop_head_ = transforms::loop_head_declaration(n.left);
    MemberRefsOver::visit_mut_for_of_stmt(n);
  }
  void visit_mut_for_in_stmt(ForInStmt& n) override {
    loop_head_ = transforms::loop_head_declaration(n.left);
    MemberRefsOver::visit_mut_for_in_stmt(n);
  }
  void leave_expr(Expr& e) override {
    globals.leave_expr(e);
    MemberRefsOver::leave_expr(e);
  }
  void visit_mut_prop(Prop& n) override {
    globals.prop(n);
    MemberRefsOver::visit_mut_prop(n);
  }
  void visit_mut_var_decl(VarDecl& n) override {
    if (n.kind == VarDeclKind::Var && !n.declare && !n.span.is_dummy()) declares_source_var = true;
    if (check_untyped_ && &n != loop_head_) transforms::refuse_untyped_variables(n, "Kotlin", untyped);
    MemberRefsOver::visit_mut_var_decl(n);
  }

 private:
  bool check_untyped_;
  const VarDecl* loop_head_ = nullptr;
};

// The walk that also notes the source-map names on its way. Nothing of it changes a name it
// has walked already, except in these places, after which the names noted no longer stand
// for the tree: the rewrites of an expression on the way out of it and of the names read as
// values once the walk is over (see MemberRefsOver::rewrote), and a loop given a label or a
// one-pass loop left as a plain one on the way out of a statement. The jumps, which the walk
// reads without walking into, have their label noted as they are left.
class NamingFinish final : public KotlinModuleFinish {
 public:
  NamingFinish(Module& module, utils::NamesByPos& names) : KotlinModuleFinish(module, true), names_(names) {
    names_.cover(module.span);
  }
  // Whether the names noted stand for the tree the walk left.
  bool finish(Module& module) {
    visit::visit_mut_with(module, *this);
    rewrite_values_read(bound.names);
    return !changed_ && !rewrote();
  }

  void visit_mut_ident(Ident& n) override { names_.add(n.span.lo, n.sym); }
  void leave_stmt(Stmt& s) override {
    const Stmt::Kind kind = s.kind();
    KotlinModuleFinish::leave_stmt(s);
    if (s.kind() != kind) changed_ = true;
  }
  void visit_mut_break_stmt(BreakStmt& n) override {
    KotlinModuleFinish::visit_mut_break_stmt(n);
    if (n.label) names_.add(n.label->span.lo, n.label->sym);
  }
  void visit_mut_continue_stmt(ContinueStmt& n) override {
    KotlinModuleFinish::visit_mut_continue_stmt(n);
    if (n.label) names_.add(n.label->span.lo, n.label->sym);
  }

 private:
  utils::NamesByPos& names_;
  bool changed_ = false;
};

// The walk's refusals if it made any; else the `var`s used outside the block that holds them
// (Kotlin confines a variable to its block), read from the tree the walk left, then the
// untyped variables.
// The globals read that Kotlin and its runtime offer none of close the list.
std::vector<Diagnostic> refusals_after(KotlinModuleFinish& pass, const Module& module) {
  if (!pass.errors.empty()) return std::move(pass.errors);
  std::vector<Diagnostic> refused = pass.declares_source_var
                                        ? transforms::refuse_vars_read_outside_their_block(module.body, "Kotlin")
                                        : std::vector<Diagnostic>{};
  for (auto& e : pass.untyped) refused.push_back(std::move(e));
  for (auto& e : pass.globals.refusals(pass.bound.names)) refused.push_back(std::move(e));
  return refused;
}

}  // namespace

std::vector<Diagnostic> finish_kotlin_module(Module& module) {
  KotlinModuleFinish pass(module, false);
  pass.finish(module);
  return std::move(pass.errors);
}

std::vector<Diagnostic> finish_and_check_kotlin_module(Module& module, utils::NotedNames* names) {
  if (names) {
    NamingFinish pass(module, *names->table);
    names->noted = pass.finish(module);
    return refusals_after(pass, module);
  }
  KotlinModuleFinish pass(module, true);
  pass.finish(module);
  return refusals_after(pass, module);
}

}  // namespace zek::driver
