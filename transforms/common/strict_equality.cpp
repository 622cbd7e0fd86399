#include "transforms/common/strict_equality.h"

#include <cmath>
#include <string>
#include <string_view>
#include <utility>

#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>

#include "ast/equality.h"
#include "ast/span.h"
#include "common/numbers.h"
#include "transforms/common/declared_types.h"
#include "transforms/toolkit/build.h"
#include "utils/decl_ids.h"
#include "utils/static_eval.h"
#include "visit/visitors.h"

namespace zek::transforms {

using namespace zek::ast;
namespace tk = zek::toolkit;
using utils::StaticType;
using utils::static_type_of;

namespace {

// What an operand is known to be: only the kinds whose comparison changes are told apart.
enum class Kind { Unknown, String, Boolean, Number, Null, Enum };

struct Operand {
  Kind kind = Kind::Unknown;
  bool nullable = false;
  bool literal = false;  // a number literal, or one negated
  // A number made by arithmetic on Swift, whose type there the road's operators settle.
  bool arithmetic = false;
};

// The kind of a declared type: a string, boolean or number keyword, possibly made nullable by
// `?`, `| null` or `| undefined`.
Operand operand_of_type(const TsType& type, bool nullable) {
  const TsType* t = present_type(type, nullable);
  const auto* k = t->get_if<TsKeywordType>();
  if (!k) return {};
  switch (k->kind) {
    case TsKeywordKind::TsStringKeyword: return {Kind::String, nullable, false};
    case TsKeywordKind::TsBooleanKeyword: return {Kind::Boolean, nullable, false};
    case TsKeywordKind::TsNumberKeyword: return {Kind::Number, nullable, false};
    default: return {};
  }
}

bool is_arithmetic(BinaryOperator op) {
  return op == BinaryOperator::Add || op == BinaryOperator::Sub || op == BinaryOperator::Mul ||
         op == BinaryOperator::Div || op == BinaryOperator::Mod;
}

class Operands {
 public:
  // `enums`: the names of the enums the module declares, told apart on Swift alone.
  Operands(const DeclaredTypes& types, EqualityRoad road, absl::flat_hash_set<Atom> enums)
      : types_(types), road_(road), enums_(std::move(enums)) {}

  Operand of(const Expr& e) const {
    switch (e.kind()) {
      case ExprKind::Paren: {
        Operand o = of(*e.as<ParenExpr>().expr);
        o.literal = false;
        return o;
      }
      case ExprKind::Lit:
        if (const auto* n = e.as<Lit>().get_if<Number>(); n && std::isfinite(n->value)) return {Kind::Number, false, true};
        break;
      case ExprKind::Ident: {
        const Ident& id = e.as<Ident>();
        auto it = types_.find(DeclaredTypeKey{id.sym, id.span.ctxt});
        if (it == types_.end()) break;
        if (it->second.type && names_enum(*it->second.type)) return {Kind::Enum, false, false};
        return it->second.type ? operand_of_type(*it->second.type, it->second.optional) : Operand{};
      }
      case ExprKind::Member: {
        // A case of an enum of the module (`Color.Red`).
        const MemberExpr& m = e.as<MemberExpr>();
        const auto* obj = m.obj->get_if<Ident>();
        if (obj && m.prop.is<Ident>() && enums_.contains(obj->sym)) return {Kind::Enum, false, false};
        break;
      }
      case ExprKind::Unary: {
        const UnaryExpr& u = e.as<UnaryExpr>();
        if (u.op != UnaryOperator::Minus) break;
        Operand arg = of(*u.arg);
        if (arg.kind == Kind::Number && arg.literal) return arg;
        return swift_arithmetic(arithmetic_number(arg, arg));
      }
      case ExprKind::Bin: {
        const BinExpr& b = e.as<BinExpr>();
        if (!is_arithmetic(b.op)) break;
        const Operand l = of(*b.left), r = of(*b.right);
        // A concatenation with a string is a string, whatever the other side is.
        if (b.op == BinaryOperator::Add && ((l.kind == Kind::String && !l.nullable) || (r.kind == Kind::String && !r.nullable)))
          return {Kind::String, false, false};
        if (Operand o = arithmetic_number(l, r); o.kind == Kind::Number) return o;
        // Any operands make a number, but a sum of values not both numbers may be a string.
        if (road_ == EqualityRoad::Swift && (b.op != BinaryOperator::Add || (l.kind == Kind::Number && r.kind == Kind::Number)))
          return swift_arithmetic({});
        break;
      }
      default: break;
    }
    // The plain strings and booleans of literals, templates, `typeof`, comparisons and `!`, and
    // the null literal or `undefined` (which both roads write as their null).
    switch (static_type_of(e).value_or(StaticType::Symbol)) {
      case StaticType::String: return {Kind::String, false, false};
      case StaticType::Boolean: return {Kind::Boolean, false, false};
      case StaticType::Null:
      case StaticType::Undefined: return {Kind::Null, false, false};
      default: return {};
    }
  }

