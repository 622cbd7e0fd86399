#include "transforms/kotlin/condition_tests.h"

#include <algorithm>
#include <optional>
#include <utility>

#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>
#include <fmt/format.h>

#include "ast/equality.h"
#include "transforms/common/bound_names.h"
#include "transforms/common/declared_types.h"

#include "transforms/kotlin/expression_rewrites.h"
#include "transforms/toolkit/build.h"
#include "utils/decl_ids.h"
#include "utils/expr_predicates.h"
#include "visit/visitors.h"

namespace zek::kotlin {

using namespace zek::ast;
namespace tk = zek::toolkit;

namespace {

enum class Test { Keep, NotEmpty, NotNullOrEmpty, IsTrue, NotNull, NotZeroOrNaN, PresentNotZeroOrNaN };

Test test_of(const TsType& t, bool nullable) {
  const TsType* inner = transforms::present_type(t, nullable);
  if (const auto* k = inner->get_if<TsKeywordType>()) {
    switch (k->kind) {
      case TsKeywordKind::TsStringKeyword: return nullable ? Test::NotNullOrEmpty : Test::NotEmpty;
      case TsKeywordKind::TsBooleanKeyword: return nullable ? Test::IsTrue : Test::Keep;
      case TsKeywordKind::TsNumberKeyword: return nullable ? Test::PresentNotZeroOrNaN : Test::NotZeroOrNaN;
      // An object (Kotlin's Any) is truthy wherever it is present.
      case TsKeywordKind::TsObjectKeyword: return Test::NotNull;
      default: return Test::Keep;  // any, unknown, void...
    }
  }
  if (const auto* r = inner->get_if<TsTypeRef>()) {
    const auto* id = r->type_name.get_if<Ident>();
    // The runtime's numbers keep the dialect's NaN, which is falsy as 0 is.
    if (id && id->sym.str() == "Number" && !r->type_params) return nullable ? Test::PresentNotZeroOrNaN : Test::NotZeroOrNaN;
    if (id && ( id->sym.str() == "Boolean" || id->sym.str() == "String")) return Test::Keep;
    return Test::NotNull;
  }
  if (inner->is<TsArrayType>() || inner->is<TsFnOrConstructorType>()) return Test::NotNull;
  return nullable ? Test::NotNull : Test::Keep;
}

Box<Expr> compare(BinaryOperator op, Box<Expr> left, Box<Expr> right, SourceSpan span) {
  return tk::bin({.span = span, .op = op, .left = std::move(left), .right = std::move(right)});
}

Box<Expr> empty_string() { return tk::str_expr({.span = SourceSpan(), .value = Atom("")}); }
Box<Expr> null_lit() { return Box<Expr>(Expr(Lit(Null{SourceSpan()}))); }

// `(value ?: 0)`: an absent number tests as 0 does, and reads so without a smart cast (which
// Kotlin makes of no open or captured property).
Box<Expr> present_number(Box<Expr> value, SourceSpan span) {
  Box<Expr> either = tk::bin({.span = span,
                              .op = BinaryOperator::NullishCoalescing,
                              .left = std::move(value),
                              .right = tk::num_expr({.span = SourceSpan(), .value = 0})});
  return Box<Expr>(Expr(ParenExpr{span, std::move(either)}));
}

// `value.toDouble()`: a number of any of Kotlin's kinds as a Double.
Box<Expr> as_double(Box<Expr> value, SourceSpan span) {
  return tk::call({.span = span,
                   .callee = tk::member({.span = span, .obj = std::move(value), .prop = Atom("toDouble")}),
                   .args = {}});
}

// A number is truthy where it is neither 0 (nor -0, which Double's `!=` holds equal) nor NaN:
// `n.toDouble() != 0.0 && !n.toDouble().isNaN()`, reading `value` and `again` (the same read).
Box<Expr> not_zero_or_nan(Box<Expr> value, Box<Expr> again, SourceSpan span) {
  Box<Expr> zero = tk::num_expr({.span = SourceSpan(), .value = 0});
  zero->as<Lit>().as<Number>().raw = SharedText("0.0");
  Box<Expr> is_nan = tk::call({.span = span,
                               .callee = tk::member({.span = span, .obj = as_double(std::move(again), span), .prop = Atom("isNaN")}),
                               .args = {}});
  return tk::bin({.span = span,
                  .op = BinaryOperator::LogicalAnd,
                  .left = compare(BinaryOperator::NotEq, as_double(std::move(value), span), std::move(zero), span),
                  .right = tk::unary({.span = span, .op = UnaryOperator::Bang, .arg = std::move(is_nan)})});
}

// The comparison that tests `value` as a condition by its kind (the value itself for Keep),
// reading it again where the comparison needs two reads.
Box<Expr> truth_test(Test kind, Box<Expr> value, SourceSpan span) {
  switch (kind) {
    case Test::Keep: return value;
    case Test::NotEmpty: return compare(BinaryOperator::NotEq, std::move(value), empty_string(), span);
    case Test::IsTrue:
      return compare(BinaryOperator::EqEq, std::move(value), Box<Expr>(Expr(Lit(Bool{SourceSpan(), true}))), span);
    case Test::NotNull: return compare(BinaryOperator::NotEq, std::move(value), null_lit(), span);
    case Test::NotZeroOrNaN: {
      Box<Expr> again{Expr(*value)};
      return not_zero_or_nan(std::move(value), std::move(again), span);
    }
    case Test::PresentNotZeroOrNaN: {
      Box<Expr> again = present_number(Box<Expr>(Expr(*value)), span);
      return not_zero_or_nan(present_number(std::move(value), span), std::move(again), span);
    }
    case Test::NotNullOrEmpty: {
      Box<Expr> again{Expr(*value)};
      return tk::bin({.span = span,
                      .op = BinaryOperator::LogicalAnd,
                      .left = compare(BinaryOperator::NotEq, std::move(value), null_lit(), span),
                      .right = compare(BinaryOperator::NotEq, std::move(again), empty_string(), span)});
    }
  }
  return value;
}

// `value.takeIf(fun(it) = <test of it>)` (takeUnless with `unless`): the value read once, kept
// where it passes its test as a condition (or fails it), else null.
Box<Expr> kept_by_test(Box<Expr> value, Test test, bool unless, SourceSpan span) {
  List<Pat> params;
  params.push_back(tk::binding({.span = SourceSpan(), .name = Atom("it")}));
  Box<Expr> test_fn = tk::arrow(
      {.span = SourceSpan(),
       .params = std::move(params),
       .body = ArrowBody(truth_test(test, tk::ident_expr({.span = SourceSpan(), .name = Atom("it")}), span))});
  List<ExprOrSpread> args;
  args.push_back(tk::arg(std::move(test_fn)));
  return tk::call({.span = span,
                   .callee = tk::member({.span = span, .obj = std::move(value), .prop = Atom(unless ? "takeUnless" : "takeIf")}),
                   .args = std::move(args)});
}

// The name a plain assignment read as a value assigns (`m = s`), which is its value.
const Ident* assigned_name(const Expr& e) {
  const auto* a = e.get_if<AssignExpr>();
  if (!a || a->op != AssignOperator::Assign) return nullptr;
  if (const auto* left = a->left.get_if<Box<Expr>>()) return (*left)->get_if<Ident>();
  const auto* id = a->left.as<Box<Pat>>()->get_if<BindingIdent>();
  return id ? &id->id : nullptr;
}

// The function a call calls by name (`f(x)`), none for another call or no call.
const Ident* called_name(const Expr& e) {
  const auto* c = e.get_if<CallExpr>();
  const auto* callee = c ? c->callee.get_if<Box<Expr>>() : nullptr;
  return callee ? (*callee)->get_if<Ident>() : nullptr;
}

// A tested name (or assignment to a name, or member read), whether it is tested under `!`,
// and the class whose `this` is read there (none: outside a class, or in a function of its
// own `this`).
struct TestedName {
  Expr* name;
  bool negated;
  const Class* this_class = nullptr;
};

// A member read by name, plain (`o.m`) or as the last link of an optional chain (`o?.m`).
const MemberExpr* tested_member(const Expr& e, bool* chained = nullptr) {
  const MemberExpr* m = e.get_if<MemberExpr>();
  if (const auto* c = e.get_if<OptChainExpr>()) {
    m = c->base->get_if<MemberExpr>();
    if (chained) *chained = true;
  }
  return m && m->prop.is<Ident>() ? m : nullptr;
}

// The names tested as conditions, found on the way out of each statement or conditional
// (after everything in it: the hooks keep else-if chains and nested conditionals in one
// activation), in the order their tests are rewritten. No two tests reach one name, and a
// rewrite changes nothing another test reaches: the tests are rewritten once all are found,
// and a module without a tested name needs no declared types.
class TestedNames : public visit::SkipTypes<visit::VisitMut> {
 public:
  std::vector<TestedName> found;
  // The `||` and `&&` read as values (not tests, nor operands of another such value), with the
  // class whose `this` is read there, inner ones first.
  std::vector<TestedName> values;
  static constexpr std::uint64_t kLeaveStmtKinds = visit::kinds_of<Stmt, IfStmt, WhileStmt, DoWhileStmt, ForStmt>();
  static constexpr std::uint64_t kLeaveExprKinds = visit::kinds_of<Expr, CondExpr, IfStmt, BinExpr>();
  void leave_stmt(Stmt& s) override {
    switch (s.kind()) {
      case Stmt::Kind::If: return condition(*s.as<IfStmt>().test);
      case Stmt::Kind::While: return condition(*s.as<WhileStmt>().test);
      case Stmt::Kind::DoWhile: return condition(*s.as<DoWhileStmt>().test);
      case Stmt::Kind::For:
        if (auto& test = s.as<ForStmt>().test) condition(**test);
        return;
      default: return;
    }
  }
  void leave_expr(Expr& e) override {
    if (auto* c = e.get_if<CondExpr>()) condition(*c->test);
    else if (auto* i = e.get_if<IfStmt>()) condition(*i->test);
    else if (auto* b = e.get_if<BinExpr>(); b && logical(*b)) {
      // Its operands are left before it: one that is a `||` or `&&` too is part of this value.
      for (Expr* operand : {&*b->left, &*b->right}) {
        Expr* bare = &utils::without_parens(*operand);
        if (const auto* inner = bare->get_if<BinExpr>(); inner && logical(*inner)) parts_.insert(bare);
      }
      values.push_back({&e, false, this_class()});
    }
  }
  // The values found that are no part of a test or of another value.
  void drop_tested_values() {
    std::erase_if(values, [&](const TestedName& v) { return parts_.contains(v.name); });
  }
  // `this` is the class's in its members and arrows, a function's own in a function.
  void visit_mut_class(Class& n) override {
    with_this(&n, [&] { SkipTypes::visit_mut_class(n); });
  }
  // A static member's `this` is the class itself, whose members are its static ones.
  void visit_mut_class_method(ClassMethod& n) override {
    if (!n.is_static) return SkipTypes::visit_mut_class_method(n);
    with_this(nullptr, [&] { SkipTypes::visit_mut_class_method(n); });
  }
  void visit_mut_static_block(StaticBlock& n) override {
    with_this(nullptr, [&] { SkipTypes::visit_mut_static_block(n); });
  }
  void visit_mut_fn_decl(FnDecl& n) override {
    with_this(nullptr, [&] { SkipTypes::visit_mut_fn_decl(n); });
  }
  void visit_mut_fn_expr(FnExpr& n) override {
    with_this(nullptr, [&] { SkipTypes::visit_mut_fn_expr(n); });
  }

