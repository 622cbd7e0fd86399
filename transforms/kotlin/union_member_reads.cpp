/*
 * Reports each read `name.member` where the name is declared with an alias that is now plain Any,
 * and changes nothing in the module. The entry function gathers those aliases first and stops
 * there if it finds none. Otherwise it reads the declared types and walks the marked items twice:
 * one walk collects the names tested by `instanceof`, the next checks member reads against them.
 * The walks stay separate because a test may stand after the read it excuses, even in a later
 * item.
 */
#include "transforms/kotlin/union_member_reads.h"

#include <string_view>

#include <absl/container/flat_hash_set.h>
#include <fmt/format.h>

#include "transforms/common/declared_types.h"
#include "transforms/kotlin/member_refs.h"
#include "utils/decl_ids.h"
#include "visit/visitors.h"

namespace zek::kotlin {

using namespace zek::ast;

namespace {

// The module's aliases that Kotlin writes as Any (or Any?): of a union, by now.
absl::flat_hash_set<Atom> any_aliases(const Module& module) {
  absl::flat_hash_set<Atom> out;
  for (const auto& item : module.body) {
    const Decl* decl = utils::item_decl(item);
    const auto* alias = decl ? decl->get_if<Box<TsTypeAliasDecl>>() : nullptr;
    // A generic alias is left out, which matches the check of reads: a reference with type
    // arguments is never looked up there.
    if (!alias || (*alias)->type_params) continue;
    const TsType* t = (*alias)->type_ann.get();
    // One optional layer is taken off, so an alias of `Any?` counts just like one of `Any`.
    if (const auto* o = t->get_if<TsOptionalType>()) t = o->type_ann.get();
    const auto* k = t->get_if<TsKeywordType>();
    if (k && k->kind == TsKeywordKind::TsAnyKeyword) out.insert((*alias)->id.sym);
  }
  return out;
}

// The names an `instanceof` tests, which Kotlin's `is` narrows where the test holds.
class InstanceTests : public visit::SkipTypes<visit::Visit> {
 public:
  absl::flat_hash_set<transforms::DeclaredTypeKey> tested;
  static constexpr std::uint64_t kEnterExprKinds = visit::kinds_of<Expr, BinExpr>();
  void enter_expr(const Expr& e) override {
    const auto* n = e.get_if<BinExpr>();
    // Only a bare name on the left counts. The key pairs its symbol with its span's context, so
    // names spelled alike in different contexts stay apart.
    if (const auto* id = n ? n->left->get_if<Ident>() : nullptr; id && n->op == BinaryOperator::InstanceOf)
      tested.insert(transforms::DeclaredTypeKey{id->sym, id->span.ctxt});
  }
};

class Reads : public visit::SkipTypes<visit::Visit> {
 public:
  Reads(const absl::flat_hash_set<Atom>& aliases, const transforms::DeclaredTypes& types,
        const absl::flat_hash_set<transforms::DeclaredTypeKey>& tested, std::vector<Diagnostic>& errors)
      : aliases_(aliases), types_(types), tested_(tested), errors_(errors) {}
  static constexpr std::uint64_t kEnterExprKinds = visit::kinds_of<Expr, MemberExpr>();
  void enter_expr(const Expr& e) override {
    if (const auto* n = e.get_if<MemberExpr>()) check(*n);
  }

 private:
  // With `Shape` among the aliases and `s: Shape`, `s.kind` passes each early return and is
  // refused, while `s.toString()` stops at the name test. In `s.a.b` only the inner `s.a` can be
  // refused, since the outer object is no plain name.
  void check(const MemberExpr& n) {
    const auto* id = n.obj->get_if<Ident>();
    const auto* prop = n.prop.get_if<Ident>();
    if (!id || !prop) return;
    const std::string_view name = prop->sym.str();
    if (name == "toString" || name == "equals" || name == "hashCode") return;
    if (tested_.contains(transforms::DeclaredTypeKey{id->sym, id->span.ctxt})) return;
    const transforms::DeclaredType* declared = types_.of(*id);
    if (!declared || !declared->type) return;
    bool nullable = false;
    // `nullable` is only there to receive a result: the refusal is the same whether or not the
    // type admits null.
    const auto* ref = transforms::present_type(*declared->type, nullable)->get_if<TsTypeRef>();
    const auto* alias = ref && !ref->type_params ? ref->type_name.get_if<Ident>() : nullptr;
    if (!alias || !aliases_.contains(alias->sym)) return;
    errors_.push_back(construct_refused(
        fmt::format("the member `{}` of a value of the union type `{}` (Any in Kotlin, which has no such member)", name,
                    alias->sym.str()),
        n.span));
  }

  // Borrowed from the entry function, whose locals must outlive this visitor.
  const absl::flat_hash_set<Atom>& aliases_;
  const transforms::DeclaredTypes& types_;
  const absl::flat_hash_set<transforms::DeclaredTypeKey>& tested_;
  std::vector<Diagnostic>& errors_;
};

}  // namespace

std::vector<Diagnostic> refuse_union_member_reads_in_items(const Module& module, const std::vector<char>& walk) {
  std::vector<Diagnostic> errors;
  const absl::flat_hash_set<Atom> aliases = any_aliases(module);
  if (aliases.empty()) return errors;
  const transforms::DeclaredTypes types = transforms::read_declared_types(module);
  InstanceTests tests;
  for (size_t i = 0; i < module.body.size(); ++i)
    if (i >= walk.size() || walk[i]) visit::visit_with(module.body[i], tests);
  Reads reads(aliases, types, tests.tested, errors);
  for (size_t i = 0; i < module.body.size(); ++i)
    if (i >= walk.size() || walk[i]) visit::visit_with(module.body[i], reads);
  return errors;
}

}  // namespace zek::kotlin
