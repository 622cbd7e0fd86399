#pragma once
// Taking the census of module items (see NodeCensus) on a walk: CensusCounting<Base> is the
// visitor Base (visit::Visit, or a VisitMut pass whose walk reaches every node) with the
// census counted on its way, so that a walk that runs over the whole module anyway can take
// the census the pass chain starts from (see CensusChain::use_first_census).
//
//   class Prep final : public CensusCounting<SomeRewriter> { ... };
//   ModuleCensus census;
//   for (auto& item : m.body) {
//     prep.begin_item(item);
//     visit::visit_mut_with(item, prep);
//     prep.end_item(item, census);
//   }
#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "chain/census/census_chain.h"
#include "utils/expr_predicates.h"

namespace zek::driver {

namespace census_detail {

// The census bit of each name of ZEK_CENSUS_NAMES, by the word of the name's atom: a small
// open-addressed table, since the census looks up every identifier of the module and nearly
// all of them miss.
class NameTable {
 public:
  NameTable();
  std::uint64_t bit_of(const Atom& a) const {
    const std::uint64_t w = a.word();
    for (size_t i = slot(w);; i = (i + 1) & (kSlots - 1)) {
      if (words_[i] == w) return bits_[i];
      if (words_[i] == 0) return 0;
    }
  }

 private:
  // The counted names and the globals no road offers, which share one bit, fill a quarter of
  // the slots.
  static constexpr size_t kSlots = 256;  // no atom's word is 0, the mark of a free slot
  static size_t slot(std::uint64_t w) { return (w * 0x9E3779B97F4A7C15ull) >> 56; }
  void add(const Atom& a, std::uint64_t bit);
  Atom atoms_[std::size(census_bits::kNames)];
  std::vector<Atom> unoffered_;
  std::uint64_t words_[kSlots] = {};
  std::uint64_t bits_[kSlots] = {};
};
const NameTable& names();

// Whether a name read as a value is noted as CensusTrait::CapitalNameRead: one starting with an
// ASCII capital that the census does not count by name.
inline bool capital_uncounted(const Atom& name) {
  const std::string_view text = name.str();
  return !text.empty() && text.front() >= 'A' && text.front() <= 'Z' && names().bit_of(name) == 0;
}

}  // namespace census_detail

// The census of an identifier named `name` (one a row makes from an option, say): its name's
// bit where the census counts the name, and the traits of such a name.
inline NodeCensus census_of_ident(const Atom& name) {
  NodeCensus c;
  c.names = census_detail::names().bit_of(name);
  if (const std::string_view text = name.str(); !text.empty() && text.front() == '$')
    c.add_trait(CensusTrait::DollarName);
  if (census_detail::capital_uncounted(name)) c.add_trait(CensusTrait::CapitalNameRead);
  return c;
}

// What a renaming through `table` (old name -> new name) reaches: identifiers with any old name
// (a name the census does not count stands for every name, so the row walks everything) and
// makes the new names the census counts.
struct RenameCensus {
  NodeCensus acts_on;
  NodeCensus creates;
};
template <typename Table>
RenameCensus census_of_renames(const Table& table) {
  RenameCensus r;
  for (const auto& [from, to] : table) {
    const NodeCensus old_name = census_of_ident(from);
    r.acts_on |= old_name.names ? old_name : NodeCensus::everything();
    r.creates |= census_of_ident(to);
  }
  return r;
}

namespace census_detail {

// What the census notes of each node, whatever walk it rides on: the kinds, operators, names
// and traits met, and the parameter names of the functions around the walk.
class Notes {
 public:
  // What the walk met outside the parts of the item (all of it, when it has none), and in them.
  NodeCensus census;
  NodeCensus parts_census;
  // The census of the whole item.
  NodeCensus item_census() const { return census | parts_census; }
  // The parts of the item, counted apiece when `part_list` is met, into `parts`.
  const void* part_list = nullptr;
  std::vector<NodeCensus>* parts = nullptr;

