#pragma once
// Tests of values that are no Bool. Swift's conditions, `!`, `&&` and `||` take a Bool alone,
// where the dialect tests whether any value is truthy. A name tested so (the test of an if, a
// loop or a `?:`, or the operand of a `!`, through parentheses, `&&` and `||`) whose declared
// type makes the test plain becomes that comparison: a number is neither 0 (nor -0) nor NaN
// (`n.doubleValue != 0 && !n.doubleValue.isNaN`, an absent one read as `(n ?? 0)`), a string is
// not empty (`s != ""`, an optional one not nil either), an optional Bool is true (`b == true`)
// and a value of any other optional, class, array or function type is not nil (`o != nil`). A
// member of the class read through `this` (`this.count`) is tested so by the type its
// declaration gives it. A number or string literal tested is the Bool it tests as.
// A `||` or `&&` whose first operand is such a name is a value of the operands' type, the first
// that decides: `n || 5` is `test(n) ? n : 5` and `s && t` is `test(s) ? t : s` (a chain of one
// operator `a || b || c` picks in turn); one whose value nothing reads, and the expansion of
// `x ||= v` and `x &&= v`, assign or run under an if: `if (!test(x)) { x = v }`.
// A name whose declared type has no such test (`any`, a union of other types, an enum, a type
// parameter, a function or a class named by its declaration) is refused at its place, as a `||` or `&&` of values of other
// types is; names of no declared type (or bound elsewhere) and other expressions are left as
// written.
// A name of an optional type that the test of an if or a `?:`, or the first operand of a `&&` or
// `||`, proves present (`c`, `c != null`, `!c` for the branch it leaves, or one of a `&&` of
// them) is read unwrapped (`c!.x`) where the branch it guards reads its members, unless the
// branch assigns the name or declares it again; a closure in the branch, which may run once the
// name has changed, reads it as written. An if of no else whose branch always leaves (by a
// `return`, `throw`, `break` or `continue` last) guards the statements after it in its block as
// an else would be: what its test proves where it does not hold (`if (!c) return`) is read
// unwrapped there, unless they assign or declare the name again; so at the module's top level.
// A member of the class read through `this` (`this.c`) of an optional type is proven and read so
// as a name is, unless the branch assigns it; so is a member of a name's object (`l.note`, of a
// class or interface of the module that declares it optional), unless the branch assigns the
// member or the name, and a member of such a member in turn (`d.head.note`, read
// `d.head!.note!.x`), unless the branch assigns it, a member it is read through, or the name;
// so a member of a member read through `this` (`this.head.note`).
// Such a read returned (or a branch of a conditional returned) where the function's result is
// its type but not optional is unwrapped whole (`return c!`). A name's type is read through the
// module's type aliases (`type N = Node | null`).
// A `&&` whose first operand is an object or nil (of an optional class, interface, array, object
// or function type) is nil where that is absent: its value, where the second operand reads a
// member of the first one (`c && c.x`), is `c?.x` wherever an optional value is taken (a
// variable of no type or an optional one, a return of an optional result, an assignment to an
// optional name or member, the first operand of `??`, an argument of a function the module
// declares whose parameter is optional), and is refused elsewhere; one whose second operand
// is of another type is refused too. Where the first operand is an object always there, the
// value is the second operand's. One of two values of one type stays a conditional. A chain of
// more such operands, each reading a member of the one before it (`a && a.b && a.b.c`), is read
// so through each one that may be absent (`a?.b?.c`).
#include <vector>

#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>

#include "ast/nodes.h"
#include "common/diagnostics.h"
#include "utils/expr_predicates.h"