 protected:
  const Class* this_class() const { return this_classes_.empty() ? nullptr : this_classes_.back(); }

 private:
  // Walks what `walk` walks with `this` meaning `cls` (none: no class of the module).
  template <typename Walk>
  void with_this(const Class* cls, Walk walk) {
    this_classes_.push_back(cls);
    walk();
    this_classes_.pop_back();
  }
  // The test `e` as a Boolean, through parentheses, `!`, `&&` and `||`. A loop over the
  // operands (&& and || chains are long), the leftmost first.
  void condition(Expr& test) {
    std::vector<std::pair<Expr*, bool>> todo{{&test, false}};
    while (!todo.empty()) {
      auto [e, negated] = todo.back();
      todo.pop_back();
      if (auto* p = e->get_if<ParenExpr>()) {
        todo.push_back({&*p->expr, false});
      } else if (auto* u = e->get_if<UnaryExpr>(); u && u->op == UnaryOperator::Bang) {
        todo.push_back({&*u->arg, true});
      } else if (auto* b = e->get_if<BinExpr>(); b && logical(*b)) {
        parts_.insert(e);
        todo.push_back({&*b->right, false});
        todo.push_back({&*b->left, false});
      } else if (e->is<Ident>() || assigned_name(*e) || tested_member(*e) || called_name(*e)) {
        found.push_back({e, negated, this_class()});
      } else if (auto* s = e->get_if<SeqExpr>();
                 s && s->exprs.size() >= 2 && s->exprs.back()->is<Ident>() && s->exprs[s->exprs.size() - 2]->is<AssignExpr>()) {
        // An assignment read as a value is the name it assigns, read right after (`(m = s)`
        // is `run { m = s; m }`): the test is that name's, the value of the block.
        todo.push_back({&*s->exprs.back(), false});
      }

    }
  }
  static bool logical(const BinExpr& b) {
    return b.op == BinaryOperator::LogicalAnd || b.op == BinaryOperator::LogicalOr;
  }
  std::vector<const Class*> this_classes_;
  // The `||` and `&&` that are tested, or operands of another.
  absl::flat_hash_set<const Expr*> parts_;
};

// Whether `name` is bound by one function, class or enum declaration of the module and by
// nothing else: every reference to it is one to that declaration.
bool names_one_declaration(const transforms::BoundNames& bound, const Atom& name) {
  auto count = [&](const absl::flat_hash_map<Atom, int>& names) {
    auto it = names.find(name);
    return it == names.end() ? 0 : it->second;
  };
  return count(bound.functions) + count(bound.classes) + count(bound.enums) == 1 && !bound.others.contains(name) &&
         !bound.shorthand_pattern_keys.contains(name) && !bound.namespaces.contains(name);
}

// The declared type of a member, and whether it is declared optional (`m?: T`).
struct MemberType {
  const TsType* type;
  bool optional;
};

// The classes and interfaces declared at the top of the module, by name (a name declared twice
// is none of them), whose members' declared types a tested member read is looked up in.
class ModuleShapes {
 public:
  explicit ModuleShapes(const Module& module) {
    for (const ModuleItem& item : module.body) {
      const Decl* d = utils::item_decl(item);
      if (!d) continue;
      if (const auto* c = d->get_if<ClassDecl>()) add(c->ident.sym, Shape{&*c->class_, nullptr});
      else if (const auto* i = d->get_if<Box<TsInterfaceDecl>>()) add((*i)->id.sym, Shape{nullptr, &**i});
    }
  }
  // Whether one class or interface of the module is named `name`.
  bool declares(const Atom& name) const {
    auto it = shapes_.find(name);
    return it != shapes_.end() && (it->second.cls || it->second.iface);
  }
  // The member `name` of the class or interface named `type`, or of one it extends.
  std::optional<MemberType> member(const Atom& type, const Atom& name, int depth = 0) const {
    auto it = shapes_.find(type);
    if (it == shapes_.end() || depth > 32) return std::nullopt;
    if (it->second.cls) return member(*it->second.cls, name, depth);
    if (!it->second.iface) return std::nullopt;
    for (const auto& m : it->second.iface->body.body) {
      const Expr* key = nullptr;
      const Opt<Box<TsTypeAnn>>* ann = nullptr;
      bool optional = false;
      if (const auto* p = m.get_if<TsPropertySignature>(); p && !p->computed && p->params.empty()) {
        key = &*p->key, ann = &p->type_ann, optional = p->optional;
      } else if (const auto* g = m.get_if<TsGetterSignature>(); g && !g->computed) {
        key = &*g->key, ann = &g->type_ann, optional = g->optional;
      } else if (const auto* ms = m.get_if<TsMethodSignature>()) {
        const auto* id = ms->key->get_if<Ident>();
        if (id && id->sym == name) return std::nullopt;
      }
      const auto* id = key ? key->get_if<Ident>() : nullptr;
      if (!id || id->sym != name) continue;
      if (!*ann) return std::nullopt;
      return MemberType{&*(**ann)->type_ann, optional};
    }
    for (const auto& base : it->second.iface->extends) {
      const auto* id = base.expr->get_if<Ident>();
      if (!id) return std::nullopt;
      if (auto found = member(id->sym, name, depth + 1)) return found;
    }
    return std::nullopt;
  }
  std::optional<MemberType> member(const Class& c, const Atom& name, int depth = 0) const {
    for (const ClassMember& m : c.body) {
      if (const auto* p = m.get_if<Box<ClassProp>>()) {
        const auto* id = (*p)->key.get_if<Ident>();
        if (!id || id->sym != name || (*p)->is_static) continue;
        if (!(*p)->type_ann) return std::nullopt;
        return MemberType{&*(*(*p)->type_ann)->type_ann, (*p)->is_optional};
      }
      if (const auto* method = m.get_if<ClassMethod>()) {
        const auto* id = method->key.get_if<Ident>();
        if (!id || id->sym != name || method->is_static) continue;
        const auto& result = method->function->return_type;
        if (method->kind != MethodKind::Getter || !result) return std::nullopt;
        return MemberType{&*(*result)->type_ann, method->is_optional};
      }
    }
    // The base may be written as its constructor's call by now.
    const Expr* base = c.super_class ? &**c.super_class : nullptr;
    if (const auto* call = base ? base->get_if<CallExpr>() : nullptr) {
      const auto* callee = call->callee.get_if<Box<Expr>>();
      base = callee ? &**callee : nullptr;
    }
    const auto* id = base ? base->get_if<Ident>() : nullptr;
    return id ? member(id->sym, name, depth + 1) : std::nullopt;
  }

