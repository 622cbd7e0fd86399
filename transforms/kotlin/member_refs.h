#pragma once
// References to the members of the module's own classes and interfaces that Kotlin reads
// otherwise than the source does:
// - an optional call of a member that the module declares only as a method (`o.m?.(x)`) calls
//   it (`o.m(x)`): `?.invoke` applies to a value of function type, not to a method, and an
//   optional method of an interface has a default body that does nothing;
// - `this["k"]` (or `this[4]`) inside a class that declares the member "k" (or 4) reads the
//   member (`this.k`, a name Kotlin writes in backticks when it is no identifier): a class has
//   no index operator;
// - a function declaration read as a value, not called (`xs.sort(byLength)`), is a function
//   reference (`::byLength`): Kotlin reads a bare function name as nothing; a method read as
//   a value is one the same way on its receiver (`this.m` is `this::m`);
// - a class declaration without static members read as a value (returned, assigned, passed)
//   is its class reference (`A::class`): Kotlin reads the bare name of a class without a
//   companion object as nothing. Where the name is no value it stays (the class of `new`, a
//   callee, the object of a member access, a base class or heritage clause, the type of an
//   `instanceof` test, typeof's operand, a decorator, a default export), and so does the name
//   of a class with static members, which Kotlin reads as its companion object.
// A function reference has the function's `name` but none of the other members a function
// value has in the dialect (`f.call`, `f.bind`, a property set on it): reading one of those
// of a function or method read as a value is refused.
// The same walk refuses what no pass of this road lowers and Kotlin cannot read: destructuring
// patterns, generator functions and `yield`, `for await`, a top-level `await`, `delete`, BigInt
// literals, private `#` names, call and construct signatures, constructors of class expressions
// without a name, class members with computed names, default parameter values and type
// parameters of function expressions, instantiation expressions read as values, and generic
// functions read as values of no function type (transforms/common/generic_function_values.h).
// Each is reported where it stands, instead of printing invalid Kotlin. The calls of the
// library that Kotlin reads otherwise are written as it reads them on the way
// (transforms/kotlin/library_calls.h).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>

#include "ast/nodes.h"
#include "ast/span.h"
#include "common/diagnostics.h"
#include "transforms/common/bound_names.h"
#include "transforms/common/generic_function_values.h"
#include "transforms/kotlin/json_object_members.h"
#include "transforms/kotlin/library_calls.h"
#include "visit/visitors.h"

namespace zek::kotlin {

// The member names of the classes and interfaces a module declares at its top level.
struct ModuleMemberNames {
  explicit ModuleMemberNames(const ast::Module& module);
  // The same, the names that the module binds read already (transforms::collect_bound_names).
  ModuleMemberNames(const ast::Module& module, const transforms::BoundNames& bound);
  // The member names alone: the functions and classes follow from add_bound_names.
  static ModuleMemberNames members_of(const ast::Module& module);
  // The functions and classes, from the names that the module binds.
  void add_bound_names(const transforms::BoundNames& bound);
  absl::flat_hash_set<Atom> methods;     // names declared as methods
  absl::flat_hash_set<Atom> properties;  // names declared as properties or accessors
  // Names that one function declaration of the module binds and nothing else does (no
  // variable, parameter, class or import anywhere in it): every reference to them is one to
  // the function.
  absl::flat_hash_set<Atom> functions;
  // Those of them whose function has type parameters.
  absl::flat_hash_set<Atom> generic_functions;
  // Names that one class or enum declaration binds and nothing else does, of classes without
  // static members (a companion object): a reference to them as a value is one to the class.
  absl::flat_hash_set<Atom> classes;

 private:
  ModuleMemberNames() = default;
};

// The member names of a class (its methods, accessors and properties), read from it on the
// first lookup and kept for the others: the reads of `this.f` in a class of many methods
// search it once, not once each. A class of a few members is searched where it stands, which
// costs less than making the table.
class ClassMembers {
 public:
  explicit ClassMembers(const ast::Class& c) : class_(&c) {}
  // Whether the class declares a member (a method, accessor or property) named `name`.
  bool declares(const Atom& name) const;
  // Whether it declares `name` as an instance method and as nothing else.
  bool declares_method_only(const Atom& name) const;