 protected:
  // Notes node `n` on the way in; the return is given back to leave() on the way out.
  template <typename N>
  size_t enter(const N& n) {
    if constexpr (census_bits::kBit<N> >= 0) census.kinds |= std::uint64_t(1) << census_bits::kBit<N>;
    const size_t at = params_.size();
    note(n);
    return at;
  }
  void leave(size_t params) { params_.resize(params); }
  // The note of a node that keeps no parameter names for its children (a link of a chain),
  // made by the walk's enter hook.
  template <typename N>
  void note_in_hook(const N& n) {
    if constexpr (census_bits::kBit<N> >= 0) census.kinds |= std::uint64_t(1) << census_bits::kBit<N>;
    note(n);
  }
  void note(const ast::BinExpr& b) { note_link(b); }
  void note_ident(const ast::Ident& n) {
    census.names |= names_.bit_of(n.sym);
    if (const std::string_view text = n.sym.str(); !text.empty() && text.front() == '$') add(CensusTrait::DollarName);
  }
  // A name read where a class may be read as a value, and the name of a class declared: the
  // notes of ClassReadsNoted (see CensusTrait::CapitalNameRead).
  void note_name_read(const Atom& name) {
    if (capital_uncounted(name)) add(CensusTrait::CapitalNameRead);
  }
  void note_class_name(const ast::ClassDecl& n) {
    if (!capital_uncounted(n.ident.sym)) add(CensusTrait::UncommonClassName);
  }
  // A test whose operands, through parentheses, casts, `!`, `&&` and `||`, hold a plain name,
  // an assignment or a member read (see CensusTrait::TestedName). A loop, not a recursion:
  // such chains are long.
  void note_test(const ast::Expr& test) {
    tests_.clear();
    tests_.push_back(&test);
    while (!tests_.empty()) {
      const ast::Expr& e = *tests_.back();
      tests_.pop_back();
      if (e.is<ast::Ident>() || e.is<ast::AssignExpr>() || e.is<ast::MemberExpr>() || e.is<ast::OptChainExpr>())
        return add(CensusTrait::TestedName);
      if (const auto* p = e.get_if<ast::ParenExpr>()) tests_.push_back(p->expr.get());
      else if (const auto* u = e.get_if<ast::UnaryExpr>(); u && u->op == ast::UnaryOperator::Bang) tests_.push_back(u->arg.get());
      else if (const auto* b = e.get_if<ast::BinExpr>();
               b && (b->op == ast::BinaryOperator::LogicalAnd || b->op == ast::BinaryOperator::LogicalOr)) {
        tests_.push_back(b->right.get());
        tests_.push_back(b->left.get());
      } else if (const auto* c = e.get_if<ast::TsAsExpr>()) tests_.push_back(c->expr.get());
      else if (const auto* c = e.get_if<ast::TsNonNullExpr>()) tests_.push_back(c->expr.get());
      else if (const auto* c = e.get_if<ast::TsTypeAssertion>()) tests_.push_back(c->expr.get());
      else if (const auto* c = e.get_if<ast::TsSatisfiesExpr>()) tests_.push_back(c->expr.get());
      else if (const auto* c = e.get_if<ast::TsConstAssertion>()) tests_.push_back(c->expr.get());
      // An assignment read as a value may be lowered to a sequence ending in the name it assigns.
      else if (const auto* q = e.get_if<ast::SeqExpr>(); q && !q->exprs.empty()) tests_.push_back(q->exprs.back().get());
    }
  }
  void note_link(const ast::BinExpr& b) {
    if (b.op == ast::BinaryOperator::Div) add(CensusTrait::Division);
    else if (b.op == ast::BinaryOperator::LogicalAnd) add(CensusTrait::LogicalAnd);
    else if (b.op == ast::BinaryOperator::LogicalOr) add(CensusTrait::LogicalOr);
    else if (b.op == ast::BinaryOperator::EqEqEq || b.op == ast::BinaryOperator::NotEqEq) add(CensusTrait::StrictEquality);
    else if (b.op == ast::BinaryOperator::InstanceOf) add(CensusTrait::InstanceOf);
    else if (utils::may_add_string_to_number(b)) add(CensusTrait::Sum);
  }
  // A part list met: the census around it is kept aside while each part is counted.
  template <typename L, typename F>
  bool count_parts(L& n, F&& walk_element) {
    if (&n != part_list) return false;
    part_list = nullptr;
    const NodeCensus outer = census;
    for (auto& e : n) {
      census = NodeCensus{};
      walk_element(e);
      parts->push_back(census);
      parts_census |= census;
    }
    census = outer;
    return true;
  }