 private:
  struct Shape {
    const Class* cls;
    const TsInterfaceDecl* iface;
  };
  void add(const Atom& name, Shape shape) {
    auto [it, fresh] = shapes_.try_emplace(name, shape);
    if (!fresh) it->second = Shape{nullptr, nullptr};
  }
  absl::flat_hash_map<Atom, Shape> shapes_;
};

// What a tested member read reads: its declared type, and whether the read may find no value
// (the member is optional, or a link of its chain is optional).
struct MemberRead {
  const TsType* type;
  bool nullable;
};

// The name of the class or interface a declared type is (through an optional or nullable
// type), with whether it may be absent.
std::optional<Atom> shape_name(const TsType& t, bool& nullable) {
  const TsType* inner = transforms::present_type(t, nullable);
  const auto* r = inner->get_if<TsTypeRef>();
  const auto* id = r ? r->type_name.get_if<Ident>() : nullptr;
  if (!id || r->type_params) return std::nullopt;
  return id->sym;
}

// The member read `e` (o.m, o?.m, this.m, o.p.m...), where every object along it is a class or
// interface of the module known by its declared type.
std::optional<MemberRead> member_read(const Expr& e, const TestedName& t,
                                      const transforms::DeclaredTypes& types,
                                      const ModuleShapes& shapes, int depth = 0) {
  if (depth > 64) return std::nullopt;
  bool nullable = false;
  const MemberExpr* m = tested_member(e, &nullable);
  if (!m) return std::nullopt;
  const Atom& name = m->prop.as<Ident>().sym;
  const Expr* obj = &utils::without_parens(*m->obj);
  std::optional<MemberType> found;
  if (obj->is<ThisExpr>()) {
    if (!t.this_class) return std::nullopt;
    found = shapes.member(*t.this_class, name);
  } else {
    std::optional<Atom> shape;
    if (const auto* id = obj->get_if<Ident>()) {
      const transforms::DeclaredType* declared = types.of(*id);
      if (!declared || !declared->type) return std::nullopt;
      nullable = nullable || declared->optional;
      shape = shape_name(*declared->type, nullable);
    } else {
      auto inner = member_read(*obj, t, types, shapes, depth + 1);
      if (!inner) return std::nullopt;
      nullable = nullable || inner->nullable;
      shape = shape_name(*inner->type, nullable);
    }
    if (!shape) return std::nullopt;
    found = shapes.member(*shape, name);
  }
  if (!found) return std::nullopt;
  return MemberRead{found->type, nullable || found->optional};
}

// A tested member read, made a comparison where its declared type asks for one, as a tested
// name is: a string that may be absent is `o?.s != null && o?.s != ""`, whose first test lets
// Kotlin take `o` as present after it, as the dialect does.
void compare_tested_member(Expr& e, const TestedName& t, const transforms::DeclaredTypes& types,
                           const ModuleShapes& shapes) {
  const auto read = member_read(e, t, types, shapes);
  if (!read) return;
  const Test kind = test_of(*read->type, read->nullable);
  if (kind == Test::Keep) return;
  const SourceSpan span = span_of(e);
  Box<Expr> test = truth_test(kind, Box<Expr>(std::move(e)), span);
  e = t.negated ? Expr(ParenExpr{span, std::move(test)}) : std::move(*test);
}

// A tested name, made a comparison where its declared type asks for one; a comparison under
// `!` is put in parentheses (under && and || it binds tighter as it stands). A function or a
// class is always there: Kotlin reads its name as a function or class reference (or the
// companion object of a class with static members), which is no Boolean but is not null.
void compare_tested_name(Expr& e, bool negated, const transforms::DeclaredTypes& types,
                         std::optional<transforms::BoundNames>& bound, const Module& module) {
  if (const Ident* assigned = assigned_name(e)) {
    // The assignment, then the test of the name it assigns: `run { m = s; m != "" }`.
    Expr read(*assigned);
    compare_tested_name(read, false, types, bound, module);
    if (read.is<Ident>()) return;
    const SourceSpan span = e.as<AssignExpr>().span;
    List<Box<Expr>> steps;
    steps.push_back(Box<Expr>(std::move(e)));
    steps.push_back(Box<Expr>(std::move(read)));
    e = Expr(SeqExpr{span, std::move(steps)});
    return;
  }
  const auto& id = e.as<Ident>();

  const transforms::DeclaredType* declared = types.of(id);
  Test kind = Test::Keep;
  if (declared && declared->binding) {
    if (!declared->type) return;
    kind = test_of(*declared->type, declared->optional);
  } else {
    if (!bound) bound = transforms::collect_bound_names(module.body);
    if (!names_one_declaration(*bound, id.sym)) return;
    kind = Test::NotNull;
  }
  if (kind == Test::Keep) return;
  const Ident name = id;
  Box<Expr> test = truth_test(kind, Box<Expr>(Expr(name)), name.span);
  e = negated ? Expr(ParenExpr{name.span, std::move(test)}) : std::move(*test);
}

// The type of a value of `||` or `&&` where the text gives it: a number, a string, or an object
// of a class or interface of the module, by name, and whether it may be absent.
struct ValueType {
  enum class Base { Number, String, Object } base;
  Atom name;  // of an object
  bool nullable = false;
  bool same_base(const ValueType& o) const { return base == o.base && (base != Base::Object || name == o.name); }
  Test test() const {
    switch (base) {
      case Base::Number: return nullable ? Test::PresentNotZeroOrNaN : Test::NotZeroOrNaN;
      case Base::String: return nullable ? Test::NotNullOrEmpty : Test::NotEmpty;
      case Base::Object: return Test::NotNull;
    }
    return Test::Keep;
  }
};

bool logical_op(const Expr& e, BinaryOperator* op = nullptr) {
  const auto* b = e.get_if<BinExpr>();
  if (!b || (b->op != BinaryOperator::LogicalAnd && b->op != BinaryOperator::LogicalOr)) return false;
  if (op) *op = b->op;
  return true;
}

// `||` and `&&` read as values, whose operands are names, member reads, literals and such
// values again (or constructions of a class), all of one type: Kotlin's take Booleans alone, where the dialect's give back
// the operand that decides. The choice is written as an if-expression whose test is the left
// operand's, as a condition's would be, reading that operand once: `n || 5` is
// `if (n.toDouble() != 0.0 && ...) { n } else { 5 }` for a name of a type that is never
// absent, `o.s.let { if (it != "") { it } else { "x" } }` for a member or a value that may be
// absent (the lambda's parameter reads as present after its test, where a property would
// not), and `o ?: d` where the test is exactly "not null". A chain of one operator
// (`a || b || c`, which means `a || (b || c)`) is written from its last operand up.
class LogicalValues {
 public:
  LogicalValues(const transforms::DeclaredTypes& types, std::optional<ModuleShapes>& shapes, const Module& module)
      : types_(types), shapes_(shapes), module_(module) {}