 private:
  static constexpr size_t kSearchedInPlace = 8;
  const ast::Class* class_;
  // Per name, whether every member of that name is an instance method.
  mutable std::optional<absl::flat_hash_map<Atom, bool>> names_;
  const absl::flat_hash_map<Atom, bool>& names() const;
  // For a class of a few members: none when it declares no member `name`, else whether every
  // member of that name is an instance method.
  std::optional<bool> search(const Atom& name) const;
};

// The rewrite of one expression, on the way out of it; `enclosing` is the innermost class
// around it, if any (its members are looked up only for a this["k"] read). Returns the
// refusal of a this["k"] read whose name Kotlin text cannot spell as a member read; sets
// `rewrote` when it rewrote the expression.
std::optional<Diagnostic> rewrite_member_ref(ast::Expr& e, const ModuleMemberNames& module,
                                             const ClassMembers* enclosing, bool& rewrote);
// The rewrite of an expression read as a value (not called) that names a function of the
// module or a method: a function reference. Returns whether it made one.
bool rewrite_function_value(ast::Expr& e, const ModuleMemberNames& module, const ClassMembers* enclosing);
// The rewrite of an expression read as a value that names a class of the module without a
// companion object: its class reference. Returns whether it made one.
bool rewrite_class_value(ast::Expr& e, const ModuleMemberNames& module);
// The refusal of reading the member `name` (none: a computed one) of a function value, at `span`.
Diagnostic function_member_refused(const std::optional<Atom>& name, SourceSpan span);
Diagnostic destructuring_refused(const ast::ArrayPat& n);
Diagnostic destructuring_refused(const ast::ObjectPat& n);
// A construct that the Kotlin text has no form for, named by `what`, at `span`.
Diagnostic construct_refused(std::string_view what, SourceSpan span);
// The refusal of `&&` or `||` with an operand that is a string, number or null literal (or a
// template): Kotlin's take Booleans alone, where the dialect's give an operand back as it is.
std::optional<Diagnostic> logical_of_literal_refused(const ast::BinExpr& n);
// The refusal of a default parameter value of a function expression, at the parameter.
Diagnostic default_param_refused(SourceSpan span);
// The refusal of type parameters on a function without a name (`what`), at its type parameters.
Diagnostic generic_anonymous_refused(std::string_view what, SourceSpan span);
// Whether a class member's name is computed from an expression (a literal key is a name).
bool has_computed_name(const ast::ClassMember& m);
// The refusal of an enum member named like a property every Kotlin enum class of the road
// has (`value`, which the runtime's enum interfaces declare, and Kotlin's `name` and
// `ordinal`): the entry and the property would clash.
std::optional<Diagnostic> enum_member_refused(const ast::TsEnumMember& m);

// Uses of a name that have no Kotlin form where it names a class or enum of the module without
// a companion object, which is no value in Kotlin: `typeof` of it, and a member of it read by a
// computed key (`Color[1]`, an enum's name lookup).
enum class NameUse { kTypeOf, kComputedMember };
// The refusal of the use `use` of `name` at `span`, where `names` makes it one without a form.
// The variables of the module's top level that start with no value, refused into `errors`:
// Kotlin gives a top-level property none, where a nullable one starts as null (a definite one,
// assigned before it is read, is left as it is).
void refuse_unset_top_level_vars(const ast::Module& module, std::vector<Diagnostic>& errors);
std::optional<Diagnostic> name_use_refused(NameUse use, const Atom& name, SourceSpan span,
                                           const ModuleMemberNames& names);

// The pass written over the walk `Base` (SkipTypes<VisitMut> or a visitor derived from it that
// declares no kinds for leave_expr), so that a later walk can take its steps on the way; the
// arguments after the module are Base's.
template <typename Base>
class MemberRefsOver : public Base {
 public:
  static_assert(!requires { Base::kLeaveExprKinds; }, "the base's leave_expr kinds would be hidden");
  static constexpr std::uint64_t kLeaveExprKinds = visit::kinds_of<ast::Expr, ast::OptChainExpr, ast::MemberExpr,
                                                                   ast::Ident, ast::UnaryExpr, ast::YieldExpr,
                                                                   ast::AwaitExpr, ast::TsInstantiation>();
  static_assert(!requires { Base::kEnterExprKinds; }, "the base's enter_expr kinds would be hidden");
  static constexpr std::uint64_t kEnterExprKinds =
      visit::kinds_of<ast::Expr, ast::CallExpr, ast::NewExpr, ast::TaggedTpl, ast::OptChainExpr, ast::MemberExpr,
                      ast::BinExpr, ast::UnaryExpr, ast::TsInstantiation, ast::TsAsExpr>();