 private:
  void add(CensusTrait t) { census.add_trait(t); }
  static const ast::Expr& without_parens(const ast::Expr& e) {
    const ast::Expr* cur = &e;
    while (const auto* p = cur->get_if<ast::ParenExpr>()) cur = p->expr.get();
    return *cur;
  }
  static bool returns_object(const ast::List<ast::Stmt>& stmts) {
    for (const ast::Stmt& s : stmts) {
      const auto* ret = s.get_if<ast::ReturnStmt>();
      if (!ret || !ret->arg) continue;
      const ast::Expr& v = without_parens(**ret->arg);
      const auto* cast = v.get_if<ast::TsAsExpr>();
      if (v.is<ast::ObjectLit>() || (cast && without_parens(*cast->expr).is<ast::ObjectLit>())) return true;
    }
    return false;
  }
  // The parameter names of the functions around the walk: those of a plain name, with or
  // without a default.
  void add_param(const ast::Pat& pat) {
    if (const auto* id = pat.get_if<ast::BindingIdent>()) params_.push_back(id->id.sym);
    else if (const auto* a = pat.get_if<ast::AssignPat>(); a && a->left->is<ast::BindingIdent>())
      params_.push_back(a->left->as<ast::BindingIdent>().id.sym);
  }
  void note_assigned(const Atom& name) {
    if (std::find(params_.begin(), params_.end(), name) != params_.end()) add(CensusTrait::ParamAssigned);
  }
  // A value given to a name, which the number lowering may annotate or wrap.
  void note_value(const ast::Expr& value, bool untyped) {
    if (!utils::is_number_expr(value) && !utils::is_number_array_lit(value)) return;
    add(CensusTrait::NumberValue);
    if (untyped) add(CensusTrait::UntypedNumberValue);
  }

