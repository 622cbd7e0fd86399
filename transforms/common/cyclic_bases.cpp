#include "transforms/common/cyclic_bases.h"

#include <cstdint>
#include <string>
#include <utility>

#include <absl/container/flat_hash_map.h>
#include <fmt/format.h>

#include "utils/expr_predicates.h"
#include "visit/visitors.h"

namespace zek::transforms {

using namespace zek::ast;

namespace {

// A name as a scope binds it: its text and hygiene context.
using NameKey = std::pair<Atom, uint32_t>;

NameKey key_of(const Ident& id) { return {id.sym, id.span.ctxt.id}; }

const Ident* plain_name(const Expr& e) {
  const Expr* at = &utils::without_parens(e);
  return at->get_if<Ident>();
}

// The class and interface declarations of one list, each name once with every base its
// declarations name.
class BaseGraph {
 public:
  void add_class(const Ident& name, const Class& c) {
    const size_t at = node(name, true);
    if (c.super_class)
      if (const Ident* base = plain_name(**c.super_class)) nodes_[at].bases.push_back(base);
  }
  void add_interface(const TsInterfaceDecl& d) {
    const size_t at = node(d.id, false);
    for (const TsExprWithTypeArgs& e : d.extends)
      if (const Ident* base = plain_name(*e.expr)) nodes_[at].bases.push_back(base);
  }
  void add_decl(const Decl& d) {
    if (const auto* c = d.get_if<ClassDecl>()) return add_class(c->ident, *c->class_);
    if (const auto* i = d.get_if<Box<TsInterfaceDecl>>()) add_interface(**i);
  }

  // One colouring walk over the graph, iterative (a chain of thousands of classes is no deeper
  // for it): a base reached while its own path is still open closes a cycle.
  void refuse_cycles(std::vector<Diagnostic>& errors) {
    bool any_base = false;
    for (Node& n : nodes_) {
      for (const Ident* base : n.bases)
        if (auto it = index_.find(key_of(*base)); it != index_.end()) {
          n.edges.push_back({it->second, base});
          any_base = true;
        }
    }
    if (!any_base) return;
    enum : uint8_t { kUnseen, kOpen, kDone };
    std::vector<uint8_t> state(nodes_.size(), kUnseen);
    // The open path: each node with the next of its edges to follow.
    std::vector<std::pair<size_t, size_t>> path;
    for (size_t start = 0; start < nodes_.size(); ++start) {
      if (state[start] != kUnseen) continue;
      state[start] = kOpen;
      path.push_back({start, 0});
      while (!path.empty()) {
        auto& [at, next] = path.back();
        if (next == nodes_[at].edges.size()) {
          state[at] = kDone;
          path.pop_back();
          continue;
        }
        const size_t to = nodes_[at].edges[next++].to;
        if (state[to] == kOpen) {
          refuse(to, path, errors);
          continue;
        }
        if (state[to] == kUnseen) {
          state[to] = kOpen;
          path.push_back({to, 0});
        }
      }
    }
  }

 private:
  struct Edge {
    size_t to;
    const Ident* ref;
  };
  struct Node {
    const Ident* name;
    bool is_class;
    std::vector<const Ident*> bases;
    std::vector<Edge> edges;
  };

  size_t node(const Ident& name, bool is_class) {
    auto [it, fresh] = index_.try_emplace(key_of(name), nodes_.size());
    if (fresh) nodes_.push_back({&name, is_class, {}, {}});
    // A class merged with an interface of its name is a class.
    nodes_[it->second].is_class |= is_class;
    return it->second;
  }

  // The cycle runs from `to`, open on `path`, back to it: refused at the base reference `to`
  // follows on it.
  void refuse(size_t to, const std::vector<std::pair<size_t, size_t>>& path, std::vector<Diagnostic>& errors) {
    size_t from = path.size() - 1;
    while (path[from].first != to) --from;
    const Node& n = nodes_[to];
    const Edge& first = n.edges[path[from].second - 1];
    const char* what = n.is_class ? "class" : "interface";
    const std::string_view name = n.name->sym.str();
    std::string text =
        first.to == to
            ? fmt::format("{} `{}` extends itself: a {} cannot be its own base", what, name, what)
            : fmt::format("{} `{}` extends `{}`, whose bases lead back to `{}`: a {} cannot be its own base", what, name,
                          first.ref->sym.str(), name, what);
    errors.push_back(Diagnostic::error(std::move(text)).with_span(first.ref->span));
  }

  absl::flat_hash_map<NameKey, size_t> index_;
  std::vector<Node> nodes_;
};

// Only statement lists hold declarations: the walk leaves types out.
class ListsWithBases final : public visit::SkipTypes<visit::Visit> {
 public:
  std::vector<Diagnostic> errors;

  void visit_module_items(const List<ModuleItem>& items) override {
    BaseGraph graph;
    for (const ModuleItem& item : items) {
      if (const auto* s = item.get_if<Stmt>()) {
        if (const auto* d = s->get_if<Decl>()) graph.add_decl(*d);
      } else if (const auto* m = item.get_if<ModuleDecl>()) {
        if (const auto* e = m->get_if<ExportDecl>()) {
          graph.add_decl(e->decl);
        } else if (const auto* e = m->get_if<ExportDefaultDecl>()) {
          if (const auto* c = e->decl.get_if<ClassExpr>()) {
            if (c->ident) graph.add_class(*c->ident, *c->class_);
          } else if (const auto* i = e->decl.get_if<Box<TsInterfaceDecl>>()) {
            graph.add_interface(**i);
          }
        }
      }
    }
    graph.refuse_cycles(errors);
    SkipTypes::visit_module_items(items);
  }

  void visit_stmts(const List<Stmt>& stmts) override {
    BaseGraph graph;
    for (const Stmt& s : stmts)
      if (const auto* d = s.get_if<Decl>()) graph.add_decl(*d);
    graph.refuse_cycles(errors);
    SkipTypes::visit_stmts(stmts);
  }
};

}  // namespace

std::vector<Diagnostic> refuse_cyclic_bases(const List<ModuleItem>& items) {
  ListsWithBases lists;
  // Primed, the walk goes along long chains of expressions without recursion.
  visit::prime_walk(lists);
  lists.visit_module_items(items);
  return std::move(lists.errors);
}

}  // namespace zek::transforms
