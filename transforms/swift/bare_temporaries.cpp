#include "transforms/swift/bare_temporaries.h"

#include <optional>
#include <utility>
#include <vector>

#include "transforms/common/bare_temporaries.h"
#include "transforms/toolkit/build.h"
#include "utils/expr_predicates.h"
#include "visit/visitors.h"

namespace zek::swift {

using namespace zek::ast;
namespace tk = zek::toolkit;

namespace {

// The steps of a statement's expression in order, through parentheses and nested sequences.
void steps_of(Box<Expr>& e, std::vector<Box<Expr>*>& out) {
  Expr* x = &utils::without_parens(*e);
  if (auto* seq = x->get_if<SeqExpr>()) {
    for (Box<Expr>& step : seq->exprs) steps_of(step, out);
    return;
  }
  out.push_back(&e);
}

// The index of the declarator of `decl` that `step` assigns, or none.
std::optional<size_t> assigned_declarator(const VarDecl& decl, Expr& step, const std::vector<char>& joined) {
  for (size_t i = 0; i < decl.decls.size(); ++i)
    if (!joined[i] && transforms::assigned_value(step, decl.decls[i].name.as<BindingIdent>().id)) return i;
  return std::nullopt;
}

// The statements of `decl` followed by `stmt`, the names the steps assign declared with their
// values where they are assigned; none when no step assigns one of them.
std::optional<List<Stmt>> joined(Stmt& decl_stmt, Stmt& stmt) {
  const VarDecl* bare = transforms::bare_declaration(decl_stmt);
  auto* es = stmt.get_if<ExprStmt>();
  if (!bare || !es) return std::nullopt;
  std::vector<Box<Expr>*> steps;
  steps_of(es->expr, steps);
  std::vector<char> joined(bare->decls.size(), 0);
  std::vector<std::optional<size_t>> assigns;
  bool any = false;
  for (Box<Expr>* step : steps) {
    assigns.push_back(assigned_declarator(*bare, **step, joined));
    if (assigns.back()) joined[*assigns.back()] = 1, any = true;
  }
  if (!any) return std::nullopt;
  VarDecl& decl = *decl_stmt.as<Decl>().as<Box<VarDecl>>();
  List<Stmt> out;
  List<VarDeclarator> kept;
  for (size_t i = 0; i < decl.decls.size(); ++i)
    if (!joined[i]) kept.push_back(std::move(decl.decls[i]));
  if (!kept.empty()) out.push_back(tk::var_decls({.span = decl.span, .kind = decl.kind, .decls = std::move(kept)}));
  List<Box<Expr>> pending;
  auto flush = [&] {
    if (pending.empty()) return;
    Box<Expr> e = pending.size() == 1 ? std::move(pending.front()) : tk::seq(es->span, std::move(pending));
    out.push_back(tk::expr_stmt(es->span, std::move(e)));
    pending = List<Box<Expr>>();
  };
  for (size_t s = 0; s < steps.size(); ++s) {
    if (!assigns[s]) {
      pending.push_back(std::move(*steps[s]));
      continue;
    }
    flush();
    VarDeclarator& d = decl.decls[*assigns[s]];
    Box<Expr> value = std::move(*transforms::assigned_value(**steps[s], d.name.as<BindingIdent>().id));
    out.push_back(tk::var_decl({.span = d.span, .kind = decl.kind, .name = std::move(d.name), .init = std::move(value)}));
  }
  flush();
  return out;
}

template <typename Item, typename AsStmt>
void rewrite_list(List<Item>& list, AsStmt as_stmt) {
  for (size_t i = 0; i + 1 < list.size(); ++i) {
    Stmt* decl = as_stmt(list[i]);
    Stmt* next = as_stmt(list[i + 1]);
    if (!decl || !next) continue;
    std::optional<List<Stmt>> stmts = joined(*decl, *next);
    if (!stmts) continue;
    const size_t count = stmts->size();
    List<Item> out;
    out.reserve(list.size() + count);
    for (size_t j = 0; j < i; ++j) out.push_back(std::move(list[j]));
    for (Stmt& s : *stmts) out.push_back(Item(std::move(s)));
    for (size_t j = i + 2; j < list.size(); ++j) out.push_back(std::move(list[j]));
    list = std::move(out);
    i += count - 1;
  }
}

class BareTemporaries : public visit::SkipTypes<visit::VisitMut> {
 public:
  void visit_mut_stmts(List<Stmt>& list) override {
    SkipTypes::visit_mut_stmts(list);
    rewrite_list(list, [](Stmt& s) { return &s; });
  }
  void visit_mut_module_items(List<ModuleItem>& items) override {
    SkipTypes::visit_mut_module_items(items);
    rewrite_list(items, [](ModuleItem& item) { return item.get_if<Stmt>(); });
  }
};

}  // namespace

void declare_bare_temporaries(Module& module) {
  BareTemporaries pass;
  visit::prime_walk(pass);
  visit::visit_mut_with(module, pass);
}

void declare_bare_temporaries_in(Module& module, const std::vector<char>& walk) {
  BareTemporaries pass;
  visit::prime_walk(pass);
  for (size_t i = 0; i < module.body.size(); ++i)
    if (i >= walk.size() || walk[i]) visit::visit_mut_with(module.body[i], pass);
  // An item's own declaration is seen from the item list: a look at each item's statement.
  rewrite_list(module.body, [](ModuleItem& item) { return item.get_if<Stmt>(); });
}

}  // namespace zek::swift
