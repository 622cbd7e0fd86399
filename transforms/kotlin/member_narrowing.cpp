#include "transforms/kotlin/member_narrowing.h"

#include <utility>
#include <vector>

#include <absl/container/flat_hash_set.h>

#include "visit/visitors.h"

namespace zek::kotlin {

using namespace zek::ast;

namespace {

// The member names that a class or interface of the module declares optional or nullable.
class NullableMembers : public visit::Visit {
 public:
  absl::flat_hash_set<Atom> names;
  void visit_class_prop(const ClassProp& n) override {
    if (const auto* key = n.key.get_if<Ident>(); key && !n.is_static && (n.is_optional || nullable(n.type_ann)))
      names.insert(key->sym);
    visit::visit_children_with(n, *this);
  }
  void visit_ts_property_signature(const TsPropertySignature& n) override {
    if (const auto* key = n.key->get_if<Ident>(); key && !n.computed && (n.optional || nullable(n.type_ann)))
      names.insert(key->sym);
    visit::visit_children_with(n, *this);
  }

 private:
  static bool nullable(const Opt<Box<TsTypeAnn>>& ann) { return ann && (*ann)->type_ann->is<TsOptionalType>(); }
};

// A member read `o.p` or `this.p`: the object's name (none for this) and the member's.
struct NarrowedMember {
  std::optional<std::pair<Atom, HygieneContext>> object;
  Atom member;
  bool operator==(const NarrowedMember&) const = default;
};

std::optional<NarrowedMember> narrowed_member(const Expr& e) {
  const auto* m = e.get_if<MemberExpr>();
  const auto* prop = m ? m->prop.get_if<Ident>() : nullptr;
  if (!prop) return std::nullopt;
  if (m->obj->is<ThisExpr>()) return NarrowedMember{std::nullopt, prop->sym};
  if (const auto* id = m->obj->get_if<Ident>()) return NarrowedMember{std::pair{id->sym, id->span.ctxt}, prop->sym};
  return std::nullopt;
}

// A member read written as a link of an optional chain, `o?.p` (or `this?.p`), names the same
// member as `o.p`.
std::optional<NarrowedMember> narrowed_chain_member(const Expr& e) {
  const auto* chain = e.get_if<OptChainExpr>();
  const auto* m = chain ? chain->base->get_if<MemberExpr>() : nullptr;
  const auto* prop = m ? m->prop.get_if<Ident>() : nullptr;
  if (!prop) return std::nullopt;
  if (m->obj->is<ThisExpr>()) return NarrowedMember{std::nullopt, prop->sym};
  if (const auto* id = m->obj->get_if<Ident>()) return NarrowedMember{std::pair{id->sym, id->span.ctxt}, prop->sym};
  return std::nullopt;
}

const Expr& narrowing_operand(const Expr& e) {
  const Expr* x = &e;
  while (const auto* p = x->get_if<ParenExpr>()) x = &*p->expr;
  return *x;
}

bool is_null_or_undefined(const Expr& e) {
  const Expr& x = narrowing_operand(e);
  if (const auto* lit = x.get_if<Lit>()) return lit->is<Null>();
  if (const auto* id = x.get_if<Ident>()) return id->sym.str() == "undefined";
  return false;
}

// The members a test holds not null when it is true: `m != null`, `null != m` (and !==), and
// each side of an `&&`. A member tested as it stands (`o.p`, `o?.p`), truthy only when it is
// not null, and one tested against null through an optional chain (`o?.p != null`) go to
// `receivers`: only their reads that an object is read through are asserted, which Kotlin
// never reads on a nullable value.
void not_null_when_true(const Expr& test, const absl::flat_hash_set<Atom>& nullable, std::vector<NarrowedMember>& out,
                        std::vector<NarrowedMember>& receivers) {
  const Expr& t = narrowing_operand(test);
  const auto* bin = t.get_if<BinExpr>();
  if (!bin) {
    auto key = narrowed_member(t);
    if (!key) key = narrowed_chain_member(t);
    if (key && nullable.contains(key->member)) receivers.push_back(*key);
    return;
  }
  if (bin->op == BinaryOperator::LogicalAnd) {
    not_null_when_true(*bin->left, nullable, out, receivers);
    not_null_when_true(*bin->right, nullable, out, receivers);
    return;
  }
  if (bin->op != BinaryOperator::NotEq && bin->op != BinaryOperator::NotEqEq) return;
  const Expr* side = is_null_or_undefined(*bin->right) ? &*bin->left : is_null_or_undefined(*bin->left) ? &*bin->right : nullptr;
  if (!side) return;
  if (auto key = narrowed_member(narrowing_operand(*side)); key && nullable.contains(key->member)) out.push_back(*key);
  else if (auto chained = narrowed_chain_member(narrowing_operand(*side)); chained && nullable.contains(chained->member))
    receivers.push_back(*chained);
}

// Asserts the reads of the narrowed members under it, in walk order, until one is assigned (a
// member's own assignment, or one of its object's name).
class NarrowedReads : public visit::SkipTypes<visit::VisitMut> {
 public:
  static constexpr std::uint64_t kEnterExprKinds = visit::kinds_of<Expr, AssignExpr, UpdateExpr, TsNonNullExpr, MemberExpr>();
  static constexpr std::uint64_t kLeaveExprKinds = visit::kinds_of<Expr, MemberExpr>();
  NarrowedReads(std::vector<NarrowedMember> keys, std::vector<NarrowedMember> receiver_keys)
      : keys_(std::move(keys)), receiver_keys_(std::move(receiver_keys)) {}
  void enter_expr(Expr& e) override {
    if (auto* m = e.get_if<MemberExpr>()) {
      if (!receiver_keys_.empty() && m->obj->is<MemberExpr>()) receivers_.insert(&*m->obj);
    } else if (auto* a = e.get_if<AssignExpr>()) {
      // A target is an expression, or a pattern holding one (a member) or a name.
      const Expr* written = nullptr;
      std::optional<Expr> name;
      if (auto* left = a->left.get_if<Box<Expr>>()) written = &**left;
      else if (auto* pat = a->left.get_if<Box<Pat>>()) {
        if (auto* inner = (*pat)->get_if<Box<Expr>>()) written = &**inner;
        else if (auto* id = (*pat)->get_if<BindingIdent>()) written = &name.emplace(Expr(id->id));
      }
      if (!written) return;
      const Expr& target = narrowing_operand(*written);
      if (auto key = narrowed_member(target)) {
        std::erase(keys_, *key);
        std::erase(receiver_keys_, *key);
        kept_.insert(&target);
      } else if (const auto* id = target.get_if<Ident>()) {
        auto of_name = [&](const NarrowedMember& k) {
          return k.object && k.object->first == id->sym && k.object->second == id->span.ctxt;
        };
        std::erase_if(keys_, of_name);
        std::erase_if(receiver_keys_, of_name);
      }
    } else if (auto* u = e.get_if<UpdateExpr>()) {
      const Expr& target = narrowing_operand(*u->arg);
      if (auto key = narrowed_member(target)) {
        std::erase(keys_, *key);
        std::erase(receiver_keys_, *key);
        kept_.insert(&target);
      }
    } else if (auto* nn = e.get_if<TsNonNullExpr>()) {
      // Already asserted: the read itself stays as it is.
      kept_.insert(&*nn->expr);
    }
  }
  void leave_expr(Expr& e) override {
    const bool receiver = !receivers_.empty() && receivers_.erase(&e) > 0;
    if ((keys_.empty() && receiver_keys_.empty()) || kept_.erase(&e) > 0) return;
    auto key = narrowed_member(e);
    if (!key || (std::ranges::find(keys_, *key) == keys_.end() &&
                 !(receiver && std::ranges::find(receiver_keys_, *key) != receiver_keys_.end())))
      return;
    const SourceSpan span = span_of(e);
    e = Expr(TsNonNullExpr{span, Box<Expr>(std::move(e))});
  }