  // Rewrites the value `e`; where it has no form but holds an operand of a type that is no
  // Boolean (which Kotlin's `||` and `&&` would not take either), the refusal.
  std::optional<Diagnostic> rewrite(Expr& e, const Class* this_class) {
    this_class_ = this_class;
    if (type_of(e, 0)) {
      e = std::move(*write(Box<Expr>(std::move(e))));
      return std::nullopt;
    }
    std::vector<Expr*> todo{&e};
    while (!todo.empty()) {
      Expr* at = &utils::without_parens(*todo.back());
      todo.pop_back();
      if (logical_op(*at)) {
        todo.push_back(&*at->as<BinExpr>().right);
        todo.push_back(&*at->as<BinExpr>().left);
      } else if ((at->is<Ident>() || tested_member(*at)) && type_of(*at, 0)) {
        const auto& b = e.as<BinExpr>();
        return Diagnostic::error(fmt::format("`{}` of a value that is no Boolean (a string, number or object, which "
                                             "the operator gives back as it is) cannot be written as Kotlin",
                                             b.op == BinaryOperator::LogicalAnd ? "&&" : "||"))
            .with_span(b.span);
      }
    }
    return std::nullopt;
  }

 private:
  static constexpr int kDepth = 32;

  // The operands of the chain of one operator that `e` is (through parentheses), the first
  // first: the left operands of a left-nested chain are followed in a loop.
  static std::vector<Expr*> chain(Expr& e, BinaryOperator op) {
    std::vector<Expr*> operands;
    Expr* at = &utils::without_parens(e);
    BinaryOperator inner;
    while (logical_op(*at, &inner) && inner == op) {
      operands.push_back(&*at->as<BinExpr>().right);
      at = &utils::without_parens(*at->as<BinExpr>().left);
    }
    operands.push_back(at);
    std::reverse(operands.begin(), operands.end());
    return operands;
  }

