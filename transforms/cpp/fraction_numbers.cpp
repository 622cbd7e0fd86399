#include "transforms/cpp/fraction_numbers.h"

#include <string_view>
#include <vector>

#include <absl/container/flat_hash_map.h>
#include <absl/container/inlined_vector.h>

#include "transforms/toolkit/build.h"
#include "visit/visitors.h"

namespace zek::cpp {

using namespace zek::ast;
namespace tk = zek::toolkit;

namespace {

// Whether the printed text of a number literal is an integer literal to C++.
bool prints_as_integer(const Number& n) {
  if (!n.raw) return n.value == static_cast<double>(static_cast<long long>(n.value));
  const std::string_view raw = n.raw->str();
  if (raw.size() > 1 && raw[0] == '0' && raw[1] != '.' && raw[1] != 'e' && raw[1] != 'E') return true;
  return raw.find_first_of(".eE") == std::string_view::npos;
}

bool is_number_type(const Opt<Box<TsTypeAnn>>& a) {
  const auto* k = a ? (*a)->type_ann->get_if<TsKeywordType>() : nullptr;
  return k && k->kind == TsKeywordKind::TsNumberKeyword;
}

// What C++ makes of a value: an integer, a double, or a type the text does not tell. An
// integer that depends on untyped variables names the node of the graph below that stands for
// them; one that depends on none (a literal, a bitwise operator's result) names none.
struct Kind {
  enum Tag : uint8_t { Unknown, Double, Integer } tag = Unknown;
  int node = -1;
  int division = -1;  // the division of integers this value is the result of, if one
};

// The walk. Integer values that depend on variables are nodes of a graph whose edges run from
// a value to what it flows into (an operand to its operator's result, a value to the variable
// it is assigned to or initialises); a variable that takes a fraction makes doubles of all
// that its value reaches, which is decided once the module is walked.
class FractionNumbers final : public visit::VisitMut {
 public:
  static constexpr std::uint64_t kLeaveExprKinds =
      visit::kinds_of<Expr, ParenExpr, TsNonNullExpr, Lit, Ident, UnaryExpr, UpdateExpr, BinExpr, CondExpr, CallExpr,
                      AssignExpr>();
  static constexpr std::uint64_t kLeaveStmtKinds = visit::kinds_of<Stmt, ReturnStmt>();

  void run(Module& m) {
    // In the module's order, as C++ declares names: a name is read after its declaration.
    frames_.emplace_back();
    for (ModuleItem& item : m.body) visit::visit_mut_with(item, *this);
    decide();
  }

  void visit_mut_var_declarator(VarDeclarator& d) override {
    visit::visit_mut_children_with(d, *this);
    auto* name = d.name.get_if<BindingIdent>();
    if (!name) return;
    Kind value;
    if (is_number_type(name->type_ann)) value.tag = Kind::Double;
    else if (!name->type_ann && d.init) value = take(d.init->get());
    if (value.tag == Kind::Integer) {
      // A node of its own: what is assigned to it later reaches it, not its initial value.
      const int node = new_node();
      if (value.node >= 0) edge(value.node, node);
      bindings_.push_back({&d, node, value.node});
      value.node = node;
    }
    frames_.back().insert_or_assign(name->id.sym, value);
  }

  // C++ deduces the result of a function written without a result type from what it returns:
  // an integer when every return gives one.
  void visit_mut_fn_decl(FnDecl& f) override {
    visit::visit_mut_children_with(f, *this);
    const Results& r = last_results_;
    if (!f.function->return_type && r.returns && r.integer) results_of_.insert_or_assign(f.ident.sym, Kind{Kind::Integer, r.node});
  }

  void visit_mut_function(Function& f) override {
    frames_.emplace_back();
    results_.push_back({.collect = !f.return_type});
    for (Param& p : f.params) param(p.pat);
    visit::visit_mut_children_with(f, *this);
    last_results_ = results_.back();
    results_.pop_back();
    frames_.pop_back();
  }

  void visit_mut_arrow_expr(ArrowExpr& a) override {
    frames_.emplace_back();
    results_.push_back({});
    for (Pat& p : a.params) param(p);
    visit::visit_mut_children_with(a, *this);
    results_.pop_back();
    frames_.pop_back();
  }

  void leave_stmt(Stmt& s) override {
    if (results_.empty() || !results_.back().collect) return;
    Results& r = results_.back();
    const ReturnStmt& ret = s.as<ReturnStmt>();
    const Kind k = ret.arg ? take(ret.arg->get()) : Kind{};
    r.returns = true;
    if (k.tag != Kind::Integer) r.integer = false;
    else r.node = combine({Kind::Integer, r.node}, k).node;
  }

