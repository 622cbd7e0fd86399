#include "transforms/kotlin/union_narrowing.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "transforms/common/declared_types.h"
#include "visit/visitors.h"

namespace zek::kotlin {

using namespace zek::ast;
using transforms::DeclaredTypeKey;
using transforms::DeclaredTypes;

namespace {

const Expr& bare(const Expr& e) {
  const Expr* x = &e;
  while (const auto* p = x->get_if<ParenExpr>()) x = &*p->expr;
  return *x;
}

const TsType& bare_type(const TsType& t) {
  const TsType* x = &t;
  while (const auto* p = x->get_if<TsParenthesizedType>()) x = &*p->type_ann;
  return *x;
}

// The members of a declared union, through parentheses, and whether null or undefined is one.
struct UnionMembers {
  std::vector<const TsType*> types;
  bool nullable = false;
};

std::optional<UnionMembers> union_members(const TsType& declared) {
  const auto* u = bare_type(declared).get_if<TsUnionOrIntersectionType>();
  const auto* un = u ? u->get_if<TsUnionType>() : nullptr;
  if (!un) return std::nullopt;
  UnionMembers members;
  for (const auto& m : un->types) {
    const TsType& t = bare_type(*m);
    const auto* k = t.get_if<TsKeywordType>();
    if (k && (k->kind == TsKeywordKind::TsNullKeyword || k->kind == TsKeywordKind::TsUndefinedKeyword))
      members.nullable = true;
    else
      members.types.push_back(&t);
  }
  return members;
}

// What a test tells of a name of a union type: the member it holds when the test is true, and
// when it is false (either may be unknown).
struct Tested {
  DeclaredTypeKey name;
  const TsType* when_true = nullptr;
  const TsType* when_false = nullptr;
};

// Kotlin narrows a name itself where its `is` test holds: the class an instanceof names needs
// no cast there, the other member of the union does.
void leave_is_to_kotlin(std::optional<Tested>& t) {
  if (t) t->when_true = nullptr;
}

std::optional<TsKeywordKind> typeof_kind(const Expr& e) {
  const auto* lit = bare(e).get_if<Lit>();
  const auto* s = lit ? lit->get_if<Str>() : nullptr;
  if (!s) return std::nullopt;
  const std::string_view text = s->value.str();
  if (text == "string") return TsKeywordKind::TsStringKeyword;
  if (text == "number") return TsKeywordKind::TsNumberKeyword;
  if (text == "boolean") return TsKeywordKind::TsBooleanKeyword;
  return std::nullopt;
}

const Ident* typeof_operand(const Expr& e) {
  const auto* u = bare(e).get_if<UnaryExpr>();
  return u && u->op == UnaryOperator::TypeOf ? bare(*u->arg).get_if<Ident>() : nullptr;
}

class Tests {
 public:
  explicit Tests(const DeclaredTypes& types) : types_(types) {}

  std::optional<Tested> of(const Expr& test) const {
    const Expr& t = bare(test);
    if (const auto* u = t.get_if<UnaryExpr>(); u && u->op == UnaryOperator::Bang) {
      auto inner = of(*u->arg);
      if (inner) std::swap(inner->when_true, inner->when_false);
      return inner;
    }
    const auto* b = t.get_if<BinExpr>();
    if (!b) return std::nullopt;
    if (b->op == BinaryOperator::InstanceOf) {
      const auto* name = bare(*b->left).get_if<Ident>();
      const auto* cls = bare(*b->right).get_if<Ident>();
      if (!name || !cls) return std::nullopt;
      auto found = tested(*name, [&](const TsType& m) {
        const auto* ref = m.get_if<TsTypeRef>();
        const auto* id = ref && !ref->type_params ? ref->type_name.get_if<Ident>() : nullptr;
        return id && id->sym == cls->sym;
      });
      leave_is_to_kotlin(found);
      return found;
    }
    const bool equal = b->op == BinaryOperator::EqEq || b->op == BinaryOperator::EqEqEq;
    if (!equal && b->op != BinaryOperator::NotEq && b->op != BinaryOperator::NotEqEq) return std::nullopt;
    const Ident* name = typeof_operand(*b->left);
    std::optional<TsKeywordKind> kind = name ? typeof_kind(*b->right) : std::nullopt;
    if (!name) {
      name = typeof_operand(*b->right);
      if (name) kind = typeof_kind(*b->left);
    }
    if (!name || !kind) return std::nullopt;
    auto found = tested(*name, [&](const TsType& m) {
      const auto* k = m.get_if<TsKeywordType>();
      return k && k->kind == *kind;
    });
    if (found && !equal) std::swap(found->when_true, found->when_false);
    return found;
  }

