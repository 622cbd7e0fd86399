#include "bundler/ordering.h"

#include <deque>

#include "transforms/base/resolver.h"
#include "visit/visitors.h"

namespace zek::bundler {

using namespace zek::ast;

namespace {

uint64_t pair_key(uint32_t a, uint32_t b) { return (uint64_t{a} << 32) | b; }

const Decl* declaration_of(const ModuleItem& item) {
  if (auto* s = item.get_if<Stmt>()) return s->get_if<Decl>();
  if (auto* ed = item.as<ModuleDecl>().get_if<ExportDecl>()) return &ed->decl;
  return nullptr;
}

void declared_keys(const ModuleItem& item, std::vector<IdentKey>& out) {
  const Decl* d = declaration_of(item);
  if (!d) return;
  if (auto* c = d->get_if<ClassDecl>()) out.push_back(to_key(c->ident));
  else if (auto* f = d->get_if<FnDecl>()) out.push_back(to_key(f->ident));
  else if (auto* v = d->get_if<Box<VarDecl>>()) {
    std::vector<std::pair<Atom, HygieneContext>> names;
    for (const auto& dd : (*v)->decls) transforms::collect_binding_names(dd.name, names);
    for (auto& [sym, ctxt] : names) out.push_back(IdentKey{sym, ctxt});
  } else if (auto* e = d->get_if<Box<TsEnumDecl>>()) out.push_back(to_key((*e)->id));
}

// The names an item uses, in first-use order, weak where the use sits inside a function body.
class RequirementCollector final : public visit::Visit {
 public:
  std::vector<std::pair<IdentKey, StatementGraph::Kind>> uses;

  void visit_ident(const Ident& n) override {
    if (n.span.ctxt == HygieneContext::empty()) return;
    auto kind = depth_ ? StatementGraph::Kind::Weak : StatementGraph::Kind::Strong;
    if (seen_.insert({to_key(n), kind}).second) uses.emplace_back(to_key(n), kind);
  }
  void visit_function(const Function& n) override { inside(n); }
  void visit_arrow_expr(const ArrowExpr& n) override { inside(n); }
  void visit_constructor(const Constructor& n) override { inside(n); }

