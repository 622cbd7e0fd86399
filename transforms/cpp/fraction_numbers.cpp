#include "transforms/cpp/fraction_numbers.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>
#include <vector>

#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>
#include <absl/container/inlined_vector.h>

#include "transforms/cpp/arithmetic_parts.h"
#include "transforms/toolkit/build.h"
#include "utils/decl_ids.h"
#include "utils/expr_predicates.h"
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

// What C++ makes of a value: an integer, a double, a value of the type a header gives it (a
// member read, a call of a function the module does not write, and an untyped name of such an
// initial value), which may be an integer, or a type the text does not tell. An integer that
// depends on untyped variables names the node of the graph below that stands for them; one
// that depends on none (a literal, a bitwise operator's result) names none.
struct Kind {
  enum Tag : uint8_t { Unknown, Double, Integer, Header } tag = Unknown;
  int node = -1;
  int division = -1;  // the division of integers this value is the result of, if one
  // The value of an integer the text fixes (a literal, a constant of one, their sums and
  // products), while a double holds it exactly.
  std::optional<double> value = std::nullopt;
  // Of a name that holds a lambda written without a result type whose returns all give an
  // integer or a header's value (which C++ deduces as its result), that result among the
  // lambdas' results.
  int result = -1;
};

bool integer_like(const Kind& k) { return k.tag == Kind::Integer || k.tag == Kind::Header; }
// An integer the text does not fix: one that holds a variable, or a header's value.
bool varies(const Kind& k) { return integer_like(k) && !k.value && (k.node >= 0 || k.tag == Kind::Header); }

// The walk. Integer values that depend on variables are nodes of a graph whose edges run from
// a value to what it flows into (an operand to its operator's result, a value to the variable
// it is assigned to or initialises); a variable that takes a fraction makes doubles of all
// that its value reaches, which is decided once the module is walked.
class FractionNumbers final : public visit::VisitMut {
 public:
  static constexpr std::uint64_t kLeaveExprKinds =
      visit::kinds_of<Expr, ParenExpr, TsNonNullExpr, Lit, Ident, UnaryExpr, UpdateExpr, BinExpr, CondExpr, CallExpr,
                      AssignExpr, MemberExpr>();
  static constexpr std::uint64_t kLeaveStmtKinds = visit::kinds_of<Stmt, ReturnStmt>();

  void run(Module& m) {
    // In the module's order, as C++ declares names: a name is read after its declaration.
    frames_.emplace_back();
    for (const ModuleItem& item : m.body) {
      const Decl* d = utils::item_decl(item);
      if (const auto* f = d ? d->get_if<FnDecl>() : nullptr) module_functions_.insert(f->ident.sym);
      else if (const auto* e = d ? d->get_if<Box<TsEnumDecl>>() : nullptr) module_enums_.insert((*e)->id.sym);
    }
    for (ModuleItem& item : m.body) visit::visit_mut_with(item, *this);
    decide();
  }

  void visit_mut_var_decl(VarDecl& v) override {
    const bool outer = std::exchange(in_const_, v.kind == VarDeclKind::Const);
    visit::visit_mut_children_with(v, *this);
    in_const_ = outer;
  }

  void visit_mut_var_declarator(VarDeclarator& d) override {
    visit::visit_mut_children_with(d, *this);
    auto* name = d.name.get_if<BindingIdent>();
    if (!name) return;
    Kind value;
    if (is_number_type(name->type_ann)) value.tag = Kind::Double;
    else if (!name->type_ann && d.init) value = take(d.init->get());
    const Expr* init = d.init && *d.init ? &utils::without_parens(**d.init) : nullptr;
    if (init && init->is<ArrowExpr>() && !init->as<ArrowExpr>().return_type && last_arrow_.returns &&
        last_arrow_.integer) {
      value.result = static_cast<int>(lambda_results_.size());
      lambda_results_.push_back(last_arrow_.kind());
    }
    if (integer_like(value)) {
      // A node of its own: what is assigned to it later reaches it, not its initial value.
      const int node = new_node();
      declared_in_loops_[node] = static_cast<int>(loops_.size());
      if (value.node >= 0) edge(value.node, node);
      bindings_.push_back({&d, node, value.node});
      value.node = node;
      value.division = -1;
      // A constant keeps the value it is given; a variable may be given another.
      if (!in_const_) value.value.reset();
    }
    frames_.back().insert_or_assign(name->id.sym, value);
  }