namespace zek::swift {

// Fed by a walk of the finished tree on its way in; writes what it was fed once the walk is done.
class TruthTests {
 public:
  // The test of an if, a loop or a conditional (`negated` false), or the operand of a `!`.
  void condition(const ast::Expr& test, bool negated) {
    // Most tests are comparisons or calls, which test nothing here.
    const auto* lit = test.get_if<ast::Lit>();
    if (test.is<ast::Ident>() || (lit && (lit->is<ast::Number>() || lit->is<ast::Str>())) || this_member(test) ||
        other_member(test).obj)
      return tests_.push_back({&test, negated, this_class()});
    if (test.is<ast::ParenExpr>() || is_logical(test)) tested_operands(test, negated);
  }
  // A `&&` or `||` met on the way in (one the tests above hold is no value).
  void logical(const ast::Expr& e);
  // An if or a conditional met on the way in: its test, and the names it proves present in the
  // branch it takes (or leaves).
  void if_test(const ast::IfStmt& s) {
    condition(*s.test, false);
    if (proves_a_name(*s.test))
      guards_.push_back({s.test.get(), nullptr, s.cons.get(), s.alt ? s.alt->get() : nullptr, this_class()});
  }
  void conditional(const ast::CondExpr& c) {
    condition(*c.test, false);
    if (proves_a_name(*c.test))
      guards_.push_back({c.test.get(), c.cons.get(), nullptr, c.alt.get(), this_class(), &c.cons, &c.alt});
  }
  // The statements of a block or a switch case, met before them: an if of no else among them
  // whose branch always leaves guards the statements after it. Most blocks hold no if of no else
  // before their last statement.
  void statements(const ast::List<ast::Stmt>& stmts) {
    for (size_t i = 0; i + 1 < stmts.size(); ++i)
      if (const auto* s = stmts[i].get_if<ast::IfStmt>(); s && !s->alt) early_exit(*s, &stmts, nullptr, i + 1);
  }
  // The items of the module, its top-level statements among them, which an early exit guards
  // as a block's.
  void statements(const ast::List<ast::ModuleItem>& items) {
    for (size_t i = 0; i + 1 < items.size(); ++i) {
      const auto* at = items[i].get_if<ast::Stmt>();
      const auto* s = at ? at->get_if<ast::IfStmt>() : nullptr;
      if (s && !s->alt) early_exit(*s, nullptr, &items, i + 1);
    }
  }
  // A value standing where a value of `type` is taken (`optional`: or none; no type: where
  // Swift infers it), which a `&&` may be nil at where that type is optional: a variable's, a
  // class property's, a return's of a declared result, the first operand of `??`; or one assigned
  // to the name or member `target`, of the type its declaration gives it.
  void typed_place(const ast::Expr& value, const ast::TsType* type, bool optional = false) {
    if (const ast::Expr& v = utils::without_parens(value); is_logical(v))
      places_.emplace(&v, Place{type, optional, nullptr, false, nullptr});
  }
  void assigned_place(const ast::Expr& value, const ast::Ident& target, bool member) {
    if (const ast::Expr& v = utils::without_parens(value); is_logical(v))
      places_.emplace(&v, Place{nullptr, false, &target, member, this_class()});
  }
  // A value given as the argument at `index` of a call of the name `callee`: of its parameter's
  // type where the module declares that function.
  void argument(const ast::Expr& value, const ast::Ident& callee, size_t index) {
    if (const ast::Expr& v = utils::without_parens(value); is_logical(v))
      places_.emplace(&v, Place{nullptr, false, &callee, false, nullptr, true, index});
  }
  // A value returned as a result of the declared `type`: a read of it a guard proves present is
  // unwrapped whole where the result is of its type but not optional.
  void returned(const ast::Expr& value, const ast::TsType& type) {
    // Most values returned are calls and other expressions, which no guard unwraps.
    const ast::Expr& v = utils::without_parens(value);
    if (v.is<ast::Ident>() || v.is<ast::MemberExpr>() || v.is<ast::CondExpr>()) returned_read(v, type);
  }
  // Parentheses met on the way in: a value of a `&&` or `||` written inside them needs none more.
  void parentheses(const ast::Expr& e) {
    const auto& inner = *e.as<ast::ParenExpr>().expr;
    if (is_logical(inner)) parenthesized_.insert(&inner);
  }
  // A statement of an expression, met before its expression.
  void statement(const ast::Stmt& s) {
    const ast::Expr& e = *s.as<ast::ExprStmt>().expr;
    const auto* a = e.get_if<ast::AssignExpr>();
    if (a && a->op == ast::AssignOperator::Assign) assignment(*a);
    if ((a && a->right->is<ast::BinExpr>()) || e.is<ast::BinExpr>() || e.is<ast::ParenExpr>()) logical_statement(s);
  }
  // The class whose instance `this` is in what the walk enters next (none: a function's own
  // `this`, or a static member's, which is the class), until it leaves it.
  void enter_this(const ast::Class* cls) { this_classes_.push_back(cls); }
  void leave_this() { this_classes_.pop_back(); }
  // A binding declared optional (`n?: N`): where its type names an alias of the module that holds
  // no value already (`type N = Node | null`), Swift's optional of it would be an optional of an
  // optional, which a guard unwraps once; the binding is of the alias alone.
  void optional_binding(const ast::BindingIdent& b);
  // So a class property or an interface member declared optional (`head?: H`), and a declared
  // type of such an alias made optional (`x: H | null`, `type U = H | undefined`): each is of
  // the alias alone. A property of no value starts as nil, which Swift gives an optional spelled
  // `T?` alone. The types in a class that JSON is read into as declared (see below) stay.
  void optional_member(const ast::ClassProp& p);
  void optional_member(const ast::TsPropertySignature& p);
  void optional_type(const ast::TsType& t);
  // The declared type of a variable or class property that starts absent (`x: B = undefined`):
  // where it names an alias of an optional boolean (`type B = boolean | undefined`), which prints
  // as Bool, it is the alias made optional, as an optional boolean that starts absent is Swift's
  // optional Bool.
  // `retyped` false: a type that stays as declared.
  void starts_absent(const ast::TsType& type, bool retyped = true) {
    absent_start_types_.insert(&type);
    if (retyped && type.is<ast::TsTypeRef>()) absent_starts_.push_back(&type);
  }
  // `null` or `undefined` assigned to `target`, or returned as a result of the declared `type`:
  // where that is an optional boolean that prints as Bool, which holds no nil, it is refused.
  void absent_assigned(const ast::Expr& value, const ast::Ident* name, const ast::Expr* target) {
    absent_given_.push_back({&value, name, target, nullptr, this_class()});
  }
  void absent_returned(const ast::Expr& value, const ast::TsType& type) {
    absent_given_.push_back({&value, nullptr, nullptr, &type, this_class()});
  }
  // An optional type met (`T | null`, or a property `m?: T`): of a boolean, a nil given to it may
  // be refused.
  void optional_type_met(const ast::TsType& inner) {
    if (const auto* k = inner.get_if<ast::TsKeywordType>(); k && k->kind == ast::TsKeywordKind::TsBooleanKeyword)
      optional_bools_ = true;
  }
  // A class decorated (a struct, a JSON object) or Codable, or a class inside one.
  static bool reads_json_as_declared(const ast::Class& cls);
  // A template literal met: a name or member it interpolates of an optional type would print
  // Swift's description of an optional (`Optional("a")`, `nil`), where the dialect prints the
  // value or the absent value's name.
  void template_literal(const ast::Tpl& t) {
    for (const ast::Box<ast::Expr>& e : t.exprs)
      if (e->is<ast::Ident>() || this_member(*e) || other_member(*e).obj) return templates_.push_back({&t, this_class()});
  }
  // A type parameter declared: a value of its type may be of any type.
  void type_param(const ast::Ident& name) { type_params_.insert(name.sym); }
  // Rewrites what was found in `module`, the module the walk read, and returns the refusals.
  std::vector<Diagnostic> write(ast::Module& module);

