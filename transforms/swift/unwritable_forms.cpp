#include "transforms/swift/unwritable_forms.h"

#include <string_view>
#include <utility>
#include <vector>

#include <absl/container/flat_hash_set.h>
#include <fmt/format.h>

#include "transforms/common/bare_temporaries.h"
#include "transforms/common/block_vars.h"
#include "transforms/common/bound_names.h"
#include "transforms/common/generic_function_values.h"
#include "transforms/common/unoffered_globals.h"
#include "transforms/swift/markers.h"
#include "transforms/swift/protocol_members.h"
#include "transforms/swift/truth_tests.h"
#include "utils/case_and_path.h"
#include "utils/module_idents.h"
#include "visit/visitors.h"
#include "utils/expr_predicates.h"

namespace zek::swift {

using namespace zek::ast;

namespace {

// A node a pass made, standing at no place of the source.
bool at_no_place(SourceSpan span) { return span.is_dummy(); }

// The temporary a compound assignment's expansion keeps the target's object in,
// (_ref = o.a).b = _ref.b ?? 1: an assignment of no place in the source.
const Expr* made_assignment_in_target(const AssignExpr& a) {
  const auto* target = a.left.get_if<Box<Expr>>();
  const auto* m = target ? (*target)->get_if<MemberExpr>() : nullptr;
  if (!m) return nullptr;
  const Expr& obj = utils::without_parens(*m->obj);
  const auto* inner = obj.get_if<AssignExpr>();
  if (inner && at_no_place(inner->span)) return &obj;
  if (const auto* key = m->prop.get_if<ComputedPropName>()) {
    const Expr& k = utils::without_parens(*key->expr);
    if (const auto* ka = k.get_if<AssignExpr>(); ka && at_no_place(ka->span)) return &k;
  }
  return nullptr;
}

// The expansion of a compound assignment whose key has effects, _ref[_ref1] = _ref[_ref1] || 2
// after var _ref = xs: in Swift the temporary would be a copy of an array (a value), so the
// write would not reach the source's array.
bool writes_element_of_made_copy(const AssignExpr& a) {
  const auto* target = a.left.get_if<Box<Expr>>();
  const auto* m = target ? (*target)->get_if<MemberExpr>() : nullptr;
  if (!m || !m->prop.is<ComputedPropName>()) return false;
  const auto* obj = m->obj->get_if<Ident>();
  return obj && at_no_place(obj->span);
}

// `null` or `undefined`, which Swift writes as nil.
bool is_absent(const Expr& e) {
  const auto* l = e.get_if<Lit>();
  const auto* id = e.get_if<Ident>();
  return (l && l->is<Null>()) || (id && id->sym.str() == "undefined");
}

bool is_voided_value(const Expr& e) {
  const auto* u = e.get_if<UnaryExpr>();
  return u && u->op == UnaryOperator::Void && !u->arg->is<Lit>();
}

// A module name of Swift: identifiers joined by dots.
bool is_swift_module_path(std::string_view src) {
  bool at_start = true;
  for (const char ch : src) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '.') {
      if (at_start) return false;
      at_start = true;
      continue;
    }
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c >= 0x80;
    if (!letter && !(!at_start && c >= '0' && c <= '9')) return false;
    at_start = false;
  }
  return !at_start;
}

bool is_relative_source(std::string_view src) {
  return src.starts_with("./") || src.starts_with("../") || src == "." || src == ".." || src.starts_with("@/") ||
         src.starts_with("/");
}

// The variables declared with neither a type nor a value (transforms::UntypedDeclarations)
// are read on the way, into `untyped`, in the order that walk meets them: where this walk
// leaves some of a node out, that walk reads the node.
class UnwritableForms : public visit::Visit {
 public:
  std::vector<Diagnostic> errors;
  std::vector<Diagnostic> untyped;
  // Whether the module declares a `var` of the source, whose reads are then checked.
  bool declares_source_var = false;
  // Whether a class implementing an interface was met.
  bool implements_interface = false;
  // The tests of values and the `&&` and `||` met, written once the walk is done.
  TruthTests truth;
  // The globals read that Swift and its runtime offer none of, refused once the walk is done
  // where no form is refused.
  transforms::UnofferedGlobalReads globals{transforms::GlobalsRoad::Swift};