  template <typename N>
  void note(const N&) {}
  void note(const ast::ArrowExpr& n) {
    if (n.is_async) add(CensusTrait::AsyncFunction);
    for (const ast::Pat& p : n.params) add_param(p);
  }
  void note(const ast::Constructor& n) {
    for (const ast::CtorParam& p : n.params)
      if (const auto* param = p.get_if<ast::Param>()) add_param(param->pat);
  }
  void note(const ast::Function& n) {
    if (n.is_async) add(CensusTrait::AsyncFunction);
    if (n.body && !n.return_type && returns_object(n.body->stmts)) add(CensusTrait::ObjectReturn);
    for (const ast::Param& p : n.params) add_param(p.pat);
  }
  void note(const ast::Class& n) {
    if (n.super_class) add(CensusTrait::ClassWithBase);
  }
  void note(const ast::ClassProp& n) {
    if (n.value) note_value(**n.value, !n.type_ann);
    if (n.is_static) add(CensusTrait::StaticMember);
  }
  void note(const ast::ClassMethod& n) {
    if (n.is_static) add(CensusTrait::StaticMember);
    if (n.kind != ast::MethodKind::Method) add(CensusTrait::Accessor);
  }
  void note(const ast::PrivateMethod& n) {
    if (n.is_static) add(CensusTrait::StaticMember);
  }
  void note(const ast::PrivateProp& n) {
    if (n.is_static) add(CensusTrait::StaticMember);
  }
  void note(const ast::StaticBlock&) { add(CensusTrait::StaticMember); }
  void note(const ast::Param& n) {
    if (const auto* id = n.pat.get_if<ast::BindingIdent>(); id && id->id.optional) add(CensusTrait::OptionalParam);
  }
  void note(const ast::UnaryExpr& n) { census.add_unary(n.op); }
  void note(const ast::TsKeywordType& n) {
    if (n.kind == ast::TsKeywordKind::TsAnyKeyword) add(CensusTrait::AnyType);
  }
  void note(const ast::AssignExpr& n) {
    census.add_assign(n.op);
    // The statement noted last (an expression statement, a for loop) is the one whose own
    // expression this is, if it is one: such an assignment is noted right after its statement.
    if (&n == statement_assign_) statement_assign_ = nullptr;
    else if (&n == loop_head_assign_) loop_head_assign_ = nullptr;
    else if (&n == loop_step_assign_) loop_step_assign_ = nullptr;
    else if (n.op != ast::AssignOperator::To) {
      add(CensusTrait::AssignValue);
      // A `+=` read as a value is written as a sum (see CensusTrait::Sum).
      if (n.op == ast::AssignOperator::AddAssign) add(CensusTrait::Sum);
    }
    if (const auto* e = n.left.get_if<ast::Box<ast::Expr>>()) {
      if (const auto* id = (*e)->get_if<ast::Ident>()) note_assigned(id->sym);
    } else if (const auto* id = n.left.as<ast::Box<ast::Pat>>()->get_if<ast::BindingIdent>()) {
      note_assigned(id->id.sym);
    }
  }
  void note(const ast::UpdateExpr& n) {
    census.add_update(n.op);
    if (const auto* id = n.arg->get_if<ast::Ident>()) note_assigned(id->sym);
  }
  void note(const ast::VarDeclarator& n) {
    if (!n.init) {
      const auto* id = n.name.get_if<ast::BindingIdent>();
      if (id && !id->type_ann && !in_loop_head(n)) add(CensusTrait::BareDeclarator);
      return;
    }
    const auto* id = n.name.get_if<ast::BindingIdent>();
    note_value(**n.init, id && !id->type_ann);
  }
  void note(const ast::KeyValueProp& n) { note_value(*n.value, false); }
  void note(const ast::TryStmt& n) {
    if (n.finalizer) add(CensusTrait::Finalizer);
  }
  // The declarators of a for-in or for-of loop's head are met right after the loop.
  void note(const ast::ForInStmt& n) { note_loop_head(n.left); }
  void note(const ast::ForOfStmt& n) { note_loop_head(n.left); }
  void note_loop_head(const ast::ForHead& head) {
    const auto* decl = head.get_if<ast::Box<ast::VarDecl>>();
    loop_head_decls_ = decl && *decl ? &(*decl)->decls : nullptr;
  }
  bool in_loop_head(const ast::VarDeclarator& n) const {
    if (!loop_head_decls_) return false;
    for (const ast::VarDeclarator& d : *loop_head_decls_)
      if (&d == &n) return true;
    return false;
  }
  void note(const ast::IfStmt& n) { note_test(*n.test); }
  void note(const ast::WhileStmt& n) { note_test(*n.test); }
  void note(const ast::DoWhileStmt& n) { note_test(*n.test); }
  void note(const ast::CondExpr& n) { note_test(*n.test); }
  void note(const ast::ForStmt& n) {
    if (n.test) note_test(**n.test);
    const auto* head = n.init ? n.init->get_if<ast::Box<ast::Expr>>() : nullptr;
    loop_head_assign_ = head && *head ? (*head)->get_if<ast::AssignExpr>() : nullptr;
    loop_step_assign_ = n.update && *n.update ? (*n.update)->get_if<ast::AssignExpr>() : nullptr;
  }
  void note(const ast::ExprStmt& n) {
    statement_assign_ = n.expr ? n.expr->get_if<ast::AssignExpr>() : nullptr;
    const auto* lit = n.expr ? n.expr->get_if<ast::Lit>() : nullptr;
    const auto* str = lit ? lit->get_if<ast::Str>() : nullptr;
    if (str && (str->value.str().starts_with("[weak ") || str->value.str().starts_with("[unowned ")))
      add(CensusTrait::CaptureListMarker);
  }

