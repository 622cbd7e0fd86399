#include "transforms/cpp/css_enum_access.h"

#include <vector>

#include "utils/enum_values.h"
#include "transforms/toolkit/build.h"
#include "utils/decl_ids.h"

namespace zek::cpp {

using namespace zek::ast;
namespace tk = zek::toolkit;

void CssEnumAccessRewriter::leave_expr(Expr& e) {
  static const Atom kFlexDirection("KivCSSFlexDirectionType"), kUnit("KivCSSUnitType"), kRuntime("ZEKCPP"),
      kPropertyAccess("propertyAccess"), kScope("::");
  auto* m = e.get_if<MemberExpr>();
  if (!m) return;
  const auto* key = m->prop.get_if<Ident>();
  const auto* type = m->obj->get_if<Ident>();
  if (!key || !type || (type->sym != kFlexDirection && type->sym != kUnit && !enums_.contains(type->sym))) return;
  const SourceSpan none;
  Box<Expr> call = tk::call(
      {.span = none,
       .callee = tk::member({.span = none, .obj = tk::ident_expr({.span = none, .name = kRuntime}), .prop = kPropertyAccess}),
       .args = tk::args(Box<Expr>(Expr(*type)), tk::str_expr({.span = none, .value = kScope}),
                        tk::str_expr({.span = none, .value = key->sym}))});
  e = take(call);
}

namespace {

bool is_number(const Opt<Box<TsTypeAnn>>& ann) {
  const auto* k = ann ? (*ann)->type_ann->get_if<TsKeywordType>() : nullptr;
  return k && k->kind == TsKeywordKind::TsNumberKeyword;
}

// A member of the module's own enum is a scoped C++ enumerator, which C++ turns into no number
// by itself: where the source reads one as a number (returned as one, held in a variable of
// that type, an operand of arithmetic or of a sign, added to a number, compared with a number,
// passed for a number parameter of a function of the module), the read becomes
// ZEKCPP.as<number>(E.M), a cast. The other reads keep the enumeration's type, which
// comparisons with its values, switches over them and variables of the enum's type need. An
// enum's own initialisers are left alone: there its members are integers already, and a cast
// would make them no constant of the enum.
class EnumNumberReads : public visit::SkipTypes<visit::VisitMut> {
 public:
  static constexpr std::uint64_t kLeaveExprKinds = visit::kinds_of<Expr, UnaryExpr, AssignExpr, BinExpr, CallExpr>();
  static constexpr std::uint64_t kLeaveStmtKinds = visit::kinds_of<Stmt, ReturnStmt>();
  EnumNumberReads(const absl::flat_hash_set<Atom>& enums, const utils::DeclaredNumbers& numbers)
      : enums_(enums), numbers_(numbers) {}

  visit::Flow enter_ts_enum_decl(TsEnumDecl&) override { return visit::Flow::Skip; }
  visit::Flow enter_function(Function& f) override {
    returns_number_.push_back(is_number(f.return_type));
    return visit::Flow::Descend;
  }
  void leave_function(Function&) override { returns_number_.pop_back(); }
  visit::Flow enter_arrow_expr(ArrowExpr& a) override {
    returns_number_.push_back(is_number(a.return_type));
    return visit::Flow::Descend;
  }
  void leave_arrow_expr(ArrowExpr& a) override {
    // An arrow whose body is an expression returns it.
    if (auto* value = a.body->get_if<Box<Expr>>(); value && returns_number_.back()) cast(*value);
    returns_number_.pop_back();
  }