  std::optional<ValueType> declared(const TsType& t, bool nullable) {
    const TsType* inner = transforms::present_type(t, nullable);
    if (const auto* k = inner->get_if<TsKeywordType>()) {
      if (k->kind == TsKeywordKind::TsNumberKeyword) return ValueType{ValueType::Base::Number, Atom(), nullable};
      if (k->kind == TsKeywordKind::TsStringKeyword) return ValueType{ValueType::Base::String, Atom(), nullable};
      return std::nullopt;
    }
    const auto* r = inner->get_if<TsTypeRef>();
    const auto* id = r ? r->type_name.get_if<Ident>() : nullptr;
    if (!id || r->type_params) return std::nullopt;
    if (id->sym.str() == "Number") return ValueType{ValueType::Base::Number, Atom(), nullable};
    // Only a class or interface of the module is known to be an object, always truthy.
    if (!shapes().declares(id->sym)) return std::nullopt;
    return ValueType{ValueType::Base::Object, id->sym, nullable};
  }

  ModuleShapes& shapes() {
    if (!shapes_) shapes_.emplace(module_);
    return *shapes_;
  }

  std::optional<ValueType> type_of(Expr& e, int depth) {
    Expr* at = &utils::without_parens(e);
    BinaryOperator op;
    if (logical_op(*at, &op)) {
      if (depth > kDepth) return std::nullopt;
      std::optional<ValueType> result;
      const std::vector<Expr*> operands = chain(*at, op);
      for (Expr* operand : operands) {
        auto t = type_of(*operand, depth + 1);
        if (!t || (result && !result->same_base(*t))) return std::nullopt;
        // Only a name is read twice: a `&&` of another value that may be absent has no form
        // (`o.k && o` gives back a null or an empty value as it is).
        if (op == BinaryOperator::LogicalAnd && t->nullable && operand != operands.back() &&
            !utils::without_parens(*operand).is<Ident>())
          return std::nullopt;
        // `a || b` is b where a is falsy (a truthy value is present); `a && b` is a where a is.
        if (!result) result = t;
        else result->nullable = op == BinaryOperator::LogicalOr ? t->nullable : result->nullable || t->nullable;
      }
      return result;
    }
    if (const auto* lit = at->get_if<Lit>()) {
      if (lit->is<Number>()) return ValueType{ValueType::Base::Number, Atom(), false};
      if (lit->is<Str>()) return ValueType{ValueType::Base::String, Atom(), false};
      return std::nullopt;
    }
    if (at->is<Tpl>()) return ValueType{ValueType::Base::String, Atom(), false};
    if (const auto* u = at->get_if<UnaryExpr>(); u && u->op == UnaryOperator::Minus) {
      const auto* lit = u->arg->get_if<Lit>();
      if (lit && lit->is<Number>()) return ValueType{ValueType::Base::Number, Atom(), false};
      return std::nullopt;
    }
    if (const auto* id = at->get_if<Ident>()) {
      const transforms::DeclaredType* d = types_.of(*id);
      if (!d || !d->binding || !d->type) return std::nullopt;
      return declared(*d->type, d->optional);
    }
    if (const auto* n = at->get_if<NewExpr>()) {
      const auto* id = n->callee->get_if<Ident>();
      if (!id || n->type_args || !shapes().declares(id->sym)) return std::nullopt;
      return ValueType{ValueType::Base::Object, id->sym, false};
    }
    if (tested_member(*at)) {
      const auto read = member_read(*at, TestedName{at, false, this_class_}, types_, shapes());
      if (!read) return std::nullopt;
      return declared(*read->type, read->nullable);
    }
    return std::nullopt;
  }

