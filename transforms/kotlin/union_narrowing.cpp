#include "transforms/kotlin/union_narrowing.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "transforms/common/declared_types.h"
#include "transforms/kotlin/member_refs.h"
#include "utils/expr_predicates.h"
#include "visit/visitors.h"

namespace zek::kotlin {

using namespace zek::ast;
using transforms::DeclaredTypeKey;
using transforms::DeclaredTypes;

namespace {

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
  // A name declared `any` that Kotlin's own `is` narrows when the test is true (or false).
  bool is_true = false;
  bool is_false = false;
};

// Kotlin narrows a name itself where its `is` test holds: the class an instanceof names needs
// no cast there, the other member of the union does.
void leave_is_to_kotlin(std::optional<Tested>& t) {
  if (t) t->when_true = nullptr;
}

std::optional<TsKeywordKind> typeof_kind(const Expr& e) {
  const auto* lit = utils::without_parens(e).get_if<Lit>();
  const auto* s = lit ? lit->get_if<Str>() : nullptr;
  if (!s) return std::nullopt;
  const std::string_view text = s->value.str();
  if (text == "string") return TsKeywordKind::TsStringKeyword;
  if (text == "number") return TsKeywordKind::TsNumberKeyword;
  if (text == "boolean") return TsKeywordKind::TsBooleanKeyword;
  return std::nullopt;
}

const Ident* typeof_operand(const Expr& e) {
  const auto* u = utils::without_parens(e).get_if<UnaryExpr>();
  return u && u->op == UnaryOperator::TypeOf ? utils::without_parens(*u->arg).get_if<Ident>() : nullptr;
}

// The keyword a parameter or variable is declared with when it is `any` or `unknown` (Any and
// Any? in Kotlin), for the binding a read of `id` reads.
const char* any_keyword(const transforms::DeclaredType& declared) {
  if (!declared.binding || !declared.type) return nullptr;
  bool nullable = false;
  const auto* k = transforms::present_type(*declared.type, nullable)->get_if<TsKeywordType>();
  if (!k) return nullptr;
  return k->kind == TsKeywordKind::TsAnyKeyword ? "any" : k->kind == TsKeywordKind::TsUnknownKeyword ? "unknown" : nullptr;
}
const char* any_keyword(const DeclaredTypes& types, const Ident& id) {
  const transforms::DeclaredType* declared = types.of(id);
  return declared ? any_keyword(*declared) : nullptr;
}
bool declared_any(const DeclaredTypes& types, const Ident& id) { return any_keyword(types, id) != nullptr; }

class Tests {
 public:
  explicit Tests(const DeclaredTypes& types) : types_(types) {}

  std::optional<Tested> of(const Expr& test) const {
    // Each `!` swaps what the test tells; a loop, as they may stand many deep.
    const Expr* t = &utils::without_parens(test);
    bool negated = false;
    for (const UnaryExpr* u; (u = t->get_if<UnaryExpr>()) && u->op == UnaryOperator::Bang;) {
      negated = !negated;
      t = &utils::without_parens(*u->arg);
    }
    auto found = of_comparison(*t);
    if (found && negated) {
      std::swap(found->when_true, found->when_false);
      std::swap(found->is_true, found->is_false);
    }
    return found;
  }