  static constexpr std::uint64_t kLeaveExprKinds = visit::kinds_of<Expr, Ident, MemberExpr>();
  void leave_expr(const Expr& e) override { globals.leave_expr(e); }
  void visit_prop(const Prop& n) override {
    globals.prop(n);
    visit::visit_children_with(n, *this);
  }

  // The tests of ifs and loops, and the statements of an expression, on the way in.
  static constexpr std::uint64_t kEnterStmtKinds = visit::kinds_of<Stmt, IfStmt, WhileStmt, DoWhileStmt, ExprStmt>();
  void enter_stmt(const Stmt& s) override {
    switch (s.kind()) {
      case Stmt::Kind::If: return truth.if_test(s.as<IfStmt>());
      case Stmt::Kind::While: return truth.condition(*s.as<WhileStmt>().test, false);
      case Stmt::Kind::DoWhile: return truth.condition(*s.as<DoWhileStmt>().test, false);
      case Stmt::Kind::Expr: return truth.statement(s);
      default: return;
    }
  }

  // The statements of a block, of a switch case and of the module, before them: an early exit
  // guards those after it.
  void visit_block_stmt(const BlockStmt& n) override {
    truth.statements(n.stmts);
    visit::visit_children_with(n, *this);
  }
  void visit_module(const Module& n) override {
    truth.statements(n.body);
    visit::visit_children_with(n, *this);
  }
  void visit_switch_case(const SwitchCase& n) override {
    truth.statements(n.cons);
    visit::visit_children_with(n, *this);
  }

  void visit_var_decl(const VarDecl& n) override {
    if (n.kind == VarDeclKind::Var && !n.declare && !n.span.is_dummy()) declares_source_var = true;
    if (!untyped_read_ && &n != loop_head_) transforms::refuse_untyped_variables(n, "Swift", untyped);
    visit::visit_children_with(n, *this);
  }
  void visit_for_in_stmt(const ForInStmt& n) override {
    loop_head_ = transforms::loop_head_declaration(n.left);
    visit::visit_children_with(n, *this);
  }