  // Reads the member names of the classes and interfaces the module declares at its top level.
  template <typename... A>
  explicit MemberRefsOver(const ast::Module& module, A&&... base_args)
      : Base(std::forward<A>(base_args)...), names_(module), module_(&module) {}
  // The same with the module's member names read already.
  template <typename... A>
  explicit MemberRefsOver(ModuleMemberNames names, A&&... base_args)
      : Base(std::forward<A>(base_args)...), names_(std::move(names)) {}
  // Reads the member names now; which names bind one function or class alone is known only
  // once the walk is over (a walk that reads the names the module binds on its way): the names
  // read as values are rewritten then, by rewrite_values_read().
  struct ValuesLater {};
  template <typename... A>
  MemberRefsOver(ValuesLater, const ast::Module& module, A&&... base_args)
      : Base(std::forward<A>(base_args)...),
        names_(ModuleMemberNames::members_of(module)),
        module_(&module),
        later_(true) {}
  // After a walk made so: the names read as values, rewritten in the order the walk left them,
  // as it would have rewritten them on its way. Nothing of the walk reads what these rewrites
  // change: a name read as a value is looked at again only by the member read around it,
  // which waits for it.
  // The names the walk has found bound so far, which only grow as it goes on: a name read as
  // a value that a variable, parameter or import binds already is no function or class of the
  // module at the end either, and is not kept for the rewrite after the walk.
  void read_values_against(const transforms::BoundNames& bound_so_far) { bound_so_far_ = &bound_so_far; }
  void rewrite_values_read(const transforms::BoundNames& bound) {
    names_.add_bound_names(bound);
    for (const ValueRead& v : values_read_) {
      refuse_generic_value(*v.expr, v.untyped);
      if (v.function && rewrite_function_value(*v.expr, names_, nullptr)) {
        rewrote_ = true;
        if (v.member_read >= 0)
          errors.push_back(function_member_refused(member_reads_[v.member_read].name, member_reads_[v.member_read].span));
      }
      if (v.class_value && rewrite_class_value(*v.expr, names_)) rewrote_ = true;
    }
    values_read_.clear();
    member_reads_.clear();
    library_calls_.rewrite_noted(bound, module_, names_, errors);
    rewrote_ = rewrote_ || library_calls_.rewrote();
    if (module_) json_members_.refuse(*module_, errors);
    refuse_noted_names();
    if (module_) refuse_unset_top_level_vars(*module_, errors);
  }
  // After a walk made without ValuesLater: the library calls noted on the way, rewritten by the
  // names the module binds.
  void rewrite_library_calls(const transforms::BoundNames& bound) {
    library_calls_.rewrite_noted(bound, module_, names_, errors);
    if (module_) json_members_.refuse(*module_, errors);
    refuse_noted_names();
    if (module_) refuse_unset_top_level_vars(*module_, errors);
  }
  // Whether an expression was rewritten, on the walk or after it: an optional call of a
  // method became a call, this["k"] a read of the member, a name or member read as a value a
  // function or class reference, a library call its Kotlin form.
  bool rewrote() const { return rewrote_; }
  void visit_mut_class(ast::Class& n) override {
    if (n.super_class) {
      keep_name(**n.super_class);
      // A supertype is no function value either, though a function of its name is declared
      // (an interface merged with a function).
      if ((*n.super_class)->is<ast::Ident>()) supertypes_.insert(n.super_class->get());
    }
    classes_.emplace_back(n);
    const bool generic = n.type_params && !(*n.type_params)->params.empty();
    generic_scopes_ += generic;
    Base::visit_mut_class(n);
    generic_scopes_ -= generic;
    classes_.pop_back();
  }
  // What a call calls is no value: the walk enters it right after the call.
  void enter_expr(ast::Expr& e) override {
    if (e.is<ast::CallExpr>() || e.is<ast::NewExpr>() || e.is<ast::TsAsExpr>())
      library_calls_.enter(e, generic_scopes_ > 0);
    if (auto* call = e.get_if<ast::CallExpr>()) {
      auto* callee = call->callee.get_if<ast::Box<ast::Expr>>();
      callee_ = callee ? callee->get() : nullptr;
      if (callee_) typed_name(*callee_);
    } else if (auto* n = e.get_if<ast::NewExpr>()) {
      callee_ = n->callee.get();
      typed_name(*callee_);
    } else if (auto* t = e.get_if<ast::TaggedTpl>()) {
      callee_ = t->tag.get();
    } else if (auto* chain = e.get_if<ast::OptChainExpr>()) {
      if (auto* call = chain->base->get_if<ast::OptCall>()) {
        callee_ = call->callee.get();
        typed_name(*callee_);
      } else if (auto* member = chain->base->get_if<ast::MemberExpr>()) {
        keep_name(*member->obj);
        read_member_of(*member);
      }
    } else if (auto* member = e.get_if<ast::MemberExpr>()) {
      keep_name(*member->obj);
      read_member_of(*member);
      if (member->obj->is<ast::ObjectOfCall>() || member->obj->is<ast::ParenExpr>())
        if (auto refused = json_members_.literal_member_refused(*member)) errors.push_back(std::move(*refused));
      if (const auto* id = member->obj->get_if<ast::Ident>(); id && member->prop.is<ast::ComputedPropName>())
        noted_names_.push_back({NameUse::kComputedMember, id->sym, member->span});
      if (member->obj->is<ast::Ident>() || member->obj->is<ast::ParenExpr>()) library_calls_.enter_member(e);
    } else if (auto* bin = e.get_if<ast::BinExpr>(); bin && bin->op == ast::BinaryOperator::InstanceOf) {
      keep_name(*bin->right);
      typed_name(*bin->right);
    } else if (bin && (bin->op == ast::BinaryOperator::LogicalAnd || bin->op == ast::BinaryOperator::LogicalOr)) {
      if (auto refused = logical_of_literal_refused(*bin)) errors.push_back(std::move(*refused));
    } else if (auto* unary = e.get_if<ast::UnaryExpr>(); unary && unary->op == ast::UnaryOperator::TypeOf) {
      keep_name(*unary->arg);
      if (const auto* id = unary->arg->get_if<ast::Ident>()) noted_names_.push_back({NameUse::kTypeOf, id->sym, id->span});
    } else if (auto* inst = e.get_if<ast::TsInstantiation>()) {
      // A class given type arguments is its type, not its class reference.
      keep_name(*inst->expr);
    } else if (auto* as = e.get_if<ast::TsAsExpr>(); as && !as->span.is_dummy()) {
      // A cast of the source (not one a pass made) gives Kotlin nothing to infer from.
      untyped_values_.note(*as->expr);
    }
  }
  void leave_expr(ast::Expr& e) override {
    Base::leave_expr(e);
    const ClassMembers* enclosing = classes_.empty() ? nullptr : &classes_.back();
    const bool kept = !kept_names_.empty() && kept_names_.erase(&e) > 0;
    const bool untyped = untyped_values_.take(e);
    std::optional<MemberRead> member_read;
    if (!member_objects_.empty()) {
      if (auto it = member_objects_.find(&e); it != member_objects_.end()) {
        member_read = std::move(it->second);
        member_objects_.erase(it);
      }
    }
    if (const auto* inst = e.get_if<ast::TsInstantiation>()) {
      // Type arguments stand where a type is read (what a call or `new` calls, the type an
      // `instanceof` tests); a generic function read as a value takes none in Kotlin.
      if (typed_names_.empty() || typed_names_.erase(&e) == 0)
        errors.push_back(construct_refused("an instantiation expression (type arguments without a call)", inst->span));
    } else if (const auto* u = e.get_if<ast::UnaryExpr>(); u && u->op == ast::UnaryOperator::Delete) {
      errors.push_back(construct_refused("`delete`", u->span));
    } else if (const auto* y = e.get_if<ast::YieldExpr>()) {
      errors.push_back(construct_refused("`yield`", y->span));
    } else if (const auto* a = e.get_if<ast::AwaitExpr>(); a && functions_ == 0) {
      // Kotlin suspends only inside a coroutine: a module's own code runs in none. One without
      // a place, which a bundle makes for the namespace of a module with its own, is told once.
      if (!a->span.is_dummy() || !top_level_await_refused_)
        errors.push_back(construct_refused("a top-level `await`", a->span));
      top_level_await_refused_ = true;
    } else if (auto refused = rewrite_member_ref(e, names_, enclosing, rewrote_)) {
      errors.push_back(std::move(*refused));
    } else if (&e != callee_ && decorators_ == 0) {
      const bool function = supertypes_.empty() || supertypes_.erase(&e) == 0;
      if (later_ && read_later(e, function, !kept, untyped, member_read)) return;
      refuse_generic_value(e, untyped);
      if (function && rewrite_function_value(e, names_, enclosing)) {
        rewrote_ = true;
        if (member_read) errors.push_back(function_member_refused(member_read->name, member_read->span));
      }
      if (!kept && rewrite_class_value(e, names_)) rewrote_ = true;
    }
  }
  void visit_mut_export_default_expr(ast::ExportDefaultExpr& n) override {
    keep_name(*n.expr);
    Base::visit_mut_export_default_expr(n);
  }
  void visit_mut_ts_expr_with_type_args(ast::TsExprWithTypeArgs& n) override {
    keep_name(*n.expr);
    if (n.expr->is<ast::Ident>()) supertypes_.insert(n.expr.get());
    Base::visit_mut_ts_expr_with_type_args(n);
  }
  void visit_mut_decorator(ast::Decorator& n) override {
    ++decorators_;
    Base::visit_mut_decorator(n);
    --decorators_;
  }
  void visit_mut_function(ast::Function& n) override {
    if (n.is_generator) errors.push_back(construct_refused("a generator function", n.span));
    ++functions_;
    for (const ast::Param& p : n.params) json_members_.note_binding(p.pat, nullptr, true);
    const bool generic = n.type_params && !(*n.type_params)->params.empty();
    generic_scopes_ += generic;
    results_.push_back(&n.return_type);
    Base::visit_mut_function(n);
    results_.pop_back();
    generic_scopes_ -= generic;
    --functions_;
  }
  // The places where a value is given no function type: a generic function read there is refused.
  void visit_mut_var_declarator(ast::VarDeclarator& n) override {
    const auto* name = n.name.get_if<ast::BindingIdent>();
    if (name && n.init && transforms::gives_no_function_type(name->type_ann)) untyped_values_.note(**n.init);
    json_members_.note_binding(n.name, n.init ? &**n.init : nullptr, functions_ > 0);
    Base::visit_mut_var_declarator(n);
  }
  void visit_mut_class_prop(ast::ClassProp& n) override {
    if (n.value && transforms::gives_no_function_type(n.type_ann)) untyped_values_.note(**n.value);
    Base::visit_mut_class_prop(n);
  }
  void visit_mut_return_stmt(ast::ReturnStmt& n) override {
    if (n.arg && !results_.empty() && transforms::gives_no_function_type(*results_.back()))
      untyped_values_.note(**n.arg);
    Base::visit_mut_return_stmt(n);
  }
  void visit_mut_arrow_body(ast::ArrowBody& n) override {
    const auto* value = n.get_if<ast::Box<ast::Expr>>();
    if (value && !results_.empty() && transforms::gives_no_function_type(*results_.back()))
      untyped_values_.note(**value);
    Base::visit_mut_arrow_body(n);
  }