  void leave_stmt(Stmt& s) override {
    auto* r = s.get_if<ReturnStmt>();
    if (r && r->arg && !returns_number_.empty() && returns_number_.back()) cast(*r->arg);
  }
  void leave_var_declarator(VarDeclarator& d) override {
    const auto* id = d.name.get_if<BindingIdent>();
    if (id && d.init && is_number(id->type_ann)) cast(*d.init);
  }
  void leave_expr(Expr& e) override {
    if (auto* c = e.get_if<CallExpr>()) {
      const auto* callee = c->callee.get_if<Box<Expr>>();
      const auto* fn = callee ? (*callee)->get_if<Ident>() : nullptr;
      const std::vector<bool>* params = fn ? numbers_.number_params(fn->sym) : nullptr;
      if (!params) return;
      for (size_t i = 0; i < c->args.size() && i < params->size(); ++i)
        if ((*params)[i] && !c->args[i].spread) cast(c->args[i].expr);
      return;
    }
    if (auto* u = e.get_if<UnaryExpr>()) {
      if (u->op == UnaryOperator::Minus || u->op == UnaryOperator::Plus) cast(u->arg);
      return;
    }
    if (auto* a = e.get_if<AssignExpr>()) {
      switch (a->op) {
        case AssignOperator::AddAssign:
        case AssignOperator::SubAssign:
        case AssignOperator::MulAssign:
        case AssignOperator::DivAssign:
        case AssignOperator::ModAssign: return cast(a->right);
        default: return;
      }
    }
    auto* b = e.get_if<BinExpr>();
    if (!b) return;
    switch (b->op) {
      case BinaryOperator::Add:
      case BinaryOperator::Sub:
      case BinaryOperator::Mul:
      case BinaryOperator::Div:
      case BinaryOperator::Mod:
        cast(b->left);
        cast(b->right);
        return;
      // Compared with a number, a member is compared as a number.
      case BinaryOperator::EqEq:
      case BinaryOperator::NotEq:
      case BinaryOperator::EqEqEq:
      case BinaryOperator::NotEqEq:
      case BinaryOperator::Lt:
      case BinaryOperator::LtEq:
      case BinaryOperator::Gt:
      case BinaryOperator::GtEq:
        if (is_number_value(*b->left)) cast(b->right);
        else if (is_number_value(*b->right)) cast(b->left);
        return;
      default: return;
    }
  }

 private:
  // A number plain from the expression itself or the module's declarations: a literal, a name
  // declared a number, arithmetic, a sign, a member already cast.
  bool is_number_value(const Expr& e) const {
    if (const auto* c = e.get_if<CallExpr>(); c && c->type_args && is_as_call(*c)) return true;
    return numbers_.is_number(e);
  }
  static bool is_as_call(const CallExpr& c) {
    const auto* callee = c.callee.get_if<Box<Expr>>();
    const auto* m = callee ? (*callee)->get_if<MemberExpr>() : nullptr;
    const auto* runtime = m ? m->obj->get_if<Ident>() : nullptr;
    const auto* as = m ? m->prop.get_if<Ident>() : nullptr;
    return runtime && as && runtime->sym.str() == "ZEKCPP" && as->sym.str() == "as";
  }

  void cast(Box<Expr>& e) {
    static const Atom kRuntime("ZEKCPP"), kAs("as");
    const auto* m = e->get_if<MemberExpr>();
    const auto* type = m ? m->obj->get_if<Ident>() : nullptr;
    if (!type || !m->prop.is<Ident>() || !enums_.contains(type->sym)) return;
    const SourceSpan none;
    Box<Expr> call = tk::call({.span = none,
                               .callee = tk::member({.span = none, .obj = tk::ident_expr({.span = none, .name = kRuntime}), .prop = kAs}),
                               .args = tk::args(Box<Expr>(take(e)))});
    List<Box<TsType>> one;
    one.push_back(Box<TsType>(TsType(TsKeywordType{none, TsKeywordKind::TsNumberKeyword})));
    call->as<CallExpr>().type_args = Box<TsTypeParamInstantiation>(TsTypeParamInstantiation{none, std::move(one)});
    e = std::move(call);
  }

  const absl::flat_hash_set<Atom>& enums_;
  const utils::DeclaredNumbers& numbers_;
  std::vector<bool> returns_number_;
};

}  // namespace

void rewrite_css_enum_access(List<ModuleItem>& items) {
  absl::flat_hash_set<Atom> enums;
  for (const ModuleItem& item : items) {
    const Decl* d = utils::item_decl(item);
    if (const auto* en = d ? d->get_if<Box<TsEnumDecl>>() : nullptr) enums.insert((*en)->id.sym);
  }
  if (!enums.empty()) {
    const utils::DeclaredNumbers numbers(items);
    EnumNumberReads casts(enums, numbers);
    for (ModuleItem& item : items) visit::visit_mut_with(item, casts);
  }
  CssEnumAccessRewriter pass(std::move(enums));
  for (ModuleItem& item : items) visit::visit_mut_with(item, pass);
}

}  // namespace zek::cpp