 private:
  // Arithmetic on two numbers: a number on Kotlin, whose runtime's operators on `Number`
  // give a `Number`. What Swift's operators on its numbers give is not read here.
  Operand arithmetic_number(const Operand& l, const Operand& r) const {
    if (road_ == EqualityRoad::Kotlin && l.kind == Kind::Number && r.kind == Kind::Number && !l.nullable && !r.nullable)
      return {Kind::Number, false, false};
    return {};
  }
  Operand swift_arithmetic(Operand o) const {
    o.arithmetic = road_ == EqualityRoad::Swift;
    return o;
  }

  // A type naming an enum of the module, or such a type made optional.
  bool names_enum(const TsType& type) const {
    if (enums_.empty()) return false;
    bool nullable = false;
    const auto* r = present_type(type, nullable)->get_if<TsTypeRef>();
    const auto* id = r && !r->type_params ? r->type_name.get_if<Ident>() : nullptr;
    return id && enums_.contains(id->sym);
  }

  const DeclaredTypes& types_;
  EqualityRoad road_;
  absl::flat_hash_set<Atom> enums_;
};

// A number literal as Kotlin reads a Double: as written where that is a Double literal already
// (`1.5`, `2e3`) or becomes one with `.0` (`10`, `1_000`); else its value's shortest text, with
// `.0` where that has neither a point nor an exponent (`0x10` is `16.0`).
bool is_kotlin_double_text(std::string_view t) {
  if (t.empty() || t.front() == '.' || t.back() == '.' || t.find(".e") != std::string_view::npos ||
      t.find(".E") != std::string_view::npos)
    return false;
  return t.find_first_not_of("0123456789_.eE+-") == std::string_view::npos && t.find_first_of(".eE") != std::string_view::npos &&
         !(t.size() > 1 && t[0] == '0' && t[1] != '.');
}

void write_double_literal(Expr& e) {
  if (auto* u = e.get_if<UnaryExpr>()) return write_double_literal(*u->arg);
  Number& n = e.as<Lit>().as<Number>();
  const std::string_view raw = n.raw ? n.raw->str() : std::string_view();
  if (is_kotlin_double_text(raw)) return;
  std::string text;
  if (!raw.empty() && raw.find_first_not_of("0123456789_") == std::string_view::npos && (raw.size() == 1 || raw[0] != '0')) {
    text = std::string(raw);
  } else {
    text = number_display(n.value);
  }
  if (text.find_first_of(".e") == std::string::npos) text += ".0";
  n.raw = SharedText(text);
}

// An operand as the receiver of a member: a name, member or call as it stands, anything else in
// parentheses.
Box<Expr> receiver(Box<Expr> e) {
  switch (e->kind()) {
    case ExprKind::Ident:
    case ExprKind::Member:
    case ExprKind::Call:
    case ExprKind::Paren:
    case ExprKind::This: return e;
    default: {
      const SourceSpan span = span_of(*e);
      return tk::paren(span, std::move(e));
    }
  }
}

// A number operand as a double: Kotlin's `toDouble()`, Swift's `doubleValue`.
void as_double(Box<Expr>& side, const Operand& o, EqualityRoad road) {
  if (o.literal) {
    if (road == EqualityRoad::Kotlin) write_double_literal(*side);
    return;
  }
  const SourceSpan span = span_of(*side);
  Box<Expr> obj = receiver(std::move(side));
  if (road == EqualityRoad::Kotlin) {
    side = tk::call({.span = span, .callee = tk::member({.span = span, .obj = std::move(obj), .prop = Atom("toDouble")}), .args = {}});
  } else {
    side = tk::member({.span = span, .obj = std::move(obj), .prop = Atom("doubleValue")});
  }
}

void compare_strictly(BinExpr& b, const Operands& operands, EqualityRoad road) {
  const Operand l = operands.of(*b.left), r = operands.of(*b.right);
  const BinaryOperator value_op = b.op == BinaryOperator::EqEqEq ? BinaryOperator::EqEq : BinaryOperator::NotEq;
  // Swift's `===` takes class instances only: a case of an enum, a value, is compared by `==`.
  if (l.kind == Kind::Enum || r.kind == Kind::Enum) {
    b.op = value_op;
    return;
  }
  if (l.kind == Kind::Null || r.kind == Kind::Null) {
    // Swift's `===` takes class instances only: an optional string or boolean is compared
    // with nil by `==`. Kotlin's `=== null` tests what `==` does.
    const Operand& other = l.kind == Kind::Null ? r : l;
    if (road == EqualityRoad::Swift && (other.kind == Kind::String || other.kind == Kind::Boolean)) b.op = value_op;
    return;
  }
  // Swift's `===` takes no number literal, and of two numbers made apart compares the objects:
  // a literal beside a number or a value of unknown type, and numbers one of which arithmetic
  // made, are compared by value as they stand.
  const auto numeric = [](const Operand& o) { return o.kind == Kind::Number || o.arithmetic; };
  const auto number_or_unknown = [](const Operand& o) { return o.kind == Kind::Number || o.kind == Kind::Unknown; };
  const bool by_value = road == EqualityRoad::Swift &&
                        ((l.literal && number_or_unknown(r)) || (r.literal && number_or_unknown(l)) ||
                         ((l.arithmetic || r.arithmetic) && numeric(l) && numeric(r)));
  if (l.kind != r.kind || l.kind == Kind::Unknown || (l.kind == Kind::Number && (l.nullable || r.nullable))) {
    if (by_value) b.op = value_op;
    return;
  }
  if (l.kind == Kind::Number) {
    as_double(b.left, l, road);
    as_double(b.right, r, road);
  }
  b.op = value_op;
}

// The strict equalities, found on the way out of each (the innermost first, so that an outer
// one reads an inner one rewritten as the comparison it still is).
class StrictEqualities : public visit::SkipTypes<visit::VisitMut> {
 public:
  std::vector<BinExpr*> found;
  static constexpr std::uint64_t kLeaveExprKinds = visit::kinds_of<Expr, BinExpr>();
  void leave_expr(Expr& e) override {
    if (auto* b = e.get_if<BinExpr>(); b && (b->op == BinaryOperator::EqEqEq || b->op == BinaryOperator::NotEqEq))
      found.push_back(b);
  }
};

}  // namespace

void compare_strictly_in_items(Module& module, const std::vector<char>& walk, EqualityRoad road) {
  StrictEqualities equalities;
  visit::prime_walk(equalities);
  for (size_t i = 0; i < module.body.size(); ++i)
    if (i >= walk.size() || walk[i]) visit::visit_mut_with(module.body[i], equalities);
  if (equalities.found.empty()) return;
  const DeclaredTypes declared = read_declared_types(module);
  absl::flat_hash_set<Atom> enums;
  if (road == EqualityRoad::Swift)
    for (const ModuleItem& item : module.body)
      if (const Decl* d = utils::item_decl(item); d && d->is<Box<TsEnumDecl>>()) enums.insert(d->as<Box<TsEnumDecl>>()->id.sym);
  const Operands operands(declared, road, std::move(enums));
  for (BinExpr* b : equalities.found) compare_strictly(*b, operands, road);
}

}  // namespace zek::transforms
