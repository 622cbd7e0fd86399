#include "transforms/common/operators.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "common/diagnostics.h"
#include "transforms/toolkit/build.h"
#include "transforms/toolkit/injector.h"
#include "transforms/toolkit/state.h"
#include "utils/module_idents.h"

namespace zek::transforms {

using namespace zek::ast;

namespace {

std::optional<BinaryOperator> expansion_of(AssignOperator op) {
  switch (op) {
    case AssignOperator::LShiftAssign: return BinaryOperator::LShift;
    case AssignOperator::RShiftAssign: return BinaryOperator::RShift;
    case AssignOperator::ZeroFillRShiftAssign: return BinaryOperator::ZeroFillRShift;
    case AssignOperator::BitOrAssign: return BinaryOperator::BitOr;
    case AssignOperator::BitXorAssign: return BinaryOperator::BitXor;
    case AssignOperator::BitAndAssign: return BinaryOperator::BitAnd;
    case AssignOperator::NullishAssign: return BinaryOperator::NullishCoalescing;
    // As a ??= b is a = a ?? b: the target is assigned what it already holds when the right
    // side is not taken.
    case AssignOperator::AndAssign: return BinaryOperator::LogicalAnd;
    case AssignOperator::OrAssign: return BinaryOperator::LogicalOr;
    case AssignOperator::ExpAssign: return BinaryOperator::Exp;
    default: return std::nullopt;
  }
}

// Right operands that bind looser than (or mix badly with) the binary operator around them.
bool needs_parens(const Expr& e) {
  return e.is<UnaryExpr>() || e.is<BinExpr>() || e.is<CondExpr>() || e.is<AwaitExpr>() || e.is<TsAsExpr>() ||
         e.is<AssignExpr>() || e.is<ArrowExpr>() || e.is<YieldExpr>() || e.is<SeqExpr>();
}

}  // namespace

std::optional<BinaryOperator> compound_binary_operator(AssignOperator op) {
  switch (op) {
    case AssignOperator::AddAssign: return BinaryOperator::Add;
    case AssignOperator::SubAssign: return BinaryOperator::Sub;
    case AssignOperator::MulAssign: return BinaryOperator::Mul;
    case AssignOperator::DivAssign: return BinaryOperator::Div;
    case AssignOperator::ModAssign: return BinaryOperator::Mod;
    default: return expansion_of(op);
  }
}

bool needs_parens_as_right_operand(const Expr& e) { return needs_parens(e); }

namespace {

// Reading these twice, with nothing but a read of the same kind in between, gives the same
// value: names, `this` and literal keys.
bool is_stable(const Expr& e) {
  if (e.is<Ident>() || e.is<ThisExpr>()) return true;
  if (const auto* lit = e.get_if<Lit>()) return lit->is<Str>() || lit->is<Number>();
  return false;
}

}  // namespace

namespace {

// Where the temporaries of an expansion get their values: inside the target, as it is read
// (`(_ref = x)[...]`), or, for an expansion that is a statement of its own, in their
// declaration before it (`const _ref = x;`), which the targets that read no assignment as a
// value and no declaration without a type or value (Kotlin, Swift) take.
enum class TempValues : bool { InTarget, InDeclaration };

Box<Expr> keep_in_temp(Box<Expr>& slot, List<VarDeclarator>& temps, toolkit::FreshNames& names,
                       TempValues values = TempValues::InTarget) {
  Ident temp = names.make("_ref", SourceSpan());
  VarDeclarator d;
  d.name = Pat(BindingIdent{temp, std::nullopt});
  if (values == TempValues::InDeclaration) {
    d.init = Box<Expr>(take(slot));
    temps.push_back(std::move(d));
    slot = Box<Expr>(Expr(temp));
    return Box<Expr>(Expr(temp));
  }
  temps.push_back(std::move(d));
  Box<Expr> value(take(slot));
  Box<Expr> set = tk::assign({.span = SourceSpan(), .op = AssignOperator::Assign,
                              .left = Box<Expr>(Expr(temp)), .right = std::move(value)});
  slot = Box<Expr>(Expr(ParenExpr{SourceSpan(), std::move(set)}));
  return Box<Expr>(Expr(temp));
}

// Whether a member's object is read again as written (else it is kept in a temporary).
bool object_reread(const MemberExpr& m, bool key_stable) {
  return is_stable(*m.obj) && (key_stable || m.obj->is<ThisExpr>());
}

// The target read again on the right; takes temporaries into `temps` where needed.
Box<Expr> reread_target(Expr& target, List<VarDeclarator>& temps, toolkit::FreshNames& names,
                        TempValues values = TempValues::InTarget) {
  if (auto* paren = target.get_if<ParenExpr>()) return reread_target(*paren->expr, temps, names, values);
  if (auto* m = target.get_if<MemberExpr>()) {
    auto* key = m->prop.get_if<ComputedPropName>();
    const bool key_stable = !key || is_stable(*key->expr);
    // A key with effects could change the object's name too: both are kept then.
    Box<Expr> obj = object_reread(*m, key_stable) ? Box<Expr>(toolkit::clone(*m->obj))
                                                  : keep_in_temp(m->obj, temps, names, values);
    MemberKey prop = key_stable ? toolkit::clone(m->prop)
                                : MemberKey(ComputedPropName{key->span, keep_in_temp(key->expr, temps, names, values)});
    return Box<Expr>(Expr(MemberExpr{m->span, std::move(obj), std::move(prop)}));
  }
  if (auto* s = target.get_if<SuperPropExpr>()) {
    auto* key = s->prop.get_if<ComputedPropName>();
    if (key && !is_stable(*key->expr)) {
      Box<Expr> temp = keep_in_temp(key->expr, temps, names, values);
      return Box<Expr>(Expr(SuperPropExpr{s->span, s->obj, SuperKey(ComputedPropName{key->span, std::move(temp)})}));
    }
  }
  return Box<Expr>(toolkit::clone(target));
}

// Whether reread_target takes a temporary for `target`.
bool takes_temps(const Expr& target) {
  if (const auto* paren = target.get_if<ParenExpr>()) return takes_temps(*paren->expr);
  if (const auto* m = target.get_if<MemberExpr>()) {
    const auto* key = m->prop.get_if<ComputedPropName>();
    const bool key_stable = !key || is_stable(*key->expr);
    return !key_stable || !object_reread(*m, key_stable);
  }
  if (const auto* s = target.get_if<SuperPropExpr>()) {
    const auto* key = s->prop.get_if<ComputedPropName>();
    return key && !is_stable(*key->expr);
  }
  return false;
}

// The expression a compound assignment's target reads, as the expansion takes it: none for
// a pattern that no compound operator takes.
const Expr* target_expr(const AssignExpr& a) {
  if (const auto* e = a.left.get_if<Box<Expr>>()) return &**e;
  if (const auto* inner = a.left.as<Box<Pat>>()->get_if<Box<Expr>>()) return &**inner;
  return nullptr;
}

// The expanded assignment of `a` with the binary operator `op`; the temporaries it reads go
// into `temps`.
Expr expand_compound_assign(AssignExpr& a, BinaryOperator op, List<VarDeclarator>& temps, toolkit::FreshNames& names,
                            TempValues values = TempValues::InTarget) {
  // A name written as a pattern is read as the name.
  if (auto* pat = a.left.get_if<Box<Pat>>()) {
    if (auto* inner = (*pat)->get_if<Box<Expr>>()) a.left = AssignLeft(std::move(*inner));
    else if (auto* id = (*pat)->get_if<BindingIdent>()) a.left = AssignLeft(Box<Expr>(Expr(std::move(id->id))));
    else return Expr(std::move(a));  // no other pattern takes a compound operator
  }
  Box<Expr> reread = reread_target(*a.left.as<Box<Expr>>(), temps, names, values);
  Box<Expr> right = std::move(a.right);
  if (needs_parens(*right)) right = Box<Expr>(Expr(ParenExpr{SourceSpan(), std::move(right)}));
  Box<Expr> bin = tk::bin({.span = SourceSpan(), .op = op, .left = std::move(reread), .right = std::move(right)});
  return Expr(AssignExpr{a.span, AssignOperator::Assign, std::move(a.left), std::move(bin)});
}

// The second walk: every expansion left, with its temporaries declared in a `var` before the
// statement, over the items listed (sorted) and nothing else.
class TempTakingExpansion : public visit::SkipTypes<toolkit::StmtInjector> {
 public:
  TempTakingExpansion(toolkit::FreshNames& names, const std::vector<const ModuleItem*>& items)
      : names_(names), items_(items) {}
  static constexpr std::uint64_t kLeaveExprKinds = visit::kinds_of<Expr, AssignExpr>();
  void leave_expr(Expr& e) override {
    auto* a = e.get_if<AssignExpr>();
    if (!a) return;
    auto op = expansion_of(a->op);
    if (!op) return;
    List<VarDeclarator> temps;
    const bool statement = !statement_exprs_.empty() && statement_exprs_.back() == &e;
    Expr expanded = expand_compound_assign(*a, *op, temps, names_,
                                           statement ? TempValues::InDeclaration : TempValues::InTarget);
    if (!temps.empty())
      insert_before(Stmt(Decl(Box<VarDecl>(
          VarDecl{SourceSpan(), statement ? VarDeclKind::Const : VarDeclKind::Var, false, std::move(temps)}))));
    e = std::move(expanded);
  }
  // The expression of each expression statement being walked (none for other statements).
  void enter_stmt(Stmt& s) override {
    SkipTypes::enter_stmt(s);
    auto* es = s.get_if<ExprStmt>();
    statement_exprs_.push_back(es ? &*es->expr : nullptr);
  }
  void leave_stmt(Stmt& s) override {
    statement_exprs_.pop_back();
    SkipTypes::leave_stmt(s);
  }
  void visit_mut_module_item(ModuleItem& item) override {
    if (nested_ > 0) {
      SkipTypes::visit_mut_module_item(item);
      return;
    }
    if (!std::binary_search(items_.begin(), items_.end(), &item)) return;
    ++nested_;
    SkipTypes::visit_mut_module_item(item);
    --nested_;
  }