 private:
  // The member of the name's union that `is` picks out, and the other one of a union of two.
  template <typename Is>
  std::optional<Tested> tested(const Ident& name, Is is) const {
    const DeclaredTypeKey key{name.sym, name.span.ctxt};
    auto it = types_.find(key);
    if (it == types_.end() || !it->second.binding || !it->second.type) return std::nullopt;
    auto members = union_members(*it->second.type);
    if (!members) return std::nullopt;
    const TsType* picked = nullptr;
    for (const TsType* m : members->types) {
      if (!is(*m)) continue;
      if (picked) return std::nullopt;
      picked = m;
    }
    if (!picked) return std::nullopt;
    Tested t{key, picked, nullptr};
    if (members->types.size() == 2 && !members->nullable && !it->second.optional)
      t.when_false = members->types[0] == picked ? members->types[1] : members->types[0];
    return t;
  }

  const DeclaredTypes& types_;
};

bool is_name(const Expr& e, const DeclaredTypeKey& key) {
  const auto* id = e.get_if<Ident>();
  return id && id->sym == key.first && id->span.ctxt == key.second;
}

// Whether anything in a stretch assigns the name (in nested functions too).
class Assigns : public visit::SkipTypes<visit::Visit> {
 public:
  explicit Assigns(const DeclaredTypeKey& key) : key_(key) {}
  bool found = false;
  void enter_expr(const Expr& e) override {
    if (const auto* a = e.get_if<AssignExpr>()) {
      if (const auto* left = a->left.get_if<Box<Expr>>()) found |= is_name(bare(**left), key_);
      else if (const auto* pat = a->left.get_if<Box<Pat>>()) {
        if (const auto* inner = (*pat)->get_if<Box<Expr>>()) found |= is_name(bare(**inner), key_);
        else if (const auto* id = (*pat)->get_if<BindingIdent>()) found |= id->id.sym == key_.first && id->id.span.ctxt == key_.second;
      }
    } else if (const auto* u = e.get_if<UpdateExpr>()) {
      found |= is_name(bare(*u->arg), key_);
    }
  }

 private:
  const DeclaredTypeKey& key_;
};

bool reads_as_any(const MemberExpr& m) {
  const auto* prop = m.prop.get_if<Ident>();
  if (!prop) return false;
  const std::string_view name = prop->sym.str();
  return name == "toString" || name == "equals" || name == "hashCode";
}

// The operators of numbers (and of ordered values), none of which an Any has.
bool typed_operator(BinaryOperator op) {
  using enum BinaryOperator;
  static constexpr BinaryOperator kTyped[] = {Lt,  LtEq, Gt,  GtEq, LShift, RShift, ZeroFillRShift, Sub,
                                              Mul, Div,  Mod, BitOr, BitXor, BitAnd, Exp};
  return std::ranges::find(kTyped, op) != std::end(kTyped);
}

// Casts the reads of the name that Kotlin cannot make of an Any to the member it holds.
class CastReads : public visit::SkipTypes<visit::VisitMut> {
 public:
  static constexpr std::uint64_t kLeaveExprKinds = visit::kinds_of<Expr, MemberExpr, BinExpr, UnaryExpr>();
  CastReads(const DeclaredTypeKey& key, const TsType& member) : key_(key), member_(member) {}
  void leave_expr(Expr& e) override {
    if (auto* m = e.get_if<MemberExpr>()) {
      if (!reads_as_any(*m)) cast(*m->obj);
    } else if (auto* b = e.get_if<BinExpr>()) {
      if (b->op == BinaryOperator::Add) return cast(*b->left);
      if (!typed_operator(b->op)) return;
      cast(*b->left);
      cast(*b->right);
    } else if (auto* u = e.get_if<UnaryExpr>()) {
      if (u->op == UnaryOperator::Minus || u->op == UnaryOperator::Plus || u->op == UnaryOperator::Tilde) cast(*u->arg);
    }
  }
  // A function declared here may run after the name has changed.
  visit::Flow enter_function(Function&) override { return visit::Flow::Skip; }
  visit::Flow enter_arrow_expr(ArrowExpr&) override { return visit::Flow::Skip; }
  visit::Flow enter_class(Class&) override { return visit::Flow::Skip; }