 private:
  template <class N>
  void inside(const N& n) {
    ++depth_;
    visit::visit_children_with(n, *this);
    --depth_;
  }
  int depth_ = 0;
  absl::flat_hash_set<std::pair<IdentKey, StatementGraph::Kind>> seen_;
};

}  // namespace

void StatementGraph::add_edge(uint32_t a, uint32_t b, Kind kind) {
  auto [it, fresh] = edges_.insert_or_assign(pair_key(a, b), kind);
  if (!fresh) return;
  adjacency_[a].push_back({b, true});
  if (a != b) adjacency_[b].push_back({a, false});
  if (!reach_[a].insert(b).second) return;
  // Everything that reaches a (a included) now reaches b and what b reaches.
  std::vector<uint32_t> gained(reach_[b].begin(), reach_[b].end());
  gained.push_back(b);
  for (uint32_t x = 0; x < reach_.size(); ++x) {
    if (x != a && !reach_[x].contains(a)) continue;
    for (uint32_t g : gained) reach_[x].insert(g);
  }
}

std::optional<StatementGraph::Kind> StatementGraph::edge(uint32_t a, uint32_t b) const {
  auto it = edges_.find(pair_key(a, b));
  if (it == edges_.end()) return std::nullopt;
  return it->second;
}

StatementGraph build_statement_graph(const List<ModuleItem>& items) {
  const auto n = static_cast<uint32_t>(items.size());
  StatementGraph g(n);
  absl::flat_hash_map<IdentKey, std::vector<uint32_t>> declaring;
  std::vector<IdentKey> keys;
  for (uint32_t i = 0; i < n; ++i) {
    keys.clear();
    declared_keys(items[i], keys);
    for (auto& k : keys) declaring[k].push_back(i);
  }
  for (uint32_t i = 0; i < n; ++i) {
    RequirementCollector c;
    c.visit_module_item(items[i]);
    for (const auto& [key, kind] : c.uses) {
      auto it = declaring.find(key);
      if (it == declaring.end()) continue;
      for (uint32_t d : it->second)
        if (d != i) g.add_edge(i, d, kind);
    }
  }
  return g;
}

std::vector<std::vector<ModuleId>> module_groups(std::vector<ModuleId> initial, const ModuleGraph& graph,
                                                 const std::vector<std::vector<ModuleId>>& cycles) {
  std::deque<ModuleId> queue(initial.begin(), initial.end());
  absl::flat_hash_set<ModuleId> emitted;
  absl::flat_hash_set<ModuleId> retried;
  // Modules put back behind their imports since the last group: one coming back again stands
  // in a cycle the cycle list does not cover, and goes alone.
  absl::flat_hash_set<ModuleId> deferred;
  std::vector<std::vector<ModuleId>> groups;
  auto out_of = [&](ModuleId id) {
    std::vector<ModuleId> out;
    for (const auto& nb : graph.neighbours(id))
      if (nb.outgoing) out.push_back(nb.id);
    return out;
  };
  auto related = [&](ModuleId id) {
    std::vector<ModuleId> result;
    absl::flat_hash_set<ModuleId> visited;
    std::vector<ModuleId> work{id};
    // Members of every group that holds a module, and of the groups those members are in.
    while (!work.empty()) {
      ModuleId m = work.front();
      work.erase(work.begin());
      if (!visited.insert(m).second) continue;
      for (const auto& c : cycles)
        if (std::find(c.begin(), c.end(), m) != c.end())
          for (ModuleId x : c)
            if (std::find(result.begin(), result.end(), x) == result.end()) {
              result.push_back(x);
              work.push_back(x);
            }
    }
    return result;
  };
  auto emit = [&](std::vector<ModuleId> group) {
    for (ModuleId m : group) emitted.insert(m);
    retried.clear();
    deferred.clear();
    groups.push_back(std::move(group));
  };
  while (!queue.empty()) {
    ModuleId id = queue.front();
    queue.pop_front();
    if (emitted.contains(id)) continue;
    std::vector<ModuleId> deps;
    for (ModuleId d : out_of(id))
      if (!emitted.contains(d)) deps.push_back(d);
    if (deps.empty()) {
      emit({id});
      continue;
    }
    std::vector<ModuleId> group = related(id);
    std::reverse(group.begin(), group.end());
    if (group.empty()) {
      if (!deferred.insert(id).second) {
        emit({id});
        continue;
      }
      queue.push_front(id);
      for (auto it = deps.rbegin(); it != deps.rend(); ++it) queue.push_front(*it);
      continue;
    }
    std::vector<ModuleId> outside;
    for (ModuleId m : group)
      for (ModuleId d : out_of(m))
        if (!emitted.contains(d) && std::find(group.begin(), group.end(), d) == group.end()) outside.push_back(d);
    if (!outside.empty()) {
      if (retried.insert(id).second) {
        queue.push_front(id);
        for (auto it = outside.rbegin(); it != outside.rend(); ++it) queue.push_front(*it);
        continue;
      }
      for (ModuleId d : outside)
        if (std::find(group.begin(), group.end(), d) == group.end()) group.push_back(d);
    }
    emit(std::move(group));
  }
  return groups;
}

namespace {

bool is_injected(const ModuleItem& item, HygieneContext injected) {
  if (auto* s = item.get_if<Stmt>()) {
    auto* d = s->get_if<Decl>();
    auto* v = d ? d->get_if<Box<VarDecl>>() : nullptr;
    return v && (*v)->span.ctxt == injected;
  }
  auto* named = item.as<ModuleDecl>().get_if<NamedExport>();
  return named && named->span.ctxt == injected;
}

struct IgnoreFlags {
  bool all = false;
  bool weak = false;
};

IgnoreFlags ignore_flags(const ModuleItem& item) {
  const Decl* d = declaration_of(item);
  if (!d) return {};
  if (d->is<FnDecl>()) return {true, true};
  if (auto* c = d->get_if<ClassDecl>()) return c->class_->super_class ? IgnoreFlags{false, true} : IgnoreFlags{true, true};
  return {};
}

struct Range {
  uint32_t start, end;  // [start, end)
  bool contains(uint32_t i) const { return i >= start && i < end; }
};

// The order of a chunk's items.
std::vector<uint32_t> statement_order(const List<ModuleItem>& items, const std::vector<Range>& modules,
                                      Range injected, const StatementGraph& g) {
  const auto n = static_cast<uint32_t>(items.size());
  std::deque<uint32_t> stack;
  for (const Range& r : modules) stack.push_back(r.start);
  for (const Range& r : modules)
    for (uint32_t i = r.start; i < r.end; ++i) stack.push_back(i);
  for (uint32_t i = injected.start; i < injected.end; ++i) stack.push_back(i);
  std::vector<bool> emitted(n, false);
  uint32_t emitted_count = 0;
  absl::flat_hash_set<uint64_t> detour;
  std::vector<uint32_t> order;
  auto range_of = [&](uint32_t i) -> const Range* {
    for (const Range& r : modules)
      if (r.contains(i)) return &r;
    return nullptr;
  };
  auto pull_injected_needing = [&](uint32_t i) {
    for (const auto& nb : g.neighbours(i))
      if (!nb.outgoing && injected.contains(nb.id) && !emitted[nb.id]) stack.push_front(nb.id);
  };
  auto emit = [&](uint32_t i) {
    emitted[i] = true;
    ++emitted_count;
    order.push_back(i);
  };
  // Injected items that need each other in a cycle would come back without end: after this
  // many steps the rest goes in index order.
  const uint64_t budget = (uint64_t{n} + 1) * (uint64_t{n} + 1) * 4 + 64;
  uint64_t steps = 0;
  while (emitted_count < n && !stack.empty() && ++steps < budget) {
    uint32_t i = stack.front();
    stack.pop_front();
    if (emitted[i]) continue;
    const Range* range = range_of(i);
    const bool is_inj = injected.contains(i);
    std::vector<uint32_t> candidates;
    for (const auto& nb : g.neighbours(i)) {
      if (!nb.outgoing) continue;
      uint32_t d = nb.id;
      if (range && range->contains(d)) continue;
      if (!is_inj && g.has_path(d, i) && !detour.insert(pair_key(i, d)).second) continue;
      if (emitted[d]) continue;
      candidates.push_back(d);
    }
    if (!candidates.empty()) {
      const IgnoreFlags flags = ignore_flags(items[i]);
      std::vector<uint32_t> push;
      for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
        uint32_t d = *it;
        if (std::find(push.begin(), push.end(), d) != push.end()) continue;
        bool ignorable = flags.all || (flags.weak && g.edge(i, d) == StatementGraph::Kind::Weak);
        if (ignorable && g.has_path(d, i)) continue;
        push.push_back(d);
      }
      if (!push.empty()) {
        stack.push_front(i);
        for (uint32_t d : push) stack.push_front(d);
        continue;
      }
    }
    if (!range) {
      pull_injected_needing(i);
      emit(i);
      continue;
    }
    bool deferred = false;
    for (uint32_t j = range->start; j < range->end; ++j) {
      if (emitted[j] || j == i) continue;
      if (j > i) break;
      if (!detour.insert(pair_key(i, j)).second) continue;
      pull_injected_needing(i);
      stack.push_front(i);
      stack.push_front(j);
      deferred = true;
      break;
    }
    if (!deferred) emit(i);
  }
  for (uint32_t i = 0; i < n; ++i)
    if (!emitted[i]) order.push_back(i);
  return order;
}

}  // namespace

