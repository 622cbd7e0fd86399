#pragma once
// Statements nested in a statement list, reached without entering functions, classes or
// expressions.
#include <vector>

#include "ast/nodes.h"

namespace zek::utils {

// Whether for_each_nested_stmt goes into a statement of this kind whatever its flag says (a
// block, an if, a try, a labelled or a with statement): only these can hold nested statements
// it reaches without `into_loops_and_switches`.
inline bool always_enters(ast::Stmt::Kind k) {
  switch (k) {
    case ast::Stmt::Kind::Block:
    case ast::Stmt::Kind::If:
    case ast::Stmt::Kind::Try:
    case ast::Stmt::Kind::Labeled:
    case ast::Stmt::Kind::With: return true;
    default: return false;
  }
}

namespace nested_detail {

// Passes each statement of `todo` (taken from its back) and what it holds to `f`.
template <typename F>
void walk(std::vector<ast::Stmt*>& todo, bool into_loops_and_switches, F& f) {
  using ast::Stmt;
  auto push_list = [&](ast::List<Stmt>& stmts) {
    for (auto it = stmts.rbegin(); it != stmts.rend(); ++it) todo.push_back(&*it);
  };
  while (!todo.empty()) {
    Stmt& s = *todo.back();
    todo.pop_back();
    f(s);
    switch (s.kind()) {
      case Stmt::Kind::Block: push_list(s.as<ast::BlockStmt>().stmts); break;
      case Stmt::Kind::If: {
        auto& i = s.as<ast::IfStmt>();
        if (i.alt) todo.push_back(i.alt->get());
        todo.push_back(i.cons.get());
        break;
      }
      case Stmt::Kind::Try: {
        ast::TryStmt& t = *s.as<ast::Box<ast::TryStmt>>();
        if (t.finalizer) push_list(t.finalizer->stmts);
        if (t.handler) push_list(t.handler->body.stmts);
        push_list(t.block.stmts);
        break;
      }
      case Stmt::Kind::Labeled: todo.push_back(s.as<ast::LabeledStmt>().body.get()); break;
      case Stmt::Kind::With: todo.push_back(s.as<ast::WithStmt>().body.get()); break;
      default:
        if (!into_loops_and_switches) break;
        switch (s.kind()) {
          case Stmt::Kind::Switch: {
            auto& cases = s.as<ast::SwitchStmt>().cases;
            for (auto it = cases.rbegin(); it != cases.rend(); ++it) push_list(it->cons);
            break;
          }
          case Stmt::Kind::While: todo.push_back(s.as<ast::WhileStmt>().body.get()); break;
          case Stmt::Kind::DoWhile: todo.push_back(s.as<ast::DoWhileStmt>().body.get()); break;
          case Stmt::Kind::For: todo.push_back(s.as<ast::ForStmt>().body.get()); break;
          case Stmt::Kind::ForIn: todo.push_back(s.as<ast::ForInStmt>().body.get()); break;
          case Stmt::Kind::ForOf: todo.push_back(s.as<ast::ForOfStmt>().body.get()); break;
          default: break;
        }
    }
  }
}

}  // namespace nested_detail

// Passes every statement nested in `body` to `f` (compound ones too, before what they hold), in
// source order: through blocks, both branches of an if, a try's block, handler and finalizer,
// and labelled and with bodies; with `into_loops_and_switches`, also through loop bodies and
// switch cases. Iterative, for long else-if chains.
template <typename F>
void for_each_nested_stmt(ast::List<ast::Stmt>& body, bool into_loops_and_switches, F&& f) {
  std::vector<ast::Stmt*> todo;
  for (auto it = body.rbegin(); it != body.rend(); ++it) todo.push_back(&*it);
  nested_detail::walk(todo, into_loops_and_switches, f);
}

// The same from one statement: it and every statement nested in it.
template <typename F>
void for_each_nested_stmt(ast::Stmt& s, bool into_loops_and_switches, F&& f) {
  std::vector<ast::Stmt*> todo{&s};
  nested_detail::walk(todo, into_loops_and_switches, f);
}

}  // namespace zek::utils