 private:
  void cast(Expr& e) {
    if (!is_name(e, key_)) return;
    const SourceSpan span = e.as<Ident>().span;
    Expr as(TsAsExpr{span, false, Box<Expr>(std::move(e)), Box<TsType>(member_)});
    e = Expr(ParenExpr{span, Box<Expr>(std::move(as))});
  }

  const DeclaredTypeKey& key_;
  const TsType& member_;
};

bool always_leaves(const Stmt& s) {
  if (s.is<ReturnStmt>() || s.is<ThrowStmt>()) return true;
  const auto* b = s.get_if<BlockStmt>();
  return b && !b->stmts.empty() && always_leaves(b->stmts.back());
}

class UnionNarrowing : public visit::SkipTypes<visit::VisitMut> {
 public:
  static constexpr std::uint64_t kLeaveExprKinds = visit::kinds_of<Expr, CondExpr, BinExpr>();
  explicit UnionNarrowing(const DeclaredTypes& types) : tests_(types) {}
  void leave_if_stmt(IfStmt& n) override {
    auto t = tests_.of(*n.test);
    if (!t) return;
    narrow(t->name, t->when_true, *n.cons);
    if (n.alt) narrow(t->name, t->when_false, **n.alt);
  }
  void leave_expr(Expr& e) override {
    if (auto* c = e.get_if<CondExpr>()) {
      auto t = tests_.of(*c->test);
      if (!t) return;
      narrow(t->name, t->when_true, *c->cons);
      narrow(t->name, t->when_false, *c->alt);
    } else if (auto* b = e.get_if<BinExpr>()) {
      if (b->op != BinaryOperator::LogicalAnd && b->op != BinaryOperator::LogicalOr) return;
      auto t = tests_.of(*b->left);
      if (!t) return;
      narrow(t->name, b->op == BinaryOperator::LogicalAnd ? t->when_true : t->when_false, *b->right);
    }
  }
  // What follows an `if` without an else whose branch always leaves runs only when its test
  // is false.
  void leave_block_stmt(BlockStmt& n) override {
    for (size_t i = 0; i + 1 < n.stmts.size(); ++i) {
      const auto* s = n.stmts[i].get_if<IfStmt>();
      if (!s || s->alt || !always_leaves(*s->cons)) continue;
      auto t = tests_.of(*s->test);
      if (!t || !t->when_false) continue;
      std::span<Stmt> rest(n.stmts.data() + i + 1, n.stmts.size() - i - 1);
      Assigns assigns(t->name);
      for (const Stmt& r : rest) visit::visit_with(r, assigns);
      if (assigns.found) continue;
      CastReads reads(t->name, *t->when_false);
      for (Stmt& r : rest) visit::visit_mut_with(r, reads);
    }
  }

 private:
  template <typename Node>
  void narrow(const DeclaredTypeKey& name, const TsType* member, Node& runs) {
    if (!member) return;
    Assigns assigns(name);
    visit::visit_with(runs, assigns);
    if (assigns.found) return;
    CastReads reads(name, *member);
    visit::visit_mut_with(runs, reads);
  }

  Tests tests_;
};

// Whether an item holds a test the pass reads, before the declared types are read at all.
class HasTest : public visit::SkipTypes<visit::Visit> {
 public:
  bool found = false;
  void enter_expr(const Expr& e) override {
    const auto* b = e.get_if<BinExpr>();
    if (b && (b->op == BinaryOperator::InstanceOf || typeof_operand(*b->left) || typeof_operand(*b->right))) found = true;
  }
};

}  // namespace

void cast_narrowed_union_reads(Module& module) {
  cast_narrowed_union_reads_in_items(module, std::vector<char>(module.body.size(), 1));
}

void cast_narrowed_union_reads_in_items(Module& module, const std::vector<char>& walk) {
  auto marked = [&](size_t i) { return i >= walk.size() || walk[i]; };
  std::vector<char> holds(module.body.size(), 0);
  bool any = false;
  for (size_t i = 0; i < module.body.size(); ++i) {
    if (!marked(i)) continue;
    HasTest has;
    visit::visit_with(module.body[i], has);
    holds[i] = has.found;
    any |= has.found;
  }
  if (!any) return;
  const DeclaredTypes types = transforms::read_declared_types(module);
  UnionNarrowing pass(types);
  for (size_t i = 0; i < module.body.size(); ++i)
    if (holds[i]) visit::visit_mut_with(module.body[i], pass);
}

}  // namespace zek::kotlin