  // `e`, whose type type_of has found, written as Kotlin reads it.
  Box<Expr> write(Box<Expr> e) {
    while (auto* p = e->get_if<ParenExpr>()) {
      Box<Expr> inner = std::move(p->expr);
      e = std::move(inner);
    }
    BinaryOperator op;
    if (!logical_op(*e, &op)) return e;
    const SourceSpan span = e->as<BinExpr>().span;
    std::vector<Box<Expr>> operands;
    std::vector<ValueType> operand_types;
    for (Expr* operand : chain(*e, op)) operand_types.push_back(*type_of(*operand, 0));
    // The operands leave the chain, the last first.
    Box<Expr> at = std::move(e);
    while (logical_op(*at) && at->as<BinExpr>().op == op) {
      auto& b = at->as<BinExpr>();
      operands.push_back(std::move(b.right));
      Box<Expr> left = std::move(b.left);
      at = std::move(left);
      while (auto* p = at->get_if<ParenExpr>()) {
        Box<Expr> inner = std::move(p->expr);
        at = std::move(inner);
      }
    }
    operands.push_back(std::move(at));
    std::reverse(operands.begin(), operands.end());
    Box<Expr> value = write(std::move(operands.back()));
    for (size_t i = operands.size() - 1; i-- > 0;) {
      Box<Expr> left = write(std::move(operands[i]));
      value = choose(op, std::move(left), operand_types[i], std::move(value), span);
    }
    return value;
  }