 private:
  toolkit::FreshNames& names_;
  const std::vector<const ModuleItem*>& items_;
  unsigned nested_ = 0;  // module items entered (a namespace body's items are part of its item)
  std::vector<const Expr*> statement_exprs_;
};

}  // namespace

void OperatorAssignRewriter::leave_expr(Expr& e) {
  auto* a = e.get_if<AssignExpr>();
  if (!a) return;
  auto op = expansion_of(a->op);
  if (!op) return;
  if (const Expr* target = target_expr(*a); target && takes_temps(*target)) {
    if (!item_) internal_error("a compound assignment that needs a temporary outside the module's items");
    left_ = true;
    return;
  }
  List<VarDeclarator> none;
  Expr expanded = expand_compound_assign(*a, *op, none, names());
  e = std::move(expanded);
}

void OperatorAssignRewriter::visit_mut_module_item(ModuleItem& item) {
  if (item_) {  // an item of a namespace body
    SkipTypes::visit_mut_module_item(item);
    return;
  }
  around_item(item, [&] { SkipTypes::visit_mut_module_item(item); });
}

void OperatorAssignRewriter::visit_mut_module_items(List<ModuleItem>& items) {
  if (item_) {  // a namespace body: its item is walked again as a whole
    SkipTypes::visit_mut_module_items(items);
    return;
  }
  second_walk_.clear();
  walk_items(items);
  if (second_walk_.empty()) return;
  // No renamer follows on the Kotlin and Swift roads: a temporary takes no name the module
  // gives a value, which it would hide or be hidden by.
  utils::ValueNameCollector used;
  visit::visit_with(items, used);
  names().avoid(std::move(used.names));
  TempTakingExpansion again(names(), second_walk_);
  visit::prime_walk(again);
  again.visit_mut_module_items(items);
  second_walk_.clear();
}

void expand_compound_assigns(List<ModuleItem>& items) {
  OperatorAssignRewriter pass;
  visit::prime_walk(pass);
  pass.visit_mut_module_items(items);
}

// ---- OperatorsLowering

void OperatorsLowering::paren_fn_type(TsTypeAnn& ann, bool make_optional) {
  if (!ann.type_ann->is<TsFnOrConstructorType>()) return;
  TsType fn = std::move(*ann.type_ann);
  TsType wrapped(TsParenthesizedType{SourceSpan(), Box<TsType>(std::move(fn))});
  if (make_optional) wrapped = TsType(TsOptionalType{SourceSpan(), Box<TsType>(std::move(wrapped))});
  *ann.type_ann = std::move(wrapped);
}

visit::Flow OperatorsLowering::enter_param(Param& n) {
  if (auto* id = n.pat.get_if<BindingIdent>(); id && id->id.optional && id->type_ann) paren_fn_type(**id->type_ann, true);
  return visit::Flow::Descend;
}

visit::Flow OperatorsLowering::enter_ts_property_signature(TsPropertySignature& n) {
  if (n.optional && n.type_ann) paren_fn_type(**n.type_ann, true);
  return visit::Flow::Descend;
}

visit::Flow OperatorsLowering::enter_class_prop(ClassProp& n) {
  if (n.type_ann) {
    if (switches_.b && !switches_.a) paren_fn_type(**n.type_ann, n.is_optional);
    else if (n.is_optional) paren_fn_type(**n.type_ann, true);
    else if (n.definite && switches_.c) paren_fn_type(**n.type_ann, false);
  }
  return visit::Flow::Descend;
}

void lower_operators(List<ModuleItem>& items, OperatorsLoweringSwitches switches) {
  OperatorsLowering pass(switches);
  for (auto& item : items) visit::visit_mut_with(item, pass);
}

}  // namespace zek::transforms