  // Kotlin's anonymous functions take no default parameter values (a declared function does).
  void visit_mut_fn_expr(ast::FnExpr& n) override {
    refuse_generic_anonymous(n.function->type_params, "a generic function expression");
    for (const ast::Param& p : n.function->params)
      if (p.pat.is<ast::AssignPat>()) errors.push_back(default_param_refused(ast::span_of(p.pat)));
    Base::visit_mut_fn_expr(n);
  }
  void visit_mut_arrow_expr(ast::ArrowExpr& n) override {
    refuse_generic_anonymous(n.type_params, "a generic arrow function");
    for (const ast::Pat& p : n.params) {
      if (p.is<ast::AssignPat>()) errors.push_back(default_param_refused(ast::span_of(p)));
      json_members_.note_binding(p, nullptr, true);
    }
    ++functions_;
    results_.push_back(&n.return_type);
    Base::visit_mut_arrow_expr(n);
    results_.pop_back();
    --functions_;
  }
  void visit_mut_for_of_stmt(ast::ForOfStmt& n) override {
    if (n.is_await) errors.push_back(construct_refused("`for await`", n.span));
    Base::visit_mut_for_of_stmt(n);
  }
  void visit_mut_class_member(ast::ClassMember& n) override {
    if (has_computed_name(n)) errors.push_back(construct_refused("a class member with a computed name", ast::span_of(n)));
    Base::visit_mut_class_member(n);
  }
  void visit_mut_ts_enum_member(ast::TsEnumMember& n) override {
    if (auto refused = enum_member_refused(n)) errors.push_back(std::move(*refused));
    Base::visit_mut_ts_enum_member(n);
  }
  // A BigInt value has no Kotlin literal (`10n` is no number there); one as a member's key is
  // the key's text and stays.
  void visit_mut_lit(ast::Lit& n) override {
    if (const auto* big = n.get_if<ast::BigInt>()) errors.push_back(construct_refused("a BigInt literal", big->span));
    Base::visit_mut_lit(n);
  }
  // A Kotlin name has no `#`; a plain private member of that name could clash with a public one.
  void visit_mut_private_name(ast::PrivateName& n) override {
    errors.push_back(construct_refused("the private name `#" + std::string(n.id.sym.str()) + "`", n.span));
  }
  // A Kotlin interface declares neither a call nor a constructor of its values. Its other
  // members are types only: the walk goes no further in.
  void visit_mut_ts_interface_decl(ast::TsInterfaceDecl& n) override {
    for (const ast::TsInterfaceMember& m : n.body.body) {
      if (const auto* call = m.get_if<ast::TsCallSignatureDecl>())
        errors.push_back(construct_refused("a call signature", call->span));
      else if (const auto* made = m.get_if<ast::TsConstructSignatureDecl>())
        errors.push_back(construct_refused("a construct signature", made->span));
    }
  }
  // A class expression without a name is written as an object expression, which has no
  // constructor: one the source declares in it is refused where it stands.
  void visit_mut_class_expr(ast::ClassExpr& n) override {
    if (!n.ident)
      for (const ast::ClassMember& m : n.class_->body)
        if (const auto* c = m.get_if<ast::Box<ast::Constructor>>(); c && !(*c)->span.is_dummy())
          errors.push_back(construct_refused("a constructor of a class expression without a name", (*c)->span));
    Base::visit_mut_class_expr(n);
  }
  // A pattern refused is not walked into: the outermost one of a nest is reported once.
  void visit_mut_array_pat(ast::ArrayPat& n) override { errors.push_back(destructuring_refused(n)); }
  void visit_mut_object_pat(ast::ObjectPat& n) override { errors.push_back(destructuring_refused(n)); }

