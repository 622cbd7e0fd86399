#include "transforms/kotlin/number_string_sums.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include <absl/container/flat_hash_map.h>

#include "ast/span.h"
#include "transforms/common/declared_types.h"
#include "transforms/toolkit/build.h"
#include "utils/expr_predicates.h"
#include "visit/visitors.h"

namespace zek::kotlin {

using namespace zek::ast;
namespace tk = zek::toolkit;
using transforms::DeclaredTypeKey;
using transforms::DeclaredTypes;

namespace {

enum class Kind { Unknown, Number, String };

// How deep a chain of constants' values is followed.
constexpr int kDepth = 16;

// The sums, on the way out of each (the innermost first, so that an outer one reads an inner
// one's left side as the string it became), and the values of the constants declared without a
// type (none for a name declared twice).
class Sums : public visit::SkipTypes<visit::VisitMut> {
 public:
  std::vector<BinExpr*> found;
  absl::flat_hash_map<DeclaredTypeKey, const Expr*> constants;
  bool sums = true;  // off for the items read for their constants alone
  static constexpr std::uint64_t kLeaveExprKinds = visit::kinds_of<Expr, BinExpr>();
  void leave_expr(Expr& e) override {
    if (auto* b = e.get_if<BinExpr>(); b && sums && b->op == BinaryOperator::Add) found.push_back(b);
  }
  void leave_var_decl(VarDecl& n) override {
    for (const VarDeclarator& d : n.decls) {
      const auto* id = d.name.get_if<BindingIdent>();
      if (!id || id->type_ann) continue;
      auto [it, fresh] = constants.try_emplace(DeclaredTypeKey{id->id.sym, id->id.span.ctxt},
                                               n.kind == VarDeclKind::Const && d.init ? d.init->get() : nullptr);
      if (!fresh) it->second = nullptr;
    }
  }
};

class Kinds {
 public:
  Kinds(const DeclaredTypes& types, const absl::flat_hash_map<DeclaredTypeKey, const Expr*>& constants)
      : types_(types), constants_(constants) {}

  Kind of(const Expr& e, int depth = 0) const {
    if (depth > kDepth) return Kind::Unknown;
    switch (e.kind()) {
      case ExprKind::Paren: return of(*e.as<ParenExpr>().expr, depth + 1);
      case ExprKind::Lit: {
        const Lit& l = e.as<Lit>();
        return l.is<Number>() ? Kind::Number : l.is<Str>() ? Kind::String : Kind::Unknown;
      }
      case ExprKind::Tpl: return Kind::String;
      case ExprKind::Ident: return of_name(e.as<Ident>(), depth);
      case ExprKind::Unary: {
        const UnaryExpr& u = e.as<UnaryExpr>();
        return u.op == UnaryOperator::Minus && of(*u.arg, depth + 1) == Kind::Number ? Kind::Number : Kind::Unknown;
      }
      case ExprKind::Bin: {
        const BinExpr& b = e.as<BinExpr>();
        const bool arithmetic = b.op == BinaryOperator::Sub || b.op == BinaryOperator::Mul ||
                                b.op == BinaryOperator::Div || b.op == BinaryOperator::Mod;
        if (b.op != BinaryOperator::Add && !arithmetic) return Kind::Unknown;
        const Kind l = of(*b.left, depth + 1), r = of(*b.right, depth + 1);
        if (b.op == BinaryOperator::Add && (l == Kind::String || r == Kind::String)) return Kind::String;
        return l == Kind::Number && r == Kind::Number ? Kind::Number : Kind::Unknown;
      }
      case ExprKind::Call: return of_call(e.as<CallExpr>());
      default: return Kind::Unknown;
    }
  }

 private:
  Kind of_name(const Ident& id, int depth) const {
    const DeclaredTypeKey key{id.sym, id.span.ctxt};
    if (const transforms::DeclaredType* t = types_.of(id); t && t->type) {
      bool nullable = t->optional;
      const TsType* type = transforms::present_type(*t->type, nullable);
      const auto* k = type->get_if<TsKeywordType>();
      if (nullable || !k) return Kind::Unknown;
      if (k->kind == TsKeywordKind::TsNumberKeyword) return Kind::Number;
      if (k->kind == TsKeywordKind::TsStringKeyword) return Kind::String;
      return Kind::Unknown;
    }
    auto it = constants_.find(key);
    return it != constants_.end() && it->second ? of(*it->second, depth + 1) : Kind::Unknown;
  }

  // String(x), Number(x) (or the runtime's ZEKNumber(x)) where the module binds no such name,
  // and x.toString().
  Kind of_call(const CallExpr& call) const {
    const auto* callee = call.callee.get_if<Box<Expr>>();
    if (!callee) return Kind::Unknown;
    if (const auto* m = (*callee)->get_if<MemberExpr>()) {
      const auto* prop = m->prop.get_if<Ident>();
      return prop && prop->sym == std::string_view("toString") && call.args.empty() ? Kind::String : Kind::Unknown;
    }
    const auto* id = (*callee)->get_if<Ident>();
    if (!id || call.args.size() != 1 || call.args[0].spread || types_.contains(DeclaredTypeKey{id->sym, id->span.ctxt}))
      return Kind::Unknown;
    if (id->sym == std::string_view("String")) return Kind::String;
    if (id->sym == std::string_view("Number") || id->sym == std::string_view("ZEKNumber")) return Kind::Number;
    return Kind::Unknown;
  }

  const DeclaredTypes& types_;
  const absl::flat_hash_map<DeclaredTypeKey, const Expr*>& constants_;
};

// The number as its text: a name, member or call as it stands, anything else in parentheses.
void write_as_text(Box<Expr>& side) {
  const SourceSpan span = span_of(*side);
  Box<Expr> obj = std::move(side);
  if (!obj->is<Ident>() && !obj->is<MemberExpr>() && !obj->is<CallExpr>() && !obj->is<ParenExpr>())
    obj = tk::paren(span, std::move(obj));
  side = tk::call({.span = span, .callee = tk::member({.span = span, .obj = std::move(obj), .prop = Atom("toString")}),
                   .args = {}});
}

}  // namespace

void write_number_string_sums_in_items(Module& module, const std::vector<char>& walk) {
  Sums sums;
  visit::prime_walk(sums);
  for (size_t i = 0; i < module.body.size(); ++i)
    if (i >= walk.size() || walk[i]) visit::visit_mut_with(module.body[i], sums);
  // Most sums are of a literal string with anything, or of anything with a literal number:
  // the declared types are read only for one that may be of a number and a string.
  const auto maybe = [](const BinExpr* b) { return utils::may_add_string_to_number(*b); };
  if (std::ranges::none_of(sums.found, maybe)) return;
  // A constant a sum reads may be declared in an item holding no sum.
  sums.sums = false;
  for (size_t i = 0; i < module.body.size() && i < walk.size(); ++i)
    if (!walk[i]) visit::visit_mut_with(module.body[i], sums);
  const DeclaredTypes declared = transforms::read_declared_and_literal_types(module);
  const Kinds kinds(declared, sums.constants);
  for (BinExpr* b : sums.found)
    if (maybe(b) && kinds.of(*b->left) == Kind::Number && kinds.of(*b->right) == Kind::String) write_as_text(b->left);
}

}  // namespace zek::kotlin
