#include "transforms/kotlin/assignment_values.h"

#include <string>
#include <utility>

#include "ast/span.h"
#include "transforms/common/operators.h"
#include "transforms/toolkit/build.h"
#include "transforms/toolkit/state.h"
#include "utils/expr_predicates.h"

namespace zek::kotlin {

using namespace zek::ast;
namespace tk = zek::toolkit;

namespace {

using utils::without_parens;

// Reading these again gives what they gave: a name, `this`, a literal.
bool is_stable(const Expr& e) {
  const Expr& x = without_parens(e);
  if (x.is<Ident>() || x.is<ThisExpr>()) return true;
  if (const auto* lit = x.get_if<Lit>()) return lit->is<Str>() || lit->is<Number>() || lit->is<Bool>() || lit->is<Null>();
  return false;
}

// The name an assignment's target is, if it is a plain name.
const Ident* target_name(const AssignExpr& a) {
  if (const auto* e = a.left.get_if<Box<Expr>>()) return without_parens(**e).get_if<Ident>();
  const Pat& p = *a.left.as<Box<Pat>>();
  if (const auto* id = p.get_if<BindingIdent>()) return &id->id;
  if (const auto* e = p.get_if<Box<Expr>>()) return without_parens(**e).get_if<Ident>();
  return nullptr;
}

// The expression an assignment's target is, if it is one (a name or a member; not a
// destructuring pattern).
Expr* target_expr(AssignExpr& a) {
  if (auto* e = a.left.get_if<Box<Expr>>()) return &**e;
  Pat& p = *a.left.as<Box<Pat>>();
  if (auto* e = p.get_if<Box<Expr>>()) return &**e;
  return nullptr;
}

AssignExpr* assignment_in(Expr& e) {
  auto* a = without_parens(e).get_if<AssignExpr>();
  return a && a->op != AssignOperator::To ? a : nullptr;
}

bool void_type(const Opt<Box<TsTypeAnn>>& t) {
  const auto* k = t ? (*t)->type_ann->get_if<TsKeywordType>() : nullptr;
  return k && k->kind == TsKeywordKind::TsVoidKeyword;
}

// Whether evaluating `e` may change what a name, or a member read, gives: anything but reads,
// literals, writes of members and the functions it only makes.
class MayChangeNames : public visit::SkipTypes<visit::Visit> {
 public:
  bool found = false;
  void visit_call_expr(const CallExpr&) override { found = true; }
  void visit_new_expr(const NewExpr&) override { found = true; }
  void visit_update_expr(const UpdateExpr&) override { found = true; }
  // A member written changes no name (what a setter does is its own).
  void visit_assign_expr(const AssignExpr& n) override {
    if (target_name(n)) found = true;
    else visit::visit_children_with(n, *this);
  }
  void visit_await_expr(const AwaitExpr&) override { found = true; }
  void visit_yield_expr(const YieldExpr&) override { found = true; }
  void visit_tagged_tpl(const TaggedTpl&) override { found = true; }
  void visit_opt_chain_expr(const OptChainExpr&) override { found = true; }
  void visit_unary_expr(const UnaryExpr& n) override {
    if (n.op == UnaryOperator::Delete) found = true;
    else visit::visit_children_with(n, *this);
  }
  // A function made is not run.
  void visit_function(const Function&) override {}
  void visit_arrow_expr(const ArrowExpr&) override {}
  void visit_class(const Class&) override {}
};

// The names of the module that start like the pass's temporaries.
class TempLikeNames : public visit::SkipTypes<visit::Visit> {
 public:
  absl::flat_hash_set<Atom>& names;
  explicit TempLikeNames(absl::flat_hash_set<Atom>& n) : names(n) {}
  void visit_ident(const Ident& n) override {
    if (n.sym.str().starts_with("_target") || n.sym.str().starts_with("_assigned")) names.insert(n.sym);
  }
};

bool may_change_names(const Expr& e) {
  MayChangeNames v;
  visit::visit_with(e, v);
  return v.found;
}

}  // namespace

AssignmentValues::Place AssignmentValues::take_place(const Expr& e) {
  for (size_t i = pending_.size(); i-- > 0;) {
    if (pending_[i].first != &e) continue;
    const Place p = pending_[i].second;
    pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(i));
    return p;
  }
  return Place::Value;
}