  const NameTable& names_ = names();
  std::vector<Atom> params_;
  std::vector<const ast::Expr*> tests_;  // the operands of a test still to look at
  // The assignments that are the whole expression of the expression statement, and the head
  // and the step of the for loop, noted last, until each is met.
  const ast::AssignExpr* statement_assign_ = nullptr;
  const ast::AssignExpr* loop_head_assign_ = nullptr;
  const ast::AssignExpr* loop_step_assign_ = nullptr;
  // The declarators of the for-in or for-of loop noted last.
  const ast::List<ast::VarDeclarator>* loop_head_decls_ = nullptr;
};

}  // namespace census_detail

// The nodes the census notes on the way in, besides identifiers, binary links and part lists:
// the kinds of ZEK_CENSUS_KINDS and these.
#define ZEK_CENSUS_NOTED(X)                                                                        \
  X(UnaryExpr, unary_expr) X(AssignExpr, assign_expr) X(UpdateExpr, update_expr)                  \
  X(PrivateProp, private_prop) X(StaticBlock, static_block) X(VarDeclarator, var_declarator)     \
  X(KeyValueProp, key_value_prop) X(Function, function) X(ExprStmt, expr_stmt)                  \
  X(TsKeywordType, ts_keyword_type)

// Of those, the expressions and statements that are links of chains (a.b as T as U, !!x,
// x = y = z, a ? b : c ? d : e, else-if chains, nested loops), and binary links: noted in the
// walk's enter hooks, so that the walk goes on taking such a chain in one activation. The
// others are noted by their methods.
#define ZEK_CENSUS_HOOKED_EXPRS(X)                                                                   \
  X(BinExpr, bin_expr) X(TsAsExpr, ts_as_expr) X(TsInstantiation, ts_instantiation) X(CondExpr, cond_expr) \
  X(OptChainExpr, opt_chain_expr) X(AwaitExpr, await_expr) X(UnaryExpr, unary_expr)                  \
  X(AssignExpr, assign_expr) X(UpdateExpr, update_expr) X(ParenExpr, paren_expr)
#define ZEK_CENSUS_HOOKED_STMTS(X)                                                                 \
  X(IfStmt, if_stmt) X(ForStmt, for_stmt) X(ForInStmt, for_in_stmt) X(ForOfStmt, for_of_stmt)     \
  X(WhileStmt, while_stmt) X(DoWhileStmt, do_while_stmt)
#define ZEK_CENSUS_BY_METHOD(X)                                                                      \
  X(AssignPat, assign_pat) X(ArrowExpr, arrow_expr) X(TsTypeAliasDecl, ts_type_alias_decl)            \
  X(FnExpr, fn_expr) X(FnDecl, fn_decl) X(RestPat, rest_pat) X(Regex, regex) X(TsEnumDecl, ts_enum_decl) \
  X(ClassExpr, class_expr) X(TryStmt, try_stmt) X(Constructor, constructor) X(Class, class)          \
  X(SwitchStmt, switch_stmt) X(MethodProp, method_prop) X(ObjectLit, object_lit) X(ArrayLit, array_lit) \
  X(ClassMethod, class_method) X(Prop, prop) X(TsTypeParamDecl, ts_type_param_decl)                  \
  X(Decorator, decorator) X(TsInterfaceDecl, ts_interface_decl) X(Param, param)                      \
  X(ClassProp, class_prop) X(TsPropertySignature, ts_property_signature)                             \
  X(PrivateMethod, private_method) X(TsFnOrConstructorType, ts_fn_or_constructor_type)               \
  X(TsModuleDecl, ts_module_decl) X(TsLitType, ts_lit_type)                                          \
  X(TsUnionOrIntersectionType, ts_union_or_intersection_type) X(TsTypeLit, ts_type_lit)              \
  X(ImportDecl, import_decl) X(PrivateProp, private_prop) X(StaticBlock, static_block)               \
  X(VarDeclarator, var_declarator) X(KeyValueProp, key_value_prop) X(Function, function)             \
  X(ExprStmt, expr_stmt) X(SeqExpr, seq_expr) X(TsKeywordType, ts_keyword_type)

namespace census_detail {

// Every noted kind is noted one way: the hooked and the method lists together are the noted
// kinds and the binary link.
template <size_t N>
constexpr bool same_kinds(std::array<int, N> a, std::array<int, N> b) {
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  return a == b;
}
#define ZEK_CENSUS_BIT(Name, snake) visit::method_bits::snake##_bit,
inline constexpr auto kNotedBits = std::to_array<int>(
    {ZEK_CENSUS_KINDS(ZEK_CENSUS_BIT) ZEK_CENSUS_NOTED(ZEK_CENSUS_BIT) visit::method_bits::bin_expr_bit});
inline constexpr auto kNotedWays = std::to_array<int>(
    {ZEK_CENSUS_HOOKED_EXPRS(ZEK_CENSUS_BIT) ZEK_CENSUS_HOOKED_STMTS(ZEK_CENSUS_BIT) ZEK_CENSUS_BY_METHOD(ZEK_CENSUS_BIT)});
#undef ZEK_CENSUS_BIT
static_assert(kNotedBits.size() == kNotedWays.size() && same_kinds(kNotedBits, kNotedWays),
              "a noted kind is missing from the hooked and method lists, or is in both");

#define ZEK_CENSUS_KIND_OF(Name, snake) | visit::kinds_of<ast::Expr, ast::Name>()
// Besides, the if expressions a lowering makes of conditionals, for their tests.
inline constexpr std::uint64_t kHookedExprKinds =
    visit::kinds_of<ast::Expr, ast::IfStmt>() ZEK_CENSUS_HOOKED_EXPRS(ZEK_CENSUS_KIND_OF);
#undef ZEK_CENSUS_KIND_OF
#define ZEK_CENSUS_KIND_OF(Name, snake) | visit::kinds_of<ast::Stmt, ast::Name>()
inline constexpr std::uint64_t kHookedStmtKinds = 0 ZEK_CENSUS_HOOKED_STMTS(ZEK_CENSUS_KIND_OF);
#undef ZEK_CENSUS_KIND_OF

// The kinds an enter hook of the census on Base's walk is called for: the census's, and those
// of Base's own hook (every kind, where it names none).
template <typename Base>
constexpr std::uint64_t enter_expr_kinds() {
  if (visit::kKeptMethods<Base>.has(visit::method_bits::enter_expr_bit)) return kHookedExprKinds;
  if constexpr (requires { Base::kEnterExprKinds; }) return Base::kEnterExprKinds | kHookedExprKinds;
  else return ~std::uint64_t(0);
}
template <typename Base>
constexpr std::uint64_t enter_stmt_kinds() {
  if (visit::kKeptMethods<Base>.has(visit::method_bits::enter_stmt_bit)) return kHookedStmtKinds;
  if constexpr (requires { Base::kEnterStmtKinds; }) return Base::kEnterStmtKinds | kHookedStmtKinds;
  else return ~std::uint64_t(0);
}

}  // namespace census_detail

// The census's enter hooks: Base's first (a rewrite it makes there is what the census meets),
// then the note of the node's kind, as its method would have noted it on the way in.
#define ZEK_CENSUS_HOOKS(Const)                                                                \
  static constexpr std::uint64_t kEnterExprKinds = census_detail::enter_expr_kinds<Base>();          \
  static constexpr std::uint64_t kEnterStmtKinds = census_detail::enter_stmt_kinds<Base>();          \
  void enter_expr(Const ast::Expr& e) override {                                                     \
    Base::enter_expr(e);                                                                             \
    switch (static_cast<int>(e.kind())) {                                                            \
      ZEK_CENSUS_HOOKED_EXPRS(ZEK_CENSUS_CASE_EXPR)                                                  \
      case ast::Expr::index_of<ast::IfStmt>(): return note_test(*e.as<ast::IfStmt>().test);          \
      default: break;                                                                                \
    }                                                                                                \
  }                                                                                                  \
  void enter_stmt(Const ast::Stmt& s) override {                                                     \
    Base::enter_stmt(s);                                                                             \
    switch (static_cast<int>(s.kind())) {                                                            \
      ZEK_CENSUS_HOOKED_STMTS(ZEK_CENSUS_CASE_STMT)                                                  \
      default: break;                                                                                \
    }                                                                                                \
  }
#define ZEK_CENSUS_CASE_EXPR(Name, snake) \
  case ast::Expr::index_of<ast::Name>(): return note_in_hook(e.as<ast::Name>());
#define ZEK_CENSUS_CASE_STMT(Name, snake) \
  case ast::Stmt::index_of<ast::Name>(): return note_in_hook(s.as<ast::Name>());

template <typename Base>
class CensusCounting;

// The census on a reading walk: each noted node's children are walked as the default does.
template <>
class CensusCounting<visit::Visit> : public visit::Visit, public census_detail::Notes {
  using Base = visit::Visit;

