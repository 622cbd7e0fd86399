#include "transforms/kotlin/sequences.h"

#include <utility>
#include <vector>

#include "transforms/common/bare_temporaries.h"
#include "transforms/toolkit/build.h"
#include "utils/expr_predicates.h"
#include "utils/module_idents.h"

namespace zek::kotlin {

using namespace zek::ast;
namespace tk = zek::toolkit;
using transforms::assigned_value;
using transforms::bare_declared_name;

namespace {

// The sequence an expression is, through parentheses; none for any other expression.
SeqExpr* sequence_of(Box<Expr>& e) {
  return utils::without_parens(*e).get_if<SeqExpr>();
}

// Appends the steps of `e` in order, nested sequences flattened, the last one left out and
// returned.
Box<Expr> take_steps(Box<Expr> e, List<Stmt>& out) {
  SeqExpr* seq = sequence_of(e);
  if (!seq || seq->exprs.empty()) return e;
  List<Box<Expr>> exprs = std::move(seq->exprs);
  Box<Expr> last = std::move(exprs.back());
  exprs.pop_back();
  for (Box<Expr>& step : exprs) {
    const SourceSpan span = span_of(*step);
    Box<Expr> rest = take_steps(std::move(step), out);
    out.push_back(tk::expr_stmt(span, std::move(rest)));
  }
  return take_steps(std::move(last), out);
}

// The statements that `s` is, its sequences split; `s` itself when it holds none.
List<Stmt> split(Stmt& s) {
  List<Stmt> out;
  if (auto* es = s.get_if<ExprStmt>(); es && sequence_of(es->expr)) {
    const SourceSpan span = es->span;
    Box<Expr> last = take_steps(std::move(es->expr), out);
    out.push_back(tk::expr_stmt(span, std::move(last)));
  } else if (auto* ret = s.get_if<ReturnStmt>(); ret && ret->arg && sequence_of(*ret->arg)) {
    ret->arg = take_steps(std::move(*ret->arg), out);
    out.push_back(std::move(s));
  } else if (auto* th = s.get_if<ThrowStmt>(); th && sequence_of(th->arg)) {
    th->arg = take_steps(std::move(th->arg), out);
    out.push_back(std::move(s));
  } else if (auto* decl = s.get_if<Decl>()) {
    auto* var = decl->get_if<Box<VarDecl>>();
    if (var && (*var)->decls.size() == 1 && (*var)->decls.front().init && sequence_of(*(*var)->decls.front().init)) {
      Box<Expr>& init = *(*var)->decls.front().init;
      init = take_steps(std::move(init), out);
    }
    out.push_back(std::move(s));
  } else {
    out.push_back(std::move(s));
  }
  return out;
}

// Whether split(s) takes steps out of `s`.
bool splits(Stmt& s) {
  if (auto* es = s.get_if<ExprStmt>()) return sequence_of(es->expr);
  if (auto* ret = s.get_if<ReturnStmt>()) return ret->arg && sequence_of(*ret->arg);
  if (auto* th = s.get_if<ThrowStmt>()) return sequence_of(th->arg);
  auto* decl = s.get_if<Decl>();
  auto* var = decl ? decl->get_if<Box<VarDecl>>() : nullptr;
  return var && (*var)->decls.size() == 1 && (*var)->decls.front().init && sequence_of(*(*var)->decls.front().init);
}

// The list with every statement split and each bare declaration given the value the statement
// after it assigns.
template <typename Item, typename AsStmt>
void rewrite_list(List<Item>& list, AsStmt as_stmt) {
  // Most lists hold nothing to split, and no bare declaration that the statement right after
  // it assigns: they are left as they stand rather than built again statement by statement.
  bool any = false;
  Stmt* before = nullptr;
  for (Item& item : list) {
    Stmt* s = as_stmt(item);
    if (s && before)
      if (const Ident* name = bare_declared_name(*before); name && assigned_value(*s, *name)) any = true;
    if (any || (s && splits(*s))) {
      any = true;
      break;
    }
    before = s;
  }
  if (!any) return;
  List<Item> out;
  out.reserve(list.size());
  for (Item& item : list) {
    Stmt* s = as_stmt(item);
    if (!s) {
      out.push_back(std::move(item));
      continue;
    }
    for (Stmt& step : split(*s)) {
      if (!out.empty())
        if (Stmt* before = as_stmt(out.back()))
          if (const Ident* name = bare_declared_name(*before))
            if (Box<Expr>* value = assigned_value(step, *name)) {
              before->as<Decl>().as<Box<VarDecl>>()->decls.front().init = std::move(*value);
              continue;
            }
      out.push_back(Item(std::move(step)));
    }
  }
  list = std::move(out);
}

// At the top of the module the statements are gathered into run blocks by now, so a bare
// declaration there stands before the block holding the statement that assigns it. When that
// block opens with the assignment and no other item names the temporary, the declaration moves
// into the block with that value.
void join_into_run_blocks(List<ModuleItem>& items) {
  std::vector<size_t> joined;
  for (size_t i = 0; i + 1 < items.size(); ++i) {
    Stmt* before = items[i].get_if<Stmt>();
    const Ident* name = before ? bare_declared_name(*before) : nullptr;
    Stmt* next = items[i + 1].get_if<Stmt>();
    auto* block = next ? next->get_if<BlockStmt>() : nullptr;
    if (!name || !block || block->stmts.empty() || !assigned_value(block->stmts.front(), *name)) continue;
    bool named_elsewhere = false;
    for (size_t j = 0; j < items.size() && !named_elsewhere; ++j) {
      if (j == i || j == i + 1) continue;
      utils::ValueNameCollector names;
      visit::visit_with(items[j], names);
      named_elsewhere = names.names.contains(name->sym);
    }
    if (named_elsewhere) continue;
    Box<Expr> value = std::move(*assigned_value(block->stmts.front(), *name));
    before->as<Decl>().as<Box<VarDecl>>()->decls.front().init = std::move(value);
    block->stmts.front() = std::move(*before);
    joined.push_back(i);
  }
  for (auto it = joined.rbegin(); it != joined.rend(); ++it) items.erase(items.begin() + static_cast<std::ptrdiff_t>(*it));
}

}  // namespace

void SequenceStatements::visit_mut_stmts(List<Stmt>& list) {
  for (Stmt& s : list) {
    list_members_.push_back(&s);
    visit_mut_stmt(s);
    list_members_.pop_back();
  }
  rewrite_list(list, [](Stmt& s) { return &s; });
}

void SequenceStatements::visit_mut_module_items(List<ModuleItem>& items) {
  for (ModuleItem& item : items) {
    list_members_.push_back(item.get_if<Stmt>());
    visit_mut_module_item(item);
    list_members_.pop_back();
  }
  rewrite_list(items, [](ModuleItem& item) { return item.get_if<Stmt>(); });
  join_into_run_blocks(items);
}

void SequenceStatements::visit_marked_module_items(List<ModuleItem>& items, const std::vector<char>& walk) {
  for (size_t i = 0; i < items.size(); ++i) {
    if (i < walk.size() && !walk[i]) continue;
    list_members_.push_back(items[i].get_if<Stmt>());
    visit_mut_module_item(items[i]);
    list_members_.pop_back();
  }
  rewrite_list(items, [](ModuleItem& item) { return item.get_if<Stmt>(); });
  join_into_run_blocks(items);
}

void SequenceStatements::leave_stmt(Stmt& s) {
  if (!list_members_.empty() && list_members_.back() == &s) return;
  auto* es = s.get_if<ExprStmt>();
  auto* ret = s.get_if<ReturnStmt>();
  auto* th = s.get_if<ThrowStmt>();
  if (!(es && sequence_of(es->expr)) && !(ret && ret->arg && sequence_of(*ret->arg)) && !(th && sequence_of(th->arg)))
    return;
  List<Stmt> steps = split(s);
  if (steps.size() == 1) {
    s = std::move(steps.front());
    return;
  }
  s = Stmt(BlockStmt{SourceSpan(), std::move(steps)});
}

void split_sequence_statements(Module& module) {
  SequenceStatements pass;
  visit::prime_walk(pass);
  pass.visit_mut_module_items(module.body);
}

void split_sequence_statements_in_items(Module& module, const std::vector<char>& walk) {
  SequenceStatements pass;
  visit::prime_walk(pass);
  pass.visit_marked_module_items(module.body, walk);
}

transforms::BoundNames split_sequence_statements_reading_bound_names(Module& module, const std::vector<char>& walk) {
  transforms::BoundNamesOver<SequenceStatements> pass;
  visit::prime_walk(pass);
  pass.visit_marked_module_items(module.body, walk);
  // The items left out are read on their own.
  transforms::collect_bound_names_of_unmarked(module.body, walk, pass.bound.names);
  return std::move(pass.bound.names);
}

}  // namespace zek::kotlin