void AssignmentValues::mark(const Expr& e, Place p) {
  // Only the kinds whose hooks read their place are marked: each mark is taken when its node
  // is entered, which follows at once in the walk.
  if (p == Place::Value || !(e.is<ParenExpr>() || e.is<SeqExpr>() || e.is<CondExpr>() || e.is<BinExpr>() ||
                             e.is<UnaryExpr>() || e.is<ArrowExpr>() || e.is<AssignExpr>()))
    return;
  pending_.emplace_back(&e, p);
}

void AssignmentValues::refuse(std::string what, SourceSpan span) {
  errors.push_back(Diagnostic::error(what + " cannot be written as Kotlin; assign it in a statement of its own").with_span(span));
}

void AssignmentValues::enter_stmt(Stmt& s) {
  SkipTypes::enter_stmt(s);
  in_step_.push_back(0);
  if (auto* es = s.get_if<ExprStmt>()) {
    mark(*es->expr, Place::Statement);
  } else if (auto* ret = s.get_if<ReturnStmt>(); ret && ret->arg) {
    mark(**ret->arg, Place::Whole);
  } else if (auto* th = s.get_if<ThrowStmt>()) {
    mark(*th->arg, Place::Whole);
  } else if (auto* f = s.get_if<ForStmt>()) {
    if (f->init)
      if (auto* e = f->init->get_if<Box<Expr>>()) mark(**e, Place::Statement);
    if (f->update) mark(**f->update, Place::Statement);
    step_ = f->update ? &**f->update : nullptr;
  }
}

void AssignmentValues::leave_stmt(Stmt& s) {
  in_step_.pop_back();
  if (s.is<ForStmt>()) step_ = nullptr;  // a step the hooks never met (i++) is not met later
  SkipTypes::leave_stmt(s);
}

void AssignmentValues::visit_mut_arrow_body(ArrowBody& body) {
  in_step_.push_back(0);
  SkipTypes::visit_mut_arrow_body(body);
  in_step_.pop_back();
}

void AssignmentValues::visit_mut_var_decl(VarDecl& n) {
  if (n.decls.size() == 1 && n.decls.front().init) mark(**n.decls.front().init, Place::Whole);
  SkipTypes::visit_mut_var_decl(n);
}