  // A sequence or a voided value whose result nothing reads is written as statements.
  void visit_expr_stmt(const ExprStmt& n) override { statement_expr(*n.expr); }
  void visit_return_stmt(const ReturnStmt& n) override {
    if (!n.arg) return;
    if (!results_.empty() && transforms::gives_no_function_type(*results_.back())) untyped_value(**n.arg);
    if (!results_.empty() && *results_.back()) {
      truth.typed_place(**n.arg, &*(**results_.back())->type_ann);
      truth.returned(**n.arg, *(**results_.back())->type_ann);
      if (is_absent(**n.arg)) truth.absent_returned(**n.arg, *(**results_.back())->type_ann);
    }
    const Expr& bare = utils::without_parens(**n.arg);
    if (const auto* seq = bare.get_if<SeqExpr>(); seq && !seq->exprs.empty()) {
      for (size_t i = 0; i + 1 < seq->exprs.size(); ++i) statement_expr(*seq->exprs[i]);
      return visit::visit_with(*seq->exprs.back(), *this);
    }
    if (is_voided_value(bare)) return visit::visit_with(*bare.as<UnaryExpr>().arg, *this);
    visit::visit_with(**n.arg, *this);
  }
  // Swift writes the name `undefined` as nil wherever it stands, so a binding of that name
  // would be declared as `nil`, which names nothing.
  void visit_binding_ident(const BindingIdent& n) override {
    if (n.id.sym.str() == "undefined") refuse("a binding named `undefined`", n.id.span);
    if (n.id.optional) truth.optional_binding(n);
    declared_type(n.type_ann);
    visit::visit_children_with(n, *this);
  }
  void visit_fn_decl(const FnDecl& n) override {
    if (n.ident.sym.str() == "undefined") refuse("a binding named `undefined`", n.ident.span);
    if (transforms::is_generic_fn_decl(n)) generic_functions_.insert(n.ident.sym);
    truth.enter_this(nullptr);
    visit::visit_children_with(n, *this);
    truth.leave_this();
  }
  // The places where a value is given no function type: a generic function read there is refused.
  void visit_var_declarator(const VarDeclarator& n) override {
    const auto* name = n.name.get_if<BindingIdent>();
    if (name && n.init && transforms::gives_no_function_type(name->type_ann)) untyped_value(**n.init);
    if (name && n.init) truth.typed_place(**n.init, name->type_ann ? &*(*name->type_ann)->type_ann : nullptr);
    if (name && name->type_ann && n.init && is_absent(**n.init)) truth.starts_absent(*(*name->type_ann)->type_ann);
    visit::visit_children_with(n, *this);
  }
  void visit_class_prop(const ClassProp& n) override {
    if (n.value && transforms::gives_no_function_type(n.type_ann)) untyped_value(**n.value);
    if (n.value) truth.typed_place(**n.value, n.type_ann ? &*(*n.type_ann)->type_ann : nullptr, n.is_optional);
    if (!types_kept_) truth.optional_member(n);
    if (n.is_optional && n.type_ann) truth.optional_type_met(*(*n.type_ann)->type_ann);
    if (n.type_ann && n.value && is_absent(**n.value)) truth.starts_absent(*(*n.type_ann)->type_ann, !types_kept_);
    declared_type(n.type_ann);
    visit::visit_children_with(n, *this);
  }
  // The names read as values of no function type whose only binding in `module` is a generic
  // function declaration: each is refused.
  void refuse_generic_function_values(const Module& module) {
    if (untyped_values_.empty() || generic_functions_.empty()) return;
    std::vector<const Ident*> generic;
    for (const Ident* id : untyped_values_)
      if (generic_functions_.contains(id->sym)) generic.push_back(id);
    if (generic.empty()) return;
    const transforms::BoundNames bound = transforms::collect_bound_names(module.body);
    for (const Ident* id : generic) {
      auto fns = bound.functions.find(id->sym);
      if (fns == bound.functions.end() || fns->second != 1 || bound.others.contains(id->sym) ||
          bound.classes.contains(id->sym) || bound.enums.contains(id->sym) || bound.namespaces.contains(id->sym))
        continue;
      errors.push_back(transforms::generic_function_value_refused(id->sym.str(), "Swift", id->span));
    }
  }
  void visit_seq_expr(const SeqExpr& n) override {
    refuse("a comma sequence used as a value", n.span);
    visit::visit_children_with(n, *this);
  }
  void visit_static_block(const StaticBlock& n) override {
    refuse("a class static block", n.span);
    visit::visit_children_with(n, *this);
  }
  // Operators, calls and optional calls are looked at on the way in: the hook keeps long chains
  // of them in one activation.
  static constexpr std::uint64_t kEnterExprKinds =
      visit::kinds_of<Expr, BinExpr, CallExpr, UnaryExpr, OptChainExpr, MemberExpr, NewExpr, TsAsExpr, CondExpr, ParenExpr,
                      Tpl>();
  void enter_expr(const Expr& e) override {
    switch (e.kind()) {
      case Expr::Kind::Bin:
        switch (e.as<BinExpr>().op) {
          case BinaryOperator::In: return refuse("the `in` operator", e.as<BinExpr>().span);
          case BinaryOperator::InstanceOf: return typed_name(*e.as<BinExpr>().right);
          case BinaryOperator::LogicalAnd:
          case BinaryOperator::LogicalOr: return truth.logical(e);
          case BinaryOperator::NullishCoalescing: return truth.typed_place(*e.as<BinExpr>().left, nullptr);
          default: return;
        }
      case Expr::Kind::Cond: return truth.conditional(e.as<CondExpr>());
      case Expr::Kind::Paren: return truth.parentheses(e);
      case Expr::Kind::Tpl: return truth.template_literal(e.as<Tpl>());
      case Expr::Kind::Member: return typed_name(*e.as<MemberExpr>().obj);
      case Expr::Kind::New: return typed_name(*e.as<NewExpr>().callee);
      // A cast of the source (Swift's `as!`, not one a pass made) gives nothing to infer from.
      case Expr::Kind::TsAs:
        if (!e.as<TsAsExpr>().span.is_dummy()) untyped_value(*e.as<TsAsExpr>().expr);
        return;
      case Expr::Kind::Call: {
        // A labelled argument whose value is an assignment: Swift's assignment gives no value.
        const CallExpr& n = e.as<CallExpr>();
        if (const auto* callee = n.callee.get_if<Box<Expr>>()) {
          typed_name(**callee);
          if (const auto* name = (*callee)->get_if<Ident>())
            for (size_t i = 0; i < n.args.size() && !n.args[i].spread; ++i) truth.argument(*n.args[i].expr, *name, i);
        }
        if (is_zekios_call(n, "argumentLabel") && n.args.size() == 2) {
          const Expr& value = utils::without_parens(*n.args[1].expr);
          if (value.is<AssignExpr>() || is_zekios_call(value, "argumentLabel"))
            refuse("an assignment used as the value of a labelled argument", n.span);
          // Refused once, as the labelled argument's value.
          if (const auto* a = value.get_if<AssignExpr>()) return label_values_.push_back(a);
        }
        return refuse_spread_args(n.args);
      }
      case Expr::Kind::OptChain:
        if (const auto* call = e.as<OptChainExpr>().base->get_if<OptCall>()) {
          typed_name(*call->callee);
          refuse_spread_args(call->args);
        } else if (const auto* member = e.as<OptChainExpr>().base->get_if<MemberExpr>()) {
          typed_name(*member->obj);
        }
        return;
      case Expr::Kind::Unary: {
        const UnaryExpr& n = e.as<UnaryExpr>();
        if (n.op == UnaryOperator::Delete) refuse("`delete`", n.span);
        if (n.op == UnaryOperator::Void && !n.arg->is<Lit>()) refuse("`void` used as a value", n.span);
        if (n.op == UnaryOperator::Bang) truth.condition(*n.arg, true);
        return;
      }
      default: return;
    }
  }
  // A generic type given its arguments is read where a type stands (`Array<Int>(...)`,
  // `Box<Int>.make()`, the type an `instanceof` tests); anywhere else the value would be a
  // generic function specialised by hand, which Swift does not allow.
  void visit_ts_instantiation(const TsInstantiation& n) override {
    if (typed_names_.empty() || typed_names_.erase(&n) == 0)
      refuse("an instantiation expression (type arguments without a call)", n.span);
    visit::visit_children_with(n, *this);
  }
  // Swift's closures take no type parameters; a function declared with a name does.
  void refuse_generic_closure(const Opt<Box<TsTypeParamDecl>>& type_params, std::string_view what) {
    if (type_params && !(*type_params)->params.empty())
      refuse_text(fmt::format("{} cannot be written as Swift, whose closures take no type parameters; declare the "
                              "function with a name",
                              what),
                  (*type_params)->span);
  }
  // Swift's `self` names an instance inside a type alone: at the top of a file, in its
  // functions and in the closures of its values, `this` would name nothing.
  void visit_this_expr(const ThisExpr& n) override {
    if (enclosing_classes_ == 0) refuse("`this` outside a class", n.span);
  }
  void visit_class(const Class& n) override {
    ++enclosing_classes_;
    if (!n.implements.empty()) implements_interface = true;
    const bool kept = std::exchange(types_kept_, types_kept_ || TruthTests::reads_json_as_declared(n));
    truth.enter_this(&n);
    visit::visit_children_with(n, *this);
    truth.leave_this();
    types_kept_ = kept;
    --enclosing_classes_;
  }
  void visit_ts_interface_decl(const TsInterfaceDecl& n) override {
    globals.declared_type(n.id);
    visit::visit_children_with(n, *this);
  }
  void visit_ts_property_signature(const TsPropertySignature& n) override {
    if (n.params.empty() && !n.type_params) {
      truth.optional_member(n);
      declared_type(n.type_ann);
    }
    visit::visit_children_with(n, *this);
  }
  void visit_ts_type_alias_decl(const TsTypeAliasDecl& n) override {
    globals.declared_type(n.id);
    if (const auto* o = n.type_ann->get_if<TsOptionalType>()) {
      truth.optional_type(*n.type_ann);
      truth.optional_type_met(*o->type_ann);
    } else if (const auto* a = n.type_ann->get_if<TsArrayType>()) {
      nested_type(*a->elem_type);
    }
    visit::visit_children_with(n, *this);
  }
  // A static method's `this` is the class itself, whose instance members it does not read.
  void visit_class_method(const ClassMethod& n) override {
    if (!n.is_static) return visit::visit_children_with(n, *this);
    truth.enter_this(nullptr);
    visit::visit_children_with(n, *this);
    truth.leave_this();
  }
  void visit_big_int(const BigInt& n) override { refuse("a BigInt literal", n.span); }
  void visit_debugger_stmt(const DebuggerStmt& n) override { refuse("a `debugger` statement", n.span); }
  void visit_private_name(const PrivateName& n) override {
    refuse(fmt::format("the private name `#{}`", n.id.sym.str()), n.span);
  }
  void visit_jsx_element(const JSXElement& n) override {
    refuse("JSX", n.span);
    read_untyped(n);
  }
  void visit_jsx_fragment(const JSXFragment& n) override {
    refuse("JSX", n.span);
    read_untyped(n);
  }
  void visit_object_lit(const ObjectLit& n) override {
    for (const auto& item : n.props)
      if (const auto* s = item.get_if<SpreadElement>()) refuse("a spread in an object literal", s->dot3_token);
    visit::visit_children_with(n, *this);
  }
  void visit_arrow_expr(const ArrowExpr& n) override {
    if (transforms::gives_no_function_type(n.return_type)) {
      // The value of an expression body, or of the return a pass made of it (which the walk
      // below takes as the value, not as a return).
      const auto* block = n.body->get_if<BlockStmt>();
      const auto* made = block && block->stmts.size() == 1 ? block->stmts[0].get_if<ReturnStmt>() : nullptr;
      if (const auto* value = n.body->get_if<Box<Expr>>()) untyped_value(**value);
      else if (made && made->arg && at_no_place(made->span)) untyped_value(**made->arg);
    }
    const auto* value = n.body->get_if<Box<Expr>>();
    if (value && n.return_type) truth.typed_place(**value, &*(*n.return_type)->type_ann);
    results_.push_back(&n.return_type);
    declared_type(n.return_type);
    walk_arrow(n);
    results_.pop_back();
  }
  // A closure's parameters take no default values; a function declaration's do.
  void walk_arrow(const ArrowExpr& n) {
    refuse_generic_closure(n.type_params, "a generic arrow function");
    for (const auto& p : n.params)
      if (const auto* a = p.get_if<AssignPat>()) refuse("a default value of a closure parameter", a->span);
    // A closure whose body is one expression (as the source wrote it, or the return made of
    // it) gives nothing when that is an assignment: Swift infers a closure of no result.
    const Expr* body = nullptr;
    if (const auto* e = n.body->get_if<Box<Expr>>()) body = e->get();
    const auto* block = n.body->get_if<BlockStmt>();
    const auto* kw = n.return_type ? (*n.return_type)->type_ann->get_if<TsKeywordType>() : nullptr;
    if (block && block->stmts.size() == 1 && (!n.return_type || (kw && kw->kind == TsKeywordKind::TsVoidKeyword))) {
      const auto* r = block->stmts[0].get_if<ReturnStmt>();
      if (r && r->arg && at_no_place(r->span)) body = r->arg->get();
    }
    if (!body) return visit::visit_children_with(n, *this);
    for (const auto& p : n.params) visit::visit_with(p, *this);
    statement_expr(*body);
  }
  void visit_for_stmt(const ForStmt& n) override {
    if (n.init) {
      if (const auto* e = n.init->get_if<Box<Expr>>()) statement_expr(**e);
      else visit::visit_with(*n.init, *this);
    }
    if (n.test) {
      truth.condition(**n.test, false);
      visit::visit_with(**n.test, *this);
    }
    if (n.update) statement_expr(**n.update);
    visit::visit_with(*n.body, *this);
  }
  // A Swift assignment gives no value: one is written only as a statement of its own.
  void visit_assign_expr(const AssignExpr& n) override {
    if (!label_values_.empty() && label_values_.back() == &n) {
      label_values_.pop_back();
      return visit::visit_children_with(n, *this);
    }
    if (const Expr* made = made_assignment_in_target(n)) {
      refuse_text("a compound assignment whose target's object is computed cannot be written as Swift; keep the "
                  "object in a constant first",
                  n.span);
      read_untyped(n);
      ++untyped_read_;
      visit::visit_with(*made->as<AssignExpr>().right, *this);
      visit::visit_with(*n.right, *this);
      --untyped_read_;
      return;
    }
    refuse("an assignment used as a value", n.span);
    visit::visit_children_with(n, *this);
  }
  void visit_fn_expr(const FnExpr& n) override {
    refuse_generic_closure(n.function->type_params, "a generic function expression");
    for (const auto& p : n.function->params)
      if (const auto* a = p.pat.get_if<AssignPat>()) refuse("a default value of a closure parameter", a->span);
    truth.enter_this(nullptr);
    visit::visit_children_with(n, *this);
    truth.leave_this();
  }
  void visit_export_default_decl(const ExportDefaultDecl& n) override {
    // Printed as a function declaration.
    if (const auto* fn = n.decl.get_if<FnExpr>()) {
      if (!fn->ident) refuse("a default-exported function without a name", n.span);
      return visit::visit_children_with(*fn, *this);
    }
    if (const auto* c = n.decl.get_if<ClassExpr>(); c && !c->ident) refuse("a default-exported class without a name", n.span);
    visit::visit_children_with(n, *this);
  }
  void visit_new_expr(const NewExpr& n) override {
    if (n.args) refuse_spread_args(*n.args);
    visit::visit_children_with(n, *this);
  }
  void visit_meta_prop_expr(const MetaPropExpr& n) override {
    refuse(n.kind == MetaPropName::NewTarget ? "`new.target`" : "`import.meta`", n.span);
  }
  void visit_ts_indexed_access_type(const TsIndexedAccessType& n) override {
    refuse("an indexed access type", n.span);
    visit::visit_children_with(n, *this);
  }
  void visit_ts_method_signature(const TsMethodSignature& n) override {
    // Swift's protocols have optional requirements only when Objective-C sees them.
    if (n.optional) refuse("an optional method signature", n.span);
    visit::visit_children_with(n, *this);
  }
  void visit_ts_fn_or_constructor_type(const TsFnOrConstructorType& n) override {
    if (const auto* c = n.get_if<TsConstructorType>()) refuse("a constructor type", c->span);
    else if (n.as<TsFnType>().type_params) refuse("a generic function type", n.as<TsFnType>().span);
    visit::visit_children_with(n, *this);
  }
  void visit_ts_import_type(const TsImportType& n) override {
    refuse("an import type", n.span);
    visit::visit_children_with(n, *this);
  }
  // A value of a type parameter's type may be of any type.
  void visit_ts_type_param_decl(const TsTypeParamDecl& n) override {
    for (const auto& p : n.params) {
      truth.type_param(p.name);
      globals.declared_type(p.name);
    }
    visit::visit_children_with(n, *this);
  }
  void visit_ts_keyword_type(const TsKeywordType& n) override {
    if (n.kind == TsKeywordKind::TsBigIntKeyword) refuse("the type `bigint`", n.span);
  }
  void visit_ts_call_signature_decl(const TsCallSignatureDecl& n) override {
    refuse("a call signature", n.span);
    visit::visit_children_with(n, *this);
  }
  void visit_ts_construct_signature_decl(const TsConstructSignatureDecl& n) override {
    refuse("a construct signature", n.span);
    visit::visit_children_with(n, *this);
  }
  void visit_ts_type_ref(const TsTypeRef& n) override {
    const auto* id = n.type_name.get_if<Ident>();
    if (id && id->sym.str() == "SwiftExistentialType") {
      const auto* args = n.type_params ? &(*n.type_params)->params : nullptr;
      const TsType* first = args && !args->empty() ? (*args)[0].get() : nullptr;
      const auto* word = first ? first->get_if<TsTypeRef>() : nullptr;
      const auto* word_id = word && !word->type_params ? word->type_name.get_if<Ident>() : nullptr;
      const bool keyword = first && (first->is<TsKeywordType>() || args->size() == 1 ||
                                     (word_id && (word_id->sym.str() == "some" || word_id->sym.str() == "any")));
      if (!keyword) refuse("a SwiftExistentialType without a type, or whose first type is no `any` or `some`", n.span);
    }
    // A type naming a global that Swift lacks is refused as a read of it is.
    globals.type_ref(n);
    if (n.type_params && !types_kept_)
      for (const Box<TsType>& arg : (*n.type_params)->params) nested_type(*arg);
    visit::visit_children_with(n, *this);
  }
  void visit_import_decl(const ImportDecl& n) override {
    const std::string_view src = n.src->value.str();
    // A source that would end the import line is the printer's to refuse.
    if (!is_swift_module_path(src) && utils::pastes_as_module_name(src)) {
      if (is_relative_source(src))
        refuse_text(fmt::format("the import of \"{}\", a file of the program, cannot be written as Swift: a single "
                                "Swift file imports modules alone (a bundle resolves the program's files)",
                                src),
                    n.src->span);
      else
        refuse_text(fmt::format("import source \"{}\" cannot be written as a Swift module name", src), n.src->span);
    }
    visit::visit_children_with(n, *this);
  }