 public:
  // The parts of `item`, if it has them, are counted into `store` on the next walk of it;
  // returns them.
  census_detail::PartList count_parts_of(const ast::ModuleItem& item, std::vector<NodeCensus>* store) {
    const census_detail::PartList pl = census_detail::part_list_of(item);
    part_list = pl.list;
    parts = store;
    return pl;
  }
#define ZEK_CENSUS_VISIT(Name, snake)                            \
  void visit_##snake(const ast::Name& n) override {              \
    const size_t at = enter(n);                                  \
    visit::visit_children_with(n, static_cast<visit::Visit&>(*this)); \
    leave(at);                                                   \
  }
  ZEK_CENSUS_BY_METHOD(ZEK_CENSUS_VISIT)
#undef ZEK_CENSUS_VISIT
  ZEK_CENSUS_HOOKS(const)
  void visit_ident(const ast::Ident& n) override { note_ident(n); }
  void visit_stmts(const ast::List<ast::Stmt>& n) override {
    if (!count_parts(n, [this](const ast::Stmt& e) { visit::visit_with(e, static_cast<visit::Visit&>(*this)); }))
      visit::Visit::visit_stmts(n);
  }
  void visit_class_members(const ast::List<ast::ClassMember>& n) override {
    if (!count_parts(n, [this](const ast::ClassMember& e) { visit::visit_with(e, static_cast<visit::Visit&>(*this)); }))
      visit::Visit::visit_class_members(n);
  }
};