  // Types hold no values.
  void visit_mut_ts_type(TsType&) override {}
  void visit_mut_ts_type_ann(TsTypeAnn&) override {}

  void leave_expr(Expr& e) override {
    switch (e.kind()) {
      case Expr::Kind::Paren: return keep(e, take(e.as<ParenExpr>().expr.get()));
      case Expr::Kind::TsNonNull: return keep(e, take(e.as<TsNonNullExpr>().expr.get()));
      case Expr::Kind::Lit: {
        const Number* n = e.as<Lit>().get_if<Number>();
        if (n) keep(e, {prints_as_integer(*n) ? Kind::Integer : Kind::Double, -1});
        return;
      }
      case Expr::Kind::Ident: return keep(e, lookup(e.as<Ident>().sym));
      case Expr::Kind::Unary: {
        const UnaryExpr& u = e.as<UnaryExpr>();
        const Kind arg = take(u.arg.get());
        if (u.op == UnaryOperator::Minus || u.op == UnaryOperator::Plus) {
          keep(e, arg);
        } else if (u.op == UnaryOperator::Tilde) {
          truncate(arg);
          keep(e, {Kind::Integer, -1});
        }
        return;
      }
      case Expr::Kind::Update: return keep(e, take(e.as<UpdateExpr>().arg.get()));
      case Expr::Kind::Cond: {
        const CondExpr& c = e.as<CondExpr>();
        take(c.test.get());
        // C++ gives the choice the type both branches convert to.
        const Kind cons = take(c.cons.get());
        return keep(e, combine(cons, take(c.alt.get())));
      }
      case Expr::Kind::Call: {
        const auto* callee = e.as<CallExpr>().callee.get_if<Box<Expr>>();
        const auto* id = callee ? (*callee)->get_if<Ident>() : nullptr;
        if (!id || find(id->sym)) return;
        if (auto found = results_of_.find(id->sym); found != results_of_.end()) keep(e, found->second);
        return;
      }
      case Expr::Kind::Bin: return binary(e);
      case Expr::Kind::Assign: return assign(e.as<AssignExpr>());
      default: return;
    }
  }

 private:
  struct Binding {
    VarDeclarator* decl;
    int node;
    int init;  // the node of the initial value, when it depends on variables
  };
  // What the returns of a function seen so far give, when C++ deduces its result.
  struct Results {
    bool collect = false;
    bool returns = false;
    bool integer = true;
    int node = -1;
  };
  struct Division {
    BinExpr* expr;
    int left, right;
    bool truncated = false;
  };

  void binary(Expr& e) {
    BinExpr& b = e.as<BinExpr>();
    const Kind left = take(b.left.get());
    const Kind right = take(b.right.get());
    using B = BinaryOperator;
    switch (b.op) {
      case B::Add: case B::Sub: case B::Mul: case B::Mod: return keep(e, combine(left, right));
      case B::Div: {
        Kind quotient{Kind::Double, -1};
        if (left.tag == Kind::Integer && right.tag == Kind::Integer) {
          quotient.division = static_cast<int>(divisions_.size());
          divisions_.push_back({&b, left.node, right.node});
        }
        return keep(e, quotient);
      }
      case B::BitOr: case B::BitAnd: case B::BitXor: case B::LShift: case B::RShift:
        truncate(left);
        truncate(right);
        return keep(e, {Kind::Integer, -1});
      default: return;
    }
  }

  void assign(const AssignExpr& a) {
    const Kind value = take(a.right.get());
    using A = AssignOperator;
    if (a.op == A::BitOrAssign || a.op == A::BitAndAssign || a.op == A::BitXorAssign || a.op == A::LShiftAssign ||
        a.op == A::RShiftAssign)
      truncate(value);
    const Ident* target = nullptr;
    if (const auto* t = a.left.get_if<Box<Expr>>()) {
      const Expr* bare = t->get();
      while (const auto* p = bare->get_if<ParenExpr>()) bare = p->expr.get();
      target = bare->get_if<Ident>();
      if (target) kinds_.erase(bare);
    } else if (const auto* b = a.left.as<Box<Pat>>()->get_if<BindingIdent>()) {
      target = &b->id;
    }
    const Kind to = target ? lookup(target->sym) : Kind{};
    if (to.tag != Kind::Integer || to.node < 0) return;
    switch (a.op) {
      case A::Assign: case A::AddAssign: case A::SubAssign: case A::MulAssign: case A::ModAssign:
        if (value.tag != Kind::Integer) fractions_.push_back(to.node);
        else if (value.node >= 0) edge(value.node, to.node);
        return;
      case A::DivAssign: return fractions_.push_back(to.node);
      default: return;
    }
  }