  void visit_function(const Function& n) override {
    if (n.is_generator) refuse("a generator function", n.span);
    results_.push_back(&n.return_type);
    declared_type(n.return_type);
    visit::visit_children_with(n, *this);
    results_.pop_back();
  }
  void visit_yield_expr(const YieldExpr& n) override {
    refuse("`yield`", n.span);
    visit::visit_children_with(n, *this);
  }
  void visit_for_of_stmt(const ForOfStmt& n) override {
    if (n.is_await) refuse("`for await`", n.span);
    loop_head_ = transforms::loop_head_declaration(n.left);
    visit::visit_children_with(n, *this);
  }
  void visit_array_lit(const ArrayLit& n) override {
    for (const auto& e : n.elems) {
      if (e) continue;
      refuse("an array literal with a hole", n.span);
      break;
    }
    visit::visit_children_with(n, *this);
  }

 private:
  // The values of labelled arguments that are assignments, refused as such: the walk enters
  // each after its call, innermost last.
  std::vector<const AssignExpr*> label_values_;
  // Instantiation expressions about to be walked where a type stands; each leaves the set as
  // it is met.
  absl::flat_hash_set<const TsInstantiation*> typed_names_;
  void typed_name(const Expr& e) {
    if (const auto* inst = e.get_if<TsInstantiation>()) typed_names_.insert(inst);
  }
  const VarDecl* loop_head_ = nullptr;
  // The classes being walked: inside one, `this` has a Swift text.
  int enclosing_classes_ = 0;
  // A declared type (of a binding, a property, a member or a result) made optional, which the
  // truth tests make the alias alone where it names one holding no value already.
  // An optional boolean among them may be given a nil (see truth_tests.h); so may an element type
  // made optional (below).
  void declared_type(const Opt<Box<TsTypeAnn>>& ann) {
    if (!ann) return;
    const TsType& t = *(*ann)->type_ann;
    if (const auto* o = t.get_if<TsOptionalType>()) {
      truth.optional_type_met(*o->type_ann);
      if (!types_kept_) truth.optional_type(t);
    } else if (const auto* a = t.get_if<TsArrayType>(); a && !types_kept_) {
      nested_type(*a->elem_type);
    }
  }
  // A type argument or the element type of a declared array made optional (`Array<H | null>`,
  // `(H | null)[]`), likewise:
  // the optional of an alias that holds no value already would be an optional of an optional, whose
  // nil inside is no nil to `==`.
  void nested_type(const TsType& t) {
    const TsType* at = &t;
    while (const auto* p = at->get_if<TsParenthesizedType>()) at = p->type_ann.get();
    if (at->is<TsOptionalType>()) truth.optional_type(*at);
  }
  // Whether the types of the class being walked stay as declared.
  bool types_kept_ = false;
  // The declared results of the functions being walked, innermost last; the names read where a
  // value is given no function type, and the names of the generic function declarations met.
  std::vector<const Opt<Box<TsTypeAnn>>*> results_;
  std::vector<const Ident*> untyped_values_;
  absl::flat_hash_set<Atom> generic_functions_;
  // The elements of an array literal and the values of an object literal there are given no
  // function type either (Swift's untyped literals are of `Any` elements).
  void untyped_value(const Expr& value) {
    const Expr& bare = utils::without_parens(value);
    if (const auto* id = bare.get_if<Ident>()) return untyped_values_.push_back(id);
    if (const auto* a = bare.get_if<ArrayLit>()) {
      for (const auto& e : a->elems)
        if (e && !e->spread) untyped_value(*e->expr);
    } else if (const auto* o = bare.get_if<ObjectLit>()) {
      for (const auto& item : o->props) {
        const auto* p = item.get_if<Box<Prop>>();
        if (const auto* kv = p ? (*p)->get_if<KeyValueProp>() : nullptr) untyped_value(*kv->value);
      }
    }
  }
  // Above zero in a node whose variables were read by a walk of their own.
  int untyped_read_ = 0;
  // The variables of a node this walk leaves some of out, read by a walk of their own.
  template <typename N>
  void read_untyped(const N& n) {
    if (untyped_read_) return;
    transforms::UntypedDeclarations walk("Swift");
    visit::visit_with(n, walk);
    for (auto& e : walk.errors) untyped.push_back(std::move(e));
  }
  // Swift passes no array as the separate arguments of a call: `...` there is a range.
  void refuse_spread_args(const List<ExprOrSpread>& args) {
    for (const auto& a : args)
      if (a.spread) refuse("a spread argument", *a.spread);
  }
  // The expression a statement evaluates for its effects alone.
  void statement_expr(const Expr& e) {
    const Expr& bare = utils::without_parens(e);
    if (const auto* seq = bare.get_if<SeqExpr>()) {
      for (const auto& x : seq->exprs) statement_expr(*x);
      return;
    }
    if (const auto* a = bare.get_if<AssignExpr>(); a && !made_assignment_in_target(*a)) {
      if (a->op == AssignOperator::Assign && is_absent(*a->right)) absent_assigned(*a);
      if (writes_element_of_made_copy(*a))
        refuse_text("a compound assignment to an element whose key has effects cannot be written as Swift: the "
                    "array would be copied first; keep the key in a constant first",
                    a->span);
      return visit::visit_children_with(*a, *this);
    }
    if (is_voided_value(bare)) return visit::visit_with(*bare.as<UnaryExpr>().arg, *this);
    visit::visit_with(e, *this);
  }
  // `x = null`, `this.m = undefined`: the target a name, or an expression (written as one or as a
  // pattern).
  void absent_assigned(const AssignExpr& a) {
    if (const auto* e = a.left.get_if<Box<Expr>>()) return truth.absent_assigned(*a.right, nullptr, &**e);
    const Pat& p = *a.left.as<Box<Pat>>();
    if (const auto* id = p.get_if<BindingIdent>()) return truth.absent_assigned(*a.right, &id->id, nullptr);
    if (const auto* e = p.get_if<Box<Expr>>()) truth.absent_assigned(*a.right, nullptr, &**e);
  }
  void refuse(std::string_view what, SourceSpan span) {
    refuse_text(fmt::format("{} cannot be written as Swift", what), span);
  }
  void refuse_text(std::string message, SourceSpan span) {
    errors.push_back(Diagnostic::error(std::move(message)).with_span(span));
  }
};