// The census on a rewriting walk: each noted node is noted as it is met and then handed to
// Base's method. A rewrite Base makes in place as it goes is seen where it is made before the
// node is noted; what Base makes on a node's way out is Base's to tell (see
// CensusChain::use_first_census): the census only notes what it meets.
template <typename Base>
  requires std::derived_from<Base, visit::VisitMut>
class CensusCounting<Base> : public Base, public census_detail::Notes {
  // These Base walks as the default does: the census walks them itself, and the hooks reach
  // every expression and statement.
  static_assert(visit::kKeptMethods<Base>.has(visit::method_bits::expr_bit) &&
                visit::kKeptMethods<Base>.has(visit::method_bits::stmt_bit) &&
                visit::kKeptMethods<Base>.has(visit::method_bits::ident_bit) &&
                visit::kKeptMethods<Base>.has(visit::method_bits::stmts_bit) &&
                visit::kKeptMethods<Base>.has(visit::method_bits::class_members_bit));

 public:
  using Base::Base;
  // Around each module item's walk, in item order: the item's census (and its parts') goes
  // into `out`.
  void begin_item(const ast::ModuleItem& item, ModuleCensus& out) {
    census = parts_census = NodeCensus{};
    const census_detail::PartList pl = census_detail::part_list_of(item);
    part_list = pl.list;
    part_size_ = pl.size;
    part_list_seen_ = nullptr;
    parts = &out.part_census;
    part_begin_ = out.part_census.size();
    param_props_ = false;
  }
  void end_item(ModuleCensus& out) {
    const size_t counted = out.part_census.size() - part_begin_;
    const void* list = counted == part_size_ ? part_list_seen_ : nullptr;
    out.parts.push_back(ItemParts{list, static_cast<std::uint32_t>(part_begin_), static_cast<std::uint32_t>(counted)});
    // A constructor's parameter properties may be lowered on the way out of their class,
    // after the census met them: such an item is counted again once the walk is over.
    if (param_props_) out.recount.push_back(static_cast<std::uint32_t>(out.items.size()));
    out.items.push_back(item_census());
    out.shells.push_back(list ? census : item_census());
    part_list = nullptr;
    if (this->walk_too_deep()) out.failed = true;
  }
  void visit_mut_ts_param_prop(ast::TsParamProp& n) override {
    param_props_ = true;
    Base::visit_mut_ts_param_prop(n);
  }

#define ZEK_CENSUS_VISIT_MUT(Name, snake)      \
  void visit_mut_##snake(ast::Name& n) override { \
    const size_t at = enter(n);                \
    Base::visit_mut_##snake(n);                \
    leave(at);                                 \
  }
  ZEK_CENSUS_BY_METHOD(ZEK_CENSUS_VISIT_MUT)
