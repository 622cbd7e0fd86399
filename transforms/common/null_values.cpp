/*
 * Works out whether an expression, or the return statements of a body, may give null or undefined,
 * as flags joined with OR. null_values_of judges one expression by its form; null_values_returned
 * and returned call each other down through nested statements and hand each returned expression to
 * a callback.
 */
#include "transforms/common/null_values.h"

#include <string_view>

namespace zek::transforms {

using namespace zek::ast;

std::uint8_t null_values_of(const Expr& e, std::span<const NullableName> names) {
  if (const auto* lit = e.get_if<Lit>()) return lit->is<Null>() ? kGivesNull : 0;
  if (const auto* id = e.get_if<Ident>()) {
    if (id->sym == std::string_view("undefined")) return kGivesUndefined;
    // Symbol and syntax context must both match, so a different binding with the same spelling
    // does not count.
    for (const NullableName& n : names)
      if (n.sym == id->sym && n.ctxt == id->span.ctxt) return kGivesNull;
    return 0;
  }
  if (const auto* paren = e.get_if<ParenExpr>()) return null_values_of(*paren->expr, names);
  // Either branch may be the result, so c ? null : undefined gives both flags; the test adds none.
  if (const auto* cond = e.get_if<CondExpr>())
    return null_values_of(*cond->cons, names) | null_values_of(*cond->alt, names);
  if (const auto* unary = e.get_if<UnaryExpr>()) return unary->op == UnaryOperator::Void ? kGivesUndefined : 0;
  // An optional chain gives undefined where a link is null or undefined, and so do the calls
  // and member reads that go on with it (c?.m(), c?.a.b).
  const Expr* chain = &e;
  // Only the object or callee is followed, never the arguments: f(c?.a) ends at f and gives 0.
  while (true) {
    if (chain->is<OptChainExpr>()) return kGivesUndefined;
    if (const auto* m = chain->get_if<MemberExpr>()) chain = m->obj.get();
    else if (const auto* c = chain->get_if<CallExpr>(); c && c->callee.is<Box<Expr>>()) chain = c->callee.as<Box<Expr>>().get();
    else return 0;
  }
}

namespace {

using ValueOf = absl::FunctionRef<std::uint8_t(const Expr&)>;

// A function or class is an expression or a declaration, which no statement below is looked
// into for.
std::uint8_t returned(const Stmt& s, ValueOf value_of) {
  switch (s.kind()) {
    case StmtKind::Return: {
      const auto& arg = s.as<ReturnStmt>().arg;
      // A bare return gives undefined.
      return arg ? value_of(**arg) : kGivesUndefined;
    }
    case StmtKind::Block: return null_values_returned(s.as<BlockStmt>().stmts, value_of);
    case StmtKind::Labeled: return returned(*s.as<LabeledStmt>().body, value_of);
    case StmtKind::With: return returned(*s.as<WithStmt>().body, value_of);
    case StmtKind::If: {
      const IfStmt& i = s.as<IfStmt>();
      return returned(*i.cons, value_of) | (i.alt ? returned(**i.alt, value_of) : 0);
    }
    case StmtKind::Switch: {
      std::uint8_t out = 0;
      for (const SwitchCase& c : s.as<SwitchStmt>().cases) out |= null_values_returned(c.cons, value_of);
      return out;
    }
    case StmtKind::Try: {
      const TryStmt& t = *s.as<Box<TryStmt>>();
      // The three blocks are joined without asking which return takes effect.
      return null_values_returned(t.block.stmts, value_of) |
             (t.handler ? null_values_returned(t.handler->body.stmts, value_of) : 0) |
             (t.finalizer ? null_values_returned(t.finalizer->stmts, value_of) : 0);
    }
    case StmtKind::While: return returned(*s.as<WhileStmt>().body, value_of);
    case StmtKind::DoWhile: return returned(*s.as<DoWhileStmt>().body, value_of);
    case StmtKind::For: return returned(*s.as<Box<ForStmt>>()->body, value_of);
    case StmtKind::ForIn: return returned(*s.as<ForInStmt>().body, value_of);
    case StmtKind::ForOf: return returned(*s.as<ForOfStmt>().body, value_of);
    default: return 0;
  }
}

}  // namespace

// Only return statements count: running off the end adds nothing, so an empty list gives 0.
std::uint8_t null_values_returned(const List<Stmt>& stmts, ValueOf value_of) {
  std::uint8_t out = 0;
  for (const Stmt& s : stmts) out |= returned(s, value_of);
  return out;
}

std::uint8_t null_values_returned(const List<Stmt>& stmts, std::span<const NullableName> names) {
  // FunctionRef does not own the lambda, which is enough here because the temporary outlives the
  // call.
  return null_values_returned(stmts, [names](const Expr& e) { return null_values_of(e, names); });
}

}  // namespace zek::transforms