  // The choice of `left` (of type `type`) and `right` that `op` makes.
  static Box<Expr> choose(BinaryOperator op, Box<Expr> left, const ValueType& type, Box<Expr> right, SourceSpan span) {
    const Test test = type.test();
    const bool either = op == BinaryOperator::LogicalOr;
    if (either && test == Test::NotNull) {
      return tk::bin({.span = span, .op = BinaryOperator::NullishCoalescing, .left = grouped(std::move(left)),
                      .right = std::move(right)});
    }
    // A name is read again at no cost; read as the value chosen, it must be present.
    if (left->is<Ident>() && (!either || !type.nullable)) {
      Box<Expr> tested = truth_test(test, Box<Expr>(Expr(*left)), span);
      Box<Expr> a = either ? std::move(left) : std::move(right);
      Box<Expr> b = either ? std::move(right) : std::move(left);
      // A choice after another is the next link of an else-if chain, printed flat.
      Box<Stmt> otherwise = b->is<IfStmt>() ? Box<Stmt>(Stmt(std::move(b->as<IfStmt>()))) : branch_block(std::move(b));
      return Box<Expr>(Expr(IfStmt{span, std::move(tested), branch_block(std::move(a)), std::move(otherwise)}));
    }
    // `left.takeIf(fun(it) = <test of it>) ?: right`: a truthy value is present, so `?:` takes
    // `right` exactly where the test fails; for `&&`, `left.takeUnless(...) ?: right`, where the
    // value that fails the test is never absent.
    Box<Expr> kept = kept_by_test(grouped(std::move(left)), test, !either, span);
    return tk::bin({.span = span, .op = BinaryOperator::NullishCoalescing, .left = std::move(kept), .right = std::move(right)});
  }

  // A value written as an operand: an if-expression or a `?:` in parentheses (an
  // if-expression's last branch would take what follows it).
  static Box<Expr> grouped(Box<Expr> e) {
    if (!e->is<IfStmt>() && !e->is<BinExpr>()) return e;
    const SourceSpan span = span_of(*e);
    return Box<Expr>(Expr(ParenExpr{span, std::move(e)}));
  }