List<ModuleItem> sort_items(MergedModules& record, ModuleId entry, const ModuleGraph& graph,
                            const std::vector<std::vector<ModuleId>>& cycles) {
  // Each module's items: its prepended items, its body, its appended items.
  absl::flat_hash_map<ModuleId, List<ModuleItem>> by_module;
  std::vector<ModuleId> initial{entry};
  auto take = [&](ModuleId id, List<ModuleItem>& items) {
    auto& mine = by_module[id];
    for (auto& i : items) mine.push_back(std::move(i));
    if (std::find(initial.begin(), initial.end(), id) == initial.end()) initial.push_back(id);
  };
  for (auto& [id, items] : record.prepended) take(id, items);
  for (auto& [id, m] : record.modules) take(id, m.body);
  for (auto& [id, items] : record.appended) take(id, items);

  List<ModuleItem> out;
  for (const auto& group : module_groups(initial, graph, cycles)) {
    std::vector<std::pair<ModuleId, List<ModuleItem>*>> members;
    for (auto it = group.rbegin(); it != group.rend(); ++it) {
      auto found = by_module.find(*it);
      if (found == by_module.end()) continue;
      std::erase_if(found->second, [](const ModuleItem& i) {
        auto* s = i.get_if<Stmt>();
        return s && s->is<EmptyStmt>();
      });
      if (!found->second.empty()) members.emplace_back(*it, &found->second);
    }
    if (members.empty()) continue;
    bool leaf = group.size() == 1 && std::none_of(graph.neighbours(group[0]).begin(), graph.neighbours(group[0]).end(),
                                                  [](const ModuleGraph::Neighbour& nb) { return nb.outgoing; });
    if (leaf) {
      for (auto& i : *members[0].second) out.push_back(std::move(i));
      continue;
    }
    List<ModuleItem> chunk;
    std::vector<Range> ranges;
    List<ModuleItem> injected_items;
    for (auto& [id, items] : members) {
      Range r{static_cast<uint32_t>(chunk.size()), 0};
      for (auto& i : *items) {
        if (is_injected(i, record.injected_ctxt)) injected_items.push_back(std::move(i));
        else chunk.push_back(std::move(i));
      }
      r.end = static_cast<uint32_t>(chunk.size());
      if (r.end > r.start) ranges.push_back(r);
    }
    Range injected{static_cast<uint32_t>(chunk.size()), 0};
    for (auto& i : injected_items) chunk.push_back(std::move(i));
    injected.end = static_cast<uint32_t>(chunk.size());
    StatementGraph g = build_statement_graph(chunk);
    for (uint32_t i : statement_order(chunk, ranges, injected, g)) out.push_back(std::move(chunk[i]));
  }
  return out;
}

}  // namespace zek::bundler