  // The `&&` or `||` that `e` is, or null.
  static const ast::BinExpr* logical_of(const ast::Expr& e) {
    const auto* b = e.get_if<ast::BinExpr>();
    return b && (b->op == ast::BinaryOperator::LogicalAnd || b->op == ast::BinaryOperator::LogicalOr) ? b : nullptr;
  }
  static bool is_logical(const ast::Expr& e) { return logical_of(e) != nullptr; }
  // The name of a member read through `this` (`this.m`), or null.
  static const ast::Ident* this_member(const ast::Expr& e) {
    const auto* m = e.get_if<ast::MemberExpr>();
    return m && m->obj->is<ast::ThisExpr>() ? m->prop.get_if<ast::Ident>() : nullptr;
  }
  // A member read of a name's object (`o.m`, `o?.m`, or `o!.m` of a name proven present), or of
  // such a read's object in turn (`o.a.m`, `o!.a!.m`), down a few levels; so of a member read
  // through `this` (`this.a.m`, `this.a!.m`).
  struct OtherMember {
    const ast::Ident* obj = nullptr;  // the name (or `this`'s member) the path starts from; none: no such read
    const ast::Ident* prop = nullptr;
    bool chained = false;  // read through `?.`, absent where the object is
    // The read whose member this is (`o`, `o.a`), without the `!` a guard gave it.
    const ast::Expr* parent = nullptr;
  };
  static OtherMember other_member(const ast::Expr& e) {
    const ast::MemberExpr* m = e.get_if<ast::MemberExpr>();
    const auto* chain = m ? nullptr : e.get_if<ast::OptChainExpr>();
    if (chain) m = chain->base->get_if<ast::MemberExpr>();
    if (!m) return {};
    const auto* prop = m->prop.get_if<ast::Ident>();
    if (!prop) return {};
    const ast::Expr* parent = m->obj.get();
    if (const auto* unwrapped = parent->get_if<ast::TsNonNullExpr>(); unwrapped && !chain) parent = unwrapped->expr.get();
    // The levels above, each a plain member read (`.` or `!.`) of a name.
    const ast::Expr* at = parent;
    for (int depth = 0; depth < kPathLevels; ++depth) {
      if (const auto* id = at->get_if<ast::Ident>()) return OtherMember{id, prop, chain != nullptr, parent};
      // A path from a member of the class read through `this` (`this.a.m`) starts at that member.
      if (const auto* member = this_member(*at)) return OtherMember{member, prop, chain != nullptr, parent};
      const auto* up = at->get_if<ast::MemberExpr>();
      if (!up || !up->prop.is<ast::Ident>()) return {};
      at = up->obj.get();
      if (const auto* unwrapped = at->get_if<ast::TsNonNullExpr>()) at = unwrapped->expr.get();
    }
    return {};
  }
  // How many members deep a read of a name's object is followed.
  static constexpr int kPathLevels = 4;