 private:
  std::vector<NarrowedMember> keys_;
  // Members asserted only where an object is read through them (`o.p.q`, `o.p.m()`).
  std::vector<NarrowedMember> receiver_keys_;
  absl::flat_hash_set<const Expr*> kept_;
  absl::flat_hash_set<const Expr*> receivers_;
};

class MemberNarrowing : public visit::SkipTypes<visit::VisitMut> {
 public:
  explicit MemberNarrowing(absl::flat_hash_set<Atom> nullable) : nullable_(std::move(nullable)) {}
  void visit_mut_if_stmt(IfStmt& n) override {
    visit::visit_mut_children_with(n, *this);
    narrow(*n.test, *n.cons);
  }
  void visit_mut_cond_expr(CondExpr& n) override {
    visit::visit_mut_children_with(n, *this);
    narrow(*n.test, *n.cons);
  }
  void visit_mut_bin_expr(BinExpr& n) override {
    visit::visit_mut_children_with(n, *this);
    if (n.op == BinaryOperator::LogicalAnd) narrow(*n.left, *n.right);
  }

 private:
  // Asserts, in what runs only when `test` holds, the reads of the members it tests.
  template <typename Node>
  void narrow(const Expr& test, Node& runs) {
    std::vector<NarrowedMember> keys;
    std::vector<NarrowedMember> receivers;
    not_null_when_true(test, nullable_, keys, receivers);
    if (keys.empty() && receivers.empty()) return;
    NarrowedReads reads(std::move(keys), std::move(receivers));
    visit::prime_walk(reads);
    visit::visit_mut_with(runs, reads);
  }

  absl::flat_hash_set<Atom> nullable_;
};

}  // namespace

void assert_narrowed_member_reads(Module& module) {
  assert_narrowed_member_reads_in_items(module, std::vector<char>(module.body.size(), 1));
}

void assert_narrowed_member_reads_in_items(Module& module, const std::vector<char>& walk,
                                           const std::vector<char>* declaring) {
  auto marked = [&](size_t i) { return i >= walk.size() || walk[i]; };
  auto declares = [&](size_t i) { return declaring ? i >= declaring->size() || (*declaring)[i] : marked(i); };
  NullableMembers members;
  for (size_t i = 0; i < module.body.size(); ++i)
    if (declares(i)) visit::visit_with(module.body[i], members);
  if (members.names.empty()) return;
  MemberNarrowing pass(std::move(members.names));
  visit::prime_walk(pass);
  for (size_t i = 0; i < module.body.size(); ++i)
    if (marked(i)) visit::visit_mut_with(module.body[i], pass);
}

}  // namespace zek::kotlin