void AssignmentValues::enter_expr(Expr& e) {
  if (&e == step_) {
    step_ = nullptr;
    if (!in_step_.empty()) in_step_.back() = 1;
  }
  const Place p = pending_.empty() ? Place::Value : take_place(e);
  if (e.is<ParenExpr>() || e.is<AssignExpr>()) leave_places_.push_back(p);
  if (auto* paren = e.get_if<ParenExpr>()) {
    // Parentheses around a statement: what they hold is read by nothing.
    mark(*paren->expr, p == Place::Statement && !paren->expr->is<ParenExpr>() ? Place::Discarded : p);
  } else if (auto* seq = e.get_if<SeqExpr>()) {
    // The steps before the last are statements; the last is the sequence's value.
    for (size_t i = 0; i + 1 < seq->exprs.size(); ++i) mark(*seq->exprs[i], Place::Statement);
    if (!seq->exprs.empty() && p == Place::Statement) mark(*seq->exprs.back(), Place::Statement);
  } else if (auto* c = e.get_if<CondExpr>()) {
    // A conditional statement becomes an if statement of its branches.
    if (p == Place::Statement || p == Place::Discarded) {
      mark(*c->cons, p);
      mark(*c->alt, p);
    }
  } else if (auto* b = e.get_if<BinExpr>()) {
    // c && (x = 1) as a statement assigns when it runs, and nothing reads its value.
    if ((p == Place::Statement || p == Place::Discarded) &&
        (b->op == BinaryOperator::LogicalAnd || b->op == BinaryOperator::LogicalOr ||
         b->op == BinaryOperator::NullishCoalescing))
      mark(*b->right, Place::Discarded);
  } else if (auto* u = e.get_if<UnaryExpr>()) {
    if (u->op == UnaryOperator::Void) mark(*u->arg, Place::Discarded);
  } else if (auto* arrow = e.get_if<ArrowExpr>()) {
    auto* body = arrow->body->get_if<Box<Expr>>();
    if (!body || !assignment_in(**body)) return;
    // Declared to return nothing: the assignment is all the body does.
    if (void_type(arrow->return_type)) {
      ++changes_;
      List<Stmt> stmts;
      const SourceSpan span = span_of(**body);
      stmts.push_back(tk::expr_stmt(span, std::move(*body)));
      *arrow->body = ArrowBody(tk::block(span, std::move(stmts)));
      return;
    }
    mark(**body, Place::ArrowBody);
  } else if (auto* a = e.get_if<AssignExpr>()) {
    if (a->op != AssignOperator::Assign) return;
    // The value of an assignment whose own value is not read, or is read from it, is written
    // by it; in a loop's step, where nothing goes before it, it is read as a value.
    const bool in_step = !in_step_.empty() && in_step_.back();
    if (!in_step && (p == Place::Statement || p == Place::Whole || p == Place::Chain || (p == Place::ArrowBody && !target_name(*a))) &&
        assignment_in(*a->right))
      mark(*a->right, Place::Chain);
  }
}

void AssignmentValues::leave_expr(Expr& e) {
  if (!(e.is<ParenExpr>() || e.is<AssignExpr>()) || leave_places_.empty()) return;
  const Place p = leave_places_.back();
  leave_places_.pop_back();
  if (auto* paren = e.get_if<ParenExpr>()) {
    // The value a hoisted assignment left in its place needs no parentheses, nor does an
    // assignment as a statement, which Kotlin takes bare only.
    if ((p == Place::Whole && is_stable(*paren->expr) && !paren->expr->is<ParenExpr>()) ||
        (p == Place::Statement && assignment_in(*paren->expr))) {
      ++changes_;
      e = Expr(std::move(*paren->expr));
    }
    return;
  }
  auto* a = e.get_if<AssignExpr>();
  if (!a || a->op == AssignOperator::To) return;
  switch (p) {
    case Place::Chain: return;  // written by the assignment it is the value of
    case Place::Discarded:
    case Place::Statement: {
      AssignExpr* value = a->op == AssignOperator::Assign ? assignment_in(*a->right) : nullptr;
      if (!value) return;
      // a = b = c: b = c first, then a = b (the parts of a target that b = c could change
      // are kept before it).
      if (Expr* t = target_expr(*a); t && !target_name(*a)) keep_target_parts(*t, *value);
      if (auto v = hoist(*value)) a->right = std::move(*v);
      return;
    }
    case Place::Whole:
      if (auto v = hoist(*a)) e = Expr(std::move(**v));
      return;
    case Place::ArrowBody:
      if (!target_name(*a)) {
        if (auto v = hoist(*a)) e = Expr(std::move(**v));
        return;
      }
      break;
    case Place::Value: break;
  }
  const Ident* name = target_name(*a);
  if (!name) {
    refuse(target_expr(*a) ? "an assignment to a member read as a value" : "a destructuring assignment read as a value",
           a->span);
    return;
  }
  // run { t = v; t }: nothing runs between the assignment and the read.
  ++changes_;
  const Ident read = *name;
  const SourceSpan span = a->span;
  List<Box<Expr>> steps;
  steps.push_back(Box<Expr>(std::move(e)));
  steps.push_back(Box<Expr>(Expr(read)));
  e = Expr(SeqExpr{span, std::move(steps)});
}

void AssignmentValues::visit_mut_module_items(List<ModuleItem>& items) {
  if (!items_) items_ = &items;
  SkipTypes::visit_mut_module_items(items);
}