  // A bitwise operator takes the quotient's integer part, toward zero, as C++ divides two
  // integers: such a division stays as written (a double is no operand of a bitwise operator).
  void truncate(const Kind& k) {
    if (k.division >= 0) divisions_[k.division].truncated = true;
  }

  void param(const Pat& p) {
    const Pat* name = &p;
    if (const auto* a = p.get_if<AssignPat>()) name = a->left.get();
    if (const auto* b = name->get_if<BindingIdent>())
      frames_.back().insert_or_assign(b->id.sym, Kind{is_number_type(b->type_ann) ? Kind::Double : Kind::Unknown});
  }

  // Integers stay integers through + - * %; a double among the operands makes a double.
  Kind combine(Kind a, Kind b) {
    if (a.tag == Kind::Double || b.tag == Kind::Double) return {Kind::Double, -1};
    if (a.tag != Kind::Integer || b.tag != Kind::Integer) return {};
    if (a.node < 0 || a.node == b.node) return b;
    if (b.node < 0) return a;
    const int node = new_node();
    edge(a.node, node);
    edge(b.node, node);
    return {Kind::Integer, node};
  }

  const Kind* find(const Atom& name) const {
    for (auto it = frames_.rbegin(); it != frames_.rend(); ++it) {
      if (auto found = it->find(name); found != it->end()) return &found->second;
    }
    return nullptr;
  }
  Kind lookup(const Atom& name) const {
    const Kind* k = find(name);
    return k ? *k : Kind{};
  }
  // A value's kind is kept under its node until the expression around it reads it; values
  // that C++ gives no known type are not kept.
  void keep(const Expr& e, Kind k) {
    if (k.tag != Kind::Unknown) kinds_.insert_or_assign(&e, k);
  }
  Kind take(const Expr* e) {
    auto found = kinds_.find(e);
    if (found == kinds_.end()) return {};
    const Kind k = found->second;
    kinds_.erase(found);
    return k;
  }

  int new_node() {
    edges_.emplace_back();
    return static_cast<int>(edges_.size()) - 1;
  }
  void edge(int from, int to) { edges_[from].push_back(to); }

  void decide() {
    std::vector<bool> fraction(edges_.size(), false);
    std::vector<int> todo;
    for (int n : fractions_) {
      if (!fraction[n]) todo.push_back(n), fraction[n] = true;
    }
    while (!todo.empty()) {
      const int n = todo.back();
      todo.pop_back();
      for (int to : edges_[n]) {
        if (!fraction[to]) todo.push_back(to), fraction[to] = true;
      }
    }
    auto whole = [&](int n) { return n < 0 || !fraction[n]; };
    for (const Binding& b : bindings_) {
      // A variable whose initial value becomes a double is one already.
      if (whole(b.node) || !whole(b.init)) continue;
      b.decl->name.as<BindingIdent>().type_ann = Box<TsTypeAnn>(TsTypeAnn{
          SourceSpan(), Box<TsType>(TsType(TsKeywordType{SourceSpan(), TsKeywordKind::TsNumberKeyword}))});
    }
    static const Atom kNumber("number");
    for (const Division& d : divisions_) {
      if (d.truncated || !whole(d.left) || !whole(d.right)) continue;
      Box<Expr>& left = d.expr->left;
      while (left->is<ParenExpr>()) {
        Box<Expr> inner = std::move(left->as<ParenExpr>().expr);
        left = std::move(inner);
      }
      List<ExprOrSpread> args;
      args.push_back(tk::arg(std::move(left)));
      d.expr->left = tk::call({.span = SourceSpan(), .callee = tk::ident_expr({.span = SourceSpan(), .name = kNumber}),
                               .args = std::move(args)});
    }
  }

  // The names declared so far in the module and in each function entered, with their kinds.
  std::vector<absl::flat_hash_map<Atom, Kind>> frames_;
  std::vector<Results> results_;
  Results last_results_;
  // The module's functions whose deduced result is an integer.
  absl::flat_hash_map<Atom, Kind> results_of_;
  absl::flat_hash_map<const Expr*, Kind> kinds_;
  std::vector<absl::InlinedVector<int, 2>> edges_;
  std::vector<int> fractions_;
  std::vector<Binding> bindings_;
  std::vector<Division> divisions_;
};

}  // namespace

void declare_fraction_numbers(Module& module) { FractionNumbers().run(module); }

}  // namespace zek::cpp