 private:
  std::optional<Tested> of_comparison(const Expr& t) const {
    const auto* b = t.get_if<BinExpr>();
    if (!b) return std::nullopt;
    if (b->op == BinaryOperator::InstanceOf) {
      const auto* name = utils::without_parens(*b->left).get_if<Ident>();
      const auto* cls = utils::without_parens(*b->right).get_if<Ident>();
      if (!name || !cls) return std::nullopt;
      auto found = tested(*name, [&](const TsType& m) {
        const auto* ref = m.get_if<TsTypeRef>();
        const auto* id = ref && !ref->type_params ? ref->type_name.get_if<Ident>() : nullptr;
        return id && id->sym == cls->sym;
      });
      leave_is_to_kotlin(found);
      if (!found && declared_any(types_, *name)) {
        found = Tested{DeclaredTypeKey{name->sym, name->span.ctxt}};
        found->is_true = true;
      }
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
    // A value declared `any` holds the type the test names where it holds.
    if (!found && declared_any(types_, *name)) found = Tested{DeclaredTypeKey{name->sym, name->span.ctxt}, &keyword(*kind)};
    if (found && !equal) std::swap(found->when_true, found->when_false);
    return found;
  }

  const TsType& keyword(TsKeywordKind kind) const {
    const size_t at = kind == TsKeywordKind::TsStringKeyword ? 0 : kind == TsKeywordKind::TsNumberKeyword ? 1 : 2;
    return keywords_[at];
  }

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
  const TsType keywords_[3] = {TsType(TsKeywordType{SourceSpan(), TsKeywordKind::TsStringKeyword}),
                               TsType(TsKeywordType{SourceSpan(), TsKeywordKind::TsNumberKeyword}),
                               TsType(TsKeywordType{SourceSpan(), TsKeywordKind::TsBooleanKeyword})};
};

bool is_name(const Expr& e, const DeclaredTypeKey& key) {
  const auto* id = e.get_if<Ident>();
  return id && id->sym == key.first && id->span.ctxt == key.second;
}

// Whether an assignment or an update writes the name.
bool assigns(const Expr& e, const DeclaredTypeKey& key) {
  if (const auto* a = e.get_if<AssignExpr>()) {
    if (const auto* left = a->left.get_if<Box<Expr>>()) return is_name(utils::without_parens(**left), key);
    if (const auto* pat = a->left.get_if<Box<Pat>>()) {
      if (const auto* inner = (*pat)->get_if<Box<Expr>>()) return is_name(utils::without_parens(**inner), key);
      if (const auto* id = (*pat)->get_if<BindingIdent>()) return id->id.sym == key.first && id->id.span.ctxt == key.second;
    }
    return false;
  }
  const auto* u = e.get_if<UpdateExpr>();
  return u && is_name(utils::without_parens(*u->arg), key);
}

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

bool always_leaves(const Stmt& s) {
  const Stmt* last = &s;
  for (const BlockStmt* b; (b = last->get_if<BlockStmt>());) {
    if (b->stmts.empty()) return false;
    last = &b->stmts.back();
  }
  return last->is<ReturnStmt>() || last->is<ThrowStmt>();
}

// One walk: a test marks what runs only when it holds (or fails) as a stretch where the name
// holds one member; the reads of the name Kotlin cannot make of an Any inside it are noted, and
// cast when the stretch ends unless something in it assigns the name.
class UnionNarrowing : public visit::SkipTypes<visit::VisitMut> {
 public:
  // Without `errors`, the reads are cast; with them, only the member reads of names declared
  // `any` that no test narrows are refused into them.
  UnionNarrowing(const DeclaredTypes& types, std::vector<Diagnostic>* errors)
      : types_(types), tests_(types), errors_(errors) {}

  visit::Flow enter_if_stmt(IfStmt& n) override {
    if (auto t = tests_.of(*n.test)) {
      mark(&*n.cons, *t, true);
      if (n.alt) mark(&**n.alt, *t, false);
    }
    return visit::Flow::Descend;
  }
  // What follows an `if` without an else whose branch always leaves runs only when its test
  // is false, up to the end of the block.
  visit::Flow enter_block_stmt(BlockStmt& n) override {
    for (size_t i = 0; i + 1 < n.stmts.size(); ++i) {
      const auto* s = n.stmts[i].get_if<IfStmt>();
      if (!s || s->alt || !always_leaves(*s->cons)) continue;
      if (auto t = tests_.of(*s->test)) mark(&n.stmts[i + 1], *t, false, &n);
    }
    return visit::Flow::Descend;
  }
  void leave_block_stmt(BlockStmt& n) override {
    while (!open_.empty() && open_.back().until_block == &n) close();
  }
  void enter_stmt(Stmt& s) override { open(&s); }
  void leave_stmt(Stmt& s) override { close_at(&s); }
  void enter_expr(Expr& e) override {
    if (auto* c = e.get_if<CondExpr>()) {
      if (auto t = tests_.of(*c->test)) {
        mark(&*c->cons, *t, true);
        mark(&*c->alt, *t, false);
      }
    } else if (auto* b = e.get_if<BinExpr>()) {
      if (b->op == BinaryOperator::LogicalAnd || b->op == BinaryOperator::LogicalOr)
        if (auto t = tests_.of(*b->left)) mark(&*b->right, *t, b->op == BinaryOperator::LogicalAnd);
    } else if (auto* u = e.get_if<UnaryExpr>(); u && u->op == UnaryOperator::Delete) {
      // A `delete`, which Kotlin has no form for, is refused for itself.
      deleted_ = &utils::without_parens(*u->arg);
    } else if (e.is<AssignExpr>() || e.is<UpdateExpr>()) {
      for (Stretch& open : open_)
        if (!open.barrier && assigns(e, open.name)) open.assigned = true;
    }
    open(&e);
  }
  void leave_expr(Expr& e) override {
    if (auto* m = e.get_if<MemberExpr>()) {
      if (!reads_as_any(*m)) {
        note(*m->obj);
        if (errors_ && &e != deleted_) refuse_unnarrowed(*m);
      }
    } else if (auto* chain = e.get_if<OptChainExpr>()) {
      if (auto* m = chain->base->get_if<MemberExpr>(); errors_ && m && !reads_as_any(*m)) refuse_unnarrowed(*m);
    } else if (auto* b = e.get_if<BinExpr>()) {
      if (b->op == BinaryOperator::Add) {
        note(*b->left);
      } else if (typed_operator(b->op)) {
        note(*b->left);
        note(*b->right);
      }
    } else if (auto* u = e.get_if<UnaryExpr>()) {
      if (u->op == UnaryOperator::Minus || u->op == UnaryOperator::Plus || u->op == UnaryOperator::Tilde) note(*u->arg);
    }
    close_at(&e);
  }
  // A function declared in a stretch may run after the name has changed: its reads are left.
  visit::Flow enter_function(Function&) override { return barrier(); }
  void leave_function(Function&) override { close(); }
  visit::Flow enter_arrow_expr(ArrowExpr&) override { return barrier(); }
  void leave_arrow_expr(ArrowExpr&) override { close(); }
  visit::Flow enter_class(Class&) override { return barrier(); }
  void leave_class(Class&) override { close(); }