  std::vector<Diagnostic> errors;

 private:
  ModuleMemberNames names_;
  // The module walked, whose declared types tell a string's methods; none when not given.
  const ast::Module* module_ = nullptr;
  // The classes being walked, innermost last.
  std::vector<ClassMembers> classes_;
  // What the call entered last calls, and the decorators being walked (their names are no
  // values either).
  const ast::Expr* callee_ = nullptr;
  int decorators_ = 0;
  // The functions (of any form) being walked: an `await` outside all of them is the module's.
  int functions_ = 0;
  // The functions and classes with type parameters being walked.
  int generic_scopes_ = 0;
  LibraryCalls library_calls_;
  JsonObjectMembers json_members_;
  // The declared results of the functions being walked, innermost last, and the names read
  // where a value is given no function type.
  std::vector<const ast::Opt<ast::Box<ast::TsTypeAnn>>*> results_;
  transforms::UntypedFunctionValues untyped_values_;
  bool top_level_await_refused_ = false;
  // Bare names about to be walked where a class is no value; each leaves the set as it is met.
  absl::flat_hash_set<const ast::Expr*> kept_names_;
  // Bare names about to be walked as a supertype, which no function reference stands for.
  absl::flat_hash_set<const ast::Expr*> supertypes_;
  void keep_name(const ast::Expr& e) {
    if (e.is<ast::Ident>()) kept_names_.insert(&e);
  }
  // Uses of names that have no Kotlin form where the name is a class of the module, which is
  // known for sure only once the walk is over (see NameUse).
  struct NotedName {
    NameUse use;
    Atom name;
    SourceSpan span;
  };
  std::vector<NotedName> noted_names_;
  void refuse_noted_names() {
    for (const NotedName& n : noted_names_)
      if (auto refused = name_use_refused(n.use, n.name, n.span, names_)) errors.push_back(std::move(*refused));
    noted_names_.clear();
  }
  // What a member read reads of the object it is about to walk, where that object may be a
  // function value (a name, or a member read by name): none for a computed key. Each object
  // leaves the map as it is met; what it reads of a value whose rewrite waits for the end of
  // the walk is kept until then (in member_reads_, by ValueRead::member_read).
  struct MemberRead {
    std::optional<Atom> name;
    SourceSpan span;
  };
  absl::flat_hash_map<const ast::Expr*, MemberRead> member_objects_;
  std::vector<MemberRead> member_reads_;
  void read_member_of(const ast::MemberExpr& m) {
    const auto* obj_member = m.obj->get_if<ast::MemberExpr>();
    if (!m.obj->is<ast::Ident>() && !(obj_member && obj_member->prop.is<ast::Ident>())) return;
    const auto* prop = m.prop.get_if<ast::Ident>();
    if (prop && prop->sym.str() == "name") return;
    member_objects_.insert_or_assign(m.obj.get(),
                                     MemberRead{prop ? std::optional<Atom>(prop->sym) : std::nullopt, m.span});
  }
  // Instantiation expressions about to be walked where a type stands; each leaves the set as it
  // is met.
  absl::flat_hash_set<const ast::Expr*> typed_names_;
  void typed_name(const ast::Expr& e) {
    if (e.is<ast::TsInstantiation>()) typed_names_.insert(&e);
  }
  // The names read as values whose rewrite waits for the end of the walk (see ValuesLater):
  // plain names, and the member reads of another receiver than `this`, which read what their
  // receiver became. A member read of `this` looks up its class alone and is rewritten now.
  struct ValueRead {
    ast::Expr* expr;
    bool function;     // it may be a function value
    bool class_value;  // it may be a class value
    bool untyped;      // it stands where a value is given no function type
    // What a member read around it reads of it: its index in member_reads_, or -1.
    int member_read;
  };
  bool later_ = false;
  const transforms::BoundNames* bound_so_far_ = nullptr;
  std::vector<ValueRead> values_read_;
  bool rewrote_ = false;
  bool read_later(ast::Expr& e, bool function, bool class_value, bool untyped, std::optional<MemberRead>& member_read) {
    auto kept_read = [&] {
      if (!function || !member_read) return -1;
      member_reads_.push_back(std::move(*member_read));
      return static_cast<int>(member_reads_.size() - 1);
    };
    if (const auto* id = e.get_if<ast::Ident>()) {
      if (bound_so_far_ && bound_so_far_->others.contains(id->sym)) return true;
      if (function || class_value || untyped) values_read_.push_back({&e, function, class_value, untyped, kept_read()});
      return true;
    }
    const auto* m = e.get_if<ast::MemberExpr>();
    const auto* prop = m ? m->prop.get_if<ast::Ident>() : nullptr;
    if (!prop || m->obj->is<ast::ThisExpr>()) return false;
    // Only a name the module's classes and interfaces declare only as a method is rewritten.
    if (function && names_.methods.contains(prop->sym) && !names_.properties.contains(prop->sym))
      values_read_.push_back({&e, true, false, false, kept_read()});
    return true;
  }
  // A generic function of the module read where its value is given no function type.
  void refuse_generic_value(const ast::Expr& e, bool untyped) {
    const auto* id = untyped ? e.get_if<ast::Ident>() : nullptr;
    if (id && names_.generic_functions.contains(id->sym))
      errors.push_back(transforms::generic_function_value_refused(id->sym.str(), "Kotlin", id->span));
  }
  void refuse_generic_anonymous(const ast::Opt<ast::Box<ast::TsTypeParamDecl>>& type_params, std::string_view what) {
    if (type_params && !(*type_params)->params.empty()) errors.push_back(generic_anonymous_refused(what, (*type_params)->span));
  }
};

class MemberRefRewriter final : public MemberRefsOver<visit::SkipTypes<visit::VisitMut>> {
 public:
  using MemberRefsOver::MemberRefsOver;
};

// Runs the pass over a whole module; returns the constructs it refuses.
std::vector<Diagnostic> rewrite_member_refs(ast::Module& module);

}  // namespace zek::kotlin