#undef ZEK_CENSUS_VISIT_MUT
  ZEK_CENSUS_HOOKS()
  void visit_mut_ident(ast::Ident& n) override { note_ident(n); }
  void visit_mut_stmts(ast::List<ast::Stmt>& n) override {
    const void* list = part_list;
    if (count_parts(n, [this](ast::Stmt& e) { visit::visit_mut_with(e, static_cast<visit::VisitMut&>(*this)); }))
      part_list_seen_ = list;
    else
      Base::visit_mut_stmts(n);
  }
  void visit_mut_class_members(ast::List<ast::ClassMember>& n) override {
    const void* list = part_list;
    if (count_parts(n, [this](ast::ClassMember& e) { visit::visit_mut_with(e, static_cast<visit::VisitMut&>(*this)); }))
      part_list_seen_ = list;
    else
      Base::visit_mut_class_members(n);
  }

 private:
  size_t part_size_ = 0;
  size_t part_begin_ = 0;
  const void* part_list_seen_ = nullptr;
  bool param_props_ = false;
};

// Counting (a CensusCounting) that notes besides the names that may read a class as a value
// (CensusTrait::CapitalNameRead) and the classes whose reads those do not show
// (CensusTrait::UncommonClassName). Only a Swift chain has a row that asks, and a hook on
// every identifier is no cost for the other roads to bear: they count without it.
template <typename Counting>
class ClassReadsNoted;

template <>
class ClassReadsNoted<CensusCounting<visit::Visit>> final : public CensusCounting<visit::Visit> {
  using Counting = CensusCounting<visit::Visit>;

 public:
  static constexpr std::uint64_t kEnterExprKinds = Counting::kEnterExprKinds | visit::kinds_of<ast::Expr, ast::Ident>();
  void enter_expr(const ast::Expr& e) override {
    Counting::enter_expr(e);
    if (const auto* id = e.get_if<ast::Ident>()) note_name_read(id->sym);
  }
  void visit_prop(const ast::Prop& n) override {
    if (const auto* id = n.get_if<ast::Ident>()) note_name_read(id->sym);
    Counting::visit_prop(n);
  }
  void visit_class_decl(const ast::ClassDecl& n) override {
    note_class_name(n);
    Counting::visit_class_decl(n);
  }
};

template <typename Base>
class ClassReadsNoted<CensusCounting<Base>> : public CensusCounting<Base> {
  using Counting = CensusCounting<Base>;

 public:
  using Counting::Counting;
  static constexpr std::uint64_t kEnterExprKinds = Counting::kEnterExprKinds | visit::kinds_of<ast::Expr, ast::Ident>();
  // Base's hook first, as the census's own notes: what it rewrote is what is noted.
  void enter_expr(ast::Expr& e) override {
    Counting::enter_expr(e);
    if (const auto* id = e.get_if<ast::Ident>()) this->note_name_read(id->sym);
  }
  void visit_mut_prop(ast::Prop& n) override {
    if (const auto* id = n.get_if<ast::Ident>()) this->note_name_read(id->sym);
    Counting::visit_mut_prop(n);
  }
  void visit_mut_class_decl(ast::ClassDecl& n) override {
    this->note_class_name(n);
    Counting::visit_mut_class_decl(n);
  }
};

}  // namespace zek::driver