 private:
  const ast::Class* this_class() const { return this_classes_.empty() ? nullptr : this_classes_.back(); }
  void tested_operands(const ast::Expr& test, bool negated);
  // A name, a member or a conditional returned.
  void returned_read(const ast::Expr& v, const ast::TsType& type);
  // An if of no else at `next - 1` of a block's statements or of the module's items: an early
  // exit where its branch always leaves and where its test does not hold proves a name.
  void early_exit(const ast::IfStmt& s, const ast::List<ast::Stmt>* stmts, const ast::List<ast::ModuleItem>* items,
                  size_t next);
  // Whether a test proves a name present where it holds or where it does not (of a type not
  // known yet); most tests are comparisons of other values.
  static bool proves_a_name(const ast::Expr& test);
  // The test of an if or a conditional and the branches it takes where it holds and where it does
  // not (an expression's or a statement's; none: no else), outermost first.
  struct Guard {
    const ast::Expr* test;
    const ast::Expr* cons_expr;
    const ast::Stmt* cons_stmt;
    const void* alt;  // an Expr where cons_expr is set, else a Stmt
    const ast::Class* this_class;
    // A conditional's branches, each of which may be the value a function returns.
    const ast::Box<ast::Expr>* cons_value = nullptr;
    const ast::Box<ast::Expr>* alt_value = nullptr;
  };
  std::vector<Guard> guards_;
  // An if of no else whose branch always leaves, and the statements after it in its block.
  struct Exit {
    const ast::Expr* test;
    const ast::List<ast::Stmt>* stmts;  // none: of the module's items
    const ast::List<ast::ModuleItem>* items;
    size_t next;
    const ast::Class* this_class;
  };
  std::vector<Exit> exits_;
  // The outermost `&&` and `||` of each chain of one operator: each operand guards the ones after
  // it. The next inner link of the last chain met, which is met next.
  template <typename N>
  struct Found {
    const N* node;
    const ast::Class* this_class;
  };
  std::vector<Found<ast::Expr>> chains_;
  const ast::Expr* chain_inner_ = nullptr;
  void logical_statement(const ast::Stmt& s);
  void assignment(const ast::AssignExpr& a);
  struct Tested {
    const ast::Expr* value;
    bool negated;  // the operand of a `!` itself, whose comparison is put in parentheses
    const ast::Class* this_class;
  };
  std::vector<Tested> tests_;
  // The `&&` and `||` read as values, outermost first.
  std::vector<Found<ast::Expr>> values_;
  // The statements of a `&&` or `||` (or a logical assignment's expansion).
  std::vector<Found<ast::Stmt>> statements_;
  // The templates that interpolate a name or a member.
  std::vector<Found<ast::Tpl>> templates_;
  // The optional reads of those that are written with the absent value's text, after the guards
  // unwrapped the reads they prove present.
  struct Interpolation {
    const ast::Box<ast::Expr>* value;
    bool string;  // else of another type, written as its description
    bool null;    // the absent value is null, else undefined
  };
  std::vector<Interpolation> interpolations_;
  void write_interpolations();
  struct Returned {
    const ast::Expr* value;
    const ast::TsType* type;
    const ast::Class* this_class;
  };
  std::vector<Returned> returns_;
  std::vector<const ast::Class*> this_classes_;
  std::vector<const ast::BindingIdent*> optional_aliased_;
  std::vector<const ast::ClassProp*> optional_aliased_props_;
  std::vector<const ast::TsPropertySignature*> optional_aliased_members_;
  std::vector<const ast::TsType*> optional_aliased_types_;
  std::vector<const ast::TsType*> absent_starts_;
  // The declared types of the variables and properties that start absent.
  absl::flat_hash_set<const ast::TsType*> absent_start_types_;
  struct AbsentGiven {
    const ast::Expr* value;
    const ast::Ident* name;    // the name assigned
    const ast::Expr* target;  // or the expression assigned; neither: returned
    const ast::TsType* type;  // the declared result returned
    const ast::Class* this_class;
  };
  std::vector<AbsentGiven> absent_given_;
  // Whether the module writes an optional boolean type anywhere (`boolean | null`).
  bool optional_bools_ = false;
  absl::flat_hash_set<ast::Atom> type_params_;
  // The `&&` and `||` of tests and statements, which are no values.
  absl::flat_hash_set<const ast::Expr*> no_values_;
  // The `&&` and `||` that stand in parentheses.
  absl::flat_hash_set<const ast::Expr*> parenthesized_;
  // Where a `&&` or `||` stands whose type is known, by the value: a place of a type (none:
  // inferred), an assignment to a name or member (read through the `this` of `this_class`), or an
  // argument of a call of a name.
  struct Place {
    const ast::TsType* type;
    bool optional;
    const ast::Ident* target;  // a name, with `member` the member of `this` assigned, with `argument` the callee
    bool member;
    const ast::Class* this_class;
    bool argument = false;
    size_t index = 0;  // of the argument
  };
  absl::flat_hash_map<const ast::Expr*, Place> places_;
};

}  // namespace zek::swift