  // C++ deduces the result of a function written without a result type from what it returns:
  // an integer, or a header's value, when every return gives one.
  void visit_mut_fn_decl(FnDecl& f) override {
    visit::visit_mut_children_with(f, *this);
    const Results& r = last_results_;
    if (!f.function->return_type && r.returns && r.integer) results_of_.insert_or_assign(f.ident.sym, r.kind());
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

  // C++ deduces the result of a lambda written without a result type too, from its returns or
  // its expression.
  void visit_mut_arrow_expr(ArrowExpr& a) override {
    frames_.emplace_back();
    const auto* body = a.body->get_if<Box<Expr>>();
    results_.push_back({.collect = !a.return_type && !body});
    for (Pat& p : a.params) param(p);
    visit::visit_mut_children_with(a, *this);
    last_arrow_ = results_.back();
    results_.pop_back();
    frames_.pop_back();
    if (body && !a.return_type) {
      const Kind k = take(body->get());
      last_arrow_ = {.returns = true, .integer = integer_like(k), .header = k.tag == Kind::Header, .node = k.node};
    }
  }

  // What a loop's test reads is what it counts; a variable declared before a loop that adds
  // to it what the text does not fix, and that no test of those loops reads, accumulates.
  void visit_mut_for_stmt(ForStmt& f) override { loop(f.test ? f.test->get() : nullptr, f); }
  void visit_mut_while_stmt(WhileStmt& w) override { loop(w.test.get(), w); }
  void visit_mut_do_while_stmt(DoWhileStmt& d) override { loop(d.test.get(), d); }
  void visit_mut_for_of_stmt(ForOfStmt& f) override { loop(nullptr, f); }

  // A name declared in a block (or in a loop's head, or a switch's clauses) is the block's own:
  // after it the name is the outer one again, of the outer one's kind.
  void visit_mut_block_stmt(BlockStmt& b) override {
    BlockFrame frame(frames_);
    visit::visit_mut_children_with(b, *this);
  }
  void visit_mut_for_in_stmt(ForInStmt& f) override {
    BlockFrame frame(frames_);
    visit::visit_mut_children_with(f, *this);
  }
  void visit_mut_switch_stmt(SwitchStmt& s) override {
    BlockFrame frame(frames_);
    visit::visit_mut_children_with(s, *this);
  }

  void leave_stmt(Stmt& s) override {
    if (results_.empty() || !results_.back().collect) return;
    Results& r = results_.back();
    const ReturnStmt& ret = s.as<ReturnStmt>();
    const Kind k = ret.arg ? take(ret.arg->get()) : Kind{};
    r.returns = true;
    if (!integer_like(k)) r.integer = false;
    else r.node = combine({Kind::Integer, r.node}, k).node;
    r.header = r.header || k.tag == Kind::Header;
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
        if (!n) return;
        if (!prints_as_integer(*n)) return keep(e, {Kind::Double, -1});
        Kind k{Kind::Integer, -1};
        if (std::fabs(n->value) < kExact) k.value = n->value;
        keep(e, k);
        return;
      }
      case Expr::Kind::Ident: return keep(e, lookup(e.as<Ident>().sym));
      case Expr::Kind::Unary: {
        const UnaryExpr& u = e.as<UnaryExpr>();
        const Kind arg = take(u.arg.get());
        if (u.op == UnaryOperator::Minus || u.op == UnaryOperator::Plus) {
          Kind k = arg;
          k.division = -1;
          if (k.value && u.op == UnaryOperator::Minus) k.value = -*k.value;
          keep(e, k);
        } else if (u.op == UnaryOperator::Tilde) {
          truncate(arg, *u.arg);
          keep(e, {Kind::Integer, -1});
        }
        return;
      }
      case Expr::Kind::Update: {
        Kind k = take(e.as<UpdateExpr>().arg.get());
        k.value.reset();
        return keep(e, k);
      }
      case Expr::Kind::Cond: {
        const CondExpr& c = e.as<CondExpr>();
        take(c.test.get());
        // C++ gives the choice the type both branches convert to.
        const Kind cons = take(c.cons.get());
        return keep(e, combine(cons, take(c.alt.get())));
      }
      case Expr::Kind::Call: {
        const auto* callee = e.as<CallExpr>().callee.get_if<Box<Expr>>();
        if (!callee) return;
        const Expr* bare = &utils::without_parens(**callee);
        take(bare);
        if (const auto* id = bare->get_if<Ident>(); id && !e.as<CallExpr>().type_args) {
          const Kind* local = find(id->sym);
          if (local && local->result >= 0) return keep(e, lambda_results_[local->result]);
        }
        // ZEKCPP.as<number>(x) is a cast to a double; the other calls of ZEKCPP, and the calls
        // given type arguments, return what the text does not tell.
        if (const auto* m = bare->get_if<MemberExpr>(); m && is_zekcpp(*m->obj)) {
          const auto& types = e.as<CallExpr>().type_args;
          const TsType* first = types && !(*types)->params.empty() ? (*types)->params.front().get() : nullptr;
          const auto* k = first ? first->get_if<TsKeywordType>() : nullptr;
          if (k && k->kind == TsKeywordKind::TsNumberKeyword) keep(e, {Kind::Double, -1});
          return;
        }
        if (e.as<CallExpr>().type_args) return;
        // A method read from a value, or a function of a header, returns what the header says.
        if (bare->is<MemberExpr>()) return keep(e, {Kind::Header, -1});
        const auto* id = bare->get_if<Ident>();
        if (!id || find(id->sym)) return;
        if (auto found = results_of_.find(id->sym); found != results_of_.end()) return keep(e, found->second);
        if (!module_functions_.contains(id->sym)) keep(e, {Kind::Header, -1});
        return;
      }
      case Expr::Kind::Member: {
        // A member of the module's enum is an enumerator, which no division takes.
        const MemberExpr& m = e.as<MemberExpr>();
        const auto* obj = m.obj->get_if<Ident>();
        take(m.obj.get());
        // An index takes an integer: a product in it stays one, as a pointer is indexed by no
        // double (and past the int range there is no element).
        if (const auto* key = m.prop.get_if<ComputedPropName>()) truncate_products(*key->expr);
        if (obj && (is_zekcpp(*m.obj) || module_enums_.contains(obj->sym)) && !find(obj->sym)) return;
        return keep(e, {Kind::Header, -1});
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
  // What the returns of a function seen so far give, when C++ deduces its result: an integer, or
  // a header's value, which may be one.
  struct Results {
    bool collect = false;
    bool returns = false;
    bool integer = true;
    bool header = false;
    int node = -1;
    Kind kind() const { return {header ? Kind::Header : Kind::Integer, node}; }
  };
  struct Division {
    BinExpr* expr;
    int left, right;
    bool truncated = false;
  };
  struct Product {
    BinExpr* expr;
    int left, right;
    int node;  // what the product's value reaches
    bool truncated = false;
  };
  struct Loop {
    absl::InlinedVector<Atom, 4> counted;  // the names its test reads
  };
  // The frame of the names a block declares, for as long as the block is walked.
  class BlockFrame {
   public:
    explicit BlockFrame(std::vector<absl::flat_hash_map<Atom, Kind>>& frames) : frames_(frames) {
      frames_.emplace_back();
    }
    ~BlockFrame() { frames_.pop_back(); }
    BlockFrame(const BlockFrame&) = delete;
    BlockFrame& operator=(const BlockFrame&) = delete;

   private:
    std::vector<absl::flat_hash_map<Atom, Kind>>& frames_;
  };
  // Past 2^53 a double holds no longer every integer.
  static constexpr double kExact = 9007199254740992.0;

  void binary(Expr& e) {
    BinExpr& b = e.as<BinExpr>();
    const Kind left = take(b.left.get());
    const Kind right = take(b.right.get());
    using B = BinaryOperator;
    switch (b.op) {
      case B::Add: case B::Sub: case B::Mul: return keep(e, arithmetic(b, left, right));
      case B::Mod:
        // A remainder takes no double: a product under it stays an integer, as written.
        truncate_products(*b.left);
        truncate_products(*b.right);
        return keep(e, combine(left, right));
      case B::Div: {
        Kind quotient{Kind::Double, -1};
        if (integer_like(left) && integer_like(right)) {
          quotient.division = static_cast<int>(divisions_.size());
          divisions_.push_back({&b, left.node, right.node});
        }
        return keep(e, quotient);
      }
      case B::BitOr: case B::BitAnd: case B::BitXor: case B::LShift: case B::RShift:
        truncate(left, *b.left);
        truncate(right, *b.right);
        return keep(e, {Kind::Integer, -1});
      default: return;
    }
  }

  // C++ adds and multiplies two ints in an int, which the source's number outgrows: a sum or a
  // product of the integers the text fixes that leaves the int range, and a product of two
  // integers that hold variables (which the source multiplies as large as they come), multiply
  // numbers. A sum of variables, and a variable scaled by a constant, stay as written: a
  // counter, an index, an offset.
  Kind arithmetic(BinExpr& b, const Kind& left, const Kind& right) {
    Kind k = combine(left, right);
    if (!integer_like(left) || !integer_like(right)) return k;
    bool widen = false;
    if (left.value && right.value) {
      using B = BinaryOperator;
      const double l = *left.value, r = *right.value;
      const double v = b.op == B::Add ? l + r : b.op == B::Sub ? l - r : l * r;
      widen = fits_int(l) && fits_int(r) && !fits_int(v);
      if (std::fabs(v) < kExact) k.value = v;
    } else {
      widen = b.op == BinaryOperator::Mul && varies(left) && varies(right);
    }
    if (!widen) return k;
    k.value.reset();
    k.node = new_node();
    if (left.node >= 0) edge(left.node, k.node);
    if (right.node >= 0) edge(right.node, k.node);
    product_at_.insert_or_assign(&b, products_.size());
    products_.push_back({&b, left.node, right.node, k.node});
    return k;
  }
  static bool is_zekcpp(const Expr& e) {
    static const Atom kZekcpp("ZEKCPP");
    const auto* id = e.get_if<Ident>();
    return id && id->sym == kZekcpp;
  }
  static bool fits_int(double v) { return v >= -2147483648.0 && v <= 2147483647.0; }

  void assign(const AssignExpr& a) {
    const Kind value = take(a.right.get());
    using A = AssignOperator;
    if (a.op == A::BitOrAssign || a.op == A::BitAndAssign || a.op == A::BitXorAssign || a.op == A::LShiftAssign ||
        a.op == A::RShiftAssign)
      truncate(value, *a.right);
    const Ident* target = nullptr;
    if (const auto* t = a.left.get_if<Box<Expr>>()) {
      const Expr* bare = &utils::without_parens(**t);
      target = bare->get_if<Ident>();
      kinds_.erase(bare);
    } else if (const auto* b = a.left.as<Box<Pat>>()->get_if<BindingIdent>()) {
      target = &b->id;
    }
    const Kind to = target ? lookup(target->sym) : Kind{};
    if (!integer_like(to) || to.node < 0) return;
    if (a.op == A::ModAssign) truncate_products(*a.right);
    if (a.op == A::ModAssign || a.op == A::BitOrAssign || a.op == A::BitAndAssign || a.op == A::BitXorAssign ||
        a.op == A::LShiftAssign || a.op == A::RShiftAssign)
      taken_as_int_.insert(to.node);
    // A sum grown in a loop by what the text does not fix (`t += i`, `t = t + i * 2`) leaves
    // the int range where the source's number grows on.
    const bool grows = a.op == A::AddAssign || a.op == A::SubAssign ? varies(value)
                                                                     : a.op == A::Assign && adds_to(*a.right, target->sym);
    if (grows && accumulates(target->sym, to.node)) return accumulated_.push_back(to.node);
    // A name of a header's type is a number already where the header says so; it is declared
    // one where it takes a fraction.
    if (to.tag == Kind::Header) {
      if (a.op == A::DivAssign || value.tag == Kind::Double) fractions_.push_back(to.node);
      else if (integer_like(value) && value.node >= 0) edge(value.node, to.node);
      return;
    }
    switch (a.op) {
      case A::Assign: case A::AddAssign: case A::SubAssign: case A::MulAssign: case A::ModAssign:
        // `*=` of a variable multiplies two integers that hold variables.
        if (value.tag != Kind::Integer || (a.op == A::MulAssign && value.node >= 0 && !value.value))
          fractions_.push_back(to.node);
        else if (value.node >= 0) edge(value.node, to.node);
        return;
      case A::DivAssign: return fractions_.push_back(to.node);
      default: return;
    }
  }

  // A bitwise operator takes the quotient's integer part, toward zero, as C++ divides two
  // integers: such a division stays as written (a double is no operand of a bitwise operator).
  // So do the products in what it takes, which it wraps to 32 bits as a C++ int does.
  void truncate(const Kind& k, const Expr& operand) {
    if (k.division >= 0) divisions_[k.division].truncated = true;
    truncate_products(operand);
  }
  // The products that the sums, differences, products and quotients of `e` hold; the variables
  // among its parts are taken as ints.
  void truncate_products(const Expr& e) {
    any_arithmetic_part(e, [&](const Expr& at) {
      if (const auto* id = at.get_if<Ident>()) {
        if (const Kind* k = find(id->sym); k && integer_like(*k) && k->node >= 0) taken_as_int_.insert(k->node);
        return false;
      }
      const auto* b = at.get_if<BinExpr>();
      if (auto found = b ? product_at_.find(b) : product_at_.end(); found != product_at_.end())
        products_[found->second].truncated = true;
      return false;
    });
  }

  // Whether `value` is `name` plus or minus what the text does not fix.
  bool adds_to(const Expr& value, const Atom& name) const {
    const Expr* at = &utils::without_parens(value);
    bool added = false;
    while (const auto* b = at->get_if<BinExpr>()) {
      if (b->op != BinaryOperator::Add && b->op != BinaryOperator::Sub) break;
      added = added || any_arithmetic_part(*b->right, [&](const Expr& part) { return unfixed_part(part); });
      at = &utils::without_parens(*b->left);
    }
    const auto* id = at->get_if<Ident>();
    return added && id && id->sym == name;
  }
  // Whether a part of a sum is a name of an integer the text does not fix, or a header's value.
  bool unfixed_part(const Expr& part) const {
    if (const auto* id = part.get_if<Ident>()) return varies(lookup(id->sym));
    return part.is<MemberExpr>() || part.is<CallExpr>();
  }
  // Whether a change of the variable of `node` happens in a loop that the variable was declared
  // before and whose test does not read it.
  bool accumulates(const Atom& name, int node) const {
    auto declared = declared_in_loops_.find(node);
    if (declared == declared_in_loops_.end() || static_cast<size_t>(declared->second) >= loops_.size()) return false;
    for (size_t i = declared->second; i < loops_.size(); ++i) {
      if (std::find(loops_[i].counted.begin(), loops_[i].counted.end(), name) != loops_[i].counted.end()) return false;
    }
    return true;
  }
  template <class S>
  void loop(const Expr* test, S& s) {
    Loop l;
    absl::InlinedVector<const Expr*, 8> todo;
    if (test) todo.push_back(test);
    while (!todo.empty()) {
      const Expr* at = todo.back();
      todo.pop_back();
      if (const auto* id = at->get_if<Ident>()) l.counted.push_back(id->sym);
      else if (const auto* p = at->get_if<ParenExpr>()) todo.push_back(p->expr.get());
      else if (const auto* u = at->get_if<UnaryExpr>()) todo.push_back(u->arg.get());
      else if (const auto* b = at->get_if<BinExpr>()) todo.push_back(b->left.get()), todo.push_back(b->right.get());
      else if (const auto* u = at->get_if<UpdateExpr>()) todo.push_back(u->arg.get());
    }
    loops_.push_back(std::move(l));
    {
      BlockFrame frame(frames_);
      visit::visit_mut_children_with(s, *this);
    }
    loops_.pop_back();
  }

  void param(const Pat& p) {
    const Pat* name = &p;
    if (const auto* a = p.get_if<AssignPat>()) name = a->left.get();
    if (const auto* b = name->get_if<BindingIdent>())
      frames_.back().insert_or_assign(b->id.sym, Kind{is_number_type(b->type_ann) ? Kind::Double : Kind::Unknown});
  }

  // Integers stay integers through + - * %; a double among the operands makes a double, and a
  // header's value one of the header's type.
  Kind combine(const Kind& a, const Kind& b) {
    if (a.tag == Kind::Double || b.tag == Kind::Double) return {Kind::Double, -1};
    if (!integer_like(a) || !integer_like(b)) return {};
    const Kind::Tag tag = a.tag == Kind::Header || b.tag == Kind::Header ? Kind::Header : Kind::Integer;
    if (a.node < 0 || a.node == b.node) return {tag, b.node};
    if (b.node < 0) return {tag, a.node};
    const int node = new_node();
    edge(a.node, node);
    edge(b.node, node);
    return {tag, node};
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
    for (const Product& p : products_) {
      if (!p.truncated) fractions_.push_back(p.node);
    }
    // A sum that an index, a remainder or a bitwise operator takes is an offset or a hash, an
    // int there: it stays one.
    for (int n : accumulated_) {
      if (!taken_as_int_.contains(n)) fractions_.push_back(n);
    }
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
    for (const Division& d : divisions_) {
      if (!d.truncated && whole(d.left) && whole(d.right)) to_number(d.expr->left);
    }
    for (const Product& p : products_) {
      if (!p.truncated && whole(p.left) && whole(p.right)) to_number(p.expr->left);
    }
  }
  // `number(left)`, the parentheses around `left` let go.
  static void to_number(Box<Expr>& left) {
    static const Atom kNumber("number");
    while (left->is<ParenExpr>()) {
      Box<Expr> inner = std::move(left->as<ParenExpr>().expr);
      left = std::move(inner);
    }
    List<ExprOrSpread> args;
    args.push_back(tk::arg(std::move(left)));
    left = tk::call({.span = SourceSpan(), .callee = tk::ident_expr({.span = SourceSpan(), .name = kNumber}),
                     .args = std::move(args)});
  }

  // The names declared so far in the module and in each function and block entered, with their
  // kinds.
  std::vector<absl::flat_hash_map<Atom, Kind>> frames_;
  std::vector<Results> results_;
  Results last_results_;
  // What the returns, or the expression, of the arrow function left last give.
  Results last_arrow_;
  std::vector<Kind> lambda_results_;
  std::vector<Loop> loops_;
  // The loops around each variable's declaration, by its node.
  absl::flat_hash_map<int, int> declared_in_loops_;
  // The module's functions whose deduced result is an integer.
  absl::flat_hash_map<Atom, Kind> results_of_;
  absl::flat_hash_map<const Expr*, Kind> kinds_;
  std::vector<absl::InlinedVector<int, 2>> edges_;
  std::vector<int> fractions_;
  // The variables grown in loops, and those an index, a remainder or a bitwise operator takes.
  std::vector<int> accumulated_;
  absl::flat_hash_set<int> taken_as_int_;
  std::vector<Binding> bindings_;
  std::vector<Division> divisions_;
  std::vector<Product> products_;
  absl::flat_hash_map<const BinExpr*, size_t> product_at_;
  // The module's functions (a call of any other name is a header's) and enums.
  absl::flat_hash_set<Atom> module_functions_;
  absl::flat_hash_set<Atom> module_enums_;
  bool in_const_ = false;
};

}  // namespace

void declare_fraction_numbers(Module& module) { FractionNumbers().run(module); }

}  // namespace zek::cpp