// The walk that also notes the source-map names on its way, as utils::ModuleIdentCollector
// would read them: every identifier outside type-level syntax, in the order of the walk. The
// walk rewrites nothing, and where it leaves a node's names unread it refuses the node, so a
// module it lets through has had every name noted.
class NamingForms final : public UnwritableForms {
 public:
  explicit NamingForms(utils::NamesByPos& names) : names_(names) {}

  void visit_ident(const Ident& n) override {
    if (types_ == 0) names_.add(n.span.lo, n.sym);
  }
#define ZEK_TYPE_LEVEL(Name, snake)                \
  void visit_##snake(const Name& n) override {     \
    ++types_;                                      \
    UnwritableForms::visit_##snake(n);             \
    --types_;                                      \
  }
  ZEK_SKIPPED_TYPE_NODES(ZEK_TYPE_LEVEL)
#undef ZEK_TYPE_LEVEL

 private:
  utils::NamesByPos& names_;
  // Above zero inside type-level syntax, whose names the map is not given.
  int types_ = 0;
};

// Through the walk's own type, which lets the walks know its defaults (see visit::prime_walk).
template <typename Walk>
std::vector<Diagnostic> refusals_of(Walk& walk, Module& module) {
  visit::visit_with(std::as_const(module), walk);
  walk.refuse_generic_function_values(module);
  if (walk.declares_source_var)
    for (auto& e : transforms::refuse_vars_read_outside_their_block(module.body, "Swift")) walk.errors.push_back(std::move(e));
  for (auto& e : walk.untyped) walk.errors.push_back(std::move(e));
  if (walk.implements_interface) declare_optional_requirements(module, walk.truth);
  for (auto& e : walk.truth.write(module)) walk.errors.push_back(std::move(e));
  if (walk.errors.empty() && !walk.globals.empty())
    walk.errors = walk.globals.refusals(transforms::collect_bound_names(module.body));
  return std::move(walk.errors);
}

}  // namespace

std::vector<Diagnostic> refuse_forms_without_swift_text(Module& module) {
  UnwritableForms walk;
  return refusals_of(walk, module);
}

std::vector<Diagnostic> refuse_forms_without_swift_text(Module& module, utils::NamesByPos& names) {
  names.cover(module.span);
  NamingForms walk(names);
  return refusals_of(walk, module);
}

}  // namespace zek::swift