 private:
  struct Stretch {
    const void* at = nullptr;  // the node it covers; none for a barrier
    DeclaredTypeKey name;
    const TsType* member = nullptr;
    const BlockStmt* until_block = nullptr;  // a stretch to the end of this block
    bool barrier = false;
    bool assigned = false;
    std::vector<Expr*> reads;
  };

  // What runs where the test holds (or fails) reads the member it picks, or is narrowed by
  // Kotlin's `is` (a stretch that casts nothing).
  void mark(const void* at, const Tested& t, bool holds, const BlockStmt* until = nullptr) {
    const TsType* member = holds ? t.when_true : t.when_false;
    if (member || (holds ? t.is_true : t.is_false)) marked_.push_back(Stretch{at, t.name, member, until});
  }
  // The stretches marked for a node start there.
  void open(const void* at) {
    for (size_t i = 0; i < marked_.size();) {
      if (marked_[i].at != at) {
        ++i;
        continue;
      }
      open_.push_back(std::move(marked_[i]));
      marked_.erase(marked_.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
  void close_at(const void* at) {
    while (!open_.empty() && open_.back().at == at && !open_.back().until_block && !open_.back().barrier) close();
  }
  visit::Flow barrier() {
    Stretch b;
    b.barrier = true;
    open_.push_back(std::move(b));
    return visit::Flow::Descend;
  }
  void close() {
    Stretch s = std::move(open_.back());
    open_.pop_back();
    if (s.barrier || s.assigned || !s.member || errors_) return;
    // An assignment inside closes the stretches around it for the name too.
    for (Expr* read : s.reads) cast(*read, *s.member);
  }
  // A read of a name, in the innermost stretch of that name outside the functions around it.
  void note(Expr& e) {
    const auto* id = e.get_if<Ident>();
    if (!id) return;
    for (auto it = open_.rbegin(); it != open_.rend(); ++it) {
      if (it->barrier) return;
      if (it->name.first == id->sym && it->name.second == id->span.ctxt) return it->reads.push_back(&e);
    }
  }
  // A member of a name declared `any` that no test around the read narrows: Kotlin reads no
  // member of an Any but its own. Where a test does, the read is cast or Kotlin's `is` narrows it
  // (a function declared in there reads a name Kotlin keeps narrowed, or not: it is left).
  void refuse_unnarrowed(const MemberExpr& m) {
    const auto* id = utils::without_parens(*m.obj).get_if<Ident>();
    const char* keyword = id ? any_keyword(types_, *id) : nullptr;
    if (!keyword) return;
    for (const Stretch& s : open_)
      if (!s.barrier && s.name.first == id->sym && s.name.second == id->span.ctxt) return;
    const auto* prop = m.prop.get_if<Ident>();
    const std::string what = prop ? fmt::format("the member `{}`", prop->sym.str()) : std::string("a member by key");
    errors_->push_back(construct_refused(
        fmt::format("{} of a value of type `{}` (Any in Kotlin, which has no such member; a test of its class or type "
                    "first narrows it)",
                    what, keyword),
        place_of(m)));
  }
  // A read the lowering of a pattern made keeps only its key's place.
  static SourceSpan place_of(const MemberExpr& m) {
    if (!m.span.is_dummy()) return m.span;
    if (const auto* prop = m.prop.get_if<Ident>(); prop && !prop->span.is_dummy()) return prop->span;
    if (const auto* key = m.prop.get_if<ComputedPropName>(); key && !key->span.is_dummy()) return key->span;
    return utils::without_parens(*m.obj).as<Ident>().span;
  }
  static void cast(Expr& e, const TsType& member) {
    const SourceSpan span = e.as<Ident>().span;
    Expr as(TsAsExpr{span, false, Box<Expr>(std::move(e)), Box<TsType>(member)});
    e = Expr(ParenExpr{span, Box<Expr>(std::move(as))});
  }

  const DeclaredTypes& types_;
  Tests tests_;
  std::vector<Diagnostic>* errors_;
  const Expr* deleted_ = nullptr;
  std::vector<Stretch> marked_;
  std::vector<Stretch> open_;
};

// Whether an item holds a test the pass reads, or a member read of a name (which may be one
// declared `any`), before the declared types are read at all.
class HasTest : public visit::SkipTypes<visit::Visit> {
 public:
  bool found = false;
  bool reads_member = false;
  void enter_expr(const Expr& e) override {
    const auto* m = e.get_if<MemberExpr>();
    if (const auto* chain = m ? nullptr : e.get_if<OptChainExpr>()) m = chain->base->get_if<MemberExpr>();
    if (m && utils::without_parens(*m->obj).is<Ident>()) reads_member = true;
    const auto* b = e.get_if<BinExpr>();
    if (b && (b->op == BinaryOperator::InstanceOf || typeof_operand(*b->left) || typeof_operand(*b->right))) found = true;
  }
};

// Whether a parameter or variable is declared `any` or `unknown` (optional or not).
class BindsAny : public visit::SkipTypes<visit::Visit> {
 public:
  bool found = false;
  void visit_binding_ident(const BindingIdent& n) override {
    if (!n.type_ann || found) return;
    bool nullable = false;
    const auto* k = transforms::present_type(*(*n.type_ann)->type_ann, nullable)->get_if<TsKeywordType>();
    found = k && (k->kind == TsKeywordKind::TsAnyKeyword || k->kind == TsKeywordKind::TsUnknownKeyword);
  }
};

bool declares_any(const DeclaredTypes& types) {
  for (const auto& [key, declared] : types)
    if (any_keyword(declared)) return true;
  for (const auto& [key, bindings] : types.scoped)
    for (const transforms::ScopedDeclaredType& b : bindings)
      if (any_keyword(b.type)) return true;
  return false;
}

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
  UnionNarrowing pass(types, nullptr);
  for (size_t i = 0; i < module.body.size(); ++i)
    if (holds[i]) visit::visit_mut_with(module.body[i], pass);
}

std::vector<Diagnostic> refuse_unnarrowed_any_member_reads(Module& module) {
  return refuse_unnarrowed_any_member_reads_in_items(module, std::vector<char>(module.body.size(), 1));
}

std::vector<Diagnostic> refuse_unnarrowed_any_member_reads_in_items(Module& module, const std::vector<char>& walk) {
  std::vector<Diagnostic> errors;
  // Most `any` the road has written by now are results (of async functions, of unions): only
  // an item binding a name so is worth the reads.
  bool binds = false;
  for (size_t i = 0; i < module.body.size() && !binds; ++i) {
    if (i < walk.size() && !walk[i]) continue;
    BindsAny any;
    visit::visit_with(module.body[i], any);
    binds = any.found;
  }
  if (!binds) return errors;
  // A name declared `any` at the top level may be read in any item.
  std::vector<char> holds(module.body.size(), 0);
  bool reads = false;
  for (size_t i = 0; i < module.body.size(); ++i) {
    HasTest has;
    visit::visit_with(module.body[i], has);
    holds[i] = has.reads_member;
    reads |= has.reads_member;
  }
  if (!reads) return errors;
  const DeclaredTypes types = transforms::read_declared_types(module);
  if (!declares_any(types)) return errors;
  UnionNarrowing pass(types, &errors);
  for (size_t i = 0; i < module.body.size(); ++i)
    if (holds[i]) visit::visit_mut_with(module.body[i], pass);
  return errors;
}

}  // namespace zek::kotlin