  const transforms::DeclaredTypes& types_;
  std::optional<ModuleShapes>& shapes_;
  const Module& module_;
  const Class* this_class_ = nullptr;
};

// A tested call of a function that one declaration at the top of the module binds, made a
// comparison by the function's declared result as a tested name is, the call made once:
// `f(x) != null`, or `f(x).takeIf(fun(it) = <test of it>) != null`.
void compare_tested_call(Expr& e, bool negated, std::optional<transforms::BoundNames>& bound, const Module& module) {
  const Ident& name = *called_name(e);
  if (!bound) bound = transforms::collect_bound_names(module.body);
  if (!bound->functions.contains(name.sym) || !names_one_declaration(*bound, name.sym)) return;
  const Function* f = nullptr;
  for (const ModuleItem& item : module.body) {
    const Decl* d = utils::item_decl(item);
    const auto* fn = d ? d->get_if<FnDecl>() : nullptr;
    if (fn && fn->ident.sym == name.sym) f = &*fn->function;
  }
  if (!f || !f->return_type) return;
  const Test kind = test_of(*(*f->return_type)->type_ann, false);
  if (kind == Test::Keep) return;
  const SourceSpan span = span_of(e);
  Box<Expr> value(std::move(e));
  if (kind != Test::NotNull) value = kept_by_test(std::move(value), kind, false, span);
  Box<Expr> test = compare(BinaryOperator::NotEq, std::move(value), null_lit(), span);
  e = negated ? Expr(ParenExpr{span, std::move(test)}) : std::move(*test);
}

// The statements `x ||= v` and `x &&= v` (a name or a member read assigned), with the class
// whose `this` is read there, found as the tested names are.
class LogicalAssignments : public TestedNames {
 public:
  struct Found {
    Stmt* stmt;
    TestedName read;  // the assignment, and the class whose `this` is read there
  };
  std::vector<Found> assignments;
  static constexpr std::uint64_t kLeaveStmtKinds = visit::kinds_of<Stmt, ExprStmt>();
  static constexpr std::uint64_t kLeaveExprKinds = 0;
  void leave_stmt(Stmt& s) override {
    Expr& e = *s.as<ExprStmt>().expr;
    const auto* a = e.get_if<AssignExpr>();
    if (!a || (a->op != AssignOperator::OrAssign && a->op != AssignOperator::AndAssign)) return;
    assignments.push_back({&s, {&e, false, this_class()}});
  }
  void leave_expr(Expr&) override {}
};

// Walks the items `walk` marks (one mark per item; an item past the marks is walked).
template <typename Walk>
void walk_items(Module& module, const std::vector<char>& walk, Walk& v) {
  visit::prime_walk(v);
  for (size_t i = 0; i < module.body.size(); ++i)
    if (i >= walk.size() || walk[i]) visit::visit_mut_with(module.body[i], v);
}

// The name or member a logical assignment assigns, as an expression read.
std::optional<Expr> assigned_target(const AssignExpr& a) {
  if (const auto* left = a.left.get_if<Box<Expr>>()) {
    if ((*left)->is<Ident>() || tested_member(**left)) return Expr(**left);
    return std::nullopt;
  }
  const auto* id = a.left.as<Box<Pat>>()->get_if<BindingIdent>();
  if (!id) return std::nullopt;
  return Expr(id->id);
}

// The test a value of the target's declared type needs as a condition (Keep: it is a Boolean
// or its type is not known).
Test target_test(const Expr& target, const TestedName& t, const transforms::DeclaredTypes& types,
                 std::optional<ModuleShapes>& shapes, const Module& module) {
  if (const auto* id = target.get_if<Ident>()) {
    const transforms::DeclaredType* declared = types.of(*id);
    if (!declared || !declared->binding || !declared->type) return Test::Keep;
    return test_of(*declared->type, declared->optional);
  }
  if (!shapes) shapes.emplace(module);
  const auto read = member_read(target, t, types, *shapes);
  return read ? test_of(*read->type, read->nullable) : Test::Keep;
}

}  // namespace

void lower_tested_logical_assignments_in_items(Module& module, const std::vector<char>& walk) {
  LogicalAssignments found;
  walk_items(module, walk, found);
  if (found.assignments.empty()) return;
  const transforms::DeclaredTypes declared = transforms::read_declared_and_literal_types(module);
  std::optional<ModuleShapes> shapes;
  // Found on the way out, inner statements first: a statement rewritten moves the box of its
  // expression, which leaves the statements inside it where they are.
  for (const auto& [stmt, read] : found.assignments) {
    auto& a = read.name->as<AssignExpr>();
    std::optional<Expr> target = assigned_target(a);
    if (!target || target_test(*target, read, declared, shapes, module) == Test::Keep) continue;
    // `x ||= v` assigns where x is falsy, `x &&= v` where it is truthy: `if (!x) x = v` and
    // `if (x) x = v`, whose tests are then written by x's declared type as every test is.
    auto& es = stmt->as<ExprStmt>();
    const SourceSpan span = es.span;
    Box<Expr> test(std::move(*target));
    if (a.op == AssignOperator::OrAssign) test = tk::unary({.span = a.span, .op = UnaryOperator::Bang, .arg = std::move(test)});
    a.op = AssignOperator::Assign;
    Box<Expr> assignment = std::move(es.expr);
    *stmt = tk::if_stmt({.span = span, .test = std::move(test), .cons = tk::expr_stmt(span, std::move(assignment)), .alt = std::nullopt});
  }
}

void compare_tested_values(Module& module) {
  compare_tested_values_in_items(module, std::vector<char>(module.body.size(), 1));
}

std::vector<Diagnostic> compare_tested_values_in_items(Module& module, const std::vector<char>& walk) {
  TestedNames tested;
  walk_items(module, walk, tested);
  tested.drop_tested_values();
  if (tested.found.empty() && tested.values.empty()) return {};
  const transforms::DeclaredTypes declared = transforms::read_declared_and_literal_types(module);
  // The names the module binds are read only if a tested name has no declared type.
  std::optional<transforms::BoundNames> bound;
  std::optional<ModuleShapes> shapes;
  for (const TestedName& t : tested.found) {
    if (tested_member(*t.name)) {
      if (!shapes) shapes.emplace(module);
      compare_tested_member(*t.name, t, declared, *shapes);
    } else if (called_name(*t.name)) {
      compare_tested_call(*t.name, t.negated, bound, module);
    } else {
      compare_tested_name(*t.name, t.negated, declared, bound, module);
    }
  }
  // Inner values first: none is part of another (which takes its parts with it), but one may
  // stand in a call or a function that another holds.
  LogicalValues values(declared, shapes, module);
  std::vector<Diagnostic> refused;
  for (const TestedName& v : tested.values)
    if (auto r = values.rewrite(*v.name, v.this_class)) refused.push_back(std::move(*r));
  return refused;
}

}  // namespace zek::kotlin
