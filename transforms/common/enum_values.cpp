#include "transforms/common/enum_values.h"

#include <optional>
#include <vector>

#include <absl/container/flat_hash_map.h>

#include "transforms/toolkit/build.h"

namespace zek::transforms {

using namespace zek::ast;
namespace tk = zek::toolkit;

namespace {

const Number* number_literal(const Expr& e) {
  const auto* lit = e.get_if<Lit>();
  return lit ? lit->get_if<Number>() : nullptr;
}

// The number of a literal initialiser, through signs and parentheses.
std::optional<double> literal_value(const Expr& e) {
  if (const Number* n = number_literal(e)) return n->value;
  if (const auto* p = e.get_if<ParenExpr>()) return literal_value(*p->expr);
  const auto* u = e.get_if<UnaryExpr>();
  if (!u || (u->op != UnaryOperator::Minus && u->op != UnaryOperator::Plus)) return std::nullopt;
  auto v = literal_value(*u->arg);
  if (v && u->op == UnaryOperator::Minus) *v = -*v;
  return v;
}

}  // namespace

visit::Flow IntRangeLiteralRewriter::enter_ts_enum_decl(TsEnumDecl& n) {
  if (!n.members.empty()) {
    const auto& first = n.members.front();
    const std::optional<double> start = first.init ? literal_value(**first.init) : 0.0;
    if (start) {
      // The count goes on from the exact value before it (a value the printer's Int base
      // cannot hold is refused there by name, not cut to another member's value here).
      double counter = *start;
      for (size_t i = 0; i < n.members.size(); ++i) {
        auto& m = n.members[i];
        if (!m.init) {
          m.init = tk::num_expr({.span = SourceSpan(), .value = counter});
        } else if (i > 0) {
          // A later literal number restarts the count there; any other initialiser keeps the
          // count going.
          if (auto v = literal_value(**m.init)) counter = *v;
        }
        ++counter;
      }
    }
  }
  // The members' names hold nothing it rewrites: walking them is walking their values.
  return visit::Flow::Descend;
}

void number_enum_members(List<ModuleItem>& items) {
  IntRangeLiteralRewriter pass;
  for (auto& item : items) visit::visit_mut_with(item, pass);
}

namespace {

// The enum an item declares (exported or not).
TsEnumDecl* item_enum(ModuleItem& item) {
  Decl* decl = nullptr;
  if (auto* s = item.get_if<Stmt>()) decl = s->get_if<Decl>();
  else if (auto* md = item.get_if<ModuleDecl>())
    if (auto* ed = md->get_if<ExportDecl>()) decl = &ed->decl;
  auto* boxed = decl ? decl->get_if<Box<TsEnumDecl>>() : nullptr;
  return boxed ? &**boxed : nullptr;
}

}  // namespace

void merge_enum_declarations(List<ModuleItem>& items) {
  absl::flat_hash_map<Atom, TsEnumDecl*> first;
  std::vector<size_t> merged;
  for (size_t i = 0; i < items.size(); ++i) {
    TsEnumDecl* e = item_enum(items[i]);
    if (!e) continue;
    auto [it, added] = first.try_emplace(e->id.sym, e);
    if (added) continue;
    TsEnumDecl& into = *it->second;
    if (into.declare != e->declare || into.is_const != e->is_const) continue;
    for (TsEnumMember& m : e->members) into.members.push_back(std::move(m));
    merged.push_back(i);
  }
  if (merged.empty()) return;
  List<ModuleItem> kept;
  kept.reserve(items.size() - merged.size());
  size_t next = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    if (next < merged.size() && merged[next] == i) {
      ++next;
      continue;
    }
    kept.push_back(std::move(items[i]));
  }
  items = std::move(kept);
}

}  // namespace zek::transforms
