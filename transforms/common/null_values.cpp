#include "transforms/common/null_values.h"

#include <string_view>

namespace zek::transforms {

using namespace zek::ast;

std::uint8_t null_values_of(const Expr& e) {
  if (const auto* lit = e.get_if<Lit>()) return lit->is<Null>() ? kGivesNull : 0;
  if (const auto* id = e.get_if<Ident>()) return id->sym == std::string_view("undefined") ? kGivesUndefined : 0;
  if (const auto* paren = e.get_if<ParenExpr>()) return null_values_of(*paren->expr);
  if (const auto* cond = e.get_if<CondExpr>()) return null_values_of(*cond->cons) | null_values_of(*cond->alt);
  if (const auto* unary = e.get_if<UnaryExpr>()) return unary->op == UnaryOperator::Void ? kGivesUndefined : 0;
  return 0;
}

namespace {

// A function or class is an expression or a declaration, which no statement below is looked
// into for.
std::uint8_t returned(const Stmt& s) {
  switch (s.kind()) {
    case StmtKind::Return: {
      const auto& arg = s.as<ReturnStmt>().arg;
      return arg ? null_values_of(**arg) : kGivesUndefined;
    }
    case StmtKind::Block: return null_values_returned(s.as<BlockStmt>().stmts);
    case StmtKind::Labeled: return returned(*s.as<LabeledStmt>().body);
    case StmtKind::With: return returned(*s.as<WithStmt>().body);
    case StmtKind::If: {
      const IfStmt& i = s.as<IfStmt>();
      return returned(*i.cons) | (i.alt ? returned(**i.alt) : 0);
    }
    case StmtKind::Switch: {
      std::uint8_t out = 0;
      for (const SwitchCase& c : s.as<SwitchStmt>().cases) out |= null_values_returned(c.cons);
      return out;
    }
    case StmtKind::Try: {
      const TryStmt& t = *s.as<Box<TryStmt>>();
      return null_values_returned(t.block.stmts) | (t.handler ? null_values_returned(t.handler->body.stmts) : 0) |
             (t.finalizer ? null_values_returned(t.finalizer->stmts) : 0);
    }
    case StmtKind::While: return returned(*s.as<WhileStmt>().body);
    case StmtKind::DoWhile: return returned(*s.as<DoWhileStmt>().body);
    case StmtKind::For: return returned(*s.as<Box<ForStmt>>()->body);
    case StmtKind::ForIn: return returned(*s.as<ForInStmt>().body);
    case StmtKind::ForOf: return returned(*s.as<ForOfStmt>().body);
    default: return 0;
  }
}

}  // namespace

std::uint8_t null_values_returned(const List<Stmt>& stmts) {
  std::uint8_t out = 0;
  for (const Stmt& s : stmts) out |= returned(s);
  return out;
}

}  // namespace zek::transforms