Ident AssignmentValues::fresh_name(std::string_view base) {
  if (!taken_) {
    taken_.emplace();
    if (items_) {
      TempLikeNames names(*taken_);
      visit::visit_with(*items_, names);
    }
  }
  if (!names_) names_.emplace();
  Ident id = names_->make(base, SourceSpan());
  while (taken_->contains(id.sym)) id = names_->make(base, SourceSpan());
  return id;
}

Box<Expr> AssignmentValues::keep_in_temp(Box<Expr> value, std::string_view base) {
  ++changes_;
  Ident temp = fresh_name(base);
  insert_before(tk::var_decl(
      {.span = SourceSpan(), .kind = VarDeclKind::Const, .name = tk::binding(temp), .init = std::move(value)}));
  return Box<Expr>(Expr(std::move(temp)));
}

void AssignmentValues::keep_target_parts(Expr& t, const Expr& later) {
  const bool later_changes = may_change_names(later);
  auto keep = [&](Box<Expr>& part) {
    const Expr& x = without_parens(*part);
    if (x.is<ThisExpr>() || x.is<Lit>()) return;
    if (!later_changes && (x.is<Ident>() || !may_change_names(x))) return;
    part = keep_in_temp(std::move(part), "_target");
  };
  Expr& target = without_parens(t);
  if (auto* m = target.get_if<MemberExpr>()) {
    keep(m->obj);
    if (auto* key = m->prop.get_if<ComputedPropName>()) keep(key->expr);
  } else if (auto* s = target.get_if<SuperPropExpr>()) {
    if (auto* key = s->prop.get_if<ComputedPropName>()) keep(key->expr);
  }
}

Opt<Box<Expr>> AssignmentValues::hoist(AssignExpr& a) {
  ++changes_;
  const SourceSpan span = a.span;
  if (const Ident* name = target_name(a)) {
    const Ident read = *name;
    if (a.op == AssignOperator::Assign)
      if (AssignExpr* value = assignment_in(*a.right))
        if (auto v = hoist(*value)) a.right = std::move(*v);
    insert_before(tk::expr_stmt(span, Box<Expr>(Expr(std::move(a)))));
    return Box<Expr>(Expr(read));
  }
  Expr* target = target_expr(a);
  if (!target) {
    refuse("a destructuring assignment read as a value", span);
    return std::nullopt;
  }
  if (a.op == AssignOperator::Assign) {
    if (is_stable(*a.right)) {
      Box<Expr> value(toolkit::clone(without_parens(*a.right)));
      insert_before(tk::expr_stmt(span, Box<Expr>(Expr(std::move(a)))));
      return value;
    }
    keep_target_parts(*target, *a.right);
    Box<Expr> value;
    if (AssignExpr* inner = assignment_in(*a.right)) {
      auto v = hoist(*inner);
      if (!v) return std::nullopt;
      value = std::move(*v);
    } else {
      value = keep_in_temp(std::move(a.right), "_assigned");
    }
    a.right = Box<Expr>(toolkit::clone(*value));
    insert_before(tk::expr_stmt(span, Box<Expr>(Expr(std::move(a)))));
    return value;
  }
  // t op= v reads t before v: its parts are kept first, read, then written.
  auto op = transforms::compound_binary_operator(a.op);
  if (!op) {
    refuse("an assignment to a member read as a value", span);
    return std::nullopt;
  }
  keep_target_parts(*target, *a.right);
  Box<Expr> right = std::move(a.right);
  if (transforms::needs_parens_as_right_operand(*right)) right = tk::paren(SourceSpan(), std::move(right));
  Box<Expr> value = keep_in_temp(
      tk::bin({.span = span, .op = *op, .left = Box<Expr>(toolkit::clone(*target)), .right = std::move(right)}), "_assigned");
  insert_before(tk::expr_stmt(span, tk::assign({.span = span,
                                                .op = AssignOperator::Assign,
                                                .left = Box<Expr>(toolkit::clone(*target)),
                                                .right = Box<Expr>(toolkit::clone(*value))})));
  return value;
}

}  // namespace zek::kotlin
