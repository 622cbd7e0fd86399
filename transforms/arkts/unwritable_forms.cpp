/*
 * Collects errors for source forms that have no ArkTS text, through hooks that a shared walk or
 * `refuse_forms_without_arkts_text` drives. Refusals go to `errors` as the walk meets the form,
 * except for `var`: leaving a statement only raises `source_var_`, and leaving the item list then
 * reads the module's names. Nodes with a dummy span have no place in the source to report, so they
 * are passed over. A second visitor refuses object type literals apart from the one a type alias
 * is directly made of.
 */
#include "transforms/arkts/unwritable_forms.h"

#include <string>
#include <string_view>
#include <utility>

#include "transforms/arkts/for_of_heads.h"
#include "transforms/common/block_vars.h"

namespace zek::arkts {

using namespace zek::ast;

namespace {

bool is_source_var(const VarDecl& d) { return d.kind == VarDeclKind::Var && !d.declare && !d.span.is_dummy(); }

const VarDecl* head_declaration(const ForHead& head) {
  const auto* decl = head.get_if<Box<VarDecl>>();
  return decl ? &**decl : nullptr;
}

Diagnostic refusal(std::string_view message, SourceSpan span) {
  return Diagnostic::error(std::string(message)).with_span(span);
}

// The `this`s a function's body reads as its own: those of its arrows too, not those of the
// functions, classes and accessors inside it (each is looked at as the walk enters it).
class OwnThis : public visit::SkipTypes<visit::Visit> {
 public:
  explicit OwnThis(std::vector<Diagnostic>& errors) : errors_(errors) {}
  void visit_this_expr(const ThisExpr& n) override {
    if (!n.span.is_dummy())
      errors_.push_back(refusal("`this` in a method of an object literal cannot be written as ArkTS, which reads `this` "
                                "in the members of a class only; make the object an instance of a class",
                                n.span));
  }
  void visit_function(const Function&) override {}
  void visit_class(const Class&) override {}
  void visit_getter_prop(const GetterProp&) override {}
  void visit_setter_prop(const SetterProp&) override {}

 private:
  std::vector<Diagnostic>& errors_;
};

// Starts at the body's block, so the skipping overrides apply only to what is nested in it. A
// function without a body has nothing to report.
void refuse_own_this(const Opt<BlockStmt>& body, std::vector<Diagnostic>& errors) {
  if (!body) return;
  OwnThis walk(errors);
  walk.visit_block_stmt(*body);
}

}  // namespace

// `kEnterStmtKinds` lets in `for...of` and `for...in` alone, which is why the statement can be
// taken as a `ForInStmt` once the first test fails.
void ArkTsUnwritableForms::enter_stmt(Stmt& n) {
  if (auto* of = n.get_if<ForOfStmt>()) return lower_pair_loop_head(*of);
  const SourceSpan& at = n.as<ForInStmt>().span;
  if (!at.is_dummy())
    errors.push_back(refusal("a `for...in` loop cannot be written as ArkTS, which has no loop over an object's keys; "
                             "loop with `for...of` over `Object.keys` of it where its inherited keys do not matter",
                             at));
}

void ArkTsUnwritableForms::leave_stmt(Stmt& n) {
  const VarDecl* decl = nullptr;
  if (const auto* d = n.get_if<Decl>()) {
    if (const auto* v = d->get_if<Box<VarDecl>>()) decl = &**v;
  } else if (const auto* f = n.get_if<Box<ForStmt>>()) {
    const auto* init = (*f)->init ? (*f)->init->get_if<Box<VarDecl>>() : nullptr;
    if (init) decl = &**init;
  } else if (const auto* in = n.get_if<ForInStmt>()) {
    decl = head_declaration(in->left);
  } else if (const auto* of = n.get_if<ForOfStmt>()) {
    decl = head_declaration(of->left);
  }
  if (decl && is_source_var(*decl)) source_var_ = true;
}

// Skipping the children leaves one error per destructuring: `[a, [b]]` is refused once, at the
// outer pattern. A pattern with a dummy span is entered instead, so that a source pattern inside
// it is still found.
visit::Flow ArkTsUnwritableForms::enter_array_pat(ArrayPat& n) {
  if (n.span.is_dummy()) return visit::Flow::Descend;
  errors.push_back(refusal("an array destructuring pattern cannot be written as ArkTS; bind its elements one by one", n.span));
  return visit::Flow::Skip;
}

visit::Flow ArkTsUnwritableForms::enter_object_pat(ObjectPat& n) {
  if (n.span.is_dummy()) return visit::Flow::Descend;
  errors.push_back(refusal("an object destructuring pattern cannot be written as ArkTS; bind its members one by one", n.span));
  return visit::Flow::Skip;
}

// Descending after the check reports no `this` twice: `OwnThis` stops at nested functions and
// accessors, and the walk checks those of nested object literals when it reaches them.
visit::Flow ArkTsUnwritableForms::enter_method_prop(MethodProp& n) {
  refuse_own_this(n.function->body, errors);
  return visit::Flow::Descend;
}

visit::Flow ArkTsUnwritableForms::enter_getter_prop(GetterProp& n) {
  refuse_own_this(n.body, errors);
  return visit::Flow::Descend;
}

visit::Flow ArkTsUnwritableForms::enter_setter_prop(SetterProp& n) {
  refuse_own_this(n.body, errors);
  return visit::Flow::Descend;
}

visit::Flow ArkTsTypeLiterals::enter_ts_type_alias_decl(TsTypeAliasDecl& n) {
  alias_literal_ = n.type_ann->get_if<TsTypeLit>();
  return visit::Flow::Descend;
}

visit::Flow ArkTsTypeLiterals::enter_ts_type_lit(TsTypeLit& n) {
  // The exchange runs first, so the alias exempts one literal at most. In `type A = { x: { y:
  // number } }` the outer literal matches and clears the pointer, and the inner one is refused.
  if (&n == std::exchange(alias_literal_, nullptr) || n.span.is_dummy()) return visit::Flow::Descend;
  errors.push_back(refusal("an object type literal cannot be written as ArkTS; name the type with an interface or a type alias",
                           n.span));
  return visit::Flow::Skip;
}

// The exchange also resets the flag, so a later item list is looked at only if it brings a `var`
// of its own.
void ArkTsUnwritableForms::leave_module_items(List<ModuleItem>& n) {
  if (!std::exchange(source_var_, false)) return;
  for (auto& e : transforms::refuse_vars_read_outside_their_block(n, "ArkTS")) errors.push_back(std::move(e));
}

std::vector<Diagnostic> refuse_forms_without_arkts_text(List<ModuleItem>& items) {
  ArkTsUnwritableForms walk;
  visit::visit_mut_with(items, walk);
  return std::move(walk.errors);
}

}  // namespace zek::arkts
